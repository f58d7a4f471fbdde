#pragma once

// A Radicale of the tests' and benchmarks' own: a free local port, a temporary storage folder
// and a users file (alice, password "secret", in plain text as Radicale's htpasswd reads it),
// stopped when the object goes.

#include "davclient.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

namespace radicale_detail {

inline int FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline bool WaitForPort(int port, int ms) {
    for (int waited = 0; waited < ms; waited += 100) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (s.waitForConnected(100))
            return true;
        QThread::msleep(100);
    }
    return false;
}

} // namespace radicale_detail

// One request of `client`, its answer waited for.
inline CDavReply SendAndWait(CDavClient& client, const QByteArray& verb, const QUrl& url,
                             const QByteArray& body = {}, const DavHeaders& headers = {}) {
    CDavReply answer;
    QEventLoop loop;
    client.Send(verb, url, body, headers, [&](const CDavReply& r) {
        answer = r;
        loop.quit();
    });
    loop.exec();
    return answer;
}

class CRadicale {
public:
    // `config` is the text of a configuration file of Radicale's own read at start (for
    // example its storage options); empty: only the options given here.
    bool Start(const QByteArray& config = {}) {
        if (!m_dir.isValid())
            return false;
        QString configPath;
        if (!config.isEmpty()) {
            QFile file(m_dir.filePath(QStringLiteral("config")));
            if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
                return false;
            configPath = file.fileName();
        }
        QFile users(m_dir.filePath(QStringLiteral("users")));
        if (!users.open(QIODevice::WriteOnly))
            return false;
        users.write("alice:secret\n");
        users.close();
        port = radicale_detail::FreePort();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(
            program, {QStringLiteral("--config"), configPath, QStringLiteral("--server-hosts"),
                      QStringLiteral("127.0.0.1:%1").arg(port),
                      QStringLiteral("--storage-filesystem-folder"),
                      m_dir.filePath(QStringLiteral("storage")), QStringLiteral("--auth-type"),
                      QStringLiteral("htpasswd"), QStringLiteral("--auth-htpasswd-filename"),
                      users.fileName(), QStringLiteral("--auth-htpasswd-encryption"),
                      QStringLiteral("plain"), QStringLiteral("--auth-delay"), QStringLiteral("0"),
                      QStringLiteral("--logging-level"), QStringLiteral("warning")});
        return m_process.waitForStarted(10000) && radicale_detail::WaitForPort(port, 15000);
    }
    ~CRadicale() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QUrl Url(const QString& path) const {
        QUrl url(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port));
        url.setPath(path);
        return url;
    }
    // The folder in which Radicale keeps the collection at `path` ("/alice/work/").
    QString CollectionFolder(const QString& path) const {
        return m_dir.filePath(QStringLiteral("storage/collection-root")) + path;
    }
    int port = 0;
    QString scheme = QStringLiteral("http"); // "https" for a server started with TLS
    QString program = QStringLiteral(KALVORY_RADICALE);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};
