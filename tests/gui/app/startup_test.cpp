// The program as a person starts it: a process of its own with fresh folders. Start-up and
// shut-down order, the first-start list, the hand-over from a second start, and SIGTERM.
#include "guitestsupport.h"
#include "testenv.h"

#include "document/compoundfile.h"
#include "document/listfile.h"
#include "view/viewfilter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>

namespace {

using GuiTest::LogLines;
using GuiTest::WaitFor;

// One start of the program in its own folders (shared by the starts of one test).
class Program {
public:
    explicit Program(const QString& root) : m_root(root) {
        for (const char* d : {"/config", "/state", "/home", "/run"})
            QDir().mkpath(root + QString::fromLatin1(d));
        // mkpath makes folders under the umask, while the XDG rules want a runtime folder that its
        // owner alone can enter, so the run folder is set to mode 0700.
        QFile::setPermissions(root + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Starts from the environment of the test process and then replaces what would lead to the
    // person's own files. The offscreen platform needs no display, and the fixed TZ keeps local
    // times independent of the machine.
    QProcessEnvironment Env() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), m_root + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_root + QStringLiteral("/state"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root + QStringLiteral("/run"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root + QStringLiteral("/cache"));
        env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
        return env;
    }
    // The program's standard error goes straight to that of the test. A failed ASSERT_TRUE leaves
    // this function, not the calling test, which goes on to its next step.
    void Start(QProcess& p, const QStringList& args) const {
        p.setProcessEnvironment(Env());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(KALVORY_PROGRAM), args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    QString Log() const { return m_root + QStringLiteral("/state/kalvory/kalvory3.log"); }
    QString Ini() const { return m_root + QStringLiteral("/config/kalvory/kalvory3.ini"); }
    QString Documents() const { return m_root + QStringLiteral("/home/Documents"); }
    bool LogHas(const QString& line) const { return LogLines(Log()).contains(line); }
    // Waits for the log line that says start-up opened `path`, and for the event loop behind it.
    bool WaitOpened(const QString& path) const {
        return WaitFor([&] { return LogHas(QStringLiteral("Attempting to open '%1'").arg(path)); },
                       20000);
    }
    // SIGTERM leaves the program time for its closing work, which SIGKILL would not. Once the wait
    // has succeeded the process is gone, so its log and settings file can be read as final.
    static void Stop(QProcess& p) {
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(20000));
    }
    // Goes through the settings file line by line, with `current` holding the last section heading
    // passed; the first matching key wins. Case is ignored in both names. For "Doc1=/a=b.td2" the
    // result is "/a=b.td2", since section(u'=', 1) keeps all that follows the first equals sign.
    QString IniValue(const QString& section, const QString& key) const {
        QString current;
        for (const QString& line : GuiTest::ReadLines(Ini())) {
            if (line.startsWith(u'['))
                current = line.mid(1, line.size() - 2);
            else if (current.compare(section, Qt::CaseInsensitive) == 0 &&
                     line.section(u'=', 0, 0).compare(key, Qt::CaseInsensitive) == 0)
                return line.section(u'=', 1);
        }
        // A missing key reads like an empty value. toInt turns that into 0, so a missing width or
        // height fails the size checks of the first-start test.
        return QString();
    }

private:
    QString m_root;
};

// A list file whose header names an older document version: opening marks it changed.
void WriteOldVersionList(const QString& path) {
    CListHeader header;
    // One below the 30003 that the SIGTERM test finds after the save, which is how it tells a
    // rewritten file from an untouched one.
    header.m_wDocVersion = 30002;
    header.SetAppVersion("2.9.0");
    CViewFilter filter;
    CCompoundFileStreams streams{EncodeHeader(header), EncodeContents(CListFont(), filter, {})};
    QByteArray bytes;
    ASSERT_TRUE(WriteCompoundFile(streams, bytes));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Reads the version back from the header stream. A file that cannot be opened or taken apart gives
// 0, which equals neither 30002 nor 30003 and so fails the test's comparisons.
uint16_t DocVersionOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    CCompoundFileStreams streams;
    if (ReadCompoundFile(f.readAll(), streams) != CompoundReadResult::ok)
        return 0;
    CListHeader header;
    DecodeHeader(streams.header, header);
    return header.m_wDocVersion;
}

TEST(StartUp, FirstStartOpensANewListAndClosesInOrder) {
    QTemporaryDir dir;
    Program program(dir.path());
    QProcess p;
    program.Start(p, {QStringLiteral("/NoSplash")});
    const QString list = program.Documents() + QStringLiteral("/ToDo.td2");
    ASSERT_TRUE(program.WaitOpened(list));
    EXPECT_TRUE(QFile::exists(list));
    Program::Stop(p);
    // QProcess reports CrashExit for a process killed by a signal, so NormalExit shows that the
    // program caught SIGTERM and ended by itself.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);

    const QStringList log = LogLines(program.Log());
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), QStringLiteral("Kalvory (3.0.0) Log Opened"));
    EXPECT_EQ(log.last(), QStringLiteral("Kalvory Log Closing"));
    const qsizetype opened = log.indexOf(QStringLiteral("Attempting to open '%1'").arg(list));
    const qsizetype update = log.indexOf(QStringLiteral("UpdateINIFile()"));
    // indexOf gives -1 for a missing line and 0 for the opening line, so the result must be above
    // 0. The next check then also proves that the UpdateINIFile() line exists, as -1 could not
    // exceed `opened`.
    ASSERT_GT(opened, 0);
    EXPECT_GT(update, opened);

    // The window of a first start, centred on the screen at two thirds of it at least, and
    // the list recorded as active.
    const auto placement = [&](const char* key) {
        return program.IniValue(QStringLiteral("Main Window"), QString::fromLatin1(key)).toInt();
    };
    const QRect placed(placement("x"), placement("y"), placement("width"), placement("height"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(placed));
    // Integer centres can be off by rounding: one pixel in x and one in y add up to the 2 allowed
    // here.
    EXPECT_LE((placed.center() - area.center()).manhattanLength(), 2);
    // Integer division rounds the limit down: an area 800 pixels wide asks for at least 1600 / 3 =
    // 533.
    EXPECT_GE(placed.width(), area.width() * 2 / 3);
    EXPECT_GE(placed.height(), area.height() * 2 / 3);
    EXPECT_EQ(program.IniValue(QStringLiteral("Last Open Files"), QStringLiteral("Doc1")), list);
    EXPECT_EQ(program.IniValue(QStringLiteral("Last Open Files"), QStringLiteral("ActiveNum")),
              QStringLiteral("1"));
    EXPECT_FALSE(program.IniValue(QStringLiteral("Toolbars"), QStringLiteral("State")).isEmpty());

    // The next start reopens it, and makes no new first-start list.
    QProcess again;
    program.Start(again, {QStringLiteral("-nosplash")});
    ASSERT_TRUE(program.WaitOpened(list));
    Program::Stop(again);
    EXPECT_EQ(program.IniValue(QStringLiteral("Last Open Files"), QStringLiteral("Doc1")), list);
}

TEST(StartUp, SecondStartHandsItsListToTheFirst) {
    QTemporaryDir dir;
    Program program(dir.path());
    const QString first = program.Documents() + QStringLiteral("/ToDo.td2");
    QProcess p;
    program.Start(p, {QStringLiteral("/NoSplash")});
    // Waiting here makes sure that the second start meets a running instance to hand over to.
    ASSERT_TRUE(program.WaitOpened(first));
    // The space in the name makes the hand-over depend on quoting, which the expected Execute line
    // below checks.
    const QString other = dir.path() + QStringLiteral("/home/Work list.td2");
    WriteOldVersionList(other);
    const qsizetype linesBefore = LogLines(program.Log()).size();

    QProcess second;
    program.Start(second, {QStringLiteral("/Debug"), other});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(program.WaitOpened(other));
    Program::Stop(p);

    const QStringList log = LogLines(program.Log());
    EXPECT_EQ(log.count(QStringLiteral("Kalvory (3.0.0) Log Opened")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Kalvory Log Closing")), 1);
    // If the line is missing, indexOf gives -1 and mid returns the whole log; the comparison with
    // handOver[0] then fails.
    const QStringList handOver =
        log.mid(log.indexOf(QStringLiteral("DDE Connect: activating first instance")));
    ASSERT_GE(handOver.size(), 3);
    // The difference is the number of lines ahead of the hand-over. With 12 lines counted before
    // the second start it must be at least 12, so the hand-over came behind them and the earlier
    // log was kept.
    EXPECT_GE(log.size() - handOver.size(), linesBefore);
    EXPECT_EQ(handOver[0], QStringLiteral("DDE Connect: activating first instance"));
    EXPECT_EQ(handOver[1], QStringLiteral("DDE Execute: '/Debug \"%1\"'").arg(other));
    EXPECT_EQ(handOver[2], QStringLiteral("Attempting to open '%1'").arg(other));
    // Both lists are recorded for the next start, the handed-over one as active.
    EXPECT_EQ(program.IniValue(QStringLiteral("Last Open Files"), QStringLiteral("Doc1")), first);
    EXPECT_EQ(program.IniValue(QStringLiteral("Last Open Files"), QStringLiteral("Doc2")), other);
    // ActiveNum counts from 1 like the Doc keys, so 2 picks Doc2.
    EXPECT_EQ(program.IniValue(QStringLiteral("Last Open Files"), QStringLiteral("ActiveNum")),
              QStringLiteral("2"));
}

TEST(StartUp, SigtermSavesAChangedListAndWritesTheClosingLine) {
    QTemporaryDir dir;
    Program program(dir.path());
    const QString list = dir.path() + QStringLiteral("/old.td2");
    WriteOldVersionList(list);
    // Makes sure the old version really is in the file; without this the later 30003 would not
    // prove a save.
    ASSERT_EQ(DocVersionOf(list), 30002);
    QProcess p;
    program.Start(p, {QStringLiteral("-NoSplash"), list});
    ASSERT_TRUE(program.WaitOpened(list));
    Program::Stop(p);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(DocVersionOf(list), 30003); // saved on the way out
    const QStringList log = LogLines(program.Log());
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last(), QStringLiteral("Kalvory Log Closing"));
    EXPECT_TRUE(log.contains(QStringLiteral("UpdateINIFile()")));
    // A list named on the command line: no first-start list.
    EXPECT_FALSE(QFile::exists(program.Documents() + QStringLiteral("/ToDo.td2")));
}

// SIGTERM while a modal message box is open (here the keyword file's read error at start-up):
// the box is ended and the orderly close runs.
TEST(StartUp, SigtermEndsTheProgramAlsoWhileAMessageBoxIsOpen) {
    QTemporaryDir dir;
    Program program(dir.path());
    // mkfifo does not create parent folders, and the constructor made no more than the config
    // folder above this one.
    QDir().mkpath(dir.path() + QStringLiteral("/config/kalvory"));
    // A named pipe takes the place of the keyword file, so the name exists but reading it fails.
    // It has to be there before the program starts, because the file is read during start-up.
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(dir.path() + QStringLiteral("/config/kalvory/keywords.lst"))
                     .constData(),
                 0600),
        0);
    QProcess p;
    program.Start(p, {QStringLiteral("-NoSplash")});
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const QString& line : LogLines(program.Log()))
                if (line.startsWith(QStringLiteral("ReportFileException: Read error")))
                    return true;
            return false;
        },
        20000));
    QThread::msleep(500); // the message box is open now
    Program::Stop(p);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    const QStringList log = LogLines(program.Log());
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last(), QStringLiteral("Kalvory Log Closing"));
}

} // namespace
