/*
 * Decides when one list syncs and carries each attempt through its steps. The timers and the
 * public calls lead to Run, which lets one attempt go at a time: it reads the account, fetches the
 * password if there is a user, finds the calendar and hands the list to the engine. Every step
 * must end in Finished or Fail, since only these clear m_running; otherwise later calls of Run
 * would just set m_again. Status changes reach the handler through Publish.
 */
#include "listsync.h"

#include "davclient.h"
#include "discovery.h"
#include "secretstore.h"
#include "syncsettings.h"

#include "document/tododoc.h"

#include <QPointer>

#include <algorithm>

CListSync::CListSync(CToDoDoc& list, CProfileFile& settings, QObject* parent)
    : QObject(parent), m_list(list), m_settings(settings),
      m_client(std::make_unique<CDavClient>()) {
    // Made here and not in the initializer list: m_engine is declared before m_client and would be
    // initialized first, with no client to refer to.
    m_engine = std::make_unique<CSyncEngine>(*m_client);
    for (QTimer* t : {&m_afterSave, &m_retry})
        t->setSingleShot(true);
    connect(&m_afterSave, &QTimer::timeout, this, [this] { Run(); });
    connect(&m_retry, &QTimer::timeout, this, [this] { Run(); });
    connect(&m_periodic, &QTimer::timeout, this, [this] {
        // A failed sync has its own retry; the periodic one does not add to it.
        if (!m_retry.isActive())
            Run();
    });
    SetTimings(CTimings{});
}

CListSync::~CListSync() {
    // The timers, the status and the handler are declared after m_client and would be destroyed
    // before it. Ending the client here lets it go while they still exist.
    m_client.reset();
}

// The retry wait is not set here: Fail works it out from m_timings each time.
void CListSync::SetTimings(const CTimings& timings) {
    m_timings = timings;
    m_afterSave.setInterval(timings.afterSave);
    m_periodic.setInterval(timings.period);
}

void CListSync::SetMergeGate(std::function<bool()> mayMerge) {
    m_engine->SetMergeGate(std::move(mayMerge));
}

// A list that was never saved has no path, and the account is looked up by path.
bool CListSync::IsConfigured() const {
    return !m_list.GetPathName().isEmpty() &&
           !CSyncSettings::Read(m_settings, m_list.GetPathName()).url.isEmpty();
}

void CListSync::Start() {
    m_retry.stop();
    // The next failure waits firstRetry again, not the longer wait reached before.
    m_status.failures = 0;
    if (!IsConfigured()) {
        m_periodic.stop();
        m_afterSave.stop();
        // Everything is reset except the count of attempts, which runs for as long as the list is
        // open.
        m_status = {CListSyncStatus::off, {}, {}, {}, {}, 0, m_status.attempts, {}};
        Publish();
        return;
    }
    m_periodic.start();
    SyncNow();
}

// The waiting timers are stopped because this run does their work too.
void CListSync::SyncNow() {
    m_afterSave.stop();
    m_retry.stop();
    Run();
}

void CListSync::ListSaved() {
    // Starting a running timer restarts it: with 5000 ms, saves at 0, 3 and 6 s give one sync at
    // 11 s.
    if (IsConfigured())
        m_afterSave.start();
}

void CListSync::Resumed() {
    if (!IsConfigured())
        return;
    // The network comes back a moment after the machine: a sync a little later, in place of
    // a retry that waited for longer.
    m_retry.stop();
    m_afterSave.start(m_timings.afterResume);
}

void CListSync::Run() {
    if (m_running) {
        // However many requests come during a sync, one more run follows it.
        m_again = true;
        return;
    }
    const CSyncSettings account = CSyncSettings::Read(m_settings, m_list.GetPathName());
    if (account.url.isEmpty()) {
        m_status = {CListSyncStatus::off, {}, {}, {}, {}, 0, m_status.attempts, {}};
        Publish();
        return;
    }
    m_status.calendar = account.url;
    // This returns before the attempt is counted, yet Fail still plans a retry, which checks the
    // list again.
    if (m_list.IsReadOnly())
        return Fail(QStringLiteral("the list is open read-only"));
    m_running = true;
    m_again = false;
    ++m_status.attempts;
    m_status.phase = CListSyncStatus::running;
    Publish();
    if (account.user.isEmpty())
        return FindCalendar(account);
    // The answer may come after this object is gone, so the callback holds a guarded pointer.
    QPointer<CListSync> self(this);
    SecretStore::ReadPassword(
        account.url, account.user, [self, account](const QString& password, const QString& error) {
            if (!self)
                return;
            if (!error.isEmpty())
                return self->Fail(QStringLiteral("no password in the secret store: %1").arg(error));
            self->m_client->SetCredentials(account.user, password);
            self->FindCalendar(account);
        });
}

void CListSync::FindCalendar(const CSyncSettings& account) {
    // Credentials of an earlier account must not stay in the client, which is kept between syncs.
    if (account.user.isEmpty())
        m_client->SetCredentials(QString(), QString());
    m_client->SetPinnedCertificate(account.certificate);
    // m_calendar is read when this is called, so the discovery callback has to set it first.
    const auto sync = [this] {
        m_engine->Run(m_list, m_calendar, [this](const CSyncReport& r) { Finished(r); });
    };
    // Discovery costs several requests, so its result is reused until the address changes or a
    // sync fails.
    if (m_foundFor == account.url && m_calendar.isValid())
        return sync();
    // The address set up may be the server's: its one calendar is found behind it.
    auto* discovery = new CCalDavDiscovery(*m_client, this);
    const QString address = account.url;
    discovery->Find(QUrl(address, QUrl::StrictMode), [this, discovery, address,
                                                      sync](const std::vector<CCalendarInfo>& found,
                                                            const QString& error) {
        // The discovery is still running this callback, so it cannot be deleted on the spot.
        discovery->deleteLater();
        if (found.size() != 1)
            return Fail(found.empty() ? error
                                      : QStringLiteral("%1 holds several calendars; choose "
                                                       "one in the sync setup")
                                            .arg(address));
        m_calendar = found.front().url;
        m_foundFor = address;
        sync();
    });
}

void CListSync::Finished(const CSyncReport& report) {
    // Stored before the test, so that a failed sync shows its report too.
    m_status.report = report;
    if (!report.inSync)
        return Fail(report.error);
    m_running = false;
    // A sync begun by a save can succeed while a retry from an earlier failure still waits.
    m_retry.stop();
    m_status.phase = CListSyncStatus::synced;
    m_status.error.clear();
    m_status.failures = 0;
    m_status.lastSync = QDateTime::currentDateTime();
    m_status.retryAt = {};
    if (!m_periodic.isActive())
        m_periodic.start();
    Publish();
    // The next run starts from the event loop, once the engine has returned from this callback.
    if (m_again)
        QTimer::singleShot(0, this, [this] { Run(); });
}

void CListSync::Fail(const QString& error) {
    m_running = false;
    // A follow-up asked for meanwhile is dropped, as the retry takes its place.
    m_again = false;
    ++m_status.failures;
    // 1, 2, 4, 8 ... times the first wait, never longer than the longest.
    const int doublings = std::min(m_status.failures - 1, 20);
    // With the default timings the waits are 30, 60, 120, 240 and 480 s, then 900 s, since 960 is
    // over the limit. Capping the doublings at 20 keeps the shift within 64 bits however long the
    // failures go on.
    const qint64 wait =
        std::min<qint64>(qint64(m_timings.firstRetry) << doublings, m_timings.longestRetry);
    m_status.phase = CListSyncStatus::failed;
    m_status.error = error;
    m_status.retryAt = QDateTime::currentDateTime().addMSecs(wait);
    // The calendar is looked for again: the address may lead elsewhere now.
    m_foundFor.clear();
    m_retry.start(static_cast<int>(wait));
    Publish();
}

void CListSync::Publish() {
    if (m_statusChanged)
        m_statusChanged(m_status);
}
