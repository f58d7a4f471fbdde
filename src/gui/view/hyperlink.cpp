/*
 * Draws a one-line text as a link, opens its address on a left click and keeps the widget as large
 * as the text. Click hands the address to GotoURL, which calls one opener shared by all links, and
 * then reads the result code: above 32 the link becomes visited, otherwise ErrorText supplies the
 * words for a warning. Changing the address refits the widget and renews the tip, while changing
 * colours or state only schedules a repaint.
 */
#include "view/hyperlink.h"

#include "resources/guistrings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Returned by reference so that SetOpener can replace it for every link at once; 33 and 31 lie on
// either side of the limit of 32 that Click tests.
CHyperLink::Opener& CurrentOpener() {
    static CHyperLink::Opener opener = [](const QUrl& url) {
        // The desktop either opens it or not; a refusal counts as "no application associated".
        return QDesktopServices::openUrl(url) ? 33 : 31;
    };
    return opener;
}

} // namespace

CHyperLink::CHyperLink(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    Attach();
}

void CHyperLink::SetOpener(Opener opener) {
    CurrentOpener() = std::move(opener);
}

void CHyperLink::Attach() {
    // Without an address the text is the address; without a text the address is the text.
    if (m_url.isEmpty())
        m_url = text();
    if (text().isEmpty())
        setText(m_url);
    FitToText();
    UpdateTip();
}

// A text already there is kept, so a labelled link changes only its target and tip.
void CHyperLink::SetURL(const QString& url) {
    m_url = url;
    if (text().isEmpty())
        setText(url);
    FitToText();
    UpdateTip();
}

void CHyperLink::SetColours(const QColor& link, const QColor& visited) {
    m_link = link;
    m_visitedColour = visited;
    update();
}

void CHyperLink::SetVisited(bool visited) {
    m_visited = visited;
    update();
}

void CHyperLink::SetUnderline(bool underline) {
    m_underline = underline;
    update();
}

// Turning fitting off leaves the last fixed size in force, because FitToText then returns before
// touching it.
void CHyperLink::SetFitToText(bool fit) {
    m_fitToText = fit;
    FitToText();
}

void CHyperLink::SetLinkCursor(const QCursor& cursor) {
    setCursor(cursor);
}

void CHyperLink::UpdateTip() {
    setToolTip(m_url);
}

void CHyperLink::FitToText() {
    if (!m_fitToText)
        return;
    // Measured with the same underline setting that paintEvent draws with, plus two pixels each
    // way.
    QFont f = font();
    f.setUnderline(m_underline);
    const QSize textSize = QFontMetrics(f).size(Qt::TextSingleLine, text()) + QSize(2, 2);
    // Keep the alignment: a centred text keeps its centre, a right-aligned one its right edge.
    const QRect old = geometry();
    // Uses the geometry read before setFixedSize, which itself resizes the widget and would lose
    // the old centre or right edge. Example: a centred label at x 100, 100 wide, has its centre at
    // 149; a text 60 wide then starts at 149 - 30 = 119.
    QRect r(old.topLeft(), textSize);
    if (alignment() & Qt::AlignHCenter)
        r.moveLeft(old.center().x() - textSize.width() / 2);
    else if (alignment() & Qt::AlignRight)
        r.moveRight(old.right());
    if (alignment() & Qt::AlignVCenter && old.height() > 0)
        r.moveTop(old.center().y() - textSize.height() / 2);
    setFixedSize(textSize);
    // A parent's layout places the widget itself, so the computed position is applied only where
    // there is none.
    if (!parentWidget() || !parentWidget()->layout())
        setGeometry(r);
}

void CHyperLink::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // The text's size depends on the font, so a new font needs a new fit.
    if (event->type() == QEvent::FontChange)
        FitToText();
}

// Replaces QLabel's own drawing completely, so the colours and underline come from the members and
// not from the palette or font.
void CHyperLink::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QFont f = font();
    f.setUnderline(m_underline);
    p.setFont(f);
    p.setPen(m_visited ? m_visitedColour : m_link);
    p.drawText(rect(), int(alignment()) | Qt::TextSingleLine, text());
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the widget does not count, so a press can be abandoned by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
    QLabel::mouseReleaseEvent(event);
}

// A failed attempt leaves the visited state as it was.
void CHyperLink::Click() {
    const int result = GotoURL(m_url);
    if (result > 32) {
        SetVisited(true);
        return;
    }
    QApplication::beep();
    QMessageBox::warning(window(), GuiString(IDS_APP_TITLE), ErrorText(result));
}

int CHyperLink::GotoURL(const QString& url) {
    const QUrl target = QUrl::fromUserInput(url);
    // An empty or unparsable address ends here as "file not found" without reaching the opener.
    if (!target.isValid())
        return 2;
    return CurrentOpener()(target);
}

// With the default opener a click brings only 2 or 31 here; the other codes need an opener set
// through SetOpener. An unlisted code is shown by number, so 7 gives "Unknown Error (7) occurred."
QString CHyperLink::ErrorText(int result) {
    QString text;
    switch (result) {
    case 0:
        text = QStringLiteral("The operating system is out\nof memory or resources.");
        break;
    case 2:
        text = QStringLiteral("The specified file was not found.");
        break;
    case 3:
        text = QStringLiteral("The specified path was not found.");
        break;
    case 5:
        text = QStringLiteral("The operating system denied\naccess to the specified file.");
        break;
    case 8:
        text = QStringLiteral("There was not enough memory to complete the operation.");
        break;
    case 11:
        text = QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
        break;
    case 26:
        text = QStringLiteral("A sharing violation occurred. ");
        break;
    case 27:
        text = QStringLiteral("The filename association is\nincomplete or invalid.");
        break;
    case 28:
        text = QStringLiteral(
            "The DDE transaction could not\nbe completed because the request timed out.");
        break;
    case 29:
        text = QStringLiteral("The DDE transaction failed.");
        break;
    case 30:
        text = QStringLiteral("The DDE transaction could not\nbe completed because other DDE "
                              "transactions\nwere being processed.");
        break;
    case 31:
        text = QStringLiteral(
            "There is no application associated\nwith the given filename extension.");
        break;
    case 32:
        text = QStringLiteral("The specified dynamic-link library was not found.");
        break;
    default:
        text = QStringLiteral("Unknown Error (%1) occurred.").arg(result);
        break;
    }
    return QStringLiteral("Unable to open hyperlink:\n\n") + text;
}
