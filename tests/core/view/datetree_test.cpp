// The date tree every list window draws: date nodes and item nodes with their texts, pictures
// and marks, the carried ToDo Items under today, the range of days and the node to select.
#include "model/todoitem.h"
#include "testenv.h"
#include "view/datetree.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Marks a day as not given, since 0 already means today and negative offsets are past days.
constexpr int kNone = INT_MIN;

// One entry of a view list, `day` days from today.
struct Entry {
    uint16_t kind = ITEM_TODO;
    int day = 0;
    const char* text = "";
    int16_t status = 0;
    uint16_t priority = 0;
    const char* notes = "";
    // Shown as "[3] " before the text of an overdue to-do item, but not of an overdue appointment.
    // Building the tree overwrites it for a carried done item.
    uint16_t overdueDays = 0;
    int doneDay = kNone; // the day it was marked done, from today
    int hour = 9, minute = 5;
};

struct Case {
    const char* name;
    std::vector<Entry> entries;
    // Pictures 3 to 6 go with ITEM_TODO, ITEM_APPOINTMENT, ITEM_APPLICATION and ITEM_REMINDER, and
    // 0 with an unknown kind. The state mark is 1 for done, 3 for upcoming and 2 for overdue,
    // tested in that order; otherwise a to-do item gets 8 minus its priority, so priority 3 gives
    // 5, and other kinds get 8.
    std::string expected; // Render() of the tree
    // `from` is exclusive and `to` inclusive, so the defaults cover seven days, today and the six
    // after it.
    int from = -1, to = 6;
    int selectDay = kNone;
    // -1 passes a null item. The index may name an entry outside the range; then `selectDay`
    // decides the selection.
    int selectEntry = -1; // index into `entries`
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case
// instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The sum is put back to noon because whole days are added as 24 hours each, which lands an hour
// off when a clock change lies between.
CTimeStamp Day(int offset) {
    return DateAtNoon(Today() + CTimeInterval(offset, 0, 0, 0));
}

// The due date is worked out from the clock at the time of the call, so a test has to set the
// clock before it makes entries.
std::unique_ptr<CToDoItem> MakeEntry(const Entry& e) {
    auto item = std::make_unique<CToDoItem>();
    item->m_wType = e.kind;
    item->m_DueDate = Day(e.day);
    item->m_DueTime = CTimeInterval(0, e.hour, e.minute, 0);
    item->m_szDescription = QString::fromUtf8(e.text);
    item->m_szDetails = QString::fromUtf8(e.notes);
    item->m_wPriority = e.priority;
    item->m_fRemind = 0;
    item->m_Status = e.status;
    item->m_wOverdueDays = e.overdueDays;
    if (e.doneDay != kNone)
        item->m_DoneDate = Day(e.doneDay);
    return item;
}

// One line per node: a date node as its day from today, picture and "bold"; an item node
// indented, as its text, picture, state mark and "carried". The node to select ends in " <".
std::string Render(const CDateTree& tree) {
    std::string out;
    for (size_t row = 0; row < tree.days.size(); ++row) {
        const CDateNode& d = tree.days[row];
        out += "D" + std::to_string((d.day - Today()).GetDays()) + " p" +
               std::to_string(d.picture) + (d.bold ? " bold" : "");
        // A negative `selectItem` means that the date node itself is selected. Otherwise the mark
        // goes to the item's line below, so one tree shows at most one " <".
        if (tree.selectRow == int(row) && tree.selectItem < 0)
            out += " <";
        out += '\n';
        for (size_t i = 0; i < d.items.size(); ++i) {
            const CItemNode& n = d.items[i];
            out += "  " + n.text.toStdString() + " |" + std::to_string(n.picture) + '|' +
                   std::to_string(n.stateMark) + (n.carried ? "|carried" : "");
            if (tree.selectRow == int(row) && tree.selectItem == int(i))
                out += " <";
            out += '\n';
        }
    }
    return out;
}

class DateTreeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
        // Asks for a 24-hour clock with leading zeros and colons, which the expected texts such as
        // "09:05 - " and "14:30 - " depend on.
        TestEnv::WriteSettings("[intl]\niTime=1\niTLZero=1\nsTime=:\n");
    }
    void TearDown() override { TestEnv::WriteSettings(""); }

    // Keeps the entries in the given order, which the tree builder relies on, as it stops at the
    // first day beyond `to`. The items stay in the fixture after the call, so a test can look at
    // what the build changed in them, but the next Build() destroys them.
    CDateTree Build(const Case& c) {
        items.clear();
        viewList.clear();
        for (const Entry& e : c.entries) {
            items.push_back(MakeEntry(e));
            viewList.push_back(items.back().get());
        }
        const CToDoItem* select = c.selectEntry >= 0 ? items[size_t(c.selectEntry)].get() : nullptr;
        // A zero time stamp asks for no particular day. The selection then falls to today's node,
        // or to the first node when today has none, as in the cases that start at D1 or D2.
        const CTimeStamp selectDay = c.selectDay == kNone ? CTimeStamp(0) : Day(c.selectDay);
        return BuildDateTree(viewList, Day(c.from), Day(c.to), selectDay, select,
                             TestEnv::App().Intl());
    }

    // Owns the items, while `viewList` only points to them. Each item has its own allocation, so
    // those pointers stay valid when this vector grows.
    std::vector<std::unique_ptr<CToDoItem>> items;
    std::vector<CToDoItem*> viewList;
};

class DateTreeTest : public DateTreeFixture, public ::testing::WithParamInterface<Case> {};

// Besides the rendered lines this checks what Render() leaves out: the long date text, the total
// and SelectedItem(). The total counts carried items but no date nodes, so a day with two carried
// items and one of its own gives 3. With only a date node selected, SelectedItem() is null.
TEST_P(DateTreeTest, BuildsTheTreeTheWindowsDraw) {
    const Case& c = GetParam();
    const CDateTree tree = Build(c);
    EXPECT_EQ(Render(tree), c.expected);
    int count = 0;
    for (const CDateNode& d : tree.days) {
        EXPECT_EQ(d.text, TestEnv::App().Intl().FormatLongDate(d.day));
        count += int(d.items.size());
    }
    EXPECT_EQ(tree.itemCount, count);
    const CToDoItem* selected = tree.SelectedItem();
    if (tree.selectRow >= 0 && tree.selectItem >= 0)
        EXPECT_EQ(selected, tree.days[size_t(tree.selectRow)].items[size_t(tree.selectItem)].item);
    else
        EXPECT_EQ(selected, nullptr);
}

// Constants rather than plain variables: an expression such as kDone | kOverdue has type int, and
// brace initialisation of the 16-bit status accepts it only as a constant that fits.
const int16_t kDone = STATUS_DONE, kOverdue = STATUS_OVERDUE, kUpcoming = STATUS_UPCOMING;

// Each name becomes part of the test's name, so it must be unique and made of letters and digits.
// ITEM_PSEUDO adds no line of its own but gives its day a node; without a node for today nothing
// is carried. Each carried item is put in front of those before it: days -5 and -3 arrive in that
// order and come out as "Older", then "Oldest", ahead of today's own items. The last values of
// some cases are from, to, selectDay and selectEntry, so "-1, 6, 1, 2" selects entry 2, "Second",
// although the day asked for is tomorrow.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTreeTest,
    ::testing::Values(
        Case{"KindsGiveTheirPictureAndText",
             {{.kind = ITEM_PSEUDO},
              {.text = "Write report"},
              {.kind = ITEM_APPOINTMENT, .text = "Dentist", .notes = "Bring the card"},
              {.kind = ITEM_APPLICATION, .text = "/usr/bin/backup", .hour = 14, .minute = 30},
              {.kind = ITEM_REMINDER, .text = "Birthday", .priority = 4},
              {.kind = 7, .text = "Unknown kind", .notes = "n"}},
             "D0 p1 bold <\n"
             "  Write report |3|8\n"
             "  09:05 - Dentist... |4|8\n"
             "  14:30 - /usr/bin/backup |5|8\n"
             "  Birthday |6|8\n"
             "  ... |0|8\n"},
        Case{"APriorityArrowOnlyForAToDoItem",
             {{.day = 1, .text = "None"},
              {.day = 1, .text = "Low", .priority = 1},
              {.day = 1, .text = "Medium", .priority = 2},
              {.day = 1, .text = "High", .priority = 3},
              {.day = 1, .text = "Urgent", .priority = 4},
              {.kind = ITEM_APPOINTMENT, .day = 1, .text = "Urgent meeting", .priority = 4}},
             "D1 p1 <\n"
             "  None |3|8\n"
             "  Low |3|7\n"
             "  Medium |3|6\n"
             "  High |3|5\n"
             "  Urgent |3|4\n"
             "  09:05 - Urgent meeting |4|8\n"},
        Case{
            "DoneBeforeUpcomingBeforeOverdueBeforePriority",
            {{.day = 2, .text = "All three", .status = kDone | kUpcoming | kOverdue, .priority = 4},
             {.day = 2, .text = "Upcoming", .status = kUpcoming | kOverdue, .priority = 4},
             {.day = 2, .text = "Late", .status = kOverdue, .priority = 4, .overdueDays = 3},
             {.kind = ITEM_APPOINTMENT, .day = 2, .text = "Missed", .status = kOverdue}},
            "D2 p1 <\n"
            "  [0] All three |3|1\n"
            "  [0] Upcoming |3|3\n"
            "  [3] Late |3|2\n"
            "  09:05 - Missed |4|2\n"},
        Case{"UndoneToDoItemsOfEarlierDaysAreCarriedFirstInReverseOrder",
             {{.day = -5, .text = "Oldest", .status = kOverdue, .overdueDays = 5},
              {.day = -3, .text = "Older", .status = kOverdue, .notes = "x", .overdueDays = 3},
              {.kind = ITEM_APPOINTMENT, .day = -2, .text = "Past meeting"},
              {.day = -2, .text = "Deleted", .status = STATUS_DELETED | kOverdue},
              {.kind = ITEM_PSEUDO},
              {.text = "Own item"}},
             "D0 p1 bold <\n"
             "  [3] Older... |3|2|carried\n"
             "  [5] Oldest |3|2|carried\n"
             "  Own item |3|8\n"},
        Case{"ADoneItemIsCarriedOnlyOnTheDayItWasDoneAndNeverWhenUndated",
             {{.day = -4, .text = "Done today", .status = kDone, .doneDay = 0},
              {.day = -4, .text = "Done yesterday", .status = kDone, .doneDay = -1},
              {.day = -4,
               .text = "Undated done today",
               .status = kDone | STATUS_UNDATED,
               .doneDay = 0},
              {.kind = ITEM_PSEUDO}},
             "D0 p1 bold <\n"
             "  [4] Done today |3|1|carried\n"},
        Case{"TodaysOwnItemsAreNeverCarried",
             {{.kind = ITEM_PSEUDO},
              {.text = "Due today", .status = kOverdue, .overdueDays = 1},
              {.text = "Done today", .status = kDone, .doneDay = 0}},
             "D0 p1 bold <\n"
             "  [1] Due today |3|2\n"
             "  Done today |3|1\n"},
        Case{"NothingIsCarriedWithoutTodaysNode",
             {{.day = -3, .text = "Old", .status = kOverdue, .overdueDays = 3},
              {.day = 1, .text = "Tomorrow"}},
             "D1 p1 <\n"
             "  Tomorrow |3|8\n"},
        Case{"APlaceholderDayHasTheClosedFolderAndNoChildren",
             {{.kind = ITEM_PSEUDO, .day = 2}},
             "D2 p0 <\n"},
        Case{"DaysAfterFromUpToToAndThePassStopsBeyondTo",
             {{.kind = ITEM_REMINDER, .day = -1, .text = "On from"},
              {.day = 0, .text = "Today"},
              {.day = 6, .text = "On to"},
              {.day = 7, .text = "Beyond"},
              {.day = 5, .text = "After the stop"}},
             "D0 p1 bold <\n"
             "  Today |3|8\n"
             "D6 p1\n"
             "  On to |3|8\n"},
        Case{"TheSelectItemIsSelectedAlsoBelowCarriedItems",
             {{.day = -2, .text = "Old", .status = kOverdue, .overdueDays = 2},
              {.text = "First"},
              {.text = "Second"},
              {.day = 1, .text = "Tomorrow"}},
             "D0 p1 bold\n"
             "  [2] Old |3|2|carried\n"
             "  First |3|8\n"
             "  Second |3|8 <\n"
             "D1 p1\n"
             "  Tomorrow |3|8\n",
             -1,
             6,
             1,
             2},
        Case{"TheSelectDayIsSelectedWhenItsItemIsNotShown",
             {{.text = "Today"}, {.day = 3, .text = "Later"}, {.day = 9, .text = "Hidden"}},
             "D0 p1 bold\n"
             "  Today |3|8\n"
             "D3 p1 <\n"
             "  Later |3|8\n",
             -1,
             6,
             3,
             2},
        Case{"WithoutTheSelectDayTodaysNodeIsSelected",
             {{.kind = ITEM_PSEUDO}, {.day = 1, .text = "Tomorrow"}, {.day = 2, .text = "Later"}},
             "D0 p0 bold <\n"
             "D1 p1\n"
             "  Tomorrow |3|8\n"
             "D2 p1\n"
             "  Later |3|8\n",
             -5,
             6,
             4},
        Case{"AnEmptyViewListGivesAnEmptyTree", {}, ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

class DateTreeRulesTest : public DateTreeFixture {};

// A carried done item shows the days it was late, and the count is kept on the item.
TEST_F(DateTreeRulesTest, ACarriedDoneItemTakesTheDaysItWasLateAsItsOverdueCount) {
    // Build() uses neither the name nor the expected text, so both stay empty. The item was due on
    // day -6 and done on day 0, which makes 6 days late although its count starts at 0. The
    // ITEM_PSEUDO entry supplies the node for today that it is carried to.
    const Case c{
        "",
        {{.day = -6, .text = "Late", .status = kDone, .doneDay = 0}, {.kind = ITEM_PSEUDO}},
        ""};
    const CDateTree tree = Build(c);
    EXPECT_EQ(items[0]->m_wOverdueDays, 6);
    ASSERT_EQ(tree.days.size(), 1u);
    EXPECT_EQ(tree.days[0].items.at(0).text, QStringLiteral("[6] Late"));
}

// The count shows every digit, however many days late.
TEST_F(DateTreeRulesTest, TheOverdueCountShowsEveryDigit) {
    // 9 and 10 sit on either side of the step to two digits. The notes add "..." behind the text,
    // so a cut at either end of it would show.
    for (const int late : {9, 10, 365, 4000}) {
        const Case c{"",
                     {{.day = -late, .text = "Late", .status = kDone, .notes = "notes", .doneDay = 0},
                      {.kind = ITEM_PSEUDO}},
                     ""};
        const CDateTree tree = Build(c);
        ASSERT_EQ(tree.days.size(), 1u);
        EXPECT_EQ(tree.days[0].items.at(0).text,
                  QStringLiteral("[%1] Late...").arg(QString::number(late)));
    }
}

// The document calls with the first day less 24 hours: on the day daylight saving starts that
// is 11:00 of the day before, which still stands for that day and gets no node.
TEST_F(DateTreeRulesTest, AFromBoundAnHourOffNoonStandsForItsDay) {
    // Noon on this day is 24 hours after 11:00 of the day before, because the night is an hour
    // short.
    TestEnv::SetLocalNow(2026, 3, 29, 10, 0, 0);
    auto yesterday = MakeEntry({.text = "Yesterday"});
    // Noon of the 28th lies an hour after `from`, so comparing plain times would let this item in.
    // Only a comparison by day leaves it out.
    yesterday->m_DueDate = CTimeStamp(2026, 3, 28, 12, 0, 0);
    auto today = MakeEntry({.text = "Today"});
    const std::vector<CToDoItem*> list = {yesterday.get(), today.get()};
    const CTimeStamp from = Today() - CTimeInterval(1, 0, 0, 0);
    // Makes sure the time zone really has this clock change; at an exact noon the rest would pass
    // without testing anything.
    ASSERT_FALSE(SameTimeOfDay(TimeOfDay(from), CTimeInterval(0, 12, 0, 0), true));
    const CDateTree tree =
        BuildDateTree(list, from, Today(), CTimeStamp(0), nullptr, TestEnv::App().Intl());
    ASSERT_EQ(tree.days.size(), 1u);
    EXPECT_EQ(tree.days[0].day, Today());
    // -1 means that the day has no node; otherwise the result is the row in `days`.
    EXPECT_EQ(tree.FindDateNode(CTimeStamp(2026, 3, 28, 12, 0, 0)), -1);
    EXPECT_EQ(tree.FindDateNode(Today()), 0);
    // TearDown() resets only the settings, so without this the clock would stay on the March day
    // for whatever runs next.
    TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
}

// The second argument is true for expanding and false for collapsing. The picture of an empty day
// has to survive both, or the day would look as if it had items.
TEST(DateTreePictureTest, ExpandingOpensAndCollapsingClosesOnlyADayWithItems) {
    EXPECT_EQ(ToggledDayPicture(PICTURE_DAY_COLLAPSED, true), PICTURE_DAY_EXPANDED);
    EXPECT_EQ(ToggledDayPicture(PICTURE_DAY_EXPANDED, false), PICTURE_DAY_COLLAPSED);
    EXPECT_EQ(ToggledDayPicture(PICTURE_DAY_EMPTY, true), PICTURE_DAY_EMPTY);
    EXPECT_EQ(ToggledDayPicture(PICTURE_DAY_EMPTY, false), PICTURE_DAY_EMPTY);
}

} // namespace
