#pragma once

#include <QMdiSubWindow>

#include <memory>

class CListSync;
class CToDoDoc;
class CToDoView;

// The document window of one open list inside the main window: it owns the list and its view.
class CToDoChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // A window with a new, empty list attached to a new view; the list is opened or created
    // by the caller before the window is shown.
    explicit CToDoChildFrame(QWidget* parent = nullptr);
    ~CToDoChildFrame() override;

    CToDoDoc* Document() const { return m_doc.get(); }
    CToDoView* View() const { return m_view; }
    // The list's sync with its calendar: started once the list is open (StartSync), told of
    // every save.
    CListSync* Sync() const { return m_sync; }
    void StartSync();
    // The status bar's text for the sync (empty when no calendar is set up), and the long
    // form for its tip.
    QString SyncStatusText() const;
    QString SyncStatusTip() const;

    // Copies the window's placement into the list: the normal rectangle, maximised (shown
    // maximised, or minimised to be restored maximised) and minimised.
    void StoreWindowPlacement();
    // The caption from the list's title.
    void UpdateTitle();
    // Closes the list as the framework does: saves it if changed (false keeps it open), stores
    // the placement, records the list for the next start and gives up its file.
    bool CloseList();

    QRect NormalRect() const { return m_normal; }

signals:
    void TitleChanged();
    void SyncStatusChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void TrackNormalRect();

    std::unique_ptr<CToDoDoc> m_doc;
    CToDoView* m_view;
    CListSync* m_sync;
    QRect m_normal;
    bool m_placed = false;
    bool m_closed = false;
    bool m_restoreMaximized = false;
};
