#pragma once

#include <QByteArray>
#include <QString>

// `file`, a compound file as the core writes it, with its "Contents" stream renamed to
// "Xontents", so that the root storage holds no "Contents" stream (a file another writer might
// leave). Answers an empty array when the file has no entry of that name.
inline QByteArray WithoutContentsStream(QByteArray file) {
    const QString name = QStringLiteral("Contents");
    const QByteArray entry(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    const qsizetype at = file.indexOf(entry);
    if (at < 0)
        return QByteArray();
    file[at] = 'X';
    return file;
}
