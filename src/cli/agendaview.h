#pragma once

#include "document/listview.h"
#include "model/timestamp.h"

#include <QString>

#include <cstdint>
#include <set>
#include <vector>

class CToDoItem;

// Node pictures and state marks of the date tree.
enum : int {
    PICTURE_DAY_EMPTY = 0,     // date node without item nodes
    PICTURE_DAY_COLLAPSED = 1, // date node with item nodes, collapsed
    PICTURE_DAY_EXPANDED = 2,  // date node with item nodes, expanded
    PICTURE_TODO = 3,
    PICTURE_APPOINTMENT = 4,
    PICTURE_APPLICATION = 5,
    PICTURE_REMINDER = 6,
};
enum : int {
    MARK_DONE = 1,
    MARK_OVERDUE = 2,
    MARK_UPCOMING = 3,
    MARK_URGENT = 4,
    MARK_HIGH = 5,
    MARK_MEDIUM = 6,
    MARK_LOW = 7,
    MARK_NONE = 8,
};

// An item node: the item, its text and picture as the tree shows them.
struct CAgendaItemNode {
    CToDoItem* item = nullptr;
    QString text;
    int picture = 0;
    int stateMark = MARK_NONE;
    bool carried = false; // an undone (or today done) ToDo Item of an earlier day, under today
};

// A date node: the day's noon stamp, its long date, and its item nodes in tree order.
struct CAgendaDateNode {
    CTimeStamp date;
    QString text;
    bool bold = false; // today
    int picture = PICTURE_DAY_EMPTY;
    bool expanded = false;
    std::vector<CAgendaItemNode> items;
};

// The list's window without a window: it builds the date tree exactly as the desktop program's
// tree does (date nodes, item nodes, carried ToDo Items, pictures, state marks, expansion and
// selection), and keeps what was posted to it so that the caller runs it once the operation
// returns. A posted Save is never run: this view belongs to a list that is only read.
class CAgendaView : public CListView {
public:
    int FillTree(CToDoDoc& list, CTimeStamp from, CTimeStamp to, CTimeStamp selectDay,
                 CToDoItem* selectItem) override;
    bool SetTreeFont(const CListFont* font) override { return font != nullptr; }
    void PostSave() override { ++m_savesPosted; }
    void PostExpandAll() override { m_expandAllPosted = true; }

    // Runs the posted Expand All (once); drops posted saves.
    void RunPosted();
    void ExpandAll();

    const std::vector<CAgendaDateNode>& Nodes() const { return m_nodes; }
    int SavesPosted() const { return m_savesPosted; }

private:
    std::vector<CAgendaDateNode> m_nodes;
    std::set<int32_t> m_expandedDays; // noon stamps of the date nodes expanded before a rebuild
    bool m_expandAllPosted = false;
    int m_savesPosted = 0;
};

// The word of a state mark ("done", "upcoming", "overdue", "urgent", "high", "medium", "low"),
// empty for none.
QString StateMarkWord(int stateMark);
