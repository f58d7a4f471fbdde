#include "agendaview.h"

#include "app/todoapp.h"
#include "document/tododoc.h"
#include "model/todoitem.h"

#include <unordered_map>

namespace {

constexpr CTimeInterval kHalfDay(43200);

QString Ellipsis(const CToDoItem& item) {
    return item.m_szDetails.isEmpty() ? QString() : QStringLiteral("...");
}

int StateMark(const CToDoItem& item) {
    if (item.IsDone())
        return MARK_DONE;
    if (item.IsUpcoming())
        return MARK_UPCOMING;
    if (item.IsOverdue())
        return MARK_OVERDUE;
    if (item.m_wType == ITEM_TODO) {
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
            break;
        }
    }
    return MARK_NONE;
}

CAgendaItemNode MakeItemNode(CToDoItem& item) {
    CAgendaItemNode node;
    node.item = &item;
    switch (item.m_wType) {
    case ITEM_TODO:
        node.picture = PICTURE_TODO;
        if (item.IsOverdue())
            node.text = QStringLiteral("[%1] ").arg(item.m_wOverdueDays);
        node.text += item.m_szDescription;
        break;
    case ITEM_APPOINTMENT:
    case ITEM_APPLICATION:
        node.picture = item.m_wType == ITEM_APPOINTMENT ? PICTURE_APPOINTMENT : PICTURE_APPLICATION;
        node.text = TheApp().Intl().FormatTime(item.m_DueTime, false) + QStringLiteral(" - ") +
                    item.m_szDescription;
        break;
    case ITEM_REMINDER:
        node.picture = PICTURE_REMINDER;
        node.text = item.m_szDescription;
        break;
    default:
        node.picture = 0;
        break;
    }
    node.text += Ellipsis(item);
    node.stateMark = StateMark(item);
    return node;
}

void Expand(CAgendaDateNode& node) {
    node.expanded = true;
    if (node.picture == PICTURE_DAY_COLLAPSED)
        node.picture = PICTURE_DAY_EXPANDED;
}

} // namespace

QString StateMarkWord(int stateMark) {
    switch (stateMark) {
    case MARK_DONE:
        return QStringLiteral("done");
    case MARK_OVERDUE:
        return QStringLiteral("overdue");
    case MARK_UPCOMING:
        return QStringLiteral("upcoming");
    case MARK_URGENT:
        return QStringLiteral("urgent");
    case MARK_HIGH:
        return QStringLiteral("high");
    case MARK_MEDIUM:
        return QStringLiteral("medium");
    case MARK_LOW:
        return QStringLiteral("low");
    default:
        return QString();
    }
}

int CAgendaView::FillTree(CToDoDoc& list, CTimeStamp from, CTimeStamp to, CTimeStamp selectDay,
                          CToDoItem* selectItem) {
    m_expandedDays.clear();
    for (const CAgendaDateNode& node : m_nodes)
        if (node.expanded)
            m_expandedDays.insert(node.date.GetTime());
    m_nodes.clear();

    const CToDoDoc::ViewList& view = list.GetViewList();
    const CIntlSettings& intl = TheApp().Intl();
    const CTimeStamp today = Today();
    const int32_t todayKey = LocalDayKey(today);
    const int32_t toKey = LocalDayKey(to);
    const int32_t selectKey = LocalDayKey(selectDay);

    // Date nodes: one per day after the last one, up to `to`.
    std::unordered_map<int32_t, size_t> byValue;
    int todayNode = -1, selectedNode = -1, selectedItem = -1;
    int32_t currentKey = LocalDayKey(from);
    for (const CToDoItem* entry : view.entries) {
        const CTimeStamp day = entry->GetNoonDate();
        const int32_t key = LocalDayKey(day);
        if (key < currentKey)
            continue;
        if (key > toKey)
            break;
        if (key == currentKey)
            continue;
        CAgendaDateNode node;
        node.date = day;
        node.text = intl.FormatLongDate(day);
        currentKey = key;
        const int index = static_cast<int>(m_nodes.size());
        if (key == todayKey) {
            node.bold = true;
            todayNode = index;
        }
        if (key == selectKey)
            selectedNode = index;
        byValue.emplace(day.GetTime(), m_nodes.size());
        m_nodes.push_back(std::move(node));
    }

    // Item nodes, under the node of their day.
    int count = 0;
    for (CToDoItem* entry : view.entries) {
        if (entry->IsPseudo())
            continue;
        const auto found = byValue.find(entry->GetNoonDate().GetTime());
        if (found == byValue.end())
            continue;
        CAgendaDateNode& node = m_nodes[found->second];
        node.picture = PICTURE_DAY_COLLAPSED;
        node.items.push_back(MakeItemNode(*entry));
        ++count;
        if (entry == selectItem) {
            selectedNode = static_cast<int>(found->second);
            selectedItem = static_cast<int>(node.items.size()) - 1;
        }
    }

    // Carried ToDo Items: at the top of today's node, each put first, so that they stand in the
    // reverse of their order in the view list.
    if (todayNode >= 0) {
        std::vector<CAgendaItemNode> carried;
        for (CToDoItem* entry : view.entries) {
            if (entry->m_wType != ITEM_TODO || entry->IsDeleted() ||
                LocalDayKey(entry->GetNoonDate()) >= todayKey)
                continue;
            if (entry->IsDone()) {
                if (!entry->WasDoneOn(today))
                    continue;
                entry->m_wOverdueDays = static_cast<uint16_t>(
                    ((entry->m_DoneDate + kHalfDay) - entry->GetNoonDate()).GetDays());
            }
            CAgendaItemNode node;
            node.item = entry;
            node.picture = PICTURE_TODO;
            node.text = QStringLiteral("[%1] ").arg(entry->m_wOverdueDays) +
                        entry->m_szDescription + Ellipsis(*entry);
            node.stateMark = entry->IsDone() ? MARK_DONE : MARK_OVERDUE;
            node.carried = true;
            carried.push_back(std::move(node));
        }
        if (!carried.empty()) {
            CAgendaDateNode& node = m_nodes[static_cast<size_t>(todayNode)];
            node.picture = PICTURE_DAY_COLLAPSED;
            if (todayNode == selectedNode && selectedItem >= 0)
                selectedItem += static_cast<int>(carried.size());
            count += static_cast<int>(carried.size());
            node.items.insert(node.items.begin(), std::make_move_iterator(carried.rbegin()),
                              std::make_move_iterator(carried.rend()));
        }
    }

    for (CAgendaDateNode& node : m_nodes)
        if (m_expandedDays.count(node.date.GetTime()))
            Expand(node);

    // The selection: the remembered node, else today's, else the first.
    if (selectedNode < 0) {
        selectedNode = todayNode >= 0 ? todayNode : (m_nodes.empty() ? -1 : 0);
        selectedItem = -1;
    }
    if (selectedNode >= 0) {
        CAgendaDateNode& node = m_nodes[static_cast<size_t>(selectedNode)];
        Expand(node); // the selected node, or the day of the selected item, is shown open
        list.SetCurrentItem(selectedItem >= 0 ? node.items[static_cast<size_t>(selectedItem)].item
                                              : nullptr);
    } else {
        list.SetCurrentItem(nullptr);
    }
    return count;
}

void CAgendaView::ExpandAll() {
    for (CAgendaDateNode& node : m_nodes) {
        node.expanded = true;
        if (node.picture != PICTURE_DAY_EMPTY)
            node.picture = PICTURE_DAY_EXPANDED;
    }
}

void CAgendaView::RunPosted() {
    if (m_expandAllPosted) {
        m_expandAllPosted = false;
        ExpandAll();
    }
    m_savesPosted = 0;
}
