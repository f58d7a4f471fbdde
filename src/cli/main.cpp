// kalvory-cli: the lists on the command line.
#include "commands.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstring>
#include <memory>

namespace {

// The printed report needs fonts, and fonts need the graphical side of Qt; never a display,
// so the offscreen platform serves unless the caller chose one.
bool NeedsFonts(int argc, char** argv) {
    return argc > 1 && std::strcmp(argv[1], "print") == 0;
}

} // namespace

int main(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> app;
    if (NeedsFonts(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("kalvory-cli"));
    return RunCommandLine(QCoreApplication::arguments().mid(1));
}
