#pragma once

#include "dialogs/preferencespage.h"

class QCheckBox;
class QLineEdit;

// General (140): the days the tree shows, the automatic purge, the item bubbles and the default
// address of mailed items, the desktop notifications beside reminder windows.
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

protected:
    void OnInitPage() override;

private:
    void setupLayout();
    // Writes or removes the autostart entry; a failure is told and the box shows what is.
    void ApplyStartAtLogIn();

    QLineEdit* m_days;
    CSpinArrows* m_daysArrows;
    QCheckBox* m_purge;
    QLineEdit* m_purgeDays;
    CSpinArrows* m_purgeArrows;
    QCheckBox* m_bubbles;
    QLineEdit* m_mail;
    QCheckBox* m_notifications;
    QCheckBox* m_autostart;
};
