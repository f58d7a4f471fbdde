#pragma once

#include "model/timestamp.h"
#include "view/datetree.h"

class CToDoDoc;
class CToDoItem;
struct CListFont;

// What a list asks of its window. The desktop program implements it with the date tree; the
// command line and the tests with a recording or a silent view.
class CListView {
public:
    virtual ~CListView() = default;

    // Rebuilds the whole tree from the list's view list (BuildDateTree), shows it (ShowTree) and
    // makes the item of the node to select the list's current item (none for a date node);
    // answers the number of item nodes.
    virtual int FillTree(CToDoDoc& list, CTimeStamp from, CTimeStamp to, CTimeStamp selectDay,
                         CToDoItem* selectItem);
    // Draws `tree` in place of the tree shown before, with its node to select selected. A view
    // that draws nothing ignores it.
    virtual void ShowTree(CDateTree tree) { (void)tree; }
    // Switches the tree to `font`; false when there is none.
    virtual bool SetTreeFont(const CListFont* font) = 0;
    // Run the Save command (57603) once, after the current operation returns.
    virtual void PostSave() = 0;
    // Run Expand All (59910) once, after the current operation returns.
    virtual void PostExpandAll() = 0;
};
