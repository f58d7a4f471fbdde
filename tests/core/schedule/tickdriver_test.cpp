/*
 * Drives the tick driver's timer entry point and the tick processing behind it with a clock moved
 * by hand, and checks which processing a change of minute, hour, day or month sets off. The usual
 * path is to open a list, set the clock, fill the list with two probe items and call OnTimer. Day
 * processing shows as an item carried to today and as an expand of the view, minute processing as
 * an upcoming appointment and one more tray state. A new driver's first call only takes a
 * baseline, so it has to come before the clock change under test.
 */
#include "schedtest.h"

#include "schedule/scheduler.h"

namespace {

using namespace schedtest;

// An undated ToDo Item shown on the day before, an Appointment with its reminder at `remindAt`:
// the day processing shows in the first (carried to today), the minute processing in the second
// (Upcoming once its reminder moment has come).
class TickDriverTest : public SchedulerTest {
protected:
    // The appointment starts 15 minutes after `remindAt` and has a lead of 15 minutes, so the
    // reminder falls exactly on `remindAt`: 9:00 gives a start at 9:15. Each call replaces
    // `appointment`, so a test that fills two lists has to keep the pointer it still needs.
    void Fill(CToDoDoc& list, CTimeStamp yesterday, CTimeStamp remindDay, CTimeInterval remindAt) {
        auto undated = Item(ITEM_TODO, yesterday, CTimeInterval(0), "undated");
        undated->SetUndated(1);
        Add(list, std::move(undated));
        auto meeting = Item(ITEM_APPOINTMENT, remindDay, remindAt + Hm(0, 15), "meeting");
        meeting->SetReminder(1, 15);
        appointment = Add(list, std::move(meeting));
    }
    // Finds the item by its text and dereferences the result directly, so the list must have gone
    // through Fill first.
    bool Carried(const CToDoDoc& list) const {
        return SameDay(Find(list, QStringLiteral("undated"))->GetNoonDate(), Today());
    }
    CToDoItem* appointment = nullptr;
};

// The reminder was due at 9:00, an hour before the clock's 10:00. Any processing would therefore
// mark the appointment at once, and an unmarked one proves that the first call did none.
TEST_F(TickDriverTest, TheFirstTickOnlyNotesTheDayAndMinute) {
    CToDoDoc& list = OpenList();
    TestEnv::SetLocalNow(2026, 12, 18, 10, 0);
    Fill(list, Noon(2026, 12, 17), Noon(2026, 12, 18), Hm(9, 0));
    const std::optional<QString> clock = driver.OnTimer(CTickDriver::kTimerId);
    ASSERT_TRUE(clock.has_value());
    EXPECT_EQ(*clock, QStringLiteral("10:00:00"));
    EXPECT_FALSE(Carried(list));
    EXPECT_FALSE(appointment->IsUpcoming());
    EXPECT_TRUE(ui.trayStates.empty()) << "no tick processing ran";

    CClock::Advance(30); // the same minute: still nothing
    EXPECT_EQ(driver.OnTimer(CTickDriver::kTimerId), QStringLiteral("10:00:30"));
    EXPECT_FALSE(appointment->IsUpcoming());
    CClock::Advance(30);
    // The clock now reads 10:01:00, which differs from the noted minute 10:00.
    driver.OnTimer(CTickDriver::kTimerId);
    EXPECT_TRUE(appointment->IsUpcoming()) << "a new minute";
    EXPECT_FALSE(Carried(list)) << "but not a new day";
    EXPECT_EQ(ui.trayStates, std::vector<bool>{true});
}

TEST_F(TickDriverTest, ANewDayOfTheMonthRunsTheDayAndTheMinuteProcessing) {
    CToDoDoc& list = OpenList();
    TestEnv::SetLocalNow(2026, 12, 17, 23, 58);
    // A reminder at 0:00 comes due in the very tick that starts the new day, so one call has to
    // show both kinds of processing.
    Fill(list, Noon(2026, 12, 16), Noon(2026, 12, 18), Hm(0, 0));
    RunUntil(At(2026, 12, 17, 23, 59));
    EXPECT_FALSE(Carried(list));
    EXPECT_EQ(ViewOf(list).expands, 0);
    RunUntil(At(2026, 12, 18, 0, 0));
    EXPECT_TRUE(Carried(list));
    EXPECT_EQ(ViewOf(list).expands, 1);
    EXPECT_TRUE(appointment->IsUpcoming()) << "the minute processing after the day processing";
}

// 18 December and the 18th of a neighbouring month share the day number, so the move does not
// count as a new day.
TEST_F(TickDriverTest, AClockMovedByWholeMonthsRunsOnlyTheMinuteProcessing) {
    const struct {
        const char* name;
        int months;
    } cases[] = {{"forward one month", 1}, {"back one month", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CToDoDoc& list = OpenList();
        // A driver of its own gives each case a fresh baseline; with a shared one, the first call
        // of the second case would already see a changed clock.
        CTickDriver timer;
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0);
        // Forward, 12 + 1 gives month 13, which the test expects to roll over to January 2027.
        const CTimeStamp moved(2026, 12 + c.months, 18, 10, 1, 0);
        // The reminder comes at the moved clock's minute, on the moved day.
        Fill(list, DateAtNoon(moved) - Days(1), DateAtNoon(moved), Hm(10, 1));
        timer.OnTimer(CTickDriver::kTimerId);
        // The tray states pile up over both cases, so the check compares with the count before the
        // move.
        const size_t ticks = ui.trayStates.size();
        CClock::SetFixed(moved.GetTime());
        timer.OnTimer(CTickDriver::kTimerId);
        EXPECT_TRUE(appointment->IsUpcoming());
        EXPECT_FALSE(Carried(list)) << "no day processing";
        EXPECT_EQ(ViewOf(list).expands, 0);
        EXPECT_EQ(ui.trayStates.size(), ticks + 1) << "one tick";
    }
}

// From 10:05:30 the clock goes to 11:05:30, so the minute number stays 5 and only the elapsed time
// can reveal the jump. The reminder at 10:30 lies inside the gap and must not be lost.
TEST_F(TickDriverTest, AJumpOfAnHourRunsTheMinuteProcessingAtOnceOnTheSameMinute) {
    CToDoDoc& list = OpenList();
    TestEnv::SetLocalNow(2026, 12, 18, 10, 5, 30);
    Fill(list, Noon(2026, 12, 17), Noon(2026, 12, 18), Hm(10, 30));
    driver.OnTimer(CTickDriver::kTimerId);
    // The machine sleeps for an hour and wakes at the same minute of the next hour.
    CClock::Advance(3600);
    driver.OnTimer(CTickDriver::kTimerId);
    EXPECT_TRUE(appointment->IsUpcoming());
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened.front(), appointment);
    EXPECT_EQ(ui.trayStates.size(), 1u) << "one tick";
    // The next second is the same minute again: nothing more.
    CClock::Advance(1);
    driver.OnTimer(CTickDriver::kTimerId);
    EXPECT_EQ(ui.trayStates.size(), 1u);
}

TEST_F(TickDriverTest, AClockSetBackByDaysRunsNoDayProcessingTwiceForTheSameDay) {
    CToDoDoc& list = OpenList();
    TestEnv::SetLocalNow(2026, 12, 17, 23, 58);
    Fill(list, Noon(2026, 12, 16), Noon(2026, 12, 20), Hm(9, 0));
    RunUntil(At(2026, 12, 18, 0, 0));
    ASSERT_EQ(ViewOf(list).expands, 1);
    // The steps build on each other and `expands` is a running total: it rises only when a day
    // later than the last processed one arrives. Every moment lies on minute 0, like the start, so
    // a new minute number cannot account for the tick each step expects.
    const struct {
        const char* name;
        CTimeStamp moment;
        int expands;
    } steps[] = {
        {"back to the first day", At(2026, 12, 17, 12, 0), 1},
        {"forward to a day already processed", At(2026, 12, 18, 12, 0), 1},
        {"a day not processed yet", At(2026, 12, 19, 0, 0), 2},
        {"back again", At(2026, 12, 18, 8, 0), 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const size_t ticks = ui.trayStates.size();
        CClock::SetFixed(step.moment.GetTime());
        driver.OnTimer(CTickDriver::kTimerId);
        EXPECT_EQ(ViewOf(list).expands, step.expands);
        EXPECT_EQ(ui.trayStates.size(), ticks + 1) << "the minute processing runs";
    }
}

TEST_F(TickDriverTest, OtherTimersABusyProgramAndATickInProgressAreIgnored) {
    CToDoDoc& list = OpenList();
    TestEnv::SetLocalNow(2026, 12, 18, 9, 59);
    Fill(list, Noon(2026, 12, 17), Noon(2026, 12, 18), Hm(10, 0));
    RunUntil(At(2026, 12, 18, 9, 59));
    // No timer call has seen 10:00 yet. The refused calls below must not note it either, or the
    // last call would find nothing new.
    CClock::SetFixed(At(2026, 12, 18, 10, 0).GetTime());

    EXPECT_FALSE(driver.OnTimer(2).has_value());
    ui.busy = true;
    EXPECT_FALSE(driver.OnTimer(CTickDriver::kTimerId).has_value());
    ui.busy = false;
    App().m_bInTick = true;
    EXPECT_FALSE(driver.OnTimer(CTickDriver::kTimerId).has_value());
    App().m_bInTick = false;
    EXPECT_FALSE(appointment->IsUpcoming());

    // The minute is still new when the program is free again.
    EXPECT_TRUE(driver.OnTimer(CTickDriver::kTimerId).has_value());
    EXPECT_TRUE(appointment->IsUpcoming());
}

TEST_F(TickDriverTest, ATickVisitsEveryOpenListAndEndsWithTheTrayState) {
    CToDoDoc& first = OpenList();
    CToDoDoc& second = OpenList();
    CToDoDoc closed; // not open: the scheduler does not see it
    const CTimeStamp today = Noon(2026, 12, 18);
    auto* a = Add(first, Reminded(ITEM_APPOINTMENT, today, Hm(10, 30), 30, "first"));
    auto* b = Add(second, Reminded(ITEM_APPOINTMENT, today, Hm(10, 30), 30, "second"));
    auto* c = Add(closed, Reminded(ITEM_APPOINTMENT, today, Hm(10, 30), 30, "closed"));
    // Calls the processing directly, without a driver, so no baseline or clock change is needed.
    ProcessTick(ID_TICK_NEWMINUTE);
    EXPECT_TRUE(a->IsUpcoming());
    EXPECT_TRUE(b->IsUpcoming());
    EXPECT_FALSE(c->IsUpcoming());
    EXPECT_EQ(ui.trayStates, std::vector<bool>{true});
    EXPECT_FALSE(App().m_bInTick);

    // Nothing pending: the flag is cleared at the start of the next tick.
    first.RemoveItem(a);
    second.RemoveItem(b);
    ProcessTick(ID_TICK_NEWMINUTE);
    EXPECT_EQ(ui.trayStates, (std::vector<bool>{true, false}));
    EXPECT_FALSE(App().m_bItemsPending);
}

TEST_F(TickDriverTest, ADayTickForOneListLeavesTheOthersToTheMinuteProcessing) {
    CToDoDoc& mine = OpenList();
    CToDoDoc& other = OpenList();
    Fill(mine, Noon(2026, 12, 17), Noon(2026, 12, 18), Hm(9, 0));
    Fill(other, Noon(2026, 12, 17), Noon(2026, 12, 18), Hm(9, 0));
    // The second Fill has replaced `appointment`, so this is the item in `other`.
    CToDoItem* otherAppointment = appointment;
    // The list argument limits the day processing only; the minute processing that follows still
    // covers all open lists, which is why the other appointment becomes upcoming.
    ProcessTick(ID_TICK_NEWDAY, &mine);
    EXPECT_TRUE(Carried(mine));
    EXPECT_FALSE(Carried(other));
    EXPECT_TRUE(otherAppointment->IsUpcoming());
    ProcessTick(ID_TICK_NEWDAY);
    EXPECT_TRUE(Carried(other));
}

// ProcessTick has to put back the flag value it found. Clearing it outright would let a timer call
// in while the outer tick is still at work.
TEST_F(TickDriverTest, AnInnerTickLeavesTheOuterOneMarkedAsRunning) {
    App().m_bInTick = true;
    ProcessTick(ID_TICK_NEWMINUTE);
    EXPECT_TRUE(App().m_bInTick);
    App().m_bInTick = false;
}

} // namespace
