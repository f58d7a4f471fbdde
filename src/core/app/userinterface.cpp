/*
 * Routes messages and wait indicators to the interface held by the application object. Without
 * that object, messages fall back to a temporary console and the wait helpers do nothing. Each
 * wait helper keeps the interface it found at construction, so switching on and off reach the same
 * one.
 */
#include "app/userinterface.h"

#include "app/diagnosticlog.h"
#include "app/todoapp.h"
#include "resources/stringtable.h"

#include <QProcess>

#include <cstdio>

bool CUserInterface::WaitForProcess(QProcess& process, int timeoutMs) {
    return process.waitForFinished(timeoutMs);
}

bool IsQuestionStyle(unsigned style) {
    const unsigned icon = style & 0xF0;
    // An icon overrides the buttons: MB_YESNO | MB_ICONSTOP is 0x14, whose icon bits 0x10 make
    // this false, so the console answers IDOK rather than IDNO.
    if (icon == 0) {
        const unsigned buttons = style & 0x0F;
        return buttons == MB_YESNOCANCEL || buttons == MB_YESNO;
    }
    return icon == MB_ICONQUESTION;
}

int CConsoleUserInterface::ShowMessage(const QString& text, unsigned style) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    return IsQuestionStyle(style) ? IDNO : IDOK;
}

int ShowMessage(const QString& text, unsigned style) {
    CToDoApp* app = CToDoApp::Instance();
    if (!app) {
        CConsoleUserInterface console;
        return console.ShowMessage(text, style);
    }
    return app->UserInterface().ShowMessage(text, style);
}

int ShowMessageId(unsigned id, unsigned style) {
    const std::optional<QString> text = FindString(id);
    // A missing string does not stop the box, because callers still need an answer.
    if (!text)
        WriteLog("Error: failed to load message box prompt string 0x%04x\n", id);
    return ShowMessage(text.value_or(QString()), style);
}

namespace {
CUserInterface* AppUserInterface() {
    CToDoApp* app = CToDoApp::Instance();
    return app ? &app->UserInterface() : nullptr;
}
} // namespace

CWaitCursor::CWaitCursor() : m_ui(AppUserInterface()) {
    if (m_ui)
        m_ui->SetWaitCursor(true);
}

CWaitCursor::~CWaitCursor() {
    if (m_ui)
        m_ui->SetWaitCursor(false);
}

CWaitWindow::CWaitWindow(const QString& text, unsigned iconId) : m_ui(AppUserInterface()) {
    if (m_ui) {
        m_ui->OpenWaitWindow(text, iconId);
        m_ui->SetWaitCursor(true);
    }
}

void CWaitWindow::SetText(const QString& text) {
    if (m_ui)
        m_ui->SetWaitWindowText(text);
}

void CWaitWindow::Close() {
    if (!m_ui)
        return;
    m_ui->SetWaitCursor(false);
    m_ui->CloseWaitWindow();
    // Makes a second Close, such as the destructor's, do nothing, so the cursor is released once.
    m_ui = nullptr;
}
