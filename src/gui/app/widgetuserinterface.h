#pragma once

#include "app/userinterface.h"

#include <QPointer>

class CMainFrame;
class CMessageDlg;

// The core's user-interface seam, with windows: the message box, the "please wait" window, the
// wait cursor, the Save As dialog, the purge, calendar and font dialogs, the recent-file list and
// the main window's state.
class CWidgetUserInterface : public CUserInterface {
public:
    CWidgetUserInterface() = default;
    ~CWidgetUserInterface() override;

    void SetMainFrame(CMainFrame* frame);
    CMainFrame* MainFrame() const;

    int ShowMessage(const QString& text, unsigned style) override;
    void Beep() override;
    void OpenWaitWindow(const QString& text, unsigned iconId) override;
    void SetWaitWindowText(const QString& text) override;
    void CloseWaitWindow() override;
    void SetWaitCursor(bool on) override;
    bool AskSaveAsPath(CToDoDoc& list, QString& path) override;
    void AddToRecentFileList(const QString& path) override;
    bool IsMainWindowMinimized() override;
    void RestoreMainWindow() override;
    void UpdateTrayState(bool itemsPending) override;
    bool EditItem(CToDoItem& item, CToDoDoc& list, bool& dateChanged) override;
    bool RunPurgeDialog(CToDoDoc& list, int& days) override;
    bool RunCalendarDialog(CToDoDoc& list, CTimeStamp& day) override;
    bool RunFilterDialog(CToDoDoc& list, CViewFilter& filter) override;
    bool RunFontDialog(CListFont& font) override;
    bool EditPreferences() override;
    // A reminder window of its own for `item`, shown in the cascade; answers nullptr without a
    // widget application.
    CReminderWindow* OpenReminderWindow(CToDoItem& item, CToDoDoc* list) override;
    // One desktop notification whose default action opens the window of the items; the window
    // at once where no notification can carry that action.
    void ShowMissedItems(const std::vector<CMissedItem>& items) override;
    bool IsBusy() override { return m_waitCursors > 0; }
    // Keeps the windows drawing while `process` runs, with every window of the program closed
    // to input; afterwards the main window has the focus again.
    bool WaitForProcess(QProcess& process, int timeoutMs) override;

    CMessageDlg* WaitWindow() const;

private:
    QPointer<CMainFrame> m_frame;
    QPointer<CMessageDlg> m_wait;
    int m_waitCursors = 0;
};
