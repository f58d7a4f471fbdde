// kalvory-cli page: the built program sends one page to the simulated modem and paging terminal.
#include "simulator.h"

#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// Outcome of one run of the program. The code is -1 unless the program ended by itself, so a crash
// cannot pass for one of the exit codes 0, 1 and 2 that the tests expect.
struct PageRun {
    int code = -1;
    QString err;
};

class PageCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(m_dir.isValid());
        // QFile creates a file but not the folders above it, so the path must exist before
        // WriteSettings opens the ini.
        QDir().mkpath(m_dir.path() + QStringLiteral("/config/kalvory"));
        WriteSettings(QByteArrayLiteral(""));
    }
    // Replaces the whole ini, since WriteOnly truncates: a second call keeps nothing of the first
    // one's extra lines. These land in the pager section because they follow its last key
    // directly, and each must bring its own line end.
    void WriteSettings(const QByteArray& extra) {
        QFile ini(m_dir.path() + QStringLiteral("/config/kalvory/kalvory3.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The destructor of ini flushes and closes the file when this method returns, so a program
        // started afterwards reads all of it.
        ini.write("[Pager Preferences]\r\nComPort=1\r\nAccessNumber=5550100\r\nPagerNumber=1\r\n"
                  "TapT1=100\r\nTapT2=20\r\nTapT3=1000\r\nModemTimeout=1000\r\nInitPause=10\r\n" +
                  extra);
    }
    // Runs "page" with the given arguments and blocks until the program has ended. The two XDG
    // folders point into m_dir, so the run reads the settings written by the test and not those of
    // the person running it.
    PageRun Run(const QStringList& args) {
        QProcess p;
        // setProcessEnvironment replaces the whole environment, so the inherited one is the base
        // and just two variables are changed.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.path() + QStringLiteral("/state"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KALVORY_CLI_PATH), QStringList{QStringLiteral("page")} + args);
        // Waits at most 60000 ms, so a hung program cannot stall the suite. An ASSERT would not
        // compile here, because the method returns a value.
        EXPECT_TRUE(p.waitForFinished(60000));
        PageRun r;
        // exitCode() has a meaning only after a normal exit.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // GoogleTest builds a new fixture for each test, so every test has its own folder, deleted
    // along with the fixture.
    QTemporaryDir m_dir;
};

TEST_F(PageCommandTest, APageAcceptedByTheServiceEndsWithZeroAndEveryStatusOnALine) {
    CSimulator sim;
    // Checked before Run, which would otherwise pass an empty --device.
    ASSERT_FALSE(sim.Device().isEmpty());
    const PageRun r =
        Run({QStringLiteral("--to"), QStringLiteral("7654321"), QStringLiteral("--device"),
             sim.Device(), QStringLiteral("Server down\nat once  ")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The line break arrives as a backslash and an n, and the two blanks at the end are gone. A
    // list of exactly one entry also shows that the page was not sent twice.
    EXPECT_EQ(sim.Accepted(), QStringList{QStringLiteral("7654321|Server down\\nat once")});
    // The last line ends with a line break too; skipping empty parts makes back() the last status
    // instead of an empty string.
    const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), QStringLiteral("205 Calling through ") + sim.Device());
    EXPECT_TRUE(lines.contains(QStringLiteral("245 Page accepted")));
    EXPECT_EQ(lines.back(), QStringLiteral("270 Call ended"));
}

TEST_F(PageCommandTest, ThePageTextIsCutToTheMaximumSize) {
    // Writes the base settings again with the limit added to them.
    WriteSettings(QByteArrayLiteral("MaxMsgSize=20\r\n"));
    CSimulator sim;
    const PageRun r = Run({QStringLiteral("--to"), QStringLiteral("42"), QStringLiteral("--device"),
                           sim.Device(), QStringLiteral("KLV Appt: Dentist - 14:30 - Bring card")});
    EXPECT_EQ(r.code, 0);
    // The first 20 characters are "KLV Appt: Dentist - "; the blank at the end of the cut is
    // dropped as well, which leaves 19.
    EXPECT_EQ(sim.Accepted(), QStringList{QStringLiteral("42|KLV Appt: Dentist -")});
}

TEST_F(PageCommandTest, APageThatIsNotAcceptedEndsWithOne) {
    // Each row makes the simulator fail at another point of the call. The exit code is 1 for all
    // of them, so the status line is what tells the causes apart.
    const struct {
        const char* name;
        QStringList simulator;
        const char* line;
    } cases[] = {
        {"busy", {QStringLiteral("--dial=busy")}, "-120 The line is busy"},
        {"no carrier", {QStringLiteral("--dial=nocarrier")}, "-121 No carrier"},
        {"refused pager id",
         {QStringLiteral("--unknown=42")},
         "-140 The paging service refused the page to 42"},
        {"silent terminal",
         {QStringLiteral("--terminal=silent")},
         "-130 The paging service does not answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new simulator for each row keeps its options and its list of accepted pages apart from
        // the other rows.
        CSimulator sim(c.simulator);
        const PageRun r = Run({QStringLiteral("--to"), QStringLiteral("42"),
                               QStringLiteral("--device"), sim.Device(), QStringLiteral("x")});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.line))) << r.err.toStdString();
        EXPECT_TRUE(sim.Accepted().isEmpty());
    }
    // Nothing creates this name in the test's own folder, so opening the device has to fail, and
    // the message must name the path.
    const QString missing = m_dir.path() + QStringLiteral("/ttyNONE");
    const PageRun r = Run({QStringLiteral("--to"), QStringLiteral("42"), QStringLiteral("--device"),
                           missing, QStringLiteral("x")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("-101 Cannot open ") + missing))
        << r.err.toStdString();
}

TEST_F(PageCommandTest, UsageErrorsEndWithTwo) {
    const struct {
        const char* name;
        QStringList args;
    } cases[] = {
        {"no --to", {QStringLiteral("text")}},
        {"no text", {QStringLiteral("--to"), QStringLiteral("1")}},
        {"an empty text", {QStringLiteral("--to"), QStringLiteral("1"), QString()}},
        {"two texts",
         {QStringLiteral("--to"), QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("b")}},
        {"an unknown option",
         {QStringLiteral("--to"), QStringLiteral("1"), QStringLiteral("--baud"),
          QStringLiteral("a")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PageRun r = Run(c.args);
        EXPECT_EQ(r.code, 2) << r.err.toStdString();
        // One line end means a single line of message, not a page of usage help.
        EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
    }
}

TEST_F(PageCommandTest, WithoutAnAccessNumberNothingIsDialled) {
    // Overwrites the settings from SetUp, so that no AccessNumber is left in them.
    QFile ini(m_dir.path() + QStringLiteral("/config/kalvory/kalvory3.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Pager Preferences]\r\nComPort=1\r\n");
    // ini lives until the end of the test, so it is closed by hand: its buffered text must be on
    // disk before the program reads it.
    ini.close();
    CSimulator sim;
    const PageRun r = Run({QStringLiteral("--to"), QStringLiteral("1"), QStringLiteral("--device"),
                           sim.Device(), QStringLiteral("x")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--access-number"))) << r.err.toStdString();
    // The settings still have no number; the option alone must be enough to place the call.
    const PageRun given =
        Run({QStringLiteral("--to"), QStringLiteral("1"), QStringLiteral("--device"), sim.Device(),
             QStringLiteral("--access-number"), QStringLiteral("5550199"), QStringLiteral("x")});
    EXPECT_EQ(given.code, 0) << given.err.toStdString();
    EXPECT_TRUE(given.err.contains(QStringLiteral("220 Dialing 5550199")));
}

} // namespace
