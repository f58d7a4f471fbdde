#include "syncstate.h"

#include "app/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int kFormat = 1;

} // namespace

QString CSyncState::PathFor(const QString& listPath) {
    const QFileInfo info(listPath);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".sync"));
}

bool CSyncState::Read(const QString& path, const QString& forCollection, QString& error) {
    *this = {};
    collection = forCollection;
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    const QJsonObject root = doc.object();
    if (parse.error != QJsonParseError::NoError ||
        root.value(QStringLiteral("format")).toInt() != kFormat) {
        error = QStringLiteral("the sync state %1 is damaged").arg(path);
        return false;
    }
    if (root.value(QStringLiteral("collection")).toString() != forCollection) {
        error = QStringLiteral("the sync state %1 belongs to another calendar").arg(path);
        return false;
    }
    syncToken = root.value(QStringLiteral("token")).toString();
    for (const QJsonValue& u : root.value(QStringLiteral("units")).toArray()) {
        const QJsonObject o = u.toObject();
        CSyncedUnit unit;
        for (const QJsonValue& k : o.value(QStringLiteral("keys")).toArray())
            unit.keys.push_back(static_cast<int32_t>(k.toInteger()));
        unit.digest = o.value(QStringLiteral("digest")).toString().toLatin1();
        unit.fingerprint = o.value(QStringLiteral("fingerprint")).toString().toLatin1();
        for (const QJsonValue& r : o.value(QStringLiteral("resources")).toArray()) {
            const QJsonObject ro = r.toObject();
            unit.resources.push_back({ro.value(QStringLiteral("uid")).toString().toUtf8(),
                                      ro.value(QStringLiteral("path")).toString(),
                                      ro.value(QStringLiteral("etag")).toString()});
        }
        if (!unit.keys.empty())
            units.push_back(std::move(unit));
    }
    return true;
}

bool CSyncState::Write(const QString& path, QString& error) const {
    QJsonArray unitArray;
    for (const CSyncedUnit& unit : units) {
        QJsonArray keys;
        for (int32_t k : unit.keys)
            keys.append(qint64(k));
        QJsonArray resources;
        for (const CSyncedResource& r : unit.resources)
            resources.append(QJsonObject{{QStringLiteral("uid"), QString::fromUtf8(r.uid)},
                                         {QStringLiteral("path"), r.path},
                                         {QStringLiteral("etag"), r.etag}});
        unitArray.append(
            QJsonObject{{QStringLiteral("keys"), keys},
                        {QStringLiteral("digest"), QString::fromLatin1(unit.digest)},
                        {QStringLiteral("fingerprint"), QString::fromLatin1(unit.fingerprint)},
                        {QStringLiteral("resources"), resources}});
    }
    const QJsonObject root{{QStringLiteral("format"), kFormat},
                           {QStringLiteral("collection"), collection},
                           {QStringLiteral("token"), syncToken},
                           {QStringLiteral("units"), unitArray}};
    const QByteArray data = QJsonDocument(root).toJson(QJsonDocument::Compact);
    // Most syncs change nothing: the file, and the disk's flush, are spared then.
    if (QFile file(path);
        file.size() == data.size() && file.open(QIODevice::ReadOnly) && file.readAll() == data)
        return true;
    return WriteFileAtomically(path, data, &error, 0600);
}
