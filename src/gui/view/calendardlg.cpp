/*
 * Lets the user pick one day from a month view. SetDay supplies the starting day before the dialog
 * runs, and GetDay reads the choice afterwards and compares it with that start. In between,
 * m_selected follows the calendar's selection through a signal, and each page change runs
 * ShowBoldDays, which asks DayMask for the days to mark. The list is held by reference, so it must
 * outlive the dialog.
 */
#include "view/calendardlg.h"

#include "document/tododoc.h"
#include "model/todoitem.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {

constexpr unsigned kTemplateId = 152;
constexpr int kCalendarId = 2301;

QDate DateOf(CTimeStamp day) {
    return QDate(day.GetYear(), day.GetMonth(), day.GetDay());
}

} // namespace

CCalendarDlg::CCalendarDlg(CToDoDoc& list, QWidget* parent)
    : CDialogBase(kTemplateId, parent), m_list(list) {
    setWindowTitle(tr("Kalvory Calendar"));

    m_calendar = new QCalendarWidget(this);
    SetControlId(m_calendar, kCalendarId);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    // The days the list's dates can hold.
    m_calendar->setDateRange(QDate(1970, 2, 1), QDate(2036, 12, 31));
    // Today by the program's clock, until a day is given or chosen.
    m_calendar->setSelectedDate(DateOf(Today()));
    // Copied by hand because the signal that keeps m_selected current is connected only on the
    // next line.
    m_selected = m_calendar->selectedDate();
    connect(m_calendar, &QCalendarWidget::selectionChanged, this,
            [this] { m_selected = m_calendar->selectedDate(); });
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, &CCalendarDlg::ShowBoldDays);
    // The calendar's day grid takes Enter for itself; it reaches the dialog through this filter.
    if (auto* days = m_calendar->findChild<QAbstractItemView*>())
        days->installEventFilter(this);

    auto* buttons = new QDialogButtonBox(this);
    m_select = buttons->addButton(tr("&Select"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    SetControlId(m_select, 1);
    SetControlId(cancel, 2);
    m_select->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The page signal reports later changes only, so the first month is marked here.
    ShowBoldDays(m_calendar->yearShown(), m_calendar->monthShown());
}

void CCalendarDlg::SetDay(CTimeStamp day) {
    // Kept even when it is 0: GetDay then reports a change for whatever day is selected, today
    // included.
    m_initial = day;
    if (day == CTimeStamp(0))
        return;
    const QDate date = DateOf(day);
    m_calendar->setSelectedDate(date);
    m_calendar->setCurrentPage(date.year(), date.month());
    // Read back from the calendar instead of taken from `date`, since the calendar keeps its
    // selection within the date range set in the constructor.
    m_selected = m_calendar->selectedDate();
}

bool CCalendarDlg::GetDay(CTimeStamp& day) const {
    const QDate date = m_selected.isValid() ? m_selected : m_calendar->selectedDate();
    // Built at noon, the form SetDay expects, so that an unchanged day compares equal to
    // m_initial.
    day = DateAtNoon(CTimeStamp(date.year(), date.month(), date.day(), 12, 0, 0));
    return day != m_initial;
}

uint32_t CCalendarDlg::DayMask(const CToDoDoc& list, int year, int month) {
    uint32_t mask = 0;
    // Months are numbered in one running count so that a single comparison works across years:
    // December 2024 is 24300 and January 2025 is 24301.
    const int shown = year * 12 + month;
    // The master list is in date order: the walk ends at the first item of a later month.
    for (int i = 0; i < list.GetCount(); ++i) {
        const CToDoItem& item = *list.GetItem(i);
        const CTimeStamp day = item.GetNoonDate();
        const int itemMonth = day.GetYear() * 12 + day.GetMonth();
        if (itemMonth > shown)
            break;
        if (itemMonth != shown || item.IsPseudo() || item.IsDeleted())
            continue;
        // Day 1 sets bit 0 and day 31 sets bit 30, so a month fits in 32 bits. Further items on
        // the same day set the same bit again.
        mask |= 1u << (day.GetDay() - 1);
    }
    return mask;
}

// The null date passed first clears the formats of all dates; without it the bold days of the page
// shown before would stay bold.
void CCalendarDlg::ShowBoldDays(int year, int month) {
    // Only the month shown: the days of its neighbours in the same view are never bold.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    const uint32_t mask = DayMask(m_list, year, month);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (int day = 1; day <= 31; ++day)
        if (mask & (1u << (day - 1)))
            m_calendar->setDateTextFormat(QDate(year, month, day), bold);
}

bool CCalendarDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Takes the day directly from the calendar before closing, so GetDay returns the day
            // that was current when Enter was pressed. Returning true keeps the key from the day
            // grid.
            m_selected = m_calendar->selectedDate();
            accept();
            return true;
        }
    }
    return CDialogBase::eventFilter(watched, event);
}

void CCalendarDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only what reaches the dialog itself: outside its controls.
    event->accept();
    accept();
}
