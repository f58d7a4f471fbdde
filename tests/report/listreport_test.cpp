// The report rendered to PDF and read back: its text with pdftotext -layout, the places of its
// words with pdftotext -bbox, its fonts with pdffonts and its pictures as pixels (pdftoppm).
#include "testenv.h"

#include "model/todoitem.h"
#include "print/listreport.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Prints lists through CListReport into PDF files and judges them with outside PDF programs, so
// the checks rest on what ends up on the paper. Render turns a PrintList into a file; PageTexts,
// Boxes and InkWidth then read that file as text by page, as word positions in points and as
// pixels. They run pdftotext and pdftoppm through Tool, so these programs, and pdffonts for the
// faces, have to be installed. The layout tests run at 300 and at 600 dpi and expect the same
// result on paper at both.
std::string S(const QString& s) {
    return s.toStdString();
}

CTimeStamp Day(int month, int day) {
    return CTimeStamp(2026, month, day, 12, 0, 0);
}

// The words are numbered so that a test can tell where a text was cut: Words(6000) runs from word0
// to word5999.
QString Words(int count) {
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << QStringLiteral("word%1").arg(i);
    return words.join(u' ');
}

// A print list: items of the list (owned here) and day placeholders, in print order.
struct PrintList {
    // `entries` points at the items held here. They live on the heap, so they keep their addresses
    // when the vectors grow or the whole list is moved out of a function.
    std::vector<std::unique_ptr<CToDoItem>> owned;
    std::vector<CToDoItem*> entries;

    // Sets the fields to known values, noon and no duration among them, so a test writes only what
    // it is about, through the returned reference.
    CToDoItem& Add(uint16_t kind, CTimeStamp day, const QString& description) {
        auto item = std::make_unique<CToDoItem>();
        item->m_wType = kind;
        item->m_DueDate = day;
        item->m_DueTime = CTimeInterval(0, 12, 0, 0);
        item->m_Duration = CTimeInterval(0);
        item->m_wPriority = 0;
        item->m_Status = 0;
        item->m_szDescription = description;
        entries.push_back(item.get());
        owned.push_back(std::move(item));
        return *owned.back();
    }
};

struct Page {
    QPageSize size = QPageSize(QPageSize::A4);
    qreal unprintableInch = 0; // the printer's edge it cannot print on
};

// Renders `list` at `dpi` to a PDF file; answers its path.
QString Render(const PrintList& list, int dpi, const Page& page = Page(),
               CListReport** reportOut = nullptr) {
    // The folder stays until the program ends, so a returned path keeps working, and the serial
    // number keeps a later report from overwriting an earlier one.
    static QTemporaryDir dir(TestEnv::TempDir() + QStringLiteral("/pdf-XXXXXX"));
    static int serial = 0;
    const QString path = dir.path() + QStringLiteral("/report%1.pdf").arg(++serial);
    QPdfWriter writer(path);
    writer.setResolution(dpi);
    const qreal m = page.unprintableInch;
    // The edge the printer cannot reach is given as the page margin, equal on all four sides and
    // in inches.
    writer.setPageLayout(
        QPageLayout(page.size, QPageLayout::Portrait, QMarginsF(m, m, m, m), QPageLayout::Inch));
    // Static so that the report outlives this call for `reportOut`. The next Render replaces it,
    // and a pointer handed out earlier is then no longer valid.
    static std::unique_ptr<CListReport> report;
    report = std::make_unique<CListReport>(list.entries, Day(12, 18), QStringLiteral("Work"));
    QString error;
    EXPECT_TRUE(PrintListReport(writer, *report, &error)) << S(error);
    if (reportOut)
        *reportOut = report.get();
    return path;
}

QString Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Also false when the program could not be started, so a missing tool shows up here under its
    // name.
    EXPECT_TRUE(p.waitForFinished(60000)) << S(program);
    EXPECT_EQ(p.exitCode(), 0) << S(program) << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page.
QStringList PageTexts(const QString& pdf) {
    QStringList pages =
        Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .split(u'\f');
    // pdftotext ends each page with a form feed, so two pages split into three pieces, the last
    // one empty; it is dropped to keep the size equal to the page count.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// y grows downwards. The text is taken as it stands in the tool's markup, so a character such as
// an ampersand would still be in its escaped form.
struct WordBox {
    QString text;
    double xMin, yMin, xMax, yMax; // points from the paper's top left
    int page;
};

std::vector<WordBox> Boxes(const QString& pdf) {
    const QString html =
        Tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Matches either the start of a page or a whole word. Both come in document order, so counting
    // the page starts tells which page a word is on, beginning with 1.
    static const QRegularExpression word(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<WordBox> boxes;
    int page = 0;
    for (const QRegularExpressionMatch& m : word.globalMatch(html)) {
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        boxes.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                         m.captured(3).toDouble(), m.captured(4).toDouble(), page});
    }
    return boxes;
}

// The first word that is equal in full, on whichever page. Words are split at spaces, so
// punctuation belongs to them: the header is found by "Friday," with its comma.
std::optional<WordBox> Find(const std::vector<WordBox>& boxes, const QString& text) {
    for (const WordBox& b : boxes)
        if (b.text == text)
            return b;
    return std::nullopt;
}

// The list most tests print: one day with an appointment, a recurring task, an overdue task and
// a reminder.
PrintList DayOfItems() {
    PrintList list;
    CToDoItem& dentist = list.Add(ITEM_APPOINTMENT, Day(12, 18), QStringLiteral("Dentist"));
    dentist.m_DueTime = CTimeInterval(0, 9, 0, 0);
    // Given as 90 minutes; with the 9:00 start it is printed as "09:00 - 10:30".
    dentist.m_Duration = CTimeInterval(0, 0, 90, 0);
    dentist.m_szDetails = QStringLiteral("Bring the card.\r\nAsk about the bill.");
    CToDoItem& weekly = list.Add(ITEM_TODO, Day(12, 18), QStringLiteral("Water the plants"));
    weekly.m_fRecurring = 1;
    weekly.m_StartRecurringDate = Day(12, 18);
    weekly.m_EndRecurringDate = Day(12, 31);
    CToDoItem& bills = list.Add(ITEM_TODO, Day(12, 18), QStringLiteral("Pay the bills"));
    bills.SetOverdue();
    bills.m_wOverdueDays = 3;
    bills.m_wPriority = 4;
    list.Add(ITEM_REMINDER, Day(12, 19), QStringLiteral("Birthday"));
    return list;
}

// The parameter is the writer's resolution in dots per inch.
class ReportAtResolution : public ::testing::TestWithParam<int> {};

TEST_P(ReportAtResolution, APageShowsTitleFooterDayHeadersAndItemBlocks) {
    PrintList list = DayOfItems();
    CToDoItem& novel = list.Add(ITEM_TODO, Day(12, 20), QStringLiteral("Read the novel"));
    // Far more words than a page holds, so this item is the one that must be cut: the warning is
    // expected once, and the last word, word5999, nowhere.
    novel.m_szDetails = Words(6000);
    const QString recurrence = list.entries[1]->GetRecurrenceText();
    // A text always contains the empty string, so without this the search for the recurrence text
    // below could pass without proving anything.
    ASSERT_FALSE(recurrence.isEmpty());

    CListReport* report = nullptr;
    const QStringList pages = PageTexts(Render(list, GetParam(), Page(), &report));
    // The report's own page count is held against the pages really in the file; the footer's "Page
    // 1 of 2" depends on it.
    ASSERT_EQ(pages.size(), report->PageCount());
    ASSERT_GE(pages.size(), 2);
    const QString first = pages.first();
    for (int n = 1; n <= pages.size(); ++n) {
        const QString& text = pages[n - 1];
        EXPECT_TRUE(text.contains(QStringLiteral("Kalvory - Work"))) << n;
        EXPECT_TRUE(text.contains(QStringLiteral("Printed: Friday, December 18, 2026"))) << n;
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(n).arg(pages.size()))) << n;
    }
    EXPECT_TRUE(first.contains(QStringLiteral("Friday, December 18, 2026\n")));
    EXPECT_TRUE(first.contains(QStringLiteral("Saturday, December 19, 2026")));
    // The layout mode pads columns with blanks, so the gap between the time and the description
    // can be any width.
    EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("09:00 - 10:30\\s+Dentist"))));
    EXPECT_TRUE(first.contains(QStringLiteral("Ask about the bill.")));
    EXPECT_TRUE(first.contains(recurrence)) << S(recurrence);
    EXPECT_TRUE(first.contains(QStringLiteral("[3] Pay the bills")));
    const QString all = pages.join(u'\n');
    EXPECT_EQ(all.count(QStringLiteral("WARNING: Item details won't fit on page!")), 1);
    EXPECT_TRUE(all.contains(QStringLiteral("word0 word1")));
    EXPECT_FALSE(all.contains(QStringLiteral("word5999")));
}

TEST_P(ReportAtResolution, ADaySpanningTwoPagesRepeatsItsHeader) {
    PrintList list;
    // Enough short tasks to need a second A4 page but not a third; the first and the last are
    // looked for on their own pages.
    for (int i = 0; i < 30; ++i)
        list.Add(ITEM_TODO, Day(12, 18), QStringLiteral("Task %1").arg(i));
    const QStringList pages = PageTexts(Render(list, GetParam()));
    ASSERT_EQ(pages.size(), 2);
    for (const QString& page : pages)
        EXPECT_EQ(page.count(QStringLiteral("Friday, December 18, 2026")), 2)
            << "the header and the footer's date";
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Task 0")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Task 29")));
}

TEST_P(ReportAtResolution, TheMarginsAreOneInchLeftAndHalfAnInchElsewhereOnThePaper) {
    // The same places on the paper whatever edge the printer cannot print on.
    for (const qreal unprintable : {0.0, 0.25}) {
        const std::vector<WordBox> boxes =
            Boxes(Render(DayOfItems(), GetParam(), Page{QPageSize(QPageSize::A4), unprintable}));
        const auto header = Find(boxes, QStringLiteral("Friday,"));
        const auto item = Find(boxes, QStringLiteral("Dentist"));
        const auto time = Find(boxes, QStringLiteral("09:00"));
        const auto title = Find(boxes, QStringLiteral("Kalvory"));
        const auto printed = Find(boxes, QStringLiteral("Printed:"));
        // The values are dereferenced next, so a word that was not found has to end the test here.
        ASSERT_TRUE(header && item && time && title && printed);
        // Positions are in points, 72 to the inch: 72 is the left margin, 144 the text column one
        // inch further in, and 36 half an inch.
        EXPECT_NEAR(header->xMin, 72, 2) << unprintable;
        EXPECT_NEAR(time->xMin, 144, 2) << "text one inch right of the margin";
        EXPECT_GT(item->xMin, time->xMin);
        EXPECT_NEAR(title->yMin, 36, 4) << "half an inch from the top";
        // The footer's left end, unlike the rest, follows the printer: at x = 0 without an edge
        // and at 18 with a quarter inch.
        EXPECT_NEAR(printed->xMin, unprintable * 72, 2) << "the footer at the printable edge";
        // A4 is 842 points high, so the footer's lower edge has to fall between 776 and 806, above
        // the half-inch bottom margin.
        EXPECT_GT(printed->yMax, 842 - 36 - 30);
        EXPECT_LT(printed->yMax, 842 - 36);
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, ReportAtResolution, ::testing::Values(300, 600),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

TEST(ReportTest, AnItemTallerThanAnEmptyPageIsCutOnItsOwnPageAndEndsTheJob) {
    PrintList list;
    list.Add(ITEM_TODO, Day(12, 18), QStringLiteral("Before"));
    list.Add(ITEM_TODO, Day(12, 18), QStringLiteral("Tall")).m_szDetails = Words(2000);
    list.Add(ITEM_TODO, Day(12, 19), QStringLiteral("After"));
    CListReport* report = nullptr;
    // Paper of 4 by 3 inches leaves little height between the margins, so 2000 words cannot fit
    // even on a page of their own.
    const QStringList pages =
        PageTexts(Render(list, 300, Page{QPageSize(QSizeF(4, 3), QPageSize::Inch), 0}, &report));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(report->EndsOnCutItem());
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Before")));
    // The tall item is not started under "Before" but gets a new page. Once it is cut there the
    // job ends, so "After" is never printed.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Tall")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Tall")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("word0")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Page 2 of 2")));
    EXPECT_FALSE(pages.join(u'\n').contains(QStringLiteral("After")));
}

TEST(ReportTest, TheFacesAreTheInstalledMetricCompatibleOnes) {
    const QString fonts = Tool(QStringLiteral("pdffonts"), {Render(DayOfItems(), 300)});
    // The blank at the end of the last name is needed: "LiberationSerif" alone would also be found
    // in the bold faces, where a hyphen follows.
    for (const char* face : {"LiberationSans-Bold", "LiberationSerif-Bold",
                             "LiberationSerif-BoldItalic", "LiberationSerif "})
        EXPECT_TRUE(fonts.contains(QString::fromLatin1(face))) << face << "\n" << S(fonts);
}

// Ink (pixels that are not white) in a part of page 1 rendered at 144 pixels per inch, two per
// point: answers the width of the inked columns.
int InkWidth(const QString& pdf, double x0, double y0, double x1, double y1) {
    const QString prefix = pdf + QStringLiteral(".page");
    // With -singlefile the picture is written to the prefix plus ".png", without a page number,
    // which is the name opened below.
    Tool(QStringLiteral("pdftoppm"),
         {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-f"), QStringLiteral("1"),
          QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
          QStringLiteral("-png"), pdf, prefix});
    const QImage image(prefix + QStringLiteral(".png"));
    EXPECT_FALSE(image.isNull());
    int left = -1, right = -1;
    // Points are doubled into pixels. Columns are visited from left to right, so `left` keeps the
    // first inked one and `right` ends on the last; greys of 200 and lighter do not count as ink.
    for (int x = int(x0 * 2); x < int(x1 * 2); ++x)
        for (int y = int(y0 * 2); y < int(y1 * 2); ++y)
            if (qGray(image.pixel(x, y)) < 200) {
                left = left < 0 ? x : left;
                right = x;
            }
    // Both end columns count, hence the 1: ink in column 10 alone is 1 wide. Without ink the
    // answer is 0.
    return left < 0 ? 0 : right - left + 1;
}

// The pictures are made of pixels, so they are enlarged only by whole factors, and their size on
// paper varies with the resolution. The same item is printed at four resolutions and the inked
// width beside its text compared.
TEST(ReportTest, PicturesAreDrawnAtWholeMultiplesOfTheirSizeAndNotBelow300Dpi) {
    PrintList list;
    list.Add(ITEM_TODO, Day(12, 18), QStringLiteral("Urgent")).m_wPriority = 4;
    std::vector<int> widths;
    for (const int dpi : {200, 300, 450, 600}) {
        const QString pdf = Render(list, dpi);
        const auto item = Find(Boxes(pdf), QStringLiteral("Urgent"));
        ASSERT_TRUE(item);
        EXPECT_NEAR(item->xMin, 144, 2) << dpi << " dpi: the text starts one inch in";
        // The four picture columns between the margin and the text.
        widths.push_back(InkWidth(pdf, 72, item->yMin + 1, 143, item->yMax + 4));
    }
    // Only the pictures are missing at 200 dpi; the text was found in its usual place above.
    EXPECT_EQ(widths[0], 0) << "none at 200 dpi";
    EXPECT_GT(widths[1], 0);
    // 450 dpi draws them once their size, smaller on paper; 600 dpi twice, as large as at 300.
    EXPECT_LT(widths[2], widths[1] * 4 / 5);
    // Twice the dots at twice the resolution is the same width on paper; 3 pixels allow for
    // rounding. At 450 dpi the single size gives 300/450, two thirds of the width, which is under
    // the four fifths allowed above.
    EXPECT_NEAR(widths[3], widths[1], 3);
}

} // namespace
