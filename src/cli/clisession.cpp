/*
 * Builds the application object for one command and takes it down again. The clock is fixed before
 * anything else, so the application is already constructed under the stopped time.
 */
#include "clisession.h"

#include "app/diagnosticlog.h"
#include "app/paths.h"
#include "app/todoapp.h"
#include "model/clock.h"

int CQuietLauncher::Launch(const QString& commandLine) {
    m_requested.append(commandLine);
    return kStarted;
}

CCliSession::CCliSession(const QString& command) {
    CClock::SetFixed(CClock::Now());
    m_app = std::make_unique<CToDoApp>(SettingsFilePath());
    m_app->SetUserInterface(&m_ui);
    m_app->m_pProgramLauncher = &m_launcher;
    m_app->Intl().Load(m_app->Settings());
    m_app->Preferences().Load(m_app->Settings());
    OpenLog(true);
    WriteLog("kalvory-cli (%s) %s\n", CToDoApp::VersionText().constData(), qUtf8Printable(command));
}

CCliSession::~CCliSession() {
    WriteLog("kalvory-cli done\n");
    // Both objects are session members that are destroyed before m_app would be, so they are
    // detached first.
    m_app->m_pProgramLauncher = nullptr;
    m_app->SetUserInterface(nullptr);
    m_app.reset();
}
