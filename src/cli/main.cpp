// kalvory-cli: the lists on the command line.
#include "commands.h"

#include <QCoreApplication>
#if !defined(KALVORY_CLI_HANDOVER)
#include <QGuiApplication>
#endif

#include <cstdio>
#include <cstring>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// A command reads a whole list file into one buffer and frees it once the items are read. By
// default glibc then raises its threshold for mapping a block of its own to the size of that
// buffer, so every later large block (the item vectors, the view lists, the output) is carved out
// of the heap and stays there when freed. A fixed threshold keeps blocks above it in mappings of
// their own, which go back to the system when they are freed.
void KeepLargeBlocksMapped() {
#if defined(__GLIBC__)
    constexpr int kMappedFrom = 128 * 1024; // glibc's own starting threshold
    mallopt(M_MMAP_THRESHOLD, kMappedFrom);
#endif
}

#if !defined(KALVORY_CLI_HANDOVER)
// The printed report needs fonts, and fonts need the graphical side of Qt; never a display,
// so the offscreen platform serves unless the caller chose one.
bool NeedsFonts(int argc, char** argv) {
    return argc > 1 && std::strcmp(argv[1], "print") == 0;
}

// Qt's remarks while it sets up the graphical side (such as a missing XDG_RUNTIME_DIR under
// cron) are not the program's output; errors still reach standard error.
void StartUpMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
}
#endif

} // namespace

int main(int argc, char** argv) {
    KeepLargeBlocksMapped();
    std::unique_ptr<QCoreApplication> app;
#if defined(KALVORY_CLI_HANDOVER)
    SetHandOverArguments(argc, argv);
    app = std::make_unique<QCoreApplication>(argc, argv);
#else
    if (NeedsFonts(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        const QtMessageHandler previous = qInstallMessageHandler(StartUpMessages);
        app = std::make_unique<QGuiApplication>(argc, argv);
        qInstallMessageHandler(previous);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
#endif
    QCoreApplication::setApplicationName(QStringLiteral("kalvory-cli"));
    return RunCommandLine(QCoreApplication::arguments().mid(1));
}
