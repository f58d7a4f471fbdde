/*
 * Turns a list of entries into printed pages in two stages that share one set of measurements.
 * Begin reads resolution and page size from the device, fixes fonts, margins and the free band
 * between title and footer, measures the items and has CReportPagination pick the entry that
 * begins each page. PrintPage then lays its page out again from that stored start, on the same
 * heights, and draws at the positions it gets back. Begin must come first, because it fills
 * m_device, m_fonts and m_geometry, which the measuring helpers read.
 */
#include "print/listreport.h"

#include "app/todoapp.h"
#include "model/intlsettings.h"
#include "model/todoitem.h"
#include "resources/artwork.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <climits>

namespace {

// The report's own texts.
const char16_t kTitleText[] = u"Kalvory - %1";
const char16_t kPrintedText[] = u"Printed: %1";
const char16_t kPageText[] = u"Page %1 of %2";
const char16_t kNotesWarning[] = u"WARNING: Item details won't fit on page!";
// What the heights of single lines are measured with.
const char16_t kItemSample[] = u"Description";
const char16_t kRecurrenceSample[] = u"Recurring";
const char16_t kHeaderSample[] = u"Date";

constexpr int kSingleLine = Qt::TextSingleLine | Qt::TextExpandTabs;
constexpr int kWrapped = Qt::TextWordWrap | Qt::TextExpandTabs;

// Cells of the picture strip.
enum : int {
    CELL_NONE = -1,
    CELL_DONE_BOX = 4,
    CELL_EMPTY_BOX = 5,
    CELL_OVERDUE = 6,
    CELL_URGENT = 8,
};

int StateCell(const CToDoItem& item) {
    if (item.m_wType == ITEM_REMINDER)
        return CELL_NONE;
    return item.IsDone() ? CELL_DONE_BOX : CELL_EMPTY_BOX;
}

// The item type's number is used directly as the cell index, so the types up to ITEM_REMINDER must
// be numbered as the strip's kind pictures are; a higher type gets no picture.
int KindCell(const CToDoItem& item) {
    return item.m_wType <= ITEM_REMINDER ? static_cast<int>(item.m_wType) : int(CELL_NONE);
}

int PriorityCell(const CToDoItem& item) {
    // Low 11, Medium 10, High 9, Urgent 8.
    if (item.m_wPriority < 1 || item.m_wPriority > 4)
        return CELL_NONE;
    // Counts down: priority 1 gives 8 + 4 - 1 = 11 and priority 4 gives 8, the cell of
    // CELL_URGENT.
    return CELL_URGENT + 4 - item.m_wPriority;
}

// Line breaks as the painter knows them: the stored notes break lines with CR LF.
QString PrintableNotes(const QString& notes) {
    QString text = notes;
    // The pair has to go first: replacing single CRs before it would turn each CR LF into two line
    // feeds and add a blank line to the notes.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

QString ReportItemLine(const CToDoItem& item) {
    const CIntlSettings& intl = TheApp().Intl();
    if (item.m_wType == ITEM_APPOINTMENT || item.m_wType == ITEM_APPLICATION)
        return intl.FormatTime(item.m_DueTime, false) + QStringLiteral(" - ") +
               intl.FormatTime(item.m_DueTime + item.m_Duration, false) + QStringLiteral("   ") +
               item.m_szDescription;
    // The number is filled in before the description is appended, so a description holding "%1"
    // stays as typed. Three days overdue and "Pay rent" print as "[3] Pay rent".
    if (item.m_wType == ITEM_TODO && item.IsOverdue())
        return QStringLiteral("[%1] ").arg(item.m_wOverdueDays) + item.m_szDescription;
    return item.m_szDescription;
}

namespace {

// The day before the filter's first day: entries of earlier days are not printed.
int32_t LowerDay(CTimeStamp fromDate) {
    return LocalDayKey(fromDate - CTimeInterval(1, 0, 0, 0));
}

} // namespace

bool ReportHasItems(const std::vector<CToDoItem*>& entries, CTimeStamp fromDate) {
    // The same bound that LayOutPage skips by, so the answer agrees with the printed pages; an
    // item of the lower day itself counts.
    const int32_t lower = LowerDay(fromDate);
    return std::any_of(entries.begin(), entries.end(), [lower](const CToDoItem* entry) {
        return !entry->IsPseudo() && LocalDayKey(entry->GetNoonDate()) >= lower;
    });
}

CListReport::CListReport(const std::vector<CToDoItem*>& entries, CTimeStamp fromDate, QString title)
    : m_entries(entries), m_fromDate(fromDate), m_title(std::move(title)) {}

CListReport::~CListReport() = default;

int CListReport::LineHeight(const QFont& font, const QString& text) const {
    return QFontMetrics(font, m_device)
        .boundingRect(QRect(0, 0, INT_MAX / 2, 0), kSingleLine, text)
        .height();
}

int CListReport::WrappedHeight(const QFont& font, const QString& text, int width) const {
    // The width makes the text break, while the height is left practically open, so long notes
    // report their full height. A width below 1 is raised to 1, as in DrawItem.
    return QFontMetrics(font, m_device)
        .boundingRect(QRect(0, 0, std::max(1, width), INT_MAX / 2), kWrapped, text)
        .height();
}

CItemBlock CListReport::MeasureItem(const CToDoItem& item) const {
    const CReportGeometry& g = m_geometry;
    CItemBlock block;
    block.line = LineHeight(m_fonts->line, QString::fromUtf16(kItemSample));
    if (item.m_fRecurring)
        block.recurrence = LineHeight(m_fonts->recurrence, QString::fromUtf16(kRecurrenceSample));
    if (!item.m_szDetails.isEmpty()) {
        // The width is the area less the one-inch picture column, the same text width DrawItem
        // uses; a different width would break the lines elsewhere and make the height wrong.
        const int notes = WrappedHeight(m_fonts->notes, PrintableNotes(item.m_szDetails),
                                        g.area.width() - g.horizontalResolution);
        // Notes over the limit are capped and gain a warning line. With a limit of 4500, notes of
        // 5000 pixels take 4500 plus the warning, while notes of exactly 4500 fit without one.
        block.notes = std::min(notes, g.notesLimit);
        if (notes > g.notesLimit)
            block.warning = LineHeight(m_fonts->notes, QString::fromUtf16(kNotesWarning));
    }
    block.total = block.line + block.recurrence + block.notes + block.warning + g.quarterInch;
    return block;
}

int CListReport::Begin(const QPagedPaintDevice& device) {
    m_device = &device;
    CReportGeometry& g = m_geometry;
    g.horizontalResolution = device.logicalDpiX();
    g.verticalResolution = device.logicalDpiY();
    m_fonts.emplace(g.verticalResolution);

    // The printable page's offsets on the paper, and the margins measured into it.
    const QPageLayout layout = device.pageLayout();
    const QMargins unprintable = layout.marginsPixels(g.horizontalResolution);
    // Painting starts inside the unprintable edge, so that edge is deducted from the wanted
    // margin. At 600 pixels per inch with a quarter-inch edge (150), the left margin is 600 - 150
    // = 450 and the others 300 - 150 = 150. An edge wider than the margin gives 0.
    g.margins = QMargins(std::max(0, g.horizontalResolution - unprintable.left()),
                         std::max(0, g.verticalResolution / 2 - unprintable.top()),
                         std::max(0, g.horizontalResolution / 2 - unprintable.right()),
                         std::max(0, g.verticalResolution / 2 - unprintable.bottom()));
    g.area = QRect(0, 0, device.width(), device.height()).marginsRemoved(g.margins);
    g.notesLimit = g.area.height() * 3 / 4;
    g.quarterInch = g.verticalResolution / 4;

    const CIntlSettings& intl = TheApp().Intl();
    m_printed = QString::fromUtf16(kPrintedText).arg(intl.FormatLongDate(Today()));
    // Twice the height of a line: DrawTitleAndFooter puts the text into the upper half, and the
    // lower half stays blank above the first entry. The footer is split the same way.
    g.titleHeight = 2 * LineHeight(m_fonts->title, QString::fromUtf16(kTitleText).arg(m_title));
    g.footerHeight = 2 * LineHeight(m_fonts->line, m_printed);
    g.headerHeight = LineHeight(m_fonts->date, QString::fromUtf16(kHeaderSample));
    g.bandTop = g.area.top() + g.titleHeight;
    g.bandBottom = g.area.bottom() + 1 - g.footerHeight;

    const CTimeStamp lower = m_fromDate - CTimeInterval(1, 0, 0, 0);
    m_pagination =
        std::make_unique<CReportPagination>(LocalDayKey(lower), g.headerHeight, g.quarterInch);
    m_layoutEntries.clear();
    m_layoutEntries.reserve(m_entries.size());
    // One layout entry for each print list entry, pseudo ones included, so that an index from the
    // pagination also fits m_entries. The list must not change between Begin and PrintPage.
    for (const CToDoItem* entry : m_entries) {
        const bool pseudo = entry->IsPseudo();
        m_layoutEntries.push_back(
            {LocalDayKey(entry->GetNoonDate()), pseudo ? 0 : MeasureItem(*entry).total, pseudo});
    }
    m_pageStarts = m_pagination->Paginate(m_layoutEntries, g.bandTop, g.bandBottom);
    // Paginate returns only the starts, so the last page is laid out once more to learn whether it
    // was cut; back() is valid because Paginate gives at least one start.
    m_endsOnCut =
        m_pagination->LayOutPage(m_layoutEntries, m_pageStarts.back(), g.bandTop, g.bandBottom).cut;
    return PageCount();
}

void CListReport::DrawTitleAndFooter(QPainter& painter, int page) const {
    const CReportGeometry& g = m_geometry;
    // Title and footer span the printable width; only the body keeps the side margins.
    const int left = 0;
    const int width = m_device->width();
    painter.setFont(m_fonts->title);
    painter.drawText(QRect(left, g.area.top(), width, g.titleHeight / 2),
                     kSingleLine | Qt::AlignHCenter | Qt::AlignTop,
                     QString::fromUtf16(kTitleText).arg(m_title));

    painter.setFont(m_fonts->line);
    const QRect footer(left, g.bandBottom, width, g.footerHeight / 2);
    painter.drawText(footer, kSingleLine | Qt::AlignLeft | Qt::AlignTop, m_printed);
    painter.drawText(footer, kSingleLine | Qt::AlignRight | Qt::AlignTop,
                     QString::fromUtf16(kPageText).arg(page).arg(PageCount()));
}

int CListReport::DrawPictureColumns(QPainter& painter, const CToDoItem& item, int x, int y) const {
    const CReportGeometry& g = m_geometry;
    // Whole steps of 300 pixels per inch: 600 doubles the cell, 450 leaves it at its single size,
    // and below 300 the factor is 0, so nothing is drawn and x does not move.
    const int across = g.horizontalResolution / 300;
    const int down = g.verticalResolution / 300;
    const int width = Artwork::kPrintCellWidth * across;
    const int height = Artwork::kPrintCellHeight * down;
    const int overdue = item.IsOverdue() ? CELL_OVERDUE : CELL_NONE;
    for (int cell : {StateCell(item), KindCell(item), overdue, PriorityCell(item)}) {
        if (cell != CELL_NONE && width > 0 && height > 0)
            Artwork::DrawPrintPicture(painter, cell, QRectF(x, y, width, height));
        // Advances for blank cells too, by the cell's width and a tenth, so that each kind of
        // picture keeps its column from item to item.
        x += width * 11 / 10;
    }
    return x;
}

QString CListReport::WholeLines(const QString& text, int width, int height) const {
    // The lines as the painter breaks them (it takes a line feed for a line separator).
    QString laidOut = text;
    // This swaps one character for one, so positions found in the laid-out copy are also valid in
    // `text`.
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, m_fonts->notes, m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    // Each line takes the font's leading and its own height, as the painter places them.
    const qreal leading = QFontMetricsF(m_fonts->notes, m_device).leading();
    qreal used = 0;
    qsizetype end = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        used += leading + line.ascent() + line.descent();
        // Stops at the first line that would cross the height; `end` still points behind the last
        // line that fits, or at 0 when not even the first does.
        if (used > height)
            break;
        end = line.textStart() + line.textLength();
    }
    layout.endLayout();
    return text.left(end);
}

void CListReport::DrawItem(QPainter& painter, const CToDoItem& item, int top) const {
    const CReportGeometry& g = m_geometry;
    const CItemBlock block = MeasureItem(item);
    DrawPictureColumns(painter, item, g.area.left(), top);

    const int textLeft = g.area.left() + g.horizontalResolution;
    const int textWidth = std::max(1, g.area.right() + 1 - textLeft);
    int y = top;
    painter.setFont(m_fonts->line);
    painter.drawText(QRect(textLeft, y, textWidth, block.line), kSingleLine, ReportItemLine(item));
    y += block.line;
    if (block.recurrence > 0) {
        painter.setFont(m_fonts->recurrence);
        painter.drawText(QRect(textLeft, y, textWidth, block.recurrence), kSingleLine,
                         item.GetRecurrenceText());
        y += block.recurrence;
    }
    if (block.notes > 0) {
        painter.setFont(m_fonts->notes);
        const QString notes = PrintableNotes(item.m_szDetails);
        painter.drawText(QRect(textLeft, y, textWidth, block.notes), kWrapped,
                         block.warning > 0 ? WholeLines(notes, textWidth, block.notes) : notes);
        y += block.notes;
    }
    if (block.warning > 0)
        painter.drawText(QRect(g.area.left(), y, g.area.width(), block.warning), kSingleLine,
                         QString::fromUtf16(kNotesWarning));
}

void CListReport::PrintPage(QPainter& painter, int page) const {
    // Before Begin has run PageCount() is 0, so any page number is turned away and the members
    // Begin fills are not touched.
    if (page < 1 || page > PageCount())
        return;
    const CReportGeometry& g = m_geometry;
    painter.save();
    painter.setPen(Qt::black);
    DrawTitleAndFooter(painter, page);
    const CReportPage layout = m_pagination->LayOutPage(
        m_layoutEntries, m_pageStarts[static_cast<size_t>(page - 1)], g.bandTop, g.bandBottom);
    // Set after title and footer are drawn and limited to the band, so that a cut item cannot run
    // into the footer; restore() lifts it again.
    if (layout.cut)
        painter.setClipRect(QRect(0, g.bandTop, m_device->width(), g.bandBottom - g.bandTop));
    const CIntlSettings& intl = TheApp().Intl();
    for (const CReportPlacement& placed : layout.placements) {
        const CToDoItem& entry = *m_entries[static_cast<size_t>(placed.entry)];
        if (placed.kind == CReportPlacement::Header) {
            painter.setFont(m_fonts->date);
            painter.drawText(QRect(g.area.left(), placed.top, g.area.width(), g.headerHeight),
                             kSingleLine, intl.FormatLongDate(entry.GetNoonDate()));
        } else {
            DrawItem(painter, entry, placed.top);
        }
    }
    painter.restore();
}

bool PrintListReport(QPagedPaintDevice& device, CListReport& report, QString* error) {
    const int pages = report.Begin(device);
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("the printer or file could not be started");
        return false;
    }
    for (int page = 1; page <= pages; ++page) {
        if (page > 1 && !device.newPage()) {
            painter.end();
            if (error)
                *error = QStringLiteral("the printer refused page %1").arg(page);
            return false;
        }
        report.PrintPage(painter, page);
    }
    return painter.end();
}
