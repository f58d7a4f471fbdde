/*
 * Runs the scheduler's minute processing over a settable clock and checks its effect on items:
 * their states, reminder windows, pages, program launches, log lines, refreshes and saves. A test
 * opens a list and adds items, then either moves the clock with StartClockAt and RunUntil, which
 * tick the driver once a minute, or makes a single pass through ProcessTick or NewMinute. Results
 * are read from the fixture's fakes, the list's view and the log. The application object is
 * shared, so a table that relies on empty records calls ResetRecords before it opens the list of a
 * case.
 */
#include "schedtest.h"

#include "notify/pagequeue.h"
#include "schedule/scheduler.h"

namespace {

using namespace schedtest;

// Adds a reset between table cases to the scheduler fixture. Lists opened by earlier cases stay
// open and are ticked again in later ones, so a case has to leave its items Done, remove them, or
// clear the lists.
class NewMinuteTest : public SchedulerTest {
protected:
    // Forgets what earlier cases of a table left behind.
    void ResetRecords() {
        // The preferences, the clock and launcher.result are not touched here; a case that depends
        // on them sets them itself.
        ui.opened.clear();
        ui.destroyed = 0;
        ui.messages.clear();
        ui.beeps = 0;
        pager.calls = 0;
        App().m_PageQueue.clear();
        App().m_bPaging = false;
        // Sets the count without closing a window, so a case should have closed its own windows by
        // now.
        App().m_nReminderWindows = 0;
        launcher.launched.clear();
        // A fresh driver remembers no earlier minute, which matters because the next case usually
        // sets the clock back.
        driver = CTickDriver();
        started = false;
        // Cases that compare the whole of LogLines() depend on this reopening to start them with
        // an empty log.
        ASSERT_TRUE(App().Log().Open(logPath, false));
    }
};

// The typical event: an Appointment at 14:00, its reminder 15 minutes before, paging on, the
// reminder window left open.
TEST_F(NewMinuteTest, TheTypicalEventFromReminderToDone) {
    const struct {
        const char* name;
        CTimeInterval duration;
        CTimeStamp done; // the first minute at which it is Done
    } cases[] = {
        {"one hour: done at its end", Hm(1, 0), At(2026, 12, 18, 15, 0)},
        {"no duration: done two days after its due moment", Hm(0, 0), At(2026, 12, 20, 14, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecords();
        Prefs().Enabled = 1;
        CToDoDoc& list = OpenList();
        auto owned = Reminded(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(14, 0), 15, "Dentist");
        // The duration decides how the item ends: 14:00 plus one hour gives 15:00, while a zero
        // duration keeps it Upcoming for two days, until 14:00 on the 20th.
        owned->m_Duration = c.duration;
        owned->m_fRemindByPage = 1;
        owned->SetPagerID(QStringLiteral("4711"));
        CToDoItem* item = Add(list, std::move(owned));
        // Line is built from the creation time and the description. Item() gives each item its own
        // creation time, so the line matches this item alone.
        const QString upcoming = Line("NewMinute - MarkUpcoming - (%1) %2", *item);

        // 15 minutes before 14:00 is 13:45, so the tick at 13:44 must change nothing and the one
        // at 13:45 must do everything at once.
        StartClockAt(At(2026, 12, 18, 13, 40));
        RunUntil(At(2026, 12, 18, 13, 44));
        EXPECT_FALSE(item->IsUpcoming());
        EXPECT_TRUE(ui.opened.empty());

        RunUntil(At(2026, 12, 18, 13, 45));
        EXPECT_TRUE(item->IsUpcoming());
        EXPECT_EQ(ui.opened, std::vector<CToDoItem*>{item});
        // A page takes two entries in the queue, the message and then the pager ID. The fake
        // caller does not empty the queue, so the size of 2 checked at 14:00 means that one page
        // was queued in all.
        EXPECT_EQ(App().m_PageQueue, (QStringList{QStringLiteral("KLV Appt: Dentist - 14:00"),
                                                  QStringLiteral("4711")}));
        EXPECT_EQ(pager.calls, 1) << "the call starts after the lists";
        EXPECT_EQ(ui.trayStates.back(), true);
        EXPECT_GT(ViewOf(list).fills, 0) << "refreshed";

        RunUntil(At(2026, 12, 18, 14, 0));
        EXPECT_TRUE(item->IsUpcoming());
        EXPECT_FALSE(item->IsDone());
        EXPECT_EQ(ui.opened.size(), 1u) << "the open window is not opened again";
        EXPECT_EQ(App().m_PageQueue.size(), 2) << "queued once";
        EXPECT_EQ(CountLog(upcoming), 1) << "logged when newly set";

        // One minute short of the end, 14:59 or 13:59 two days later, the item must still be
        // Upcoming; this pins the change to a single tick.
        RunUntil(c.done - CTimeInterval(60));
        EXPECT_FALSE(item->IsDone());
        EXPECT_TRUE(item->IsUpcoming());
        RunUntil(c.done);
        EXPECT_TRUE(item->IsDone());
        // The done date keeps the day and not the minute: it is stored as noon of that day.
        EXPECT_EQ(item->m_DoneDate, DateAtNoon(c.done));
        EXPECT_EQ(ui.destroyed, 1) << "its window closes";
        EXPECT_EQ(item->m_pReminderWnd, nullptr);
        EXPECT_EQ(App().m_nReminderWindows, 0u);
        EXPECT_EQ(item->m_fRemind, 0);
        EXPECT_EQ(CountLog(Line("NewMinute - MarkDone - (%1) %2", *item)), 1);
        EXPECT_GT(ViewOf(list).saves, 0);

        // The recording view counts a save but leaves the list modified, so each further minute
        // asks for another one. Two minutes add two; then the flag is cleared by hand and the
        // third minute adds none, which gives saves + 2.
        const int saves = ViewOf(list).saves;
        RunUntil(c.done + CTimeInterval(120));
        EXPECT_EQ(CountLog(Line("NewMinute - MarkDone - (%1) %2", *item)), 1)
            << "Done ends the processing";
        list.SetModifiedFlag(false);
        RunUntil(c.done + CTimeInterval(180));
        EXPECT_EQ(ViewOf(list).saves, saves + 2) << "saved while modified, then no more";
    }
}

// A reminder moment between two whole minutes (as "Remind again in" sets it, counted from the
// moment of the answer) shows at the first minute after it, never at the minute before it.
TEST_F(NewMinuteTest, AReminderBetweenTwoMinutesShowsAfterItsMomentNotBefore) {
    CToDoDoc& list = OpenList();
    auto owned = Item(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(15, 0), "Call back");
    // The ticks fall on whole minutes, so this moment lies 30 seconds after one tick and 30
    // seconds before the next. Rounding it down to 13:50 would show the reminder too early.
    owned->SetReminderAt(1, CTimeStamp(2026, 12, 18, 13, 50, 30));
    CToDoItem* item = Add(list, std::move(owned));
    StartClockAt(At(2026, 12, 18, 13, 40));
    RunUntil(At(2026, 12, 18, 13, 50));
    EXPECT_TRUE(ui.opened.empty()) << "30 seconds before its moment";
    EXPECT_FALSE(item->IsUpcoming());
    RunUntil(At(2026, 12, 18, 13, 51));
    EXPECT_EQ(ui.opened, std::vector<CToDoItem*>{item});
    EXPECT_TRUE(item->IsUpcoming());
}

// What the person does with the window of that appointment (duration one hour).
TEST_F(NewMinuteTest, AnsweringTheReminderWindow) {
    const struct {
        const char* name;
        bool switchOff; // OK without "Remind again": the reminder goes off
        // Counts the windows opened up to 13:51: the one of 13:45, plus a second one if the
        // reminder was still on when its window closed.
        int windowsBy1400;
        CTimeStamp done;
    } cases[] = {
        {"confirmed: stays Upcoming after its end, Done two days later", true, 1,
         At(2026, 12, 20, 14, 0)},
        {"closed: the window opens again at the next minute", false, 2, At(2026, 12, 18, 15, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecords();
        CToDoDoc& list = OpenList();
        auto owned = Reminded(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(14, 0), 15, "Dentist");
        owned->m_Duration = Hm(1, 0);
        CToDoItem* item = Add(list, std::move(owned));
        StartClockAt(At(2026, 12, 18, 13, 40));
        RunUntil(At(2026, 12, 18, 13, 50));
        ASSERT_NE(item->m_pReminderWnd, nullptr);
        // The reminder goes off before the window closes. If it stayed on it would still be due,
        // and the tick at 13:51 would open a window again, as the other case expects.
        if (c.switchOff)
            item->SetReminder(0, 0);
        item->AcknowledgeReminder(false);
        RunUntil(At(2026, 12, 18, 13, 51));
        EXPECT_EQ(int(ui.opened.size()), c.windowsBy1400);
        // Switching the reminder off also moves the end: with it on, the item is Done when its
        // hour is over at 15:00; with it off, it stays Upcoming until two days after 14:00.
        RunUntil(c.done - CTimeInterval(60));
        EXPECT_FALSE(item->IsDone());
        EXPECT_TRUE(item->IsUpcoming());
        RunUntil(c.done);
        EXPECT_TRUE(item->IsDone());
    }
}

// Checks when a Done item with a new due moment becomes active again. The limit is two full days
// counted by the time and not by the calendar: from 10:00 on the 18th, both 47 and 48 hours ahead
// fall on the 20th, yet just the 48 hours reactivate the item.
TEST_F(NewMinuteTest, ADoneItemMovedMoreThanADayAheadIsActiveAgain) {
    const struct {
        const char* name;
        CTimeInterval ahead;
        bool active;
    } cases[] = {
        {"three days", Days(3), true},
        {"exactly two days", Days(2), true},
        {"a day and 23 hours", Days(1) + Hm(23, 0), false},
        {"an hour", Hm(1, 0), false},
    };
    CToDoDoc& list = OpenList();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CTimeStamp due = CTimeStamp::Now() + c.ahead;
        // An item stores its day, at noon, and its time of day apart, so the due moment is split
        // into the two.
        auto owned = Item(ITEM_APPOINTMENT, DateAtNoon(due), TimeOfDay(due), c.name);
        owned->MarkDone();
        CToDoItem* item = Add(list, std::move(owned));
        NewMinute(list);
        EXPECT_EQ(item->IsDone(), !c.active);
    }
}

// An Application due at 09:30 with its reminder at 09:30.
TEST_F(NewMinuteTest, AnApplicationIsLaunchedOnceAtItsTimeAndDone) {
    const struct {
        const char* name;
        const char* command;
        bool realLauncher;
        int fakeResult;
        const char* note;
    } cases[] = {
        {"started", "backup --all", false, CProgramLauncher::kStarted,
         "Successfully executed at 09:30:00\r\n"},
        {"refused", "backup --all", false, CProgramLauncher::kAccessDenied,
         "WinExec failure: 5 at 09:30:00\r\n"},
        {"the real launcher on /bin/true", "/bin/true", true, 0,
         "Successfully executed at 09:30:00\r\n"},
        {"the real launcher on a missing program", "kalvory-test-no-such-program --flag", true, 0,
         "WinExec failure: 2 at 09:30:00\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecords();
        // With no launcher set, the application falls back to the one that starts real processes.
        // The fake is not asked then, so its result of 0 has no effect in those cases.
        App().m_pProgramLauncher = c.realLauncher ? nullptr : &launcher;
        launcher.result = c.fakeResult;
        CToDoDoc& list = OpenList();
        auto owned = Reminded(ITEM_APPLICATION, Noon(2026, 12, 18), Hm(9, 30), 0, c.command);
        // An Application does not wait for its end: it has to be Done at 09:30, not at 10:30.
        owned->m_Duration = Hm(1, 0);
        owned->m_szDetails = QStringLiteral("Nightly\r\n");
        CToDoItem* item = Add(list, std::move(owned));

        StartClockAt(At(2026, 12, 18, 9, 28));
        RunUntil(At(2026, 12, 18, 9, 29));
        EXPECT_FALSE(item->IsDone());
        EXPECT_EQ(ui.beeps, 0);
        RunUntil(At(2026, 12, 18, 9, 30));
        EXPECT_TRUE(item->IsDone());
        // The note goes after the existing details and holds the result code on failure. A failed
        // launch makes the item Done too, so it is not tried again at the next minute.
        EXPECT_EQ(item->m_szDetails, QStringLiteral("Nightly\r\n") + QString::fromUtf8(c.note));
        EXPECT_EQ(ui.opened.size(), 1u) << "the window opens";
        EXPECT_EQ(ui.destroyed, 1) << "and closes in the same tick";
        EXPECT_EQ(ui.beeps, 1);
        EXPECT_EQ(item->m_fRemind, 0);
        // With a lead of 0 the reminder and the due moment fall into one tick, so the lines show
        // the order of its steps: Upcoming, window, launch, window closed. The comparison is
        // exact, so it also shows that no MarkDone line is written for a launched Application.
        const QStringList expected{Line("NewMinute - MarkUpcoming - (%1) %2", *item),
                                   Line("PopupReminder - (%1) %2", *item),
                                   Line("NewMinute - Executing App - (%1) %2", *item),
                                   Line("AcknowledgeReminder - (%1) %2", *item)};
        EXPECT_EQ(LogLines(), expected);

        RunUntil(At(2026, 12, 18, 9, 40));
        EXPECT_EQ(ui.beeps, 1) << "launched exactly once";
        // The real launcher keeps no record of its commands; for those cases the note and the
        // single beep stand as proof.
        if (!c.realLauncher) {
            EXPECT_EQ(launcher.launched, QStringList{QString::fromUtf8(c.command)});
        }
    }
}

// The program the user scheduled runs at its time also when no reminder announces it; no
// window opens for it.
TEST_F(NewMinuteTest, AnApplicationWithoutAReminderIsLaunchedAtItsTimeWithoutAWindow) {
    const struct {
        const char* name;
        bool neverSet; // no reminder time ever set, and the kind's default is off
    } cases[] = {{"reminder switched off", false}, {"reminder never set", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecords();
        CToDoDoc& list = OpenList();
        auto owned = Item(ITEM_APPLICATION, Noon(2026, 12, 18), Hm(9, 30), "backup");
        owned->m_Duration = Hm(0, 1);
        if (!c.neverSet)
            owned->SetReminder(0, 0);
        // A reminder time of -1 marks one that was never set, while SetReminder(0, 0) stores
        // another value. This makes sure that the two cases really start from different states.
        ASSERT_EQ(owned->m_RemindTime == CTimeInterval(-1), c.neverSet);
        CToDoItem* item = Add(list, std::move(owned));
        StartClockAt(At(2026, 12, 18, 9, 28));
        RunUntil(At(2026, 12, 18, 9, 29));
        EXPECT_FALSE(item->IsUpcoming());
        EXPECT_FALSE(item->IsDone());
        EXPECT_TRUE(launcher.launched.isEmpty());
        RunUntil(At(2026, 12, 18, 9, 30));
        EXPECT_TRUE(item->IsDone());
        EXPECT_EQ(launcher.launched, QStringList{QStringLiteral("backup")});
        EXPECT_EQ(ui.beeps, 1);
        EXPECT_TRUE(ui.opened.empty()) << "no reminder, no window";
        // Compared with an Application that has a reminder, the lines for the window and its
        // closing are missing, and the rest keeps its order.
        EXPECT_EQ(LogLines(), (QStringList{Line("NewMinute - MarkUpcoming - (%1) %2", *item),
                                           Line("NewMinute - Executing App - (%1) %2", *item)}));
        // Runs 2880 more ticks, past the two days after which an Appointment without a reminder
        // becomes Done, to show that no later rule launches the program again.
        RunUntil(At(2026, 12, 20, 9, 30));
        EXPECT_EQ(launcher.launched.size(), 1) << "launched exactly once";
    }
}

// The processing also runs between the timer's whole minutes (a list opened, an item edited):
// an Application due at 09:30 must not run at 09:29:01, when less than a minute is left.
TEST_F(NewMinuteTest, AnApplicationRunsWhenItsDueMomentIsReachedToTheSecond) {
    for (const bool reminded : {true, false}) {
        SCOPED_TRACE(reminded ? "reminder ten minutes before" : "no reminder");
        ResetRecords();
        CToDoDoc& list = OpenList();
        auto owned = reminded ? Reminded(ITEM_APPLICATION, Noon(2026, 12, 18), Hm(9, 30), 10, "job")
                              : Item(ITEM_APPLICATION, Noon(2026, 12, 18), Hm(9, 30), "job");
        owned->m_Duration = Hm(0, 1);
        CToDoItem* item = Add(list, std::move(owned));
        // 59 seconds and 1 second are left at these moments. A comparison in whole minutes would
        // take both for zero and launch too early.
        for (const int second : {1, 59}) {
            CClock::SetFixed(CTimeStamp(2026, 12, 18, 9, 29, second).GetTime());
            // Calls the processing directly, since the driver as RunUntil feeds it would tick at
            // whole minutes and miss these seconds. With no list named, the open lists are
            // processed.
            ProcessTick(ID_TICK_NEWMINUTE, nullptr);
            EXPECT_TRUE(launcher.launched.isEmpty()) << "at 09:29:" << second;
            EXPECT_FALSE(item->IsDone()) << "at 09:29:" << second;
        }
        // The reminder ten minutes before was due at 09:20, so that item is already Upcoming;
        // without a reminder the item changes at the due moment itself.
        EXPECT_EQ(item->IsUpcoming(), reminded);
        CClock::SetFixed(At(2026, 12, 18, 9, 30).GetTime());
        ProcessTick(ID_TICK_NEWMINUTE, nullptr);
        EXPECT_EQ(launcher.launched, QStringList{QStringLiteral("job")});
        EXPECT_TRUE(item->IsDone());
        EXPECT_EQ(item->m_szDetails, QStringLiteral("Successfully executed at 09:30:00\r\n"));
    }
}

// Checks that a page needs three things at once: the pager switched on, an item that asks for it,
// and no call running. The reminder window opens in all four cases, whatever happens to the page.
TEST_F(NewMinuteTest, AShownReminderIsPagedOnlyWhenPagerItemAndLineAgree) {
    const struct {
        const char* name;
        int enabled;
        int byPage;
        bool paging;
        bool queued;
    } cases[] = {
        {"pager on, item asks, line free", 1, 1, false, true},
        {"pager off", 0, 1, false, false},
        {"item does not ask", 1, 0, false, false},
        {"a call runs", 1, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecords();
        Prefs().Enabled = c.enabled;
        App().m_bPaging = c.paging;
        CToDoDoc& list = OpenList();
        // 30 minutes before 10:30 is 10:00, the moment at which the fixture's clock stands, so one
        // pass is enough to show the reminder.
        auto owned = Reminded(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(10, 30), 30, "call");
        owned->m_fRemindByPage = static_cast<int16_t>(c.byPage);
        CToDoItem* item = Add(list, std::move(owned));
        ProcessTick(ID_TICK_NEWMINUTE, &list);
        EXPECT_EQ(ui.opened.size(), 1u);
        const QStringList expected =
            c.queued ? QStringList{ComposePageMessage(*item), QString()} : QStringList{};
        EXPECT_EQ(App().m_PageQueue, expected);
        EXPECT_EQ(pager.calls, c.queued ? 1 : 0);
        // The list stays open for the following cases, so the item is taken out before it can act
        // again under their settings.
        list.RemoveItem(item);
    }
}

// With ReminderLimit windows open the next due item tells the limit once; the count stays the
// number of windows, so the limit stays what the message says.
TEST_F(NewMinuteTest, TheReminderLimitIsToldOnceAndKeptHonest) {
    Prefs().ReminderLimit = 2;
    Prefs().Enabled = 1;
    const QString limitText = QStringLiteral(
        "Kalvory will only display 2 Reminders at once. Please close some to free up resources.");
    CToDoDoc& list = OpenList();
    std::vector<CToDoItem*> at1400;
    // All three are due to show at 13:45 with room for two, so the third one meets the limit. The
    // item added after them follows at 14:15.
    for (const char* name : {"a", "b", "c"}) {
        auto owned = Reminded(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(14, 0), 15, name);
        owned->m_fRemindByPage = 1;
        at1400.push_back(Add(list, std::move(owned)));
    }
    CToDoItem* later =
        Add(list, Reminded(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(14, 30), 15, "d"));
    CToDoItem *a = at1400[0], *c = at1400[2];

    StartClockAt(At(2026, 12, 18, 13, 40));
    RunUntil(At(2026, 12, 18, 13, 45));
    EXPECT_EQ(ui.opened.size(), 2u);
    EXPECT_EQ(c->m_pReminderWnd, nullptr);
    EXPECT_EQ(App().m_nReminderWindows, 2u);
    EXPECT_EQ(ui.CountMessages(limitText), 1);
    EXPECT_TRUE(App().m_PageQueue.contains(ComposePageMessage(*c)))
        << "the limit still counts as shown";

    // The third item stays due without a window through 25 more passes, and none of them may
    // repeat the message or raise the count.
    RunUntil(At(2026, 12, 18, 14, 10));
    EXPECT_EQ(ui.CountMessages(limitText), 1) << "not at every following minute";
    EXPECT_EQ(App().m_nReminderWindows, 2u);

    // The order matters: with its reminder still on, this item would be due again at once and
    // compete for the place it has just freed.
    a->SetReminder(0, 0); // confirmed: it does not come back
    a->AcknowledgeReminder(false);
    EXPECT_EQ(App().m_nReminderWindows, 1u);
    RunUntil(At(2026, 12, 18, 14, 11));
    EXPECT_NE(c->m_pReminderWnd, nullptr) << "a freed place is taken at the next minute";
    EXPECT_EQ(App().m_nReminderWindows, 2u);

    // The freed place went to the third item at 14:11, so the one due now finds two windows open
    // again. That is a new meeting with the limit, hence the second message.
    RunUntil(At(2026, 12, 18, 14, 15));
    EXPECT_EQ(later->m_pReminderWnd, nullptr);
    EXPECT_EQ(ui.CountMessages(limitText), 2) << "the limit reached anew is told anew";
    EXPECT_EQ(App().m_nReminderWindows, 2u);

    // Acknowledges all four items, though just two have a window by now. Items without one must
    // not lower the count, or it would not end at 0.
    for (CToDoItem* item : Items(list))
        item->AcknowledgeReminder(false);
    EXPECT_EQ(App().m_nReminderWindows, 0u);
    // Three windows were opened and three destroyed, so none is left behind.
    EXPECT_EQ(int(ui.opened.size()) - ui.destroyed, 0);
}

TEST_F(NewMinuteTest, PendingItemsOfTheOtherKindsSetTheFlag) {
    const CTimeStamp today = Noon(2026, 12, 18);
    const struct {
        const char* name;
        uint16_t kind;
        CTimeStamp day;
        int16_t status;
        bool pending;
    } cases[] = {
        {"ToDo Item today", ITEM_TODO, today, 0, true},
        {"ToDo Item overdue", ITEM_TODO, today - Days(3), STATUS_OVERDUE, true},
        {"ToDo Item tomorrow", ITEM_TODO, today + Days(1), 0, false},
        {"ToDo Item done today", ITEM_TODO, today, STATUS_DONE, false},
        {"ToDo Item deleted", ITEM_TODO, today, STATUS_DELETED, false},
        {"Reminder today", ITEM_REMINDER, today, 0, true},
        {"placeholder today", ITEM_PSEUDO, today, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This list is not among the open lists; NewMinute is called on it directly, so no item of
        // another case can raise the flag.
        CToDoDoc list;
        auto owned = Item(c.kind, c.day, CTimeInterval(0), c.name);
        owned->m_Status = c.status;
        Add(list, std::move(owned));
        // The flag belongs to the application and outlives a case, so it is cleared right before
        // the pass; a true left by the case before would hide a failure.
        App().m_bItemsPending = false;
        NewMinute(list);
        EXPECT_EQ(App().m_bItemsPending, c.pending);
    }
}

// Checks that a pass refreshes and saves a list only when there is something to show or write,
// both for an empty list and for one whose items are not due yet.
TEST_F(NewMinuteTest, NothingChangedMeansNoRefreshAndNoSave) {
    CToDoDoc& empty = OpenList();
    CToDoDoc& quiet = OpenList();
    Add(quiet, Item(ITEM_TODO, Noon(2026, 12, 19), CTimeInterval(0), "tomorrow"));
    // Its reminder is due at 11:30 and the clock stands at 10:00, so this pass has nothing to do
    // for it.
    Add(quiet, Reminded(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(12, 0), 30, "noon"));
    NewMinute(empty);
    NewMinute(quiet);
    for (CToDoDoc* list : {&empty, &quiet}) {
        EXPECT_EQ(ViewOf(*list).fills, 0);
        EXPECT_EQ(ViewOf(*list).saves, 0);
    }
    // The flag alone, with no item changing state, has to bring exactly one refresh and one save.
    quiet.SetModifiedFlag();
    NewMinute(quiet);
    EXPECT_EQ(ViewOf(quiet).fills, 1);
    EXPECT_EQ(ViewOf(quiet).saves, 1);
}

// Two programs with the same list open: only the one that holds it for writing launches its
// Applications, pops up its reminders and pages; the read-only copy shows the items' states.
TEST_F(NewMinuteTest, OnlyTheWriterLaunchesRemindsAndPages) {
    const struct {
        const char* name;
        bool readOnly;
    } cases[] = {{"the writer", false}, {"a read-only copy", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecords();
        Prefs().Enabled = 1;
        CClock::SetFixed(At(2026, 12, 18, 9, 28).GetTime());
        // The flag becomes 0 or 1 in the name, so each case works on a file of its own.
        const QString path = TestEnv::TempDir() + QStringLiteral("/shared-%1.td2").arg(c.readOnly);
        // Not added to the open lists, so the ticks do not reach it. In the read-only case it
        // lives on to the end of the case and keeps the file locked.
        auto writer = std::make_unique<CToDoDoc>();
        // These three become due at 09:30, 09:35 and at once, so a run up to 09:45 reaches them
        // all and the writer should open three windows.
        Add(*writer, Reminded(ITEM_APPLICATION, Noon(2026, 12, 18), Hm(9, 30), 0, "backup"));
        auto appointment = Reminded(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(9, 40), 5, "Dentist");
        appointment->m_fRemindByPage = 1;
        appointment->SetPagerID(QStringLiteral("4711"));
        Add(*writer, std::move(appointment));
        Add(*writer, Reminded(ITEM_REMINDER, Noon(2026, 12, 18), CTimeInterval(0), 0, "Timesheet"));
        ASSERT_TRUE(writer->OnSaveDocument(path));
        if (!c.readOnly)
            writer.reset(); // gives up the lock

        CToDoDoc& list = OpenList();
        ASSERT_TRUE(list.Open(path));
        ASSERT_EQ(list.IsReadOnly(), c.readOnly);
        StartClockAt(At(2026, 12, 18, 9, 28));
        RunUntil(At(2026, 12, 18, 9, 45));

        // The items were read anew from the file, so they are looked up by their text; the
        // pointers from Add belong to the other document.
        EXPECT_EQ(Find(list, QStringLiteral("backup"))->IsDone(), !c.readOnly)
            << "a read-only copy shows a due Application as it stands";
        EXPECT_TRUE(Find(list, QStringLiteral("backup"))->IsUpcoming() || !c.readOnly);
        EXPECT_TRUE(Find(list, QStringLiteral("Dentist"))->IsUpcoming());
        const size_t windows = c.readOnly ? 0 : 3;
        EXPECT_EQ(ui.opened.size(), windows);
        EXPECT_EQ(launcher.launched.size(), c.readOnly ? 0u : 1u);
        EXPECT_EQ(ui.beeps, c.readOnly ? 0 : 1);
        EXPECT_EQ(pager.calls, c.readOnly ? 0 : 1);
        EXPECT_EQ(CountLog(Line("NewMinute - Executing App - (%1) %2",
                                *Find(list, QStringLiteral("backup")))),
                  c.readOnly ? 0 : 1);
        // The lists go before the views because each list holds a plain pointer to its view.
        // Clearing them also takes the list off the open lists, so the next case does not tick it.
        lists.clear();
        views.clear();
    }
}

} // namespace
