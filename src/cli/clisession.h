#pragma once

#include "cliui.h"
#include "schedule/programlauncher.h"

#include <QString>
#include <QStringList>

#include <memory>

class CToDoApp;

// A launcher that starts nothing: it notes what it was asked to start and answers "started".
// A query must not act on the world, and the commands that write a list never run the minute
// processing, so nothing is ever really launched by this program.
class CQuietLauncher : public CProgramLauncher {
public:
    int Launch(const QString& commandLine) override;
    const QStringList& Requested() const { return m_requested; }

private:
    QStringList m_requested;
};

// One run of the program: the application object over kalvory3.ini with the regional settings
// and preferences loaded as the desktop program loads them, the log opened for appending, the
// command line's user interface and launcher, and the clock stopped at the moment of the start
// (so that every part of one run sees the same day and minute).
class CCliSession {
public:
    explicit CCliSession(const QString& command);
    ~CCliSession();
    CCliSession(const CCliSession&) = delete;
    CCliSession& operator=(const CCliSession&) = delete;

    CToDoApp& App() { return *m_app; }
    CCliUserInterface& UI() { return m_ui; }
    CQuietLauncher& Launcher() { return m_launcher; }

private:
    std::unique_ptr<CToDoApp> m_app;
    CCliUserInterface m_ui;
    CQuietLauncher m_launcher;
};
