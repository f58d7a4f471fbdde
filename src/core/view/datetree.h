#pragma once

#include "model/timestamp.h"

#include <QString>

#include <cstdint>
#include <vector>

class CIntlSettings;
class CToDoItem;

// Node pictures of the date tree.
enum : uint8_t {
    PICTURE_DAY_EMPTY = 0,     // date node without item nodes
    PICTURE_DAY_COLLAPSED = 1, // date node with item nodes, collapsed
    PICTURE_DAY_EXPANDED = 2,  // date node with item nodes, expanded
    PICTURE_TODO = 3,
    PICTURE_APPOINTMENT = 4,
    PICTURE_APPLICATION = 5,
    PICTURE_REMINDER = 6,
};

// State marks drawn before an item node's picture.
enum : uint8_t {
    MARK_DONE = 1,
    MARK_OVERDUE = 2,
    MARK_UPCOMING = 3,
    MARK_URGENT = 4,
    MARK_HIGH = 5,
    MARK_MEDIUM = 6,
    MARK_LOW = 7,
    MARK_NONE = 8,
};

// An item node: the item (the list's, not owned), its text, picture and state mark.
struct CItemNode {
    CToDoItem* item = nullptr;
    QString text;
    uint8_t picture = PICTURE_TODO;
    uint8_t stateMark = MARK_NONE;
    bool carried = false; // a ToDo Item of an earlier day, shown at the top of today's node
};

// A date node: the day's noon timestamp, its long date, its picture, bold for today, and its
// item nodes in the order the tree shows them.
struct CDateNode {
    CTimeStamp day;
    QString text;
    uint8_t picture = PICTURE_DAY_EMPTY;
    bool bold = false;
    std::vector<CItemNode> items;
};

// The whole tree of a list's window, as every window draws it.
struct CDateTree {
    std::vector<CDateNode> days;
    int todayRow = -1; // the row of today's date node, -1 when it is not shown
    // The node to select: a date row and an item row under it (-1: the date node itself);
    // selectRow is -1 only when the tree is empty.
    int selectRow = -1;
    int selectItem = -1;
    int itemCount = 0; // item nodes, the carried ones included

    // The item of the node to select; none for a date node or an empty tree.
    CToDoItem* SelectedItem() const;
    // The row of the date node whose day is `noonDay`, or -1.
    int FindDateNode(CTimeStamp noonDay) const;
};

// Builds the tree of `viewList` (in its order) for the days after `from` up to `to`: date nodes,
// item nodes under their day, the undone ToDo Items of earlier days (and those marked done
// today) carried to the top of today's node, and the node to select (the node of `selectItem`,
// else the date node of `selectDay`, else today's, else the first). A carried done item's
// overdue day count is set to the days it was late; nothing else of the items changes.
CDateTree BuildDateTree(const std::vector<CToDoItem*>& viewList, CTimeStamp from, CTimeStamp to,
                        CTimeStamp selectDay, const CToDoItem* selectItem,
                        const CIntlSettings& intl);

// The picture of a date node once it is expanded or collapsed; a day without items keeps its
// closed folder.
uint8_t ToggledDayPicture(uint8_t picture, bool expanded);
