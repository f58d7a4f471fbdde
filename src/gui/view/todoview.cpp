#include "view/todoview.h"

#include "app/diagnosticlog.h"
#include "app/todoapp.h"
#include "document/archive.h"
#include "document/listfont.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "view/listfontconv.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollBar>

#include <unordered_set>

namespace {

// The wait cursor for the length of a scope.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

uint8_t StateMarkOf(const CToDoItem& item) {
    if (item.IsDone())
        return 1;
    if (item.IsUpcoming())
        return 3;
    if (item.IsOverdue())
        return 2;
    if (item.m_wType == ITEM_TODO) {
        switch (item.m_wPriority) {
        case 1:
            return 7;
        case 2:
            return 6;
        case 3:
            return 5;
        case 4:
            return 4;
        default:
            break;
        }
    }
    return 8;
}

QString OverduePrefix(const CToDoItem& item) {
    return QStringLiteral("[%1] ").arg(item.m_wOverdueDays);
}

// The node of an item under its own day.
CItemNode MakeItemNode(CToDoItem& item, const CIntlSettings& intl) {
    CItemNode node;
    node.item = &item;
    switch (item.m_wType) {
    case ITEM_TODO:
        node.picture = 3;
        if (item.IsOverdue())
            node.text = OverduePrefix(item);
        node.text += item.m_szDescription;
        break;
    case ITEM_APPOINTMENT:
    case ITEM_APPLICATION:
        node.picture = item.m_wType == ITEM_APPOINTMENT ? 4 : 5;
        node.text =
            intl.FormatTime(item.m_DueTime, false) + QStringLiteral(" - ") + item.m_szDescription;
        break;
    case ITEM_REMINDER:
        node.picture = 6;
        node.text = item.m_szDescription;
        break;
    default:
        node.picture = 0;
        break;
    }
    if (!item.m_szDetails.isEmpty())
        node.text += QStringLiteral("...");
    node.state = StateMarkOf(item);
    return node;
}

} // namespace

CToDoView::CToDoView(QWidget* parent) : QTreeView(parent), m_model(new CDateTreeModel(this)) {
    SetupTree();
}

CToDoView::~CToDoView() {
    if (m_doc && m_doc->GetView() == this)
        m_doc->AttachView(nullptr);
}

void CToDoView::SetupTree() {
    setModel(m_model);
    setHeaderHidden(true);
    setRootIsDecorated(false); // no expand buttons, no lines at the root
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setIconSize(QSize(2 * 17, 14));
    setIndentation(20);
    // The selection shows also while the tree does not have the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
    m_model->SetBaseFont(font());

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { OnCurrentChanged(current); });
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& i) { OnExpanded(i, true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& i) { OnExpanded(i, false); });
}

void CToDoView::SetDocument(CToDoDoc* list) {
    if (m_doc && m_doc->GetView() == this)
        m_doc->AttachView(nullptr);
    m_doc = list;
    if (m_doc)
        m_doc->AttachView(this);
}

QModelIndex CToDoView::FindDateNode(CTimeStamp noonDay) const {
    const auto it = m_dayRows.find(noonDay.GetTime());
    return it == m_dayRows.end() ? QModelIndex() : m_model->DateIndex(it->second);
}

int CToDoView::FillTree(CToDoDoc& list, CTimeStamp from, CTimeStamp to, CTimeStamp selectDay,
                        CToDoItem* selectItem) {
    m_filling = true;
    int inserted = 0;
    RunLongOperation([&] {

        // The days expanded now, to expand them again after the rebuild.
        m_ExpandedDays.clear();
        const int rows = m_model->rowCount();
        for (int row = 0; row < rows; ++row) {
            const QModelIndex i = m_model->DateIndex(row);
            if (isExpanded(i))
                m_ExpandedDays.push_back(m_model->NodeDate(i).GetTime());
        }

        const CIntlSettings& intl = TheApp().Intl();
        const auto& entries = list.GetViewList().entries;
        const CTimeStamp today = Today();
        std::vector<CDateNode> nodes;
        m_dayRows.clear();
        int todayRow = -1;
        int selectRow = -1, selectChild = -1;

        // Date nodes: one per day after `from` up to `to`, in the order of the view list.
        CTimeStamp current = from;
        for (CToDoItem* entry : entries) {
            const CTimeStamp day = entry->GetNoonDate();
            if (day < current)
                continue;
            if (day > to)
                break;
            if (day > current) {
                CDateNode node;
                node.day = day;
                node.text = intl.FormatLongDate(day);
                node.picture = 0;
                const int row = static_cast<int>(nodes.size());
                if (day == today) {
                    node.bold = true;
                    todayRow = row;
                }
                if (day == selectDay) {
                    selectRow = row;
                    selectChild = -1;
                }
                m_dayRows.emplace(day.GetTime(), row);
                nodes.push_back(std::move(node));
                current = day;
            }
        }

        // Item nodes under their day.
        for (CToDoItem* entry : entries) {
            if (entry->IsPseudo())
                continue;
            const auto it = m_dayRows.find(entry->GetNoonDate().GetTime());
            if (it == m_dayRows.end())
                continue;
            CDateNode& dateNode = nodes[static_cast<size_t>(it->second)];
            dateNode.picture = 1;
            dateNode.items.push_back(MakeItemNode(*entry, intl));
            ++inserted;
            if (entry == selectItem) {
                selectRow = it->second;
                selectChild = static_cast<int>(dateNode.items.size()) - 1;
            }
        }

        // ToDo Items of past days carried to the top of today's node.
        if (todayRow >= 0) {
            std::vector<CItemNode> carried;
            for (CToDoItem* entry : entries) {
                if (entry->m_wType != ITEM_TODO || entry->IsDeleted() ||
                    entry->GetNoonDate() >= today)
                    continue;
                if (entry->IsDone()) {
                    if (!entry->WasDoneOn(today) || entry->IsUndated())
                        continue;
                    const int days = (entry->m_DoneDate - entry->GetNoonDate()).GetDays();
                    entry->m_wOverdueDays = static_cast<uint16_t>(std::max(0, days));
                }
                CItemNode node;
                node.item = entry;
                node.picture = 3;
                node.text = OverduePrefix(*entry) + entry->m_szDescription;
                if (!entry->m_szDetails.isEmpty())
                    node.text += QStringLiteral("...");
                node.state = entry->IsDone() ? 1 : 2;
                carried.push_back(std::move(node));
                ++inserted;
            }
            if (!carried.empty()) {
                CDateNode& todayNode = nodes[static_cast<size_t>(todayRow)];
                todayNode.picture = 1;
                // Each carried item goes first: they end above today's own items, last carried on
                // top.
                std::vector<CItemNode> children;
                children.reserve(carried.size() + todayNode.items.size());
                children.insert(children.end(), std::make_move_iterator(carried.rbegin()),
                                std::make_move_iterator(carried.rend()));
                children.insert(children.end(), std::make_move_iterator(todayNode.items.begin()),
                                std::make_move_iterator(todayNode.items.end()));
                todayNode.items = std::move(children);
                if (selectRow == todayRow && selectChild >= 0)
                    selectChild += static_cast<int>(carried.size());
            }
        }

        m_model->Reset(std::move(nodes));

        // The days expanded before are expanded again.
        const std::unordered_set<int32_t> expanded(m_ExpandedDays.begin(), m_ExpandedDays.end());
        if (!expanded.empty()) {
            const int count = m_model->rowCount();
            for (int row = 0; row < count; ++row)
                if (expanded.count(m_model->Nodes()[static_cast<size_t>(row)].day.GetTime()))
                    expand(m_model->DateIndex(row));
        }

        // The node to select: the one remembered, else today's, else the first one.
        QModelIndex select;
        if (selectRow >= 0)
            select = selectChild >= 0 ? m_model->ItemIndex(selectRow, selectChild)
                                      : m_model->DateIndex(selectRow);
        else if (todayRow >= 0)
            select = m_model->DateIndex(todayRow);
        else if (m_model->rowCount() > 0)
            select = m_model->DateIndex(0);
        list.SetCurrentItem(m_model->NodeItem(select));
        if (select.isValid()) {
            if (m_model->IsDateNode(select))
                expand(select);
            else
                expand(select.parent());
            selectionModel()->setCurrentIndex(select, QItemSelectionModel::ClearAndSelect);
            scrollTo(select);
        }
    });
    m_filling = false;
    emit TreeFilled();
    return inserted;
}

void CToDoView::OnExpanded(const QModelIndex& index, bool expanded) {
    if (!m_model->IsDateNode(index))
        return;
    const int picture = m_model->Picture(index.row());
    if (expanded && picture == 1)
        m_model->SetPicture(index.row(), 2);
    else if (!expanded && picture == 2)
        m_model->SetPicture(index.row(), 1);
}

void CToDoView::OnCurrentChanged(const QModelIndex& current) {
    if (m_filling || !m_doc)
        return;
    m_doc->SetCurrentItem(m_model->NodeItem(current));
    if (m_model->IsDateNode(current))
        m_doc->SetCurrentDay(m_model->NodeDate(current));
    emit CurrentChanged();
}

bool CToDoView::SetTreeFont(const CListFont* font) {
    if (!font)
        return false;
    setUpdatesEnabled(false);
    const QFont f = ToQFont(*font, QWidget::font());
    setFont(f);
    m_model->SetBaseFont(f);
    setUpdatesEnabled(true);
    viewport()->update();
    return true;
}

void CToDoView::PostSave() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_doc)
                m_doc->OnFileSave();
        },
        Qt::QueuedConnection);
}

void CToDoView::PostExpandAll() {
    QMetaObject::invokeMethod(
        this, [this] { ExpandAll(); }, Qt::QueuedConnection);
}

void CToDoView::ExpandAll() { SetAllExpanded(true); }

void CToDoView::CollapseAll() { SetAllExpanded(false); }

void CToDoView::SetAllExpanded(bool expand) {
    RunLongOperation([&] {
        if (expand)
            expandAll();
        else
            collapseAll();
        // Day nodes with items show the open or the closed folder.
        const int rows = m_model->rowCount();
        for (int row = 0; row < rows; ++row)
            if (m_model->Picture(row) != 0)
                m_model->SetPicture(row, expand ? 2 : 1);
        if (expand)
            scrollTo(currentIndex());
    });
}

void CToDoView::RunLongOperation(const std::function<void()>& operation) {
    // An error ends the operation where it stands: the archive's own errors are dropped, any
    // other is logged. Drawing resumes and the cursor comes back either way.
    WaitCursor wait;
    setUpdatesEnabled(false);
    try {
        operation();
    } catch (const CArchiveException&) {
    } catch (...) {
        WriteLog("Unexpected exception thrown\n");
    }
    setUpdatesEnabled(true);
    viewport()->update();
}
