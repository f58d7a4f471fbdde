#pragma once

#include "syncstate.h"

#include "document/archive.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class CDavClient;
class CICalendarZones;
class CMergeEdits;
class CToDoDoc;
class CToDoItem;
struct CDavReply;

// What one sync did.
struct CSyncReport {
    bool inSync = false;   // both sides hold the same items now
    QString error;         // why the sync stopped, or why it is not in sync
    int uploaded = 0;      // resources written to the server
    int deletedRemote = 0; // resources deleted on the server
    int downloaded = 0;    // resources taken into the list
    int deletedLocal = 0;  // units removed from the list
    int conflicts = 0;     // units changed on both sides (the local version kept as a copy)
    int deferred = 0;      // server changes left for the next sync (their reminder was open)
    QStringList refused;   // items the server refused, with its answer (they stay local)
};

// Two-way sync of a list with one calendar collection. The list's items map to calendar
// resources as they map to an iCalendar file: a single item or a whole chain (a series with its
// overrides) per resource. What the last sync saw lives in the state file beside the list;
// without it every resource is compared with the list (same UID, same content: nothing to do).
//
// A unit changed on one side since the last sync is taken to the other; changed on both, the
// server's version wins (it is what every other device shows) and the local one stays in the
// list as a copy with a key of its own, uploaded as a new resource, logged and counted. A unit
// deleted on one side and changed on the other comes back. Writes use If-Match and
// If-None-Match, so that a change made on the server during the sync is never overwritten: it
// is left for the next sync.
class CSyncEngine : public QObject {
public:
    explicit CSyncEngine(CDavClient& client, QObject* parent = nullptr);
    ~CSyncEngine() override;

    // Syncs `list` (open for writing, with a path) with the calendar at `collection`. A changed
    // list is saved (as every change is); the state file is written after it. `done` is called
    // once, from the event loop.
    void Run(CToDoDoc& list, const QUrl& collection, std::function<void(const CSyncReport&)> done);

    // Asked before what came from the server goes into the list; while it answers false (a
    // dialog holds an item of the list) the merge waits and asks again a little later. Without
    // a gate the merge goes ahead at once.
    void SetMergeGate(std::function<bool()> mayMerge) { m_mayMerge = std::move(mayMerge); }

private:
    struct CUnit;
    struct CFetched;
    void Changed(const CDavReply& reply);
    void Listed(const CDavReply& reply);
    void Plan();
    void Fetched();
    void Merge();
    // Whether the list's items of `unit` are still as they were when the sync planned it.
    bool LocalUnchanged(const CUnit& unit);
    void Upload();
    void Finish(const QString& error = {});

    QUrl UrlOf(const QString& path) const;
    QString PathOf(const QString& href) const;
    void Send(CUnit& unit);
    void AddDownloaded(CUnit& unit);
    void KeepLocalCopy(CUnit& unit);
    // `formKnown`: `unit`'s form (CUnit::local) is that of `items`.
    void RecordFrom(CUnit& unit, const std::vector<const CToDoItem*>& items,
                    bool formKnown = false);
    QByteArray Fingerprint(const std::vector<const CToDoItem*>& items) const;
    // `unit`'s form from `items`, with their fingerprint.
    void TakeForm(CUnit& unit, const std::vector<const CToDoItem*>& items) const;
    bool Failed(const CDavReply& reply);

    CDavClient& m_client;
    CToDoDoc* m_list = nullptr;
    QUrl m_collection;
    QString m_seed;
    QByteArray m_zone; // the machine's time zone, which the iCalendar form depends on
    QString m_statePath;
    QString m_token; // the calendar's sync-token at the start of this sync
    std::function<void(const CSyncReport&)> m_done;
    std::function<bool()> m_mayMerge;
    CSyncReport m_report;
    CSyncStateFile m_stateFile;                // kept from one sync to the next
    std::shared_ptr<const CSyncState> m_state; // what the last sync left
    QHash<QString, QString> m_remote;          // path -> etag
    std::vector<std::unique_ptr<CUnit>> m_units;
    std::map<QString, CFetched> m_fetched; // path -> what GET answered
    bool m_listChanged = false;
    bool m_merged = false;
    bool m_stopped = false;
    // What the merge under way does to the list, and the time zones of what it read so far.
    std::unique_ptr<CMergeEdits> m_edits;
    std::unique_ptr<CICalendarZones> m_readZones;
    // The last fingerprint taken of each unit, by the chain key of its first item, with what it
    // was taken of: items that did not change since are not hashed again.
    struct CFingerprint {
        QByteArray of;
        QByteArray sum;
    };
    mutable std::unordered_map<int32_t, CFingerprint> m_fingerprints;
    mutable CArchiveWriter m_fingerprintWriter; // what a fingerprint is taken of
};
