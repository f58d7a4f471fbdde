/*
 * Draws the program's pictures in code with QPainter. Small shape functions work in the units of
 * an unscaled cell and set the pen and brush they need; later shapes cover earlier ones, so their
 * order matters. The functions in Artwork pick shapes by index, name or number and either fill a
 * fresh transparent image or, in DrawPrintPicture, draw on the caller's painter. Tree, toolbar and
 * printed report share the same shapes. Unknown numbers give a null image in some functions and a
 * fallback picture in TrayIcon and KindIcon.
 */
#include "resources/artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

const QColor kOutline(60, 50, 20);
const QColor kFolderYellow(244, 204, 64);
const QColor kFolderDark(206, 160, 30);
const QColor kPaper(255, 252, 235);
const QColor kCheckGreen(20, 150, 40);
const QColor kAlertRed(210, 30, 30);
const QColor kStarYellow(250, 200, 20);
const QColor kArrowGrey(120, 120, 120);
const QColor kBlue(40, 90, 190);

QImage Blank(int w, int h, int scale) {
    QImage img(w * scale, h * scale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the fill is needed before anything is painted over it.
    img.fill(Qt::transparent);
    return img;
}

// A painter in cell coordinates (one unit is one pixel of the unscaled cell).
struct CellPainter : QPainter {
    // After scaling, shapes keep their unscaled numbers. Many lie on half units because a pen of
    // width 1 centred on 1.5 covers exactly the pixel from 1 to 2 and stays sharp.
    CellPainter(QImage& img, int scale) : QPainter(&img) {
        setRenderHint(QPainter::Antialiasing, true);
        this->scale(scale, scale);
    }
};

QPen Pen(const QColor& c, qreal w = 1.0) {
    QPen p(c, w);
    p.setJoinStyle(Qt::RoundJoin);
    // Round caps also turn drawPoint into a round dot as wide as the pen, which the exclamation
    // mark and the note pad's bullets rely on.
    p.setCapStyle(Qt::RoundCap);
    return p;
}

void ClosedFolder(QPainter& p) {
    p.setPen(Pen(kOutline));
    p.setBrush(kFolderDark);
    QPainterPath tab;
    tab.moveTo(1.5, 3.5);
    tab.lineTo(5.5, 3.5);
    tab.lineTo(7, 5);
    tab.lineTo(1.5, 5);
    tab.closeSubpath();
    p.drawPath(tab);
    p.setBrush(kFolderYellow);
    p.drawRect(QRectF(1.5, 5, 13, 7.5));
}

void PlusSign(QPainter& p) {
    p.setPen(Pen(kOutline, 1.4));
    // Centred on the folder's body, which runs from 1.5 to 14.5 across and from 5 to 12.5 down:
    // its middle is (8, 8.75).
    p.drawLine(QPointF(8, 6.5), QPointF(8, 11));
    p.drawLine(QPointF(5.75, 8.75), QPointF(10.25, 8.75));
}

void OpenFolder(QPainter& p) {
    p.setPen(Pen(kOutline));
    p.setBrush(kFolderDark);
    QPainterPath back;
    back.moveTo(1.5, 12.5);
    back.lineTo(1.5, 3.5);
    back.lineTo(5.5, 3.5);
    back.lineTo(7, 5);
    back.lineTo(13.5, 5);
    back.lineTo(13.5, 7);
    // The path is left open: the fill closes it with a straight line that gets no outline, and the
    // front flap is drawn over that edge.
    p.drawPath(back);
    p.setBrush(kFolderYellow);
    QPolygonF front;
    front << QPointF(1.5, 12.5) << QPointF(4, 7) << QPointF(16, 7) << QPointF(13.5, 12.5);
    p.drawPolygon(front);
}

void NotePad(QPainter& p) {
    p.setPen(Pen(kOutline));
    p.setBrush(kFolderYellow);
    p.drawRect(QRectF(3.5, 1.5, 10, 11.5));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 3.5, 10, 9.5));
    p.setPen(Pen(kBlue, 1));
    // Three lines, at 6, 8.5 and 11; steps of 2.5 are exact in floating point, so the last one is
    // not lost to rounding.
    for (qreal y = 6; y <= 11; y += 2.5) {
        p.drawPoint(QPointF(5.5, y));
        p.drawLine(QPointF(7, y), QPointF(12, y));
    }
}

void Clock(QPainter& p, QPointF c, qreal r) {
    p.setPen(Pen(kOutline));
    p.setBrush(Qt::white);
    p.drawEllipse(c, r, r);
    p.setPen(Pen(kAlertRed, 1));
    // Y grows downward, so the negative offset points the longer hand up; with the shorter one to
    // the right the clock shows three.
    p.drawLine(c, c + QPointF(0, -r * 0.7));
    p.drawLine(c, c + QPointF(r * 0.55, 0));
}

void DeskSet(QPainter& p) {
    // A base with a pen holder and a round clock.
    p.setPen(Pen(kOutline));
    p.setBrush(QColor(140, 90, 40));
    p.drawRect(QRectF(1.5, 10.5, 14, 2.5));
    p.setBrush(QColor(90, 90, 90));
    p.drawRect(QRectF(2.5, 5.5, 3, 5));
    p.setPen(Pen(kBlue, 1));
    p.drawLine(QPointF(3.5, 5.5), QPointF(2.5, 1.5));
    p.drawLine(QPointF(4.5, 5.5), QPointF(6, 2));
    // With its centre at height 6.5 and radius 4 the clock stands on the base, whose top is at
    // 10.5.
    Clock(p, QPointF(11, 6.5), 4);
}

void Hourglass(QPainter& p, QRectF r) {
    p.setPen(Pen(kOutline));
    p.setBrush(QColor(240, 220, 150));
    QPolygonF glass;
    // The centre is visited twice, so the outline crosses there and forms two triangles tip to
    // tip.
    glass << r.topLeft() << r.topRight() << r.center() << r.bottomRight() << r.bottomLeft()
          << r.center();
    p.drawPolygon(glass);
}

void ProgramWindow(QPainter& p) {
    p.setPen(Pen(kOutline));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 14, 11));
    p.setBrush(kBlue);
    p.drawRect(QRectF(1.5, 1.5, 14, 2.5));
    Hourglass(p, QRectF(6.5, 5.5, 5, 6.5));
}

void CalendarPage(QPainter& p) {
    p.setPen(Pen(kOutline));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 11, 10.5));
    p.setBrush(kAlertRed);
    p.drawRect(QRectF(1.5, 2.5, 11, 3));
    p.setPen(Pen(kOutline, 1));
    p.drawLine(QPointF(4, 1), QPointF(4, 3.5));
    p.drawLine(QPointF(10, 1), QPointF(10, 3.5));
    p.setPen(Pen(QColor(150, 150, 150), 0.8));
    // The lines at 7.5, 9.5 and 11.5 end at x 8, just before the clock's left edge at 12 - 3.8 =
    // 8.2.
    for (qreal y = 7.5; y <= 11.5; y += 2)
        p.drawLine(QPointF(3, y), QPointF(8, y));
    Clock(p, QPointF(12, 9.5), 3.8);
}

// `x0` moves the mark sideways: the toolbar passes -0.5 for its cells, which are 16 wide instead
// of 17.
void CheckMark(QPainter& p, qreal x0 = 0) {
    p.setPen(Pen(kCheckGreen, 2.4));
    p.drawLine(QPointF(x0 + 3.5, 7), QPointF(x0 + 7, 11));
    p.drawLine(QPointF(x0 + 7, 11), QPointF(x0 + 13.5, 2.5));
}

void Box(QPainter& p) {
    p.setPen(Pen(kOutline));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 2, 12, 10.5));
}

void Exclamation(QPainter& p) {
    p.setPen(Pen(kAlertRed, 2.6));
    p.drawLine(QPointF(8.5, 1.8), QPointF(8.5, 8.2));
    p.drawPoint(QPointF(8.5, 11.6));
}

void Star(QPainter& p, QPointF c, qreal outer) {
    QPolygonF star;
    // Ten corners 36 degrees apart, alternating between the outer radius and 0.42 of it; starting
    // at -90 degrees puts a point on top. An outer radius of 8 gives inner corners at 3.36.
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2) ? outer * 0.42 : outer;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        star << c + QPointF(r * std::cos(a), r * std::sin(a));
    }
    p.setPen(Pen(QColor(170, 120, 0), 0.8));
    p.setBrush(kStarYellow);
    p.drawPolygon(star);
}

void Arrow(QPainter& p, qreal cx, bool up, const QColor& fill, qreal top = 1.5,
           qreal bottom = 12.5) {
    QPolygonF a;
    // The head is 5 high whatever the arrow's length, and the shaft takes the rest: with the
    // defaults the head ends at 6.5 when pointing up and begins at 7.5 when pointing down.
    const qreal mid = up ? top + 5 : bottom - 5;
    if (up)
        a << QPointF(cx, top) << QPointF(cx + 4, mid) << QPointF(cx + 1.6, mid)
          << QPointF(cx + 1.6, bottom) << QPointF(cx - 1.6, bottom) << QPointF(cx - 1.6, mid)
          << QPointF(cx - 4, mid);
    else
        a << QPointF(cx, bottom) << QPointF(cx + 4, mid) << QPointF(cx + 1.6, mid)
          << QPointF(cx + 1.6, top) << QPointF(cx - 1.6, top) << QPointF(cx - 1.6, mid)
          << QPointF(cx - 4, mid);
    p.setPen(Pen(fill.darker(150), 0.8));
    p.setBrush(fill);
    p.drawPolygon(a);
}

// ---- Toolbar buttons (16 x 15) ----

void PageShape(QPainter& p, QRectF r) {
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - 3, r.top());
    page.lineTo(r.right(), r.top() + 3);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    // Leaves its own pen and brush on the painter, so a caller that draws on must set them again.
    p.setPen(Pen(kOutline));
    p.setBrush(Qt::white);
    p.drawPath(page);
}

void Scissors(QPainter& p) {
    p.setPen(Pen(kOutline, 1.2));
    p.drawLine(QPointF(4, 1.5), QPointF(10, 10));
    p.drawLine(QPointF(12, 1.5), QPointF(6, 10));
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(kAlertRed, 1.4));
    p.drawEllipse(QPointF(4.5, 11.5), 2.3, 2.3);
    p.drawEllipse(QPointF(11.5, 11.5), 2.3, 2.3);
}

void Printer(QPainter& p) {
    // Drawn first so that the body, which begins at 6.5 where the sheet ends, covers its lower
    // edge; the printed sheet comes later and lies over the body.
    PageShape(p, QRectF(4.5, 0.5, 7, 6));
    p.setPen(Pen(kOutline));
    p.setBrush(QColor(190, 190, 190));
    p.drawRect(QRectF(1.5, 6.5, 13, 5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
    p.setPen(Pen(kCheckGreen, 1));
    p.drawPoint(QPointF(12.5, 8.5));
}

void Disk(QPainter& p) {
    p.setPen(Pen(kOutline));
    p.setBrush(kBlue);
    p.drawRect(QRectF(1.5, 1.5, 13, 12));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 1.5, 8, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(4, 9, 8, 4.5));
}

void Clipboard(QPainter& p) {
    p.setPen(Pen(kOutline));
    p.setBrush(QColor(170, 120, 60));
    p.drawRect(QRectF(1.5, 2, 10, 12));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(4, 1, 5, 2.5));
    PageShape(p, QRectF(7.5, 5.5, 7, 9));
}

void QuestionArrow(QPainter& p) {
    // The pointer with a question mark of context help.
    QPolygonF arrow;
    arrow << QPointF(1.5, 1.5) << QPointF(1.5, 12) << QPointF(4, 9.5) << QPointF(6, 13.5)
          << QPointF(7.5, 12.8) << QPointF(5.6, 9) << QPointF(8.8, 9);
    p.setPen(Pen(Qt::black, 0.9));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
    p.setPen(Pen(kBlue, 1.6));
    QPainterPath q;
    q.moveTo(10, 3.5);
    q.cubicTo(10, 0.8, 14.8, 0.8, 14.8, 3.5);
    q.cubicTo(14.8, 5.5, 12.4, 5.5, 12.4, 7.6);
    p.setBrush(Qt::NoBrush);
    p.drawPath(q);
    p.drawPoint(QPointF(12.4, 10.2));
}

void Cross(QPainter& p) {
    p.setPen(Pen(kAlertRed, 2.4));
    p.drawLine(QPointF(3.5, 3), QPointF(12.5, 12));
    p.drawLine(QPointF(12.5, 3), QPointF(3.5, 12));
}

void SmallCalendar(QPainter& p) {
    p.setPen(Pen(kOutline));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11.5));
    p.setBrush(kAlertRed);
    p.drawRect(QRectF(1.5, 2.5, 13, 3));
    p.setPen(Pen(QColor(90, 90, 90), 1));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            p.drawPoint(QPointF(3.5 + c * 3, 7.5 + r * 2.2));
    p.setPen(Pen(kBlue, 1.4));
    p.drawRect(QRectF(9.5, 11.5, 2, 1.2));
}

// Has to be drawn after the button's picture to lie on top. With its centre at height 3.2 and a
// radius of 3.2, the upper tip touches the cell's edge.
void Sparkle(QPainter& p) {
    // The "new" mark in the corner of the New buttons.
    Star(p, QPointF(12.8, 3.2), 3.2);
}

// State mark `index` (1..7) in cell units; 0 and others draw nothing.
void StateMarkDrawing(QPainter& p, int index) {
    // Shared by StateMark and the print strip, so renumbering a mark here also changes the overdue
    // and priority pictures of the printed report.
    switch (index) {
    case 1:
        CheckMark(p);
        break;
    case 2:
        Exclamation(p);
        break;
    case 3:
        Star(p, QPointF(8.5, 7.2), 6.2);
        break;
    case 4:
        // The heads are 8 wide, so they span 1 to 9 and 8 to 16: both fit in the cell and overlap
        // by one unit.
        Arrow(p, 5, true, kAlertRed);
        Arrow(p, 12, true, kAlertRed);
        break;
    case 5:
        Arrow(p, 8.5, true, kAlertRed);
        break;
    case 6:
        Arrow(p, 8.5, true, kStarYellow);
        break;
    case 7:
        Arrow(p, 8.5, false, kArrowGrey);
        break;
    default:
        break;
    }
}

// The face of an image button of 22 by 22 pixels: raised, pressed (sunken, the picture one
// pixel down and right), focused (raised with a dotted frame inside) or disabled (flat, the
// picture in grey).
void ButtonFace(QPainter& p, char state) {
    const bool down = state == 'D';
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(212, 208, 200));
    p.drawRect(QRectF(0, 0, 22, 22));
    const QColor light(255, 255, 255), shadow(128, 128, 128), dark(64, 64, 64);
    // One-unit edges at whole coordinates would be smeared over two pixels with antialiasing, so
    // it is off for the frame and switched on again at the end for the picture.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(down ? dark : light);
    p.drawLine(0, 0, 21, 0);
    p.drawLine(0, 0, 0, 21);
    p.setPen(down ? light : dark);
    p.drawLine(0, 21, 21, 21);
    p.drawLine(21, 0, 21, 21);
    if (down) {
        p.setPen(shadow);
        p.drawLine(1, 1, 20, 1);
        p.drawLine(1, 1, 1, 20);
    } else {
        p.setPen(shadow);
        p.drawLine(1, 20, 20, 20);
        p.drawLine(20, 1, 20, 20);
    }
    if (state == 'F') {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(3, 3, 15, 15);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
}

void CalendarButtonPicture(QPainter& p, bool grey) {
    // The disabled picture keeps the shapes but takes a grey for each colour and drops the blue
    // mark.
    const QColor ink = grey ? QColor(150, 150, 150) : kOutline;
    p.setPen(Pen(ink));
    p.setBrush(grey ? QColor(230, 230, 230) : QColor(Qt::white));
    p.drawRect(QRectF(0.5, 1.5, 13, 11.5));
    p.setBrush(grey ? QColor(190, 190, 190) : kAlertRed);
    p.drawRect(QRectF(0.5, 1.5, 13, 3));
    p.drawLine(QPointF(3.5, 0), QPointF(3.5, 2.5));
    p.drawLine(QPointF(10.5, 0), QPointF(10.5, 2.5));
    p.setPen(Pen(grey ? QColor(170, 170, 170) : QColor(90, 90, 90), 1));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            p.drawPoint(QPointF(2.5 + c * 3, 6.5 + r * 2.2));
    if (!grey) {
        p.setPen(Pen(kBlue, 1.4));
        p.drawRect(QRectF(8.5, 10.5, 2, 1.2));
    }
}

} // namespace

namespace Artwork {

QImage ButtonImage(const QString& name, char state, int scale) {
    // The accepted states are U, D, F and X. Any other name or state gives a null image instead of
    // a fallback picture.
    if (name != QLatin1String("CALEND") || QByteArrayView("UDFX").indexOf(state) < 0)
        return QImage();
    QImage img = Blank(kButtonImageSize, kButtonImageSize, scale);
    CellPainter p(img, scale);
    ButtonFace(p, state);
    p.translate(state == 'D' ? 5 : 4, state == 'D' ? 5 : 4);
    CalendarButtonPicture(p, state == 'X');
    return img;
}

QImage TreePicture(int index, int scale) {
    if (index < 0 || index >= kPictureCount)
        return QImage();
    QImage img = Blank(kCellWidth, kCellHeight, scale);
    CellPainter p(img, scale);
    // The case numbers are a contract: KindIcon relies on 3 to 6 being the item kinds in this
    // order.
    switch (index) {
    case 0:
        ClosedFolder(p);
        break;
    case 1:
        ClosedFolder(p);
        PlusSign(p);
        break;
    case 2:
        OpenFolder(p);
        break;
    case 3:
        NotePad(p);
        break;
    case 4:
        DeskSet(p);
        break;
    case 5:
        ProgramWindow(p);
        break;
    case 6:
        CalendarPage(p);
        break;
    case 7:
        CheckMark(p);
        break;
    case 8:
        Exclamation(p);
        break;
    case 9:
        Star(p, QPointF(8.5, 7.2), 6.5);
        break;
    }
    return img;
}

QImage StateMark(int index, int scale) {
    if (index < 0 || index >= kStateMarkCount)
        return QImage();
    QImage img = Blank(kCellWidth, kCellHeight, scale);
    CellPainter p(img, scale);
    StateMarkDrawing(p, index);
    return img;
}

bool DrawPrintPicture(QPainter& p, int index, const QRectF& target) {
    if (index < 0 || index >= kPrintPictureCount)
        return false;
    // The cells are drawn in the tree's 17 x 14 units, scaled to fit the target.
    const qreal unit = std::min(target.width() / kCellWidth, target.height() / kCellHeight);
    // The painter belongs to the caller, so scale, origin, pen and brush are put back by restore()
    // below.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(target.center().x() - unit * kCellWidth / 2,
                target.center().y() - unit * kCellHeight / 2);
    p.scale(unit, unit);
    switch (index) {
    case 0:
        NotePad(p);
        break;
    case 1:
        DeskSet(p);
        break;
    case 2:
        ProgramWindow(p);
        break;
    case 3:
        CalendarPage(p);
        break;
    case 4:
        // The box is filled white, so it has to come before the mark.
        Box(p);
        CheckMark(p);
        break;
    case 5:
        Box(p);
        break;
    default: // 6..11: the tree's state marks 2..7
        StateMarkDrawing(p, index - 4);
        break;
    }
    p.restore();
    return true;
}

QImage ToolbarImage(int commandId, int scale) {
    // Toolbar cells are 16 x 15, not the tree's 17 x 14; the shared shapes are used without
    // rescaling.
    QImage img = Blank(16, 15, scale);
    CellPainter p(img, scale);
    switch (commandId) {
    case 57600: // New
        PageShape(p, QRectF(2.5, 0.5, 10, 14));
        Sparkle(p);
        break;
    case 57601: // Open
        OpenFolder(p);
        break;
    case 57603: // Save
        Disk(p);
        break;
    case 57607: // Print
        Printer(p);
        break;
    case 57635: // Cut
        Scissors(p);
        break;
    case 57634: // Copy
        PageShape(p, QRectF(1.5, 0.5, 8, 10));
        PageShape(p, QRectF(6.5, 4.5, 8, 10));
        break;
    case 57637: // Paste
        Clipboard(p);
        break;
    case 57669: // Context help
        QuestionArrow(p);
        break;
    case 60002: // New ToDo Item
        NotePad(p);
        Sparkle(p);
        break;
    case 60003: // New Appointment
        DeskSet(p);
        Sparkle(p);
        break;
    case 60004: // New Application
        ProgramWindow(p);
        Sparkle(p);
        break;
    case 60005: // New Reminder
        CalendarPage(p);
        Sparkle(p);
        break;
    case 60006: // Done
        CheckMark(p, -0.5);
        break;
    case 60007: // Delete
        Cross(p);
        break;
    case 60001: // Calendar
        SmallCalendar(p);
        break;
    default:
        return QImage();
    }
    return img;
}

QImage ApplicationIcon(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The drawing is made on a 32 x 32 grid. Dividing by 32.0 keeps the fraction: size 16 gives
    // 0.5, where whole-number division would give 0.
    p.scale(size / 32.0, size / 32.0);
    // A note pad with a clock and a check mark.
    p.setPen(Pen(kOutline, 1.2));
    p.setBrush(kFolderYellow);
    p.drawRoundedRect(QRectF(4, 2, 22, 28), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4, 7, 22, 23));
    p.setPen(Pen(QColor(120, 120, 160), 1.2));
    for (qreal y = 12; y <= 26; y += 4.5)
        p.drawLine(QPointF(8, y), QPointF(17, y));
    p.setPen(Pen(kCheckGreen, 3.2));
    p.drawLine(QPointF(7.5, 18), QPointF(11.5, 23));
    p.drawLine(QPointF(11.5, 23), QPointF(19, 11));
    p.setPen(Pen(kOutline, 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(23.5, 23.5), 7, 7);
    p.setPen(Pen(kAlertRed, 1.6));
    p.drawLine(QPointF(23.5, 23.5), QPointF(23.5, 18.5));
    p.drawLine(QPointF(23.5, 23.5), QPointF(27, 23.5));
    return img;
}

QImage TrayIcon(int resourceId, int size) {
    QImage img = ApplicationIcon(size);
    if (resourceId == 2009)
        return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(size / 32.0, size / 32.0);
    if (resourceId == 2007) {
        Star(p, QPointF(8, 8), 8);
    } else {
        // Each number other than 2007 and 2009 ends up here and gets the red exclamation mark.
        p.setPen(Pen(kAlertRed, 4.5));
        p.drawLine(QPointF(7, 2), QPointF(7, 11));
        p.drawPoint(QPointF(7, 16));
    }
    return img;
}

QImage KindIcon(int resourceId, int size) {
    // 2003 to 2006 map to the tree pictures 3 to 6; any other number falls back to 3, the note
    // pad.
    const int picture = resourceId >= 2003 && resourceId <= 2006 ? resourceId - 2003 + 3 : 3;
    const int scale = std::max(1, size / kCellWidth);
    // Drawn at double the fitting scale so that the last step only shrinks. For size 32: 32 / 17 =
    // 1, drawn at 2 as 34 x 28, then scaled to 32 x 26; the result keeps the cell's proportions
    // and is not square.
    QImage cell = TreePicture(picture, scale * 2);
    return cell.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage LinkCursor() {
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A single closed outline in plain pixels: it begins and ends at the tip of the pointing
    // finger, so the whole hand is filled in one go.
    QPainterPath hand;
    hand.moveTo(11, 1);
    hand.cubicTo(12.5, 0, 14, 1, 14, 2.5);
    hand.lineTo(14, 10);
    hand.lineTo(21, 11);
    hand.cubicTo(23, 11.5, 24, 12.5, 24, 15);
    hand.lineTo(23, 22);
    hand.lineTo(20, 26);
    hand.lineTo(12, 26);
    hand.lineTo(6, 17);
    hand.cubicTo(5, 15, 7, 13.5, 9, 15);
    hand.lineTo(10, 16);
    hand.lineTo(10, 2.5);
    hand.closeSubpath();
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(hand);
    return img;
}

} // namespace Artwork
