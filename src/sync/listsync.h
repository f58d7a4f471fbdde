#pragma once

#include "syncengine.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class CDavClient;
class CProfileFile;
struct CSyncSettings;
class CToDoDoc;

// Where the sync of one open list stands, for the status bar.
struct CListSyncStatus {
    enum Phase {
        off,     // no calendar set up for the list (or it cannot be written)
        running, // a sync is under way
        synced,  // the last sync ended in sync
        failed,  // the last sync failed; another follows at `retryAt`
    };
    Phase phase = off;
    QString calendar;   // the calendar's address, for the person
    QString error;      // why the last sync failed
    QDateTime lastSync; // when the list was last in sync
    QDateTime retryAt;  // when the next attempt runs after a failure
    int failures = 0;   // failed attempts in a row
    int attempts = 0;   // syncs started since the list opened
    CSyncReport report; // what the last sync did
};

// When an open list syncs with the calendar set up for it (CSyncSettings): on opening, a few
// seconds after each save (one sync for a burst of saves), every 45 seconds, shortly after the
// machine wakes up, and at once on request. A failed sync is tried again later, each time after
// twice the wait (up to a limit); the status says so. Everything runs on the event loop: the
// network never blocks it. The password is read from the secret store for every sync.
class CListSync : public QObject {
public:
    // `settings` is where the list's account is read (every sync reads it anew).
    CListSync(CToDoDoc& list, CProfileFile& settings, QObject* parent = nullptr);
    ~CListSync() override;

    // The waits, in milliseconds: after a save, between syncs, the first retry and the longest.
    struct CTimings {
        int afterSave = 5000;
        // Another machine's change shows within a minute; with a sync token a sync that finds
        // nothing new is one small request.
        int period = 45 * 1000;
        int firstRetry = 30 * 1000;
        int longestRetry = 15 * 60 * 1000;
        int afterResume = 5000;
    };
    void SetTimings(const CTimings& timings);

    // Whether a calendar is set up for the list.
    bool IsConfigured() const;
    // The list was opened, or its account changed: a sync now (also starts the periodic one).
    void Start();
    // "Sync now": at once, or right after the sync under way.
    void SyncNow();
    // The list was saved: a sync once the saves have paused.
    void ListSaved();
    // The machine woke up.
    void Resumed();

    const CListSyncStatus& Status() const { return m_status; }
    // Called on every change of the status.
    void SetStatusHandler(std::function<void(const CListSyncStatus&)> changed) {
        m_statusChanged = std::move(changed);
    }
    // See CSyncEngine::SetMergeGate.
    void SetMergeGate(std::function<bool()> mayMerge);

private:
    void Run();
    void FindCalendar(const CSyncSettings& account);
    void Finished(const CSyncReport& report);
    void Fail(const QString& error);
    void Publish();

    CToDoDoc& m_list;
    CProfileFile& m_settings;
    CTimings m_timings;
    // The engine before the client: the client goes first, and with it every answer that could
    // still reach the engine.
    std::unique_ptr<CSyncEngine> m_engine;
    std::unique_ptr<CDavClient> m_client;
    QTimer m_afterSave;
    QTimer m_periodic;
    QTimer m_retry;
    QString m_foundFor; // the address m_calendar was found behind
    QUrl m_calendar;
    bool m_running = false;
    bool m_again = false;
    CListSyncStatus m_status;
    std::function<void(const CListSyncStatus&)> m_statusChanged;
};
