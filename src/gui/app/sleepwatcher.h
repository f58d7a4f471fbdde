#pragma once

#include <QObject>

// Hears the login manager announce sleep and wake-up (its PrepareForSleep signal on the system
// bus). Where there is no system bus or no login manager it stays silent: the one-second tick
// then notices the wall clock's jump by itself.
class CSleepWatcher : public QObject {
    Q_OBJECT
public:
    explicit CSleepWatcher(QObject* parent = nullptr);
    // Whether the system bus could be asked for the signal at all.
    bool IsListening() const { return m_listening; }

signals:
    // The machine woke up.
    void Resumed();

private slots:
    void OnPrepareForSleep(bool sleeping);

private:
    bool m_listening = false;
};
