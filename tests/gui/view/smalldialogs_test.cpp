// The calendar dialog's bold days and chosen day, and the purge dialog's age field and count.
#include "guitestsupport.h"
#include "testenv.h"

#include "document/tododoc.h"
#include "model/todoitem.h"
#include "view/calendardlg.h"
#include "view/purgedlg.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextCharFormat>

#include <gtest/gtest.h>

namespace {

// Drives the calendar and purge dialogs against small lists held in memory, under a fixed local
// time. Days go in and come out as noon stamps, so one value stands for a whole day and can be
// compared directly. The calendar tests call SetDay first, then turn the page, select or press
// keys, and read the choice back with GetDay; the purge test types into the age field and watches
// the count and the button. The clock set through TestEnv outlives a test, so each test sets it
// before making its list.
CTimeStamp Noon(int year, int month, int day) {
    return CTimeStamp(year, month, day, 12, 0, 0);
}

// The status is cleared and then written as a whole, so the item carries exactly the flags passed
// in; 0 makes an open item.
void AddOn(CToDoDoc& list, CTimeStamp day, uint16_t type = ITEM_TODO, int16_t status = 0) {
    auto item = std::make_unique<CToDoItem>();
    item->m_wType = type;
    item->m_DueDate = day;
    item->m_szDescription = QStringLiteral("item");
    item->ClearStatus();
    item->m_Status = status;
    list.AddItem(std::move(item), false);
}

// Reads the format set for this one date; a date that was given none answers the default weight
// and is not bold.
bool IsBold(const QCalendarWidget& calendar, const QDate& date) {
    return calendar.dateTextFormat(date).fontWeight() == QFont::Bold;
}

TEST(CalendarDlg, OnlyDaysOfTheShownMonthWithRealItemsAreBold) {
    TestEnv::SetLocalNow(2027, 3, 10, 10, 0, 0);
    CToDoDoc list;
    AddOn(list, Noon(2027, 1, 5));
    // This item and the one on April 2 lie close to March, where a month page can show their dates
    // as well, so they must be left out by month.
    AddOn(list, Noon(2027, 2, 27));
    AddOn(list, Noon(2027, 3, 3), ITEM_APPOINTMENT);
    AddOn(list, Noon(2027, 3, 9), ITEM_TODO, STATUS_DELETED);
    AddOn(list, Noon(2027, 3, 12), ITEM_PSEUDO);
    AddOn(list, Noon(2027, 3, 17), ITEM_REMINDER);
    AddOn(list, Noon(2027, 4, 2));
    // Bit n - 1 stands for day n: March 3 sets bit 2 and March 17 sets bit 16. The deleted item on
    // the 9th and the pseudo item on the 12th set nothing.
    EXPECT_EQ(CCalendarDlg::DayMask(list, 2027, 3), (1u << 2) | (1u << 16));
    EXPECT_EQ(CCalendarDlg::DayMask(list, 2026, 1), 0u); // the same month of another year

    CCalendarDlg dlg(list);
    dlg.SetDay(Noon(2027, 3, 10));
    const QCalendarWidget& calendar = *dlg.Calendar();
    EXPECT_EQ(calendar.monthShown(), 3);
    EXPECT_TRUE(IsBold(calendar, QDate(2027, 3, 3)));
    EXPECT_TRUE(IsBold(calendar, QDate(2027, 3, 17)));
    // March 10 is the chosen day but has no item: being selected must not make a day bold.
    for (const QDate& plain : {QDate(2027, 3, 9), QDate(2027, 3, 12), QDate(2027, 3, 10),
                               QDate(2027, 2, 27), QDate(2027, 4, 2)})
        EXPECT_FALSE(IsBold(calendar, plain)) << plain.toString(Qt::ISODate).toStdString();

    // Another month shown: its days, and no longer those of March.
    dlg.Calendar()->setCurrentPage(2027, 1);
    EXPECT_TRUE(IsBold(calendar, QDate(2027, 1, 5)));
    EXPECT_FALSE(IsBold(calendar, QDate(2027, 3, 3)));

    // The chosen day at noon, and whether it moved.
    CTimeStamp day;
    // Turning the page to January did not move the selection. GetDay answers false for an unmoved
    // day but still fills in `day`.
    EXPECT_FALSE(dlg.GetDay(day));
    EXPECT_EQ(day, Noon(2027, 3, 10));
    dlg.Calendar()->setSelectedDate(QDate(2027, 1, 20));
    EXPECT_TRUE(dlg.GetDay(day));
    EXPECT_EQ(day, Noon(2027, 1, 20));
    TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
}

TEST(CalendarDlg, WithoutADayItStartsOnToday) {
    TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
    CToDoDoc list;
    CCalendarDlg dlg(list);
    // A zero stamp stands for no day. The calendar then selects today, and GetDay below answers
    // true without any click, since today differs from the zero it was given.
    dlg.SetDay(CTimeStamp(0));
    EXPECT_EQ(dlg.Calendar()->monthShown(), 12);
    CTimeStamp day;
    EXPECT_TRUE(dlg.GetDay(day));
    EXPECT_EQ(day, Noon(2026, 12, 18));
}

// Enter in the calendar's grid chooses the day the keyboard moved to, as Select does.
TEST(CalendarDlg, EnterSelectsTheFocusedDay) {
    TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
    CToDoDoc list;
    // Accepting closes the dialog, so each key gets a new one.
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        CCalendarDlg dlg(list);
        dlg.SetDay(Noon(2026, 12, 18));
        dlg.show();
        // QCalendarWidget offers no accessor for its grid, so the grid is looked up among its
        // children.
        auto* grid = dlg.Calendar()->findChild<QAbstractItemView*>();
        ASSERT_NE(grid, nullptr);
        // Right moves one day, from the 18th to the 19th, and Down one week, to the 26th.
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, enter);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_FALSE(dlg.isVisible());
        CTimeStamp day;
        EXPECT_TRUE(dlg.GetDay(day));
        EXPECT_EQ(day, Noon(2026, 12, 26));
    }
}

TEST(PurgeDlg, AgeStaysBetweenOneAnd365AndTheCountFollows) {
    TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
    CToDoDoc list;
    list.SetTitle(QStringLiteral("Work"));
    // Counting back from today's noon makes the ages whole days, 100 and 40.
    const CTimeStamp today = DateAtNoon(CTimeStamp::Now());
    AddOn(list, today - CTimeInterval(100, 0, 0, 0), ITEM_TODO, STATUS_DONE);
    AddOn(list, today - CTimeInterval(40, 0, 0, 0), ITEM_APPOINTMENT, STATUS_DONE);
    AddOn(list, today - CTimeInterval(100, 0, 0, 0), ITEM_TODO); // not Done

    CPurgeDlg dlg(30, list);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Work"));
    EXPECT_EQ(dlg.CountLabel()->text(), QStringLiteral("2 items older than"));
    EXPECT_TRUE(dlg.PurgeButton()->isEnabled());

    QSpinBox* field = dlg.DaysField();
    // Setting the text alone does not finish an edit: interpretText() first turns it into a value,
    // and only then is editingFinished sent, so its handler meets the final number.
    const auto type = [field](const char* text) {
        field->findChild<QLineEdit*>()->setText(QString::fromLatin1(text));
        field->interpretText(); // as on leaving the field
        emit field->editingFinished();
    };
    // 400 is brought down to 365, which is beyond both done items, so the count falls to 0 and
    // there is nothing to purge.
    type("400");
    EXPECT_EQ(dlg.Days(), 365);
    EXPECT_EQ(field->text(), QStringLiteral("365"));
    EXPECT_EQ(dlg.CountLabel()->text(), QStringLiteral("0 items older than"));
    EXPECT_FALSE(dlg.PurgeButton()->isEnabled());
    field->stepUp();
    EXPECT_EQ(dlg.Days(), 365);
    type("999"); // the value does not change, the text must still
    EXPECT_EQ(field->text(), QStringLiteral("365"));

    type("0");
    EXPECT_EQ(dlg.Days(), 1);
    EXPECT_EQ(field->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg.CountLabel()->text(), QStringLiteral("2 items older than"));
    field->stepDown();
    EXPECT_EQ(dlg.Days(), 1);

    // 50 lies between the two ages, so only the item of 100 days is counted.
    type("50");
    EXPECT_EQ(dlg.CountLabel()->text(), QStringLiteral("1 items older than"));
    EXPECT_TRUE(dlg.PurgeButton()->isEnabled());
    type(""); // no number counts as 0
    EXPECT_EQ(dlg.Days(), 1);
    EXPECT_EQ(dlg.CountLabel()->text(), QStringLiteral("2 items older than"));
}

} // namespace
