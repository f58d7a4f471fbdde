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

// Listening on port 0 makes the system choose a free port; the probe closes on return, which
// releases the number for the server.
inline int FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Whether the process `pid` itself listens on `port`. A port found open is not enough: another
// test's server may have taken it first, while this one failed to bind it and ends.
inline bool ListensOn(qint64 pid, int port) {
    QList<QByteArray> inodes;
    const QByteArray hexPort = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the header
        while (!file.atEnd()) {
            // number, local address, remote address, state (0A: listening), ..., inode
            const QList<QByteArray> f = file.readLine().simplified().split(' ');
            if (f.size() > 9 && f[1].endsWith(':' + hexPort) && f[3] == "0A")
                inodes.append("socket:[" + f[9] + ']');
        }
    }
    if (inodes.isEmpty())
        return false;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (inodes.contains(QFile::symLinkTarget(fds.filePath(fd)).section(u'/', -1).toLatin1()))
            return true;
    // A command that starts the server as a child of its own (the benchmark's option).
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& child : children.readAll().simplified().split(' '))
            if (!child.isEmpty() && ListensOn(child.toLongLong(), port))
                return true;
    }
    return false;
}

// Waits until `process` listens on `port`; false when it ends first or after `ms`.
inline bool WaitForListening(QProcess& process, int port, int ms) {
    for (int waited = 0; waited < ms; waited += 50) {
        if (ListensOn(process.processId(), port))
            return true;
        if (process.state() != QProcess::Running)
            return false;
        QThread::msleep(50);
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
        // A port found free may be taken by another test's server before this one binds it:
        // then this one ends, and it starts again on another port.
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = radicale_detail::FreePort();
            if (StartOn(configPath, users.fileName()))
                return true;
            Stop();
        }
        return false;
    }
    ~CRadicale() { Stop(); }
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
    bool StartOn(const QString& configPath, const QString& usersPath) {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(
            program, {QStringLiteral("--config"), configPath, QStringLiteral("--server-hosts"),
                      QStringLiteral("127.0.0.1:%1").arg(port),
                      QStringLiteral("--storage-filesystem-folder"),
                      m_dir.filePath(QStringLiteral("storage")), QStringLiteral("--auth-type"),
                      QStringLiteral("htpasswd"), QStringLiteral("--auth-htpasswd-filename"),
                      usersPath, QStringLiteral("--auth-htpasswd-encryption"),
                      QStringLiteral("plain"), QStringLiteral("--auth-delay"), QStringLiteral("0"),
                      QStringLiteral("--logging-level"), QStringLiteral("warning")});
        return m_process.waitForStarted(10000) &&
               radicale_detail::WaitForListening(m_process, port, 15000);
    }
    void Stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Declared before the process, so the folder is removed after the process object is gone.
    QTemporaryDir m_dir;
    QProcess m_process;
};
