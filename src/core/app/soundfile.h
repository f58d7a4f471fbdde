#pragma once

#include <QString>

class QIODevice;

// The sound files of the reminders: where a sound preference finds its file, and which files
// may be handed to the sound player.

// The file a sound preference names: an absolute path to a file as it is; otherwise its bare
// name (what follows the last / or \) looked up in the user's sounds
// ($XDG_DATA_HOME/kalvory/sounds), then in the program's installed sounds (kalvory/sounds in
// $XDG_DATA_DIRS, then in the share folder beside the program's bin folder). Empty when there is
// no such file.
QString FindSoundFile(const QString& sound);

// Whether the device, from its current position, holds a whole RIFF WAVE sound: the RIFF and
// WAVE marks, a format chunk with channels and a sample size, then a data chunk of whole samples
// (at least one), each lying wholly inside the device. A cut, empty or foreign file answers
// false. (The player's loader waits for ever on
// a sound that ends early, so nothing else is handed to it.) Reads only the chunk headers and the
// format chunk.
bool IsCompleteWave(QIODevice& device);
// The same for a file; false when it cannot be opened.
bool IsCompleteWaveFile(const QString& file);
