/*
 * Checks how old done items are counted, offered for purging and removed, both by the automatic
 * purge and by the PurgeNow command. The tests fill a list with items of known age, queue the
 * dialog's answers in ui.purgeAnswers, and then read what is left and what the user interface
 * recorded. With an empty queue the dialog answers Cancel, so a test that expects a removal must
 * queue a number of days first. Saves and refreshes are counted by the view that OpenList
 * attaches.
 */
#include "schedtest.h"

#include "schedule/itemcommands.h"
#include "schedule/purge.h"

namespace {

using namespace schedtest;

// A list opened read-only.
class ReadOnlyList : public CToDoDoc {
public:
    ReadOnlyList() { m_fReadOnly = true; }
};

class PurgeTest : public SchedulerTest {
protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        // The 60 days set here are what the dialog is offered at first, so they show up in
        // ui.purgeDialogDays.
        Prefs().AutoPurgeFlag = 1;
        Prefs().AutoPurgeDays = 60;
    }
    // Items `age` days old, Done or not.
    static CToDoItem* Aged(CToDoDoc& list, int age, int16_t status, const char* text) {
        // The age is that of the due date, as Item stores the given day there. The status is a set
        // of bits, so one item can be both done and deleted.
        auto item = Item(ITEM_TODO, Today() - Days(age), CTimeInterval(0), text);
        item->m_Status = status;
        return Add(list, std::move(item));
    }
    static QStringList Left(const CToDoDoc& list) {
        QStringList out;
        for (const CToDoItem* item : Items(list))
            out << item->m_szDescription;
        return out;
    }
};

TEST_F(PurgeTest, CountOlderCountsDoneItemsBeforeTheCutoffDay) {
    CToDoDoc list;
    Aged(list, 61, STATUS_DONE, "done 61");
    Aged(list, 60, STATUS_DONE, "done 60");
    Aged(list, 90, 0, "open 90");
    Aged(list, 90, STATUS_DELETED, "deleted 90");
    Aged(list, 90, STATUS_DONE | STATUS_DELETED, "done and deleted 90");
    // The cutoff is strict: at 60 days "done 61" and "done and deleted 90" count, and only at 59
    // does "done 60" join them. At 0 all three done items count, while the open one and the merely
    // deleted one stay out.
    const struct { int days, count; } cases[] = {{60, 2}, {59, 3}, {89, 1}, {365, 0}, {0, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(CountOlder(list, c.days), c.count) << c.days;
}

TEST_F(PurgeTest, TheAutomaticPurgeAsksOnlyWhenItHasSomethingToDo) {
    const struct {
        const char* name;
        int flag;
        int oldestDone;
        bool dialog;
    } cases[] = {
        {"switched off", 0, 90, false},
        {"nothing old enough", 1, 30, false},
        {"old done items", 1, 90, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs().AutoPurgeFlag = c.flag;
        CToDoDoc list;
        Aged(list, c.oldestDone, STATUS_DONE, "old");
        // The recorder is shared by all the cases, so without this a dialog from an earlier case
        // would count for the next one.
        ui.purgeDialogDays.clear();
        Purge(list, true);
        EXPECT_EQ(ui.purgeDialogDays, c.dialog ? std::vector<int>{60} : std::vector<int>{});
        EXPECT_EQ(Items(list).size(), 1u) << "the dialog was cancelled";
    }
}

TEST_F(PurgeTest, ConfirmedPurgeRemovesDoneItemsOlderThanTheChosenAge) {
    CToDoDoc& list = OpenList();
    Aged(list, 100, STATUS_DONE, "done 100");
    Aged(list, 40, STATUS_DONE, "done 40");
    Aged(list, 20, STATUS_DONE, "done 20");
    Aged(list, 100, STATUS_DELETED, "deleted 100");
    Aged(list, 100, STATUS_OVERDUE, "open 100");
    // Adding items may already have marked the list as modified. Clearing the flag ties the later
    // check to the purge itself.
    list.SetModifiedFlag(false);
    // The answer replaces the 60 days from the preferences: with 30, "done 40" goes too, while
    // "done 20" stays.
    ui.purgeAnswers = {30};
    Purge(list, true);
    // The order is by date and not by insertion: both items of 100 days come before "done 20",
    // which was added earlier. Neither a deleted nor an open item is removed, however old.
    EXPECT_EQ(Left(list), (QStringList{QStringLiteral("deleted 100"), QStringLiteral("open 100"),
                                       QStringLiteral("done 20")}));
    EXPECT_TRUE(list.IsModified());
    ASSERT_EQ(ui.waitWindows.size(), 1u);
    EXPECT_EQ(ui.waitWindows[0].first, QStringLiteral("Auto-Purge in process. Please wait..."));
    EXPECT_EQ(ui.waitWindows[0].second, 0u) << "the information icon";
    EXPECT_EQ(ui.waitWindowsClosed, 1);
    EXPECT_EQ(ui.waitCursor, (std::vector<bool>{true, false}));
    EXPECT_EQ(ViewOf(list).saves, 1);
    EXPECT_EQ(ViewOf(list).fills, 1);
}

TEST_F(PurgeTest, PurgeNowShowsTheDialogAndAnAgeThatFindsNothingChangesNothing) {
    CToDoDoc& list = OpenList();
    Aged(list, 10, STATUS_DONE, "done 10");
    ui.purgeAnswers = {30};
    ASSERT_TRUE(RunCommand(list, ItemCommand::PurgeNow));
    EXPECT_EQ(ui.purgeDialogDays, std::vector<int>{60}) << "shown although nothing is old enough";
    EXPECT_EQ(Left(list), QStringList{QStringLiteral("done 10")});
    EXPECT_TRUE(ui.waitWindows.empty());
    EXPECT_EQ(ViewOf(list).saves, 0);

    // The first dialog used up the answer 30, which spared the item of 10 days. With 5 the same
    // item is old enough and goes.
    ui.purgeAnswers = {5};
    ASSERT_TRUE(RunCommand(list, ItemCommand::PurgeNow));
    EXPECT_TRUE(Left(list).isEmpty());
}

TEST_F(PurgeTest, AReadOnlyListIsNotPurged) {
    ReadOnlyList list;
    Aged(list, 100, STATUS_DONE, "old");
    EXPECT_FALSE(QueryCommand(list, ItemCommand::PurgeNow).enabled);
    // An answer is ready, so only the read-only state can keep the item. The command still reports
    // that it was handled, but it opens no dialog.
    ui.purgeAnswers = {30};
    ASSERT_TRUE(RunCommand(list, ItemCommand::PurgeNow));
    EXPECT_TRUE(ui.purgeDialogDays.empty());
    EXPECT_EQ(Items(list).size(), 1u);
}

} // namespace
