#include "schedtest.h"

#include "notify/pagequeue.h"
#include "schedule/scheduler.h"

#include <QDir>

#include <random>

namespace {

using namespace schedtest;

class NewDayTest : public SchedulerTest {};

TEST_F(NewDayTest, AnUndatedItemMovesToTodayAfterMidnightAsACopy) {
    CToDoDoc& list = OpenList();
    // Two minutes before midnight, so RunUntil can stop once at 23:59, still on the old day, and
    // then at 0:00 on the new one.
    TestEnv::SetLocalNow(2026, 12, 17, 23, 58);
    auto owned = Item(ITEM_TODO, Noon(2026, 12, 17), CTimeInterval(0), "undated");
    owned->SetUndated(1);
    // Priority 2 lies between the 4 and the 1 of the two items of the 18th, so the copy has to be
    // inserted between them; appending it at either end would fail the order check.
    owned->m_wPriority = 2;
    owned->m_Keywords << QStringLiteral("Home");
    CToDoItem* original = Add(list, std::move(owned));
    Add(list, Item(ITEM_TODO, Noon(2026, 12, 18), CTimeInterval(0), "urgent today"))->m_wPriority =
        4;
    Add(list, Item(ITEM_TODO, Noon(2026, 12, 18), CTimeInterval(0), "low today"))->m_wPriority = 1;
    // Kept by value: the carry puts a copy in the item's place, so the pointer is not used after
    // midnight and the creation time has to identify the copy.
    const CTimeStamp identity = original->m_CreationDateTime;

    RunUntil(At(2026, 12, 17, 23, 59));
    EXPECT_EQ(Items(list).front(), original) << "shown yesterday, still in its place";
    RunUntil(At(2026, 12, 18, 0, 0));
    const std::vector<CToDoItem*> items = Items(list);
    // Three, not four: the old entry has to go when its copy comes. It is an ASSERT because
    // items[1] is read below.
    ASSERT_EQ(items.size(), 3u);
    QStringList order;
    for (const CToDoItem* item : items)
        order << item->m_szDescription;
    EXPECT_EQ(order, (QStringList{QStringLiteral("urgent today"), QStringLiteral("undated"),
                                  QStringLiteral("low today")}));
    CToDoItem* carried = items[1];
    EXPECT_EQ(carried->GetNoonDate(), Today());
    EXPECT_TRUE(carried->IsUndated());
    EXPECT_EQ(carried->m_CreationDateTime, identity);
    EXPECT_EQ(carried->m_Keywords, QStringList{QStringLiteral("Home")});
    EXPECT_EQ(list.GetCurrentItem(), carried);
    EXPECT_TRUE(list.IsModified());
    EXPECT_GT(ViewOf(list).saves, 0) << "the list is saved shortly after";

    RunUntil(At(2026, 12, 18, 0, 5));
    // Compares the pointer and not the text, since a second carry on the same day would put an
    // equal copy here.
    EXPECT_EQ(Items(list)[1], carried) << "on today it stays where it is";
}

// The carry of many undated items: every one moved, in one day processing without nesting.
TEST_F(NewDayTest, TenThousandUndatedItemsAreCarriedInOnePass) {
    CToDoDoc& list = OpenList();
    constexpr int kUndated = 10000;
    const CTimeStamp yesterday = Noon(2026, 12, 17);
    Add(list, Item(ITEM_TODO, Noon(2026, 12, 18), CTimeInterval(0), "first today"))->m_wPriority =
        3;
    // Only the minute processing makes an Appointment Upcoming, so this item shows that it runs as
    // part of the same tick.
    Add(list, Reminded(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(10, 30), 30, "meeting"));
    Add(list, Item(ITEM_TODO, yesterday, CTimeInterval(0), "dated yesterday"));
    std::vector<std::unique_ptr<CToDoItem>> undated;
    for (int i = 0; i < kUndated; ++i) {
        // The days rotate over the 17th, 16th and 15th (u0, u1, u2, then u3 on the 17th again), so
        // the numbering need not be the list's order; the expected order is therefore read from
        // the list.
        undated.push_back(Item(ITEM_TODO, yesterday - Days(i % 3), CTimeInterval(0), ""));
        undated.back()->m_szDescription = QStringLiteral("u%1").arg(i);
        undated.back()->SetUndated(1);
    }
    list.AddItems(std::move(undated));
    // The visiting order of the carry: the master list's order.
    QStringList visited;
    // Descriptions are collected, not pointers, because the tick replaces these items.
    for (const CToDoItem* item : Items(list))
        if (item->IsUndated())
            visited << item->m_szDescription;

    ProcessTick(ID_TICK_NEWDAY, &list);

    QStringList today;
    for (const CToDoItem* item : Items(list))
        if (item->IsUndated()) {
            EXPECT_TRUE(SameDay(item->GetNoonDate(), Today())) << qPrintable(item->m_szDescription);
            today << item->m_szDescription;
        }
    // Each description occurs once, so equal lists also prove that no item was lost or doubled.
    EXPECT_EQ(today, visited)
        << "copies of equal priority keep the order in which they were carried";
    ASSERT_NE(list.GetCurrentItem(), nullptr);
    EXPECT_EQ(list.GetCurrentItem()->m_szDescription, visited.back())
        << "the last one carried is current";
    CToDoItem* dated = Find(list, QStringLiteral("dated yesterday"));
    EXPECT_TRUE(dated->IsOverdue()) << "day states after the carry";
    // Due on the 17th and processed on the 18th. Being dated, the item stays on its day and gets
    // the overdue count instead of being carried.
    EXPECT_EQ(dated->m_wOverdueDays, 1);
    EXPECT_TRUE(Find(list, QStringLiteral("meeting"))->IsUpcoming())
        << "then the minute processing";
    EXPECT_EQ(ui.trayStates.size(), 1u) << "one tick, not one per carried item";
    EXPECT_EQ(ViewOf(list).expands, 1);
}

// The carry gives the order that removing each item and adding its copy in turn would give.
TEST_F(NewDayTest, TheCarryOrdersTheCopiesAsAdditionOneByOneWould) {
    const struct {
        const char* name;
        bool movedInPlace; // an item's day changed in place: the list's order is not intact
    } cases[] = {{"a list in order", false}, {"a list out of order", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists get equal items; one goes through NewDay, the other through the plain loop
        // below, and the two orders must agree.
        CToDoDoc carried, reference;
        // The seed is fixed and set anew for each case, so both cases work on the same 300 items
        // and a failure can be repeated.
        std::mt19937 rng(7);
        for (int i = 0; i < 300; ++i) {
            const unsigned kind = rng() % 4;
            // Gives -3 to 1, so there are items before today, on today and tomorrow.
            const int day = int(rng() % 5) - 3;
            auto item = Item(uint16_t(kind == 3   ? ITEM_REMINDER
                                      : kind == 2 ? ITEM_APPOINTMENT
                                                  : ITEM_TODO),
                             Today() + Days(day), Hm(int(rng() % 24), 0), "");
            item->m_szDescription = QStringLiteral("i%1").arg(i);
            item->m_wPriority = uint16_t(rng() % 5);
            if (item->m_wType == ITEM_TODO && rng() % 2)
                item->SetUndated(1);
            // Copied before the move in the next line, which leaves item empty.
            reference.AddItem(std::make_unique<CToDoItem>(*item), false);
            Add(carried, std::move(item));
        }
        if (c.movedInPlace) {
            for (CToDoDoc* list : {&carried, &reference}) {
                // Writing the field directly goes past the list, so InvalidateOrder has to tell
                // it. Both lists get the same change, or their orders could not be compared.
                list->GetItem(list->GetCount() - 1)->m_DueDate = Today() - Days(10);
                list->InvalidateOrder();
            }
        }
        NewDay(carried);

        // The reference: every undated item not on today, in list order, removed and its copy
        // added.
        for (int i = 0; i < reference.GetCount(); ++i) {
            const CToDoItem& item = *reference.GetItem(i);
            if (item.m_wType != ITEM_TODO || !item.IsUndated() || item.IsPendingOn(Today()))
                continue;
            // The copy is made before the removal, which ends the life of the item that the
            // reference names.
            auto copy = std::make_unique<CToDoItem>(item);
            copy->m_DueDate = Today();
            // Steps back so that the next round meets the item that slid into the gap: removing
            // index 5 leaves i at 4, and ++i looks at 5 again. The copies are due today, so the
            // loop passes over them.
            reference.RemoveItemAt(i--);
            reference.AddItem(std::move(copy), false);
        }
        QStringList got, expected;
        for (const CToDoItem* item : Items(carried))
            got << item->m_szDescription;
        for (const CToDoItem* item : Items(reference))
            expected << item->m_szDescription;
        EXPECT_EQ(got, expected);
    }
}

// A ToDo Item due on Monday 14 December 2026, and two across a change of daylight saving.
TEST_F(NewDayTest, AnOverdueItemCountsTheCalendarDaysSinceItsDay) {
    // Seen from noon on Saturday, Monday 0:00 is 35 hours away in spring and 37 in autumn instead
    // of 36. Dividing by 24 would give one day in spring; the calendar gives two.
    const struct {
        const char* name;
        CTimeStamp due;
        int oneDayLater, twoDaysLater;
    } cases[] = {
        {"Monday", Noon(2026, 12, 14), 1, 2},
        {"Saturday before summer time", Noon(2027, 3, 27), 1, 2},
        {"Saturday before winter time", Noon(2026, 10, 24), 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CToDoDoc& list = OpenList();
        CToDoItem* item = Add(list, Item(ITEM_TODO, c.due, CTimeInterval(0), "report"));
        // A new driver for each case, since the third case turns the clock back from March 2027 to
        // October 2026.
        CTickDriver timer;
        // Due days are kept at noon, so adding 11:58 gives 23:58 on the due day.
        CClock::SetFixed((c.due + Hm(11, 58)).GetTime());
        timer.OnTimer(CTickDriver::kTimerId);
        CTimeStamp now = CTimeStamp::Now();
        // Rings the timer at each minute up to the target, so no midnight is jumped over. The
        // variable now lives on between calls, so targets must ascend.
        const auto runTo = [&](CTimeStamp target) {
            while (now < target) {
                now = now + CTimeInterval(60);
                CClock::SetFixed(now.GetTime());
                timer.OnTimer(CTickDriver::kTimerId);
            }
        };
        runTo(c.due + Hm(11, 59));
        EXPECT_FALSE(item->IsOverdue()) << "not on its own day";
        // Built from calendar fields, because adding 24 hours would miss local midnight on a day
        // of 23 or 25 hours.
        runTo(CTimeStamp(c.due.GetYear(), c.due.GetMonth(), c.due.GetDay() + 1, 0, 0, 0));
        EXPECT_TRUE(item->IsOverdue());
        EXPECT_EQ(item->m_wOverdueDays, c.oneDayLater);
        runTo(CTimeStamp(c.due.GetYear(), c.due.GetMonth(), c.due.GetDay() + 2, 0, 0, 0));
        EXPECT_EQ(item->m_wOverdueDays, c.twoDaysLater);
        EXPECT_EQ(CountLog(Line("NewDay - MarkOverdue - (%1) %2", *item)), 2)
            << "once per day processing";
        EXPECT_TRUE(item->IsPendingOn(Today())) << "and pending on today";
    }
}

TEST_F(NewDayTest, AReminderDueYesterdayIsDoneAtTheFirstDayTick) {
    CToDoDoc& list = OpenList();
    CToDoItem* item = Add(
        list, Reminded(ITEM_REMINDER, Noon(2026, 12, 17), CTimeInterval(0), 0, "birthday card"));
    ProcessTick(ID_TICK_NEWDAY, &list);
    EXPECT_TRUE(item->IsDone());
    // The day of the processing, the 18th, not the due day, the 17th.
    EXPECT_EQ(item->m_DoneDate, Today());
    EXPECT_EQ(item->m_fRemind, 0);
    EXPECT_TRUE(ui.opened.empty());
    EXPECT_EQ(LogLines(), QStringList{Line("NewDay - MarkDone - (%1) %2", *item)});
}

TEST_F(NewDayTest, AReminderOfTodayPopsUpAtEveryDayTickWhileItsWindowIsClosed) {
    CToDoDoc& list = OpenList();
    CToDoItem* item =
        Add(list, Reminded(ITEM_REMINDER, Noon(2026, 12, 18), CTimeInterval(0), 0, "call mum"));
    ProcessTick(ID_TICK_NEWDAY, &list);
    EXPECT_EQ(ui.opened.size(), 1u);
    ProcessTick(ID_TICK_NEWDAY, &list);
    EXPECT_EQ(ui.opened.size(), 1u) << "its window is still open";
    // Closes the window but leaves the reminder switched on, so a later day tick may open it
    // again.
    item->AcknowledgeReminder(false);
    ProcessTick(ID_TICK_NEWMINUTE, &list);
    EXPECT_EQ(ui.opened.size(), 1u) << "Reminders pop up in the day processing only";
    ProcessTick(ID_TICK_NEWDAY, &list);
    EXPECT_EQ(ui.opened.size(), 2u);
    // Three day ticks, three lines: the line is written even while the window is open, and the
    // minute tick adds none.
    EXPECT_EQ(CountLog(Line("NewDay - Due - (%1) %2", *item)), 3);
    EXPECT_FALSE(item->IsDone());
}

TEST_F(NewDayTest, ADueReminderIsLoggedAndPopsUpWhenItsSwitchIsOn) {
    const CTimeStamp today = Noon(2026, 12, 18);
    const struct {
        const char* name;
        uint16_t kind;
        CTimeStamp day;
        int remind; // -1: off; else the lead in days
        bool due, popup;
    } cases[] = {
        {"ToDo Item today", ITEM_TODO, today, 0, true, true},
        {"ToDo Item in three days, three days ahead", ITEM_TODO, today + Days(3), 3, true, true},
        {"ToDo Item in three days, a day ahead", ITEM_TODO, today + Days(3), 1, false, false},
        {"ToDo Item today, reminder off", ITEM_TODO, today, -1, true, false},
        {"Reminder tomorrow, a day ahead", ITEM_REMINDER, today + Days(1), 1, true, true},
        {"Reminder tomorrow, on its day", ITEM_REMINDER, today + Days(1), 0, false, false},
        {"Appointment today", ITEM_APPOINTMENT, today, 0, false, false},
    };
    Prefs().Enabled = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CToDoDoc list;
        auto owned = Item(c.kind, c.day, Hm(23, 0), c.name);
        // For -1 the lead becomes 0; without std::max the cast to unsigned would wrap to a huge
        // number.
        owned->SetReminder(c.remind >= 0, unsigned(std::max(c.remind, 0)));
        owned->m_fRemindByPage = 1;
        CToDoItem* item = Add(list, std::move(owned));
        // These records outlive the list of a row and would still hold the previous row's item and
        // page.
        ui.opened.clear();
        App().m_PageQueue.clear();
        NewDay(list);
        EXPECT_EQ(CountLog(Line("NewDay - Due - (%1) %2", *item)), c.due ? 1 : 0);
        EXPECT_EQ(ui.opened.size(), c.popup ? 1u : 0u);
        EXPECT_EQ(App().m_PageQueue.contains(ComposePageMessage(*item)), c.popup)
            << "paged as it pops up";
    }
}

TEST_F(NewDayTest, AListWithoutItemsGetsNoDayProcessing) {
    const struct {
        const char* name;
        bool withItem;
    } cases[] = {{"empty", false}, {"one item", true}};
    const QString path = QDir(TestEnv::TempDir()).filePath(QStringLiteral("Work.td2"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CToDoDoc& list = OpenList();
        list.SetPathName(path, false);
        // Replaces the title, so that a return to "Work", the file name without its suffix, shows
        // that the day processing ran.
        list.SetTitle(QStringLiteral("renamed"));
        const CTimeStamp longAgo = Noon(2026, 1, 1);
        list.DefaultFilter().m_FromDate = longAgo;
        list.UserFilter().m_FromDate = longAgo; // a user filter that follows the calendar
        list.SetCurrentDay(longAgo);
        // One item is enough, even one a week ahead for which nothing is due.
        if (c.withItem)
            Add(list, Item(ITEM_TODO, Noon(2026, 12, 25), CTimeInterval(0), "later"));
        ProcessTick(ID_TICK_NEWDAY, &list);
        EXPECT_EQ(list.GetTitle(), c.withItem ? QStringLiteral("Work") : QStringLiteral("renamed"));
        const CTimeStamp from = c.withItem ? Today() : longAgo;
        EXPECT_EQ(list.DefaultFilter().m_FromDate, from);
        EXPECT_EQ(list.UserFilter().m_FromDate, from);
        EXPECT_EQ(list.GetCurrentDay(), from);
        EXPECT_EQ(ViewOf(list).fills, c.withItem ? 1 : 0);
        EXPECT_EQ(ViewOf(list).expands, c.withItem ? 1 : 0);
    }
}

TEST_F(NewDayTest, AUserFilterWithARangeOfItsOwnKeepsIt) {
    CToDoDoc& list = OpenList();
    Add(list, Item(ITEM_TODO, Noon(2026, 12, 25), CTimeInterval(0), "later"));
    // With this switch off the filter owns its dates; left on, as in the test above, its start
    // moves to today.
    list.UserFilter().m_fDefaultRange = 0;
    list.UserFilter().m_FromDate = Noon(2026, 6, 1);
    list.UserFilter().m_ToDate = Noon(2026, 6, 30);
    list.UserFilter().m_fByString = 1;
    list.DefaultFilter().m_fByString = 1;
    NewDay(list);
    EXPECT_EQ(list.UserFilter().m_FromDate, Noon(2026, 6, 1));
    EXPECT_EQ(list.UserFilter().m_ToDate, Noon(2026, 6, 30));
    EXPECT_EQ(list.UserFilter().m_fByString, 1);
    EXPECT_EQ(list.DefaultFilter().m_fByString, 0) << "the default filter is reset";
    // Today counts as the first day shown: with seven days displayed the range would end at today
    // plus six.
    EXPECT_EQ(list.DefaultFilter().m_ToDate, Today() + Days(Prefs().DaysDisplayed - 1));
}

} // namespace
