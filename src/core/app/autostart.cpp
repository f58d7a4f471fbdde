/*
 * Switches starting at login on and off by creating or deleting a single desktop entry. Its
 * presence is the whole state: IsEnabled looks at neither its text nor its keys.
 */
#include "app/autostart.h"

#include "app/savefile.h"

#include <QByteArray>
#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>

namespace Autostart {

QString EntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/kalvory.desktop");
}

QByteArray EntryText() {
    return QByteArrayLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Kalvory\n"
                             "Comment=Reminders of your lists, from the notification area\n"
                             "Exec=kalvory -Tray\n"
                             "Icon=kalvory\n"
                             "Terminal=false\n"
                             "NoDisplay=true\n"
                             "X-GNOME-Autostart-enabled=true\n");
}

bool IsEnabled() {
    return QFileInfo::exists(EntryPath());
}

bool SetEnabled(bool enabled, QString* error) {
    const QString path = EntryPath();
    if (!enabled) {
        QFile entry(path);
        // An entry that is already absent counts as success, so switching off twice is harmless.
        if (!entry.exists() || entry.remove())
            return true;
        if (error)
            *error = entry.errorString();
        return false;
    }
    const QString folder = QFileInfo(path).path();
    // The folder must exist first, since the atomic write creates its temporary file there. mkpath
    // also succeeds when the folder is already present.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = qt_error_string(errno);
        return false;
    }
    return WriteFileAtomically(path, EntryText(), error, 0644);
}

} // namespace Autostart
