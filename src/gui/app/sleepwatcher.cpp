/*
 * Subscribes in the constructor to the login manager's D-Bus signal and passes on only its wake-up
 * half, as Resumed.
 */
#include "app/sleepwatcher.h"

#include <QDBusConnection>

CSleepWatcher::CSleepWatcher(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    m_listening = bus.connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(OnPrepareForSleep(bool)));
}

void CSleepWatcher::OnPrepareForSleep(bool sleeping) {
    // The signal carries true before the sleep and false after it.
    if (!sleeping)
        emit Resumed();
}
