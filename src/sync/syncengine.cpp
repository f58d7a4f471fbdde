#include "syncengine.h"

#include "calendarresources.h"
#include "davclient.h"
#include "mergeedits.h"
#include "multistatus.h"

#include "app/diagnosticlog.h"
#include "document/archive.h"
#include "document/icalendar.h"
#include "document/tododoc.h"
#include "model/todoitem.h"

#include <QCryptographicHash>
#include <QSet>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>

namespace {

// Asked with depth 1, this lists the collection and its direct members in one answer. The resource
// type shows whether the address is a calendar, and the etags show which members changed.
const QByteArray kListing = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/><d:getetag/></d:prop></d:propfind>");

// An empty token, as on a first sync, asks for all members. The token is the server's own text and
// may hold & or <, so it is escaped before it goes into the XML.
QByteArray SyncCollection(const QString& token) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:sync-collection xmlns:d=\"DAV:\">"
           "<d:sync-token>" +
           token.toHtmlEscaped().toUtf8() +
           "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop>"
           "</d:sync-collection>";
}

// Statuses that concern the one resource sent, so Send notes them and goes on with the others.
// Other failures, such as 401 or 500, stop the sync through Failed; 412 is handled apart.
bool IsRefusal(int status) {
    return status == 400 || status == 403 || status == 409 || status == 413 || status == 415 ||
           status == 422 || status == 507;
}

} // namespace

// What sync does with one unit of the list.
struct CSyncEngine::CUnit {
    enum Action { keep, upload, deleteRemote, download, deleteLocal, conflict, adopt, fresh };
    Action action = keep;
    std::vector<int32_t> keys;
    const CSyncedUnit* synced = nullptr;           // what the last sync left
    std::map<QByteArray, CCalendarResource> local; // the list's form
    QByteArray fingerprint;                        // of the items `local` was built from
    std::vector<QString> remotePaths;              // resources to fetch
    CSyncedUnit result;                            // what the state will hold
    // Without it Finish writes no record of `result`, which is how a unit deleted on both sides
    // leaves the state.
    bool resultValid = false;
};

struct CSyncEngine::CFetched {
    QByteArray body;
    QString etag;
};

CSyncEngine::CSyncEngine(CDavClient& client, QObject* parent) : QObject(parent), m_client(client) {}

// Defined here because destroying the units needs the complete CUnit, which only this file has.
CSyncEngine::~CSyncEngine() = default;

void CSyncEngine::Run(CToDoDoc& list, const QUrl& collection,
                      std::function<void(const CSyncReport&)> done) {
    m_list = &list;
    m_collection = collection;
    if (!m_collection.path().endsWith(QLatin1Char('/')))
        m_collection.setPath(m_collection.path() + QLatin1Char('/'));
    // The UIDs are the same on every machine that syncs with this calendar.
    m_seed = m_collection.path();
    m_zone = QTimeZone::systemTimeZoneId();
    m_statePath = CSyncState::PathFor(list.GetPathName());
    m_done = std::move(done);
    m_report = {};
    m_units.clear();
    m_remote.clear();
    m_fetched.clear();
    m_listChanged = false;
    m_stopped = false;
    m_merged = false;
    m_token.clear();
    QString error;
    if (!m_stateFile.Read(m_statePath, m_collection.toString(QUrl::RemoveUserInfo), m_state, error))
        WriteLog("Sync - %s, comparing every item\n", qPrintable(error));
    // Those of units gone since are let go now and then.
    if (m_fingerprints.size() > 2 * m_state->units.size() + 64)
        m_fingerprints.clear();
    // The changes since the last sync where the calendar offers them (RFC 6578), else the
    // whole listing.
    m_client.Send("REPORT", m_collection, SyncCollection(m_state->syncToken),
                  {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}},
                  [this](const CDavReply& r) { Changed(r); });
}

void CSyncEngine::Changed(const CDavReply& reply) {
    CMultistatus ms;
    QString error;
    if (!reply.Ok() || !ParseMultistatus(reply.body, ms, error) || ms.syncToken.isEmpty()) {
        if (reply.status == 401 || reply.status == 0)
            return Finish(reply.error);
        m_token.clear();
        m_client.Propfind(m_collection, 1, kListing, [this](const CDavReply& r) { Listed(r); });
        return;
    }
    m_token = ms.syncToken;
    if (!m_state->syncToken.isEmpty()) {
        m_remote.reserve(qsizetype(m_state->units.size()));
        for (const CSyncedUnit& unit : m_state->units)
            for (const CSyncedResource& r : unit.resources)
                m_remote[r.path] = r.etag;
    }
    const QString self = m_collection.path(QUrl::FullyDecoded);
    for (const CDavResponse& r : ms.responses) {
        const QString path = PathOf(r.href);
        if (path == self || r.isCollection)
            continue;
        if (r.status == 404)
            m_remote.remove(path);
        else
            m_remote[path] = r.etag;
    }
    Plan();
}

// The reverse of PathOf. Decoded mode makes a literal % in a path be encoded again instead of read
// as the start of an escape.
QUrl CSyncEngine::UrlOf(const QString& path) const {
    QUrl url = m_collection;
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

QString CSyncEngine::PathOf(const QString& href) const {
    return m_collection.resolved(QUrl(href, QUrl::StrictMode)).path(QUrl::FullyDecoded);
}

// True tells a callback to return at once. That includes good replies that arrive after the sync
// has stopped, so a late answer cannot set off the next step.
bool CSyncEngine::Failed(const CDavReply& reply) {
    if (reply.Ok() || m_stopped)
        return m_stopped;
    Finish(reply.error);
    return true;
}

void CSyncEngine::Listed(const CDavReply& reply) {
    if (Failed(reply))
        return;
    CMultistatus ms;
    QString error;
    if (!ParseMultistatus(reply.body, ms, error))
        return Finish(QStringLiteral("%1: %2").arg(
            m_collection.toDisplayString(QUrl::RemoveUserInfo), error));
    const QString self = m_collection.path(QUrl::FullyDecoded);
    bool isCalendar = false;
    for (const CDavResponse& r : ms.responses) {
        const QString path = PathOf(r.href);
        // Some servers name the collection without its closing slash, and it must not be taken for
        // a resource.
        if (path == self || path + QLatin1Char('/') == self)
            isCalendar = r.isCalendar;
        else if (!r.isCollection)
            m_remote[path] = r.etag;
    }
    // Also catches a listing that leaves out the collection itself. Going on with such an answer
    // could make every synced item look deleted on the server.
    if (!isCalendar)
        return Finish(QStringLiteral("%1 is not a calendar")
                          .arg(m_collection.toDisplayString(QUrl::RemoveUserInfo)));
    Plan();
}

// A sum of everything the iCalendar form of `items` is made of: their stored fields in their
// order, the UIDs' seed and the machine's time zone. Far cheaper than the form itself.
QByteArray CSyncEngine::Fingerprint(const std::vector<const CToDoItem*>& items) const {
    CArchiveWriter& ar = m_fingerprintWriter;
    ar.Clear();
    ar.WriteString(m_seed);
    ar.WriteBytes(m_zone);
    for (const CToDoItem* item : items)
        item->Serialize(ar);
    CFingerprint& known =
        m_fingerprints[items.empty() ? 0 : items.front()->m_CreationDateTime.GetTime()];
    if (known.of != ar.Data()) {
        known.sum = QCryptographicHash::hash(ar.Data(), QCryptographicHash::Sha256).toHex();
        known.of = ar.TakeData();
    }
    return known.sum;
}

void CSyncEngine::TakeForm(CUnit& unit, const std::vector<const CToDoItem*>& items) const {
    unit.local = ResourcesOf(items, m_seed);
    unit.fingerprint = Fingerprint(items);
}

void CSyncEngine::Plan() {
    // The list's items by chain key.
    std::unordered_map<int32_t, std::vector<const CToDoItem*>> byKey;
    byKey.reserve(m_state->units.size() + 16);
    for (int i = 0; i < m_list->GetCount(); ++i)
        if (const CToDoItem* item = m_list->GetItem(i); IsSynced(*item))
            byKey[item->m_CreationDateTime.GetTime()].push_back(item);

    QSet<QString> claimed; // remote paths some unit accounts for
    claimed.reserve(qsizetype(m_remote.size()));
    std::vector<const CToDoItem*> items;
    std::vector<QString> remotePaths;
    for (const CSyncedUnit& synced : m_state->units) {
        auto unit = std::make_unique<CUnit>();
        unit->synced = &synced;
        unit->keys = synced.keys;
        items.clear();
        remotePaths.clear();
        for (int32_t k : synced.keys)
            if (auto it = byKey.find(k); it != byKey.end()) {
                items.insert(items.end(), it->second.begin(), it->second.end());
                byKey.erase(it);
            }
        bool remoteChanged = false, remoteGone = true;
        for (const CSyncedResource& r : synced.resources) {
            claimed.insert(r.path);
            const auto it = m_remote.constFind(r.path);
            remoteChanged = remoteChanged || it == m_remote.cend() || it.value() != r.etag;
            if (it != m_remote.cend()) {
                remoteGone = false;
                remotePaths.push_back(r.path);
            }
        }
        if (items.empty()) {
            unit->action = !remoteChanged ? CUnit::deleteRemote
                           : remoteGone   ? CUnit::keep
                                          : CUnit::download;
            if (unit->action == CUnit::keep)
                continue; // deleted on both sides
        } else {
            const QByteArray fingerprint = Fingerprint(items);
            // Items as they were when the last sync took their digest: the same form.
            const bool same = !synced.digest.isEmpty() && !synced.fingerprint.isEmpty() &&
                              fingerprint == synced.fingerprint;
            if (!same || remoteChanged)
                TakeForm(*unit, items);
            const bool localChanged = !same && CombinedDigest(unit->local) != synced.digest;
            if (!remoteChanged)
                unit->action = localChanged ? CUnit::upload : CUnit::keep;
            else if (remoteGone)
                unit->action = localChanged ? CUnit::upload : CUnit::deleteLocal;
            else
                unit->action = localChanged ? CUnit::conflict : CUnit::download;
            if (remoteGone && unit->action == CUnit::upload)
                unit->synced = nullptr; // written anew
        }
        // Only what comes from the server is fetched.
        if (unit->action == CUnit::download || unit->action == CUnit::conflict)
            unit->remotePaths = remotePaths;
        if (unit->action == CUnit::keep) {
            unit->result = synced;
            if (!unit->fingerprint.isEmpty())
                unit->result.fingerprint = unit->fingerprint;
            unit->resultValid = true;
        }
        m_units.push_back(std::move(unit));
    }
    // Units the last sync did not see, in the order of their keys: new here, or known to the
    // server under their UID.
    std::vector<int32_t> unseen;
    for (const auto& [key, keyItems] : byKey)
        unseen.push_back(key);
    std::sort(unseen.begin(), unseen.end());
    for (const int32_t key : unseen) {
        auto unit = std::make_unique<CUnit>();
        unit->keys = {key};
        TakeForm(*unit, byKey[key]);
        for (const auto& [uid, r] : unit->local) {
            const QString path = m_collection.path(QUrl::FullyDecoded) + QString::fromUtf8(uid) +
                                 QStringLiteral(".ics");
            if (m_remote.contains(path) && !claimed.contains(path)) {
                claimed.insert(path);
                unit->remotePaths.push_back(path);
            }
        }
        unit->action = unit->remotePaths.empty() ? CUnit::upload : CUnit::adopt;
        m_units.push_back(std::move(unit));
    }
    // Resources the list has never seen, in the order of their paths.
    std::vector<QString> fresh;
    for (auto it = m_remote.cbegin(); it != m_remote.cend(); ++it)
        if (!claimed.contains(it.key()))
            fresh.push_back(it.key());
    std::sort(fresh.begin(), fresh.end());
    for (QString& path : fresh) {
        auto unit = std::make_unique<CUnit>();
        unit->action = CUnit::fresh;
        unit->remotePaths.push_back(std::move(path));
        m_units.push_back(std::move(unit));
    }

    int pending = 0;
    for (const auto& unit : m_units)
        if (unit->action == CUnit::download || unit->action == CUnit::conflict ||
            unit->action == CUnit::adopt || unit->action == CUnit::fresh)
            for (const QString& path : unit->remotePaths) {
                ++pending;
                m_client.Get(UrlOf(path), [this, path](const CDavReply& r) {
                    if (Failed(r))
                        return;
                    m_fetched[path] = {r.body, r.etag.isEmpty() ? m_remote[path] : r.etag};
                    if (m_client.Pending() == 0)
                        Merge();
                });
            }
    if (pending == 0)
        Merge();
}

// The state's record of `unit` once the list holds `items` for it and the server the fetched
// resources.
void CSyncEngine::RecordFrom(CUnit& unit, const std::vector<const CToDoItem*>& items,
                             bool formKnown) {
    unit.result = {};
    std::set<int32_t> keys;
    for (const CToDoItem* item : items)
        keys.insert(item->m_CreationDateTime.GetTime());
    unit.result.keys.assign(keys.begin(), keys.end());
    const auto local = formKnown ? unit.local : ResourcesOf(items, m_seed);
    unit.result.digest = CombinedDigest(local);
    unit.result.fingerprint = Fingerprint(items);
    // Our own resources carry the UIDs the list gives them; another program's keep theirs, one
    // resource to one local UID in order.
    auto localUid = local.begin();
    for (const QString& path : unit.remotePaths) {
        const CFetched& f = m_fetched[path];
        const auto remote = SplitCalendar(f.body);
        QByteArray uid;
        if (remote.size() == 1 && local.count(remote.begin()->first))
            uid = remote.begin()->first;
        else if (localUid != local.end())
            uid = localUid->first;
        if (localUid != local.end())
            ++localUid;
        unit.result.resources.push_back({uid, path, f.etag});
    }
    unit.keys = unit.result.keys;
    unit.resultValid = !unit.result.keys.empty();
}

void CSyncEngine::AddDownloaded(CUnit& unit) {
    std::vector<std::unique_ptr<CToDoItem>> incoming;
    for (const QString& path : unit.remotePaths) {
        CICalendarRead read;
        if (!ReadICalendar(m_fetched[path].body, m_edits->Keys(), read, m_readZones.get())) {
            m_report.refused.append(
                QStringLiteral("%1 (from the server): %2").arg(path, read.error));
            continue;
        }
        for (auto& item : read.items)
            incoming.push_back(std::move(item));
    }
    if (unit.action == CUnit::adopt || unit.action == CUnit::conflict) {
        // The same on both sides already (a sync stopped after writing, a state file lost)?
        std::vector<const CToDoItem*> view;
        for (const auto& item : incoming)
            view.push_back(item.get());
        if (CombinedDigest(ResourcesOf(view, m_seed)) == CombinedDigest(unit.local)) {
            // The merge found the items as `unit.local` was made of them.
            RecordFrom(unit, m_edits->Items(unit.keys), true);
            return;
        }
        unit.action = CUnit::conflict;
    }
    if (unit.action == CUnit::conflict)
        KeepLocalCopy(unit);
    else
        m_edits->Remove(unit.keys);
    std::vector<const CToDoItem*> added;
    for (const auto& item : incoming)
        added.push_back(item.get());
    m_edits->Add(std::move(incoming));
    m_listChanged = true;
    ++m_report.downloaded;
    RecordFrom(unit, added);
}

// Both sides changed `unit`: the list keeps its version as a copy under a key of its own (a new
// unit, uploaded as new); the server's version takes the unit's place.
void CSyncEngine::KeepLocalCopy(CUnit& unit) {
    const std::vector<CToDoItem*> mine = m_edits->Take(unit.keys);
    const int32_t key = m_edits->FreshKey();
    for (CToDoItem* item : mine) {
        WriteItemLog("Sync - Conflict", long(item->m_CreationDateTime.GetTime()),
                     item->m_szDescription);
        item->m_CreationDateTime = CTimeStamp(key);
    }
    const std::vector<const CToDoItem*> copied = m_edits->AddBack(mine);
    ++m_report.conflicts;
    auto copy = std::make_unique<CUnit>();
    copy->action = CUnit::upload;
    copy->keys = {key};
    TakeForm(*copy, copied);
    m_units.push_back(std::move(copy));
}

bool CSyncEngine::LocalUnchanged(const CUnit& unit) {
    const std::vector<const CToDoItem*> items = m_edits->Items(unit.keys);
    if (items.empty())
        return unit.local.empty();
    if (!unit.fingerprint.isEmpty() && Fingerprint(items) == unit.fingerprint)
        return true;
    return CombinedDigest(ResourcesOf(items, m_seed)) == CombinedDigest(unit.local);
}

void CSyncEngine::Merge() {
    if (m_stopped)
        return;
    if (m_mayMerge && !m_mayMerge()) {
        QTimer::singleShot(250, this, [this] { Merge(); });
        return;
    }
    // Nothing came from the server, nor is anything to go from the list: it stays as it is.
    const bool takesIn = std::any_of(m_units.begin(), m_units.end(), [](const auto& unit) {
        return unit->action != CUnit::keep && unit->action != CUnit::upload &&
               unit->action != CUnit::deleteRemote;
    });
    if (!takesIn) {
        m_merged = true;
        return Upload();
    }
    // The list as it is now: it may have changed while the server answered.
    m_edits = std::make_unique<CMergeEdits>(*m_list);
    m_readZones = std::make_unique<CICalendarZones>();
    const size_t count = m_units.size(); // conflict copies are added behind
    for (size_t i = 0; i < count; ++i) {
        CUnit& unit = *m_units[i];
        const bool replaces = unit.action == CUnit::download || unit.action == CUnit::conflict ||
                              unit.action == CUnit::adopt || unit.action == CUnit::deleteLocal;
        if (replaces) {
            // An item whose reminder window is open stays as it is until the window closes:
            // the next sync takes the server's change.
            bool reminded = false;
            for (const CToDoItem* item : m_edits->Items(unit.keys))
                reminded = reminded || item->m_pReminderWnd != nullptr;
            if (reminded) {
                unit.resultValid = unit.synced != nullptr;
                if (unit.synced)
                    unit.result = *unit.synced;
                unit.action = CUnit::keep;
                ++m_report.deferred;
                continue;
            }
            // Changed here while the sync was asking the server: both versions are kept.
            if (!LocalUnchanged(unit)) {
                if (unit.action == CUnit::deleteLocal) {
                    unit.resultValid = unit.synced != nullptr;
                    if (unit.synced)
                        unit.result = *unit.synced;
                    unit.action = CUnit::keep;
                    continue;
                }
                TakeForm(unit, m_edits->Items(unit.keys));
                if (!unit.local.empty())
                    unit.action = CUnit::conflict;
            }
        }
        switch (unit.action) {
        case CUnit::download:
        case CUnit::conflict:
        case CUnit::adopt:
        case CUnit::fresh:
            AddDownloaded(unit);
            break;
        case CUnit::deleteLocal:
            m_edits->Remove(unit.keys);
            m_listChanged = true;
            ++m_report.deletedLocal;
            break;
        default:
            break;
        }
    }
    m_edits->Apply();
    m_edits.reset();
    m_readZones.reset();
    if (m_listChanged) {
        // A window must not go on showing items that left the list.
        if (m_list->GetView())
            m_list->RefreshView();
        m_list->SetModifiedFlag();
        if (!m_list->OnSaveDocument(m_list->GetPathName()))
            return Finish(
                QStringLiteral("the list %1 could not be saved").arg(m_list->GetPathName()));
        // The file holds everything now, changes not yet saved included.
        m_list->SetModifiedFlag(false);
    }
    m_merged = true;
    Upload();
}

// PUT of every resource of `unit` at the path it had (or under its UID), DELETE of those it no
// longer has.
void CSyncEngine::Send(CUnit& unit) {
    unit.result = {};
    unit.result.keys = unit.keys;
    unit.result.digest = CombinedDigest(unit.local);
    unit.result.fingerprint = unit.fingerprint;
    unit.resultValid = true;
    std::vector<CSyncedResource> old =
        unit.synced ? unit.synced->resources : std::vector<CSyncedResource>{};
    const auto lastOf = [&](const QByteArray& uid) -> std::optional<CSyncedResource> {
        for (auto it = old.begin(); it != old.end(); ++it)
            if (it->uid == uid || (old.size() == 1 && unit.local.size() == 1)) {
                CSyncedResource r = *it;
                old.erase(it);
                return r;
            }
        return std::nullopt;
    };
    CUnit* u = &unit;
    for (const auto& [uid, resource] : unit.local) {
        const std::optional<CSyncedResource> last = lastOf(uid);
        const QString path = last ? last->path
                                  : m_collection.path(QUrl::FullyDecoded) + QString::fromUtf8(uid) +
                                        QStringLiteral(".ics");
        const size_t slot = unit.result.resources.size();
        unit.result.resources.push_back({uid, path, QString()});
        m_client.Put(UrlOf(path), resource.text, last ? last->etag : QString(),
                     [this, u, slot, path, last](const CDavReply& r) {
                         if (r.Ok()) {
                             ++m_report.uploaded;
                             u->result.resources[slot].etag = r.etag;
                         } else if (r.status == 412) {
                             // Changed on the server meanwhile: the next sync merges it.
                             m_report.error = QStringLiteral(
                                 "items changed on the server during the sync; sync again");
                             if (last)
                                 u->result.resources[slot] = *last;
                             u->result.digest.clear();
                             u->result.fingerprint.clear();
                             u->resultValid = last.has_value();
                         } else if (IsRefusal(r.status)) {
                             m_report.refused.append(r.error);
                             u->resultValid = u->synced != nullptr;
                             if (u->synced)
                                 u->result = *u->synced;
                         } else if (Failed(r))
                             return;
                         if (m_client.Pending() == 0)
                             Finish();
                     });
    }
    for (const CSyncedResource& gone : old)
        m_client.Delete(UrlOf(gone.path), gone.etag, [this](const CDavReply& r) {
            if (!r.Ok() && r.status != 404 && r.status != 412 && Failed(r))
                return;
            if (m_client.Pending() == 0)
                Finish();
        });
}

void CSyncEngine::Upload() {
    for (auto& unit : m_units) {
        if (unit->action == CUnit::upload) {
            Send(*unit);
        } else if (unit->action == CUnit::deleteRemote) {
            for (const CSyncedResource& r : unit->synced->resources) {
                CUnit* u = unit.get();
                m_client.Delete(UrlOf(r.path), r.etag, [this, u](const CDavReply& reply) {
                    // A 404 counts as done, since the resource is gone either way. The result
                    // stays invalid, so the unit drops out of the state.
                    if (reply.Ok() || reply.status == 404) {
                        ++m_report.deletedRemote;
                    } else if (reply.status == 412) {
                        // Changed on the server meanwhile: kept, and taken down next time.
                        u->result = *u->synced;
                        u->resultValid = true;
                    } else if (Failed(reply))
                        return;
                    if (m_client.Pending() == 0)
                        Finish();
                });
            }
        }
    }
    // Covers a sync with nothing to send, where no callback would call Finish.
    if (m_client.Pending() == 0)
        Finish();
}

void CSyncEngine::Finish(const QString& error) {
    if (m_stopped)
        return;
    m_stopped = true;
    // What was done is remembered even when the sync stopped half-way: a unit not yet done
    // keeps what the last sync left.
    auto next = std::make_shared<CSyncState>();
    next->collection = m_collection.toString(QUrl::RemoveUserInfo);
    next->syncToken = m_token;
    next->units.reserve(m_units.size());
    for (const auto& unit : m_units) {
        const bool merged = unit->action != CUnit::upload && unit->action != CUnit::deleteRemote;
        // No answer still to come changes a unit kept as it was: its record moves.
        if (unit->resultValid && (error.isEmpty() || (merged && m_merged)))
            next->units.push_back(unit->action == CUnit::keep ? std::move(unit->result)
                                                              : unit->result);
        else if (!error.isEmpty() && unit->synced)
            next->units.push_back(*unit->synced);
    }
    QString writeError;
    // Before the merge nothing changed on either side: the old state still holds.
    if ((error.isEmpty() || m_merged) && !m_stateFile.Write(m_statePath, next, writeError))
        WriteLog("Sync - the state %s could not be written: %s\n", qPrintable(m_statePath),
                 qPrintable(writeError));
    if (!error.isEmpty())
        m_report.error = error;
    else if (!m_report.refused.isEmpty() && m_report.error.isEmpty())
        m_report.error = QStringLiteral("the server refused %1 item(s): %2")
                             .arg(m_report.refused.size())
                             .arg(m_report.refused.first());
    m_report.inSync = m_report.error.isEmpty();
    WriteLog("Sync - %s - up %d, deleted there %d, down %d, deleted here %d, conflicts %d%s%s\n",
             qPrintable(m_collection.toDisplayString(QUrl::RemoveUserInfo)), m_report.uploaded,
             m_report.deletedRemote, m_report.downloaded, m_report.deletedLocal, m_report.conflicts,
             m_report.inSync ? "" : " - ", qPrintable(m_report.error));
    auto done = std::move(m_done);
    const CSyncReport report = m_report;
    QTimer::singleShot(0, this, [done, report] {
        if (done)
            done(report);
    });
}
