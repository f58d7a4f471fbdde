#pragma once

#include <functional>

class CToDoChildFrame;
class QMainWindow;
class QPrinter;
class QWidget;

// Print (57607) and Print Preview (57609) of a list window: the list's print list is built with
// its active filter; without items to print the message 62216 is shown and nothing else
// happens; otherwise the platform's printer dialog and print loop, or its preview window, run
// over the report's printing steps (begin, one page at a time). At the end the print list is
// emptied. Nothing in the list changes but its stored window placement (by the preview).
namespace ListPrinter {

void Print(CToDoChildFrame& frame);
// The list window and `mainWindow` are maximised while the preview is shown, and put back
// afterwards as the list's stored placement says.
void Preview(CToDoChildFrame& frame, QMainWindow& mainWindow);

// What stands for the printer dialog: answers whether to print, with `printer` set up. The
// platform's QPrintDialog unless tests replace it (null puts it back).
using PrinterSetup = std::function<bool(QPrinter& printer, QWidget* parent)>;
void SetPrinterSetup(PrinterSetup setup);

} // namespace ListPrinter
