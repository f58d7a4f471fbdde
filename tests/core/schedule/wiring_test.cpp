/*
 * Checks that the list document itself starts the day processing, both when an item is added as
 * current and when a file is opened. Lists from OpenList are known to the scheduler, while a plain
 * CToDoDoc is not and serves as the contrast. The opening tests write a file through such a plain
 * document and read it back into an open list. Overdue marks, carried items and the view's expand
 * count show what ran.
 */
#include "schedtest.h"

#include <QDir>

namespace {

using namespace schedtest;

// How the list document brings in the day processing: adding with the make-current option and
// opening a list.
class ListWiringTest : public SchedulerTest {
protected:
    // Fills and saves a document the scheduler does not know, so the items reach the file
    // unprocessed. The document ends with the call and only its path survives. The check is an
    // EXPECT because ASSERT macros cannot be used in a function that returns a value.
    QString SaveList(const char* name, const std::function<void(CToDoDoc&)>& fill) {
        CToDoDoc list;
        fill(list);
        const QString path = QDir(TestEnv::TempDir()).filePath(QString::fromUtf8(name));
        EXPECT_TRUE(list.OnSaveDocument(path));
        return path;
    }
};

TEST_F(ListWiringTest, AddingAnItemAsCurrentRunsTheDayProcessingOfAnOpenList) {
    CToDoDoc& list = OpenList();
    CToDoItem* late = Add(list, Item(ITEM_TODO, Noon(2026, 12, 16), CTimeInterval(0), "late"));
    auto owned = Item(ITEM_TODO, Noon(2026, 12, 21), CTimeInterval(0), "added");
    // Taken before the move empties `owned`, so that the item's identity can be checked
    // afterwards.
    CToDoItem* added = owned.get();
    const int index = list.AddItem(std::move(owned), true);
    EXPECT_EQ(list.GetItem(index), added);
    EXPECT_TRUE(late->IsOverdue()) << "the day processing ran";
    EXPECT_EQ(ViewOf(list).expands, 1);
    EXPECT_EQ(list.GetCurrentItem(), added);
    EXPECT_EQ(list.GetCurrentDay(), Noon(2026, 12, 21))
        << "the added item stays current on its day";

    CToDoDoc closed; // not open for the scheduler
    CToDoItem* other = Add(closed, Item(ITEM_TODO, Noon(2026, 12, 16), CTimeInterval(0), "late"));
    closed.AddItem(Item(ITEM_TODO, Noon(2026, 12, 21), CTimeInterval(0), "added"), true);
    EXPECT_FALSE(other->IsOverdue());
}

TEST_F(ListWiringTest, AnUndatedItemAddedAsCurrentIsCarriedAtOnce) {
    CToDoDoc& list = OpenList();
    auto owned = Item(ITEM_TODO, Noon(2026, 12, 10), CTimeInterval(0), "undated");
    owned->SetUndated(1);
    // Carrying replaces the item with another object, so there is no index to return and a pointer
    // kept from before the call must not be used.
    EXPECT_EQ(list.AddItem(std::move(owned), true), -1) << "the item itself is gone";
    ASSERT_EQ(Items(list).size(), 1u);
    EXPECT_EQ(list.GetCurrentItem(), Items(list)[0]);
    EXPECT_TRUE(SameDay(Items(list)[0]->GetNoonDate(), Today()));
}

TEST_F(ListWiringTest, OpeningPurgesThenRunsTheDayProcessingThenRefreshes) {
    const QString path = SaveList("open.td2", [](CToDoDoc& list) {
        // Done since 1 June, about 200 days before the test's 18 December, and so well past the 60
        // days of the purge.
        auto old = Item(ITEM_TODO, Noon(2026, 6, 1), CTimeInterval(0), "old done");
        old->MarkDone();
        list.AddItem(std::move(old), false);
        list.AddItem(Item(ITEM_TODO, Noon(2026, 12, 15), CTimeInterval(0), "late"), false);
    });
    Prefs().AutoPurgeFlag = 1;
    Prefs().AutoPurgeDays = 60;
    ui.purgeAnswers = {60};
    // Starts as true so that the test also fails if the dialog callback never runs.
    bool lateWasOverdueAtPurge = true;
    ui.onPurgeDialog = [&](CToDoDoc& list) {
        lateWasOverdueAtPurge = Find(list, QStringLiteral("late"))->IsOverdue();
    };

    CToDoDoc& list = OpenList();
    ASSERT_TRUE(list.Open(path));
    EXPECT_EQ(ui.purgeDialogDays, std::vector<int>{60});
    EXPECT_FALSE(lateWasOverdueAtPurge) << "the purge comes before the day processing";
    EXPECT_EQ(Find(list, QStringLiteral("old done")), nullptr);
    CToDoItem* late = Find(list, QStringLiteral("late"));
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->IsOverdue());
    // From 15 to 18 December.
    EXPECT_EQ(late->m_wOverdueDays, 3);
    EXPECT_EQ(ViewOf(list).expands, 1);
    EXPECT_EQ(ViewOf(list).selected, list.GetCurrentItem());
}

TEST_F(ListWiringTest, AListOpenedReadOnlyIsNotPurgedButGetsTheDayProcessing) {
    const QString path = SaveList("readonly.td2", [](CToDoDoc& list) {
        auto old = Item(ITEM_TODO, Noon(2026, 6, 1), CTimeInterval(0), "old done");
        old->MarkDone();
        list.AddItem(std::move(old), false);
        list.AddItem(Item(ITEM_TODO, Noon(2026, 12, 15), CTimeInterval(0), "late"), false);
    });
    Prefs().AutoPurgeFlag = 1;
    // An answer stands ready, so an unwanted purge would really remove the old item and show up
    // below.
    ui.purgeAnswers = {60};
    CToDoDoc& list = OpenList();
    App().m_bOpenReadOnly = true;
    const bool opened = list.Open(path);
    // Reset before the ASSERT, which leaves the test on failure and would otherwise keep the flag
    // set for later tests.
    App().m_bOpenReadOnly = false;
    ASSERT_TRUE(opened);
    EXPECT_TRUE(list.IsReadOnly());
    EXPECT_TRUE(ui.purgeDialogDays.empty());
    EXPECT_NE(Find(list, QStringLiteral("old done")), nullptr);
    EXPECT_TRUE(Find(list, QStringLiteral("late"))->IsOverdue());
}

} // namespace
