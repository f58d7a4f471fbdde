#pragma once

#include <functional>

// moc cannot read the C++20 standard headers behind the core's time values.
#ifndef Q_MOC_RUN
#include "document/listview.h"
#include "model/timestamp.h"
#endif
#include "view/datetreemodel.h"

#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeView>

class CToDoDoc;
class QMimeData;
struct CListFont;

// The window of one list: a tree of days with their items, rebuilt whole from the list's view
// list after every change (FillTree). Selecting a node makes its item, or its day, the list's
// current one.
//
// Pictures: 0 closed folder (a day without items), 1 folder with a plus (collapsed), 2 open
// folder (expanded), 3 note pad (ToDo Item), 4 desk set (Appointment), 5 program window
// (Application), 6 calendar page (Reminder). State marks: 1 Done, 2 Overdue, 3 Upcoming, 4..7
// the priorities Urgent, High, Medium and Low of a ToDo Item, 8 none.
class CToDoView : public QTreeView, public CListView {
    Q_OBJECT
public:
    explicit CToDoView(QWidget* parent = nullptr);
    ~CToDoView() override;

    // Attaches the view to `list` (and the list to the view); null detaches.
    void SetDocument(CToDoDoc* list);
    CToDoDoc* Document() const { return m_doc; }

    // CListView
    int FillTree(CToDoDoc& list, CTimeStamp from, CTimeStamp to, CTimeStamp selectDay,
                 CToDoItem* selectItem) override;
    void ShowTree(CDateTree tree) override;
    bool SetTreeFont(const CListFont* font) override;
    // After the tree's first drawing, a queued save; before it, the save waits for that drawing
    // or half a second (see HasPendingSave), once. Closing the list saves a changed list
    // either way.
    void PostSave() override;
    void PostExpandAll() override;

    // Runs `task` from the event loop right after the first drawing of a list window that has
    // not been drawn yet (one just opened), at once from the loop when there is none, and after
    // half a second at the latest (windows minimised or in the notification area). Nothing runs
    // once `context` is gone.
    static void AfterFirstDrawing(QObject* context, std::function<void()> task);

    void ExpandAll();   // command 59910
    void CollapseAll(); // command 59904

    // Expand/Collapse (60010): toggles the selected date node.
    void ToggleCurrentDay();

    CDateTreeModel* Model() const { return m_model; }
    bool IsFilling() const { return m_filling; }
    // A save posted before the first drawing that has not run yet.
    bool HasPendingSave() const { return m_savePending; }
    bool IsDragging() const { return m_dragging; }

    // The help context of a point of the viewport: 190240 for empty space, 190241 for a date
    // node, 190242 + kind for an item node (190240 for another kind).
    uint32_t HelpContextAt(const QPoint& pos) const;
    // The pop-up tip of a node: an item's text form without trailing blanks; empty for a date
    // node, while the tree is rebuilt or dragged from, and when tips were off at creation.
    QString TipText(const QModelIndex& index) const;
    bool ShowsTips() const { return m_tips; }

    // ---- Drag and drop ----
    // A drag of `node` starts: it becomes the drag node and this view the drag source. False
    // (nothing started) for a date node or a node without an item.
    bool BeginDrag(const QModelIndex& node);
    // The drag ended with `result`: a Move deletes the dragged item as Delete does (asking only
    // for a recurring item), once the target holds its copy.
    void EndDrag(Qt::DropAction result);
    // The effect a drop on `node` (invalid: empty space) would have with `modifiers` held:
    // IgnoreAction, CopyAction or MoveAction.
    Qt::DropAction DropEffect(const QModelIndex& node, Qt::KeyboardModifiers modifiers) const;
    // The drop handler: adds the item of `data` dropped at `pos` (viewport coordinates) to the
    // list; answers the effect (IgnoreAction: refused, the list unchanged).
    Qt::DropAction Drop(const QMimeData* data, const QPoint& pos, Qt::KeyboardModifiers modifiers);
    // The node after which the insertion mark is drawn, or an invalid index.
    QModelIndex InsertMark() const { return m_insertMark; }
    // The top-level node whose value is `noonDay`, or an invalid index.
    QModelIndex FindDateNode(CTimeStamp noonDay) const;
    CToDoItem* NodeItem(const QModelIndex& index) const { return m_model->NodeItem(index); }
    CTimeStamp NodeDate(const QModelIndex& index) const { return m_model->NodeDate(index); }

signals:
    // After every rebuild (the list's title may have changed with it).
    void TreeFilled();
    // After the person moved the selection: the list's current item or day changed.
    void CurrentChanged();
    // The person asked for context menu 8 (an item node) or 9 (a date node) at `globalPos`.
    void ContextMenuRequested(int menuId, const QPoint& globalPos);
    // A command the view posts to the main window (Edit Item after a double click).
    void CommandRequested(int id);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SetAllExpanded(bool expand);
    void RunPendingSave();
    void RunLongOperation(const std::function<void()>& operation);
    void SetupTree();
    void OnCurrentChanged(const QModelIndex& current);
    void OnExpanded(const QModelIndex& index, bool expanded);

    bool IsEnterOnDateNode(const QKeyEvent* event) const;
    void SetInsertMark(const QModelIndex& node);
    // Scrolls a line up or down while a drag hovers near the top or the bottom edge.
    void DragScroll(const QPoint& pos);
    void StopDragScroll();

    CDateTreeModel* m_model;
    CToDoDoc* m_doc = nullptr;
    bool m_filling = false;
    bool m_tips = false; // BubbleDetailsFlag when the view was made
    bool m_dragging = false;
    QPersistentModelIndex m_dragNode;
    CToDoItem* m_dragItem = nullptr; // the list's item of the drag node
    QPersistentModelIndex m_insertMark;
    bool m_painted = false;     // the viewport was drawn at least once
    bool m_holdSaves = true;    // until the first drawing or the first held save's run
    bool m_savePending = false; // a save posted while held, not run yet
    QTimer m_saveTimer;
    QTimer m_scrollTimer;
    int m_scrollStep = 0;
};
