#pragma once

#include <QString>

// Where Kalvory keeps its files, after the XDG base directories. The folders are created on
// demand (the functions create them and still answer the path when that fails).
QString KalvoryConfigDir();   // $XDG_CONFIG_HOME/kalvory (default ~/.config/kalvory)
QString KalvoryStateDir();    // $XDG_STATE_HOME/kalvory (default ~/.local/state/kalvory)
QString SettingsFilePath();   // kalvory3.ini in the config folder
QString KeywordFilePath();    // keywords.lst in the config folder
QString LogFilePath();        // kalvory3.log in the state folder
