/*
 * Breaks the measured entries into pages: Paginate calls LayOutPage until no next entry is left,
 * and each page starts afresh with the lower day as its current day, which repeats the header of a
 * continued day.
 */
#include "print/reportpagination.h"

#include <cstddef>

CReportPage CReportPagination::LayOutPage(const std::vector<CReportEntry>& entries, int first,
                                          int top, int bottom) const {
    CReportPage page;
    int32_t currentDay = m_lowerDay;
    bool afterHeader = false;
    int y = top;
    const int count = static_cast<int>(entries.size());
    for (int i = first; i < count; ++i) {
        const CReportEntry& entry = entries[static_cast<std::size_t>(i)];
        if (entry.dayKey < m_lowerDay)
            continue;
        const bool empty = page.start < 0;
        if (entry.dayKey > currentDay) {
            // An item's height already ends in this space, so it is added just between headers
            // that follow each other.
            const int gap = afterHeader ? m_quarterInch : 0;
            // Header and first item move together: with 300 left, a header of 100 and an item of
            // 250 need 350 and go to the next page.
            if (!empty && bottom - (y + gap) < m_headerHeight + entry.height) {
                page.next = i;
                return page;
            }
            y += gap;
            page.placements.push_back({CReportPlacement::Header, i, y});
            y += m_headerHeight;
            currentDay = entry.dayKey;
            afterHeader = true;
        }
        if (entry.pseudo) {
            if (empty)
                page.start = i;
            continue;
        }
        if (bottom - y < entry.height) {
            if (!empty) {
                page.next = i;
                return page;
            }
            // Taller than an empty page: it would move on to the next page for ever.
            page.start = i;
            page.placements.push_back({CReportPlacement::Item, i, y});
            page.cut = true;
            return page;
        }
        if (empty)
            page.start = i;
        page.placements.push_back({CReportPlacement::Item, i, y});
        y += entry.height;
        afterHeader = false;
    }
    return page;
}

std::vector<int> CReportPagination::Paginate(const std::vector<CReportEntry>& entries, int top,
                                             int bottom) const {
    std::vector<int> starts;
    int first = 0;
    do {
        const CReportPage page = LayOutPage(entries, first, top, bottom);
        starts.push_back(page.start < 0 ? first : page.start);
        // `next` is set only once a page holds an entry, so each round begins further on and the
        // loop ends.
        first = page.next;
    } while (first >= 0);
    return starts;
}
