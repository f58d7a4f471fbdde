#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class CDavClient;
struct CDavReply;

// A calendar collection found on a server.
struct CCalendarInfo {
    QUrl url;
    QString displayName;
};

// Finds the calendars behind an address: the address itself when it is a calendar; otherwise
// its current-user-principal (after RFC 6764's /.well-known/caldav when the address has no
// path of its own, or does not answer as WebDAV), the principal's calendar-home-set, and the
// calendars in it.
class CCalDavDiscovery : public QObject {
public:
    explicit CCalDavDiscovery(CDavClient& client, QObject* parent = nullptr);

    using Callback = std::function<void(const std::vector<CCalendarInfo>&, const QString& error)>;
    // `done` gets the calendars found, or none and why.
    void Find(const QUrl& address, Callback done);

private:
    void Probe(const QUrl& url, bool wellKnownTried, int redirects);
    void Home(const QUrl& principal);
    void Calendars(const QUrl& home);
    void Fail(const QString& error);

    CDavClient& m_client;
    Callback m_done;
};
