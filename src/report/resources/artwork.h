#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// Kalvory's own pictures, drawn with QPainter so that they need no image files and stay sharp
// at any device-pixel ratio. Needs a QGuiApplication only for nothing: every drawing is paths
// and fills, no text.
namespace Artwork {

// The date tree's picture strip: cells of 17 by 14 pixels, 0..9 (see the table in todoview.h).
constexpr int kCellWidth = 17;
constexpr int kCellHeight = 14;
constexpr int kPictureCount = 10;
// The state-mark strip: 8 cells; 0 is blank, 1..7 are marks.
constexpr int kStateMarkCount = 8;

// A transparent cell of the strip (an empty image for an index outside it). `scale` draws the
// same cell at a multiple of its size.
QImage TreePicture(int index, int scale = 1);
QImage StateMark(int index, int scale = 1);

// The printed report's picture strip: 12 cells of 68 by 58 pixels at 300 pixels per inch.
// 0..3 the kinds (note pad, desk set, program window, calendar page), 4 box with a check mark,
// 5 empty box, 6 exclamation mark, 7 star, 8 two red upward arrows, 9 red upward arrow,
// 10 yellow upward arrow, 11 grey downward arrow.
constexpr int kPrintCellWidth = 68;
constexpr int kPrintCellHeight = 58;
constexpr int kPrintPictureCount = 12;
// Draws print cell `index` into `target` (any size; the drawing keeps its proportions and is
// centred). Answers false, drawing nothing, for an index outside the strip.
bool DrawPrintPicture(QPainter& p, int index, const QRectF& target);

// A toolbar button of 16 by 15 pixels for one command id; an empty image for an unknown one.
QImage ToolbarImage(int commandId, int scale = 1);

// The application icon (resource 2), square, of `size` pixels.
QImage ApplicationIcon(int size);

// The tray icons: 2007 and 2008 alternate while items are pending, 2009 is the still one.
QImage TrayIcon(int resourceId, int size = 22);

// The icon of an item kind for the "please wait" window: 2003 ToDo Item, 2004 Appointment,
// 2005 Application, 2006 Reminder; `size` pixels square.
QImage KindIcon(int resourceId, int size = 32);

// The pictures of an image button, by the button's caption name ("CALEND") and its state: 'U'
// normal, 'D' pressed, 'F' focused, 'X' disabled; 22 by 22 pixels (times `scale`). An empty image
// for a name or state without a picture.
constexpr int kButtonImageSize = 22;
QImage ButtonImage(const QString& name, char state, int scale = 1);

// The link cursor (9001): a pointing hand of 32 by 32 pixels whose finger tip is at (12, 1).
QImage LinkCursor();

} // namespace Artwork
