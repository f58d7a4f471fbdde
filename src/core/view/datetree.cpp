#include "view/datetree.h"

#include "model/intlsettings.h"
#include "model/todoitem.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace {

constexpr CTimeInterval kHalfDay(43200);

// The noon timestamp of the day of `t`; 0 stays 0.
CTimeStamp NoonOf(CTimeStamp t) {
    return t == CTimeStamp(0) ? t : DateAtNoon(t);
}

// What follows the text of an item with notes.
QStringView Ellipsis(const CToDoItem& item) {
    return item.m_szDetails.isEmpty() ? QStringView() : QStringView(u"...");
}

// The pieces one after the other, in a string made at their length.
QString Joined(std::initializer_list<QStringView> pieces) {
    qsizetype length = 0;
    for (const QStringView piece : pieces)
        length += piece.size();
    QString text(length, Qt::Uninitialized);
    QChar* to = text.data();
    for (const QStringView piece : pieces) {
        std::copy(piece.begin(), piece.end(), to);
        to += piece.size();
    }
    return text;
}

// The text of an overdue ToDo Item's node: "[days late] ", the description, the ellipsis.
QString OverdueText(const CToDoItem& item) {
    char16_t digits[8];
    char16_t* end = digits + std::size(digits);
    char16_t* first = end;
    unsigned days = item.m_wOverdueDays;
    do {
        *--first = char16_t(u'0' + days % 10);
        days /= 10;
    } while (days);
    return Joined({u"[", QStringView(first, end), u"] ", item.m_szDescription, Ellipsis(item)});
}

uint8_t PriorityMark(const CToDoItem& item) {
    switch (item.m_wPriority) {
    case 1:
        return MARK_LOW;
    case 2:
        return MARK_MEDIUM;
    case 3:
        return MARK_HIGH;
    case 4:
        return MARK_URGENT;
    default:
        return MARK_NONE;
    }
}

uint8_t StateMarkOf(const CToDoItem& item) {
    if (item.IsDone())
        return MARK_DONE;
    if (item.IsUpcoming())
        return MARK_UPCOMING;
    if (item.IsOverdue())
        return MARK_OVERDUE;
    return item.m_wType == ITEM_TODO ? PriorityMark(item) : uint8_t(MARK_NONE);
}

// The node of an item under its own day.
CItemNode OwnDayNode(CToDoItem& item, const CIntlSettings& intl) {
    CItemNode node;
    node.item = &item;
    // A text without a prefix and without an ellipsis shares the description's.
    const auto withEllipsis = [&item](const QString& text) {
        return item.m_szDetails.isEmpty() ? text : Joined({text, Ellipsis(item)});
    };
    switch (item.m_wType) {
    case ITEM_TODO:
        node.picture = PICTURE_TODO;
        node.text = item.IsOverdue() ? OverdueText(item) : withEllipsis(item.m_szDescription);
        break;
    case ITEM_APPOINTMENT:
    case ITEM_APPLICATION:
        node.picture = item.m_wType == ITEM_APPOINTMENT ? PICTURE_APPOINTMENT : PICTURE_APPLICATION;
        node.text = Joined({intl.FormatTime(item.m_DueTime, false), u" - ", item.m_szDescription,
                            Ellipsis(item)});
        break;
    case ITEM_REMINDER:
        node.picture = PICTURE_REMINDER;
        node.text = withEllipsis(item.m_szDescription);
        break;
    default:
        node.picture = PICTURE_DAY_EMPTY;
        node.text = withEllipsis(QString());
        break;
    }
    node.stateMark = StateMarkOf(item);
    return node;
}

// Whether a ToDo Item of an earlier day stands at the top of today's node. A done one does only
// when it was marked done today (never an Undated one); it then shows the days it was late.
bool Carry(CToDoItem& item, CTimeStamp noonDay, CTimeStamp today) {
    if (item.m_wType != ITEM_TODO || item.IsDeleted() || noonDay >= today)
        return false;
    if (!item.IsDone())
        return true;
    if (!item.WasDoneOn(today) || item.IsUndated())
        return false;
    const int32_t late = ((item.m_DoneDate + kHalfDay) - noonDay).GetDays();
    item.m_wOverdueDays = static_cast<uint16_t>(std::max(0, late));
    return true;
}

CItemNode CarriedNode(CToDoItem& item) {
    CItemNode node;
    node.item = &item;
    node.picture = PICTURE_TODO;
    node.text = OverdueText(item);
    node.stateMark = item.IsDone() ? MARK_DONE : MARK_OVERDUE;
    node.carried = true;
    return node;
}

// The date nodes: one for each day of the view list after `from` up to `to`.
void AddDateNodes(CDateTree& tree, const std::vector<CToDoItem*>& viewList,
                  const std::vector<CTimeStamp>& noonDays, CTimeStamp from, CTimeStamp to,
                  CTimeStamp selectDay, CTimeStamp today, const CIntlSettings& intl) {
    CTimeStamp current = from;
    for (size_t i = 0; i < viewList.size(); ++i) {
        const CTimeStamp day = noonDays[i];
        if (day <= current)
            continue;
        if (day > to)
            break;
        CDateNode node;
        node.day = day;
        node.text = intl.FormatLongDate(day);
        const int row = static_cast<int>(tree.days.size());
        if (day == today) {
            node.bold = true;
            tree.todayRow = row;
        }
        if (day == selectDay) {
            tree.selectRow = row;
            tree.selectItem = -1;
        }
        tree.days.push_back(std::move(node));
        current = day;
    }
}

// The item nodes, each as the last child of its day's node.
void AddItemNodes(CDateTree& tree, const std::vector<CToDoItem*>& viewList,
                  const std::vector<CTimeStamp>& noonDays, const CToDoItem* selectItem,
                  const CIntlSettings& intl) {
    for (size_t i = 0; i < viewList.size(); ++i) {
        CToDoItem& item = *viewList[i];
        if (item.IsPseudo())
            continue;
        const int row = tree.FindDateNode(noonDays[i]);
        if (row < 0)
            continue;
        CDateNode& day = tree.days[static_cast<size_t>(row)];
        day.picture = PICTURE_DAY_COLLAPSED;
        day.items.push_back(OwnDayNode(item, intl));
        ++tree.itemCount;
        if (&item == selectItem) {
            tree.selectRow = row;
            tree.selectItem = static_cast<int>(day.items.size()) - 1;
        }
    }
}

// The carried ToDo Items, each put first under today's node: they end above today's own items,
// in the reverse of their order in the view list.
void AddCarriedNodes(CDateTree& tree, const std::vector<CToDoItem*>& viewList,
                     const std::vector<CTimeStamp>& noonDays, CTimeStamp today) {
    if (tree.todayRow < 0)
        return;
    std::vector<CItemNode> carried;
    for (size_t i = 0; i < viewList.size(); ++i)
        if (Carry(*viewList[i], noonDays[i], today))
            carried.push_back(CarriedNode(*viewList[i]));
    if (carried.empty())
        return;
    CDateNode& day = tree.days[static_cast<size_t>(tree.todayRow)];
    day.picture = PICTURE_DAY_COLLAPSED;
    day.items.insert(day.items.begin(), std::make_move_iterator(carried.rbegin()),
                     std::make_move_iterator(carried.rend()));
    tree.itemCount += static_cast<int>(carried.size());
    if (tree.selectRow == tree.todayRow && tree.selectItem >= 0)
        tree.selectItem += static_cast<int>(carried.size());
}

} // namespace

CToDoItem* CDateTree::SelectedItem() const {
    if (selectRow < 0 || selectItem < 0)
        return nullptr;
    return days[static_cast<size_t>(selectRow)].items[static_cast<size_t>(selectItem)].item;
}

int CDateTree::FindDateNode(CTimeStamp noonDay) const {
    // The days ascend: a node is added only for a day after the one before it. Most items of a
    // view list lie before the first day (the overdue ones carried to today).
    if (days.empty() || noonDay < days.front().day || noonDay > days.back().day)
        return -1;
    const auto it = std::lower_bound(days.begin(), days.end(), noonDay,
                                     [](const CDateNode& n, CTimeStamp d) { return n.day < d; });
    return it != days.end() && it->day == noonDay ? static_cast<int>(it - days.begin()) : -1;
}

CDateTree BuildDateTree(const std::vector<CToDoItem*>& viewList, CTimeStamp from, CTimeStamp to,
                        CTimeStamp selectDay, const CToDoItem* selectItem,
                        const CIntlSettings& intl) {
    // Days are compared as the noon timestamps of their days, so that a bound an hour off noon
    // (a day of a change of daylight saving) stands for its own day.
    std::vector<CTimeStamp> noonDays;
    noonDays.reserve(viewList.size());
    for (const CToDoItem* item : viewList)
        noonDays.push_back(item->GetNoonDate());
    const CTimeStamp today = Today();

    CDateTree tree;
    AddDateNodes(tree, viewList, noonDays, NoonOf(from), NoonOf(to), NoonOf(selectDay), today,
                 intl);
    AddItemNodes(tree, viewList, noonDays, selectItem, intl);
    AddCarriedNodes(tree, viewList, noonDays, today);
    if (tree.selectRow < 0 && !tree.days.empty()) {
        tree.selectRow = tree.todayRow >= 0 ? tree.todayRow : 0;
        tree.selectItem = -1;
    }
    return tree;
}

uint8_t ToggledDayPicture(uint8_t picture, bool expanded) {
    if (picture == PICTURE_DAY_EMPTY)
        return picture;
    return expanded ? PICTURE_DAY_EXPANDED : PICTURE_DAY_COLLAPSED;
}
