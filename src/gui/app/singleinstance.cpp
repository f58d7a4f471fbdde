#include "app/singleinstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {
constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 3000;
const char kBufferProperty[] = "kalvoryBuffer";
const char kAcceptedProperty[] = "kalvoryAccepted";
} // namespace

CSingleInstance::CSingleInstance(QObject* parent) : QObject(parent) {}

CSingleInstance::~CSingleInstance() {
    Unregister();
}

QString CSingleInstance::ServerName() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QDir(runtime).exists())
        return runtime + u'/' + QLatin1StringView(kService);
    return QDir::tempPath() + u'/' + QLatin1StringView(kService) + u'-' +
           QString::number(::getuid());
}

bool CSingleInstance::HandOver(const QString& commandText, const QByteArray& topic) {
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(kConnectMs))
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
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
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
