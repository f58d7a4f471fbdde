/*
 * Runs a private Radicale server for tests that need a real one. Start() writes the users file,
 * picks a port, launches the process and returns once the port accepts connections; Url() is
 * useful after that, since port is 0 before.
 */
#pragma once

// A Radicale of the tests' and benchmarks' own: a free local port, a temporary storage folder
// and a users file (alice, password "secret", in plain text as Radicale's htpasswd reads it),
// stopped when the object goes.

#include <QDir>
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

// Each round counts as 100 ms but may take 200, a connection attempt plus the sleep: 15000 means
// 150 tries, at most about 30 seconds.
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

class CRadicale {
public:
    bool Start() {
        if (!m_dir.isValid())
            return false;
        QFile users(m_dir.filePath(QStringLiteral("users")));
        if (!users.open(QIODevice::WriteOnly))
            return false;
        users.write("alice:secret\n");
        users.close();
        port = radicale_detail::FreePort();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(KALVORY_RADICALE),
                        {QStringLiteral("--config"), QString(), QStringLiteral("--server-hosts"),
                         QStringLiteral("127.0.0.1:%1").arg(port),
                         QStringLiteral("--storage-filesystem-folder"),
                         m_dir.filePath(QStringLiteral("storage")), QStringLiteral("--auth-type"),
                         QStringLiteral("htpasswd"), QStringLiteral("--auth-htpasswd-filename"),
                         users.fileName(), QStringLiteral("--auth-htpasswd-encryption"),
                         QStringLiteral("plain"), QStringLiteral("--auth-delay"),
                         QStringLiteral("0"), QStringLiteral("--logging-level"),
                         QStringLiteral("warning")});
        // A started process is not yet listening, so the port is polled as well.
        return m_process.waitForStarted(10000) && radicale_detail::WaitForPort(port, 15000);
    }
    ~CRadicale() {
        m_process.terminate();
        // Asks the server to end, and kills it if it is still running after 5 seconds.
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QUrl Url(const QString& path) const {
        QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(port));
        url.setPath(path);
        return url;
    }
    int port = 0;

private:
    // Declared before the process, so the folder is removed after the process object is gone.
    QTemporaryDir m_dir;
    QProcess m_process;
};
