#pragma once

#include "notify/pagersession.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>

// The pager component: the properties and the two events the page status window uses, by
// dispatch identifier, over our own page call (a Hayes modem and the paging terminal's protocol)
// on the byte link given.
class CAlphaPage : private CPagerSessionClient {
public:
    enum EDispId : int {
        DISPID_CALL_STATE =
            1, // 16-bit: write 1 to start a call, 2 to abort; reads 1 while one runs
        DISPID_MORE_MESSAGES = 2,  // bool: more messages follow the current one in this call
        DISPID_HANG_UP = 4,        // bool: hang the modem up after the last message
        DISPID_MODEM_INIT = 5,     // string: the modem's initialisation ('~' pauses half a second)
        DISPID_PORT_SETTINGS = 7,  // string: "1200,E,7,1"; without a rate, 1200
        DISPID_MESSAGE = 8,        // string: the current message (setting it hands it over)
        DISPID_PAGER_ID = 9,       // string: the pager of the next message handed over
        DISPID_ACCESS_NUMBER = 12, // string: the paging service's telephone number
        DISPID_PORT = 14,          // 16-bit: serial port n, the device /dev/ttyS<n-1>
        // Beyond the window's table:
        DISPID_DIAL_PREFIX = 100, // string: the dial command ("ATDT")
        DISPID_DEVICE = 101,      // string: a device path that takes the place of the port number
    };

    explicit CAlphaPage(CPagerLink& link);

    void SetProperty(EDispId id, const QVariant& value);
    QVariant Property(EDispId id) const;
    void SetTimings(const CPagerTimings& timings) { m_timings = timings; }

    // Event 1: ready for a message (the service number and the pager id, for information). The
    // handler hands one over by setting DISPID_MESSAGE and answers whether it did.
    std::function<bool(const QString&, const QString&)> ReadyForMessage;
    // Event 2: a status change, with its code (negative: an error) and text.
    std::function<void(int16_t, const QString&)> StatusChange;
    // Beyond the events: the call has ended (its state reads 0 from now on).
    std::function<void()> CallEnded;

    // The link hands its bytes, timer and failures here.
    CPagerSession& Session() { return m_session; }
    // The device a call opens: DISPID_DEVICE when set, else /dev/ttyS<port-1>; empty for none.
    QString Device() const;
    // The rate at the start of DISPID_PORT_SETTINGS, 1200 when it has none.
    int BaudRate() const;

private:
    void OnStatus(int code, const QString& text) override;
    std::optional<CPageMessage> NextMessage() override;
    void OnCallEnded() override;

    CPagerSession m_session;
    CPagerTimings m_timings;
    int m_port = 0;
    QString m_settings;
    QString m_modemInit;
    QString m_accessNumber;
    QString m_pagerId;
    QString m_message;
    QString m_dialPrefix = QStringLiteral("ATDT");
    QString m_device;
    bool m_more = false;
    bool m_hangUp = true;
    std::optional<CPageMessage> m_pending; // handed over, not yet taken by the call
};
