// What the minute processing passes over while the program was not running or the machine
// slept: collected during the start's opening of the lists and during a tick after a clock
// jump, written to the log and shown once; nothing is launched late.
#include "schedtest.h"

#include "schedule/scheduler.h"

namespace {

using namespace schedtest;

class MissedItemsTest : public SchedulerTest {
protected:
    // The start's list at 10:00 on 18 December: two Appointments whose reminders never showed
    // (one ended at 09:30 today, one was due three days ago), an Application three days past,
    // and items whose passing is no news: an Appointment without a reminder, a ToDo Item, and
    // an Appointment still to come whose reminder is due now.
    void FillStartList(CToDoDoc& list) {
        auto morning = Reminded(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(9, 0), 15, "Stand-up");
        morning->m_Duration = Hm(0, 30);
        Add(list, std::move(morning));
        Add(list, Reminded(ITEM_APPOINTMENT, Noon(2026, 12, 15), Hm(14, 0), 15, "Dentist"));
        Add(list, Item(ITEM_APPLICATION, Noon(2026, 12, 15), Hm(8, 0), "backup.sh"));
        Add(list, Item(ITEM_APPOINTMENT, Noon(2026, 12, 14), Hm(8, 0), "Unreminded"));
        Add(list, Item(ITEM_TODO, Noon(2026, 12, 14), CTimeInterval(0), "Old task"));
        Add(list, Reminded(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(10, 10), 15, "Call"));
    }
    static QStringList Descriptions(const std::vector<CMissedItem>& items) {
        QStringList out;
        for (const CMissedItem& item : items)
            out << item.description;
        return out;
    }
};

TEST_F(MissedItemsTest, TheStartShowsOnceWhatItsOpeningMarkedDoneWithoutAWord) {
    CToDoDoc& list = OpenList();
    list.SetTitle(QStringLiteral("Errands"));
    {
        CMissedItemsWatch watch;
        FillStartList(list);
        ProcessTick(ID_TICK_NEWDAY, &list); // as the opening of a list runs it
        EXPECT_TRUE(ui.missed.empty()) << "shown when the start's watch ends";
    }
    ASSERT_EQ(ui.missed.size(), 1u);
    const std::vector<CMissedItem>& missed = ui.missed.front();
    EXPECT_EQ(Descriptions(missed),
              (QStringList{QStringLiteral("backup.sh"), QStringLiteral("Dentist"),
                           QStringLiteral("Stand-up")}))
        << "in the list's order";
    for (const CMissedItem& item : missed) {
        SCOPED_TRACE(item.description.toStdString());
        const CToDoItem* source = Find(list, item.description);
        ASSERT_NE(source, nullptr);
        EXPECT_TRUE(source->IsDone());
        EXPECT_EQ(item.identity, long(source->m_CreationDateTime.GetTime()));
        EXPECT_EQ(item.kind, source->m_wType);
        EXPECT_EQ(item.list, QStringLiteral("Errands"));
        EXPECT_EQ(item.due, source->GetDueMoment());
    }
    EXPECT_EQ(MissedItemTime(missed[1]), QStringLiteral("12/15/26 14:00"));
    EXPECT_TRUE(launcher.launched.isEmpty()) << "nothing is launched late";
    EXPECT_TRUE(Find(list, QStringLiteral("Unreminded"))->IsDone()) << "done, but no news";
    EXPECT_EQ(ui.opened, std::vector<CToDoItem*>{Find(list, QStringLiteral("Call"))});

    const QStringList log = LogLines();
    EXPECT_EQ(log.count(QStringLiteral("3 items passed while Kalvory was not running")), 1);
    EXPECT_TRUE(log.contains(Line("Missed - Errands - 12/15/26 14:00 - (%1) %2",
                                  *Find(list, QStringLiteral("Dentist")))));
    EXPECT_TRUE(log.contains(Line("Missed - Errands - 12/15/26 08:00 - (%1) %2",
                                  *Find(list, QStringLiteral("backup.sh")))));
    EXPECT_TRUE(log.contains(Line("Missed - Errands - 12/18/26 09:00 - (%1) %2",
                                  *Find(list, QStringLiteral("Stand-up")))));

    // The running program's own ticks are no news, and the set is not shown again.
    ProcessTick(ID_TICK_NEWDAY, nullptr);
    EXPECT_EQ(ui.missed.size(), 1u);
}

TEST_F(MissedItemsTest, OutsideAWatchTheSameItemsAreMarkedDoneWithoutBeingCollected) {
    CToDoDoc& list = OpenList();
    FillStartList(list);
    ProcessTick(ID_TICK_NEWDAY, &list);
    EXPECT_TRUE(Find(list, QStringLiteral("Dentist"))->IsDone());
    EXPECT_TRUE(ui.missed.empty());
    {
        CMissedItemsWatch watch; // nothing left to pass over
        ProcessTick(ID_TICK_NEWDAY, &list);
    }
    EXPECT_TRUE(ui.missed.empty()) << "an empty set is not shown";
}

TEST_F(MissedItemsTest, OneItemIsNamedInTheSingular) {
    EXPECT_EQ(MissedItemsText(1), QStringLiteral("1 item passed while Kalvory was not running"));
    EXPECT_EQ(MissedItemsText(2), QStringLiteral("2 items passed while Kalvory was not running"));
    EXPECT_EQ(MissedItemsText(12), QStringLiteral("12 items passed while Kalvory was not running"));
}

TEST_F(MissedItemsTest, WatchesNestAndOnlyTheOutermostShows) {
    CToDoDoc& list = OpenList();
    {
        CMissedItemsWatch outer;
        {
            CMissedItemsWatch inner;
            Add(list, Item(ITEM_APPLICATION, Noon(2026, 12, 10), Hm(8, 0), "first"));
            ProcessTick(ID_TICK_NEWMINUTE, &list);
        }
        EXPECT_TRUE(ui.missed.empty());
        Add(list, Item(ITEM_APPLICATION, Noon(2026, 12, 11), Hm(8, 0), "second"));
        ProcessTick(ID_TICK_NEWMINUTE, &list);
    }
    ASSERT_EQ(ui.missed.size(), 1u);
    EXPECT_EQ(Descriptions(ui.missed.front()),
              (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

// A copy of a list that another program holds for writing reminds and launches nothing; what
// passed is that program's news, not this one's.
TEST_F(MissedItemsTest, AReadOnlyCopyOfAListIsNoNews) {
    const QString path = TestEnv::TempDir() + QStringLiteral("/missed-shared.td2");
    auto writer = std::make_unique<CToDoDoc>();
    FillStartList(*writer);
    ASSERT_TRUE(writer->OnSaveDocument(path));
    CToDoDoc& list = OpenList();
    {
        CMissedItemsWatch watch;
        ASSERT_TRUE(list.Open(path));
        ASSERT_TRUE(list.IsReadOnly());
        ProcessTick(ID_TICK_NEWDAY, &list);
    }
    EXPECT_TRUE(Find(list, QStringLiteral("Dentist"))->IsDone()) << "its state as it stands";
    EXPECT_TRUE(ui.missed.empty());
    EXPECT_TRUE(LogLines().filter(QStringLiteral("Missed - ")).isEmpty());
}

// The machine sleeps from 10:00 to 12:00 over an Appointment of 11:00 to 11:30 and an
// Application of 11:15 lasting ten minutes; awake, the same hours pass a minute at a time.
TEST_F(MissedItemsTest, ATickAfterSleepCollectsWhatTheMinutesWouldHaveShown) {
    const struct {
        const char* name;
        bool slept;
    } cases[] = {{"asleep", true}, {"awake", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.missed.clear();
        ui.opened.clear();
        launcher.launched.clear();
        driver = CTickDriver();
        CToDoDoc& list = OpenList();
        auto meeting = Reminded(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(11, 0), 15, "Meeting");
        meeting->m_Duration = Hm(0, 30);
        CToDoItem* appointment = Add(list, std::move(meeting));
        auto job = Item(ITEM_APPLICATION, Noon(2026, 12, 18), Hm(11, 15), "report.sh");
        job->m_Duration = Hm(0, 10);
        Add(list, std::move(job));
        StartClockAt(At(2026, 12, 18, 10, 0));
        if (c.slept) {
            CClock::SetFixed(At(2026, 12, 18, 12, 0).GetTime());
            driver.OnTimer(CTickDriver::kTimerId);
        } else {
            RunUntil(At(2026, 12, 18, 12, 0));
        }
        EXPECT_TRUE(appointment->IsDone());
        if (c.slept) {
            EXPECT_TRUE(ui.opened.empty());
            EXPECT_TRUE(launcher.launched.isEmpty()) << "not launched late";
            ASSERT_EQ(ui.missed.size(), 1u);
            EXPECT_EQ(Descriptions(ui.missed.front()),
                      (QStringList{QStringLiteral("Meeting"), QStringLiteral("report.sh")}));
        } else {
            EXPECT_EQ(ui.opened, std::vector<CToDoItem*>{appointment});
            EXPECT_EQ(launcher.launched, QStringList{QStringLiteral("report.sh")});
            EXPECT_TRUE(ui.missed.empty());
        }
        lists.clear();
    }
}

// A reminder window that stood open before the sleep was seen: its item is done at the wake-up
// without being news; one that was answered with "remind again" had its next showing missed.
TEST_F(MissedItemsTest, AReminderThatStandsOpenWasSeen) {
    CToDoDoc& list = OpenList();
    auto open = Reminded(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(10, 10), 15, "Seen");
    open->m_Duration = Hm(0, 30);
    CToDoItem* seen = Add(list, std::move(open));
    auto later = Reminded(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(10, 10), 15, "Snoozed");
    later->m_Duration = Hm(0, 30);
    CToDoItem* snoozed = Add(list, std::move(later));
    StartClockAt(At(2026, 12, 18, 10, 0));
    RunUntil(At(2026, 12, 18, 10, 1));
    ASSERT_EQ(ui.opened.size(), 2u);
    ASSERT_NE(seen->m_pReminderWnd, nullptr);
    snoozed->AcknowledgeReminder(false);
    snoozed->SetReminderAt(1, At(2026, 12, 18, 10, 20));

    CClock::SetFixed(At(2026, 12, 18, 13, 0).GetTime());
    driver.OnTimer(CTickDriver::kTimerId);
    EXPECT_TRUE(seen->IsDone());
    EXPECT_TRUE(snoozed->IsDone());
    ASSERT_EQ(ui.missed.size(), 1u);
    EXPECT_EQ(Descriptions(ui.missed.front()), QStringList{QStringLiteral("Snoozed")});
}

} // namespace
