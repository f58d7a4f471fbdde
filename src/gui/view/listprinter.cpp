#include "view/listprinter.h"

#include "app/userinterface.h"
#include "document/tododoc.h"
#include "print/listreport.h"
#include "view/todochildframe.h"

#include <QMainWindow>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

enum : unsigned {
    IDS_NOTHING_TO_PRINT = 62216,
    IDS_FAILED_TO_START_PRINT = 61702,
};

ListPrinter::PrinterSetup& Setup() {
    static ListPrinter::PrinterSetup setup;
    return setup;
}

bool RunPrinterDialog(QPrinter& printer, QWidget* parent) {
    if (Setup())
        return Setup()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// Builds the list's print list; false (with the message shown, the list emptied again) when
// it holds nothing to print.
bool PreparePrintList(CToDoDoc& doc) {
    doc.BuildPrintList();
    if (ReportHasItems(doc.GetPrintList().entries, doc.ActiveFilter().m_FromDate))
        return true;
    doc.ClearPrintList();
    ShowMessageId(IDS_NOTHING_TO_PRINT, MB_OK);
    return false;
}

// The printing steps on `printer`; false when the printer failed.
bool PrintPages(CToDoDoc& doc, QPrinter& printer) {
    CListReport report(doc.GetPrintList().entries, doc.ActiveFilter().m_FromDate, doc.GetTitle());
    return PrintListReport(printer, report);
}

// The preview's placement: the list window's is stored in the list, both windows maximised.
void MaximiseForPreview(CToDoChildFrame& frame, QMainWindow& mainWindow) {
    frame.StoreWindowPlacement();
    frame.showMaximized();
    mainWindow.showMaximized();
}

// After the preview: the main window at its normal size, the list window as the list's stored
// placement says (left maximised when it was, else restored, and minimised again).
void RestoreAfterPreview(CToDoChildFrame& frame, QMainWindow& mainWindow) {
    mainWindow.showNormal();
    bool maximized = false, minimized = false;
    frame.Document()->GetWindowPlacement(&maximized, &minimized);
    if (maximized)
        return;
    frame.showNormal();
    if (minimized)
        frame.showMinimized();
}

} // namespace

namespace ListPrinter {

void SetPrinterSetup(PrinterSetup setup) {
    Setup() = std::move(setup);
}

void Print(CToDoChildFrame& frame) {
    CToDoDoc& doc = *frame.Document();
    if (!PreparePrintList(doc))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(doc.GetTitle());
    if (RunPrinterDialog(printer, &frame) && !PrintPages(doc, printer))
        ShowMessageId(IDS_FAILED_TO_START_PRINT, MB_OK | MB_ICONSTOP);
    doc.ClearPrintList();
}

void Preview(CToDoChildFrame& frame, QMainWindow& mainWindow) {
    CToDoDoc& doc = *frame.Document();
    if (!PreparePrintList(doc))
        return;
    MaximiseForPreview(frame, mainWindow);
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(doc.GetTitle());
        QPrintPreviewDialog preview(&printer, &mainWindow);
        preview.setWindowState(Qt::WindowMaximized);
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&doc](QPrinter* target) { PrintPages(doc, *target); });
        preview.exec();
    }
    RestoreAfterPreview(frame, mainWindow);
    doc.ClearPrintList();
}

} // namespace ListPrinter
