/*
 * Edits how often an item occurs: the chosen frequency shows its own panel of fields, with a start
 * and an end date below. OnInitPage fills the panels from the sheet's copy of the item.
 * OnKillActive turns the fields of the chosen frequency into a rule and applies it to that copy,
 * and OnOK passes item and copy to ApplyRecurringPage. OnOK does not read the controls, so
 * OnKillActive has to run first for the latest edits to count. Number fields are checked by
 * eventFilter when they lose the focus.
 */
#include "dialogs/recurringpage.h"

#include "app/todoapp.h"
#include "app/userinterface.h"
#include "dialogs/edititempage_p.h"
#include "dialogs/edititemsheet.h"
#include "document/tododoc.h"
#include "model/itemeditrules.h"
#include "model/todoitem.h"
#include "resources/stringtable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ItemEdit;
using namespace EditItemPages;

CRecurringPage::CRecurringPage(CEditItemSheet& sheet)
    : CEditItemPage(sheet, 118), m_frequency(new QButtonGroup(this)) {
    auto* layout = new QHBoxLayout(this);
    auto* occurs = new QGroupBox(tr("This occurs"));
    auto* occursLayout = new QVBoxLayout(occurs);
    const QString names[] = {tr("&Once"), tr("&Daily"), tr("&Weekly"), tr("&Monthly"),
                             tr("&Yearly")};
    // The group id f is the frequency itself, which Frequency() returns and OnKillActive casts to
    // the enum, so the order of the names matters. Weekly has group id 2 and control id 1304.
    for (int f = 0; f < 5; ++f) {
        auto* radio = Control(new QRadioButton(names[f]), 1302 + f);
        m_frequency->addButton(radio, f);
        occursLayout->addWidget(radio);
    }
    occursLayout->addStretch();
    layout->addWidget(occurs);

    auto* right = new QVBoxLayout;
    layout->addLayout(right, 1);
    m_noSetDate = Control(new QCheckBox(tr("No Set Date")), 1311);
    right->addWidget(m_noSetDate);

    // AddNumber hands back the arrows of each new field through this one variable, so they have to
    // be put into a layout before the next call replaces them.
    CSpinArrows* arrows = nullptr;
    // Daily
    m_daily = new QWidget;
    {
        auto* h = new QHBoxLayout(m_daily);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(Control(new QLabel(tr("Every")), 1321));
        m_dailyCount = AddNumber(m_daily, 1322, 1323, MaxDays, &arrows);
        h->addWidget(m_dailyCount);
        h->addWidget(arrows);
        h->addWidget(Control(new QLabel(tr("day(s)")), 1324));
        h->addStretch();
    }
    right->addWidget(m_daily);
    // Weekly
    m_weekly = new QWidget;
    {
        auto* g = new QGridLayout(m_weekly);
        g->setContentsMargins(0, 0, 0, 0);
        auto* h = new QHBoxLayout;
        h->addWidget(Control(new QLabel(tr("Every")), 1331));
        m_weeklyCount = AddNumber(m_weekly, 1332, 1333, MaxWeeks, &arrows);
        h->addWidget(m_weeklyCount);
        h->addWidget(arrows);
        h->addWidget(Control(new QLabel(tr("week(s) on")), 1334));
        h->addStretch();
        g->addLayout(h, 0, 0, 1, 7);
        const QStringList days = WeekdayNames();
        // d is the index of the name, of the check box and of the bit in the rule's weekday mask,
        // so the three have to stay in the same order.
        for (int d = 0; d < 7; ++d) {
            m_weekdays[d] = Control(new QCheckBox(days.value(d)), 1336 + d);
            // Four boxes to a row, below the count in row 0: day 3 goes to row 1, column 3, and
            // day 5 to row 2, column 1.
            g->addWidget(m_weekdays[d], 1 + d / 4, d % 4);
        }
    }
    right->addWidget(m_weekly);
    // Monthly
    m_monthly = new QWidget;
    {
        auto* g = new QGridLayout(m_monthly);
        g->setContentsMargins(0, 0, 0, 0);
        // Makes the two buttons exclude each other, independently of the frequency buttons, which
        // have their own group.
        auto* group = new QButtonGroup(m_monthly);
        m_monthlyOnDay = Control(new QRadioButton(tr("On day")), 1351);
        m_monthlyOnThe = Control(new QRadioButton(tr("On the")), 1352);
        group->addButton(m_monthlyOnDay);
        group->addButton(m_monthlyOnThe);
        auto* first = new QHBoxLayout;
        first->addWidget(m_monthlyOnDay);
        m_monthlyDay = AddNumber(m_monthly, 1353, 1354, MaxDayOfMonth, &arrows);
        first->addWidget(m_monthlyDay);
        first->addWidget(arrows);
        first->addWidget(Control(new QLabel(tr("of every")), 1355));
        // Each of the two choices has its own month count; OnKillActive reads the one beside the
        // checked button.
        m_monthlyMonths1 = AddNumber(m_monthly, 1356, 1357, MaxMonths, &arrows);
        first->addWidget(m_monthlyMonths1);
        first->addWidget(arrows);
        first->addWidget(Control(new QLabel(tr("month(s)")), 1358));
        first->addStretch();
        g->addLayout(first, 0, 0);
        auto* second = new QHBoxLayout;
        second->addWidget(m_monthlyOnThe);
        m_monthlyOrdinal = ListBox(1361, ListEntries(IDS_ORDINALS));
        m_monthlyWeekday = ListBox(1362, WeekdayNames());
        second->addWidget(m_monthlyOrdinal);
        second->addWidget(m_monthlyWeekday);
        second->addWidget(Control(new QLabel(tr("of every")), 1363));
        m_monthlyMonths2 = AddNumber(m_monthly, 1364, 1365, MaxMonths, &arrows);
        second->addWidget(m_monthlyMonths2);
        second->addWidget(arrows);
        second->addWidget(Control(new QLabel(tr("month(s)")), 1366));
        second->addStretch();
        g->addLayout(second, 1, 0);
    }
    right->addWidget(m_monthly);
    // Yearly
    m_yearly = new QWidget;
    {
        auto* g = new QGridLayout(m_yearly);
        g->setContentsMargins(0, 0, 0, 0);
        auto* group = new QButtonGroup(m_yearly);
        m_yearlyOn = Control(new QRadioButton(tr("On")), 1371);
        m_yearlyOnThe = Control(new QRadioButton(tr("On the")), 1372);
        group->addButton(m_yearlyOn);
        group->addButton(m_yearlyOnThe);
        auto* first = new QHBoxLayout;
        first->addWidget(m_yearlyOn);
        // The row in the list, counted from 0, is what the rule stores as its month.
        m_yearlyMonth1 = ListBox(1373, MonthNames());
        first->addWidget(m_yearlyMonth1);
        m_yearlyDay = AddNumber(m_yearly, 1374, 1375, MaxDayOfMonth, &arrows);
        first->addWidget(m_yearlyDay);
        first->addWidget(arrows);
        first->addStretch();
        g->addLayout(first, 0, 0);
        auto* second = new QHBoxLayout;
        second->addWidget(m_yearlyOnThe);
        m_yearlyOrdinal = ListBox(1381, ListEntries(IDS_ORDINALS));
        m_yearlyWeekday = ListBox(1382, WeekdayNames());
        m_yearlyMonth2 = ListBox(1384, MonthNames());
        second->addWidget(m_yearlyOrdinal);
        second->addWidget(m_yearlyWeekday);
        second->addWidget(Control(new QLabel(tr("of")), 1383));
        second->addWidget(m_yearlyMonth2);
        second->addStretch();
        g->addLayout(second, 1, 0);
    }
    right->addWidget(m_yearly);

    auto* duration = Control(new QGroupBox(tr("Duration")), 1391);
    auto* d = new QHBoxLayout(duration);
    auto* startLabel = Control(new QLabel(tr("&Effective")), 1392);
    m_start = Control(new QLineEdit, 1393);
    startLabel->setBuddy(m_start);
    auto* startCalendar = CalendarButton(1394);
    auto* endLabel = Control(new QLabel(tr("&until")), 1395);
    m_end = Control(new QLineEdit, 1396);
    endLabel->setBuddy(m_end);
    auto* endCalendar = CalendarButton(1397);
    // The casts give the list a single element type, which the range-based loop needs to deduce
    // it.
    for (QWidget* w : {static_cast<QWidget*>(startLabel), static_cast<QWidget*>(m_start),
                       static_cast<QWidget*>(startCalendar), static_cast<QWidget*>(endLabel),
                       static_cast<QWidget*>(m_end), static_cast<QWidget*>(endCalendar)})
        d->addWidget(w);
    // Takes up the spare height, so the duration box stays at the bottom whichever panel is shown.
    right->addStretch();
    right->addWidget(duration);

    // idClicked reports clicks by the user, not setChecked, so OnInitPage has to call OnFrequency
    // itself.
    connect(m_frequency, &QButtonGroup::idClicked, this, [this] { OnFrequency(); });
    connect(startCalendar, &QToolButton::clicked, this, [this] { OnCalendar(m_start); });
    connect(endCalendar, &QToolButton::clicked, this, [this] { OnCalendar(m_end); });
}

// Creates a number field with its arrows, installs the focus check and records the upper limit for
// it. The arrows go through StepWrapped with that limit, while a typed number stays as it is until
// eventFilter checks it. The caller has to place both widgets in a layout.
QLineEdit* CRecurringPage::AddNumber(QWidget* parent, int id, int arrowsId, unsigned max,
                                     CSpinArrows** arrows) {
    QLineEdit* field = NumberEdit(id, 3);
    field->setParent(parent);
    field->installEventFilter(this);
    *arrows = new CSpinArrows(arrowsId, parent);
    connect(*arrows, &CSpinArrows::stepped, this, [field, max](bool up) {
        field->setText(QString::number(StepWrapped(ReadNumber(field->text()), max, up)));
        // With the focus in the field, leaving it later triggers the range check.
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
    });
    m_numbers.push_back({field, max});
    return field;
}

QRadioButton* CRecurringPage::FrequencyButton(int frequency) const {
    return qobject_cast<QRadioButton*>(m_frequency->button(frequency));
}

int CRecurringPage::Frequency() const {
    // checkedId is -1 while no button is checked; that counts as 0, Once.
    return std::max(0, m_frequency->checkedId());
}

void CRecurringPage::OnInitPage() {
    const CToDoItem& copy = m_sheet.Copy();
    // Supplies values for each panel, not just that of the current frequency, so a panel is
    // already filled when the user switches to it.
    const RecurringDefaults d = RecurringOpening(copy);
    m_dailyCount->setText(QString::number(d.daily.count));
    m_weeklyCount->setText(QString::number(d.weekly.count));
    // Bit k stands for weekday k: a mask of 34 (binary 100010) checks boxes 1 and 5.
    for (int k = 0; k < 7; ++k)
        m_weekdays[k]->setChecked((d.weekly.weekdays >> k) & 1);
    m_monthlyDay->setText(QString::number(d.monthlyDay.day));
    m_monthlyMonths1->setText(QString::number(d.monthlyDay.count));
    m_monthlyOrdinal->setCurrentIndex(int(d.monthlyWeekday.ordinal));
    m_monthlyWeekday->setCurrentIndex(int(d.monthlyWeekday.weekday));
    m_monthlyMonths2->setText(QString::number(d.monthlyWeekday.count));
    (d.monthlyOnWeekday ? m_monthlyOnThe : m_monthlyOnDay)->setChecked(true);
    m_yearlyMonth1->setCurrentIndex(int(d.yearlyDay.month));
    m_yearlyDay->setText(QString::number(d.yearlyDay.day));
    m_yearlyOrdinal->setCurrentIndex(int(d.yearlyWeekday.ordinal));
    m_yearlyWeekday->setCurrentIndex(int(d.yearlyWeekday.weekday));
    m_yearlyMonth2->setCurrentIndex(int(d.yearlyWeekday.month));
    (d.yearlyOnWeekday ? m_yearlyOnThe : m_yearlyOn)->setChecked(true);
    m_start->setText(Intl().FormatShortDate(d.start));
    m_end->setText(Intl().FormatShortDate(d.end));
    m_noSetDate->setChecked(d.noSetDate);
    m_frequency->button(d.frequency)->setChecked(true);
    // Needed because checking the button in code does not emit idClicked; without it the panels
    // would not match the frequency.
    OnFrequency();
}

void CRecurringPage::OnFrequency() {
    const int f = Frequency();
    // Offered just for a to-do item that occurs once. OnKillActive passes on the state of the box
    // whether or not it is shown.
    Show(m_noSetDate, f == Once && m_sheet.Copy().m_wType == ITEM_TODO);
    Show(m_daily, f == Daily);
    Show(m_weekly, f == Weekly);
    Show(m_monthly, f == Monthly);
    Show(m_yearly, f == Yearly);
}

void CRecurringPage::OnCalendar(QLineEdit* field) {
    CTimeStamp day = Intl().ParseDate(field->text());
    // Raises a negative result to 0, the lowest day the dialog is opened with.
    if (day <= CTimeStamp(0))
        day = CTimeStamp(0);
    // `day` carries the starting day in and the chosen day out. When the dialog answers false, the
    // text in the field stays as it was.
    if (TheApp().UserInterface().RunCalendarDialog(m_sheet.List(), day))
        field->setText(Intl().FormatShortDate(day));
}

// Checks a registered number field when it loses the focus. A number out of range is reported and
// the focus goes back to the field, but the text is left for the user to correct.
bool CRecurringPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        for (const NumberField& n : m_numbers) {
            // A disabled field is not checked, so the user is not sent back to a field that cannot
            // be edited.
            if (n.field != watched || !n.field->isEnabled())
                continue;
            if (!InRange(n.field->text(), n.max)) {
                QLineEdit* field = n.field;
                // Queued, so the message opens after the current focus change has finished; a
                // modal box inside the FocusOut event would interrupt it, and the widget gaining
                // the focus could take it back from the field. The lambda copies the field pointer
                // and the limit because it runs after the loop has ended. With `this` as context,
                // the call is dropped if the page is destroyed first.
                QMetaObject::invokeMethod(
                    this,
                    [field, max = n.max] {
                        ShowMessage(LoadString(IDS_OUT_OF_RANGE).arg(max),
                                    MB_OK | MB_ICONEXCLAMATION);
                        field->setFocus(Qt::OtherFocusReason);
                    },
                    Qt::QueuedConnection);
            }
        }
    }
    return CEditItemPage::eventFilter(watched, event);
}

// Builds a rule from the panel of the chosen frequency and applies it to the sheet's copy. The
// item itself is left to OnOK.
void CRecurringPage::OnKillActive() {
    RecurringFields fields;
    fields.frequency = static_cast<ItemEdit::Frequency>(Frequency());
    fields.noSetDate = m_noSetDate->isChecked();
    fields.startText = m_start->text();
    fields.endText = m_end->text();
    CRecurrenceRule& rule = fields.rule;
    // Keeps the low 16 bits of the number: 65537 would become 1.
    const auto number = [](const QLineEdit* e) { return ReadNumber(e->text()) & 0xFFFF; };
    switch (fields.frequency) {
    // Once has no rule to describe, so `rule` stays as constructed.
    case Once:
        break;
    case Daily:
        rule.frequency = CRecurrenceRule::Daily;
        rule.count = number(m_dailyCount);
        break;
    case Weekly:
        rule.frequency = CRecurrenceRule::Weekly;
        rule.count = number(m_weeklyCount);
        // The reverse of the loop in OnInitPage: boxes 0 and 3 give 1 + 8 = 9.
        for (int k = 0; k < 7; ++k)
            if (m_weekdays[k]->isChecked())
                rule.weekdays |= 1u << k;
        break;
    case Monthly:
        rule.frequency = CRecurrenceRule::Monthly;
        // Just the fields beside the checked button are copied; those of the other choice keep
        // their initial values in the rule.
        rule.onWeekday = m_monthlyOnThe->isChecked();
        if (rule.onWeekday) {
            rule.ordinal = unsigned(m_monthlyOrdinal->currentIndex());
            rule.weekday = unsigned(m_monthlyWeekday->currentIndex());
            rule.count = number(m_monthlyMonths2);
        } else {
            rule.day = number(m_monthlyDay);
            rule.count = number(m_monthlyMonths1);
        }
        break;
    case Yearly:
        rule.frequency = CRecurrenceRule::Yearly;
        rule.onWeekday = m_yearlyOnThe->isChecked();
        if (rule.onWeekday) {
            rule.ordinal = unsigned(m_yearlyOrdinal->currentIndex());
            rule.weekday = unsigned(m_yearlyWeekday->currentIndex());
            rule.month = unsigned(m_yearlyMonth2->currentIndex());
        } else {
            rule.month = unsigned(m_yearlyMonth1->currentIndex());
            rule.day = number(m_yearlyDay);
        }
        break;
    }
    CTimeStamp start, end;
    // The due date comes from the item, not from the copy being changed. `start` and `end` are
    // filled in by the call.
    ApplyRecurringToCopy(m_sheet.Copy(), m_sheet.Item().m_DueDate, fields, Intl(), Today(), start,
                         end);
    // Shows the range that came out of the call, which need not be the typed text. For Once the
    // fields are left as typed.
    if (fields.frequency != Once) {
        m_start->setText(Intl().FormatShortDate(start));
        m_end->setText(Intl().FormatShortDate(end));
    }
}

// Works from the copy as OnKillActive left it.
void CRecurringPage::OnOK() {
    ApplyRecurringPage(m_sheet.Item(), m_sheet.Copy());
}
