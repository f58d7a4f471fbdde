/*
 * Ties one list, its tree view and its calendar sync together for the life of an MDI window. The
 * list reports saves to the sync, the sync reports status through a signal, and each refill of the
 * tree refreshes the caption. The first showing applies the placement stored in the list; from
 * then on move, resize and state events keep the normal rectangle and the restore state current.
 * Closing saves the list if changed, writes the placement back and closes the document, and a
 * refusal keeps the window open.
 */
#include "view/todochildframe.h"

#include "app/todoapp.h"
#include "document/tododoc.h"
#include "listsync.h"
#include "resources/artwork.h"
#include "view/literaltitle.h"
#include "view/todoview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QStyle>
#include <QUrl>

// The sync takes a reference to the list, so m_doc must stay declared before m_sync: members are
// initialised in declaration order.
CToDoChildFrame::CToDoChildFrame(QWidget* parent)
    : QMdiSubWindow(parent), m_doc(std::make_unique<CToDoDoc>()), m_view(new CToDoView),
      m_sync(new CListSync(*m_doc, TheApp().Settings(), this)) {
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWidget(m_view);
    m_view->SetDocument(m_doc.get());
    // Every list with a window takes part in the minute and day processing, from its opening on.
    TheApp().AddOpenList(m_doc.get());
    setWindowIcon(QIcon(QPixmap::fromImage(Artwork::TreePicture(3, 2))));
    connect(m_view, &CToDoView::TreeFilled, this, &CToDoChildFrame::UpdateTitle);
    // What came from the server waits while a dialog is open: it may hold one of the items.
    m_sync->SetMergeGate([] { return QApplication::activeModalWidget() == nullptr; });
    m_sync->SetStatusHandler([this](const CListSyncStatus&) { emit SyncStatusChanged(); });
    m_doc->SetSavedHandler([this] { m_sync->ListSaved(); });
}

CToDoChildFrame::~CToDoChildFrame() {
    // The handler uses m_sync, so it is removed before the sync is deleted.
    m_doc->SetSavedHandler(nullptr);
    // No sync may reach the list once the window goes.
    delete m_sync;
    m_sync = nullptr;
    // The view goes with the window; the list must not call it afterwards.
    m_view->SetDocument(nullptr);
}

void CToDoChildFrame::StartSync() {
    m_sync->Start();
}

namespace {

QString HostOf(const QString& url) {
    // QUrl finds no host in text without a scheme, such as "example/cal"; such text is shown
    // whole.
    const QString host = QUrl(url).host();
    return host.isEmpty() ? url : host;
}

// The local time of day of `moment` in the regional time form, as every time the program shows.
QString ClockText(const QDateTime& moment, bool withSeconds) {
    if (!moment.isValid())
        return QString();
    const CTimeStamp t(static_cast<int32_t>(moment.toSecsSinceEpoch()));
    return TheApp().Intl().FormatTime(TimeOfDay(t), withSeconds);
}

} // namespace

QString CToDoChildFrame::SyncStatusText() const {
    const CListSyncStatus& s = m_sync->Status();
    const QString host = HostOf(s.calendar);
    switch (s.phase) {
    case CListSyncStatus::off:
        return QString();
    case CListSyncStatus::running:
        return tr("Syncing with %1...").arg(host);
    case CListSyncStatus::synced:
        return s.report.conflicts > 0
                   ? tr("In sync with %1 since %2; %3 item(s) changed on both sides kept twice")
                         .arg(host, ClockText(s.lastSync, false))
                         .arg(s.report.conflicts)
                   : tr("In sync with %1 since %2")
                         .arg(host, ClockText(s.lastSync, false));
    case CListSyncStatus::failed:
        return tr("Sync with %1 failed; trying again at %2")
            .arg(host, ClockText(s.retryAt, true));
    }
    return QString();
}

QString CToDoChildFrame::SyncStatusTip() const {
    const CListSyncStatus& s = m_sync->Status();
    // Outside the failed state the tip is just the calendar's address.
    if (s.phase != CListSyncStatus::failed)
        return s.calendar;
    return tr("%1\n%2 failed attempt(s) in a row: %3")
        .arg(s.calendar, QString::number(s.failures), s.error);
}

void CToDoChildFrame::UpdateTitle() {
    const QString title = LiteralWindowTitle(m_doc->GetTitle());
    // The comparison keeps TitleChanged from being emitted when a refill leaves the caption as it
    // was.
    if (title != windowTitle()) {
        setWindowTitle(title);
        emit TitleChanged();
    }
}

void CToDoChildFrame::showEvent(QShowEvent* event) {
    QMdiSubWindow::showEvent(event);
    // Later showings keep the place the user gave the window. The flag is set before the geometry
    // and state calls below, so a show event they cause returns here.
    if (m_placed)
        return;
    // First showing: the placement stored in the list.
    m_placed = true;
    bool maximized = false, minimized = false;
    const QRect stored = m_doc->GetWindowPlacement(&maximized, &minimized);
    if (stored.width() > 0 && stored.height() > 0) {
        setGeometry(stored);
        m_normal = stored;
    } else if (mdiArea()) {
        // A list that never had a window fills the main window's area.
        const QSize area = mdiArea()->viewport()->size();
        // At least 1 by 1, because an empty rectangle would fail the size test above if it were
        // stored and read back.
        setGeometry(0, 0, std::max(1, area.width()), std::max(1, area.height()));
        m_normal = geometry();
    }
    // Both flags may be set. Minimised wins, and m_restoreMaximized carries the other one until
    // the placement is stored again.
    if (minimized) {
        m_restoreMaximized = maximized;
        showMinimized();
    } else if (maximized) {
        showMaximized();
    }
    UpdateTitle();
}

void CToDoChildFrame::TrackNormalRect() {
    // Minimised and maximised geometry must not overwrite the rectangle to which the window is
    // restored.
    if (isVisible() && !isMinimized() && !isMaximized())
        m_normal = geometry();
}

void CToDoChildFrame::moveEvent(QMoveEvent* event) {
    QMdiSubWindow::moveEvent(event);
    TrackNormalRect();
}

void CToDoChildFrame::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    TrackNormalRect();
}

void CToDoChildFrame::changeEvent(QEvent* event) {
    QMdiSubWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // Minimising leaves the flag alone, so it still tells what the window was before.
        if (isMaximized())
            m_restoreMaximized = true;
        else if (!isMinimized())
            m_restoreMaximized = false;
    }
}

void CToDoChildFrame::StoreWindowPlacement() {
    const bool minimized = isMinimized();
    // A window minimised from maximised gives false || (true && true), so both flags are stored as
    // true.
    const bool maximized = isMaximized() || (minimized && m_restoreMaximized);
    QRect normal = m_normal;
    // No normal rectangle has been recorded if the window was never shown.
    if (normal.isEmpty())
        normal = geometry();
    m_doc->SetWindowPlacement(normal, maximized, minimized);
}

bool CToDoChildFrame::CloseList() {
    if (m_closed)
        return true;
    // A refusal returns before anything is stored or closed, so closing can be tried again later.
    if (!m_doc->SaveModified())
        return false;
    StoreWindowPlacement();
    m_doc->OnCloseDocument();
    m_closed = true;
    return true;
}

void CToDoChildFrame::closeEvent(QCloseEvent* event) {
    if (CToDoApp::Instance() && TheApp().m_bPaging) {
        QApplication::beep();
        event->ignore();
        return;
    }
    if (!CloseList()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
