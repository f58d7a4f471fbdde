#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CToDoDoc;
class CToDoItem;

// Whether sync carries `item` to the calendar: a ToDo Item, Appointment, Application or
// Reminder that is not Deleted.
bool IsSynced(const CToDoItem& item);

// The changes that one merge makes to a list, by chain key (an item's creation time), each
// answered as if it were made at once: what a later question sees is the list as the changes so
// far leave it. In a list in order the changes wait and go in together (Apply: one pass that
// takes items out, one merge that adds), so that a merge of many units costs what one does;
// every result (the items, their order, the current item) is the one that making each change
// in turn gives, since in a list in order an item's place depends only on the items beside it
// and on when it came. In a list out of order (where each insertion walks the list) every change
// is made at once.
class CMergeEdits {
public:
    explicit CMergeEdits(CToDoDoc& list);
    ~CMergeEdits();
    CMergeEdits(const CMergeEdits&) = delete;
    CMergeEdits& operator=(const CMergeEdits&) = delete;

    // The synced items (IsSynced) with any of `keys`, in the list's order.
    std::vector<const CToDoItem*> Items(const std::vector<int32_t>& keys);
    // The chain keys of every item of the list.
    const std::unordered_set<int32_t>& Keys() const { return m_keySet; }
    // A key above every item's key (at least 1).
    int32_t FreshKey() const;

    // Removes and destroys the items with any of `keys`, as CToDoDoc::TakeItemsIf does. One
    // whose reminder window is open is destroyed at once (closing the window), else perhaps
    // only with Apply.
    void Remove(const std::vector<int32_t>& keys);
    // Takes the synced items with any of `keys` out of the list, as CToDoDoc::TakeItemsIf does,
    // and answers them in the list's order. They are held here for AddBack.
    std::vector<CToDoItem*> Take(const std::vector<int32_t>& keys);
    // Adds items that Take answered, in that order, their keys perhaps changed, as
    // CToDoDoc::AddItems does; answers them in the list's order.
    std::vector<const CToDoItem*> AddBack(const std::vector<CToDoItem*>& items);
    // Adds new items as CToDoDoc::AddItems does.
    void Add(std::vector<std::unique_ptr<CToDoItem>> items);

    // Makes the changes that wait; the list holds everything then.
    void Apply();

private:
    struct CEntry {
        int position; // in the list when the index was built; -1 for an item that waits
        CToDoItem* item;
    };
    static bool ByPosition(const CEntry& a, const CEntry& b);
    void Index();
    // The items of `keys` for which `pick` holds, in list order; none of them waits.
    std::vector<const CToDoItem*> EntriesOf(const std::vector<int32_t>& keys,
                                            const std::function<bool(const CToDoItem&)>& pick) const;
    // The entries of `keys` (only the synced ones with `syncedOnly`), in list order, taken out
    // of the index.
    std::vector<CEntry> Unindex(const std::vector<int32_t>& keys, bool syncedOnly);
    // Makes the waiting changes first when an item of `keys` waits to be added: its place
    // among the others is only known once it is in the list.
    void Settle(const std::vector<int32_t>& keys);
    void Enter(CToDoItem* item);
    void Changed();

    CToDoDoc& m_list;
    const bool m_wait; // the list is in order: the changes wait for Apply
    std::map<int32_t, std::vector<CEntry>> m_byKey; // the list's items, by key, in list order
    std::unordered_set<int32_t> m_keySet;
    std::unordered_set<int32_t> m_waitingKeys; // keys of the items waiting to be added
    std::unordered_set<const CToDoItem*> m_taken;   // items of the list to take out
    std::unordered_set<const CToDoItem*> m_removed; // of those, the ones to destroy
    std::vector<CToDoItem*> m_added;              // items to add, in the order they came
    std::unordered_map<const CToDoItem*, std::unique_ptr<CToDoItem>> m_held; // taken or new
};
