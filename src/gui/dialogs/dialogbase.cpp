/*
 * Gives dialogs, property pages and sheets their first position and their context help. A
 * control's identifier is kept in a widget property; a what's-this click or F1 climbs from the
 * widget concerned to the nearest one carrying an identifier, and ControlHelp turns that number
 * into a pop-up topic. When F1 finds no such control, OnHelp shows the topic of the whole window,
 * which for a sheet is that of its front page. Events not used up here go on to the Qt base class.
 */
#include "dialogs/dialogbase.h"

#include "app/helpsystem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

const char kControlIdProperty[] = "kalvoryControlId";

// Takes the first top-level QMainWindow, hidden or not, and answers null when there is none.
// Callers test visibility themselves.
QWidget* FindMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

// The control of a what's-this or F1 request: the widget itself or the nearest one above it
// that carries an identifier, below `top`.
QWidget* ControlOf(QWidget* widget, const QWidget* top) {
    // The climb ends before `top`, so an identifier on the window itself is never taken for a
    // control's. A null `widget` gives null.
    for (QWidget* w = widget; w && w != top; w = w->parentWidget())
        if (ControlId(w) != 0)
            return w;
    return nullptr;
}

// Handles the help requests that dialogs, sheets and pages share; answers whether it did.
bool HandleHelpEvent(QWidget* self, QEvent* event) {
    // Qt asks this first; accepting it announces that help is available at the position, before
    // any control is looked up.
    if (event->type() == QEvent::QueryWhatsThis) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::WhatsThis) {
        auto* help = static_cast<QHelpEvent*>(event);
        QWidget* child = self->childAt(help->pos());
        if (!child) // names no control: not handled
            return false;
        // The click counts as handled even when no identifier is found: ControlHelp then gets
        // null, reads identifier 0 and shows nothing.
        ControlHelp(ControlOf(child, self));
        return true;
    }
    return false;
}

} // namespace

void SetControlId(QWidget* control, int id) {
    if (control)
        control->setProperty(kControlIdProperty, id);
}

int ControlId(const QWidget* control) {
    // A property that was never set reads as an invalid QVariant, which converts to 0, the value
    // for "no identifier".
    return control ? control->property(kControlIdProperty).toInt() : 0;
}

void CenterOverMainWindow(QWidget* window, QWidget* over) {
    QWidget* main = FindMainWindow();
    if (!over)
        over = main;
    QRect area;
    // A hidden or minimised main window sends the window to the screen even when `over` itself is
    // visible. Without any main window, a visible `over` is still used.
    if (over && over->isVisible() && !over->isMinimized() &&
        !(main && (main->isMinimized() || !main->isVisible())))
        area = over->frameGeometry();
    else {
        QScreen* screen = QGuiApplication::primaryScreen();
        area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    }
    QRect frame = window->frameGeometry();
    // A window not yet laid out can have an empty frame; its size hint then stands in, so that it
    // is still centred by its middle.
    if (frame.isEmpty())
        frame = QRect(QPoint(0, 0), window->sizeHint());
    // With the fallback area of 800 by 600 the centre is (399, 299), so a frame of 200 by 100 goes
    // to (299, 249).
    window->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

bool HasControlHelp(int id) {
    switch (id) {
    case 0:
    case 1:     // OK
    case 2:     // Cancel
    case 57670: // Help
    case 9:     // a dialog's Help button
    case 1038:  // a common dialog's Help button
    case 12321: // a sheet's Apply button
    case 12320: // a sheet's tab strip
        return false;
    default:
        return true;
    }
}

bool ControlHelp(const QWidget* control) {
    const int id = ControlId(control);
    if (!HasControlHelp(id))
        return false;
    // The notes field's identifier 1202 is 0x4B2, which asks for topic 0x800004B2.
    Help::ShowPopup(Help::kControlBase + static_cast<uint32_t>(id), const_cast<QWidget*>(control));
    return true;
}

namespace {

// F1 alone: help on the control that has the focus, else `onHelp` for the whole window.
// Answers whether the key was F1.
bool HandleF1Key(QWidget* window, QKeyEvent* event, const std::function<void()>& onHelp) {
    if (event->key() != Qt::Key_F1 || event->modifiers() != Qt::NoModifier)
        return false;
    // Once a control with an identifier is found, `onHelp` is not called, even if that identifier
    // has no topic: F1 on an OK button shows nothing. With no focus widget, ControlOf gets null
    // and `onHelp` runs.
    if (QWidget* control = ControlOf(window->focusWidget(), window))
        ControlHelp(control);
    else
        onHelp();
    return true;
}

} // namespace

// ---- CDialogBase ----

CDialogBase::CDialogBase(unsigned templateId, QWidget* parent)
    : QDialog(parent ? parent : FindMainWindow()), m_templateId(templateId) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
}

void CDialogBase::OnHelp() {
    Help::ShowTopic(Help::kDialogBase + m_templateId, this);
}

void CDialogBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first showing places the dialog; when it is hidden and shown again it stays where
    // the person moved it.
    if (!m_placed) {
        m_placed = true;
        CenterOverMainWindow(this);
    }
}

bool CDialogBase::event(QEvent* event) {
    if (HandleHelpEvent(this, event))
        return true;
    return QDialog::event(event);
}

void CDialogBase::keyPressEvent(QKeyEvent* event) {
    // The lambda calls OnHelp virtually, so a derived dialog's override also serves F1.
    if (!HandleF1Key(this, event, [this] { OnHelp(); }))
        QDialog::keyPressEvent(event);
}

void CDialogBase::AddHelpButton(QAbstractButton* button, int id) {
    SetControlId(button, id);
    connect(button, &QAbstractButton::clicked, this, [this] { OnHelp(); });
}

// ---- CPropertyPageBase ----

CPropertyPageBase::CPropertyPageBase(unsigned templateId, unsigned captionId, QWidget* parent)
    : QWidget(parent), m_templateId(templateId), m_captionId(captionId) {}

void CPropertyPageBase::OnHelp() {
    // The Details page, template 116 (0x74), asks for topic 0x20074.
    Help::ShowTopic(Help::kDialogBase + m_templateId, this);
}

bool CPropertyPageBase::event(QEvent* event) {
    if (HandleHelpEvent(this, event))
        return true;
    return QWidget::event(event);
}

// ---- CPropertySheetBase ----

CPropertySheetBase::CPropertySheetBase(const QString& caption, QWidget* parent)
    : QDialog(parent ? parent : FindMainWindow()), m_tabs(new QTabWidget(this)) {
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    // F1 with the focus on the tab strip finds this identifier, which has no topic, so it shows
    // nothing. Without it the front page's topic would open.
    SetControlId(m_tabs->tabBar(), 12320);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
}

void CPropertySheetBase::AddPage(CPropertyPageBase* page, const QString& caption) {
    // The tab widget becomes the page's parent and so deletes it along with the sheet.
    m_tabs->addTab(page, caption);
}

CPropertyPageBase* CPropertySheetBase::ActivePage() const {
    // Answers null while the sheet has no pages, which OnHelp relies on to do nothing.
    return qobject_cast<CPropertyPageBase*>(m_tabs->currentWidget());
}

void CPropertySheetBase::OnHelp() {
    if (CPropertyPageBase* page = ActivePage())
        page->OnHelp();
}

void CPropertySheetBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        CenterOverMainWindow(this, parentWidget());
    }
}

bool CPropertySheetBase::event(QEvent* event) {
    if (HandleHelpEvent(this, event))
        return true;
    return QDialog::event(event);
}

void CPropertySheetBase::keyPressEvent(QKeyEvent* event) {
    if (!HandleF1Key(this, event, [this] { OnHelp(); }))
        QDialog::keyPressEvent(event);
}
