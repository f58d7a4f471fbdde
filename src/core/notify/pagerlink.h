#pragma once

#include <QByteArray>
#include <QString>

// Where the pager session's bytes go: a serial line to a modem in the program, a script in the
// tests. The link also keeps the session's one timer, so that the session itself never waits.
class CPagerLink {
public:
    virtual ~CPagerLink() = default;

    // Opens `device` at `baudRate` (7 data bits, even parity, 1 stop bit, XON/XOFF). On
    // failure answers false with a negative status code and its text, and stays closed.
    virtual bool Open(const QString& device, int baudRate, int& code, QString& text) = 0;
    virtual void Close() = 0;
    virtual void Write(const QByteArray& bytes) = 0;
    // Starts the one timer (replacing a running one): the session's Timeout() runs once after
    // `ms` milliseconds.
    virtual void StartTimer(int ms) = 0;
    virtual void StopTimer() = 0;
};
