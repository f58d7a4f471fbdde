// The item editor's rules without windows: the Item page's OK step, the time coupling and
// arrows, the past-date question, keywords, and the recurrence that the Recurring page writes.
#include "model/itemeditrules.h"

#include "model/intlsettings.h"
#include "model/todoitem.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

using namespace ItemEdit;

// Days are compared as whole stamps, and ReadDate gives a typed day at 12:00, so expected days are
// built at that hour.
CTimeStamp Noon(int y, int m, int d) {
    return CTimeStamp(y, m, d, 12, 0, 0);
}
CTimeInterval Hm(int h, int mi) {
    return CTimeInterval(0, h, mi, 0);
}

class ItemEditRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Today(), the overdue days and the past checks rest on this clock: 15 December is 3 days
        // overdue, 9:30 has passed and 10:30 has not.
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
        // The month comes first, so 12/1/2026 is read as 1 December, before today, and not as 12
        // January.
        TestEnv::WriteSettings("[intl]\nsShortDate=M/d/yyyy\n");
        TestEnv::UI().messages.clear();
    }
    const CIntlSettings& Intl() { return TestEnv::App().Intl(); }
};

TEST_F(ItemEditRulesTest, ItemPageOkStep) {
    // An undated ToDo Item: today, undated, 12:00, nothing overdue.
    {
        CToDoItem item;
        item.m_DueDate = Noon(2026, 12, 18);
        item.m_Status = STATUS_UPCOMING;
        // ReadDate writes the new date to the copy while the item keeps the old one; ApplyItemPage
        // gets both and so can tell whether the day moved.
        CToDoItem copy(item);
        EXPECT_EQ(ReadDate(copy, QString(), Intl()), DateState::Undated);
        EXPECT_EQ(copy.m_DueDate, CTimeStamp(0));
        const bool moved =
            ApplyItemPage(item, copy, {ITEM_TODO, Hm(9, 0), Hm(1, 0), QStringLiteral("a"), 2});
        EXPECT_FALSE(moved);
        EXPECT_TRUE(item.IsUndated());
        EXPECT_FALSE(item.IsOverdue());
        // The zero date stays in the copy. The item itself gets today's date plus the undated
        // mark, and since it was on 18 December already, the day has not moved.
        EXPECT_EQ(item.m_DueDate, Today());
        EXPECT_EQ(item.m_DueTime, Hm(12, 0));
        EXPECT_EQ(item.m_wPriority, 2);
    }
    // An Appointment that becomes a ToDo Item dated in the past: 12:00, overdue by its days,
    // status cleared and the day counted as moved.
    {
        CToDoItem item;
        item.m_wType = ITEM_APPOINTMENT;
        item.m_DueDate = Noon(2026, 12, 20);
        item.m_DueTime = Hm(15, 30);
        item.m_Status = STATUS_UPCOMING;
        CToDoItem copy(item);
        EXPECT_EQ(ReadDate(copy, QStringLiteral("12/15/2026"), Intl()), DateState::Dated);
        EXPECT_TRUE(
            ApplyItemPage(item, copy, {ITEM_TODO, Hm(15, 30), Hm(1, 0), QStringLiteral("b"), 0}));
        EXPECT_EQ(item.m_DueDate, Noon(2026, 12, 15));
        EXPECT_EQ(item.m_DueTime, Hm(12, 0));
        // Compared as a whole value: STATUS_UPCOMING must be gone, not merely joined by the
        // overdue bit. The days are 18 - 15 = 3.
        EXPECT_EQ(item.m_Status, STATUS_OVERDUE);
        EXPECT_EQ(item.m_wOverdueDays, 3);
    }
    // An Application keeps one minute; a moved start clears the status.
    {
        CToDoItem item;
        item.m_wType = ITEM_APPLICATION;
        item.m_DueDate = Noon(2026, 12, 20);
        item.m_DueTime = Hm(8, 0);
        item.m_Status = STATUS_UPCOMING;
        CToDoItem copy(item);
        ASSERT_EQ(ReadDate(copy, QStringLiteral("12/20/2026"), Intl()), DateState::Dated);
        // The result speaks of the day only. The start moves from 8:00 to 8:05 on the same date,
        // so it is false although the status is cleared. The two hours passed in are replaced by
        // one minute.
        EXPECT_FALSE(ApplyItemPage(item, copy,
                                   {ITEM_APPLICATION, Hm(8, 5), Hm(2, 0), QStringLiteral("c"), 0}));
        EXPECT_EQ(item.m_Duration, Hm(0, 1));
        EXPECT_EQ(item.m_DueTime, Hm(8, 5));
        EXPECT_EQ(item.m_Status, 0);
    }
    // Unreadable text for an Appointment: invalid, the copy keeps its date.
    CToDoItem appointment;
    appointment.m_wType = ITEM_APPOINTMENT;
    appointment.m_DueDate = Noon(2026, 12, 20);
    EXPECT_EQ(ReadDate(appointment, QStringLiteral("soon"), Intl()), DateState::Invalid);
    EXPECT_EQ(appointment.m_DueDate, Noon(2026, 12, 20));
}

TEST_F(ItemEditRulesTest, TimeCouplingAndArrows) {
    // Both directions wrap at midnight: 23:30 plus 1:00 is 24:30, shown as 0:30, and 22:00 minus
    // 23:30 is negative, so a day is added to give 22:30.
    EXPECT_EQ(EndOf(Hm(23, 30), Hm(1, 0)), Hm(0, 30));
    EXPECT_EQ(DurationOf(Hm(23, 30), Hm(22, 0)), Hm(22, 30));
    EXPECT_EQ(ReadNumber(QStringLiteral("x")), 0u);
    EXPECT_EQ(TwoDigits(5), QStringLiteral("05"));

    // With `wrap` set the hours behave as a clock; without it they behave as a duration, which
    // stops at 0 and 23.
    struct Case {
        const char* name;
        unsigned h, m;
        bool onHours, up, wrap;
        unsigned wantH, wantM;
    };
    // Minutes carry into the hours but not past either end of the day, so 23:59 and 0:00 stay.
    // Stepping the hours leaves the minutes alone: 23:59 becomes 0:59.
    const Case cases[] = {
        {"23:59 minutes up stays", 23, 59, false, true, true, 23, 59},
        {"23 hours up wraps", 23, 59, true, true, true, 0, 59},
        {"10:59 minutes up carries", 10, 59, false, true, true, 11, 0},
        {"00:00 minutes down stays", 0, 0, false, false, true, 0, 0},
        {"05:00 minutes down borrows", 5, 0, false, false, true, 4, 59},
        {"0 hours down wraps", 0, 10, true, false, true, 23, 10},
        {"duration 23 hours up stops", 23, 0, true, true, false, 23, 0},
        {"duration 0 hours down stops", 0, 0, true, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned h = c.h, m = c.m;
        StepTime(h, m, c.onHours, c.up, c.wrap);
        EXPECT_EQ(h, c.wantH);
        EXPECT_EQ(m, c.wantM);
    }
}

TEST_F(ItemEditRulesTest, PastDateQuestionKeywordsAndLead) {
    CToDoItem item;
    item.m_wType = ITEM_APPOINTMENT;
    item.m_DueDate = Today();
    EXPECT_TRUE(IsInPast(item, Hm(9, 30)));
    EXPECT_FALSE(IsInPast(item, Hm(10, 30)));
    item.m_wType = ITEM_REMINDER;
    // For a Reminder a time gone by today does not count as past, unlike for the Appointment
    // above; a day before today does.
    EXPECT_FALSE(IsInPast(item, Hm(9, 30)));
    item.m_DueDate = Noon(2026, 12, 17);
    EXPECT_TRUE(IsInPast(item, Hm(12, 0)));
    item.SetUndated(1);
    EXPECT_FALSE(IsInPast(item, Hm(12, 0)));

    const QStringList offered{QStringLiteral("Home"), QStringLiteral("Workshop")};
    // Matching ignores case and accepts the start of a word, so "work" ticks "Workshop". The
    // result has the offered spelling, and "Gone", which matches nothing, is dropped.
    EXPECT_EQ(CheckedKeywords(offered, {QStringLiteral("work"), QStringLiteral("Gone")}),
              QStringList{QStringLiteral("Workshop")});

    EXPECT_EQ(ClampLead(QStringLiteral("-4")), 0u);
    EXPECT_EQ(ClampLead(QStringLiteral("400")), 365u);
    EXPECT_EQ(ClampLead(QStringLiteral("x")), 0u);
    // InRange accepts 1 up to the maximum and rejects the rest, whereas ClampLead pulls a number
    // to the nearer end and allows 0.
    EXPECT_TRUE(InRange(QStringLiteral("365"), MaxDays));
    EXPECT_FALSE(InRange(QStringLiteral("400"), MaxDays));
    EXPECT_FALSE(InRange(QStringLiteral("0"), MaxMonths));
    EXPECT_EQ(StepWrapped(365, MaxDays, true), 1u);
    EXPECT_EQ(StepWrapped(1, MaxWeeks, false), 52u);
}

TEST_F(ItemEditRulesTest, DetailsPageReplacesNotesAndKeywords) {
    CToDoItem item;
    item.m_szDetails = QStringLiteral("old notes");
    item.m_Keywords = {QStringLiteral("Old")};
    // Both fields are replaced, not merged, and the empty keyword is left out.
    ApplyDetailsPage(item, QStringLiteral("new notes"),
                     {QStringLiteral("Home"), QString(), QStringLiteral("Work")});
    EXPECT_EQ(item.m_szDetails, QStringLiteral("new notes"));
    EXPECT_EQ(item.m_Keywords, (QStringList{QStringLiteral("Home"), QStringLiteral("Work")}));
}

TEST_F(ItemEditRulesTest, ARecurrenceRangeFromTodayOnIsKept) {
    CToDoItem copy;
    CTimeStamp start = Noon(2027, 1, 10), end = Noon(2027, 3, 1);
    ApplyRecurrence(copy, 0x4244, start, end, Today());
    EXPECT_EQ(copy.m_fRecurring, 1);
    EXPECT_EQ(copy.m_RecurringLayout, 0x4244);
    EXPECT_EQ(copy.m_StartRecurringDate, Noon(2027, 1, 10));
    EXPECT_EQ(copy.m_EndRecurringDate, Noon(2027, 3, 1));
    // The range goes in and out by reference: the caller's dates must end equal to those stored,
    // also when they had to be adjusted.
    EXPECT_EQ(start, copy.m_StartRecurringDate);
    EXPECT_EQ(end, copy.m_EndRecurringDate);
}

TEST_F(ItemEditRulesTest, RecurringPageWritesWordAndRange) {
    CToDoItem copy;
    copy.m_DueDate = Noon(2026, 12, 18);
    CTimeStamp start, end;

    RecurringFields weekly;
    weekly.frequency = Weekly;
    weekly.rule.frequency = CRecurrenceRule::Weekly;
    weekly.rule.count = 2;
    weekly.rule.weekdays = (1u << 1) | (1u << 5);   // Monday, Friday
    weekly.startText = QStringLiteral("12/1/2026"); // before today: today
    weekly.endText = QStringLiteral("nonsense");    // unreadable: a year after the start
    ApplyRecurringToCopy(copy, copy.m_DueDate, weekly, Intl(), Today(), start, end);
    // 0x4000 marks weekly, 0x0200 is the count 2, and 0x40 and 0x04 are Monday and Friday.
    EXPECT_EQ(copy.m_RecurringLayout, 0x4244);
    EXPECT_EQ(copy.m_fRecurring, 1);
    EXPECT_EQ(start, Today());
    EXPECT_EQ(end, Today() + CTimeInterval(365, 0, 0, 0));
    EXPECT_EQ(copy.m_StartRecurringDate, start);
    EXPECT_EQ(copy.m_EndRecurringDate, end);

    // The opening reads the rule back.
    const RecurringDefaults back = RecurringOpening(copy);
    EXPECT_EQ(back.frequency, Weekly);
    EXPECT_EQ(back.weekly, weekly.rule);

    RecurringFields monthly;
    monthly.frequency = Monthly;
    monthly.rule = {CRecurrenceRule::Monthly, true, 3, 0, 0, CRecurrenceRule::OrdinalLast, 5};
    monthly.startText = QStringLiteral("1/10/2027");
    monthly.endText = QStringLiteral("1/5/2027"); // before the start
    ApplyRecurringToCopy(copy, copy.m_DueDate, monthly, Intl(), Today(), start, end);
    EXPECT_EQ(copy.m_RecurringLayout, 0xB298);
    EXPECT_EQ(start, Noon(2027, 1, 10));
    // An end before the start is replaced by the start plus 365 days, here counted from 10 January
    // and not from today.
    EXPECT_EQ(end, Noon(2027, 1, 10) + CTimeInterval(365, 0, 0, 0));

    // Once with No Set Date: no rule, no date.
    RecurringFields once;
    once.noSetDate = true;
    ApplyRecurringToCopy(copy, copy.m_DueDate, once, Intl(), Today(), start, end);
    EXPECT_EQ(copy.m_fRecurring, 0);
    EXPECT_EQ(copy.m_RecurringLayout, 0);
    EXPECT_EQ(copy.m_StartRecurringDate, CTimeStamp(0));
    EXPECT_EQ(copy.m_DueDate, CTimeStamp(0));
    // Once again without it: the edited item's date comes back.
    once.noSetDate = false;
    // The copy's own date was zeroed by the step before, so the date has to come from the second
    // argument; 24 December differs from the earlier 18 to show that.
    ApplyRecurringToCopy(copy, Noon(2026, 12, 24), once, Intl(), Today(), start, end);
    EXPECT_EQ(copy.m_DueDate, Noon(2026, 12, 24));
}

} // namespace
