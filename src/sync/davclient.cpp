/*
 * Queues WebDAV requests and turns each network reply into a CDavReply. Propfind, Get, Put and
 * Delete only choose headers and go through Send, which appends to m_waiting; StartNext moves
 * requests from there to the network while fewer than kMaxInFlight are out. Finished frees the
 * slot, reads the reply, starts what waits and then runs the callback. What the authentication and
 * TLS handlers learn about one request is kept as properties on its QNetworkReply, where later
 * handlers find it.
 */
#include "davclient.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>

namespace {

constexpr int kMaxInFlight = 6;
const char* const kAsked = "kalvoryCredentialsGiven";
const char* const kTlsRefusal = "kalvoryTlsRefusal";
const char* const kTlsCertificate = "kalvoryTlsCertificate";

} // namespace

CDavClient::CDavClient(QObject* parent) : QObject(parent), m_nam(new QNetworkAccessManager(this)) {
    // Credentials are ours to give, once per request: a server that asks again refused them.
    connect(m_nam, &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply* reply, QAuthenticator* auth) {
                // Returning with the authenticator untouched makes Qt end the request with an
                // authentication error instead of asking again.
                if (reply->property(kAsked).toBool() || m_user.isEmpty())
                    return;
                reply->setProperty(kAsked, true);
                // The credentials are read when the server asks, not when Send was called, so a
                // request still waiting uses the latest SetCredentials.
                auth->setUser(m_user);
                auth->setPassword(m_password);
            });
}

CDavClient::~CDavClient() = default;

// toHex writes lower-case digits, which is why SetPinnedCertificate lowers its argument before the
// two are compared.
QString CDavClient::CertificateDigest(const QByteArray& der) {
    return QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex());
}

void CDavClient::SetCredentials(const QString& user, const QString& password) {
    m_user = user;
    m_password = password;
}

void CDavClient::Send(const QByteArray& verb, const QUrl& url, const QByteArray& body,
                      const DavHeaders& headers, Callback done) {
    m_waiting.push_back({verb, url, body, headers, std::move(done)});
    StartNext();
}

void CDavClient::StartNext() {
    while (m_inFlight < kMaxInFlight && !m_waiting.empty()) {
        CRequest r = std::move(m_waiting.front());
        m_waiting.pop_front();
        QNetworkRequest request(r.url);
        // When this time passes without progress Qt aborts the request with
        // OperationCanceledError, which Finished words as a timeout.
        request.setTransferTimeout(m_timeoutMs);
        // Redirects are left to the caller: a 301 arrives with its status and `location`, Ok()
        // false and `error` empty.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        for (const auto& [name, value] : r.headers)
            request.setRawHeader(name, value);
        // The buffer must live as long as the upload, and Qt does not take it over. It can only be
        // given to the reply once that exists, and is then deleted with it.
        auto* data = new QBuffer;
        data->setData(r.body);
        data->open(QIODevice::ReadOnly);
        QNetworkReply* reply = m_nam->sendCustomRequest(request, r.verb, data);
        data->setParent(reply);
        ++m_inFlight;
        ++m_sent[r.verb];
        // A certificate that does not verify is refused with its reasons, unless it is the one
        // the person pinned for this account.
        connect(reply, &QNetworkReply::sslErrors, this,
                [this, reply](const QList<QSslError>& errors) {
                    const QSslCertificate peer =
                        errors.isEmpty() ? QSslCertificate() : errors.first().certificate();
                    QSslCertificate shown =
                        peer.isNull() ? reply->sslConfiguration().peerCertificate() : peer;
                    const QByteArray der = shown.toDer();
                    // An empty DER also has a digest, so a missing certificate is ruled out before
                    // the comparison. Only the errors listed here are ignored; without this call
                    // Qt ends the request.
                    if (!m_pin.isEmpty() && !der.isEmpty() && CertificateDigest(der) == m_pin) {
                        reply->ignoreSslErrors(errors);
                        return;
                    }
                    QStringList reasons;
                    for (const QSslError& e : errors)
                        reasons << e.errorString();
                    reasons.removeDuplicates();
                    // The finished signal carries no reasons, so they travel to Finished on the
                    // reply.
                    reply->setProperty(kTlsRefusal, reasons.join(QStringLiteral("; ")));
                    reply->setProperty(kTlsCertificate, der);
                });
        connect(reply, &QNetworkReply::finished, this,
                [this, reply, verb = r.verb, done = std::move(r.done)] {
                    Finished(reply, verb, done);
                });
    }
}

void CDavClient::Finished(QNetworkReply* reply, const QByteArray& verb, const Callback& done) {
    // This runs inside a signal of the reply, so it may only be deleted later; until then it can
    // still be read.
    reply->deleteLater();
    --m_inFlight;
    CDavReply answer;
    // The attribute is missing when no HTTP answer came, and toInt then gives 0. The error
    // branches below rest on that.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        answer.body = reply->readAll();
    answer.etag = QString::fromLatin1(reply->rawHeader("ETag"));
    const QByteArray location = reply->rawHeader("Location");
    if (!location.isEmpty())
        answer.location = reply->url().resolved(QUrl::fromEncoded(location));
    // Qt can report refused credentials without a status; setting 401 lets callers test the status
    // alone and leads to the "answered" message below.
    if (reply->error() == QNetworkReply::AuthenticationRequiredError && answer.status == 0)
        answer.status = 401;
    const QString tlsRefusal = reply->property(kTlsRefusal).toString();
    // This comes before the other cases without a status, because the collected reasons say more
    // than Qt's general error text.
    if (answer.status == 0 && !tlsRefusal.isEmpty()) {
        answer.untrustedCertificate = reply->property(kTlsCertificate).toByteArray();
        answer.untrustedDigest = CertificateDigest(answer.untrustedCertificate);
        // Later successful requests do not clear this.
        m_lastUntrusted = answer.untrustedCertificate;
        answer.error = QStringLiteral("the certificate of %1 does not verify: %2")
                           .arg(reply->url().host(), tlsRefusal);
    } else if (answer.status == 0 && reply->error() == QNetworkReply::OperationCanceledError)
        answer.error = QStringLiteral("%1 gave no answer within %2 s")
                           .arg(reply->url().host())
                           .arg(m_timeoutMs / 1000.0);
    else if (answer.status == 0)
        answer.error = reply->errorString();
    else if (answer.status >= 400)
        answer.error =
            QStringLiteral("%1 %2 answered %3 %4")
                .arg(QString::fromLatin1(verb), reply->url().toDisplayString(QUrl::RemoveUserInfo))
                .arg(answer.status)
                .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    // The requests already waiting get the free slot before any that the callback sends, and
    // Pending() no longer counts this one when the callback asks.
    StartNext();
    done(answer);
}

void CDavClient::Propfind(const QUrl& url, int depth, const QByteArray& body, Callback done) {
    Send("PROPFIND", url, body,
         {{"Depth", QByteArray::number(depth)}, {"Content-Type", "application/xml; charset=utf-8"}},
         std::move(done));
}

void CDavClient::Get(const QUrl& url, Callback done) {
    Send("GET", url, {}, {}, std::move(done));
}

// The etag goes out exactly as given, so it must keep the quotes the server sent. When the
// condition does not hold, the server answers 412 and the callback sees that status with an error.
void CDavClient::Put(const QUrl& url, const QByteArray& body, const QString& etag, Callback done) {
    DavHeaders headers{{"Content-Type", "text/calendar; charset=utf-8"}};
    if (etag.isEmpty())
        headers.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
    else
        headers.append(qMakePair(QByteArray("If-Match"), etag.toLatin1()));
    Send("PUT", url, body, headers, std::move(done));
}

// With an empty etag no condition is sent, and whatever version is there is deleted.
void CDavClient::Delete(const QUrl& url, const QString& etag, Callback done) {
    DavHeaders headers;
    if (!etag.isEmpty())
        headers.append(qMakePair(QByteArray("If-Match"), etag.toLatin1()));
    Send("DELETE", url, {}, headers, std::move(done));
}
