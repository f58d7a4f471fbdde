// The date tree of a small list: nodes, texts, pictures, state marks, carried items, bold today,
// and what a rebuild keeps.
#include "guitestsupport.h"
#include "testenv.h"

#include "document/tododoc.h"
#include "model/todoitem.h"
#include "view/todoview.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

using GuiTest::MakeItem;

namespace {

// Fills a document with a few items, refreshes it and reads the resulting date tree back through
// the model's roles and the view's selection and open days. SetUp fixes the clock and the formats
// before the view is made and given the document. Items added through Add reach the tree only when
// doc.RefreshView() runs; one test calls FillTree itself instead. The current item passes both
// ways: a refresh selects the document's current item in the view, and a selection made in the
// view is written back to the document.
class TreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0); // a Friday
        // iTime=1 with iTLZero=1 gives the 24-hour clock with a leading zero, so five past nine is
        // drawn as "09:05".
        TestEnv::WriteSettings("[intl]\niTime=1\niTLZero=1\nsTime=:\nsShortDate=MM/dd/yy\n");
        view = std::make_unique<CToDoView>();
        view->resize(400, 600);
        view->SetDocument(&doc);
    }
    // The view holds on to `doc`, so it is destroyed while the document still exists.
    void TearDown() override { view.reset(); }

    // The raw pointer is taken before the move because the unique_ptr is empty afterwards; the
    // document owns the item from then on.
    CToDoItem* Add(std::unique_ptr<CToDoItem> item) {
        CToDoItem* raw = item.get();
        doc.AppendStoredItem(std::move(item));
        return raw;
    }
    const CDateTreeModel& Model() const { return *view->Model(); }
    QString Text(const QModelIndex& i) const { return Model().data(i, Qt::DisplayRole).toString(); }
    int State(const QModelIndex& i) const {
        return Model().data(i, CDateTreeModel::StateRole).toInt();
    }
    int Picture(const QModelIndex& i) const {
        return Model().data(i, CDateTreeModel::PictureRole).toInt();
    }
    // Texts of one day's item nodes from top to bottom, so a comparison checks the order too.
    QStringList Children(int row) const {
        QStringList out;
        const QModelIndex day = Model().DateIndex(row);
        for (int r = 0; r < Model().rowCount(day); ++r)
            out << Text(Model().index(r, 0, day));
        return out;
    }

    CToDoDoc doc;
    std::unique_ptr<CToDoView> view;
};

TEST_F(TreeTest, SmallListNodesTextsPicturesAndMarks) {
    auto overdue = MakeItem(ITEM_TODO, -3, QStringLiteral("Send the tax papers"));
    overdue->SetOverdue();
    // The flag and the number of days are set by hand; the number is what appears in brackets, as
    // "[3] ".
    overdue->m_wOverdueDays = 3;
    overdue->m_wPriority = 3;
    Add(std::move(overdue));
    auto urgent = MakeItem(ITEM_TODO, 0, QStringLiteral("Call the garage"));
    urgent->m_wPriority = 4;
    // Details are not drawn themselves; the three dots behind the description tell that there are
    // some.
    urgent->m_szDetails = QStringLiteral("brakes");
    Add(std::move(urgent));
    auto low = MakeItem(ITEM_TODO, 0, QStringLiteral("Tidy up"));
    low->m_wPriority = 1;
    Add(std::move(low));
    auto dentist = MakeItem(ITEM_APPOINTMENT, 0, QStringLiteral("Dentist"));
    // 09:05 has already passed at the test's 10:00. The Upcoming mark expected below therefore
    // comes from SetUpcoming(), not from comparing the time with the clock.
    dentist->m_DueTime = CTimeInterval(0, 9, 5, 0);
    dentist->m_szDetails = QStringLiteral("card");
    dentist->SetUpcoming();
    Add(std::move(dentist));
    auto backup = MakeItem(ITEM_APPLICATION, 0, QStringLiteral("/usr/bin/backup"));
    backup->m_DueTime = CTimeInterval(0, 18, 30, 0);
    Add(std::move(backup));
    auto birthday = MakeItem(ITEM_REMINDER, 0, QStringLiteral("Birthday"));
    birthday->m_wPriority = 4; // a Reminder never shows a priority
    CToDoItem* birthdayItem = Add(std::move(birthday));
    auto plain = MakeItem(ITEM_TODO, 2, QStringLiteral("Renew the passport"));
    Add(std::move(plain));

    doc.RefreshView();

    // Only December 18 and 20 get a node: the overdue item's own day, the 15th, is not shown, and
    // the empty 19th is left out.
    ASSERT_EQ(Model().rowCount(), 2);
    const QModelIndex today = Model().DateIndex(0);
    EXPECT_EQ(Text(today), QStringLiteral("Friday, December 18, 2026"));
    EXPECT_EQ(Model().NodeDate(today), Today());
    EXPECT_TRUE(Model().data(today, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(Model().data(Model().DateIndex(1), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(Text(Model().DateIndex(1)), QStringLiteral("Sunday, December 20, 2026"));

    // The overdue item of an earlier day is carried on top of today's own items.
    EXPECT_EQ(Children(0),
              (QStringList{QStringLiteral("[3] Send the tax papers"),
                           QStringLiteral("Call the garage..."), QStringLiteral("Tidy up"),
                           QStringLiteral("09:05 - Dentist..."),
                           QStringLiteral("18:30 - /usr/bin/backup"), QStringLiteral("Birthday")}));
    const auto child = [this](int day, int row) { return Model().ItemIndex(day, row); };
    EXPECT_EQ(State(child(0, 0)), 2); // carried, not done: the exclamation mark
    EXPECT_EQ(State(child(0, 1)), 4); // Urgent
    EXPECT_EQ(State(child(0, 2)), 7); // Low
    EXPECT_EQ(State(child(0, 3)), 3); // Upcoming
    // 8 is the value for no mark. The reminder below answers it too, although its priority is 4,
    // the same as the Urgent item's.
    EXPECT_EQ(State(child(0, 4)), 8);
    EXPECT_EQ(State(child(0, 5)), 8);
    EXPECT_EQ(State(child(1, 0)), 8); // priority None: no mark
    // An item's picture follows its type: 3 for a To Do, 4 for an appointment, 5 for an
    // application, 6 for a reminder.
    EXPECT_EQ(Picture(child(0, 0)), 3);
    EXPECT_EQ(Picture(child(0, 3)), 4);
    EXPECT_EQ(Picture(child(0, 4)), 5);
    EXPECT_EQ(Picture(child(0, 5)), 6);
    // A date node answers 0 for the state, not the 8 of an item without a mark.
    EXPECT_EQ(State(today), 0);
    // The list's current item (the last one up to today) is selected, its day open: the open
    // folder; the other day is closed, with items.
    EXPECT_EQ(doc.GetCurrentItem(), birthdayItem);
    EXPECT_EQ(view->currentIndex(), child(0, 5));
    EXPECT_TRUE(view->isExpanded(today));
    EXPECT_EQ(Picture(today), 2);
    EXPECT_EQ(Picture(Model().DateIndex(1)), 1);
    EXPECT_FALSE(view->isExpanded(Model().DateIndex(1)));
}

TEST_F(TreeTest, CarriedDoneItemsAndTheirOrder) {
    // The default view shows done items by their done moment from today noon on.
    TestEnv::SetLocalNow(2026, 12, 18, 15, 0, 0);
    // Done today, two days late: carried with the check mark and the days it was late.
    auto late = MakeItem(ITEM_TODO, -2, QStringLiteral("Late but done"));
    late->MarkDone();
    // Written after MarkDone() so that the test's own moment stands: 14:00, which is today and
    // past noon.
    late->m_DoneDate = CTimeStamp::Now() - CTimeInterval(0, 1, 0, 0);
    Add(std::move(late));
    // Done on another day: not carried.
    auto old = MakeItem(ITEM_TODO, -2, QStringLiteral("Done long ago"));
    old->MarkDone();
    // December 17 at 15:00: the same hour, but not today.
    old->m_DoneDate = CTimeStamp::Now() - CTimeInterval(1, 0, 0, 0);
    Add(std::move(old));
    auto first = MakeItem(ITEM_TODO, -5, QStringLiteral("First overdue"));
    first->SetOverdue();
    first->m_wOverdueDays = 5;
    Add(std::move(first));
    auto second = MakeItem(ITEM_TODO, -4, QStringLiteral("Second overdue"));
    second->SetOverdue();
    second->m_wOverdueDays = 4;
    Add(std::move(second));
    doc.InvalidateOrder();

    doc.RefreshView();
    ASSERT_EQ(Model().rowCount(), 1);
    const QStringList children = Children(0);
    // Three of the four items are carried; the check stops here because the row lookups below rely
    // on them.
    ASSERT_EQ(children.size(), 3) << children.join(u'|').toStdString();
    // Each carried item goes first: the last one in the view list ends on top.
    EXPECT_TRUE(children.contains(QStringLiteral("[2] Late but done")));
    EXPECT_FALSE(children.join(u'|').contains(QStringLiteral("Done long ago")));
    const qsizetype firstAt = children.indexOf(QStringLiteral("[5] First overdue"));
    const qsizetype secondAt = children.indexOf(QStringLiteral("[4] Second overdue"));
    ASSERT_GE(firstAt, 0);
    ASSERT_GE(secondAt, 0);
    // The item five days late comes first in the view list and is put on top first; the one four
    // days late then goes above it and so has the smaller row.
    EXPECT_LT(secondAt, firstAt);
    EXPECT_EQ(
        State(Model().ItemIndex(0, int(children.indexOf(QStringLiteral("[2] Late but done"))))), 1);
}

// The item is done at 15:00 today like the carried one in the test before; only SetUndated(1)
// makes the difference. Finding it in the view list shows that it is the tree that leaves it out.
TEST_F(TreeTest, AnUndatedItemDoneTodayIsNotCarried) {
    TestEnv::SetLocalNow(2026, 12, 18, 15, 0, 0);
    auto undated = MakeItem(ITEM_TODO, -3, QStringLiteral("Undated and done"));
    undated->MarkDone();
    undated->SetUndated(1);
    Add(std::move(undated));
    Add(MakeItem(ITEM_TODO, 0, QStringLiteral("Today's own")));

    doc.RefreshView();
    ASSERT_GE(doc.GetViewList().entries.size(), 2u); // the done item is in the view list
    ASSERT_EQ(Model().rowCount(), 1);
    EXPECT_EQ(Children(0), QStringList{QStringLiteral("Today's own")});
}

// A refresh builds the nodes anew, so open days and the selection have to be carried over from the
// old tree. The test changes both by hand, away from what the first refresh chose, and then
// refreshes again.
TEST_F(TreeTest, RebuildKeepsExpandedDaysAndTheCurrentItem) {
    Add(MakeItem(ITEM_TODO, 0, QStringLiteral("Today's task")));
    CToDoItem* tomorrow = Add(MakeItem(ITEM_TODO, 1, QStringLiteral("Tomorrow's task")));
    Add(MakeItem(ITEM_REMINDER, 3, QStringLiteral("Later")));
    doc.RefreshView();
    ASSERT_EQ(Model().rowCount(), 3);

    // The person opens the last day and selects tomorrow's item.
    view->expand(Model().DateIndex(2));
    EXPECT_EQ(Picture(Model().DateIndex(2)), 2);
    // Selecting in the view is enough to change the document's current item; no refresh is needed
    // for that.
    view->setCurrentIndex(Model().ItemIndex(1, 0));
    EXPECT_EQ(doc.GetCurrentItem(), tomorrow);

    doc.RefreshView();
    EXPECT_TRUE(view->isExpanded(Model().DateIndex(2)));
    EXPECT_EQ(Picture(Model().DateIndex(2)), 2);
    EXPECT_EQ(view->currentIndex(), Model().ItemIndex(1, 0));
    EXPECT_EQ(doc.GetCurrentItem(), tomorrow);

    // Selecting a day makes it current, with no current item.
    view->setCurrentIndex(Model().DateIndex(2));
    // A date node holds no item, so the current item becomes null while the current day takes the
    // node's date.
    EXPECT_EQ(doc.GetCurrentItem(), nullptr);
    EXPECT_EQ(doc.GetCurrentDay(), Model().NodeDate(Model().DateIndex(2)));
}

TEST_F(TreeTest, ExpandAllAndCollapseAllChangePicturesButNotEmptyDays) {
    Add(MakeItem(ITEM_TODO, 1, QStringLiteral("Tomorrow")));
    doc.RefreshView();
    ASSERT_EQ(Model().rowCount(), 2); // today (a placeholder only) and tomorrow
    EXPECT_EQ(Model().rowCount(Model().DateIndex(0)), 0);
    view->CollapseAll();
    // The three day pictures: 0 for a day without items, 1 for a closed day with items, 2 for an
    // open one. Today has none and stays at 0 through both calls.
    EXPECT_EQ(Picture(Model().DateIndex(0)), 0);
    EXPECT_EQ(Picture(Model().DateIndex(1)), 1);
    view->ExpandAll();
    EXPECT_EQ(Picture(Model().DateIndex(0)), 0);
    EXPECT_EQ(Picture(Model().DateIndex(1)), 2);
    EXPECT_TRUE(view->isExpanded(Model().DateIndex(1)));
}

TEST_F(TreeTest, EmptyViewListGivesAnEmptyTreeAndNoCurrentItem) {
    // Called directly on a document without items, so there is no day to add and the answer is 0.
    // The filling flag must be down again afterwards even so.
    EXPECT_EQ(view->FillTree(doc, Today(), Today(), Today(), nullptr), 0);
    EXPECT_EQ(Model().rowCount(), 0);
    EXPECT_EQ(doc.GetCurrentItem(), nullptr);
    EXPECT_FALSE(view->IsFilling());
}

TEST_F(TreeTest, IndexesAreGuarded) {
    Add(MakeItem(ITEM_TODO, 0, QStringLiteral("One")));
    doc.RefreshView();
    // In turn: a row past the last day, a column beyond the single one, and an item row past the
    // end of its day. Each must give an invalid index.
    EXPECT_FALSE(Model().index(5, 0).isValid());
    EXPECT_FALSE(Model().index(0, 1).isValid());
    EXPECT_FALSE(Model().index(9, 0, Model().DateIndex(0)).isValid());
    const QModelIndex item = Model().ItemIndex(0, 0);
    EXPECT_FALSE(Model().index(0, 0, item).isValid()); // item nodes have no children
    EXPECT_EQ(Model().rowCount(item), 0);
    EXPECT_EQ(Model().parent(item), Model().DateIndex(0));
    // The two kinds of node answer only for their own data: a date node has no item, and an item
    // node answers the zero date.
    EXPECT_EQ(Model().NodeItem(Model().DateIndex(0)), nullptr);
    EXPECT_EQ(Model().NodeDate(item), CTimeStamp(0));
    EXPECT_EQ(view->FindDateNode(Today()), Model().DateIndex(0));
    // A day without a node gives an invalid index, not the nearest day.
    EXPECT_FALSE(view->FindDateNode(Today() + CTimeInterval(1, 0, 0, 0)).isValid());
}

} // namespace
