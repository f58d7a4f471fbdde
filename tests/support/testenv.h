#pragma once

#include "app/todoapp.h"
#include "app/userinterface.h"
#include "model/clock.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

// A user interface that records every message and answers from a script (default: OK, and No
// to questions).
class CRecordingUserInterface : public CUserInterface {
public:
    struct Message {
        QString text;
        unsigned style;
    };
    int ShowMessage(const QString& text, unsigned style) override;

    std::vector<Message> messages;
    std::deque<int> answers; // answers to the next questions, in order
};

// The test program's world: temporary XDG folders (set before any test runs), one application
// object with the recording user interface, and the clock fixed at a known moment.
namespace TestEnv {
CToDoApp& App();
CRecordingUserInterface& UI();
QString TempDir(); // a fresh folder for this test program
// Fixes the clock at the local time given (seconds since the epoch through mktime).
void SetLocalNow(int year, int month, int day, int hour, int minute, int second = 0);
// Switches the process's time zone (TZ) and re-reads it.
void SetTimeZone(const char* tz);
// The lines of the log at `path` without their time stamps.
QStringList LogLines(const QString& path);
// A fresh application object and user interface (no flags, open lists, queued pages or
// recorded messages), an empty settings and keyword file, and the clock at its first moment.
void ResetApp();
// Rewrites kalvory3.ini with `content` and reloads the regional settings and preferences.
void WriteSettings(const QByteArray& content);
// Lets the event loop run until none of the application's mail is under way, ten seconds at
// most; answers whether none is.
bool WaitForMail();
// Whether the process whose id the file at `pidFile` holds still runs (a zombie does not)
// after up to a second given to it to end.
bool ProcessOutlives(const QString& pidFile);
} // namespace TestEnv
