#include "schedule/programlauncher.h"

#include "app/todoapp.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>

namespace {

// The process reports a failed start as the text of the system's error number; the codes are
// found by comparing with those texts (made in this process, so in the same language).
int CodeForStartFailure(const QString& errorText) {
    const struct {
        int error;
        int code;
    } map[] = {
        {ENOENT, CProgramLauncher::kFileNotFound}, {ENOTDIR, CProgramLauncher::kPathNotFound},
        {EACCES, CProgramLauncher::kAccessDenied}, {EPERM, CProgramLauncher::kAccessDenied},
        {EISDIR, CProgramLauncher::kAccessDenied}, {ENOEXEC, CProgramLauncher::kBadFormat},
        {ELIBBAD, CProgramLauncher::kBadFormat},
    };
    for (const auto& entry : map)
        if (errorText.endsWith(qt_error_string(entry.error)))
            return entry.code;
    return CProgramLauncher::kOutOfResources;
}

} // namespace

int CProcessLauncher::Launch(const QString& commandLine) {
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty() || arguments.front().isEmpty())
        return kFileNotFound;
    const QString program = arguments.takeFirst();

    // A program named with a folder: a folder that does not exist is its own failure.
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        if (!info.exists() && !QFileInfo(info.absolutePath()).isDir())
            return kPathNotFound;
    }

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return CodeForStartFailure(process.errorString());
    return kStarted;
}

CProgramLauncher& ProgramLauncher() {
    static CProcessLauncher platform;
    CToDoApp* app = CToDoApp::Instance();
    return app && app->m_pProgramLauncher ? *app->m_pProgramLauncher : platform;
}
