#pragma once

#include "app/signalbridge.h"
#include "app/singleinstance.h"
#include "app/widgetuserinterface.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class CMainFrame;
class CPageStatusDlg;
class CSplashWnd;
class CToDoApp;
class CVersionInfo;
class QSessionManager;

// The desktop program's start-up and shut-down around the shared application state: the
// single-instance hand-over, the log's first and last lines, the main window, the splash, the
// keyword file, the lists of the last run, and the orderly close on a signal or at the end of
// the desktop session.
class CKalvoryApp : public QObject {
    Q_OBJECT
public:
    // `arguments` are the program's arguments after its name. With `shared`, the application
    // state is that object (which must outlive this one); otherwise start-up creates its own.
    explicit CKalvoryApp(const QStringList& arguments, CToDoApp* shared = nullptr);
    ~CKalvoryApp() override;

    // The arguments as one command-line text: joined with blanks, an argument that holds a
    // blank put in double quotes.
    static QString CommandLineText(const QStringList& arguments);
    // Looks in `text` for the switch `name` after '-' or '/', ignoring case, as a whole word:
    // at the start of the text or after a blank or tab, and followed by the end, a blank or a
    // tab (so "/Debugger" and "/x/Debug/list.td2" hold no switch). Removes the first match with
    // its '-' or '/' and answers true; false leaves the text unchanged.
    static bool ParseOption(QString& text, const QString& name);

    // The start-up sequence. False ends the program at once: ExitCode() says with what.
    bool InitInstance();
    // The shut-down sequence; runs once (later calls answer the same code).
    int ExitInstance();
    int ExitCode() const { return m_exitCode; }

    // Reopens the lists of the last run (at start-up only) and opens the list named in
    // `commandText`. Answers whether the text named a list.
    bool OpenStartupLists(const QString& commandText, bool atStartUp = true);

    // Closing from outside (a signal): cancels a page call in progress, then closes the main
    // window as the person would.
    void OrderlyClose();
    // The end of the desktop session: the orderly close; cancels the end when a list refused.
    void CommitData(QSessionManager& manager);

    bool IsSecondInstance() const { return m_bSecondInstance; }
    bool IsFirstStart() const { return m_firstStart; }
    CMainFrame* MainFrame() const;
    CSplashWnd* Splash() const;
    // The page status window: created hidden at start-up, kept until the program ends.
    CPageStatusDlg* PageStatus() const { return m_pageStatus.get(); }
    CWidgetUserInterface& UserInterface() { return m_ui; }
    // The list a first start creates: ToDo.td2 in the documents folder.
    static QString FirstStartListPath();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnConnected();
    void OnExecute(QString text);
    void CreateSplash();
    void DestroySplash();
    void OpenFirstStartList();

    QString m_commandText;
    CToDoApp* m_app = nullptr;
    std::unique_ptr<CToDoApp> m_ownApp;
    std::unique_ptr<CVersionInfo> m_version;
    CSingleInstance m_channel;
    std::unique_ptr<CSignalBridge> m_signals;
    CWidgetUserInterface m_ui;
    QPointer<CMainFrame> m_frame;
    QPointer<CSplashWnd> m_splash;
    std::unique_ptr<CPageStatusDlg> m_pageStatus;
    QElapsedTimer m_splashStart;
    bool m_bSecondInstance = false;
    bool m_registered = false;
    bool m_firstStart = false;
    bool m_exited = false;
    int m_exitCode = 0;
};
