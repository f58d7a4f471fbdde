#include "view/todoview.h"

#include "app/commands.h"
#include "app/diagnosticlog.h"
#include "app/helpsystem.h"
#include "app/startuptrace.h"
#include "app/todoapp.h"
#include "document/archive.h"
#include "document/itemclipboard.h"
#include "document/itempayload.h"
#include "document/listfont.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "schedule/itemcommands.h"
#include "view/listfontconv.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QToolTip>

#include <unordered_set>
#include <vector>

namespace {

// The wait cursor for the length of a scope.
struct WaitCursor {
    // Override cursors form a stack, so nested scopes are fine as long as each push here is
    // matched by the pop in the destructor.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// The view a drag of this process started from, while it runs.
QPointer<CToDoView> g_dragSource;

// The longest tip: what the tree's tip buffer held, less two characters.
constexpr int kTipLength = 1024 - 2;
// How near the top or bottom edge a drag scrolls the tree, and how often.
constexpr int kScrollMargin = 16;
constexpr int kScrollInterval = 100;
// How long a save posted before the first drawing waits for it at most.
constexpr int kFirstPaintWaitMs = 500;

// The list windows not drawn yet, and what waits for the first drawing of one of them.
std::unordered_set<const CToDoView*>& Undrawn() {
    static std::unordered_set<const CToDoView*> views;
    return views;
}
struct WaitingTask {
    QPointer<QObject> context;
    std::function<void()> task;
};
std::vector<WaitingTask>& WaitingTasks() {
    static std::vector<WaitingTask> tasks;
    return tasks;
}
void RunWaitingTasks() {
    std::vector<WaitingTask> tasks;
    tasks.swap(WaitingTasks());
    for (WaitingTask& waiting : tasks)
        if (waiting.context)
            waiting.task();
}

} // namespace

CToDoView::CToDoView(QWidget* parent) : QTreeView(parent), m_model(new CDateTreeModel(this)) {
    // Tips only when they were asked for when the view was made.
    m_tips = CToDoApp::Instance() && TheApp().Preferences().BubbleDetailsFlag != 0;
    Undrawn().insert(this);
    SetupTree();
}

CToDoView::~CToDoView() {
    Undrawn().erase(this);
    if (m_doc && m_doc->GetView() == this)
        m_doc->AttachView(nullptr);
}

void CToDoView::AfterFirstDrawing(QObject* context, std::function<void()> task) {
    if (Undrawn().empty()) {
        QTimer::singleShot(0, context, std::move(task));
        return;
    }
    WaitingTasks().push_back({context, std::move(task)});
    QTimer::singleShot(kFirstPaintWaitMs, qApp, &RunWaitingTasks);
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
    // Drags of items, drops of items; the insertion mark is drawn by the view itself.
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, &CToDoView::RunPendingSave);
    m_scrollTimer.setInterval(kScrollInterval);
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] {
        verticalScrollBar()->triggerAction(m_scrollStep < 0 ? QAbstractSlider::SliderSingleStepSub
                                                            : QAbstractSlider::SliderSingleStepAdd);
    });

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { OnCurrentChanged(current); });
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& i) { OnExpanded(i, true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& i) { OnExpanded(i, false); });
}

// Both directions of the link change together: the old list loses its pointer to this view before
// m_doc moves on, or it would go on calling a view that shows another list.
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

// RunLongOperation lets no exception out, so m_filling is cleared and TreeFilled is sent even
// after a failed rebuild; the result is then 0, as the assignment was not reached. The signal
// comes after the flag is cleared, so its receivers see a finished tree.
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
    // Days are remembered by date, not by row, because a rebuild can shift rows: a day expanded at
    // row 2 is still found when a new earlier day has pushed it to row 3.
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex i = m_model->DateIndex(row);
        if (isExpanded(i))
            expanded.insert(m_model->NodeDate(i).GetTime());
    }
    // Read before the move in the next statement, which may leave the tree object without its
    // contents.
    const int selectRow = tree.selectRow, selectItem = tree.selectItem;
    m_model->Reset(std::move(tree));
    if (!expanded.empty()) {
        const int count = m_model->rowCount();
        for (int row = 0; row < count; ++row)
            if (expanded.count(m_model->Nodes()[static_cast<size_t>(row)].day.GetTime()))
                expand(m_model->DateIndex(row));
    }
    // A negative row means there is nothing to select, and the view is left as the reset made it.
    if (selectRow < 0)
        return;
    const QModelIndex select = m_model->DateIndex(selectRow);
    expand(select);
    // A negative selectItem selects the day node itself; otherwise it is the row of the item below
    // that day.
    const QModelIndex node = selectItem >= 0 ? m_model->index(selectItem, 0, select) : select;
    selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
    scrollTo(node);
}

// Keeps the folder picture in step with the node, whether a click, a key or ShowTree expanded it.
// Item nodes have no folder and are skipped.
void CToDoView::OnExpanded(const QModelIndex& index, bool expanded) {
    if (!m_model->IsDateNode(index))
        return;
    const int row = index.row();
    m_model->SetPicture(row,
                        ToggledDayPicture(static_cast<uint8_t>(m_model->Picture(row)), expanded));
}

// A rebuild moves the current node by itself; without the m_filling test that would overwrite the
// list's current item. The list is updated before CurrentChanged goes out, so receivers can read
// the new state from it. An item node sets only the item here, not the day.
void CToDoView::OnCurrentChanged(const QModelIndex& current) {
    if (m_filling || !m_doc)
        return;
    m_doc->SetCurrentItem(m_model->NodeItem(current));
    if (m_model->IsDateNode(current))
        m_doc->SetCurrentDay(m_model->NodeDate(current));
    emit CurrentChanged();
}

// Null changes nothing and answers false. The model gets the font as well as the widget, as it
// keeps its own base font; updates are held back so that both changes show in one repaint.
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
    if (!m_holdSaves) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_doc)
                    m_doc->OnFileSave();
            },
            Qt::QueuedConnection);
        return;
    }
    // Not drawn yet (the list is being opened): the window is drawn first and the save follows
    // right after, or after kFirstPaintWaitMs when no drawing comes (a minimised or covered
    // window). Saves posted meanwhile are one save of the list as it is then.
    if (!m_savePending) {
        m_savePending = true;
        m_saveTimer.start(kFirstPaintWaitMs);
    }
}

void CToDoView::RunPendingSave() {
    if (!m_savePending)
        return;
    m_savePending = false;
    m_holdSaves = false; // later saves run as they are posted, drawn or not
    m_saveTimer.stop();
    // A save or a close since then left nothing to save.
    if (m_doc && m_doc->IsModified())
        m_doc->OnFileSave();
    StartupTrace::Mark("opening-save");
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

// The pictures of all day rows are set in one pass here rather than relying on one expanded or
// collapsed signal per node.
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
        // Expanding pushes later rows down, which can carry the current node out of sight.
        if (expand)
            scrollTo(currentIndex());
    });
}

// Runs the operation before returning and swallows its exceptions, so callers can rely on the
// statements after the call, but must learn of a failure from their own variables.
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

// ---- Mouse, keys, context menus, help and tips ----

void CToDoView::ToggleCurrentDay() {
    const QModelIndex current = currentIndex();
    if (m_model->IsDateNode(current))
        setExpanded(current, !isExpanded(current));
}

// Enter on the number pad carries KeypadModifier, so that bit is masked out and both keys count.
// With Shift, Ctrl or Alt held the key is not taken.
bool CToDoView::IsEnterOnDateNode(const QKeyEvent* event) const {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return enter && plain && m_model->IsDateNode(currentIndex());
}

bool CToDoView::event(QEvent* event) {
    // Enter on a date node is the tree's own key: the main window's Enter (Edit) must not see it.
    if (event->type() == QEvent::ShortcutOverride &&
        IsEnterOnDateNode(static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary press, which then reaches
        // keyPressEvent and toggles the day. On an item node it is not accepted here, and the
        // shortcut can fire.
        event->accept();
        return true;
    }
    return QTreeView::event(event);
}

void CToDoView::keyPressEvent(QKeyEvent* event) {
    if (IsEnterOnDateNode(event)) {
        ToggleCurrentDay();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CToDoView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex node = indexAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        // Only the selection: the tree's own handling of the right button does not take place.
        if (node.isValid())
            setCurrentIndex(node);
        event->accept();
        return;
    }
    // startDrag takes currentIndex() as the dragged node, so the pressed node has to be current
    // before a drag can begin.
    if (event->button() == Qt::LeftButton && node.isValid())
        setCurrentIndex(node);
    QTreeView::mousePressEvent(event);
}

// A double click on an item asks for the edit command, queued so that it starts after this mouse
// event is finished. On a day the base class handles it and toggles the node.
void CToDoView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex node = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && m_model->IsItemNode(node)) {
        setCurrentIndex(node);
        event->accept();
        QMetaObject::invokeMethod(
            this, [this] { emit CommandRequested(ID_EDIT_ITEM); }, Qt::QueuedConnection);
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void CToDoView::contextMenuEvent(QContextMenuEvent* event) {
    // A menu asked for by keyboard gets an invalid node and so takes the same path as a click on
    // empty space.
    const QModelIndex node =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : QModelIndex();
    if (!node.isValid()) {
        QTreeView::contextMenuEvent(event); // the platform's own handling
        return;
    }
    event->accept();
    setCurrentIndex(node);
    emit ContextMenuRequested(m_model->IsItemNode(node) ? 8 : 9, event->globalPos());
}

uint32_t CToDoView::HelpContextAt(const QPoint& pos) const {
    const QModelIndex node = indexAt(pos);
    if (m_model->IsDateNode(node))
        return Help::kDateNodeTopic;
    // The kind is checked before it is added to the topic base; a larger value would run past the
    // topics of the item kinds.
    const CToDoItem* item = m_model->NodeItem(node);
    if (item && item->m_wType <= ITEM_REMINDER)
        return Help::kItemTopicBase + item->m_wType;
    return Help::kMainTopic;
}

QString CToDoView::TipText(const QModelIndex& index) const {
    const CToDoItem* item = m_model->NodeItem(index);
    if (!m_tips || m_filling || m_dragging || !item)
        return QString();
    QString text;
    item->GetText(text);
    // Trailing blanks go before the cut, so they do not use up the limit: 1030 characters ending
    // in 10 blanks become 1020 and stay whole, while 1500 without blanks are cut to 1022.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text.left(kTipLength);
}

bool CToDoView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        // The event ends here even without a tip, so the base class does not show one of its own.
        // The node's rectangle passed below makes the tip vanish when the mouse leaves that node.
        const QString tip = TipText(indexAt(help->pos()));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(),
                               visualRect(indexAt(help->pos())));
        return true;
    }
    case QEvent::QueryWhatsThis:
        // Accepting tells Qt that there is help at this point.
        event->accept();
        return true;
    case QEvent::WhatsThis:
        Help::ShowTopic(HelpContextAt(static_cast<QHelpEvent*>(event)->pos()), this);
        return true;
    default:
        return QTreeView::viewportEvent(event);
    }
}

// ---- Drag and drop ----

bool CToDoView::BeginDrag(const QModelIndex& node) {
    // A return of true has to be followed by EndDrag, which alone clears the drag source, the item
    // and m_dragging; otherwise tips would stay off and later drops would be judged as coming from
    // this view.
    m_dragNode = node;
    if (node.isValid())
        setCurrentIndex(node);
    // Refused only after the selection has moved, so trying to drag a day still makes it current.
    if (!m_doc || !m_model->NodeItem(node)) {
        m_dragNode = QPersistentModelIndex();
        return false;
    }
    m_dragItem = m_model->NodeItem(node);
    g_dragSource = this;
    m_dragging = true;
    return true;
}

void CToDoView::EndDrag(Qt::DropAction result) {
    SetInsertMark(QModelIndex());
    StopDragScroll();
    // The item, not its node: a drop into this list rebuilt the tree, but kept the items. One
    // that went meanwhile is not found in the list.
    CToDoItem* item = m_dragItem;
    // The pointer may be stale by now, so IndexOf has to find it in the list before anything reads
    // through it. Only a Move deletes; a copy or a refused drop leaves the item alone.
    if (result == Qt::MoveAction && m_doc && item && m_doc->IndexOf(item) >= 0) {
        m_doc->SetCurrentItem(item);
        DeleteSelectedItem(*m_doc, item, item->m_fRecurring != 0, true);
    }
    // Cleared last, so that tips stay off while the deletion runs.
    g_dragSource = nullptr;
    m_dragNode = QPersistentModelIndex();
    m_dragItem = nullptr;
    m_dragging = false;
}

void CToDoView::startDrag(Qt::DropActions) {
    const QModelIndex node = currentIndex();
    if (!BeginDrag(node))
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(ItemClipboard::MakeMimeData(*m_dragItem, *m_doc));
    drag->setPixmap(m_model->data(node, Qt::DecorationRole).value<QPixmap>());
    // Blocks until the drop or a cancel, running events meanwhile; this view's own dropEvent may
    // rebuild the tree before it returns. The result is the action the target set, with Copy as
    // the default.
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    EndDrag(result);
}

// Inside one tree without Ctrl the day decides, and Shift has no say: an item of 3 May dropped on
// that day or another of its items is copied, dropped on 4 May it is moved, and on itself or empty
// space it is refused. With Ctrl, or from another view, Shift means Move and anything else Copy,
// on empty space too. A read-only list refuses everything.
Qt::DropAction CToDoView::DropEffect(const QModelIndex& node,
                                     Qt::KeyboardModifiers modifiers) const {
    if (!m_doc || m_doc->IsReadOnly())
        return Qt::IgnoreAction;
    if (g_dragSource == this && !(modifiers & Qt::ControlModifier)) {
        if (!node.isValid() || node == m_dragNode)
            return Qt::IgnoreAction;
        const QModelIndex day = m_model->IsDateNode(node) ? node : node.parent();
        return day == m_dragNode.parent() ? Qt::CopyAction : Qt::MoveAction;
    }
    if (modifiers & Qt::ShiftModifier)
        return Qt::MoveAction;
    return Qt::CopyAction;
}

// Move events arrive in a stream during a drag; the early return saves a repaint while the mouse
// stays over one node.
void CToDoView::SetInsertMark(const QModelIndex& node) {
    if (QModelIndex(m_insertMark) == node)
        return;
    m_insertMark = node;
    viewport()->update();
}

void CToDoView::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (!m_painted) {
        m_painted = true;
        m_holdSaves = false;
        Undrawn().erase(this);
        if (!WaitingTasks().empty())
            QTimer::singleShot(0, qApp, &RunWaitingTasks);
        StartupTrace::Mark("first-paint");
        // A zero timer: the save runs once this drawing has reached the screen.
        if (m_savePending)
            m_saveTimer.start(0);
    }
    if (!m_insertMark.isValid())
        return;
    // The insertion mark: a line under the node, with a short stroke at each end.
    const QRect r = visualRect(m_insertMark);
    QPainter p(viewport());
    p.setPen(QPen(palette().color(QPalette::Text), 2));
    const int y = r.bottom();
    const int right = viewport()->width() - 2;
    p.drawLine(r.left(), y, right, y);
    p.drawLine(r.left(), y - 3, r.left(), y + 3);
    p.drawLine(right, y - 3, right, y + 3);
}

void CToDoView::DragScroll(const QPoint& pos) {
    // In a viewport 300 pixels high, y from 0 to 15 scrolls up, 285 and more scrolls down, and 16
    // to 284 stops the scrolling.
    const int step = pos.y() < kScrollMargin                          ? -1
                     : pos.y() > viewport()->height() - kScrollMargin ? 1
                                                                      : 0;
    if (step == 0) {
        StopDragScroll();
        return;
    }
    m_scrollStep = step;
    // Restarting a running timer at each mouse move would keep putting off the next tick, and a
    // moving drag would hardly scroll.
    if (!m_scrollTimer.isActive())
        m_scrollTimer.start();
}

void CToDoView::StopDragScroll() {
    m_scrollTimer.stop();
    m_scrollStep = 0;
}

void CToDoView::dragEnterEvent(QDragEnterEvent* event) {
    SetInsertMark(QModelIndex());
    dragMoveEvent(event);
}

void CToDoView::dragMoveEvent(QDragMoveEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Comes before the effect is worked out, so the tree scrolls even over a node that refuses the
    // drop, such as the dragged one.
    DragScroll(pos);
    const QModelIndex node = indexAt(pos);
    // Text from other programs is not taken.
    const Qt::DropAction effect = ItemClipboard::OffersItem(event->mimeData())
                                      ? DropEffect(node, event->modifiers())
                                      : Qt::IgnoreAction;
    if (effect == Qt::IgnoreAction) {
        SetInsertMark(QModelIndex());
        event->ignore();
        return;
    }
    SetInsertMark(node);
    // The effect can differ from the action Qt proposed, so it is set explicitly before accepting.
    // It is worked out anew at each move because the modifier keys may change during the drag.
    event->setDropAction(effect);
    event->accept();
}

void CToDoView::dragLeaveEvent(QDragLeaveEvent* event) {
    SetInsertMark(QModelIndex());
    StopDragScroll();
    event->accept();
}

void CToDoView::dropEvent(QDropEvent* event) {
    SetInsertMark(QModelIndex());
    StopDragScroll();
    const Qt::DropAction effect =
        Drop(event->mimeData(), event->position().toPoint(), event->modifiers());
    // Ignoring the event reports a refusal to the source, so a source that deletes after a Move
    // keeps its item.
    if (effect == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(effect);
    event->accept();
}

Qt::DropAction CToDoView::Drop(const QMimeData* data, const QPoint& pos,
                               Qt::KeyboardModifiers modifiers) {
    if (!m_doc || !ItemClipboard::OffersItem(data))
        return Qt::IgnoreAction;
    // Node, effect and day are all settled before the paste, because the paste changes the list
    // and the rebuild that follows makes the node invalid.
    const QModelIndex node = indexAt(pos);
    const Qt::DropAction effect = DropEffect(node, modifiers);
    if (effect == Qt::IgnoreAction)
        return effect;
    // The day under the drop point: a date node's, or the day of an item node's item.
    CTimeStamp day;
    // A drop on empty space matches neither case and passes the default time stamp on.
    if (m_model->IsDateNode(node))
        day = m_model->NodeDate(node);
    else if (const CToDoItem* item = m_model->NodeItem(node))
        day = item->GetNoonDate();
    // A copy of the bytes: the drop may show a message while the drag data goes away.
    const QByteArray payload = data->data(ItemClipboard::MimeType());
    // A failed paste answers IgnoreAction even when a Move was planned; otherwise the source would
    // delete an item that was never copied.
    return PasteItemPayload(*m_doc, payload, day) == PayloadResult::ok ? effect : Qt::IgnoreAction;
}
