/*
 * Builds a list's date tree, shows it through the view and updates the list's selection.
 */
#include "document/listview.h"

#include "app/todoapp.h"
#include "document/tododoc.h"

int CListView::FillTree(CToDoDoc& list, CTimeStamp from, CTimeStamp to, CTimeStamp selectDay,
                        CToDoItem* selectItem) {
    CDateTree tree =
        BuildDateTree(list.GetViewList().entries, from, to, selectDay, selectItem, TheApp().Intl());
    // Both values are read first, because the tree is moved away below.
    CToDoItem* selected = tree.SelectedItem();
    const int count = tree.itemCount;
    ShowTree(std::move(tree));
    list.SetCurrentItem(selected);
    return count;
}
