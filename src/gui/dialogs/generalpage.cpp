/*
 * Shows the general preferences as controls and carries them back on OK. The constructor makes the
 * controls, lays them out and ties the number fields to their arrows; OnInitPage fills them when
 * the page is first shown. OnOK collects the fields into a GeneralFields, compares them with the
 * preferences for changes that call for a message, and then hands them to ApplyGeneralPage. The
 * start at log-in takes a path of its own: it is read from and written to Autostart, not the
 * preferences.
 */
#include "dialogs/generalpage.h"

#include "app/autostart.h"
#include "app/todoapp.h"
#include "app/userinterface.h"
#include "dialogs/edititempage.h"
#include "dialogs/edititempage_p.h"
#include "resources/stringtable.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

using namespace PreferencesEdit;
using EditItemPages::Control;
using EditItemPages::NumberEdit;

namespace {

constexpr unsigned IDS_BUBBLE_RESTART = 62221;
constexpr unsigned IDS_MAIL_RESTART = 62271;
// This text takes two arguments: the path of the autostart entry and the error.
constexpr unsigned IDS_AUTOSTART_FAILED = 62272;

// A number field with its arrows and a text after them, in one row.
QHBoxLayout* NumberRow(QLineEdit* field, CSpinArrows* arrows, const QString& after = QString()) {
    // The row has no parent yet: the caller must add it to another layout, which takes it over.
    // The stretch at its end keeps the field, arrows and text together when the page is wide.
    auto* row = new QHBoxLayout;
    row->addWidget(field);
    row->addWidget(arrows);
    if (!after.isEmpty())
        row->addWidget(new QLabel(after));
    row->addStretch();
    return row;
}

} // namespace

CGeneralPage::CGeneralPage()
    : CPreferencesPage(140), m_days(NumberEdit(1602, 2)), m_daysArrows(new CSpinArrows(1603)),
      m_purge(Control(new QCheckBox(tr("&Purge items older than")), 1611)),
      m_purgeDays(NumberEdit(1612, 3)), m_purgeArrows(new CSpinArrows(1613)),
      m_bubbles(Control(new QCheckBox(tr("Popup Item Details &Bubbles")), 1615)),
      m_mail(Control(new QLineEdit, 1616)),
      m_notifications(
          Control(new QCheckBox(tr("Show reminders as &desktop notifications too")), 1617)),
      m_autostart(Control(new QCheckBox(tr("&Start Kalvory when I log in")), 1618)),
      m_escalateAfter(NumberEdit(1622, 4)), m_escalateArrows(new CSpinArrows(1623)),
      m_escalatePage(Control(new QCheckBox(tr("pa&ge its item")), 1619)),
      m_escalateMail(Control(new QCheckBox(tr("&mail its item to the default address")), 1620)) {
    setupLayout();
    BindNumber(m_days, m_daysArrows, kDaysDisplayed);
    BindNumber(m_purgeDays, m_purgeArrows, kAutoPurgeDays);
    BindNumber(m_escalateAfter, m_escalateArrows, kEscalateAfter);
    // The signal toggled, unlike clicked, also comes when code changes the state, so the minutes
    // follow the boxes while OnInitPage fills them.
    connect(m_escalatePage, &QCheckBox::toggled, this, &CGeneralPage::UpdateEscalation);
    connect(m_escalateMail, &QCheckBox::toggled, this, &CGeneralPage::UpdateEscalation);
}

void CGeneralPage::setupLayout() {
    // The controls were made without a parent. Adding them to a layout installed on the page makes
    // the page their parent, and so their owner.
    auto* layout = new QVBoxLayout(this);

    auto* daysRow = new QHBoxLayout;
    auto* daysLabel = Control(new QLabel(tr("&Number of days displayed:")), 1601);
    daysLabel->setBuddy(m_days);
    daysRow->addWidget(daysLabel);
    daysRow->addLayout(NumberRow(m_days, m_daysArrows));
    layout->addLayout(daysRow);

    auto* purgeRow = new QHBoxLayout;
    purgeRow->addWidget(m_purge);
    purgeRow->addLayout(NumberRow(m_purgeDays, m_purgeArrows, tr("days")));
    layout->addLayout(purgeRow);

    layout->addWidget(m_bubbles);

    // Mail: the default recipient of mailed items.
    auto* mail = new QFormLayout;
    auto* mailLabel = new QLabel(tr("Default &e-mail address:"));
    mailLabel->setBuddy(m_mail);
    m_mail->setPlaceholderText(tr("name@example.org"));
    mail->addRow(mailLabel, m_mail);
    layout->addLayout(mail);

    // Reminders: beside each reminder window, a notification of the desktop.
    layout->addWidget(m_notifications);
    layout->addWidget(m_autostart);

    // Escalation: what a reminder window that nobody answers sends after a while.
    auto* escalateRow = new QHBoxLayout;
    auto* escalateLabel =
        Control(new QLabel(tr("When a reminder stays &unanswered for")), 1621);
    escalateLabel->setBuddy(m_escalateAfter);
    escalateRow->addWidget(escalateLabel);
    escalateRow->addLayout(NumberRow(m_escalateAfter, m_escalateArrows, tr("minutes:")));
    layout->addLayout(escalateRow);
    auto* escalateBoxes = new QVBoxLayout;
    // Indents the two boxes under the sentence they complete: with an indicator 16 pixels wide,
    // the left margin is 32.
    escalateBoxes->setContentsMargins(style()->pixelMetric(QStyle::PM_IndicatorWidth) * 2, 0, 0, 0);
    escalateBoxes->addWidget(m_escalatePage);
    escalateBoxes->addWidget(m_escalateMail);
    layout->addLayout(escalateBoxes);
    layout->addStretch();
}

void CGeneralPage::OnInitPage() {
    const CPreferences& prefs = TheApp().Preferences();
    m_days->setText(QString::number(prefs.DaysDisplayed));
    m_purge->setChecked(prefs.AutoPurgeFlag != 0);
    m_purgeDays->setText(QString::number(prefs.AutoPurgeDays));
    m_bubbles->setChecked(prefs.BubbleDetailsFlag != 0);
    m_mail->setText(prefs.EMailAddress);
    m_notifications->setChecked(prefs.DesktopNotifications != 0);
    // Asked afresh from Autostart, as the preferences read here hold no copy of this setting.
    m_autostart->setChecked(Autostart::IsEnabled());
    m_escalatePage->setChecked(prefs.EscalateByPage != 0);
    m_escalateMail->setChecked(prefs.EscalateByMail != 0);
    m_escalateAfter->setText(QString::number(prefs.EscalateAfter));
    // Needed although the boxes are connected: setChecked emits toggled only on a change, so two
    // boxes that were unchecked and stay so would leave the minutes enabled.
    UpdateEscalation();
}

void CGeneralPage::UpdateEscalation() {
    const bool on = m_escalatePage->isChecked() || m_escalateMail->isChecked();
    // Disabling the field keeps its text, so OnOK still reads the minutes while both boxes are
    // off.
    m_escalateAfter->setEnabled(on);
    m_escalateArrows->setEnabled(on);
}

void CGeneralPage::OnOK() {
    CPreferences& prefs = TheApp().Preferences();
    // Numbers travel as the text typed; turning them into values is left to ApplyGeneralPage.
    GeneralFields fields;
    fields.daysDisplayed = m_days->text();
    fields.autoPurge = m_purge->isChecked();
    fields.autoPurgeDays = m_purgeDays->text();
    fields.bubbles = m_bubbles->isChecked();
    fields.eMailAddress = m_mail->text();
    fields.desktopNotifications = m_notifications->isChecked();
    fields.escalateByPage = m_escalatePage->isChecked();
    fields.escalateByMail = m_escalateMail->isChecked();
    fields.escalateAfter = m_escalateAfter->text();
    // Both questions compare the new fields with the old preferences, so they must come before
    // ApplyGeneralPage overwrites those.
    if (BubbleSettingChanges(prefs, fields.bubbles))
        ShowMessageId(IDS_BUBBLE_RESTART, MB_OK | MB_ICONINFORMATION);
    // The trimmed comparison keeps the message away when just the spaces around the address
    // differ, as with "a@b " over "a@b".
    if (MailSwitchChanges(prefs, fields.eMailAddress) &&
        fields.eMailAddress.trimmed() != prefs.EMailAddress.trimmed())
        ShowMessageId(IDS_MAIL_RESTART, MB_OK | MB_ICONINFORMATION);
    ApplyGeneralPage(prefs, fields);
    ApplyStartAtLogIn();
}

void CGeneralPage::ApplyStartAtLogIn() {
    const bool wanted = m_autostart->isChecked();
    // Nothing is written when the box already agrees with the system, so an OK that leaves the box
    // alone cannot fail here.
    if (wanted == Autostart::IsEnabled())
        return;
    QString error;
    if (Autostart::SetEnabled(wanted, &error))
        return;
    // The state is read again rather than set to the opposite of the wish, since a failed call
    // need not tell what it left behind.
    m_autostart->setChecked(Autostart::IsEnabled());
    ShowMessage(LoadString(IDS_AUTOSTART_FAILED).arg(Autostart::EntryPath(), error),
                MB_OK | MB_ICONEXCLAMATION);
}
