// kalvory-cli: the lists on the command line.
#include "commands.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kalvory-cli"));
    return RunCommandLine(QCoreApplication::arguments().mid(1));
}
