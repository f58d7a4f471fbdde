/*
 * Shows the pager settings as a form and writes them back on OK. OnInitPage fills the controls
 * from the preferences and from the devices that PresentDevices returns. OnOK collects the plain
 * control values in a PagerFields and leaves their interpretation to ApplyPagerPage. The baud rate
 * travels as an index, so the combo box has to keep the order of kBaudRates.
 */
#include "dialogs/pagerpage.h"

#include "app/todoapp.h"
#include "dialogs/edititempage_p.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSerialPortInfo>

#include <algorithm>

using namespace PreferencesEdit;
using EditItemPages::Control;

namespace {

QStringList SerialPortsOfTheMachine() {
    QStringList devices;
    // systemLocation is the full device path, not the bare port name; DeviceDescription compares
    // against the same form.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices << info.systemLocation();
    return devices;
}

// The description of a present device, for its tip in the list.
QString DeviceDescription(const QString& device) {
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (info.systemLocation() == device) {
            // With the manufacturer or the description missing, the join leaves a space at one
            // end; trimming removes it and gives an empty text when both are missing.
            const QString text = QStringList{info.manufacturer(), info.description()}.join(u' ');
            return text.trimmed();
        }
    }
    return {};
}

} // namespace

// Called from OnInitPage, so a replacement has to be in place before the page is first shown.
QStringList (*CPagerPage::PresentDevices)() = SerialPortsOfTheMachine;

CPagerPage::CPagerPage()
    : CPreferencesPage(146), m_enabled(Control(new QCheckBox(tr("&Enable pager support")), 1801)),
      m_port(Control(new QComboBox, 1802)), m_baud(Control(new QComboBox, 1803)),
      m_modemInit(Control(new QLineEdit, 1804)), m_dialPrefix(Control(new QLineEdit, 1805)),
      m_access(Control(new QLineEdit, 1806)), m_pager(Control(new QLineEdit, 1807)),
      m_maxMsg(Control(new QLineEdit, 1808)) {
    m_port->setEditable(true);
    // A typed device stays in the edit field and is not added to the list on Enter.
    m_port->setInsertPolicy(QComboBox::NoInsert);
    m_port->lineEdit()->setPlaceholderText(tr("none"));
    for (int rate : kBaudRates)
        m_baud->addItem(QString::number(rate));
    // The pattern also accepts an empty field; the BindNumber call below has a number put there
    // when the field loses the focus.
    m_maxMsg->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_maxMsg));
    m_maxMsg->setMaxLength(kMaxMsgSizeDigits);
    setupLayout();
    BindNumber(m_maxMsg, nullptr, kMaxMsgSize);
}

void CPagerPage::setupLayout() {
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_enabled, 0, 0, 1, 2);
    int row = 1;
    const auto add = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption);
        label->setBuddy(field);
        layout->addWidget(label, row, 0);
        layout->addWidget(field, row, 1);
        ++row;
    };
    add(tr("&Modem on:"), m_port);
    m_port->lineEdit()->setAccessibleName(tr("Modem on:"));
    add(tr("&Baud Rate:"), m_baud);
    add(tr("Modem &Init:"), m_modemInit);
    add(tr("&Dial Prefix:"), m_dialPrefix);
    add(tr("Default\nAccess #:"), m_access);
    add(tr("Default\nPager ID:"), m_pager);
    add(tr("Max Msg &Size:"), m_maxMsg);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(row, 1);
}

void CPagerPage::OnInitPage() {
    const CPreferences& prefs = TheApp().Preferences();
    m_enabled->setChecked(prefs.Enabled != 0);
    m_port->clear();
    const QStringList ports = PortList(PresentDevices());
    for (const QString& port : ports) {
        m_port->addItem(port);
        // The first eight entries get the tips COM1 to COM8, so index 2 shows COM3. Later entries
        // show the device's description, or no tip when there is none.
        const int index = m_port->count() - 1;
        if (index < 8)
            m_port->setItemData(index, QStringLiteral("COM%1").arg(index + 1), Qt::ToolTipRole);
        else if (const QString about = DeviceDescription(port); !about.isEmpty())
            m_port->setItemData(index, about, Qt::ToolTipRole);
    }
    const QString shown = ShownPort(prefs);
    // findText gives -1 for a port that is not in the list, which leaves no entry selected. The
    // edit text is set afterwards because changing the index overwrites it.
    m_port->setCurrentIndex(m_port->findText(shown));
    m_port->setEditText(shown);
    // The constructor adds the rates in table order, so a rate's position in kBaudRates is its row
    // here.
    m_baud->setCurrentIndex(
        int(std::find(kBaudRates.begin(), kBaudRates.end(), ShownBaudRate(prefs.BaudRate)) -
            kBaudRates.begin()));
    m_modemInit->setText(prefs.ModemInit);
    m_dialPrefix->setText(prefs.DialPrefix);
    m_access->setText(prefs.AccessNumber);
    m_pager->setText(prefs.PagerNumber);
    m_maxMsg->setText(QString::number(prefs.MaxMsgSize));
}

void CPagerPage::OnOK() {
    PagerFields fields;
    fields.requested = m_enabled->isChecked();
    // For an editable combo box this is the text in the edit field, so a typed device counts as
    // well as a listed one.
    fields.port = m_port->currentText();
    fields.baudIndex = m_baud->currentIndex();
    fields.modemInit = m_modemInit->text();
    fields.dialPrefix = m_dialPrefix->text();
    fields.accessNumber = m_access->text();
    fields.pagerNumber = m_pager->text();
    fields.maxMsgSize = m_maxMsg->text();
    ApplyPagerPage(TheApp().Preferences(), fields);
}
