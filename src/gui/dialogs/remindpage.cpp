/*
 * Edits an item's reminder: whether it pops up, how long beforehand, and whether it also goes to a
 * pager. OnInitPage loads the fields from the sheet's Copy(), while OnOK writes them to its
 * Item(). OnSetActive renews what depends on the item's kind and the pager ID, and UpdateEnabling
 * then decides which controls can be used.
 */
#include "dialogs/remindpage.h"

#include "app/todoapp.h"
#include "dialogs/edititempage_p.h"
#include "dialogs/edititemsheet.h"
#include "model/itemeditrules.h"
#include "model/todoitem.h"
#include "resources/stringtable.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace ItemEdit;
using namespace EditItemPages;

CRemindPage::CRemindPage(CEditItemSheet& sheet)
    : CEditItemPage(sheet, 117), m_remind(Control(new QCheckBox(tr("Popup &Reminder")), 1250)),
      m_lead(NumberEdit(1251, 3)), m_leadArrows(new CSpinArrows(1252)),
      m_unit(Control(new QLabel, 1253)),
      m_byPage(Control(new QCheckBox(tr("Send to &Pager")), 1254)),
      m_defaultPager(Control(new QCheckBox(tr("&Default or:")), 1255)),
      m_pagerId(Control(new QLineEdit, 1257)) {
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_remind, 0, 0, 1, 3);
    auto* leadRow = new QHBoxLayout;
    leadRow->addWidget(m_lead);
    leadRow->addWidget(m_leadArrows);
    leadRow->addWidget(m_unit);
    leadRow->addStretch();
    layout->addLayout(leadRow, 1, 0, 1, 3);
    layout->addWidget(m_byPage, 2, 0, 1, 3);
    layout->addWidget(m_defaultPager, 3, 0);
    auto* idLabel = new QLabel(tr("Pager &ID:"));
    idLabel->setBuddy(m_pagerId);
    layout->addWidget(idLabel, 3, 1);
    layout->addWidget(m_pagerId, 3, 2);
    layout->setRowStretch(4, 1);

    // The signal clicked comes from the user's clicks, not from setChecked, so code that sets the
    // boxes must call UpdateEnabling itself, as OnSetActive does.
    for (QCheckBox* box : {m_remind, m_byPage, m_defaultPager})
        connect(box, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });
    m_lead->installEventFilter(this);
    connect(m_leadArrows, &CSpinArrows::stepped, this, [this](bool up) {
        // The step starts from the clamped text and stays within 0 to 365: 364 goes up to 365 and
        // stops there. As lead is unsigned, the test against 0 also keeps a step down from
        // wrapping to a huge number.
        unsigned lead = ClampLead(m_lead->text());
        if (up && lead < 365)
            ++lead;
        else if (!up && lead > 0)
            --lead;
        m_lead->setText(QString::number(lead));
        m_lead->setFocus(Qt::TabFocusReason);
        m_lead->selectAll();
    });
}

void CRemindPage::OnInitPage() {
    CToDoItem& copy = m_sheet.Copy();
    // GetReminder answers whether a reminder is set and hands the lead back through its argument,
    // so it must run before the lead is shown.
    unsigned lead = 0;
    m_remind->setChecked(copy.GetReminder(lead) != 0);
    m_lead->setText(QString::number(lead));
    m_byPage->setChecked(copy.m_fRemindByPage != 0);
    m_pagerId->setText(copy.PagerID());
}

void CRemindPage::OnSetActive() {
    // The default pager is not loaded as a value of its own: an empty pager ID stands for it.
    m_defaultPager->setChecked(m_pagerId->text().isEmpty());
    const uint16_t kind = m_sheet.Copy().m_wType;
    const bool inDays = kind == ITEM_TODO || kind == ITEM_REMINDER;
    m_unit->setText(LoadString(inDays ? IDS_DAYS : IDS_MINUTES) + LoadString(IDS_BEFOREHAND));
    UpdateEnabling();
}

void CRemindPage::UpdateEnabling() {
    // Each step builds on the one before, so the order matters: the default box asks whether the
    // pager box was just enabled, and the ID asks the same of the default box. With the reminder
    // off, all of them are disabled but keep their checks and text.
    const bool remind = m_remind->isChecked();
    m_lead->setEnabled(remind);
    m_leadArrows->setEnabled(remind);
    m_byPage->setEnabled(remind && TheApp().Preferences().Enabled != 0);
    m_defaultPager->setEnabled(m_byPage->isEnabled() && m_byPage->isChecked());
    m_pagerId->setEnabled(m_defaultPager->isEnabled() && !m_defaultPager->isChecked());
}

bool CRemindPage::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on after the clamping, so the field still does its own work on losing
    // the focus.
    if (watched == m_lead && event->type() == QEvent::FocusOut)
        m_lead->setText(QString::number(ClampLead(m_lead->text())));
    return CEditItemPage::eventFilter(watched, event);
}

void CRemindPage::OnOK() {
    RemindFields fields;
    fields.remind = m_remind->isChecked();
    // Clamped again, so that the value does not depend on the field having lost the focus before
    // OK.
    fields.lead = ClampLead(m_lead->text());
    fields.byPage = m_byPage->isChecked();
    fields.defaultPager = m_defaultPager->isChecked();
    fields.pagerId = m_pagerId->text();
    ApplyRemindPage(m_sheet.Item(), fields);
}
