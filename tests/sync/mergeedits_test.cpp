// The merge's changes to a list, waiting for one Apply, against the same changes made one by one
// with the list's own TakeItemsIf and AddItems: every answer on the way and the list at the end
// must be the same.
#include "mergeedits.h"

#include "app/userinterface.h"
#include "document/icalendar.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One item: its kind, day (of December 2026), hour, priority, chain key and text.
struct CSpec {
    uint16_t type;
    int day, hour, priority;
    int32_t key;
    const char* text;
    bool deleted = false;
};

std::unique_ptr<CToDoItem> Make(const CSpec& s) {
    auto item = std::make_unique<CToDoItem>();
    item->m_wType = s.type;
    item->m_DueDate = CTimeStamp(2026, 12, s.day, 12, 0, 0);
    item->m_DueTime = CTimeInterval(0, s.hour, 0, 0);
    item->m_wPriority = uint16_t(s.priority);
    item->m_CreationDateTime = CTimeStamp(s.key);
    item->m_szDescription = QString::fromUtf8(s.text);
    if (s.deleted)
        item->m_Status |= STATUS_DELETED;
    return item;
}

// What a merge does to a unit: takes its items away, keeps its synced ones under a new key (a
// conflict's copy), adds what came down; each step asks for the items of some keys first.
struct CStep {
    enum Kind { remove, rekey, add } kind;
    std::vector<int32_t> keys;      // asked for, then removed or taken
    std::vector<CSpec> added = {};  // for add
};

struct CCase {
    const char* name;
    bool inOrder; // the list built by insertion, else appended out of order
    std::vector<CSpec> list;
    std::vector<CStep> steps;
};

std::string Texts(const std::vector<const CToDoItem*>& items) {
    QStringList out;
    for (const CToDoItem* item : items)
        out << item->m_szDescription;
    return out.join(u' ').toStdString();
}

// The list's items with their keys, in order.
std::string Texts(const CToDoDoc& list) {
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i)
        out << list.GetItem(i)->m_szDescription + QStringLiteral("@") +
                   QString::number(list.GetItem(i)->m_CreationDateTime.GetTime());
    return out.join(u' ').toStdString();
}

bool HasKey(const std::vector<int32_t>& keys, const CToDoItem& item) {
    return std::find(keys.begin(), keys.end(), item.m_CreationDateTime.GetTime()) != keys.end();
}

// The changes made at once, one by one.
struct CReference {
    CToDoDoc& list;
    std::vector<const CToDoItem*> Items(const std::vector<int32_t>& keys) const {
        std::vector<const CToDoItem*> out;
        for (int i = 0; i < list.GetCount(); ++i)
            if (IsSynced(*list.GetItem(i)) && HasKey(keys, *list.GetItem(i)))
                out.push_back(list.GetItem(i));
        return out;
    }
    int32_t FreshKey() const {
        int32_t key = 1;
        for (int i = 0; i < list.GetCount(); ++i)
            key = std::max(key, list.GetItem(i)->m_CreationDateTime.GetTime() + 1);
        return key;
    }
};

void Fill(CToDoDoc& list, const CCase& c) {
    for (const CSpec& s : c.list)
        if (c.inOrder)
            list.AddItem(Make(s), false);
        else
            list.AppendStoredItem(Make(s));
}

class MergeEditsTest : public ::testing::TestWithParam<CCase> {
protected:
    void SetUp() override { TestEnv::SetLocalNow(2026, 12, 18, 10, 0); }
};

TEST_P(MergeEditsTest, AnswersAndLeavesTheListAsTheChangesMadeOneByOne) {
    const CCase& c = GetParam();
    CToDoDoc edited, reference;
    Fill(edited, c);
    Fill(reference, c);
    ASSERT_EQ(edited.IsInOrder(), c.inOrder);
    CMergeEdits edits(edited);
    CReference ref{reference};
    int step = 0;
    for (const CStep& s : c.steps) {
        SCOPED_TRACE(step++);
        EXPECT_EQ(Texts(edits.Items(s.keys)), Texts(ref.Items(s.keys)));
        EXPECT_EQ(edits.Keys(), ChainKeysOf(reference));
        EXPECT_EQ(edits.FreshKey(), ref.FreshKey());
        switch (s.kind) {
        case CStep::remove:
            edits.Remove(s.keys);
            reference.TakeItemsIf([&](const CToDoItem& i) { return HasKey(s.keys, i); });
            break;
        case CStep::rekey: {
            const std::vector<CToDoItem*> mine = edits.Take(s.keys);
            auto theirs = reference.TakeItemsIf(
                [&](const CToDoItem& i) { return IsSynced(i) && HasKey(s.keys, i); });
            const int32_t key = edits.FreshKey();
            EXPECT_EQ(key, ref.FreshKey());
            for (CToDoItem* item : mine)
                item->m_CreationDateTime = CTimeStamp(key);
            for (auto& item : theirs)
                item->m_CreationDateTime = CTimeStamp(key);
            const std::string back = Texts(edits.AddBack(mine));
            reference.AddItems(std::move(theirs));
            EXPECT_EQ(back, Texts(ref.Items({key})));
            break;
        }
        case CStep::add: {
            std::vector<std::unique_ptr<CToDoItem>> mine, theirs;
            for (const CSpec& a : s.added) {
                mine.push_back(Make(a));
                theirs.push_back(Make(a));
            }
            edits.Remove(s.keys);
            reference.TakeItemsIf([&](const CToDoItem& i) { return HasKey(s.keys, i); });
            edits.Add(std::move(mine));
            reference.AddItems(std::move(theirs));
            break;
        }
        }
    }
    EXPECT_EQ(edits.Keys(), ChainKeysOf(reference));
    edits.Apply();
    EXPECT_EQ(Texts(edited), Texts(reference));
}

// Days 17 to 19; ties of rank (same day, class and priority or time) stay in the order they came.
const std::vector<CSpec> kList = {
    {ITEM_TODO, 18, 0, 2, 100, "a"},         {ITEM_TODO, 18, 0, 2, 101, "b"},
    {ITEM_TODO, 18, 0, 2, 102, "c"},         {ITEM_APPOINTMENT, 18, 9, 0, 103, "d"},
    {ITEM_APPOINTMENT, 18, 9, 0, 104, "e"},  {ITEM_REMINDER, 18, 0, 0, 105, "f"},
    {ITEM_TODO, 17, 0, 1, 106, "g"},         {ITEM_TODO, 19, 0, 3, 107, "h"},
    {ITEM_TODO, 19, 0, 3, 107, "h2"},        {ITEM_TODO, 18, 0, 2, 108, "gone", true},
    {ITEM_TODO, 18, 0, 2, 101, "b-deleted", true},
};

const std::vector<CStep> kSteps = {
    // a unit replaced by what came down, of the same rank as its neighbours
    {CStep::add, {101}, {{ITEM_TODO, 18, 0, 2, 101, "b'"}}},
    // removed, its deleted item too
    {CStep::remove, {108}},
    // a conflict: the synced items under a new key, then the server's version
    {CStep::rekey, {103, 104}},
    {CStep::add, {}, {{ITEM_APPOINTMENT, 18, 9, 0, 103, "d'"}, {ITEM_APPOINTMENT, 18, 9, 0, 104, "e'"}}},
    // new items, one with the key of a unit still to come, which then takes it along
    {CStep::add, {}, {{ITEM_TODO, 18, 0, 2, 105, "new-105"}, {ITEM_TODO, 19, 0, 3, 120, "new"}}},
    {CStep::add, {105}, {{ITEM_REMINDER, 18, 0, 0, 105, "f'"}}},
    // a chain of two replaced by one, and the highest key removed
    {CStep::add, {107}, {{ITEM_TODO, 17, 0, 1, 107, "h'"}}},
    {CStep::remove, {120}},
    {CStep::rekey, {106}},
    {CStep::remove, {100, 102}},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeEditsTest,
    ::testing::Values(CCase{"InOrder", true, kList, kSteps},
                      CCase{"OutOfOrder", false, kList, kSteps},
                      // An insertion walks the list out of order to the first item it goes
                      // before; that item then leaves.
                      CCase{"OutOfOrderWalk",
                            false,
                            {{ITEM_TODO, 19, 0, 1, 1, "p"}, {ITEM_TODO, 17, 0, 1, 2, "q"},
                             {ITEM_TODO, 18, 0, 1, 3, "r"}},
                            {{CStep::add, {}, {{ITEM_TODO, 18, 0, 1, 4, "x"}}},
                             {CStep::remove, {1}},
                             {CStep::add, {}, {{ITEM_TODO, 18, 0, 1, 5, "y"}}}}},
                      CCase{"IntoAnEmptyList",
                            true,
                            {},
                            {{CStep::add, {}, {{ITEM_TODO, 18, 0, 2, 5, "x"}, {ITEM_TODO, 18, 0, 2, 3, "y"}}},
                             {CStep::add, {}, {{ITEM_TODO, 18, 0, 2, 4, "z"}}},
                             {CStep::rekey, {5}},
                             {CStep::add, {3}, {{ITEM_TODO, 18, 0, 2, 3, "y'"}}}}}),
    [](const ::testing::TestParamInfo<CCase>& info) { return std::string(info.param.name); });

// A reminder window that counts its closing.
class CCountedWindow : public CReminderWindow {
public:
    explicit CCountedWindow(int& closed) : m_closed(closed) {}
    void DestroyWindow() override {
        ++m_closed;
        delete this;
    }

private:
    int& m_closed;
};

class MergeEditsWindowTest : public ::testing::Test {
protected:
    void SetUp() override { TestEnv::SetLocalNow(2026, 12, 18, 10, 0); }
};

TEST_F(MergeEditsWindowTest, AnItemRemovedWithItsReminderWindowOpenClosesItAtOnce) {
    CToDoDoc list;
    for (const CSpec& s : kList)
        list.AddItem(Make(s), false);
    int closed = 0;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetItem(i)->m_szDescription == QStringLiteral("b-deleted"))
            list.GetItem(i)->m_pReminderWnd = new CCountedWindow(closed);
    CMergeEdits edits(list);
    edits.Remove({100});
    edits.Remove({101}); // "b" and "b-deleted", whose window is open
    EXPECT_EQ(closed, 1);
    edits.Apply();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ChainKeysOf(list).count(101), 0u);
    EXPECT_EQ(ChainKeysOf(list).count(100), 0u);
}

} // namespace
