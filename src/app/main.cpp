// The desktop program's entry point. Until the windows exist, it opens the settings, the regional
// formatter and the log, and writes the log's first and last lines.
#include "app/diagnosticlog.h"
#include "app/paths.h"
#include "app/todoapp.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    CToDoApp app(SettingsFilePath());
    OpenLog(false);
    app.Intl().Load(app.Settings());
    app.Preferences().Load(app.Settings());
    WriteLog("Kalvory (%s) Log Opened\n", KALVORY_VERSION);
    WriteLog("Kalvory Log Closing\n");
    CloseLog();
    return 0;
}
