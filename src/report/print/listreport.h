#pragma once

#include "model/timestamp.h"
#include "print/reportfonts.h"
#include "print/reportpagination.h"

#include <QMargins>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class CToDoItem;
class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

// The geometry of one job, in printer pixels, as Begin found it.
struct CReportGeometry {
    int horizontalResolution = 0;
    int verticalResolution = 0;
    QMargins margins;   // measured into the printable area: 1 inch left, half an inch elsewhere
    QRect area;         // the printable page less the margins
    int notesLimit = 0; // the most height the notes of one item take
    int titleHeight = 0;
    int footerHeight = 0;
    int headerHeight = 0;
    int quarterInch = 0;
    int bandTop = 0; // the free band of every page: the area less title and footer
    int bandBottom = 0;
};

// The heights of one item's block, measured on the job's device.
struct CItemBlock {
    int line = 0;       // the item line
    int recurrence = 0; // the recurrence line; 0 when not recurring
    int notes = 0;      // the notes, at most the notes limit; 0 without notes
    int warning = 0;    // the warning line when the notes were cut; else 0
    int total = 0;      // all of them plus a quarter inch
};

// The day-by-day report of a list: the print list's entries under their day headers, with the
// same title and footer on every page. The printing steps: Begin (resolution, fonts, margins,
// heights, pagination) once per job, then PrintPage for every page.
class CListReport {
public:
    // `entries`: the print list, in order (not owned: it must outlive the job). `fromDate`: the
    // active filter's first day; `title`: the list's title, shown as "Kalvory - <title>".
    CListReport(const std::vector<CToDoItem*>& entries, CTimeStamp fromDate, QString title);
    ~CListReport();

    // Measures everything on `device` and paginates; answers the number of pages (at least 1).
    // "Printed:" shows the date of the day Begin runs.
    int Begin(const QPagedPaintDevice& device);
    int PageCount() const { return static_cast<int>(m_pageStarts.size()); }
    // The index in the print list of each page's first entry (index 0 is page 1).
    const std::vector<int>& PageStarts() const { return m_pageStarts; }
    const CReportGeometry& Geometry() const { return m_geometry; }
    // Whether the last page ends the job early on an item too tall for any page.
    bool EndsOnCutItem() const { return m_endsOnCut; }

    // Draws page `page` (1..PageCount()) with `painter`, open on the device given to Begin.
    void PrintPage(QPainter& painter, int page) const;

    // The block of `item` on the device given to Begin.
    CItemBlock MeasureItem(const CToDoItem& item) const;

private:
    int LineHeight(const QFont& font, const QString& text) const;
    int WrappedHeight(const QFont& font, const QString& text, int width) const;
    void DrawTitleAndFooter(QPainter& painter, int page) const;
    // The part of `text` that fills whole lines of the notes font within `height`.
    QString WholeLines(const QString& text, int width, int height) const;
    void DrawItem(QPainter& painter, const CToDoItem& item, int top) const;
    int DrawPictureColumns(QPainter& painter, const CToDoItem& item, int x, int y) const;

    const std::vector<CToDoItem*>& m_entries;
    CTimeStamp m_fromDate;
    QString m_title;
    QString m_printed;
    const QPaintDevice* m_device = nullptr;
    std::optional<CReportFonts> m_fonts;
    CReportGeometry m_geometry;
    std::unique_ptr<CReportPagination> m_pagination;
    std::vector<CReportEntry> m_layoutEntries;
    std::vector<int> m_pageStarts;
    bool m_endsOnCut = false;
};

// The item line of an item's block, as printed.
QString ReportItemLine(const CToDoItem& item);

// Whether the report of `entries` with the filter's first day `fromDate` shows any item: day
// placeholders alone, or items of days before the report's first, print nothing worth a job.
bool ReportHasItems(const std::vector<CToDoItem*>& entries, CTimeStamp fromDate);

// The whole job on `device`: Begin, then each page on a page of its own. Answers false with
// `error` set when the device cannot be painted on or refuses a page; what was printed until
// then stays printed.
bool PrintListReport(QPagedPaintDevice& device, CListReport& report, QString* error = nullptr);
