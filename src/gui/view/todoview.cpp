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
    const int row = m_model->Tree().FindDateNode(noonDay);
    return row < 0 ? QModelIndex() : m_model->DateIndex(row);
}

int CToDoView::FillTree(CToDoDoc& list, CTimeStamp from, CTimeStamp to, CTimeStamp selectDay,
                        CToDoItem* selectItem) {
    m_filling = true;
    int inserted = 0;
    RunLongOperation(
        [&] { inserted = CListView::FillTree(list, from, to, selectDay, selectItem); });
    m_filling = false;
    emit TreeFilled();
    return inserted;
}

void CToDoView::ShowTree(CDateTree tree) {
    // The days expanded now are expanded again after the rebuild.
    std::unordered_set<int32_t> expanded;
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex i = m_model->DateIndex(row);
        if (isExpanded(i))
            expanded.insert(m_model->NodeDate(i).GetTime());
    }
    const int selectRow = tree.selectRow, selectItem = tree.selectItem;
    m_model->Reset(std::move(tree));
    if (!expanded.empty()) {
        const int count = m_model->rowCount();
        for (int row = 0; row < count; ++row)
            if (expanded.count(m_model->Nodes()[static_cast<size_t>(row)].day.GetTime()))
                expand(m_model->DateIndex(row));
    }
    if (selectRow < 0)
        return;
    const QModelIndex select = m_model->DateIndex(selectRow);
    expand(select);
    const QModelIndex node = selectItem >= 0 ? m_model->index(selectItem, 0, select) : select;
    selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
    scrollTo(node);
}

void CToDoView::OnExpanded(const QModelIndex& index, bool expanded) {
    if (!m_model->IsDateNode(index))
        return;
    const int row = index.row();
    m_model->SetPicture(row,
                        ToggledDayPicture(static_cast<uint8_t>(m_model->Picture(row)), expanded));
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

void CToDoView::ExpandAll() {
    SetAllExpanded(true);
}

void CToDoView::CollapseAll() {
    SetAllExpanded(false);
}

void CToDoView::SetAllExpanded(bool expand) {
    RunLongOperation([&] {
        if (expand)
            expandAll();
        else
            collapseAll();
        // Day nodes with items show the open or the closed folder.
        const int rows = m_model->rowCount();
        for (int row = 0; row < rows; ++row)
            m_model->SetPicture(
                row, ToggledDayPicture(static_cast<uint8_t>(m_model->Picture(row)), expand));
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
