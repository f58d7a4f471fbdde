#pragma once

#include "notify/pagerlink.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

class CPagerSession;

// The pager engine's byte link on a serial device (a modem, or a pseudo-terminal in the tests):
// its bytes and its one timer go to the session given, from the event loop.
class CSerialPagerLink : public QObject, public CPagerLink {
    Q_OBJECT
public:
    explicit CSerialPagerLink(QObject* parent = nullptr);
    ~CSerialPagerLink() override;

    // The session that receives the bytes, the timer and line failures (not owned).
    void SetSession(CPagerSession* session) { m_session = session; }

    // The line is set to 7E1 with XON/XOFF; a device that holds only 8N1 gets the even parity
    // bit as the top bit of each byte. A device that cannot be opened answers which: missing
    // (-101), no permission (-102), in use (-103), or another reason (-104).
    bool Open(const QString& device, int baudRate, int& code, QString& text) override;
    void Close() override;
    void Write(const QByteArray& bytes) override;
    void StartTimer(int ms) override;
    void StopTimer() override;

private:
    void OnReadyRead();
    void OnError(QSerialPort::SerialPortError error);
    bool Configure(int baudRate);

    QSerialPort m_port;
    QTimer m_timer;
    CPagerSession* m_session = nullptr;
    bool m_configuring = false;
    bool m_parityBit = false; // even parity sent in the top bit (8N1 device)
};
