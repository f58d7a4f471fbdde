#pragma once

#include <QString>

// The program's one sound channel, shared by the reminder windows and the preferences: a new
// sound replaces the one still playing. Sounds are played asynchronously; a name that finds no
// file, or a file that is not a whole wave file (IsCompleteWaveFile), plays nothing and shows
// nothing.
class CSoundPlayer {
public:
    // Starts playing the file a sound preference names (FindSoundFile).
    static void Play(const QString& sound);
    // Stops whatever is playing.
    static void Stop();
    // The file the last Play handed to the platform; empty when it found none or after Stop.
    static QString CurrentFile();
};
