#include "schedule/programlauncher.h"

#include "app/todoapp.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int CodeForStartFailure(int error) {
    switch (error) {
    case ENOENT:
        return CProgramLauncher::kFileNotFound;
    case ENOTDIR:
        return CProgramLauncher::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
        return CProgramLauncher::kAccessDenied;
    case ENOEXEC:
    case ELIBBAD:
        return CProgramLauncher::kBadFormat;
    default:
        return CProgramLauncher::kOutOfResources;
    }
}

// Starts `program` with `arguments`, its input from the null device, and answers 0 or the
// system's error number for a start that failed (the exec's own error included). The child
// shares the memory until it runs the program (posix_spawn), so a start costs the same however
// large this process is; a thread of its own collects its exit, so no zombie is left.
int Spawn(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(arguments.size()) + 1);
    bytes.push_back(QFile::encodeName(program));
    for (const QString& a : arguments)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_init(&attributes);
    // The program starts with no signal blocked and every signal at its default action.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (error != 0)
        return error;
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

} // namespace

int CProcessLauncher::Launch(const QString& commandLine) {
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty() || arguments.front().isEmpty())
        return kFileNotFound;
    QString program = arguments.takeFirst();

    // A program named with a folder: a folder that does not exist is its own failure.
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        if (!info.exists() && !QFileInfo(info.absolutePath()).isDir())
            return kPathNotFound;
    } else {
        // A bare name is looked up in PATH; no shell runs a file that is no program.
        program = QStandardPaths::findExecutable(program);
        if (program.isEmpty())
            return kFileNotFound;
    }
    const int error = Spawn(program, arguments);
    return error == 0 ? kStarted : CodeForStartFailure(error);
}

CProgramLauncher& ProgramLauncher() {
    static CProcessLauncher platform;
    CToDoApp* app = CToDoApp::Instance();
    return app && app->m_pProgramLauncher ? *app->m_pProgramLauncher : platform;
}
