/*
 * Sets up the application object and registers it as the global instance for as long as it lives.
 */
#include "app/todoapp.h"

#include "app/paths.h"

namespace {
CToDoApp* g_app = nullptr;
}

CToDoApp::CToDoApp(const QString& settingsFile) : m_settings(settingsFile) {
    m_strKeywordFile = KeywordFilePath();
    g_app = this;
}

CToDoApp::~CToDoApp() {
    m_log.Close();
    // A later object's registration stays untouched.
    if (g_app == this)
        g_app = nullptr;
}

CToDoApp* CToDoApp::Instance() { return g_app; }

// Null selects the console, so m_ui can be dereferenced.
void CToDoApp::SetUserInterface(CUserInterface* ui) { m_ui = ui ? ui : &m_console; }

QByteArray CToDoApp::VersionText() { return QByteArrayLiteral(KALVORY_VERSION); }
