// kalvory-cli hands printing, sync, paging and the iCalendar import and export over to
// kalvory-cli-full: those commands need Qt's graphical, network and serial libraries or the
// iCalendar library, whose loading would slow down every other command, which runs on the lists
// alone.
#include "commands.h"
#include "document/icalendar.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int g_argc = 0;
char** g_argv = nullptr;

// The folder of this program's file.
std::string OwnFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    const std::string self(path, size_t(n));
    const size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash);
}

// Runs kalvory-cli-full in place of this process, with this process's own arguments: beside
// this program (the build tree), else where the installation puts it. Answers only when it
// cannot be started.
int HandOver() {
    const std::string folder = OwnFolder();
    const std::string candidates[] = {folder + "/kalvory-cli-full",
                                      folder + "/" KALVORY_CLI_FULL_RELATIVE};
    int error = ENOENT;
    for (const std::string& program : candidates) {
        if (folder.empty() || ::access(program.c_str(), X_OK) != 0)
            continue;
        std::fflush(nullptr);
        ::execv(program.c_str(), g_argv);
        error = errno;
    }
    std::fprintf(stderr, "kalvory-cli: cannot start kalvory-cli-full for '%s': %s\n",
                 g_argc > 1 ? g_argv[1] : "", std::strerror(error));
    return EXIT_REFUSED;
}

} // namespace

void SetHandOverArguments(int argc, char** argv) {
    g_argc = argc;
    g_argv = argv;
}

int RunPrint(const QStringList&) { return HandOver(); }
int RunSync(const QStringList&) { return HandOver(); }
int RunPage(const QStringList&) { return HandOver(); }
int ImportCalendar(const QString&, const QString&, bool) { return HandOver(); }
int ExportCalendar(const QString&, const QString&, bool) { return HandOver(); }

// The list exports reach the iCalendar form through the core's BuildICalendar. kalvory-cli hands
// every iCalendar command over before a list is exported, so it links this one in the core's
// place, and with it neither the core's iCalendar side nor its library. (Should anything else
// of that side be linked in, the two definitions collide and the link fails.)
QByteArray BuildICalendar(const CToDoDoc&, int* itemCount) {
    if (itemCount)
        *itemCount = 0;
    return QByteArray();
}
