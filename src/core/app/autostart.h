#pragma once

#include <QByteArray>
#include <QString>

// The entry of the desktop's autostart folder that starts the program, in the notification area,
// when the person logs in ("Start Kalvory when I log in"). The entry is the setting: there is no
// key for it in the settings file.
namespace Autostart {

// $XDG_CONFIG_HOME/autostart/kalvory.desktop
QString EntryPath();
// What the entry holds.
QByteArray EntryText();
// Whether the entry is there.
bool IsEnabled();
// Writes the entry (the folder is made when missing) or removes it. On failure answers false,
// `error` says why and the entry is as it was.
bool SetEnabled(bool enabled, QString* error);

} // namespace Autostart
