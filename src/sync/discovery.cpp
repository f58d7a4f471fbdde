/*
 * Finds the calendars behind an address by a chain of PROPFIND requests, each started from the
 * previous answer's callback. The address may itself be a calendar, name a calendar home, or name
 * a principal that leads to the home; a listing of the home then gives the calendars. If the
 * address does not answer as DAV, the well-known path on the same host is tried once. Result and
 * error both go to the callback given to Find.
 */
#include "discovery.h"

#include "davclient.h"
#include "multistatus.h"

namespace {

// One body serves every step; each answer is read only for the properties that step needs.
const QByteArray kProbe = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop>"
    "<d:resourcetype/><d:displayname/><d:current-user-principal/><c:calendar-home-set/>"
    "</d:prop></d:propfind>");

constexpr int kMaxRedirects = 5;

QUrl Resolve(const QUrl& base, const QString& href) {
    return base.resolved(QUrl(href, QUrl::StrictMode));
}

// The multistatus of a successful PROPFIND; false with `error` otherwise.
bool ReadAnswer(const CDavReply& r, CMultistatus& ms, QString& error) {
    if (!r.Ok()) {
        error = r.error;
        return false;
    }
    return ParseMultistatus(r.body, ms, error);
}

} // namespace

CCalDavDiscovery::CCalDavDiscovery(CDavClient& client, QObject* parent)
    : QObject(parent), m_client(client) {}

void CCalDavDiscovery::Find(const QUrl& address, Callback done) {
    m_done = std::move(done);
    if (!address.isValid() ||
        (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http")))
        return Fail(QStringLiteral("%1 is not an http or https address")
                        .arg(address.toDisplayString(QUrl::RemoveUserInfo)));
    Probe(address, false, 0);
}

void CCalDavDiscovery::Fail(const QString& error) {
    // The callback moves to a local first, so one that starts another Find does not overwrite the
    // function still running.
    if (auto done = std::move(m_done))
        done({}, error);
}

void CCalDavDiscovery::Probe(const QUrl& url, bool wellKnownTried, int redirects) {
    m_client.Propfind(url, 0, kProbe, [=, this](const CDavReply& r) {
        // The count carries over to the well-known attempt, so both share one limit of five; a
        // sixth redirect is treated as an ordinary non-DAV answer.
        if (r.status / 100 == 3 && r.location.isValid() && redirects < kMaxRedirects)
            return Probe(r.location, wellKnownTried, redirects + 1);
        CMultistatus ms;
        QString error;
        const bool dav = r.Ok() && ParseMultistatus(r.body, ms, error) && !ms.responses.empty();
        if (!dav) {
            // Refused credentials or no answer end the search at once; the well-known path is for
            // a server that answered, but not with DAV.
            if (r.status == 401 || r.status == 0)
                return Fail(r.error);
            if (wellKnownTried)
                return Fail(r.error.isEmpty() ? QStringLiteral("%1 is not a CalDAV server")
                                                    .arg(url.toDisplayString(QUrl::RemoveUserInfo))
                                              : r.error);
            QUrl wellKnown = url;
            // Only the path changes; scheme, host and port stay those of the address last probed,
            // which may be a redirect's target.
            wellKnown.setPath(QStringLiteral("/.well-known/caldav"));
            return Probe(wellKnown, true, redirects);
        }
        // Depth 0 asks about the address alone, so the first response describes it. The tests
        // below go from the shortest route to the longest.
        const CDavResponse& self = ms.responses.front();
        if (self.isCalendar)
            return m_done ? m_done({{url, self.displayName}}, {}) : void();
        if (!self.calendarHome.isEmpty())
            return Calendars(Resolve(url, self.calendarHome));
        if (!self.principal.isEmpty())
            return Home(Resolve(url, self.principal));
        Fail(QStringLiteral("%1 names no calendar and no principal")
                 .arg(url.toDisplayString(QUrl::RemoveUserInfo)));
    });
}

void CCalDavDiscovery::Home(const QUrl& principal) {
    m_client.Propfind(principal, 0, kProbe, [=, this](const CDavReply& r) {
        CMultistatus ms;
        QString error;
        if (!ReadAnswer(r, ms, error))
            return Fail(error);
        if (ms.responses.empty() || ms.responses.front().calendarHome.isEmpty())
            return Fail(QStringLiteral("%1 has no calendar home")
                            .arg(principal.toDisplayString(QUrl::RemoveUserInfo)));
        Calendars(Resolve(principal, ms.responses.front().calendarHome));
    });
}

void CCalDavDiscovery::Calendars(const QUrl& home) {
    m_client.Propfind(home, 1, kProbe, [=, this](const CDavReply& r) {
        CMultistatus ms;
        QString error;
        if (!ReadAnswer(r, ms, error))
            return Fail(error);
        std::vector<CCalendarInfo> found;
        // Depth 1 covers the home itself as well as its direct children, so only the calendars
        // among them are kept. Each href is resolved because a server may send a bare path.
        for (const CDavResponse& c : ms.responses)
            if (c.isCalendar)
                found.push_back({Resolve(home, c.href), c.displayName});
        if (auto done = std::move(m_done))
            done(found, found.empty() ? QStringLiteral("%1 holds no calendar")
                                            .arg(home.toDisplayString(QUrl::RemoveUserInfo))
                                      : QString());
    });
}
