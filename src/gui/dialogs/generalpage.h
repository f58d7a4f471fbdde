#pragma once

#include "dialogs/preferencespage.h"

class QCheckBox;
class QLineEdit;

// General (140): the days the tree shows, the automatic purge, the item bubbles and the default
// address of mailed items, the desktop notifications beside reminder windows, the start at
// log-in, and what a reminder window left unanswered sends (its page, a mail of its item).
class CGeneralPage : public CPreferencesPage {
    Q_OBJECT
public:
    CGeneralPage();
    void OnOK() override;
    QLineEdit* DaysDisplayed() const { return m_days; }
    CSpinArrows* DaysArrows() const { return m_daysArrows; }
    QCheckBox* AutoPurge() const { return m_purge; }
    QLineEdit* AutoPurgeDays() const { return m_purgeDays; }
    QCheckBox* Bubbles() const { return m_bubbles; }
    QLineEdit* EMailAddress() const { return m_mail; }
    QCheckBox* DesktopNotifications() const { return m_notifications; }
    QCheckBox* StartAtLogIn() const { return m_autostart; }
    QCheckBox* EscalateByPage() const { return m_escalatePage; }
    QCheckBox* EscalateByMail() const { return m_escalateMail; }
    QLineEdit* EscalateAfter() const { return m_escalateAfter; }
    CSpinArrows* EscalateArrows() const { return m_escalateArrows; }

protected:
    void OnInitPage() override;

private:
    void setupLayout();
    // Writes or removes the autostart entry; a failure is told and the box shows what is.
    void ApplyStartAtLogIn();
    // The minutes count only while one of the two boxes is checked.
    void UpdateEscalation();

    QLineEdit* m_days;
    CSpinArrows* m_daysArrows;
    QCheckBox* m_purge;
    QLineEdit* m_purgeDays;
    CSpinArrows* m_purgeArrows;
    QCheckBox* m_bubbles;
    QLineEdit* m_mail;
    QCheckBox* m_notifications;
    QCheckBox* m_autostart;
    QLineEdit* m_escalateAfter;
    CSpinArrows* m_escalateArrows;
    QCheckBox* m_escalatePage;
    QCheckBox* m_escalateMail;
};
