/*
 * Starts real programs through CProcessLauncher and checks the code it returns: above 32 means
 * started, anything else gives the reason for the failure. The programs run detached, so the tests
 * learn of their work from the files they create and, for their end, from the process table under
 * /proc. The last test checks which launcher ProgramLauncher() hands out.
 */
#include "schedule/programlauncher.h"

#include "testenv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Gives each test a launcher and a folder for its files. The folder is created if missing but not
// emptied, so tests should use file names of their own.
class ProcessLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = QDir(TestEnv::TempDir()).filePath(QStringLiteral("launch"));
        QDir().mkpath(dir);
    }
    QString Path(const char* name) const { return QDir(dir).filePath(QString::fromUtf8(name)); }
    // Sets the permissions after the file is written and closed, and returns its full path for use
    // in a command line.
    QString Write(const char* name, const QByteArray& bytes, QFile::Permissions permissions) const {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        f.setPermissions(permissions);
        return f.fileName();
    }
    // A detached program finishes on its own time: wait for what it leaves behind.
    static bool AppearsSoon(const QString& path) {
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(path) && !deadline.hasExpired())
            QThread::msleep(10);
        // Looks once more after the loop, so a file that appears just as the ten seconds run out
        // still counts.
        return QFile::exists(path);
    }
    QString dir;
    CProcessLauncher launcher;
};

TEST_F(ProcessLauncherTest, ResultCodesAsTheSchedulerNotesThem) {
    const QFile::Permissions rwx = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QString noExec = Write("notes.txt", "just text\n", QFile::ReadOwner | QFile::WriteOwner);
    const QString garbage = Write("garbage", QByteArray(64, '\x01'), rwx);
    // The kernel refuses such a file as a program, but a shell, or an exec call that falls back to
    // one, would run it as a script. Expecting kBadFormat rules out that fallback.
    const QString noShebang = Write("noshebang", "touch should-not-exist\n", rwx);
    const struct {
        const char* name;
        QString command;
        int code;
    } cases[] = {
        {"a program in PATH", QStringLiteral("true"), CProgramLauncher::kStarted},
        {"a program by its path, with arguments", QStringLiteral("/bin/true --any 'quoted arg'"),
         CProgramLauncher::kStarted},
        {"an empty command line", QStringLiteral("   "), CProgramLauncher::kFileNotFound},
        {"a program that is not in PATH", QStringLiteral("kalvory-test-no-such-program"),
         CProgramLauncher::kFileNotFound},
        {"a missing file in a folder that exists", Path("missing"),
         CProgramLauncher::kFileNotFound},
        {"a folder that does not exist", Path("no-such-folder/program"),
         CProgramLauncher::kPathNotFound},
        {"a file without the right to run it", noExec, CProgramLauncher::kAccessDenied},
        {"a folder", dir, CProgramLauncher::kAccessDenied},
        {"a file that is no program", garbage, CProgramLauncher::kBadFormat},
        {"a script without an interpreter line: no shell runs it", noShebang,
         CProgramLauncher::kBadFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int code = launcher.Launch(c.command);
        EXPECT_EQ(code, c.code);
        // Callers tell success from failure by the limit of 32, so this shows whether a wrong code
        // would also turn one into the other.
        EXPECT_EQ(code > 32, c.code > 32);
    }
}

TEST_F(ProcessLauncherTest, TheCommandLineIsSplitLikeAShellButNoShellRuns) {
    // Quotes group words; ; $ and * are characters of the arguments, not shell syntax.
    const QString target = Path("a b;echo $HOME*");
    const QString command = QStringLiteral("/usr/bin/touch \"%1\"").arg(target);
    ASSERT_GT(launcher.Launch(command), 32);
    EXPECT_TRUE(AppearsSoon(target));
    // Checked after the target has appeared, when touch has already run; a split at the blank
    // would have made it create this file.
    EXPECT_FALSE(QFile::exists(Path("a"))) << "the quoted path stayed one argument";
}

// The children of this process that ended and were not collected.
int Zombies() {
    int zombies = 0;
    const QString self = QString::number(::getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold blanks, so read from its closing bracket.
        const QByteArray stat = f.readAll();
        // For "12 (a b) Z 7 1" this leaves "Z 7 1": the state is field 0 and the parent field 1.
        // The last bracket is taken because the name may contain brackets itself.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0] == "Z" && QString::fromLatin1(fields[1]) == self)
            ++zombies;
    }
    return zombies;
}

TEST_F(ProcessLauncherTest, AProgramThatEndsLeavesNoZombieBehind) {
    // The count covers the whole test process, so it has to start at zero for the later check to
    // speak about these three programs.
    ASSERT_EQ(Zombies(), 0);
    for (const char* name : {"one", "two", "three"}) {
        const QString target = Path(name);
        ASSERT_GT(launcher.Launch(QStringLiteral("touch \"%1\"").arg(target)), 32);
        EXPECT_TRUE(AppearsSoon(target));
    }
    // A file can appear before its program has ended and been collected, so the count gets time to
    // fall to zero.
    QDeadlineTimer deadline(10000);
    while (Zombies() > 0 && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_EQ(Zombies(), 0);
}

TEST_F(ProcessLauncherTest, TheApplicationsLauncherIsTheOneSetOnIt) {
    // Returns its running count, so the first call yields 1 and shows that the call arrived here.
    class Counting : public CProgramLauncher {
    public:
        int Launch(const QString&) override { return ++calls; }
        int calls = 0;
    } counting;
    TestEnv::App().m_pProgramLauncher = &counting;
    EXPECT_EQ(ProgramLauncher().Launch(QStringLiteral("x")), 1);
    // The application holds a plain pointer, which must be taken back before the local launcher
    // goes out of scope. It also brings back the default, checked next by its type without
    // starting anything.
    TestEnv::App().m_pProgramLauncher = nullptr;
    EXPECT_NE(dynamic_cast<CProcessLauncher*>(&ProgramLauncher()), nullptr);
    EXPECT_EQ(counting.calls, 1);
}

} // namespace
