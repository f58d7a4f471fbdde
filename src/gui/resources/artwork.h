#pragma once

#include <QImage>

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

// A toolbar button of 16 by 15 pixels for one command id; an empty image for an unknown one.
QImage ToolbarImage(int commandId, int scale = 1);

// The application icon (resource 2), square, of `size` pixels.
QImage ApplicationIcon(int size);

// The tray icons: 2007 and 2008 alternate while items are pending, 2009 is the still one.
QImage TrayIcon(int resourceId, int size = 22);

// The icon of an item kind for the "please wait" window: 2003 ToDo Item, 2004 Appointment,
// 2005 Application, 2006 Reminder; `size` pixels square.
QImage KindIcon(int resourceId, int size = 32);

// The link cursor (9001): a pointing hand of 32 by 32 pixels whose finger tip is at (12, 1).
QImage LinkCursor();

} // namespace Artwork
