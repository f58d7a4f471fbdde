/*
 * Carries bytes between a serial port and a pager session, with one single-shot timer alongside.
 * Port and timer signals arrive from the event loop and are handed to the session only while one
 * is set. Opening the device also configures the line, and the outcome decides whether each
 * outgoing byte needs its parity computed here.
 */
#include "serialpagerlink.h"

#include "notify/pagersession.h"
#include "notify/pagerstatus.h"

#include <QFileInfo>

CSerialPagerLink::CSerialPagerLink(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_session)
            m_session->Timeout();
    });
    connect(&m_port, &QSerialPort::readyRead, this, &CSerialPagerLink::OnReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &CSerialPagerLink::OnError);
}

CSerialPagerLink::~CSerialPagerLink() {
    // The session goes first, so nothing emitted while the port closes can reach it.
    m_session = nullptr;
    m_port.close();
}

bool CSerialPagerLink::Open(const QString& device, int baudRate, int& code, QString& text) {
    m_port.setPortName(device);
    if (!m_port.open(QIODevice::ReadWrite)) {
        const QFileInfo info(device);
        switch (m_port.error()) {
        case QSerialPort::DeviceNotFoundError:
            code = PAGER_NO_DEVICE;
            break;
        case QSerialPort::PermissionError:
            // Qt says the same for a device another program holds.
            code = info.isReadable() && info.isWritable() ? PAGER_DEVICE_BUSY : PAGER_NO_PERMISSION;
            break;
        default:
            code = info.exists() ? PAGER_OPEN_FAILED : PAGER_NO_DEVICE;
            break;
        }
        text = PagerStatusText(code, device, m_port.errorString());
        m_port.clearError();
        return false;
    }
    // A setting may be refused on the way to one that works, so the flag keeps OnError from
    // passing such failures to the session.
    m_configuring = true;
    const bool configured = Configure(baudRate);
    m_configuring = false;
    m_port.clearError();
    if (!configured) {
        code = PAGER_OPEN_FAILED;
        text = PagerStatusText(code, device, m_port.errorString());
        m_port.close();
        m_port.clearError();
        return false;
    }
    return true;
}

bool CSerialPagerLink::Configure(int baudRate) {
    m_parityBit = false;
    if (!m_port.setBaudRate(baudRate) || !m_port.setStopBits(QSerialPort::OneStop) ||
        !m_port.setFlowControl(QSerialPort::SoftwareControl))
        return false;
    if (m_port.setDataBits(QSerialPort::Data7) && m_port.setParity(QSerialPort::EvenParity))
        return true;
    // A device that holds 8 bits only (a pseudo-terminal forces 8N1): the same bits on the wire
    // with the parity bit as the top bit of each byte.
    m_parityBit = true;
    return m_port.setDataBits(QSerialPort::Data8) && m_port.setParity(QSerialPort::NoParity);
}

void CSerialPagerLink::Close() {
    m_timer.stop();
    if (m_port.isOpen()) {
        // Writes are buffered; flush hands over what the device takes without blocking before the
        // port closes.
        m_port.flush();
        m_port.close();
    }
}

void CSerialPagerLink::Write(const QByteArray& bytes) {
    if (!m_port.isOpen())
        return;
    if (!m_parityBit) {
        m_port.write(bytes);
        return;
    }
    QByteArray wire = bytes;
    // Only the low 7 bits are data. 'A' (0x41) has two bits set and stays 0x41; 'C' (0x43) has
    // three, so the top bit is added and 0xC3 goes out, an even count either way.
    for (char& c : wire) {
        const auto bits = static_cast<unsigned char>(c & 0x7F);
        c = char(__builtin_parity(bits) ? bits | 0x80 : bits);
    }
    m_port.write(wire);
}

void CSerialPagerLink::StartTimer(int ms) {
    m_timer.start(ms);
}

void CSerialPagerLink::StopTimer() {
    m_timer.stop();
}

void CSerialPagerLink::OnReadyRead() {
    const QByteArray bytes = m_port.readAll();
    if (m_session && !bytes.isEmpty())
        m_session->Receive(bytes);
}

// The port also signals errors while it is not open, for timeouts and for unsupported settings;
// these are dropped, and the rest go to the session as line errors.
void CSerialPagerLink::OnError(QSerialPort::SerialPortError error) {
    // Failures of Open are answered by Open itself.
    if (error == QSerialPort::NoError || m_configuring || !m_port.isOpen() ||
        error == QSerialPort::TimeoutError || error == QSerialPort::UnsupportedOperationError)
        return;
    const QString text = m_port.errorString();
    // Clearing resets the port's error text, which is why it was copied first.
    m_port.clearError();
    if (m_session)
        m_session->LineError(text);
}
