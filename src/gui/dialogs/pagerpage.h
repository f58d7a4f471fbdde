#pragma once

#include "dialogs/preferencespage.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;

// Pager (146): the pager switch, the modem's serial device and speed, its strings, the paging
// service's defaults and the longest message.
class CPagerPage : public CPreferencesPage {
    Q_OBJECT
public:
    CPagerPage();
    void OnOK() override;
    QCheckBox* Enabled() const { return m_enabled; }
    QComboBox* Port() const { return m_port; }
    QComboBox* BaudRate() const { return m_baud; }
    QLineEdit* ModemInit() const { return m_modemInit; }
    QLineEdit* DialPrefix() const { return m_dialPrefix; }
    QLineEdit* AccessNumber() const { return m_access; }
    QLineEdit* PagerNumber() const { return m_pager; }
    QLineEdit* MaxMsgSize() const { return m_maxMsg; }

    // The serial devices present on the machine (their paths). Tests replace it.
    static QStringList (*PresentDevices)();

protected:
    void OnInitPage() override;

private:
    void setupLayout();

    QCheckBox* m_enabled;
    QComboBox* m_port;
    QComboBox* m_baud;
    QLineEdit* m_modemInit;
    QLineEdit* m_dialPrefix;
    QLineEdit* m_access;
    QLineEdit* m_pager;
    QLineEdit* m_maxMsg;
};
