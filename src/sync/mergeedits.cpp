/*
 * Collects the changes of one merge and brings them into the list in bulk. An index by key stands
 * for the list as it will be: Take and Remove drop entries from it and mark the items, Add and
 * AddBack enter them, and Apply carries both out and builds the index anew. Items out of the list
 * are owned by m_held until Apply adds them. The destructor applies nothing, so a merge must end
 * with Apply.
 */
#include "mergeedits.h"

#include "document/tododoc.h"
#include "model/todoitem.h"

#include <algorithm>
#include <functional>

// The type test relies on the numeric order of the item types: one numbered above ITEM_REMINDER is
// not synced.
bool IsSynced(const CToDoItem& item) {
    return !item.IsDeleted() && !item.IsPseudo() && item.m_wType <= ITEM_REMINDER;
}

namespace {

// A key given twice must not yield its items twice: 5, 3, 5 becomes 3, 5.
std::vector<int32_t> Unique(std::vector<int32_t> keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

int32_t KeyOf(const CToDoItem& item) {
    return item.m_CreationDateTime.GetTime();
}

} // namespace

// Waiting items all have position -1 and so no order among themselves; callers run Settle before
// they sort.
bool CMergeEdits::ByPosition(const CEntry& a, const CEntry& b) {
    return a.position < b.position;
}

CMergeEdits::CMergeEdits(CToDoDoc& list) : m_list(list), m_wait(list.IsInOrder()) {
    Index();
}

CMergeEdits::~CMergeEdits() = default;

// Positions stay usable while items are only taken out, since the rest keep their relative order.
void CMergeEdits::Index() {
    m_byKey.clear();
    m_keySet.clear();
    m_waitingKeys.clear();
    for (int i = 0; i < m_list.GetCount(); ++i) {
        CToDoItem* item = m_list.GetItem(i);
        m_byKey[KeyOf(*item)].push_back({i, item});
        m_keySet.insert(KeyOf(*item));
    }
}

// One waiting key is enough, because Apply brings in all the waiting items together.
void CMergeEdits::Settle(const std::vector<int32_t>& keys) {
    for (int32_t key : keys)
        if (m_waitingKeys.count(key)) {
            Apply();
            return;
        }
}

void CMergeEdits::Enter(CToDoItem* item) {
    const int32_t key = KeyOf(*item);
    m_byKey[key].push_back({-1, item});
    m_keySet.insert(key);
    m_waitingKeys.insert(key);
    m_added.push_back(item);
}

void CMergeEdits::Changed() {
    if (!m_wait)
        Apply();
}

std::vector<const CToDoItem*> CMergeEdits::Items(const std::vector<int32_t>& keys) {
    Settle(keys);
    return EntriesOf(keys, IsSynced);
}

std::vector<const CToDoItem*>
CMergeEdits::EntriesOf(const std::vector<int32_t>& keys,
                       const std::function<bool(const CToDoItem&)>& pick) const {
    std::vector<CEntry> found;
    for (int32_t key : Unique(keys))
        if (const auto it = m_byKey.find(key); it != m_byKey.end())
            for (const CEntry& e : it->second)
                if (pick(*e.item))
                    found.push_back(e);
    // The entries were gathered key by key: if key 3 is at position 7 and key 5 at position 2, the
    // item of key 5 must come first.
    std::sort(found.begin(), found.end(), ByPosition);
    std::vector<const CToDoItem*> items;
    items.reserve(found.size());
    for (const CEntry& e : found)
        items.push_back(e.item);
    return items;
}

int32_t CMergeEdits::FreshKey() const {
    // The map is sorted, so its last key is the greatest: keys 4 and 9 give 10. Waiting items
    // count, items taken out do not.
    return m_byKey.empty() ? 1 : std::max(1, m_byKey.rbegin()->first + 1);
}

std::vector<CMergeEdits::CEntry> CMergeEdits::Unindex(const std::vector<int32_t>& keys,
                                                      bool syncedOnly) {
    // An item still waiting is not in the list, and marking it in m_taken would not get it out of
    // m_added.
    Settle(keys);
    std::vector<CEntry> taken;
    for (int32_t key : Unique(keys)) {
        const auto it = m_byKey.find(key);
        if (it == m_byKey.end())
            continue;
        std::erase_if(it->second, [&](const CEntry& e) {
            if (syncedOnly && !IsSynced(*e.item))
                return false;
            taken.push_back(e);
            return true;
        });
        // With syncedOnly an item that is not synced may remain under the key, which then stays
        // known.
        if (it->second.empty()) {
            m_byKey.erase(it);
            m_keySet.erase(key);
        }
    }
    std::sort(taken.begin(), taken.end(), ByPosition);
    for (const CEntry& e : taken)
        m_taken.insert(e.item);
    return taken;
}

void CMergeEdits::Remove(const std::vector<int32_t>& keys) {
    bool windowOpen = false;
    for (const CEntry& e : Unindex(keys, false)) {
        m_removed.insert(e.item);
        // Read before Apply, which destroys the item.
        windowOpen = windowOpen || e.item->m_pReminderWnd != nullptr;
    }
    if (!m_wait || windowOpen)
        Apply();
}

// The pointers stay valid after Changed: an item still sits in the list or has moved to m_held, at
// the same address.
std::vector<CToDoItem*> CMergeEdits::Take(const std::vector<int32_t>& keys) {
    std::vector<CToDoItem*> items;
    for (const CEntry& e : Unindex(keys, true))
        items.push_back(e.item);
    Changed();
    return items;
}

std::vector<const CToDoItem*> CMergeEdits::AddBack(const std::vector<CToDoItem*>& items) {
    for (CToDoItem* item : items)
        Enter(item);
    if (m_wait) // in order when taken, they stay in that order in a list in order
        return {items.begin(), items.end()};
    Apply(); // each insertion walked the list: their places are read from it
    std::vector<int32_t> keys;
    for (const CToDoItem* item : items)
        keys.push_back(KeyOf(*item));
    // Other items of the list may share these keys, so the ones added are told apart by address.
    const std::unordered_set<const CToDoItem*> wanted(items.begin(), items.end());
    return EntriesOf(keys, [&](const CToDoItem& i) { return wanted.count(&i) > 0; });
}

void CMergeEdits::Add(std::vector<std::unique_ptr<CToDoItem>> items) {
    for (auto& item : items) {
        CToDoItem* added = item.get();
        // m_held owns the item from here until Apply hands it to the list; m_added only points to
        // it.
        m_held[added] = std::move(item);
        Enter(added);
    }
    Changed();
}

void CMergeEdits::Apply() {
    // m_removed needs no test, as its items are in m_taken too.
    if (m_taken.empty() && m_added.empty())
        return;
    // Taking out comes before adding: an item given to AddBack may still be in the list, and only
    // this step moves it to m_held, where the adding step looks for it. Items are matched by
    // address because their keys may have changed since Take.
    if (!m_taken.empty()) {
        for (auto& item :
             m_list.TakeItemsIf([this](const CToDoItem& i) { return m_taken.count(&i) > 0; }))
            if (m_removed.count(item.get()))
                item.reset();
            else
                m_held[item.get()] = std::move(item);
        m_taken.clear();
        m_removed.clear();
    }
    if (!m_added.empty()) {
        std::vector<std::unique_ptr<CToDoItem>> added;
        added.reserve(m_added.size());
        for (const CToDoItem* item : m_added) {
            // The result is used unchecked, so each item in m_added must have come through Add or
            // Take.
            const auto it = m_held.find(item);
            added.push_back(std::move(it->second));
            m_held.erase(it);
        }
        m_added.clear();
        m_list.AddItems(std::move(added));
    }
    // The positions are stale now, and the added items still have -1.
    Index();
}
