#include "document/listview.h"
#include "document/tododoc.h"
#include "schedule/purge.h"
#include "schedule/scheduler.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Days are built at 12:00 because the tests compare them with == against the days the list and its
// filter report, which are at noon too.
CTimeStamp Noon(int y, int m, int d) { return CTimeStamp(y, m, d, 12, 0, 0); }

// Returns an item that belongs to no list yet. The caller owns it and can still set status, notes
// or keywords before moving it into a list; afterwards it is reached through GetItem.
std::unique_ptr<CToDoItem> Make(uint16_t type, CTimeStamp day, int hour = 0, uint16_t priority = 0, const char* text = "") {
    auto item = std::make_unique<CToDoItem>();
    item->m_wType = type;
    item->m_DueDate = day;
    item->m_DueTime = CTimeInterval(0, hour, 0, 0);
    item->m_wPriority = priority;
    item->m_szDescription = QString::fromUtf8(text);
    return item;
}

// Reads the master list in stored order, placeholders included if a refresh has added them, so it
// is not the same as what a filter would show.
QStringList Descriptions(const CToDoDoc& doc) {
    QStringList out;
    for (int i = 0; i < doc.GetCount(); ++i)
        out << doc.GetItem(i)->m_szDescription;
    return out;
}

// Replaces FillTree itself, so no tree is built and just the arguments of the latest call are
// kept. Use it where the range and selection matter, and TreeView where the tree's content does.
// selectItem is a borrowed pointer into the list and is valid only as long as that item is.
class RecordingView : public CListView {
public:
    int FillTree(CToDoDoc& list, CTimeStamp f, CTimeStamp t, CTimeStamp day, CToDoItem* item) override {
        ++fills;
        from = f;
        to = t;
        selectDay = day;
        selectItem = item;
        return static_cast<int>(list.GetViewList().entries.size());
    }
    bool SetTreeFont(const CListFont* font) override { return font != nullptr; }
    void PostSave() override { ++saves; }
    void PostExpandAll() override { ++expands; }
    int fills = 0, saves = 0, expands = 0;
    CTimeStamp from, to, selectDay;
    CToDoItem* selectItem = nullptr;
};

class MasterListTest : public ::testing::Test {
protected:
    // Runs before each test, in the derived fixture too. Moving this date means reworking the
    // expected ranges: 24 December is in the default range because it is today plus six.
    void SetUp() override { TestEnv::SetLocalNow(2026, 12, 18, 10, 0); }
};

TEST_F(MasterListTest, ItemsOfOneDayAreGroupedByClassThenPriorityOrTime) {
    CToDoDoc doc;
    const CTimeStamp day = Noon(2026, 12, 18);
    doc.AddItem(Make(ITEM_TODO, day, 0, 3, "high todo"), false);
    doc.AddItem(Make(ITEM_APPOINTMENT, day, 10, 0, "10:00"), false);
    doc.AddItem(Make(ITEM_TODO, day, 0, 1, "low todo"), false);
    doc.AddItem(Make(ITEM_REMINDER, day, 0, 0, "reminder"), false);
    doc.AddItem(Make(ITEM_APPOINTMENT, day, 9, 0, "09:00"), false);
    doc.AddItem(Make(ITEM_APPLICATION, day, 8, 0, "app 08:00"), false);
    doc.AddItem(Make(ITEM_TODO, CTimeStamp(0), 0, 0, "undated"), false);
    doc.AddItem(Make(ITEM_TODO, day, 0, 3, "second high"), false);
    EXPECT_EQ(Descriptions(doc), QString::fromUtf8("undated,high todo,second high,low todo,app 08:00,09:00,10:00,reminder").split(u','));
    // Each item must point back to the list that holds it, wherever it was inserted.
    for (int i = 0; i < doc.GetCount(); ++i)
        EXPECT_EQ(doc.GetItem(i)->m_pDoc, &doc);
}

// Uses a plain linear scan as the reference for the index AddItem returns. Lists out of order
// matter because a search that relies on sorted entries could give another position there than the
// first match of the scan.
TEST_F(MasterListTest, InsertionMatchesTheLiteralWalkAlsoForAListOutOfOrder) {
    // The walk: before the first entry of the same day with a higher class, a lower-priority
    // ToDo Item or a later time; or of a later different day.
    const auto walk = [](const CToDoDoc& doc, const CToDoItem& item) {
        const auto cls = [](const CToDoItem& i) { return i.m_wType == ITEM_APPLICATION ? 1u : unsigned(i.m_wType); };
        for (int i = 0; i < doc.GetCount(); ++i) {
            const CToDoItem& e = *doc.GetItem(i);
            // The comparisons are strict, so an equal entry does not stop the walk and a new item
            // lands behind its equals.
            if (SameDay(e.GetNoonDate(), item.GetNoonDate())) {
                if (cls(e) > cls(item) || (cls(e) == cls(item) && cls(item) == 0 && e.m_wPriority < item.m_wPriority) ||
                    (cls(e) == cls(item) && cls(item) == 1 && item.m_DueTime < e.m_DueTime))
                    return i;
            } else if (item.GetNoonDate() < e.GetNoonDate()) {
                // The first later day wins even if the item's own day follows further on. With
                // days stored as 19, 18, 17, 16, 15, an item for the 17th gets index 0, because
                // the 19th already stops the walk.
                return i;
            }
        }
        // Reached when no entry stops the walk; for an empty list this gives 0.
        return doc.GetCount();
    };
    // The fixed seed repeats the same items on each run of a build, so a reported insertion number
    // can be reproduced.
    std::mt19937 rng(7);
    const uint16_t kinds[] = {ITEM_TODO, ITEM_APPOINTMENT, ITEM_APPLICATION, ITEM_REMINDER};
    const auto random = [&] {
        // 0 gives an undated item, 1 to 5 give 15 to 19 December. So few days and priorities make
        // ties frequent, and ties are where positions are easiest to get wrong.
        const int d = int(rng() % 6);
        return Make(kinds[rng() % 4], d == 0 ? CTimeStamp(0) : Noon(2026, 12, 14 + d), int(rng() % 24), uint16_t(rng() % 5));
    };
    // Nothing stored first; 40 random items stored, appended one by one (1) or at once (2); at
    // once, items out of order only from day to day (3) or only within their day (4).
    for (const int stored : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(stored);
        CToDoDoc doc;
        std::vector<std::unique_ptr<CToDoItem>> items;
        for (int i = 0; (stored == 1 || stored == 2) && i < 40; ++i)
            items.push_back(random());
        for (int d = 5; stored == 3 && d > 0; --d)
            items.push_back(Make(ITEM_TODO, Noon(2026, 12, 14 + d), 0, 0));
        for (const uint16_t kind : {ITEM_REMINDER, ITEM_APPOINTMENT, ITEM_TODO})
            if (stored == 4)
                items.push_back(Make(kind, Noon(2026, 12, 16), 9, 0));
        // Setup 0 takes the other branch with an empty vector, so storing nothing at once is
        // covered as well.
        if (stored == 1)
            for (auto& item : items)
                doc.AppendStoredItem(std::move(item));
        else
            doc.AppendStoredItems(items);
        for (int i = 0; i < 300; ++i) {
            auto item = random();
            // The expected index has to be taken before AddItem, which takes over the item and
            // changes the list the walk reads.
            const int expected = walk(doc, *item);
            ASSERT_EQ(doc.AddItem(std::move(item), false), expected) << "insertion " << i;
        }
    }
}

// A batch gives the order that adding its items one by one gives, also in a list stored out
// of order: batches of one day and class (the carried ToDo Items), and mixed ones.
TEST_F(MasterListTest, ABatchLandsWhereItsItemsOneByOneWouldAlsoOutOfOrder) {
    std::mt19937 rng(11);
    const uint16_t kinds[] = {ITEM_TODO, ITEM_APPOINTMENT, ITEM_APPLICATION, ITEM_REMINDER};
    // The number becomes the description, which makes each item recognisable when the two lists
    // are compared.
    const auto random = [&](int n) {
        const int d = int(rng() % 6);
        return Make(kinds[rng() % 4], d == 0 ? CTimeStamp(0) : Noon(2026, 12, 14 + d), int(rng() % 24),
                    uint16_t(rng() % 5), QByteArray::number(n).constData());
    };
    const struct {
        const char* name;
        uint16_t kind; // of the batch; 0xFFFF: mixed kinds and days
        bool storedOutOfOrder;
    } cases[] = {
        {"ToDo Items of one day, list out of order", ITEM_TODO, true},
        {"Appointments of one day, list out of order", ITEM_APPOINTMENT, true},
        {"Reminders of one day, list out of order", ITEM_REMINDER, true},
        {"mixed, list out of order", 0xFFFF, true},
        {"ToDo Items of one day, list in order", ITEM_TODO, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists get equal items in the same order and differ only in how the later 100
        // arrive, so a difference in the result comes from AddItems.
        CToDoDoc batched, oneByOne;
        for (int i = 0; i < 200; ++i) {
            auto item = random(i);
            // The copy is made before the original is moved away. Drawing a second random item
            // instead would give the lists different contents.
            auto copy = std::make_unique<CToDoItem>(*item);
            if (c.storedOutOfOrder) {
                batched.AppendStoredItem(std::move(item));
                oneByOne.AppendStoredItem(std::move(copy));
            } else {
                batched.AddItem(std::move(item), false);
                oneByOne.AddItem(std::move(copy), false);
            }
        }
        std::vector<std::unique_ptr<CToDoItem>> batch;
        // Numbers from 1000 keep the batch apart from the stored items 0 to 199. A batch of one
        // kind is due on 16 December, inside the stored range of 15 to 19 December, so it has to
        // be merged between existing entries.
        for (int i = 0; i < 100; ++i) {
            auto item = c.kind == 0xFFFF ? random(1000 + i)
                                         : Make(c.kind, Noon(2026, 12, 16), int(rng() % 24), uint16_t(rng() % 5),
                                                QByteArray::number(1000 + i).constData());
            oneByOne.AddItem(std::make_unique<CToDoItem>(*item), false);
            batch.push_back(std::move(item));
        }
        batched.AddItems(std::move(batch));
        // As descriptions are unique within a list, this also catches two equal-ranking items that
        // changed places.
        EXPECT_EQ(Descriptions(batched), Descriptions(oneByOne));
        for (int i = 0; i < batched.GetCount(); ++i)
            EXPECT_EQ(batched.GetItem(i)->m_pDoc, &batched);
    }
}

// The three answers differ by case: -1 for an empty list, the item count if the item is not in a
// list that has entries, otherwise the index it had. A result of 0 or more is therefore no proof
// of removal; compare it with the count.
TEST_F(MasterListTest, RemovalAnswersIndexCountOrMinusOne) {
    CToDoDoc doc;
    CToDoItem outsider;
    EXPECT_EQ(doc.RemoveItem(&outsider), -1);
    doc.AddItem(Make(ITEM_TODO, Noon(2026, 12, 18), 0, 0, "a"), false);
    // Passing true makes the added item the current one, which the check after its removal depends
    // on.
    doc.AddItem(Make(ITEM_TODO, Noon(2026, 12, 19), 0, 0, "b"), true);
    EXPECT_EQ(doc.RemoveItem(&outsider), 2);
    EXPECT_EQ(doc.GetCount(), 2);
    EXPECT_EQ(doc.RemoveItem(doc.GetItem(1)), 1);
    EXPECT_FALSE(doc.HasCurrentItem()) << "the removed item was current";
    EXPECT_EQ(Descriptions(doc), QStringList{QStringLiteral("a")});
}

// Making an item current also moves the current day to its due day. Clearing the current item
// leaves the day alone, so the two must not be treated as one state.
TEST_F(MasterListTest, CurrentItemMovesTheCurrentDayAndNoneKeepsIt) {
    CToDoDoc doc;
    doc.AddItem(Make(ITEM_TODO, Noon(2026, 12, 20)), true);
    EXPECT_EQ(doc.GetCurrentDay(), Noon(2026, 12, 20));
    EXPECT_TRUE(doc.HasCurrentItem());
    doc.SetCurrentItem(nullptr);
    EXPECT_FALSE(doc.HasCurrentItem());
    EXPECT_EQ(doc.GetCurrentDay(), Noon(2026, 12, 20));
}

class ViewListTest : public MasterListTest {
protected:
    // Filters into a local view list, leaving the one the document keeps for its window untouched.
    // Without a filter argument the document's own choice applies: the default range, or the
    // user's filter while the list is filtered.
    QStringList View(CToDoDoc& doc, const CViewFilter* filter = nullptr) {
        CToDoDoc::ViewList view;
        doc.ApplyFilter(view, filter);
        QStringList out;
        for (CToDoItem* item : view.entries)
            out << (item->IsPseudo() ? QStringLiteral("<today>") : item->m_szDescription);
        return out;
    }
};

// The master list is tested in date order. "old" (5th) comes before anything is accepted and
// fails. "overdue" (10th) is held back and shown under today. "done today" (11th) passes by its
// done day and moves the lower bound to the 11th, which lets in the 12th. At the upper end the
// 24th is in and the 25th is out.
TEST_F(ViewListTest, DefaultRangeShowsTodayOnwardsDoneItemsAndCarriesOverdueOnes) {
    CToDoDoc doc;
    auto overdue = Make(ITEM_TODO, Noon(2026, 12, 10), 0, 0, "overdue");
    overdue->SetOverdue();
    auto doneInRange = Make(ITEM_TODO, Noon(2026, 12, 11), 0, 0, "done today");
    doneInRange->MarkDone();
    auto overdueDone = Make(ITEM_TODO, Noon(2026, 12, 12), 0, 0, "overdue but done");
    overdueDone->SetOverdue();
    // Status and done day are set by hand because the done day must be 1 December, outside the
    // range. The item then cannot pass on its done day and shows the effect of the moved bound.
    overdueDone->m_Status |= STATUS_DONE;
    overdueDone->m_DoneDate = Noon(2026, 12, 1);
    doc.AddItem(std::move(overdue), false);
    doc.AddItem(std::move(doneInRange), false);
    doc.AddItem(std::move(overdueDone), false);
    doc.AddItem(Make(ITEM_TODO, Noon(2026, 12, 5), 0, 0, "old"), false);
    doc.AddItem(Make(ITEM_APPOINTMENT, Noon(2026, 12, 18), 9, 0, "today"), false);
    doc.AddItem(Make(ITEM_REMINDER, Noon(2026, 12, 24), 0, 0, "in six days"), false);
    doc.AddItem(Make(ITEM_REMINDER, Noon(2026, 12, 25), 0, 0, "in seven days"), false);
    // Once "done today" is accepted, its own day is the lower bound, so the next item passes too.
    EXPECT_EQ(View(doc), QString::fromUtf8("done today,overdue but done,<today>,overdue,today,in six days").split(u','));
}

// The first item is due on 1 December but passes by its done day, the 19th. Its due day then
// becomes the lower bound, so the item of the 2nd passes although it lies before today. No
// placeholder is expected, as neither item is due today or later.
TEST_F(ViewListTest, AnAcceptedItemRaisesTheLowerBoundForLaterItems) {
    CToDoDoc doc;
    auto doneEarly = Make(ITEM_TODO, Noon(2026, 12, 1), 0, 0, "done in range");
    doneEarly->m_Status = STATUS_DONE;
    doneEarly->m_DoneDate = Noon(2026, 12, 19);
    doc.AddItem(std::move(doneEarly), false);
    doc.AddItem(Make(ITEM_TODO, Noon(2026, 12, 2), 0, 0, "before range"), false);
    EXPECT_EQ(View(doc), QString::fromUtf8("done in range,before range").split(u','));
}

TEST_F(ViewListTest, StringAndKeywordTests) {
    CToDoDoc doc;
    auto notes = Make(ITEM_TODO, Noon(2026, 12, 19), 0, 0, "Call");
    notes->m_szDetails = QStringLiteral("DENTIST about Tuesday");
    notes->m_Keywords << QStringLiteral("Health");
    doc.AddItem(std::move(notes), false);
    // The word "dentist" is split here between description and notes. It is found only if the two
    // are joined with nothing in between.
    auto spans = Make(ITEM_TODO, Noon(2026, 12, 20), 0, 0, "pay the den");
    spans->m_szDetails = QStringLiteral("tist bill");
    spans->m_Keywords << QStringLiteral("health");
    doc.AddItem(std::move(spans), false);
    auto overdue = Make(ITEM_TODO, Noon(2026, 12, 1), 0, 0, "overdue dentist");
    overdue->SetOverdue();
    doc.AddItem(std::move(overdue), false);
    doc.AddItem(Make(ITEM_TODO, Noon(2026, 12, 18), 0, 0, "today"), false);

    struct Case {
        const char* name;
        const char* needle; // nullptr: no string test
        const char* keyword; // nullptr: no keyword test
        const char* expected;
    };
    // The overdue item shows when carrying applies. It contains "dentist" yet is missing from the
    // first case, since a string test turns carrying off, even with an empty needle. A keyword
    // test does not: the item has no keywords and still appears under "Health".
    const Case cases[] = {
        {"string is case-blind and spans description and notes", "dentist", nullptr, "<today>,Call,pay the den"},
        {"empty needle matches all, overdue carried only without string", "", nullptr, "<today>,today,Call,pay the den"},
        {"keyword compares with exact case", nullptr, "Health", "<today>,overdue dentist,Call"},
        {"no filter but range carries overdue", nullptr, nullptr, "<today>,overdue dentist,today,Call,pay the den"},
    };
    for (const Case& c : cases) {
        CViewFilter f;
        // A null needle leaves the string test off, while an empty one turns it on with an empty
        // string. The second and fourth cases depend on this difference.
        if (c.needle) {
            f.m_fByString = 1;
            f.m_szString = QString::fromUtf8(c.needle);
        }
        if (c.keyword) {
            f.m_fByKeywords = 1;
            // An empty keyword goes in ahead of the real one. It must not match items without
            // keywords, or "today" would show up in the result.
            f.m_Keywords << QString() << QString::fromUtf8(c.keyword);
        }
        EXPECT_EQ(View(doc, &f), QString::fromUtf8(c.expected).split(u',')) << c.name;
    }
}

TEST_F(ViewListTest, RefreshAddsPlaceholdersAndFillsTheTreeOverTheRange) {
    CToDoDoc doc;
    RecordingView view;
    doc.AttachView(&view);
    doc.AddItem(Make(ITEM_TODO, Noon(2026, 12, 20), 0, 0, "later"), false);
    // The current day is set to one without items, so the refresh needs a placeholder there as
    // well as one for today.
    doc.SetCurrentDay(Noon(2026, 12, 22));
    doc.RefreshView();

    int placeholders = 0;
    for (int i = 0; i < doc.GetCount(); ++i)
        placeholders += doc.GetItem(i)->IsPseudo();
    EXPECT_EQ(placeholders, 2) << "one for today, one for the current day";
    EXPECT_EQ(view.fills, 1);
    // The tree's range starts one day before today, on the 17th, and ends six days after it, on
    // the 24th.
    EXPECT_EQ(view.from, Noon(2026, 12, 17));
    EXPECT_EQ(view.to, Noon(2026, 12, 24));
    EXPECT_EQ(view.selectDay, Noon(2026, 12, 22));
    ASSERT_NE(view.selectItem, nullptr);
    // The day and the item to select are separate answers: the day is the 22nd, while the item is
    // the one due on the 20th.
    EXPECT_EQ(view.selectItem->m_szDescription, QStringLiteral("later"));

    doc.RefreshView(); // placeholders are replaced, not piled up
    placeholders = 0;
    for (int i = 0; i < doc.GetCount(); ++i)
        placeholders += doc.GetItem(i)->IsPseudo();
    EXPECT_EQ(placeholders, 2);
}

// A window that builds the date tree as every window does (the node to select becomes the
// list's current item) and remembers each tree it was given.
class TreeView : public CListView {
public:
    // FillTree is left to the base class, so the real tree building runs and its result arrives
    // here. Each tree replaces the one before, while the counter keeps the total.
    void ShowTree(CDateTree tree) override {
        ++shown;
        last = std::move(tree);
    }
    bool SetTreeFont(const CListFont* font) override { return font != nullptr; }
    void PostSave() override { ++saves; }
    void PostExpandAll() override { ++expands; }
    int shown = 0, saves = 0, expands = 0;
    CDateTree last;
};

// What a list and its window show: the view list, the tree's nodes and selection, the current
// item and day, and every item's state.
QStringList Shown(const CToDoDoc& doc, const TreeView& view) {
    // Turns the state into text so that two separate lists can be compared without their pointers,
    // and a mismatch prints as readable lines.
    QStringList out;
    for (const CToDoItem* item : doc.GetViewList().entries)
        out << QStringLiteral("view %1").arg(item->IsPseudo() ? QStringLiteral("<placeholder>") : item->m_szDescription);
    for (const CDateNode& node : view.last.days) {
        out << QStringLiteral("node %1 %2").arg(node.text).arg(node.picture);
        for (const CItemNode& item : node.items)
            out << QStringLiteral("  %1 %2 %3").arg(item.text).arg(item.stateMark).arg(item.carried);
    }
    out << QStringLiteral("select %1/%2").arg(view.last.selectRow).arg(view.last.selectItem);
    out << QStringLiteral("current %1 day %2")
               .arg(doc.GetCurrentItem() ? doc.GetCurrentItem()->m_szDescription : QStringLiteral("-"))
               .arg(doc.GetCurrentDay().GetTime());
    for (int i = 0; i < doc.GetCount(); ++i) {
        const CToDoItem& item = *doc.GetItem(i);
        out << QStringLiteral("item %1 %2 %3 %4").arg(item.m_szDescription).arg(item.m_Status).arg(item.m_wOverdueDays).arg(item.m_DueDate.GetTime());
    }
    // Saves and expansions are part of the comparison, but the number of trees shown is not,
    // because that is the one thing meant to differ between the two ways of opening.
    out << QStringLiteral("saves %1 expands %2").arg(view.saves).arg(view.expands);
    return out;
}

TEST_F(ViewListTest, OpeningBuildsTheTreeOnceAndShowsWhatEveryRefreshWouldHaveLeft) {
    struct Case {
        const char* name;
        bool undated; // an undated ToDo Item of an earlier day, carried to today as the current item
        bool pastAppointment; // an Appointment of an earlier day, marked done by the minute processing
        bool todayItem;
    };
    const Case cases[] = {
        {"carried undated item and a past appointment", true, true, false},
        {"past appointment, nothing on today", false, true, false},
        {"only overdue and later items, an item on today", false, false, true},
    };
    for (const Case& c : cases) {
        // Fills both lists from the same recipe. No item is added as current, so the current item
        // found at the end was chosen by the opening steps.
        const auto fill = [&c](CToDoDoc& doc) {
            auto overdue = Make(ITEM_TODO, Noon(2026, 12, 10), 0, 2, "overdue");
            doc.AddItem(std::move(overdue), false);
            if (c.undated) {
                auto undated = Make(ITEM_TODO, Noon(2026, 12, 15), 0, 1, "undated");
                undated->SetUndated(1);
                doc.AddItem(std::move(undated), false);
            }
            if (c.pastAppointment)
                doc.AddItem(Make(ITEM_APPOINTMENT, Noon(2026, 11, 2), 9, 0, "past appointment"), false);
            if (c.todayItem)
                doc.AddItem(Make(ITEM_REMINDER, Noon(2026, 12, 18), 0, 0, "today"), false);
            doc.AddItem(Make(ITEM_TODO, Noon(2026, 12, 20), 0, 0, "later"), false);
        };
        // The reference: the same steps, each refresh building the tree.
        CToDoDoc reference;
        TreeView referenceView;
        reference.AttachView(&referenceView);
        fill(reference);
        TestEnv::App().AddOpenList(&reference);
        // The order of these steps is part of the reference: current day, starting item, purge,
        // new-day processing, last refresh. AfterOpening has to end in the same state, so a change
        // to its steps belongs here too.
        reference.SetCurrentDay(Today());
        for (int i = 0; i < reference.GetCount(); ++i) // the item an open starts on
            if (reference.GetItem(i)->IsPendingOn(Today())) {
                reference.SetCurrentItem(reference.GetItem(i));
                break;
            }
        Purge(reference, true);
        ProcessTick(ID_TICK_NEWDAY, &reference);
        reference.RefreshView();
        // The application holds a pointer to this local list, so it is taken out before the list
        // goes out of scope, and before the second list is registered.
        TestEnv::App().RemoveOpenList(&reference);
        // Makes sure the reference really built more than one tree; otherwise the single build
        // expected below would show nothing.
        ASSERT_GT(referenceView.shown, 1) << c.name;

        CToDoDoc opened;
        TreeView view;
        opened.AttachView(&view);
        fill(opened);
        TestEnv::App().AddOpenList(&opened);
        opened.AfterOpening(QStringLiteral("list.td2"), true);
        TestEnv::App().RemoveOpenList(&opened);
        EXPECT_EQ(view.shown, 1) << c.name;
        EXPECT_EQ(Shown(opened, view), Shown(reference, referenceView)) << c.name;
    }
}

TEST_F(ViewListTest, FilteredListFixesTheWholeListRangeAndClearsTheSelection) {
    CToDoDoc doc;
    RecordingView view;
    doc.AttachView(&view);
    doc.AddItem(Make(ITEM_TODO, Noon(2026, 1, 5), 0, 0, "first"), false);
    doc.AddItem(Make(ITEM_TODO, Noon(2027, 3, 1), 0, 0, "last"), true);
    // With this flag the range comes from the list itself: switching the filter on sets it from
    // the first item's day to the last one's.
    doc.UserFilter().m_fEntireDatabase = 1;
    doc.OnFilteredList();
    EXPECT_TRUE(doc.IsFiltered());
    EXPECT_EQ(doc.UserFilter().m_FromDate, Noon(2026, 1, 5));
    EXPECT_EQ(doc.UserFilter().m_ToDate, Noon(2027, 3, 1));
    EXPECT_EQ(view.expands, 1);
    EXPECT_EQ(View(doc).size(), 3) << "both items and today's placeholder";
    // The range was fixed when the filter was switched on, so an item due after 1 March 2027 stays
    // hidden even though the whole list was asked for.
    doc.AddItem(Make(ITEM_TODO, Noon(2027, 6, 1), 0, 0, "added later"), false);
    EXPECT_FALSE(View(doc).contains(QStringLiteral("added later")));
    // The same call switches the filter off again when the list is already filtered.
    doc.OnFilteredList();
    EXPECT_FALSE(doc.IsFiltered());
}

} // namespace
