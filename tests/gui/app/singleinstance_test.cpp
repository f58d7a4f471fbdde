#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the event loop until `done` holds or two seconds passed.
template <typename F> bool Wait(F done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_runtime.isValid());
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_saved); }
    QTemporaryDir m_runtime;
    QByteArray m_saved;
};

// Without a runtime folder the socket lives in a folder only the user can enter, never right in
// the shared temporary folder where another user could bind the name first.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheSocketIsInAPrivateFolder) {
    qunsetenv("XDG_RUNTIME_DIR");
    const QString name = CSingleInstance::ServerName();
    ASSERT_FALSE(name.isEmpty());
    const QString folder = QFileInfo(name).absolutePath();
    EXPECT_NE(folder, QDir::tempPath());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
}

// A command line is handed over; a client that sends far more than one is dropped unheard.
TEST_F(SingleInstanceTest, AHandOverIsExecutedAndAnEndlessOneIsDropped) {
    CSingleInstance server;
    ASSERT_TRUE(server.Register());
    QStringList executed;
    QObject::connect(&server, &CSingleInstance::Execute,
                     [&](const QString& text) { executed << text; });

    const struct {
        const char* name;
        QByteArray text;
        bool executed;
    } cases[] = {
        {"a command line", QByteArray("/NoSplash /home/list.td2"), true},
        {"300 kilobytes", QByteArray(300 * 1024, 'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        executed.clear();
        QLocalSocket client;
        client.connectToServer(CSingleInstance::ServerName());
        ASSERT_TRUE(client.waitForConnected(1000));
        client.write(QByteArray(CSingleInstance::kTopic) + '\n');
        ASSERT_TRUE(
            Wait([&] { return client.bytesAvailable() > 0 || client.waitForReadyRead(10); }));
        EXPECT_EQ(client.readAll(), "1\n");
        client.write(c.text + '\0');
        Wait([&] {
            client.waitForBytesWritten(10);
            return !executed.isEmpty() || client.state() == QLocalSocket::UnconnectedState;
        });
        EXPECT_EQ(!executed.isEmpty(), c.executed);
        if (c.executed) {
            ASSERT_EQ(executed.size(), 1);
            EXPECT_EQ(executed.first(), QString::fromUtf8(c.text));
        }
    }
}

} // namespace
