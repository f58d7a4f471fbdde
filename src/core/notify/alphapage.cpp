/*
 * Holds the settings of a page call as properties and hands them, with the messages, to the
 * session that runs the call. Writing call state 1 starts the session; it then calls back here for
 * messages, status changes and the end, and these go on to the owner's callbacks. At most one
 * message waits, in m_pending, which writing the message property fills.
 */
#include "notify/alphapage.h"

#include "notify/pagerstatus.h"
#include "settings/preferences.h"

CAlphaPage::CAlphaPage(CPagerLink& link) : m_session(link, *this) {}

void CAlphaPage::SetProperty(EDispId id, const QVariant& value) {
    switch (id) {
    case DISPID_CALL_STATE:
        // A 1 written while a call runs has no effect. The setup is filled at this moment, so the
        // owner must write the settings before the 1.
        if (value.toInt() == 1 && !m_session.IsRunning()) {
            CPagerCallSetup setup;
            setup.device = Device();
            setup.baudRate = BaudRate();
            setup.modemInit = m_modemInit;
            setup.dialPrefix = m_dialPrefix;
            setup.accessNumber = m_accessNumber;
            setup.hangUp = m_hangUp;
            setup.timings = m_timings;
            m_session.Start(setup);
        } else if (value.toInt() == 2) {
            m_session.Abort();
        }
        break;
    case DISPID_MORE_MESSAGES:
        m_more = value.toBool();
        break;
    case DISPID_HANG_UP:
        m_hangUp = value.toBool();
        break;
    case DISPID_MODEM_INIT:
        m_modemInit = value.toString();
        break;
    case DISPID_PORT_SETTINGS:
        m_settings = value.toString();
        break;
    case DISPID_MESSAGE:
        m_message = value.toString();
        // Pairs the text with the pager id as it is now, so the id must be written first. A second
        // message replaces one still waiting.
        m_pending = CPageMessage{m_pagerId, m_message};
        break;
    case DISPID_PAGER_ID:
        m_pagerId = value.toString();
        break;
    case DISPID_ACCESS_NUMBER:
        m_accessNumber = value.toString();
        break;
    case DISPID_PORT:
        m_port = int(int16_t(value.toInt()));
        break;
    case DISPID_DIAL_PREFIX:
        m_dialPrefix = value.toString();
        break;
    case DISPID_DEVICE:
        m_device = value.toString();
        break;
    }
}

QVariant CAlphaPage::Property(EDispId id) const {
    switch (id) {
    case DISPID_CALL_STATE:
        return int16_t(m_session.IsRunning() ? 1 : 0);
    case DISPID_MORE_MESSAGES:
        return m_more;
    case DISPID_HANG_UP:
        return m_hangUp;
    case DISPID_MODEM_INIT:
        return m_modemInit;
    case DISPID_PORT_SETTINGS:
        return m_settings;
    case DISPID_MESSAGE:
        return m_message;
    case DISPID_PAGER_ID:
        return m_pagerId;
    case DISPID_ACCESS_NUMBER:
        return m_accessNumber;
    case DISPID_PORT:
        return int16_t(m_port);
    case DISPID_DIAL_PREFIX:
        return m_dialPrefix;
    case DISPID_DEVICE:
        return m_device;
    }
    return QVariant();
}

QString CAlphaPage::Device() const {
    if (!m_device.isEmpty())
        return m_device;
    CPreferences port;
    port.ComPort = m_port;
    return port.SerialDevice();
}

int CAlphaPage::BaudRate() const {
    bool ok = false;
    // "9600,N,8,1" gives 9600; an empty string, "fast,N" or a rate of 0 gives 1200.
    const int rate = m_settings.section(u',', 0, 0).trimmed().toInt(&ok);
    return ok && rate > 0 ? rate : 1200;
}

void CAlphaPage::OnStatus(int code, const QString& text) {
    if (StatusChange)
        StatusChange(int16_t(code), text);
}

std::optional<CPageMessage> CAlphaPage::NextMessage() {
    // A message handed over before is sent first; otherwise, when more were announced, the
    // owner is asked for one.
    if (!m_pending && m_more && ReadyForMessage)
        ReadyForMessage(m_accessNumber, m_pagerId);
    // The handler's answer is not used: what counts is whether it filled m_pending. Emptying the
    // slot keeps a message from being handed out twice.
    std::optional<CPageMessage> next = m_pending;
    m_pending.reset();
    return next;
}

void CAlphaPage::OnCallEnded() {
    // Cleared before the callback, so that a message the callback hands over for another call is
    // kept.
    m_pending.reset();
    if (CallEnded)
        CallEnded();
}
