// The pagination on measured heights: no printer, no fonts.
#include "print/reportpagination.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Heights as a 300-pixel-per-inch printer measures them: a header of 60, a quarter inch of 75,
// pages whose free band is 1000 high.
constexpr int kHeader = 60;
constexpr int kQuarter = 75;
constexpr int kTop = 100;
constexpr int kBottom = 1100;
constexpr int kLower = 20261217; // the day before the filter's first day

CReportEntry Item(int32_t day, int height) {
    return {day, height, false};
}
CReportEntry Placeholder(int32_t day) {
    return {day, 0, true};
}

// A page as text: "H3@100" is the header above entry 3 at 100, "I3@160" its item block.
std::string Describe(const CReportPage& page) {
    std::string out;
    for (const CReportPlacement& p : page.placements)
        out += (p.kind == CReportPlacement::Header ? "H" : "I") + std::to_string(p.entry) + "@" +
               std::to_string(p.top) + " ";
    if (page.cut)
        out += "cut";
    return out;
}

struct PaginationCase {
    const char* name;
    std::vector<CReportEntry> entries;
    std::vector<int> starts;        // every page's first entry
    std::vector<std::string> pages; // what each page holds
};

const PaginationCase kCases[] = {
    {"OneDayFitsOnOnePage",
     {Item(20261218, 300), Item(20261218, 300)},
     {0},
     {"H0@100 I0@160 I1@460 "}},
    {"ADayThatDoesNotFitContinuesUnderARepeatedHeader",
     {Item(20261218, 400), Item(20261218, 400), Item(20261218, 400)},
     {0, 2},
     {"H0@100 I0@160 I1@560 ", "H2@100 I2@160 "}},
    {"AHeaderIsNeverLeftWithoutItsFirstItem",
     // 160 + 800 = 960 leaves 140: room for the header (60) but not for it and its item.
     {Item(20261218, 800), Item(20261219, 100)},
     {0, 1},
     {"H0@100 I0@160 ", "H1@100 I1@160 "}},
    {"ADayWithOnlyAPlaceholderKeepsItsHeaderAtThePageFoot",
     // 160 + 830 = 990 leaves 110: room for the header alone.
     {Item(20261218, 830), Placeholder(20261219), Item(20261220, 100)},
     {0, 2},
     {"H0@100 I0@160 H1@990 ", "H2@100 I2@160 "}},
    {"ConsecutiveHeadersAreAQuarterInchApart",
     {Placeholder(20261218), Item(20261219, 100)},
     {0},
     {"H0@100 H1@235 I1@295 "}},
    {"EntriesBeforeTheDayBeforeTheRangeAreLeftOut",
     {Item(20261215, 100), Item(20261216, 100), Item(20261218, 100)},
     {2},
     {"H2@100 I2@160 "}},
    {"AnEntryOfTheDayBeforeTheRangeHasNoHeaderAtTheTop",
     {Item(kLower, 100), Item(20261218, 100)},
     {0},
     {"I0@100 H1@200 I1@260 "}},
    {"AnItemTallerThanAPageEndsTheJobCutOnAPageOfItsOwn",
     {Item(20261218, 300), Item(20261218, 5000), Item(20261219, 100)},
     {0, 1},
     {"H0@100 I0@160 ", "H1@100 I1@160 cut"}},
    {"AnItemTallerThanAPageAtTheVeryStart",
     {Item(20261218, 5000), Item(20261218, 100)},
     {0},
     {"H0@100 I0@160 cut"}},
    {"NothingToPrintIsOneEmptyPage", {Item(20261201, 100)}, {0}, {""}},
};

void PrintTo(const PaginationCase& c, std::ostream* os) {
    *os << c.name;
}

class PaginationTest : public ::testing::TestWithParam<PaginationCase> {};

TEST_P(PaginationTest, PagesHoldWhatTheRulesPutThere) {
    const PaginationCase& c = GetParam();
    const CReportPagination pagination(kLower, kHeader, kQuarter);
    const std::vector<int> starts = pagination.Paginate(c.entries, kTop, kBottom);
    EXPECT_EQ(starts, c.starts);
    ASSERT_EQ(starts.size(), c.pages.size());
    for (size_t n = 0; n < starts.size(); ++n) {
        const CReportPage page = pagination.LayOutPage(c.entries, starts[n], kTop, kBottom);
        EXPECT_EQ(Describe(page), c.pages[n]) << "page " << n + 1;
        EXPECT_EQ(page.next < 0, n + 1 == starts.size()) << "page " << n + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, PaginationTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaginationTest, AYearOfItemsFillsPagesToTheirFoot) {
    // Every page but the last is full: the next block would not have fitted under it.
    std::vector<CReportEntry> entries;
    for (int day = 0; day < 365; ++day)
        for (int i = 0; i < 3; ++i)
            entries.push_back(Item(20270000 + day, 90 + 37 * ((day + i) % 5)));
    const CReportPagination pagination(kLower, kHeader, kQuarter);
    const std::vector<int> starts = pagination.Paginate(entries, kTop, kBottom);
    ASSERT_GT(starts.size(), 100u);
    for (size_t n = 0; n + 1 < starts.size(); ++n) {
        const CReportPage page = pagination.LayOutPage(entries, starts[n], kTop, kBottom);
        ASSERT_FALSE(page.placements.empty());
        const CReportPlacement& last = page.placements.back();
        const int used = last.top + entries[static_cast<size_t>(last.entry)].height;
        const CReportEntry& next = entries[static_cast<size_t>(starts[n + 1])];
        const bool newDay = next.dayKey != entries[static_cast<size_t>(last.entry)].dayKey;
        EXPECT_LE(used, kBottom);
        EXPECT_GT(used + (newDay ? kHeader : 0) + next.height, kBottom) << "page " << n + 1;
        EXPECT_EQ(page.next, starts[n + 1]);
    }
}

} // namespace
