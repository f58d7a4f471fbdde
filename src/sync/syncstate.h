#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// What sync remembers of one resource on the server.
struct CSyncedResource {
    QByteArray uid;
    QString path; // the resource's path on the server, percent-decoded
    QString etag;
    bool operator==(const CSyncedResource&) const = default;
};

// What sync remembers of one unit of the list: the items of its chain keys, their digest as
// last synced, and the resources that hold them on the server.
struct CSyncedUnit {
    std::vector<int32_t> keys;
    QByteArray digest;
    // A cheap sum of the items the digest was taken of (see CSyncEngine): while the items give
    // the same one their iCalendar form need not be built again. Empty when unknown.
    QByteArray fingerprint;
    std::vector<CSyncedResource> resources;
    bool operator==(const CSyncedUnit&) const = default;
};

// The state file beside a list (".NAME.td2.sync"): what the last sync left, so that the next
// one knows what changed on which side. Losing it costs a full comparison, never an item.
struct CSyncState {
    QString collection; // the calendar's URL
    QString syncToken;  // the calendar's sync-token at the last sync (RFC 6578), if it has them
    std::vector<CSyncedUnit> units;

    // The state file of the list at `listPath`.
    static QString PathFor(const QString& listPath);
    // Reads the state at `path`. A missing file is an empty state; a damaged one, or one of
    // another calendar, too (answers false with `error` for the log).
    bool Read(const QString& path, const QString& collection, QString& error);
    // Writes the state atomically (temporary file, flush, rename), readable by its owner only. A
    // file that holds this state already is left as it is.
    bool Write(const QString& path, QString& error) const;
    // The file's text: compact JSON, the bytes QJsonDocument gives for it (object keys in order).
    QByteArray ToJson() const;

    bool operator==(const CSyncState&) const = default;
};

struct CSyncStateText;

// The state file of one list as this program last read or wrote it. While the file is as it was
// left (FileStamp) the state is taken from memory: the file is read again only once another
// program replaced, changed or removed it, and written only with a state that differs from it.
class CSyncStateFile {
public:
    // The state at `path` for `collection`, as CSyncState::Read answers it.
    bool Read(const QString& path, const QString& collection,
              std::shared_ptr<const CSyncState>& state, QString& error);
    // Writes `state` at `path` (CSyncState::Write) unless the file holds it already.
    bool Write(const QString& path, std::shared_ptr<const CSyncState> state, QString& error);

private:
    void Keep(const QString& path, const QByteArray& stamp,
              std::shared_ptr<const CSyncState> state);

    QString m_path;
    QByteArray m_stamp; // the file's stamp when it held m_state; empty while unknown
    std::shared_ptr<const CSyncState> m_state;
    std::shared_ptr<const CSyncStateText> m_text; // m_state's text, when this wrote it
};
