#include "app/singleinstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <QFile>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 3000;
const char kBufferProperty[] = "kalvoryBuffer";
const char kAcceptedProperty[] = "kalvoryAccepted";
// The most a later start may send: the topic and a command line.
constexpr qsizetype kMaxMessage = 64 * 1024;
} // namespace

CSingleInstance::CSingleInstance(QObject* parent) : QObject(parent) {}

CSingleInstance::~CSingleInstance() {
    Unregister();
}

namespace {

// A folder of our own that only we can enter: made with mode 0700 when missing; an existing one
// must be a real folder owned by us with no rights for others.
bool IsPrivateFolder(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return ::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// Whether the process at the other end of `socket` runs as this user.
bool IsSameUser(const QLocalSocket& socket) {
    struct ucred peer {};
    socklen_t length = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           peer.uid == ::getuid();
}

} // namespace

QString CSingleInstance::ServerName() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QDir(runtime).exists())
        return runtime + u'/' + QLatin1StringView(kService);
    // No runtime folder: never a name in the shared temporary folder, which another user could
    // take first.
    const QString folder = QDir::tempPath() + QStringLiteral("/kalvory-") + QString::number(::getuid());
    if (!IsPrivateFolder(folder))
        return QString();
    return folder + u'/' + QLatin1StringView(kService);
}

bool CSingleInstance::HandOver(const QString& commandText, const QByteArray& topic) {
    const QString name = ServerName();
    if (name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kConnectMs))
        return false;
    if (!IsSameUser(socket)) // nothing goes to a server of another user
        return false;
    socket.write(topic + '\n');
    socket.flush();
    QByteArray answer;
    while (!answer.contains('\n') && socket.state() == QLocalSocket::ConnectedState) {
        if (!socket.waitForReadyRead(kAnswerMs))
            break;
        answer += socket.readAll();
    }
    if (answer.startsWith("1")) {
        socket.write(commandText.toUtf8() + '\0');
        socket.flush();
        socket.waitForBytesWritten(kAnswerMs);
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kAnswerMs);
    return true;
}

bool CSingleInstance::Register() {
    if (IsRegistered())
        return true;
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = ServerName();
    if (name.isEmpty()) {
        m_server.reset();
        return false;
    }
    if (!m_server->listen(name)) {
        // Nobody answered on it (or HandOver would have ended this start): a socket left behind.
        QLocalServer::removeServer(name);
        if (!m_server->listen(name)) {
            m_server.reset();
            return false;
        }
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
    return true;
}

bool CSingleInstance::IsRegistered() const {
    return m_server && m_server->isListening();
}

bool CSingleInstance::Unregister() {
    if (!IsRegistered())
        return false;
    m_server->close();
    m_server.reset();
    return true;
}

void CSingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!IsSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            OnReadable(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            OnReadable(socket);
    }
}

void CSingleInstance::OnReadable(QLocalSocket* socket) {
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->read(kMaxMessage + 1);
    if (buffer.size() > kMaxMessage) {
        // A command line is a few kilobytes: a client that sends more is dropped.
        socket->setProperty(kBufferProperty, QByteArray());
        socket->abort();
        return;
    }
    bool accepted = socket->property(kAcceptedProperty).toBool();
    if (!accepted) {
        const qsizetype eol = buffer.indexOf('\n');
        if (eol < 0) {
            socket->setProperty(kBufferProperty, buffer);
            return;
        }
        const QByteArray topic = buffer.left(eol);
        buffer.remove(0, eol + 1);
        if (topic != kTopic) { // the topic must match exactly, case included
            socket->write("0\n");
            socket->flush();
            socket->disconnectFromServer();
            socket->setProperty(kBufferProperty, QByteArray());
            return;
        }
        accepted = true;
        socket->setProperty(kAcceptedProperty, true);
        socket->write("1\n");
        socket->flush();
        emit Connected();
    }
    const qsizetype end = buffer.indexOf('\0');
    if (end >= 0) {
        const QString text = QString::fromUtf8(buffer.left(end));
        socket->setProperty(kBufferProperty, QByteArray());
        socket->setProperty(kAcceptedProperty, false); // one execute per connection
        socket->disconnectFromServer();
        emit Execute(text);
        return;
    }
    socket->setProperty(kBufferProperty, buffer);
}
