/*
 * Carries out the core's requests with modal dialogs and small windows placed over the main frame.
 * The frame and the wait window are held in QPointers, which turn null when the object is
 * destroyed, so calls arriving before the frame is set or after it is gone skip it. The count of
 * wait cursors ties SetWaitCursor, ShowMessage, IsBusy and the destructor together: it has to
 * match the override cursors pushed here.
 */
#include "app/widgetuserinterface.h"

#include "app/mainframe.h"
#include "app/todoapp.h"
#include "dialogs/edititemsheet.h"
#include "dialogs/filterfiledialog.h"
#include "dialogs/preferencessheet.h"
#include "document/export.h"
#include "document/listfont.h"
#include "document/tododoc.h"
#include "resources/guistrings.h"
#include "schedule/desktopnotifier.h"
#include "schedule/reminderdlg.h"
#include "view/calendardlg.h"
#include "view/filterdlg.h"
#include "view/listfontconv.h"
#include "view/literaltitle.h"
#include "view/messagedlg.h"
#include "view/purgedlg.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDialog>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

CWidgetUserInterface::~CWidgetUserInterface() {
    delete m_wait.data();
    // The application's cursor stack outlives this object, so each override still counted is
    // popped.
    while (m_waitCursors > 0)
        SetWaitCursor(false);
}

int CWidgetUserInterface::ShowMessage(const QString& text, unsigned style) {
    // A message must be answered even while a wait cursor shows.
    const bool wait = m_waitCursors > 0;
    // Override cursors form a stack: the arrow goes on top and is popped after the answer, which
    // uncovers the wait cursor again. The count is left alone, so IsBusy stays true meanwhile.
    if (wait)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    CMessageDlg dlg(text, style, m_frame);
    const int result = dlg.Run();
    if (wait)
        QGuiApplication::restoreOverrideCursor();
    return result;
}

void CWidgetUserInterface::Beep() {
    QApplication::beep();
}

void CWidgetUserInterface::OpenWaitWindow(const QString& text, unsigned iconId) {
    // Keeps to one wait window; overwriting the pointer alone would leave the earlier window open
    // with nothing here to close it.
    CloseWaitWindow();
    m_wait = CMessageDlg::CreateWaitWindow(text, iconId, m_frame);
}

void CWidgetUserInterface::SetWaitWindowText(const QString& text) {
    if (m_wait)
        m_wait->SetText(text);
}

void CWidgetUserInterface::CloseWaitWindow() {
    if (m_wait)
        delete m_wait.data();
}

// Calls nest: two with true and one with false leave a count of 1 and the wait cursor showing. A
// false at count 0 is ignored, so an override cursor set elsewhere is not popped.
void CWidgetUserInterface::SetWaitCursor(bool on) {
    if (on) {
        ++m_waitCursors;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_waitCursors > 0) {
        --m_waitCursors;
        QGuiApplication::restoreOverrideCursor();
    }
}

bool CWidgetUserInterface::AskSaveAsPath(CToDoDoc& list, QString& path) {
    CFilterFileDialog dlg(false, SaveAsFilter(), m_frame);
    dlg.setWindowTitle(QObject::tr("Save As"));
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    // The list's own folder; a list without a file starts in the documents folder.
    QString folder = list.GetPathName().isEmpty()
                         ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                         : QFileInfo(list.GetPathName()).absolutePath();
    // Covers a list whose folder has since been removed or is not mounted, and a system that names
    // no documents folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    dlg.setDirectory(folder);
    dlg.SelectType(SAVE_LIST_FILE);
    dlg.selectFile(ProposedSaveAsName(list.GetTitle()));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    // File types count from 1, so an index of 0 or less becomes 1. The type is stored before the
    // next line uses it to complete the path; cancelling changes neither the list nor `path`.
    list.m_nSaveType = std::max(1, dlg.FilterIndex());
    path = PathWithDefaultExtension(dlg.selectedFiles().constFirst(), list.m_nSaveType);
    return true;
}

bool CWidgetUserInterface::EditPreferences() {
    // The leading :: picks the free function; without it the name would find this member, which
    // takes no argument.
    return ::EditPreferences(m_frame);
}

void CWidgetUserInterface::AddToRecentFileList(const QString& path) {
    if (m_frame)
        m_frame->AddToRecentFileList(path);
}

bool CWidgetUserInterface::IsMainWindowMinimized() {
    return m_frame && (m_frame->isMinimized() || m_frame->IsInTray());
}

void CWidgetUserInterface::RestoreMainWindow() {
    if (m_frame)
        m_frame->OnRestore();
}

void CWidgetUserInterface::UpdateTrayState(bool itemsPending) {
    (void)itemsPending; // the frame reads the shared flag
    if (m_frame)
        m_frame->UpdateTrayState();
}

bool CWidgetUserInterface::EditItem(CToDoItem& item, CToDoDoc& list, bool& dateChanged) {
    dateChanged = false;
    CEditItemSheet sheet(item, list, m_frame);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    // Paints at once rather than on the next pass of the event loop, so the area the sheet covered
    // is redrawn before the caller goes on.
    if (m_frame)
        m_frame->repaint();
    dateChanged = sheet.DateChanged();
    return true;
}

bool CWidgetUserInterface::RunPurgeDialog(CToDoDoc& list, int& days) {
    // `days` is both the starting value and the result, and keeps its value on Cancel.
    CPurgeDlg dlg(days, list, m_frame);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    days = dlg.Days();
    return true;
}

bool CWidgetUserInterface::RunCalendarDialog(CToDoDoc& list, CTimeStamp& day) {
    CCalendarDlg dlg(list, m_frame);
    dlg.SetDay(day);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.GetDay(day);
    return true;
}

bool CWidgetUserInterface::RunFilterDialog(CToDoDoc& list, CViewFilter& filter) {
    CFilterDlg dlg(filter, list, LiteralWindowTitle(list.GetTitle()), m_frame);
    return dlg.exec() == QDialog::Accepted;
}

bool CWidgetUserInterface::RunFontDialog(CListFont& font) {
    QFontDialog dlg(ToQFont(font, QApplication::font()), m_frame);
    // The dialog's own form of the start font, to tell whether the person changed it.
    const QFont start = dlg.currentFont();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const QFont chosen = dlg.selectedFont();
    // A font left as it was keeps its stored form byte for byte.
    if (chosen != start) {
        CListFont stored = FromQFont(chosen);
        // What a widget font does not describe stays as the list had it.
        stored.width = font.width;
        stored.escapement = font.escapement;
        stored.orientation = font.orientation;
        stored.charSet = font.charSet;
        stored.outPrecision = font.outPrecision;
        stored.clipPrecision = font.clipPrecision;
        stored.quality = font.quality;
        // Comes last because the lines above still read the old values from `font`. OK answers
        // true even when the font was left as it was.
        font = stored;
    }
    return true;
}

CMessageDlg* CWidgetUserInterface::WaitWindow() const {
    return m_wait.data();
}
void CWidgetUserInterface::SetMainFrame(CMainFrame* frame) {
    m_frame = frame;
}
CMainFrame* CWidgetUserInterface::MainFrame() const {
    return m_frame.data();
}

CReminderWindow* CWidgetUserInterface::OpenReminderWindow(CToDoItem& item, CToDoDoc* list) {
    // Widgets need a QApplication; under a plain QCoreApplication the cast gives null and no
    // window is built.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    auto* window = new CReminderDlg(item, list);
    window->show();
    CDesktopNotifier::Instance().Show(window);
    return window;
}

void CWidgetUserInterface::ShowMissedItems(const std::vector<CMissedItem>& items) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        CDesktopNotifier::Instance().ShowMissed(items);
}

bool CWidgetUserInterface::WaitForProcess(QProcess& process, int timeoutMs) {
    // A process that has already ended sends no further finished signal, so the loop below would
    // run for the whole timeout.
    if (process.state() == QProcess::NotRunning)
        return true;
    // Every window of the program is closed to input for the length of the call, as a modal
    // dialog would close them, but they keep drawing.
    QList<QPointer<QWidget>> disabled;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isEnabled()) {
            // Only windows disabled here are listed, so one that was disabled beforehand stays so
            // afterwards. The list holds QPointers because a window can be destroyed while the
            // loop runs.
            w->setEnabled(false);
            disabled.append(w);
        }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A process that fails to start reports an error but never finished, so this connection ends
    // the wait early.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // User input is held back, not discarded: it is delivered once events are next processed
    // without this flag.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The state decides, not the signal that ended the loop. With a timeout of 5000 and a process
    // that needs 8 seconds, this is false after 5 seconds and the process keeps running.
    const bool ended = process.state() == QProcess::NotRunning;

    for (const QPointer<QWidget>& w : disabled)
        if (w)
            w->setEnabled(true);
    // Follows the enabling above, since a disabled window cannot take the focus.
    if (m_frame) {
        m_frame->activateWindow();
        m_frame->setFocus();
    }
    return ended;
}
