#include "app/kalvoryapp.h"

#include "app/diagnosticlog.h"
#include "app/keywordfile.h"
#include "app/mainframe.h"
#include "app/paths.h"
#include "app/todoapp.h"
#include "app/versioninfo.h"
#include "document/tododoc.h"
#include "notify/pagestatusdlg.h"
#include "schedule/misseditems.h"
#include "resources/guistrings.h"
#include "view/splashwnd.h"

#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTimer>
#include <QVersionNumber>

namespace {
constexpr int kSplashMs = 5000;
// How long the end of the program waits for mail still on its way before stopping it.
constexpr int kExitMailMs = 3000;
} // namespace

CKalvoryApp::CKalvoryApp(const QStringList& arguments, CToDoApp* shared)
    : m_commandText(CommandLineText(arguments)), m_app(shared) {}

CKalvoryApp::~CKalvoryApp() {
    ExitInstance();
    if (m_app && &m_app->UserInterface() == &m_ui)
        m_app->SetUserInterface(nullptr);
    delete m_frame.data();
}

CMainFrame* CKalvoryApp::MainFrame() const {
    return m_frame.data();
}
CSplashWnd* CKalvoryApp::Splash() const {
    return m_splash.data();
}

QString CKalvoryApp::CommandLineText(const QStringList& arguments) {
    QStringList parts;
    for (const QString& a : arguments)
        parts << (a.contains(u' ') ? u'"' + a + u'"' : a);
    return parts.join(u' ');
}

bool CKalvoryApp::ParseOption(QString& text, const QString& name) {
    // A switch is a whole word of the text: never a part of a path such as /x/Debug/list.td2.
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'-' && text[i] != u'/')
            continue;
        if (i > 0 && !isBlank(text[i - 1]))
            continue;
        const qsizetype end = i + 1 + name.size();
        if (end < text.size() && !isBlank(text[end]))
            continue;
        if (QStringView(text).mid(i + 1, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
            text.remove(i, 1 + name.size());
            return true;
        }
    }
    return false;
}

QString CKalvoryApp::FirstStartListPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return folder + QStringLiteral("/ToDo.td2");
}

bool CKalvoryApp::InitInstance() {
    QString text = m_commandText;

    // 1-3. Another instance takes this start's command line, and this start ends.
    if (CSingleInstance::HandOver(text)) {
        m_bSecondInstance = true;
        m_exitCode = 0;
        return false;
    }
    // 4. Later starts find this one.
    m_registered = m_channel.Register();
    connect(&m_channel, &CSingleInstance::Connected, this, &CKalvoryApp::OnConnected);
    connect(&m_channel, &CSingleInstance::Execute, this, &CKalvoryApp::OnExecute);
    m_signals = std::make_unique<CSignalBridge>();
    connect(m_signals.get(), &CSignalBridge::Received, this, [this](int) { OrderlyClose(); });

    // 5. The toolkit must be recent enough.
    m_exitCode = 1;
    if (QLibraryInfo::version() < QVersionNumber(6, 4)) {
        QMessageBox::warning(nullptr, GuiString(IDS_APP_TITLE), GuiString(IDS_OLD_TOOLKIT));
        return false;
    }

    // 7. The settings file (its absence now makes this the first start).
    if (!m_app) {
        m_ownApp = std::make_unique<CToDoApp>(SettingsFilePath());
        m_app = m_ownApp.get();
    }
    m_firstStart = !QFile::exists(m_app->Settings().Path());

    // 8. The log: appended to with the switch Debug, otherwise emptied.
    OpenLog(ParseOption(text, QStringLiteral("Debug")));

    // 10. Version information, the regional formatter; the windows take the user interface.
    m_version = std::make_unique<CVersionInfo>();
    m_app->Intl().Load(m_app->Settings());
    m_app->SetUserInterface(&m_ui);

    // 11.
    QString version;
    m_version->GetFileVersion(version);
    WriteLog("Kalvory (%s) Log Opened\n", qUtf8Printable(version));

    // 12. The main window (it loads the preferences and starts the timer).
    m_frame = new CMainFrame;
    m_ui.SetMainFrame(m_frame);
    if (!m_frame->Create())
        return false;
    connect(m_frame, &CMainFrame::Closed, this,
            [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });

    // 13. The hidden page status window, which the tick asks to send the queued pages.
    m_pageStatus = std::make_unique<CPageStatusDlg>();
    m_app->m_pPageCaller = &m_pageStatus->Status();

    // 14. Started by an object system: no window.
    if (ParseOption(text, QStringLiteral("Embedding"))) {
        WriteLog("RunEmbedded or RunAutomated\n");
        m_exitCode = 0;
        return true;
    }
    // 15-16. The splash, unless asked not to.
    const bool noSplash = ParseOption(text, QStringLiteral("NoSplash"));
    const bool automated = ParseOption(text, QStringLiteral("Automation"));
    // Started at log-in: straight into the notification area, without the splash.
    const bool tray = ParseOption(text, QStringLiteral("Tray"));
    if (!noSplash && !automated && !tray)
        CreateSplash();
    m_splashStart.start();

    // 19. The main window shown (or minimised into the notification area), then the splash
    // above it.
    if (tray)
        m_frame->showMinimized();
    else
        m_frame->show();
    m_frame->repaint();
    if (m_splash)
        m_splash->ShowAboveMainWindow();

    // 20-21. Keywords, the lists of the last run and the one named. What their opening marks
    // done without a word passed while the program was not running: it is shown once.
    LoadKeywords(m_app->m_strKeywordFile, m_app->m_Keywords);
    {
        CMissedItemsWatch missed;
        const bool named = OpenStartupLists(text);
        if (m_firstStart && !named)
            OpenFirstStartList();
    }
    m_exitCode = 0;
    return true;
}

bool CKalvoryApp::OpenStartupLists(const QString& commandText, bool atStartUp) {
    CToDoApp& app = *m_app;
    app.m_bOpenReadOnly = false;
    const QString section = GuiString(IDS_LAST_OPEN_FILES);
    const QString roSuffix = QStringLiteral("{RO}");

    if (atStartUp) {
        for (;;) {
            ++app.m_nLastOpenDoc;
            QString path = app.Settings().GetString(
                section, QStringLiteral("Doc%1").arg(app.m_nLastOpenDoc), QString());
            if (path.isEmpty())
                break;
            if (path.endsWith(roSuffix)) {
                app.m_bOpenReadOnly = true;
                path.chop(roSuffix.size());
            }
            if (CToDoDoc::CanOpenForReading(path))
                m_frame->OpenDocumentFile(path);
            app.m_bOpenReadOnly = false;
        }
    }

    // The command text without blanks, tabs and double quotes at its ends.
    QString path = commandText;
    const auto trimmable = [](QChar c) { return c == u' ' || c == u'\t' || c == u'"'; };
    while (!path.isEmpty() && trimmable(path.front()))
        path.remove(0, 1);
    while (!path.isEmpty() && trimmable(path.back()))
        path.chop(1);
    bool commandListOpened = false;
    if (!path.isEmpty()) {
        if (path.endsWith(roSuffix)) {
            app.m_bOpenReadOnly = true;
            path.chop(roSuffix.size());
        }
        if (CToDoDoc::CanOpenForReading(path)) {
            m_frame->OpenDocumentFile(path);
            commandListOpened = true;
        }
    }

    if (atStartUp && !commandListOpened) {
        app.m_nLastOpenDoc = static_cast<unsigned>(
            std::max(0, app.Settings().GetInt(section, QStringLiteral("ActiveNum"), 0)));
        if (app.m_nLastOpenDoc != 0) {
            const int position = static_cast<int>(app.m_nLastOpenDoc);
            QPointer<CMainFrame> frame = m_frame;
            QMetaObject::invokeMethod(
                m_frame,
                [frame, position] {
                    if (frame)
                        frame->ActivateWindowAt(position);
                },
                Qt::QueuedConnection);
        }
    }
    app.m_bOpenReadOnly = false;
    return !path.isEmpty();
}

void CKalvoryApp::OpenFirstStartList() {
    const QString path = FirstStartListPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFile::exists(path)) {
        CToDoDoc list;
        if (!list.DoSave(path))
            return;
    }
    m_frame->OpenDocumentFile(path);
}

// ---- The hand-over from a later start ----

void CKalvoryApp::OnConnected() {
    WriteLog("DDE Connect: activating first instance\n");
    if (m_frame) {
        m_frame->OnRestore();
        m_frame->raise();
        m_frame->activateWindow();
    }
}

void CKalvoryApp::OnExecute(QString text) {
    if (text.isEmpty())
        return;
    WriteLog("DDE Execute: '%s'\n", LogText(text).constData());
    for (const char* option : {"NoSplash", "Debug", "Embedding", "Automation", "Tray"})
        ParseOption(text, QString::fromLatin1(option));
    if (m_frame)
        OpenStartupLists(text, false);
}

// ---- Splash ----

void CKalvoryApp::CreateSplash() {
    m_splash = CSplashWnd::Create(m_frame);
    if (!m_splash)
        return;
    qApp->installEventFilter(this);
    // Timers fire only when the event loop is idle: this is the first idle moment after the time.
    QTimer::singleShot(kSplashMs + 1, this, &CKalvoryApp::DestroySplash);
}

void CKalvoryApp::DestroySplash() {
    if (!m_splash)
        return;
    qApp->removeEventFilter(this);
    m_splash->close();
    m_splash = nullptr;
    if (m_frame)
        m_frame->update();
}

bool CKalvoryApp::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        // The key or click still reaches its window.
        if (m_splash)
            QMetaObject::invokeMethod(this, &CKalvoryApp::DestroySplash, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ---- Closing ----

void CKalvoryApp::OrderlyClose() {
    if (!m_frame)
        return;
    // A modal dialog runs an event loop of its own: it is ended first, and the close follows
    // once that loop has returned.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(0, this, &CKalvoryApp::OrderlyClose);
        return;
    }
    if (m_app && m_app->m_bPaging) {
        // A page call in progress is given up: the modem hangs up as the line closes.
        if (m_pageStatus)
            m_pageStatus->Pager().SetProperty(CAlphaPage::DISPID_CALL_STATE, 2);
        m_app->m_bPaging = false;
    }
    m_frame->close();
}

void CKalvoryApp::CommitData(QSessionManager& manager) {
    WriteLog("OnQueryEndSession()\n");
    OrderlyClose();
    if (m_frame)
        m_frame->OnEndSession();
    if (m_frame && !m_frame->IsClosing()) {
        manager.cancel();
        return;
    }
    // The session may end the process right after this answer: finish now.
    ExitInstance();
}

int CKalvoryApp::ExitInstance() {
    if (m_exited)
        return m_exitCode;
    m_exited = true;
    DestroySplash();
    if (m_app && m_pageStatus && m_app->m_pPageCaller == &m_pageStatus->Status())
        m_app->m_pPageCaller = nullptr;
    m_pageStatus.reset(); // empties the page queue after a cancelled or accepted call
    if (m_app && !m_bSecondInstance) {
        SaveKeywordsAtExit(*m_app);
        m_app->MailSystem().FinishDeliveries(kExitMailMs);
        WriteLog("Kalvory Log Closing\n");
        CloseLog();
    }
    m_version.reset();
    m_signals.reset();
    if (!m_bSecondInstance && m_registered && !m_channel.Unregister())
        QMessageBox::warning(nullptr, QStringLiteral("in ServiceUnRegister"),
                             QStringLiteral("Error"));
    return m_exitCode;
}
