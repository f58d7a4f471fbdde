#pragma once

#include <QByteArray>
#include <QString>

// Writes `data` as the whole new content of `path`: into a temporary file in the same folder
// (".NAME.tmp-XXXXXX"), flushed to disk, renamed over the old file, and the folder flushed so
// that the new name survives a power cut. A link is followed: its target is replaced. An
// existing file keeps its permission bits; a new one gets `newFileMode` (less the umask). On
// failure the old file is as it was, no temporary file is left and `error` (when given) says
// why; errno holds the cause.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr,
                         unsigned newFileMode = 0666);

// Removes the temporary files that an interrupted WriteFileAtomically of `path` left behind
// (those of this user only). Call it only while no other writer of `path` can be at work.
// Answers how many were removed.
int RemoveStaleTemporaries(const QString& path);

// Whether `name` is the name of one of WriteFileAtomically's temporary files for a file named
// `targetName`.
bool IsTemporaryNameFor(const QString& name, const QString& targetName);

// What identifies the present content of the file at `path`: its device, inode, size and both
// time stamps (to the nanosecond); empty for a missing file. A file replaced or changed gives
// another one.
QByteArray FileStamp(const QString& path);
