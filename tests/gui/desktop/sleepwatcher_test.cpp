// The wake-up from sleep as the login manager announces it, with a login manager of the test's
// own standing in on the private bus (the test's system bus is its session bus).
#include "app/sleepwatcher.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(SleepWatcherTest, AWakeUpIsReportedAndGoingToSleepIsNot) {
    ASSERT_EQ(qgetenv("DBUS_SYSTEM_BUS_ADDRESS"), qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    QDBusConnection logind =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-logind"));
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")))
        << logind.lastError().message().toStdString();
    CSleepWatcher watcher;
    ASSERT_TRUE(watcher.IsListening());
    QSignalSpy resumed(&watcher, &CSleepWatcher::Resumed);
    const auto announce = [&](const QVariantList& arguments) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal.setArguments(arguments);
        logind.send(signal);
    };
    announce({true});
    announce({QStringLiteral("not a flag")});
    QTest::qWait(100);
    EXPECT_EQ(resumed.count(), 0);
    announce({false});
    EXPECT_TRUE(resumed.wait(5000));
    EXPECT_EQ(resumed.count(), 1);
    logind.unregisterService(QStringLiteral("org.freedesktop.login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
}

} // namespace
