/*
 * Keeps the one application object, its recording user interface and the temporary folder that
 * tests share, and offers helpers to drive and inspect them. Init must run first: it points the
 * environment into the folder, then has ResetApp build the application there. The other helpers
 * work on that shared state, so a test's changes last until it undoes them or calls ResetApp.
 * Shutdown ends it all.
 */
#include "testenv.h"

#include "model/timestamp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <memory>

#include <unistd.h>

int CRecordingUserInterface::ShowMessage(const QString& text, unsigned style) {
    messages.push_back({text, style});
    // Only questions use up scripted answers, so a plain message shown between two questions does
    // not shift the script.
    if (!IsQuestionStyle(style))
        return IDOK;
    if (answers.empty())
        return IDNO;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

namespace {
std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<CToDoApp> g_app;
std::unique_ptr<CRecordingUserInterface> g_ui;
} // namespace

namespace TestEnv {

void Init() {
    g_dir = std::make_unique<QTemporaryDir>();
    const QByteArray root = QFile::encodeName(g_dir->path());
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_STATE_HOME", (root + "/state").constData(), 1);
    setenv("HOME", root.constData(), 1);
    if (!std::getenv("TZ"))
        setenv("TZ", "Europe/Berlin", 1);
    // Must come before ResetApp, whose SetLocalNow converts local time in the zone in force.
    tzset();
    ResetApp();
}

void ResetApp() {
    // The old application goes first because it was given a bare pointer to the user interface
    // replaced below.
    g_app.reset();
    const QString settings = g_dir->path() + QStringLiteral("/config/kalvory/kalvory3.ini");
    QFile::remove(settings);
    g_ui = std::make_unique<CRecordingUserInterface>();
    g_app = std::make_unique<CToDoApp>(settings);
    QFile::remove(g_app->m_strKeywordFile);
    g_app->SetUserInterface(g_ui.get());
    g_app->Intl().Load(g_app->Settings());
    g_app->Preferences().Load(g_app->Settings());
    SetLocalNow(2026, 12, 18, 10, 0, 0);
}

void Shutdown() {
    g_app.reset();
    g_ui.reset();
    g_dir.reset();
}

CToDoApp& App() {
    return *g_app;
}
CRecordingUserInterface& UI() {
    return *g_ui;
}
QString TempDir() {
    return g_dir->path();
}

void SetLocalNow(int year, int month, int day, int hour, int minute, int second) {
    CClock::SetFixed(CTimeStamp(year, month, day, hour, minute, second).GetTime());
}

void SetTimeZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
    TimeZoneChanged();
}

QStringList LogLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // With (?m) the ^ matches at each line's start, so "12/18/26 10:00:00 : Ready" becomes
    // "Ready".
    text.remove(
        QRegularExpression(QStringLiteral("(?m)^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d : ")));
    QStringList lines = text.split(u'\n');
    // A closing newline leaves an empty last piece: "a\nb\n" splits into three, and two lines are
    // answered.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void WriteSettings(const QByteArray& content) {
    QDir().mkpath(QFileInfo(g_app->Settings().Path()).path());
    QFile f(g_app->Settings().Path());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    // Closing flushes the buffered content to disk, so the loads below read it.
    f.close();
    g_app->Intl().Load(g_app->Settings());
    g_app->Preferences().Load(g_app->Settings());
}

bool WaitForMail() {
    const QDeadlineTimer deadline(10000);
    while (g_app->MailSystem().Underway() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return g_app->MailSystem().Underway() == 0;
}

bool ProcessOutlives(const QString& pidFile) {
    QFile pid(pidFile);
    if (!pid.open(QIODevice::ReadOnly))
        return false;
    const QString stat = QStringLiteral("/proc/") + QString::fromLatin1(pid.readAll().trimmed()) +
                         QStringLiteral("/stat");
    // The state follows the name in parentheses, as in "1234 (sh) Z 1"; a stat file that cannot be
    // opened counts as ended.
    const auto runs = [&stat] {
        QFile f(stat);
        return f.open(QIODevice::ReadOnly) && !f.readAll().contains(") Z ");
    };
    // 50 waits of 20 ms make the one second at most.
    for (int i = 0; i < 50 && runs(); ++i)
        ::usleep(20000);
    return runs();
}

} // namespace TestEnv
