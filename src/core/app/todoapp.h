#pragma once

#include "app/diagnosticlog.h"
#include "app/userinterface.h"
#include "notify/mailsystem.h"
#include "model/intlsettings.h"
#include "schedule/misseditems.h"
#include "settings/preferences.h"
#include "settings/profilefile.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

class CToDoDoc;
class CPageCaller;
class CProgramLauncher;

// The application's shared state: what every list and every part of the program reaches through
// one object. main() creates exactly one; while it lives, CToDoApp::Instance() answers it.
class CToDoApp {
public:
    // `settingsFile` is the path of kalvory3.ini.
    explicit CToDoApp(const QString& settingsFile);
    ~CToDoApp();
    CToDoApp(const CToDoApp&) = delete;
    CToDoApp& operator=(const CToDoApp&) = delete;

    static CToDoApp* Instance();

    CProfileFile& Settings() { return m_settings; }
    CIntlSettings& Intl() { return m_intl; }
    CPreferences& Preferences() { return m_preferences; }
    CDiagnosticLog& Log() { return m_log; }
    // The system's mail transport, looked for once per run.
    CMailSystem& MailSystem() { return m_mail; }
    // What the scheduler passed over while the program was not running or the machine slept.
    CMissedItems& MissedItems() { return m_missed; }

    // The user-interface seam; the console one until the outer layer sets its own. The
    // application does not own the object set here; it must outlive its use.
    CUserInterface& UserInterface() { return *m_ui; }
    void SetUserInterface(CUserInterface* ui);

    QStringList m_Keywords;             // the keyword list offered by the editors
    bool m_bKeywordsEdited = false;     // the preferences changed it: saved at exit even empty
    QString m_strKeywordFile;
    bool m_bInTick = false;             // a tick is being processed
    bool m_bItemsPending = false;       // some item is upcoming or overdue
    bool m_bPaging = false;             // a page call is in progress
    bool m_bOpenReadOnly = false;       // the next open is read-only
    bool m_bRecordOpenLists = false;    // closing lists record themselves for the next start
    unsigned m_nReminderWindows = 0;    // reminder windows open
    unsigned m_nLastOpenDoc = 0;        // number of the last "Doc%u" key read or written
    QString m_strActiveDocPath;         // the list whose window was active when closing began
    QString m_strNewListTitle;          // the title the next new, untitled list takes

    // ---- The scheduler's shared state ----

    // Pages waiting to be sent, as pairs: the message text, then the pager id (empty: the
    // default pager). Filled by the scheduler, emptied by the page status window.
    QStringList m_PageQueue;
    // The page status window, which starts a call for the queued pages; none until the outer
    // layer creates it (not owned).
    CPageCaller* m_pPageCaller = nullptr;
    // Runs the command lines of Applications; none means the platform's launcher (not owned).
    CProgramLauncher* m_pProgramLauncher = nullptr;

    // The open lists, in the order they were opened, as the scheduler visits them. Whoever opens
    // a list (the document windows, the command line) adds it before reading its file, so that
    // the day processing of the opening reaches it; a list leaves when it is destroyed.
    const std::vector<CToDoDoc*>& OpenLists() const { return m_OpenLists; }
    void AddOpenList(CToDoDoc* list) { m_OpenLists.push_back(list); }
    void RemoveOpenList(CToDoDoc* list) { std::erase(m_OpenLists, list); }

    // The running program's version text, as list files record it ("3.0.0").
    static QByteArray VersionText();

private:
    CProfileFile m_settings;
    CIntlSettings m_intl;
    CPreferences m_preferences;
    CDiagnosticLog m_log;
    CMailSystem m_mail;
    CMissedItems m_missed;
    CConsoleUserInterface m_console;
    CUserInterface* m_ui = &m_console;
    std::vector<CToDoDoc*> m_OpenLists;
};

// The application object; only valid while one exists.
inline CToDoApp& TheApp() { return *CToDoApp::Instance(); }
