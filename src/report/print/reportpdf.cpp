/*
 * Renders the report into a byte array by handing a PDF writer to the same printing routine that
 * serves any paged device.
 */
#include "print/reportpdf.h"

#include "print/listreport.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>

namespace {

constexpr int kPdfResolution = 600;
constexpr qreal kUnprintableInch = 0.25;

} // namespace

bool RenderReportPdf(const std::vector<CToDoItem*>& entries, CTimeStamp fromDate,
                     const QString& title, const QPageSize& paper, QByteArray& pdf,
                     QString* error) {
    pdf.clear();
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kPdfResolution);
    const qreal m = kUnprintableInch;
    // Set before the report reads it: a quarter inch is 150 pixels here, which Begin deducts from
    // the margins, leaving 450 on the left.
    writer.setPageLayout(
        QPageLayout(paper, QPageLayout::Portrait, QMarginsF(m, m, m, m), QPageLayout::Inch));
    writer.setCreator(QStringLiteral("Kalvory"));
    writer.setTitle(title);
    CListReport report(entries, fromDate, title);
    return PrintListReport(writer, report, error);
}
