/*
 * Implements the reminder window and its number box. The constructor builds and lays out the
 * controls, then fills them from the offer computed for the item; the first showing places the
 * window in a cascade that all reminder windows share. The OK button and the notification's
 * answering actions meet in accept, which gathers the control states for AnswerReminder.
 * DestroyWindow ends the window's life: it drops the item, withdraws the notification and
 * schedules deletion, so the answering methods first check m_destroyed and m_item.
 */
#include "schedule/reminderdlg.h"

#include "app/soundplayer.h"
#include "app/todoapp.h"
#include "model/todoitem.h"
#include "resources/artwork.h"
#include "resources/stringtable.h"
#include "schedule/desktopnotifier.h"
#include "schedule/reminderanswer.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr unsigned kTemplateId = 102;

// Where the next window of the cascade goes; (0, 0) until one opens and again once the last one
// is gone.
QPoint g_nextPosition;

unsigned OpenReminderWindows() {
    CToDoApp* app = CToDoApp::Instance();
    return app ? app->m_nReminderWindows : 0;
}

// A modal dialog of the program (the item editor, a message) keeps the reminder windows from
// being used and may end up above them: once it closes, they come to the front again, without
// taking the keyboard from the window that gets it back.
class CModalCloseWatcher : public QObject {
public:
    using QObject::QObject;

    static void Install() {
        // The application owns the filter, and one instance serves however many reminder windows
        // open.
        static QPointer<CModalCloseWatcher> watcher;
        if (!watcher && qApp) {
            watcher = new CModalCloseWatcher(qApp);
            qApp->installEventFilter(watcher);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Installed on the application, the filter sees the events of every object; the widget
        // check is what makes the cast below valid.
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            // Queued, so the raising happens from the event loop once the dialog has finished
            // hiding.
            if (widget->isWindow() && widget->isModal() && !qobject_cast<CReminderDlg*>(widget))
                QMetaObject::invokeMethod(this, &CModalCloseWatcher::BringReminderWindowsToFront,
                                          Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void BringReminderWindowsToFront() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* reminder = qobject_cast<CReminderDlg*>(window);
                reminder && reminder->isVisible())
                reminder->raise();
    }
};

} // namespace

// ---- CReminderNumberBox ----

CReminderNumberBox::CReminderNumberBox(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
}

void CReminderNumberBox::SetMaximum(int64_t maximum) {
    m_maximum = maximum;
    // The size hint depends on the maximum, so the layout has to ask for it again.
    updateGeometry();
}

QSize CReminderNumberBox::sizeHint() const {
    ensurePolished();
    // Room for at least three digits: a maximum of 99 still gets three, 10000 gets five.
    const qsizetype digits = std::max<qsizetype>(3, QString::number(m_maximum).size());
    // As the spin boxes measure their text: the digits and room for the cursor.
    const int width = fontMetrics().horizontalAdvance(QString(digits, u'0')) + 2 + 4;
    const int height = lineEdit()->sizeHint().height();
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // The style adds the frame and the arrows around the text size.
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(width, height), this);
}

QSize CReminderNumberBox::minimumSizeHint() const {
    // The same as the hint, so a layout does not squeeze the digits out of view.
    return sizeHint();
}

unsigned CReminderNumberBox::Number() const {
    // The text is the only store of the number; it is read anew on each call.
    return ReadReminderNumber(lineEdit()->text());
}

void CReminderNumberBox::SetNumber(unsigned number) {
    lineEdit()->setText(QString::number(number));
}

void CReminderNumberBox::stepBy(int steps) {
    unsigned number = Number();
    const int direction = steps > 0 ? 1 : -1;
    // One unit at a time, so that StepReminderNumber judges each step: steps = -3 makes three
    // calls with direction -1, and 0 makes none.
    for (int i = 0; i < std::abs(steps); ++i)
        number = StepReminderNumber(number, direction, m_maximum);
    SetNumber(number);
    setFocus(Qt::OtherFocusReason);
}

QAbstractSpinBox::StepEnabled CReminderNumberBox::stepEnabled() const {
    // The arrows always answer; a step that would leave 0..maximum leaves the number as it is.
    return isEnabled() ? (StepUpEnabled | StepDownEnabled) : StepNone;
}

// ---- CReminderDlg ----

CReminderDlg::CReminderDlg(CToDoItem& item, CToDoDoc* list)
    : CDialogBase(kTemplateId, nullptr), m_item(&item) {
    // Independent of the main window: it shows while that one is hidden in the tray.
    setParent(nullptr, windowFlags());
    setModal(false);
    // It comes to the front, but the keyboard stays with the window the person is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    CModalCloseWatcher::Install();
    setWindowTitle(ReminderWindowCaption(list));
    setupControls();
    setupLayout();
    // Last, because it fills controls that the two calls before it create and arrange.
    setupItem();
}

CReminderDlg::~CReminderDlg() {
    // Done here while guarded pointers to this window still hold, so that the notifier can match
    // its entry.
    CDesktopNotifier::WithdrawIfShown(this);
    // Taken away by something other than its item (the program ending): the item lets go of it.
    if (!m_destroyed && m_item && m_item->m_pReminderWnd == this) {
        // Set before the item is told, so that a DestroyWindow call coming back from it returns at
        // once instead of scheduling a second deletion.
        m_destroyed = true;
        m_item->AcknowledgeReminder(false);
    }
}

void CReminderDlg::setupControls() {
    m_icon = new QLabel(this);
    SetControlId(m_icon, 2104);
    m_kind = new QLabel(this);
    SetControlId(m_kind, 2101);
    m_description = new QLabel(this);
    SetControlId(m_description, 2102);
    // Keeps a description that looks like markup from being rendered as rich text.
    m_description->setTextFormat(Qt::PlainText);
    m_when = new QLabel(this);
    SetControlId(m_when, 2103);
    m_details = new QPlainTextEdit(this);
    SetControlId(m_details, 2105);
    m_details->setReadOnly(true);
    m_details->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_remindAgain = new QCheckBox(tr("R&emind again in"), this);
    SetControlId(m_remindAgain, 2106);
    m_number = new CReminderNumberBox(this);
    SetControlId(m_number, 2107);
    m_unit = new QLabel(this);
    SetControlId(m_unit, 2109);
    m_markDone = new QCheckBox(tr("Mark Do&ne"), this);
    SetControlId(m_markDone, 2110);
    m_pageAgain = new QCheckBox(tr("&Page again"), this);
    SetControlId(m_pageAgain, 2111);
    m_pageAgain->setEnabled(false);
    m_ok = new QPushButton(tr("OK"), this);
    SetControlId(m_ok, 1);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);

    // The clicked signal comes from the person's clicks, not from setChecked, so code that changes
    // a box must apply the rule itself.
    connect(m_remindAgain, &QCheckBox::clicked, this, [this] { ApplyRemindAgainRule(); });
    connect(m_markDone, &QCheckBox::clicked, this, [this] { OnMarkDoneClicked(); });
    connect(m_ok, &QPushButton::clicked, this, &CReminderDlg::accept);
}

void CReminderDlg::setupLayout() {
    auto* heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(m_kind);
    heading->addWidget(m_description);
    heading->addWidget(m_when);
    auto* top = new QHBoxLayout;
    top->addWidget(m_icon, 0, Qt::AlignTop);
    top->addLayout(heading, 1);

    auto* again = new QHBoxLayout;
    again->addWidget(m_remindAgain);
    again->addWidget(m_number);
    again->addWidget(m_unit);
    again->addStretch(1);
    again->addWidget(m_pageAgain);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_markDone);
    bottom->addStretch(1);
    bottom->addWidget(m_ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_details, 1);
    layout->addLayout(again);
    layout->addLayout(bottom);
}

void CReminderDlg::setupItem() {
    const CReminderOffer offer = OfferReminderAgain(*m_item);
    m_number->SetMaximum(offer.maximum);
    m_markDone->setEnabled(offer.markDoneAllowed);
    PlaySound();
    m_kind->setText(LoadString(offer.kindLabelId));
    m_unit->setText(LoadString(offer.unitId));
    m_description->setText(m_item->m_szDescription);
    m_when->setText(offer.whenText);
    m_details->setPlainText(m_item->m_szDetails);
    m_icon->setPixmap(QPixmap::fromImage(Artwork::KindIcon(int(offer.iconId))));
    m_remindAgain->setEnabled(true);
    m_remindAgain->setChecked(true);
    // Kept apart from the number box, whose text the person may change, for AnswerRemindAgain to
    // return to.
    m_proposed = offer.proposed;
    m_number->SetNumber(offer.proposed);
    ApplyRemindAgainRule();
    m_details->setFocus(Qt::OtherFocusReason);
}

// Keeps the number, unit and page box in step with the remind box. It must run after each change
// to that box's state.
void CReminderDlg::ApplyRemindAgainRule() {
    const bool on = m_remindAgain->isEnabled() && m_remindAgain->isChecked();
    m_number->setEnabled(on);
    m_unit->setEnabled(on);
    if (on) {
        // When no page is offered the box stays as it was, which is disabled and unchecked from
        // setup. When one is, turning the reminder back on ticks it again.
        if (PageAgainOffered(*m_item)) {
            m_pageAgain->setChecked(true);
            m_pageAgain->setEnabled(true);
        }
    } else {
        m_pageAgain->setChecked(false);
        m_pageAgain->setEnabled(false);
    }
}

void CReminderDlg::OnMarkDoneClicked() {
    // The disabled box keeps its tick, so clearing Mark Done restores the earlier choice. An
    // answer can therefore carry both flags as true.
    m_remindAgain->setEnabled(!m_markDone->isChecked());
    ApplyRemindAgainRule();
}

int CReminderDlg::CascadeStep() {
    // A title bar of 24 pixels gives a step of 96.
    return 4 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

void CReminderDlg::Place() {
    // The first window after all were closed starts the cascade anew.
    if (OpenReminderWindows() == 0)
        g_nextPosition = QPoint();
    // With a step of 96, a 1920 by 1080 screen and windows of 400 by 300, the first goes to (96,
    // 0), the second to (96, 96) and the ninth to (96, 768). The tenth would reach down to 1164,
    // so it starts a new column at (192, 0).
    const int step = CascadeStep();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    QSize size = frameGeometry().size();
    if (size.isEmpty())
        size = sizeHint();
    int x = g_nextPosition.x();
    int y = g_nextPosition.y();
    // QRect::right() is left plus width minus 1, hence the + 1. An x of 0 marks a fresh cascade.
    if (x == 0 || x + size.width() > area.right() + 1)
        x = step;
    if (y + size.height() > area.bottom() + 1) {
        y = 0;
        x += step;
    }
    move(x, y);
    raise();
    g_nextPosition = QPoint(x, y + step);
}

void CReminderDlg::PlaySound() {
    CToDoApp* app = CToDoApp::Instance();
    if (!app)
        return;
    const QString sound = app->Preferences().Sound(m_item->m_wType);
    // An empty setting for this kind of item means silence.
    if (!sound.isEmpty())
        CSoundPlayer::Play(sound);
}

void CReminderDlg::showEvent(QShowEvent* event) {
    CDialogBase::showEvent(event);
    // Show events repeat when a hidden window returns; placing only once keeps the position the
    // person gave it.
    if (!m_placed) {
        m_placed = true;
        Place();
    }
}

void CReminderDlg::accept() {
    if (m_destroyed || !m_item)
        return;
    CReminderAnswer answer;
    answer.markDone = m_markDone->isChecked();
    answer.remindAgain = m_remindAgain->isChecked();
    answer.number = m_number->Number();
    answer.pageAgain = m_pageAgain->isChecked();
    // Closes this window: nothing of it may be used afterwards.
    AnswerReminder(*m_item, answer);
}

void CReminderDlg::AnswerRemindAgain() {
    if (m_destroyed || !m_item)
        return;
    // Mark Done has to be cleared first: while it is ticked the remind box is disabled, and the
    // rule would switch the number off.
    m_markDone->setChecked(false);
    OnMarkDoneClicked();
    m_remindAgain->setChecked(true);
    m_number->SetNumber(m_proposed);
    ApplyRemindAgainRule();
    accept();
}

void CReminderDlg::AnswerMarkDone() {
    // A disabled box means the item may not be marked done, so the action is ignored even if a
    // notification sends it.
    if (m_destroyed || !m_item || !m_markDone->isEnabled())
        return;
    m_markDone->setChecked(true);
    OnMarkDoneClicked();
    accept();
}

void CReminderDlg::BringForward() {
    if (m_destroyed)
        return;
    show();
    raise();
    // Unlike the first showing, this takes the keyboard, since the person asked for the window.
    activateWindow();
}

void CReminderDlg::reject() {
    if (m_destroyed || !m_item)
        return;
    // The base class is not called, as it would merely hide the window and leave the item's
    // reminder unacknowledged.
    m_item->AcknowledgeReminder(false);
}

void CReminderDlg::DestroyWindow() {
    if (m_destroyed)
        return;
    m_destroyed = true;
    // With the pointer cleared, the destructor does not acknowledge the reminder a second time.
    m_item = nullptr;
    CDesktopNotifier::WithdrawIfShown(this);
    // The item has already taken this window off the count.
    if (OpenReminderWindows() == 0)
        g_nextPosition = QPoint();
    hide();
    // Deletion waits for the event loop, because this may run inside the window's own OK handler,
    // by way of accept and AnswerReminder.
    deleteLater();
}
