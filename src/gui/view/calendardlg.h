#pragma once

#include "dialogs/dialogbase.h"

// moc cannot read the C++20 standard headers behind the core's time values.
#ifndef Q_MOC_RUN
#include "model/timestamp.h"
#endif

#include <QDate>

#include <cstdint>

class CToDoDoc;
class QCalendarWidget;
class QPushButton;

// The calendar: one month with week numbers, the days that hold items of the list in bold.
// Select (OK) and Cancel; a double click on the dialog's own surface selects too.
class CCalendarDlg : public CDialogBase {
    Q_OBJECT
public:
    explicit CCalendarDlg(CToDoDoc& list, QWidget* parent = nullptr);

    // The day to start on (a noon timestamp; 0 leaves the calendar on today).
    void SetDay(CTimeStamp day);
    // The selected day at noon in `day`; answers whether it differs from the day given to
    // SetDay.
    bool GetDay(CTimeStamp& day) const;

    // The days of `month` (1..12) of `year` on which `list` holds an item that is neither a
    // placeholder nor Deleted: bit (day - 1) for each.
    static uint32_t DayMask(const CToDoDoc& list, int year, int month);

    QCalendarWidget* Calendar() const { return m_calendar; }
    QPushButton* SelectButton() const { return m_select; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Enter in the calendar selects the focused day, as Select does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowBoldDays(int year, int month);

    CToDoDoc& m_list;
    QCalendarWidget* m_calendar = nullptr;
    QPushButton* m_select = nullptr;
    CTimeStamp m_initial;
    QDate m_selected;
};
