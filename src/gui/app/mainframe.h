#pragma once

#include "app/sleepwatcher.h"
#include "app/timechangewatch.h"
#include "app/traynotifyicon.h"
#include "schedule/tickdriver.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class CToDoChildFrame;
class CToDoDoc;
class CContextMenus;

// The main window: the list windows in an MDI area, the two toolbars, the status bar with the
// clock, the one-second timer that drives the scheduler, and the tray icon that stands in for
// the window while it is minimised.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Creation in its steps; on failure writes the reason to the log and answers false.
    bool Create();

    // Saves what outlives the run: stops the timer, prepares "Last Open Files" for the lists
    // that close next, writes the placement, the toolbar layout and the preferences.
    void UpdateINIFile();
    // The tray icon after a tick: animated while items are pending.
    void UpdateTrayState();

    // ---- The lists ----
    // Opens the list at `path` in a new window (or brings its window forward when it is open
    // already); null when it could not be opened (the reason was reported).
    CToDoChildFrame* OpenDocumentFile(const QString& path);
    // New (57600): a new list, saved under a name at once; null when that was cancelled.
    CToDoChildFrame* NewDocument();
    CToDoChildFrame* ActiveFrame() const;
    CToDoDoc* ActiveDocument() const;
    // The list windows in the order they were opened.
    std::vector<CToDoChildFrame*> Frames() const;
    // Activates the window at `position` (from 1) of the window list.
    void ActivateWindowAt(int position);
    // Saves every changed list (false when one refused) and closes them all.
    bool CloseAllLists();

    // ---- Commands ----
    void OnFileOpen();
    void OnRestore();
    void OnPreferences();
    void OnAbout();
    // Calendar Sync... (60040): the setup dialog of the active list's sync.
    void OnSyncSetup();
    QAction* Command(int id) const;
    CContextMenus* ContextMenus() const { return m_contextMenus; }
    bool IsInTray() const { return m_inTray; }

    // The one-second tick (the timer calls it; tests may too). A change of the system's time or
    // time zone since the last tick is seen first (OnTimeChange).
    void OnTimer();
    // The session manager ends the session (after the query that closed the lists).
    void OnEndSession();
    // Arrange Icons (57649): the minimised list windows in rows along the bottom of the area.
    void ArrangeIcons();
    bool IsTimerRunning() const { return m_timer.isActive(); }
    QString ClockText() const;
    QRect NormalPlacement() const { return m_normal; }
    CTrayNotifyIcon& Tray() { return m_tray; }
    QMdiArea* MdiArea() const { return m_mdi; }

    // The recent-file list (4 entries, newest first).
    void AddToRecentFileList(const QString& path);
    QStringList RecentFiles() const { return m_recent; }

    // Where closing goes once UpdateINIFile ran and every list closed; the application ends the
    // event loop there. Set by the application.
    bool IsClosing() const { return m_closing; }

signals:
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SetupActions();
    void SetupMenus();
    bool SetupToolbars();
    bool SetupStatusBar();
    bool SetupTray();
    void RestorePlacement();
    QRect FirstStartPlacement() const;
    void RestoreToolbarState();
    void SaveToolbarState();
    void LoadRecentFiles();
    void SaveRecentFiles();
    void UpdateMenus();
    // The enable and check states of the commands for the active list, asked of the list.
    void UpdateCommandStates();
    // UpdateCommandStates once the event loop runs again (one call for many requests).
    void PostCommandUpdate();
    static bool CanCopy(CToDoDoc* doc);
    void UpdateRecentMenu();
    void UpdateWindowMenu();
    void UpdateTitle();
    void TrackNormalPlacement();
    void TileWindows(bool horizontally);
    CToDoChildFrame* AddFrame(CToDoChildFrame* frame);
    QAction* AddCommand(int id, const QString& text, const QKeySequence& key = QKeySequence(),
                        const QString& tip = QString());
    // One connection per command: the handler runs, then the command states are updated.
    void OnCommand(int id, std::function<void()> handler);
    // The handler runs only while a list (a list window) is active.
    void OnListCommand(int id, std::function<void(CToDoDoc&)> handler);
    void OnFrameCommand(int id, std::function<void(CToDoChildFrame&)> handler);
    void ConnectCommands();
    void ConnectFileCommands();
    void ConnectEditCommands();
    void ConnectListCommands();
    void ConnectBarCommands();
    void ConnectWindowCommands();
    void ConnectHelpCommands();
    void OpenRecentFile(int index);

    QMdiArea* m_mdi = nullptr;
    QToolBar* m_mainBar = nullptr;
    QToolBar* m_itemBar = nullptr;
    QLabel* m_clockPane = nullptr;
    QLabel* m_messagePane = nullptr;
    QLabel* m_syncPane = nullptr; // the active list's sync
    void UpdateSyncPane();
    QTimer m_timer;
    CTickDriver m_tick;
    CTimeChangeWatch m_timeWatch;
    QElapsedTimer m_monotonic;
    CSleepWatcher m_sleep; // a wake-up runs the tick at once
    QRect m_normal;
    CTrayNotifyIcon m_tray;
    std::vector<QIcon> m_animation; // icons 2007 and 2008
    QIcon m_stillIcon;              // icon 2009
    QMenu* m_trayMenu = nullptr;
    CContextMenus* m_contextMenus = nullptr; // menus 8 and 9 of the list windows
    std::map<int, QAction*> m_commands;
    std::vector<QMenu*> m_noListMenus; // menu 2
    std::vector<QMenu*> m_listMenus;   // menu 3
    QMenu* m_recentMenu2 = nullptr;
    QMenu* m_recentMenu3 = nullptr;
    QMenu* m_windowMenu = nullptr;
    QStringList m_recent;
    bool m_listMenusShown = false;
    bool m_inTray = false;
    bool m_restoreMaximized = false;
    bool m_closing = false;
    bool m_commandUpdatePosted = false;
};
