#include "document/tododoc.h"

#include "app/diagnosticlog.h"
#include "app/todoapp.h"
#include "app/userinterface.h"
#include "document/listview.h"
#include "schedule/scheduler.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <iterator>

namespace {

// The class of an item in the order of a day: ToDo Items, then Appointments and Applications
// together, then Reminders, then placeholders.
unsigned OrderClass(const CToDoItem& item) { return item.m_wType == ITEM_APPLICATION ? unsigned(ITEM_APPOINTMENT) : unsigned(item.m_wType); }

// Whether `item` ranks before `entry` of the same day and order class `c`: a ToDo Item's higher
// priority, an Appointment's earlier time.
bool RanksBefore(const CToDoItem& item, unsigned c, const CToDoItem& entry) {
    if (c == ITEM_TODO)
        return entry.m_wPriority < item.m_wPriority;
    if (c == ITEM_APPOINTMENT)
        return item.m_DueTime < entry.m_DueTime;
    return false;
}

// Whether `item` goes before `entry` of the same day.
bool GoesBeforeOnItsDay(const CToDoItem& item, const CToDoItem& entry) {
    const unsigned c = OrderClass(item), ce = OrderClass(entry);
    if (ce != c)
        return ce > c;
    return RanksBefore(item, c, entry);
}

// An item's noon date and the key of its day, looked up once.
struct CStoredDay {
    CTimeStamp noon;
    int32_t key = 0;
    explicit CStoredDay(const CToDoItem& item) : noon(item.GetNoonDate()), key(LocalDayKey(noon)) {}
};

// Whether `item` (on `itemDay`) goes before `entry` (on `entryDay`) when the insertion walk
// reaches it.
bool GoesBefore(const CToDoItem& item, const CStoredDay& itemDay, const CToDoItem& entry,
                const CStoredDay& entryDay) {
    if (entryDay.key != itemDay.key)
        return itemDay.noon < entryDay.noon;
    return GoesBeforeOnItsDay(item, entry);
}

bool GoesBefore(const CToDoItem& item, const CStoredDay& itemDay, const CToDoItem& entry) {
    return GoesBefore(item, itemDay, entry, CStoredDay(entry));
}

} // namespace

CToDoDoc::CToDoDoc() = default;

uint32_t CToDoDoc::NewListId() {
    // Counted from a random start, so that the first lists of two running copies differ too.
    static uint32_t next = QRandomGenerator::system()->generate();
    return next++;
}

CToDoDoc::~CToDoDoc() {
    if (CToDoApp* app = CToDoApp::Instance())
        app->RemoveOpenList(this);
    // The view list goes first, because its entries point to items that DeleteContents destroys.
    m_ViewList.Clear();
    DeleteContents();
}

void CToDoDoc::ViewList::Clear() {
    entries.clear();
    placeholders.clear();
}

// ---- Master list and selection ----

size_t CToDoDoc::InsertPositionByWalk(const CToDoItem& item) const {
    const CStoredDay day(item);
    for (size_t i = 0; i < m_Items.size(); ++i)
        if (GoesBefore(item, day, *m_Items[i]))
            return i;
    return m_Items.size();
}

size_t CToDoDoc::InsertPositionBySearch(const CToDoItem& item) const {
    // In a sorted list the walk stops at the first entry the item goes before: an upper bound.
    const CStoredDay day(item);
    const auto it = std::upper_bound(m_Items.begin(), m_Items.end(), item,
                                     [&day](const CToDoItem& i, const std::unique_ptr<CToDoItem>& e) { return GoesBefore(i, day, *e); });
    return static_cast<size_t>(it - m_Items.begin());
}

bool CToDoDoc::CheckOrder() const {
    for (size_t i = 1; i < m_Items.size(); ++i) {
        const CToDoItem& later = *m_Items[i];
        if (GoesBefore(later, CStoredDay(later), *m_Items[i - 1]))
            return false;
    }
    return true;
}

int CToDoDoc::AddItem(std::unique_ptr<CToDoItem> item, bool makeCurrent) {
    // A false flag is tested again at each insertion, because the list may be in order by now, for
    // instance after the misplaced item was removed.
    if (!m_fOrderKnown)
        m_fOrderKnown = CheckOrder();
    const size_t pos = m_fOrderKnown ? InsertPositionBySearch(*item) : InsertPositionByWalk(*item);
    // Kept for use after the move below. Once the day processing has run, the item may be gone, so
    // IndexOf compares this address before anything follows it.
    CToDoItem* added = item.get();
    added->m_pDoc = this;
    m_Items.insert(m_Items.begin() + static_cast<std::ptrdiff_t>(pos), std::move(item));
    if (makeCurrent) {
        SetCurrentItem(added);
        ProcessTick(ID_TICK_NEWDAY, this);
        // The day processing moves the current day to today, and may carry an undated item on
        // as a copy: an item still held stays current on its own day.
        const int index = IndexOf(added);
        if (index >= 0)
            SetCurrentItem(added);
        // Looked up after the day processing, which can shift positions; -1 means that the list no
        // longer holds the item.
        return index;
    }
    return static_cast<int>(pos);
}

void CToDoDoc::AppendStoredItem(std::unique_ptr<CToDoItem> item) {
    item->m_pDoc = this;
    if (m_fOrderKnown && !m_Items.empty() && GoesBefore(*item, CStoredDay(*item), *m_Items.back()))
        m_fOrderKnown = false;
    m_Items.push_back(std::move(item));
}

void CToDoDoc::AppendStoredItems(std::vector<std::unique_ptr<CToDoItem>>& items) {
    m_Items.reserve(m_Items.size() + items.size());
    // Each item's day is looked up once: as the one appended, then as the one before the next.
    std::optional<CStoredDay> last;
    for (auto& owned : items) {
        CToDoItem& item = *owned;
        item.m_pDoc = this;
        if (m_fOrderKnown) {
            const CStoredDay day(item);
            if (!m_Items.empty()) {
                if (!last)
                    last.emplace(*m_Items.back());
                if (GoesBefore(item, day, *m_Items.back(), *last))
                    m_fOrderKnown = false;
            }
            last = day;
        }
        m_Items.push_back(std::move(owned));
    }
}

int CToDoDoc::IndexOf(const CToDoItem* item) const {
    for (size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

std::unique_ptr<CToDoItem> CToDoDoc::TakeItemAt(int index) {
    // The index must be valid, as it is not checked. The caller becomes the owner of the item.
    auto it = m_Items.begin() + index;
    std::unique_ptr<CToDoItem> item = std::move(*it);
    // Taking an entry out cannot break a sorted order, so m_fOrderKnown may stay as it is.
    m_Items.erase(it);
    // The list drops its own pointers before the caller can destroy the item. m_CurrentDay stays,
    // so the day shown does not change.
    if (m_pCurrentItem == item.get()) {
        m_pCurrentItem = nullptr;
        m_fHasCurrent = false;
    }
    std::erase(m_ViewList.entries, item.get());
    return item;
}

void CToDoDoc::RemoveItemAt(int index) { TakeItemAt(index).reset(); }

std::vector<std::unique_ptr<CToDoItem>> CToDoDoc::TakeItemsIf(const std::function<bool(const CToDoItem&)>& pick) {
    std::vector<std::unique_ptr<CToDoItem>> taken;
    auto kept = m_Items.begin();
    // Kept items slide down over the gaps and both groups retain their order. Until the first pick
    // an item is moved onto itself, which leaves a unique_ptr unchanged. Slots are empty in the
    // meantime, so pick must not go through m_Items.
    for (auto it = m_Items.begin(); it != m_Items.end(); ++it) {
        if (pick(**it))
            taken.push_back(std::move(*it));
        else
            *kept++ = std::move(*it);
    }
    m_Items.erase(kept, m_Items.end());
    if (taken.empty())
        return taken;
    std::vector<const CToDoItem*> gone;
    gone.reserve(taken.size());
    for (const auto& item : taken)
        gone.push_back(item.get());
    // Sorted addresses allow a binary search for each view entry instead of a scan of all taken
    // items.
    std::sort(gone.begin(), gone.end());
    const auto isGone = [&gone](const CToDoItem* item) { return std::binary_search(gone.begin(), gone.end(), item); };
    // A null current item is never among the taken ones and passes through untouched.
    if (isGone(m_pCurrentItem)) {
        m_pCurrentItem = nullptr;
        m_fHasCurrent = false;
    }
    std::erase_if(m_ViewList.entries, isGone);
    return taken;
}

bool CToDoDoc::AddItemsOfOneDayUnsorted(std::vector<std::unique_ptr<CToDoItem>>& items) {
    const CTimeStamp firstDue = items.front()->m_DueDate;
    const CStoredDay day(*items.front()); // the day of every item, checked here
    const unsigned orderClass = OrderClass(*items.front());
    for (const auto& item : items)
        if ((item->m_DueDate != firstDue && LocalDayKey(item->GetNoonDate()) != day.key) ||
            OrderClass(*item) != orderClass)
            return false;
    // Items of one day and class go before the same entries the better their rank is (a ToDo
    // Item's higher priority, an Appointment's earlier time), and before one another by rank
    // alone. So the walk of each insertion stops, among the list's own entries, at a position
    // that only grows as the rank gets worse; and where several stop at one entry, they stand
    // in order of rank, equal ranks in the order they came.
    const auto before = [orderClass](const std::unique_ptr<CToDoItem>& a, const std::unique_ptr<CToDoItem>& b) {
        return RanksBefore(*a, orderClass, *b);
    };
    for (auto& item : items)
        item->m_pDoc = this;
    std::stable_sort(items.begin(), items.end(), before);
    std::vector<std::unique_ptr<CToDoItem>> merged;
    merged.reserve(m_Items.size() + items.size());
    size_t next = 0; // the first item not placed yet: the best rank left
    for (auto& entry : m_Items) {
        while (next < items.size() && GoesBefore(*items[next], day, *entry)) {
            // Every item of this rank stops here.
            const size_t rankEnd = size_t(std::upper_bound(items.begin() + std::ptrdiff_t(next), items.end(), items[next], before) - items.begin());
            for (; next < rankEnd; ++next)
                merged.push_back(std::move(items[next]));
        }
        merged.push_back(std::move(entry));
    }
    for (; next < items.size(); ++next)
        merged.push_back(std::move(items[next]));
    m_Items = std::move(merged);
    return true;
}

void CToDoDoc::AddItems(std::vector<std::unique_ptr<CToDoItem>> items) {
    if (items.empty())
        return;
    if (!m_fOrderKnown)
        m_fOrderKnown = CheckOrder();
    if (!m_fOrderKnown) {
        if (AddItemsOfOneDayUnsorted(items))
            return;
        for (auto& item : items)
            AddItem(std::move(item), false);
        return;
    }
    // In a sorted list each insertion goes after the entries of equal rank: a stable merge with
    // the list's entries first, the new items in their order.
    const auto before = [](const std::unique_ptr<CToDoItem>& a, const std::unique_ptr<CToDoItem>& b) {
        return GoesBefore(*a, CStoredDay(*a), *b);
    };
    for (auto& item : items)
        item->m_pDoc = this;
    std::stable_sort(items.begin(), items.end(), before);
    std::vector<std::unique_ptr<CToDoItem>> merged;
    merged.reserve(m_Items.size() + items.size());
    std::merge(std::make_move_iterator(m_Items.begin()), std::make_move_iterator(m_Items.end()),
               std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()), std::back_inserter(merged), before);
    m_Items = std::move(merged);
}

int CToDoDoc::RemoveItem(CToDoItem* item) {
    // Answers -1 for an empty list, GetCount() for an item that is not held, and otherwise the
    // position the item had. Removing the last of three items answers 2, so a caller must compare
    // with the count from before the call.
    if (m_Items.empty())
        return -1;
    const int index = IndexOf(item);
    if (index < 0)
        return GetCount();
    RemoveItemAt(index);
    return index;
}

void CToDoDoc::DeleteContents() {
    // Pointers to the items are dropped before the items are destroyed. The view list's own
    // placeholders live on until its next Clear.
    m_ViewList.entries.clear();
    m_pCurrentItem = nullptr;
    m_fHasCurrent = false;
    m_Items.clear();
    // An empty list is sorted, and AppendStoredItem builds on this when the list is filled again.
    m_fOrderKnown = true;
}

CTimeStamp CToDoDoc::UnusedCreationTime(CTimeStamp t) const {
    std::unordered_set<int32_t> taken;
    taken.reserve(m_Items.size());
    for (const auto& item : m_Items)
        taken.insert(item->m_CreationDateTime.GetTime());
    // With 100, 101 and 103 taken, 100 becomes 102. The result is not reserved: a second call
    // gives the same time unless an item with it was added in between.
    while (taken.count(t.GetTime()))
        t += CTimeInterval(1);
    return t;
}

void CToDoDoc::SetCurrentItem(CToDoItem* item) {
    m_pCurrentItem = item;
    m_fHasCurrent = item != nullptr;
    // Clearing the selection keeps the current day; selecting an item moves the day to that
    // item's.
    if (item)
        m_CurrentDay = item->GetNoonDate();
}

// ---- Filters and the view list ----

int CToDoDoc::ApplyFilter(ViewList& viewList, const CViewFilter* filter) {
    const CViewFilter& f = filter ? *filter : ActiveFilter();
    viewList.Clear();

    CTimeStamp lower = f.m_FromDate;
    const CTimeStamp upper = f.m_ToDate;
    const int32_t today = LocalDayKey(Today());
    const QString needle = f.m_szString.toUpper();
    bool todayPlaceholderMade = false;
    // Marks by master index what the view already shows, so that an overdue item is not carried in
    // a second time.
    std::vector<char> inView(m_Items.size(), 0);
    int appended = 0;

    for (size_t i = 0; i < m_Items.size(); ++i) {
        CToDoItem& item = *m_Items[i];
        const CTimeStamp day = item.GetNoonDate();
        // Time 0 stands for an item that is not done; it fails the test below for a range that
        // begins later.
        const CTimeStamp done = item.IsDone() ? item.m_DoneDate : CTimeStamp(0);
        // Either the item's day or its done date can bring it into range. Placeholders of the
        // master list are left out, as the view makes its own for today.
        const bool inRange = !item.IsPseudo() && ((lower <= day && day <= upper) || (lower <= done && done <= upper));

        // The first entry of today sets this off, even one that is itself out of range or a
        // placeholder.
        if (!todayPlaceholderMade && LocalDayKey(day) == today) {
            todayPlaceholderMade = true;
            auto placeholder = std::make_unique<CToDoItem>();
            placeholder->m_wType = ITEM_PSEUDO;
            placeholder->m_DueDate = Today();
            placeholder->ClearStatus();
            // This is a plain pointer; the placeholders vector takes the ownership on the next
            // line.
            viewList.entries.push_back(placeholder.get());
            viewList.placeholders.push_back(std::move(placeholder));
            ++appended;
            if (!f.m_fByString) {
                // Undone overdue items of earlier days, so that the tree can carry them under today.
                for (size_t j = 0; j < i; ++j) {
                    CToDoItem& earlier = *m_Items[j];
                    // Carried items are not held against the date range or the keywords. Entries
                    // from i on are still to come in the outer loop.
                    if (!inView[j] && !earlier.IsPseudo() && !earlier.IsDeleted() && earlier.IsOverdue() && !earlier.IsDone()) {
                        viewList.entries.push_back(&earlier);
                        inView[j] = 1;
                        ++appended;
                    }
                }
            }
        }
        if (!inRange)
            continue;
        // Both sides are in upper case, so the search ignores case.
        if (f.m_fByString && !(item.m_szDescription + item.m_szDetails).toUpper().contains(needle))
            continue;
        if (f.m_fByKeywords) {
            // One shared keyword in the exact case is enough. Empty keywords are skipped, so a
            // filter that has no others lets nothing through here.
            const bool carries = std::any_of(f.m_Keywords.begin(), f.m_Keywords.end(), [&item](const QString& k) {
                return !k.isEmpty() && item.m_Keywords.contains(k, Qt::CaseSensitive);
            });
            if (!carries)
                continue;
        }
        viewList.entries.push_back(&item);
        inView[i] = 1;
        ++appended;
        // The range narrows for the entries that follow. With a range of days 1 to 10 and an item
        // of day 3 taken, an item of day 20 that was done on day 2 no longer qualifies.
        lower = day;
    }
    return appended;
}

void CToDoDoc::RefreshView() {
    CViewFilter& active = ActiveFilter();
    if (m_CurrentDay < active.m_FromDate || m_CurrentDay > active.m_ToDate)
        m_CurrentDay = active.m_FromDate;

    const int32_t currentDay = LocalDayKey(m_CurrentDay);
    if (!HasCurrentItem()) {
        CToDoItem* last = nullptr;
        for (const auto& item : m_Items)
            if (!item->IsPseudo() && item->GetNoonDate() <= m_CurrentDay)
                last = item.get();
        if (last) {
            m_pCurrentItem = last;
            m_fHasCurrent = true;
        }
    }

    const int32_t today = LocalDayKey(Today());
    bool itemOnCurrentDay = false, itemOnToday = false;
    for (size_t i = m_Items.size(); i-- > 0;) {
        if (m_Items[i]->IsPseudo()) {
            TakeItemAt(static_cast<int>(i)).reset();
            continue;
        }
        if (!itemOnCurrentDay || !itemOnToday) {
            const int32_t day = LocalDayKey(m_Items[i]->GetNoonDate());
            itemOnCurrentDay = itemOnCurrentDay || day == currentDay;
            itemOnToday = itemOnToday || day == today;
        }
        m_Items[i]->m_pDoc = this;
    }
    const auto addPlaceholder = [this](CTimeStamp day) {
        auto placeholder = std::make_unique<CToDoItem>();
        placeholder->m_wType = ITEM_PSEUDO;
        placeholder->m_DueDate = day;
        placeholder->ClearStatus();
        AddItem(std::move(placeholder), false);
    };
    if (currentDay != today && !itemOnCurrentDay)
        addPlaceholder(m_CurrentDay);
    if (!itemOnToday)
        addPlaceholder(Today());

    if (m_nViewHolds > 0)
        return;
    ApplyFilter(m_ViewList, &active);
    if (m_pView)
        m_pView->FillTree(*this, active.m_FromDate - CTimeInterval(1, 0, 0, 0), active.m_ToDate, m_CurrentDay, GetCurrentItem());
}

void CToDoDoc::OnFilteredList() {
    m_fFiltered = !m_fFiltered;
    CViewFilter& active = ActiveFilter();
    // The first and last entries bound the whole list when it is in day order. An empty list has
    // no bounds and leaves the dates alone.
    if (active.m_fEntireDatabase && !m_Items.empty()) {
        active.m_FromDate = m_Items.front()->GetNoonDate();
        active.m_ToDate = m_Items.back()->GetNoonDate();
    }
    if (m_CurrentDay < active.m_FromDate || m_CurrentDay > active.m_ToDate)
        m_CurrentDay = active.m_FromDate;
    // With no current item, RefreshView chooses one that fits the current day.
    SetCurrentItem(nullptr);
    UpdateTitle();
    RefreshView();
    if (m_pView)
        m_pView->PostExpandAll();
}

QString CToDoDoc::TitleFor(const QString& path, bool filtered, bool readOnly) {
    QString title = QFileInfo(path).completeBaseName();
    // A name such as ".lst" has an empty base name. It gets no marks, and UpdateTitle then keeps
    // the old title.
    if (title.isEmpty())
        return title;
    if (filtered)
        title += QStringLiteral(" [*]");
    if (readOnly)
        title += QStringLiteral(" (Read Only)");
    return title;
}

void CToDoDoc::UpdateTitle() {
    if (m_strPathName.isEmpty())
        return;
    const QString title = TitleFor(m_strPathName, m_fFiltered, m_fReadOnly);
    if (!title.isEmpty())
        m_strTitle = title;
}

void CToDoDoc::SetWindowPlacement(const QRect& normal, bool maximized, bool minimized) {
    m_Header.m_rcWindow[0] = normal.left();
    m_Header.m_rcWindow[1] = normal.top();
    // Not QRect::right(), which is one less: left 10 and width 100 store 110, and
    // GetWindowPlacement gets the width back as 110 - 10.
    m_Header.m_rcWindow[2] = normal.left() + normal.width();
    m_Header.m_rcWindow[3] = normal.top() + normal.height();
    m_Header.m_fMaximized = maximized;
    m_Header.m_fMinimized = minimized;
    WriteHeader();
}

QRect CToDoDoc::GetWindowPlacement(bool* maximized, bool* minimized) const {
    if (maximized)
        *maximized = m_Header.m_fMaximized != 0;
    if (minimized)
        *minimized = m_Header.m_fMinimized != 0;
    const int32_t* rc = m_Header.m_rcWindow;
    return QRect(rc[0], rc[1], rc[2] - rc[0], rc[3] - rc[1]);
}

void CToDoDoc::OnDatabaseDump() {
    {
        // The inner block ends the wait cursor's life before the beep.
        CWaitCursor wait;
        WriteLog("\n============== Database Dump ==============\n");
        WriteLog("Filename: %s\t\tNum Items: %u\n", qUtf8Printable(m_strPathName), static_cast<unsigned>(m_Items.size()));
        for (size_t i = 0; i < m_Items.size(); ++i) {
            WriteLog("============== Index: %u\n", static_cast<unsigned>(i));
            m_Items[i]->Dump();
        }
        WriteLog("============== End Dump ==============\n");
    }
    if (CToDoApp::Instance())
        TheApp().UserInterface().Beep();
}
