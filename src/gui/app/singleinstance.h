#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

// The single-instance channel: a private local socket per user. A later start connects, names
// the topic and hands over its command line in one execute; the first instance comes to the
// front and opens what it names.
//
// On the wire: the client sends the topic and a line feed; the server answers "1\n" when it
// accepts the topic and "0\n" otherwise; after an accept the client sends the command-line text
// (UTF-8) and a zero byte.
class CSingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr char kService[] = "KALVORY2_SERVER";
    static constexpr char kTopic[] = "KALVORY2_TOPIC";

    explicit CSingleInstance(QObject* parent = nullptr);
    ~CSingleInstance() override;

    // The per-user name of the service: a socket in $XDG_RUNTIME_DIR, or, without one, in a
    // folder of the temporary folder that only the user can enter (made with mode 0700; empty
    // when it cannot be had). Both ends check that the other runs as the same user, and a
    // client that sends more than a command line can hold is dropped.
    static QString ServerName();

    // A later start: when an instance answers, hands `commandText` over under `topic` and
    // answers true (whether the topic was accepted or not: the start ends either way).
    static bool HandOver(const QString& commandText, const QByteArray& topic = QByteArray(kTopic));

    // The first instance: registers the service so that later starts find it. A socket left by
    // an instance that died is taken over.
    bool Register();
    // Unregisters the service; false when it was not registered.
    bool Unregister();
    bool IsRegistered() const;

signals:
    // A later start connected with the right topic.
    void Connected();
    // It handed over this command-line text.
    void Execute(const QString& text);

private:
    void OnNewConnection();
    void OnReadable(QLocalSocket* socket);

    std::unique_ptr<QLocalServer> m_server;
};
