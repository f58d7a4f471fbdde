#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// What one WebDAV request answered.
struct CDavReply {
    int status = 0; // the HTTP status; 0 when no answer came (refused, timed out, TLS)
    QByteArray body;
    QString etag;  // the ETag header
    QUrl location; // the Location header, resolved against the request
    QString error; // why the request failed, for the person (never holds the password)
    // The server's certificate when it did not verify (DER), and its SHA-256 in hex: what a
    // person may pin for this server.
    QByteArray untrustedCertificate;
    QString untrustedDigest;

    bool Ok() const { return status >= 200 && status < 300; }
};

using DavHeaders = QList<QPair<QByteArray, QByteArray>>;

// HTTP for WebDAV and CalDAV over one QNetworkAccessManager: every request is asynchronous and
// answers through its callback on the event loop; at most a few are in flight at once, the
// rest wait in order. Credentials are given to the server only when it asks for them, once per
// request (a second request for them ends the request as 401). Certificates are checked as
// Qt checks them; a certificate that does not verify ends the request with its reason.
class CDavClient : public QObject {
public:
    explicit CDavClient(QObject* parent = nullptr);
    ~CDavClient() override;

    void SetCredentials(const QString& user, const QString& password);
    // Accepts the one certificate whose SHA-256 (hex, as CertificateDigest gives it) is `digest`
    // although it does not verify; every other certificate is still checked. Empty: none.
    void SetPinnedCertificate(const QString& digest) { m_pin = digest.toLower(); }
    // The SHA-256 of a DER certificate in lower-case hex.
    static QString CertificateDigest(const QByteArray& der);
    // Milliseconds a request may go without progress before it fails (default 30 s).
    void SetTimeout(int ms) { m_timeoutMs = ms; }

    using Callback = std::function<void(const CDavReply&)>;
    void Send(const QByteArray& verb, const QUrl& url, const QByteArray& body,
              const DavHeaders& headers, Callback done);

    void Propfind(const QUrl& url, int depth, const QByteArray& body, Callback done);
    void Get(const QUrl& url, Callback done);
    // PUT of a calendar resource: with `etag` only over that version (If-Match), without it only
    // where nothing is yet (If-None-Match: *).
    void Put(const QUrl& url, const QByteArray& body, const QString& etag, Callback done);
    // DELETE of the version `etag` (If-Match).
    void Delete(const QUrl& url, const QString& etag, Callback done);

    // The certificate (DER) of the last answer refused because its certificate did not verify;
    // empty when none was.
    QByteArray LastUntrustedCertificate() const { return m_lastUntrusted; }

    // Requests sent since the client was made, by verb.
    int Sent(const QByteArray& verb) const { return m_sent.value(verb); }

    // Requests sent or waiting, not yet answered.
    int Pending() const { return m_inFlight + static_cast<int>(m_waiting.size()); }

private:
    struct CRequest {
        QByteArray verb;
        QUrl url;
        QByteArray body;
        DavHeaders headers;
        Callback done;
    };
    void StartNext();
    void Finished(QNetworkReply* reply, const QByteArray& verb, const Callback& done);

    QNetworkAccessManager* m_nam;
    QString m_user;
    QString m_password;
    QString m_pin;
    QByteArray m_lastUntrusted;
    QHash<QByteArray, int> m_sent;
    int m_timeoutMs = 30000;
    int m_inFlight = 0;
    std::deque<CRequest> m_waiting;
};
