/*
 * Declares an item-editor page that keeps plain pointers to its controls and hands them out
 * through read-only accessors, while the base class drives it through the overridden hooks.
 */
#pragma once

#include "dialogs/edititempage.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// Remind (117): the popup reminder with its lead, and the pager.
class CRemindPage : public CEditItemPage {
    Q_OBJECT
public:
    explicit CRemindPage(CEditItemSheet& sheet);
    void OnOK() override;
    QCheckBox* Remind() const { return m_remind; }
    QLineEdit* Lead() const { return m_lead; }
    QLabel* Unit() const { return m_unit; }
    QCheckBox* ByPage() const { return m_byPage; }
    QCheckBox* DefaultPager() const { return m_defaultPager; }
    QLineEdit* PagerId() const { return m_pagerId; }

protected:
    void OnInitPage() override;
    void OnSetActive() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateEnabling();

    QCheckBox* m_remind;
    QLineEdit* m_lead;
    // The arrows have no accessor, unlike the other controls, so callers outside reach the lead
    // only through its edit field.
    CSpinArrows* m_leadArrows;
    QLabel* m_unit;
    QCheckBox* m_byPage;
    QCheckBox* m_defaultPager;
    QLineEdit* m_pagerId;
};
