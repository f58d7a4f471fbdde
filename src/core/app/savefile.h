#pragma once

#include <QByteArray>
#include <QString>

// Writes `data` as the whole new content of `path`: into a temporary file in the same folder,
// flushed to disk, then renamed over the old file. On failure the old file is as it was and
// `error` (when given) says why.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);
