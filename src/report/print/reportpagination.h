#pragma once

#include <cstdint>
#include <vector>

// The pagination of the printed report, on heights measured beforehand (printer pixels), so that
// it needs no printer. One walk over a page serves both the pagination and the printing of the
// page, so that what is printed on a page is always what the pagination put there.

// One entry of the print list as the pagination sees it.
struct CReportEntry {
    int32_t dayKey = 0; // the entry's calendar day (LocalDayKey of its noon day)
    int height = 0;     // the item's block; 0 for a day placeholder
    bool pseudo = false;
};

// One thing drawn on a page: a day header above the entry, or the entry's item block.
struct CReportPlacement {
    enum Kind { Header, Item };
    Kind kind;
    int entry; // index in the print list
    int top;   // printer pixels
};

struct CReportPage {
    int start = -1; // the first entry placed on the page; -1 when none was
    int next = -1;  // the entry where the following page begins; -1 when the job ends here
    // The page holds an item taller than an empty page: it is placed anyway, cut at the page's
    // foot, and the job ends with this page.
    bool cut = false;
    std::vector<CReportPlacement> placements;
};

class CReportPagination {
public:
    // `lowerDay`: the day before the filter's first day; entries of earlier days are not
    // printed. `headerHeight`: a day header; `quarterInch`: the space after an item and between
    // two consecutive headers (vertical resolution / 4).
    CReportPagination(int32_t lowerDay, int headerHeight, int quarterInch)
        : m_lowerDay(lowerDay), m_headerHeight(headerHeight), m_quarterInch(quarterInch) {}

    // Lays out one page whose free band runs from `top` to `bottom`, beginning at entry
    // `first`. A day header is printed when the day changes (and again at the top of a page that
    // continues a day), and is never left at the foot of a page without its first item.
    CReportPage LayOutPage(const std::vector<CReportEntry>& entries, int first, int top,
                           int bottom) const;

    // Every page's first entry (index 0 is page 1, whose start is 0 when it holds no entry);
    // their number is the number of pages.
    std::vector<int> Paginate(const std::vector<CReportEntry>& entries, int top, int bottom) const;

private:
    int32_t m_lowerDay;
    int m_headerHeight;
    int m_quarterInch;
};
