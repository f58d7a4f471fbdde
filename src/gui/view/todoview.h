#pragma once

#include <functional>

// moc cannot read the C++20 standard headers behind the core's time values.
#ifndef Q_MOC_RUN
#include "document/listview.h"
#include "model/timestamp.h"
#endif
#include "view/datetreemodel.h"

#include <QTreeView>

class CToDoDoc;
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
    void PostSave() override;
    void PostExpandAll() override;

    void ExpandAll();   // command 59910
    void CollapseAll(); // command 59904

    CDateTreeModel* Model() const { return m_model; }
    bool IsFilling() const { return m_filling; }
    // The top-level node whose value is `noonDay`, or an invalid index.
    QModelIndex FindDateNode(CTimeStamp noonDay) const;
    CToDoItem* NodeItem(const QModelIndex& index) const { return m_model->NodeItem(index); }
    CTimeStamp NodeDate(const QModelIndex& index) const { return m_model->NodeDate(index); }

signals:
    // After every rebuild (the list's title may have changed with it).
    void TreeFilled();
    // After the person moved the selection: the list's current item or day changed.
    void CurrentChanged();

private:
    void SetAllExpanded(bool expand);
    void RunLongOperation(const std::function<void()>& operation);
    void SetupTree();
    void OnCurrentChanged(const QModelIndex& current);
    void OnExpanded(const QModelIndex& index, bool expanded);

    CDateTreeModel* m_model;
    CToDoDoc* m_doc = nullptr;
    bool m_filling = false;
};
