/*
 * Builds one dialog that serves both as a modal message box and as a modeless wait window, told
 * apart by m_modal. The picture is set first, since it decides m_ask, and ArrangeButtons then
 * shows either Yes and No or a single OK. A modal box returns the pressed button's identifier
 * through Run; a wait window refuses to be closed by the user and stays until its creator destroys
 * it.
 */
#include "view/messagedlg.h"

#include "app/userinterface.h"
#include "resources/artwork.h"
#include "resources/guistrings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr unsigned kTemplateId = 103;

QIcon StandardIcon(CMessageDlg::Picture picture) {
    QStyle* style = QApplication::style();
    switch (picture) {
    case CMessageDlg::Picture::Stop:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case CMessageDlg::Picture::Question:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case CMessageDlg::Picture::Exclamation:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case CMessageDlg::Picture::Information:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    default:
        return QIcon(QPixmap::fromImage(Artwork::ApplicationIcon(32)));
    }
}

// Without an owner the first QMainWindow among the top-level widgets is taken; the result is null
// when there is none.
QWidget* MainWindowOr(QWidget* owner) {
    if (owner)
        return owner;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

} // namespace

// An icon named in the style wins over the button group: MB_YESNO alone gives Question, MB_YESNO
// with MB_ICONSTOP gives Stop. A button group not listed here, with no icon, ends as Application.
CMessageDlg::Picture CMessageDlg::PictureForStyle(unsigned style) {
    unsigned icon = style & 0xF0;
    if (icon == 0) {
        switch (style & 0x0F) {
        case MB_OK:
        case MB_OKCANCEL:
            icon = MB_ICONEXCLAMATION;
            break;
        case MB_YESNOCANCEL:
        case MB_YESNO:
            icon = MB_ICONQUESTION;
            break;
        default:
            break;
        }
    }
    switch (icon) {
    case MB_ICONSTOP:
        return Picture::Stop;
    case MB_ICONQUESTION:
        return Picture::Question;
    case MB_ICONEXCLAMATION:
        return Picture::Exclamation;
    case MB_ICONINFORMATION:
        return Picture::Information;
    default:
        return Picture::Application;
    }
}

// Leaves the text and picture empty and the buttons unarranged; both users of this constructor
// must fill them in and then call ArrangeButtons.
CMessageDlg::CMessageDlg(QWidget* owner, bool modal)
    : CDialogBase(kTemplateId, MainWindowOr(owner)), m_modal(modal) {
    setWindowTitle(GuiString(IDS_APP_TITLE));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    SetupControls();
}

CMessageDlg::CMessageDlg(const QString& text, unsigned style, QWidget* owner)
    : CMessageDlg(owner, true) {
    m_text->setText(text);
    SetPicture(PictureForStyle(style));
    ArrangeButtons();
}

void CMessageDlg::SetupControls() {
    auto* frame = new QFrame(this);
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, Qt::white);
    frame->setPalette(pal);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* frameLayout = new QHBoxLayout(frame);
    m_icon = new QLabel(frame);
    SetControlId(m_icon, 1502);
    m_icon->setFixedSize(36, 36);
    m_icon->setAlignment(Qt::AlignCenter);
    frameLayout->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = new QLabel(frame);
    SetControlId(m_text, 1501);
    m_text->setTextFormat(Qt::PlainText); // ampersands are shown as they are
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(false);
    m_text->setMinimumWidth(220);
    frameLayout->addWidget(m_text, 1);

    // Three buttons of 50 by 14 dialog units in one row, OK in the middle.
    m_yes = new QPushButton(tr("Yes"), this);
    m_ok = new QPushButton(tr("OK"), this);
    m_no = new QPushButton(tr("No"), this);
    SetControlId(m_yes, IDYES);
    SetControlId(m_ok, IDOK);
    SetControlId(m_no, IDNO);
    // A horizontal dialog unit is a quarter of the average character width, a vertical one an
    // eighth of the font height. With a width of 6 and a height of 16 this gives 75 + 6 = 81 by 28
    // + 4 = 32 pixels.
    const QSize buttonSize(QFontMetrics(font()).averageCharWidth() * 50 / 4 + 6,
                           QFontMetrics(font()).height() * 14 / 8 + 4);
    for (QPushButton* b : {m_yes, m_ok, m_no}) {
        b->setMinimumSize(buttonSize);
        // Keeps focus from turning another button into the default; ArrangeButtons names the
        // default itself.
        b->setAutoDefault(false);
    }
    // The identifier becomes the dialog's result, which exec() returns to Run.
    connect(m_yes, &QPushButton::clicked, this, [this] { done(IDYES); });
    connect(m_ok, &QPushButton::clicked, this, [this] { done(IDOK); });
    connect(m_no, &QPushButton::clicked, this, [this] { done(IDNO); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_yes);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_no);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);
    // The window follows its contents, so it resizes itself when SetText brings a longer text, and
    // the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Also settles m_ask, so ArrangeButtons must run after it in a modal box. `kindIcon` is read only
// for Picture::Kind.
void CMessageDlg::SetPicture(Picture picture, unsigned kindIcon) {
    m_picture = picture;
    m_ask = picture == Picture::Question;
    const QPixmap pixmap = picture == Picture::Kind
                               ? QPixmap::fromImage(Artwork::KindIcon(int(kindIcon), 32))
                               : StandardIcon(picture).pixmap(32, 32);
    m_icon->setPixmap(pixmap);
}

void CMessageDlg::ArrangeButtons() {
    if (!m_modal) {
        // The user cannot close a "please wait" window: only a disabled OK.
        m_yes->hide();
        m_no->hide();
        m_ok->show();
        m_ok->setEnabled(false);
        return;
    }
    m_yes->setVisible(m_ask);
    m_no->setVisible(m_ask);
    m_ok->setVisible(!m_ask);
    m_yes->setEnabled(m_ask);
    m_no->setEnabled(m_ask);
    m_ok->setEnabled(!m_ask);
    // Enter gives the affirmative answer, Yes for a question and OK otherwise.
    QPushButton* def = m_ask ? m_yes : m_ok;
    def->setDefault(true);
    def->setFocus();
}

int CMessageDlg::Run() {
    const int result = exec();
    // Esc or closing the window ends exec() with Rejected, which is 0; callers get IDCANCEL
    // instead.
    return result == QDialog::Rejected ? IDCANCEL : result;
}

void CMessageDlg::showEvent(QShowEvent* event) {
    CDialogBase::showEvent(event);
    // A window can be shown more than once, so the flag limits the sound to the first time; a wait
    // window makes none.
    if (m_modal && !m_sounded) {
        // The question sound for a question, the default sound otherwise: the desktop has one.
        m_sounded = true;
        QApplication::beep();
    }
    CenterOverMainWindow(this, parentWidget());
}

// Closing through the window frame arrives here and Esc arrives in reject(), so a wait window has
// to refuse both.
void CMessageDlg::closeEvent(QCloseEvent* event) {
    if (!m_modal) {
        event->ignore();
        return;
    }
    CDialogBase::closeEvent(event);
}

void CMessageDlg::reject() {
    if (!m_modal)
        return;
    CDialogBase::reject();
}

// The text, icon and buttons are set before show(), so the window first appears complete. User
// input is held back while events are processed, but timers and other events can still run before
// this returns.
CMessageDlg* CMessageDlg::CreateWaitWindow(const QString& text, unsigned iconId, QWidget* owner) {
    auto* dlg = new CMessageDlg(owner, false);
    dlg->setModal(false);
    dlg->m_text->setText(text);
    dlg->SetIcon(iconId);
    dlg->ArrangeButtons();
    dlg->show();
    dlg->raise();
    // Paint it now: the work that follows does not return to the event loop for a while.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return dlg;
}

void CMessageDlg::SetText(const QString& text) {
    m_text->setText(text);
    // Painted at once, because a busy caller may not return to the event loop to handle a
    // scheduled update.
    if (isVisible())
        m_text->repaint();
}

void CMessageDlg::SetIcon(unsigned iconId) {
    // Only these four identifiers reach the kind artwork; any other, 0 included, shows the
    // information icon.
    if (iconId >= 2003 && iconId <= 2006)
        SetPicture(Picture::Kind, iconId);
    else
        SetPicture(Picture::Information);
}

QString CMessageDlg::Text() const {
    return m_text->text();
}
