#include "app/soundfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>

namespace {

// The RIFF header: "RIFF", the size of the rest, "WAVE".
constexpr qint64 kRiffHeaderSize = 12;
// A chunk header: four characters and the size of the body.
constexpr qint64 kChunkHeaderSize = 8;
// The fields of a format chunk that every wave file has: format tag, channels, sample rate,
// bytes per second, block size, bits per sample.
constexpr quint32 kMinFormatSize = 16;
// Files with more chunks before their data than this are not taken.
constexpr int kMaxChunks = 64;

} // namespace

QString FindSoundFile(const QString& sound) {
    if (sound.isEmpty())
        return {};
    const QFileInfo given(sound);
    if (given.isAbsolute() && given.isFile())
        return given.absoluteFilePath();
    // Settings written elsewhere may carry folders with backslashes: the bare name counts.
    const qsizetype cut = std::max(sound.lastIndexOf(u'/'), sound.lastIndexOf(u'\\'));
    const QString name = sound.mid(cut + 1);
    if (name.isEmpty())
        return {};
    const QString relative = QStringLiteral("kalvory/sounds/") + name;
    const QString found = QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative);
    if (!found.isEmpty())
        return found;
    const QFileInfo beside(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/") +
                           relative);
    return beside.isFile() ? QDir::cleanPath(beside.absoluteFilePath()) : QString();
}

bool IsCompleteWave(QIODevice& device) {
    const qint64 end = device.size();
    const QByteArray riff = device.read(kRiffHeaderSize);
    if (riff.size() != kRiffHeaderSize || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return false;
    quint32 sampleSize = 0; // bytes of one sample, once the format chunk was read
    for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
        const QByteArray header = device.read(kChunkHeaderSize);
        if (header.size() != kChunkHeaderSize)
            return false;
        const QByteArray id = header.left(4);
        const quint32 size = qFromLittleEndian<quint32>(header.constData() + 4);
        const qint64 body = device.pos();
        if (qint64(size) > end - body)
            return false;
        // The loader also waits for the rest of a sample cut in half.
        if (id == "data")
            return sampleSize > 0 && size > 0 && size % sampleSize == 0;
        if (id == "fmt ") {
            const QByteArray fields = device.read(kMinFormatSize);
            if (size < kMinFormatSize || fields.size() != qint64(kMinFormatSize))
                return false;
            const quint16 channels = qFromLittleEndian<quint16>(fields.constData() + 2);
            const quint16 bits = qFromLittleEndian<quint16>(fields.constData() + 14);
            if (channels == 0 || bits == 0)
                return false;
            sampleSize = (bits + 7u) / 8u;
        }
        // Bodies of odd size are followed by a pad byte.
        if (!device.seek(body + qint64(size) + (size & 1)))
            return false;
    }
    return false;
}

bool IsCompleteWaveFile(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && IsCompleteWave(f);
}
