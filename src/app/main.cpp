// The desktop program's entry point: the toolkit, then the start-up sequence, the event loop and
// the shut-down sequence, in that order.
#include "app/kalvoryapp.h"

#include <QApplication>
#include <QSessionManager>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kalvory"));
    QApplication::setDesktopFileName(QStringLiteral("kalvory"));
    // Minimised, the program lives on in the notification area: hiding the last window must
    // not end it. Closing the main window does.
    QApplication::setQuitOnLastWindowClosed(false);

    CKalvoryApp app(QApplication::arguments().mid(1));
    QObject::connect(&qapp, &QGuiApplication::commitDataRequest, &app, &CKalvoryApp::CommitData,
                     Qt::DirectConnection);
    if (!app.InitInstance())
        return app.ExitInstance();
    QApplication::exec();
    return app.ExitInstance();
}
