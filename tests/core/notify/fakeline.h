#pragma once

// A byte link that plays a modem and a paging terminal in the test's own thread, with virtual
// time: pending answers are delivered first, otherwise the session's timer fires at once.

#include "notify/pagerlink.h"
#include "notify/pagersession.h"
#include "notify/tapprotocol.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

class FakeLine : public CPagerLink {
public:
    // ---- How the line behaves ----
    int openCode = 0;                       // nonzero: Open fails with this code
    QByteArray dialAnswer = "CONNECT 1200"; // the modem's answer to the dial command
    bool terminalSilent = false;            // never says "ID="
    int logonNaks = 0;                      // logons answered NAK first
    int blockNaks = 0;                      // blocks answered NAK first (bad checksum)
    bool corruptFirstBlock = false;         // the first block arrives damaged
    QSet<QString> unknownIds;               // pager ids answered RS
    int hangUpAtBlock = -1;                 // the terminal says ESC EOT to this block
    QByteArray garbage;                     // sent before every answer
    bool eightBit = false;                  // answers with even parity in the top bit
    bool silent = false;                    // nothing answers at all

    // ---- What happened ----
    QString device;
    int baudRate = 0;
    bool open = false;
    QByteArray written;
    QStringList commands; // modem commands received
    QStringList accepted; // "id|message" of each block sequence answered ACK
    int blocksReceived = 0;
    int virtualMs = 0;

    bool Open(const QString& dev, int baud, int& code, QString& text) override {
        device = dev;
        baudRate = baud;
        if (openCode) {
            code = openCode;
            text = QStringLiteral("refused");
            return false;
        }
        open = true;
        return true;
    }
    void Close() override { open = false; }
    void Write(const QByteArray& bytes) override {
        written += bytes;
        for (char c : bytes)
            Feed(c);
    }
    void StartTimer(int ms) override {
        m_timerMs = ms;
        m_timer = true;
    }
    void StopTimer() override { m_timer = false; }

    // Runs the session until it is idle (or `steps` events passed).
    void Run(CPagerSession& session, int steps = 100000) {
        while (session.IsRunning() && steps-- > 0) {
            if (!m_incoming.isEmpty()) {
                QByteArray bytes;
                bytes.swap(m_incoming);
                session.Receive(bytes);
            } else if (m_timer) {
                m_timer = false;
                virtualMs += m_timerMs;
                session.Timeout();
            } else {
                break;
            }
        }
    }

private:
    void Answer(const QByteArray& bytes) {
        if (silent)
            return;
        QByteArray out = garbage + bytes;
        if (eightBit)
            for (char& c : out)
                if (__builtin_parity(static_cast<unsigned char>(c)))
                    c = char(c | 0x80);
        m_incoming += out;
    }

    void Feed(char c) {
        m_buffer += c;
        if (m_buffer.endsWith("+++")) {
            m_buffer.clear();
            m_online = false;
            Answer("\r\nOK\r\n");
            return;
        }
        if (!m_online) {
            if (c != '\r')
                return;
            const QByteArray command = m_buffer.trimmed();
            m_buffer.clear();
            if (command.isEmpty())
                return;
            commands << QString::fromLatin1(command);
            if (command.startsWith("ATD")) {
                Answer("\r\n" + dialAnswer + "\r\n");
                m_online = dialAnswer.startsWith("CONNECT");
                m_loggedOn = false;
            } else {
                Answer("\r\nOK\r\n");
            }
            return;
        }
        OnlineByte();
    }

    void OnlineByte() {
        if (!m_loggedOn) {
            if (m_buffer == "\r") {
                m_buffer.clear();
                if (!terminalSilent)
                    Answer("ID=");
            } else if (m_buffer.endsWith("\x1bPG1\r")) {
                m_buffer.clear();
                if (logonNaks > 0) {
                    --logonNaks;
                    Answer("\x15\r");
                } else {
                    m_loggedOn = true;
                    Answer("110 1.8\r\x06\r\x1b[p\r");
                }
            }
            return;
        }
        if (m_buffer == QByteArray("\x04\r")) {
            m_buffer.clear();
            Answer("115 Goodbye\r\x1b\x04\r");
            return;
        }
        // A block: STX ... terminator, three checksum characters, CR.
        const qsizetype end = m_buffer.size() - 5;
        if (m_buffer.front() != Tap::STX || !m_buffer.endsWith('\r') || end < 1)
            return;
        const char terminator = m_buffer.at(end);
        if (terminator != Tap::ETX && terminator != Tap::ETB && terminator != Tap::US)
            return;
        QByteArray block = m_buffer;
        m_buffer.clear();
        if (corruptFirstBlock && blocksReceived == 0)
            block[1] = char(block[1] ^ 1);
        const int number = blocksReceived++;
        if (number == hangUpAtBlock) {
            Answer("\x1b\x04\r");
            return;
        }
        if (Tap::Checksum(block.left(end + 1)) != block.mid(end + 1, 3) || blockNaks > 0) {
            blockNaks = std::max(0, blockNaks - 1);
            Answer("514 checksum error\r\x15\r");
            return;
        }
        m_page += block.mid(1, end - 1);
        if (terminator != Tap::ETX) {
            Answer("\x06\r");
            return;
        }
        const QList<QByteArray> fields = m_page.split('\r');
        m_page.clear();
        const QString id = QString::fromLatin1(fields.value(0));
        if (unknownIds.contains(id)) {
            Answer("511 unknown pager id\r\x1e\r");
            return;
        }
        accepted << id + u'|' + QString::fromLatin1(fields.value(1));
        Answer("211 Page sent\r\x06\r");
    }

    QByteArray m_buffer;
    QByteArray m_incoming;
    QByteArray m_page;
    bool m_online = false;
    bool m_loggedOn = false;
    bool m_timer = false;
    int m_timerMs = 0;
};
