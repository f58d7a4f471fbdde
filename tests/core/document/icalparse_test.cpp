// The iCalendar reader's own line splitting must give libical's parser exactly the lines that
// libical's reader gives it, and the batches on several threads must each be read once.
#include "document/icalparse_p.h"

#include <QByteArray>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace ical;

namespace {

// The whole of a parse as text: every property, parameter and error that libical made.
std::string Dump(icalcomponent* c) {
    // No component at all is a valid outcome of a parse. With a text of its own, two parses that
    // both give nothing are equal, and one that gives nothing against one that does not is a
    // mismatch.
    if (!c)
        return "(none)";
    // This variant of the call hands the buffer to the caller, so it is copied into a std::string
    // and then freed here.
    char* s = icalcomponent_as_ical_string_r(c);
    std::string text = s ? s : "";
    std::free(s);
    // Dump() takes over the component, so that a parse can be passed straight in as the argument.
    // The caller must not use or free it afterwards.
    icalcomponent_free(c);
    return text;
}

// No expected result is stored, since libical's own reader supplies it. A new case needs only a
// name and a text, which must not contain a null byte because it is passed on as a C string.
struct LineCase {
    const char* name;
    const char* text;
};

class ICalendarLinesTest : public ::testing::TestWithParam<LineCase> {};

// Must be at least as long as the greatest length the loop below cuts from it, 170. substr() would
// otherwise return a shorter string without complaint, and the longer lengths would go untested.
const std::string kLong(200, 'x');

// Damaged input belongs here as much as correct input: what libical makes of a missing END, a
// stray carriage return or a line without a colon, error properties included, has to come out the
// same.
const LineCase kLineCases[] = {
    {"CrLf", "BEGIN:VEVENT\r\nUID:1\r\nSUMMARY:Lunch\r\nEND:VEVENT\r\n"},
    {"LfOnly", "BEGIN:VEVENT\nUID:1\nSUMMARY:Lunch\nEND:VEVENT\n"},
    {"NoFinalNewline", "BEGIN:VEVENT\r\nSUMMARY:Lunch\r\nEND:VEVENT"},
    {"FoldedBySpace", "BEGIN:VEVENT\r\nSUMMARY:Lun\r\n ch with\r\n  friends\r\nEND:VEVENT\r\n"},
    {"FoldedByTab", "BEGIN:VEVENT\r\nSUMMARY:Lun\r\n\tch\r\nEND:VEVENT\r\n"},
    {"FoldedAfterLfOnly", "BEGIN:VEVENT\nSUMMARY:Lun\n ch\nEND:VEVENT\n"},
    {"FoldedPropertyName", "BEGIN:VEVENT\r\nSUMM\r\n ARY:Lunch\r\nEND:VEVENT\r\n"},
    {"ContinuationOfAnEmptyLine", "BEGIN:VEVENT\r\n\n SUMMARY:Lunch\r\nEND:VEVENT\r\n"},
    {"ContinuationOfALineOfACarriageReturn", "BEGIN:VEVENT\r\n\r\n SUMMARY:x\r\nEND:VEVENT\r\n"},
    {"ContinuationThatIsOnlyASpace", "BEGIN:VEVENT\r\nSUMMARY:Lunch\r\n \r\nEND:VEVENT\r\n"},
    {"BlankLines", "BEGIN:VEVENT\r\n\r\n   \r\n\t\r\nSUMMARY:Lunch\r\n\r\nEND:VEVENT\r\n"},
    {"TrailingWhiteSpace", "BEGIN:VEVENT \t\r\nSUMMARY:Lunch  \r\nEND:VEVENT\r\n"},
    {"LoneCarriageReturns", "BEGIN:VEVENT\r\nSUMMARY:a\rb\r\r\nX-A:\r\r\r\nEND:VEVENT\r\n"},
    {"CarriageReturnsOnly", "BEGIN:VEVENT\rSUMMARY:Lunch\r ing\rEND:VEVENT\r"},
    {"CarriageReturnsAfterTheLastNewline", "BEGIN:VEVENT\r\nSUMMARY:a\rX-B:b\rEND:VEVENT"},
    {"LongLineOfCarriageReturns",
     "BEGIN:VEVENT\rSUMMARY:0123456789012345678901234567890123456789012345678901234567890123456789"
     "0123456789\rEND:VEVENT\r"},
    {"EightBitTextAtTheEnd", "BEGIN:VEVENT\r\nSUMMARY:caf\xc3\xa9\xc2\xa0\r\nEND:VEVENT\r\n"},
    {"NoEnd", "BEGIN:VEVENT\r\nSUMMARY:Lunch\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"},
    {"TwoComponents",
     "BEGIN:VEVENT\r\nUID:1\r\nEND:VEVENT\r\nBEGIN:VTODO\r\nUID:2\r\nEND:VTODO\r\n"},
    {"EndBeforeBegin", "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:1\r\nEND:VEVENT\r\n"},
    {"Errors",
     "BEGIN:VEVENT\r\nnothing here\r\nDTSTART:tomorrow\r\nFOO;=x:1\r\n:v\r\nEND:VEVENT\r\n"},
    {"Parameters", "BEGIN:VEVENT\r\nATTENDEE;CN=\"A, B\";ROLE=CHAIR:mailto:a@b\r\n"
                   "DTSTART;TZID=GMT+05:30:20120904T020000\r\nEND:VEVENT\r\n"},
};

TEST_P(ICalendarLinesTest, GiveWhatLibicalsReaderGives) {
    const std::string text = GetParam().text;
    std::string line;
    // The two numbers are the begin and end offsets of the span to parse, here the whole text.
    // Equal dumps mean equal properties, parameters and errors in equal order.
    EXPECT_EQ(Dump(ParseComponent(text.data(), 0, qsizetype(text.size()), line)),
              Dump(icalparser_parse_string(text.c_str())));
}

// Lines around the length of libical's reading buffer (80 bytes): folded or not, with either
// line end.
TEST(ICalendarLongLinesTest, GiveWhatLibicalsReaderGives) {
    // Values just below, at and above 8192 bytes, with clear distance on both sides. With a fold
    // the value is written twice, so the unfolded line reaches 18000 characters of value.
    for (size_t length : {7000, 8190, 8191, 8192, 9000})
        for (const char* fold : {"", " "}) {
            const std::string value(length, 'y');
            const std::string text = "BEGIN:VEVENT\r\nSUMMARY:" + value + "\r\n" +
                                     (*fold ? fold + value + "\r\n" : "") + "END:VEVENT\r\n";
            std::string line;
            EXPECT_EQ(Dump(ParseComponent(text.data(), 0, qsizetype(text.size()), line)),
                      Dump(icalparser_parse_string(text.c_str())))
                << length << " bytes, fold '" << fold << "'";
        }
    // "SUMMARY:" takes 8 bytes, so a length of 72 fills 80 bytes before the line end and 152 fills
    // 160. Going up one at a time puts the line end, and the fold after it, at each position
    // around both boundaries.
    for (size_t length = 70; length <= 170; ++length)
        for (const char* end : {"\r\n", "\n"})
            for (const char* fold : {"", " ", "\t"}) {
                const std::string value = kLong.substr(0, length);
                std::string text = std::string("BEGIN:VEVENT") + end + "SUMMARY:" + value + end;
                // An empty fold stands for no continuation line. Adding the value without leading
                // white space would start a new, broken property instead.
                if (*fold)
                    text += fold + value + end;
                text += std::string("END:VEVENT") + end;
                // A fresh buffer for each parse, so that no result can rest on what an earlier
                // line left in it.
                std::string line;
                EXPECT_EQ(Dump(ParseComponent(text.data(), 0, qsizetype(text.size()), line)),
                          Dump(icalparser_parse_string(text.c_str())))
                    << length << " bytes, fold '" << fold << "'";
            }
}

INSTANTIATE_TEST_SUITE_P(Lines, ICalendarLinesTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Describes lines that ParseComponent() may skip when it is given a CLeftOut, and near misses that
// it has to pass on to libical.
struct LeftOutCase {
    const char* name;
    const char* lines; // inside a VEVENT
    // Has to occur word for word in `lines`, because the test cuts it out by searching for it.
    // Empty means that everything stays.
    const char* left;  // what the parse leaves out
    // In the order of CLeftOut::kKinds, which the cases show to be location, attendee, organizer.
    // Time stamps are left out without being counted, hence {} for them.
    std::array<int, 3> counts;
};

// Most entries differ from an accepted line in one detail. DTSTAMP:20261201T100000Z is left out,
// but second 60, a parameter, lower case or a place after an alarm keeps the line in the parse.
const LeftOutCase kLeftOutCases[] = {
    {"Utc", "DTSTAMP:20261201T100000Z", "DTSTAMP:20261201T100000Z", {}},
    {"Floating", "DTSTAMP:20261201T100000", "DTSTAMP:20261201T100000", {}},
    {"CreatedAndModified",
     "CREATED:19700101T000000Z\r\nLAST-MODIFIED:20371231T235959Z",
     "CREATED:19700101T000000Z\r\nLAST-MODIFIED:20371231T235959Z",
     {}},
    {"MonthOutOfRange", "DTSTAMP:20261301T100000Z", "", {}},
    {"SecondOutOfRange", "DTSTAMP:20261201T100060Z", "", {}},
    {"DateOnly", "DTSTAMP:20261201", "", {}},
    {"Separators", "DTSTAMP:2026-12-01T10:00:00Z", "", {}},
    {"StampWithAParameter", "DTSTAMP;X-A=1:20261201T100000Z", "", {}},
    {"LowerCase", "dtstamp:20261201T100000Z", "", {}},
    {"TwoZones", "DTSTAMP:20261201T100000ZZ", "", {}},
    {"StampInAnAlarm", "BEGIN:VALARM\r\nDTSTAMP:20261201T100000Z\r\nEND:VALARM", "", {}},
    {"StampAfterAnAlarm",
     "BEGIN:VALARM\r\nACTION:DISPLAY\r\nEND:VALARM\r\nDTSTAMP:20261201T100000Z",
     "",
     {}},
    {"Location", "LOCATION:Room 5", "LOCATION:Room 5", {1, 0, 0}},
    {"AttendeeWithAName",
     "ATTENDEE;CN=Some One:mailto:a@b.example",
     "ATTENDEE;CN=Some One:mailto:a@b.example",
     {0, 1, 0}},
    {"TwoAttendeesAndAnOrganizer",
     "ATTENDEE:mailto:a@b.example\r\nORGANIZER:mailto:c@b.example\r\nATTENDEE:mailto:d@b",
     "ATTENDEE:mailto:a@b.example\r\nORGANIZER:mailto:c@b.example\r\nATTENDEE:mailto:d@b",
     {0, 2, 1}},
    {"EmptyLocation", "LOCATION:", "", {}},
    {"LocationOfSpaces", "LOCATION:   x", "", {}},
    {"LocationWithACommaAndAnEscape", "LOCATION:Room 5\\, upstairs", "", {}},
    {"TwoAttendeesOnALine", "ATTENDEE:mailto:a@b,mailto:c@d", "", {}},
    {"AttendeeWithARole", "ATTENDEE;ROLE=CHAIR:mailto:a@b", "", {}},
    {"AttendeeWithAQuotedName", "ATTENDEE;CN=\"A, B\":mailto:a@b", "", {}},
    {"AttendeeWithAnEmptyName", "ATTENDEE;CN=:mailto:a@b", "", {}},
    {"AttendeeWithAValueType", "ATTENDEE;VALUE=DATE:20270101", "", {}},
    {"LocationInAnAlarm", "BEGIN:VALARM\r\nLOCATION:Room\r\nEND:VALARM", "", {}},
};

class ICalendarLeftOutTest : public ::testing::TestWithParam<LeftOutCase> {};

// Left out only where libical reads them without fault, as if they were not there, and each
// counted under its property.
TEST_P(ICalendarLeftOutTest, AreOnlyLinesThatChangeNothingElse) {
    // Puts the lines between two ordinary properties, so that damage to a neighbour would show.
    // Empty input adds no blank line.
    const auto event = [](const std::string& lines) {
        return "BEGIN:VEVENT\r\nUID:1\r\n" + (lines.empty() ? "" : lines + "\r\n") +
               "SUMMARY:x\r\nEND:VEVENT\r\n";
    };
    const std::string all = GetParam().lines, left = GetParam().left;
    const std::string text = event(all);
    std::string rest = all;
    if (!left.empty()) {
        // erase() throws if the text was not found, so a slip in the table cannot pass unnoticed.
        rest.erase(rest.find(left), left.size());
        icalcomponent* whole = icalparser_parse_string(text.c_str());
        // A line with a fault would leave an error in libical's result, and leaving it out would
        // hide that error.
        EXPECT_EQ(icalcomponent_count_errors(whole), 0);
        // Checks the table against libical itself: the expected counts must be the numbers of
        // properties it finds in the whole event.
        for (size_t k = 0; k < GetParam().counts.size(); ++k)
            EXPECT_EQ(icalcomponent_count_properties(whole, CLeftOut::kKinds[k]),
                      GetParam().counts[k])
                << CLeftOut::kNames[k];
        // This component never goes through Dump(), so it is freed here.
        icalcomponent_free(whole);
    }
    std::string line;
    CLeftOut leftOut;
    // The full text read with leaving out must equal libical's reading of the text without those
    // lines. For an empty `left` both sides get the same text.
    EXPECT_EQ(Dump(ParseComponent(text.data(), 0, qsizetype(text.size()), line, &leftOut)),
              Dump(icalparser_parse_string(event(rest).c_str())));
    // Checked for the near misses too, where all three counts must stay zero: a line that is kept
    // must not be counted as well.
    EXPECT_EQ(leftOut.counts, GetParam().counts);
}

INSTANTIATE_TEST_SUITE_P(LeftOut, ICalendarLeftOutTest, ::testing::ValuesIn(kLeftOutCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ICalendarBatchesTest : public ::testing::TestWithParam<int> {};

// Every batch once, on the threads there are, each parse on its own parser: the components of
// a batch are those of its spans.
TEST_P(ICalendarBatchesTest, ParseEveryBatchOnceOnItsOwnThread) {
    // Counts the threads beside the caller, so thread numbers run from 0 to `workers` inclusive.
    const int workers = GetParam();
    // 1940 events in all. 97 divides evenly by neither 3 nor 4, so the batches cannot be shared
    // out equally.
    constexpr size_t kBatches = 97, kPerBatch = 20;
    std::string text;
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    for (size_t i = 0; i < kBatches * kPerBatch; ++i) {
        // Spans are offsets, not pointers, because the text may move in memory while it grows.
        const qsizetype begin = qsizetype(text.size());
        text += "BEGIN:VEVENT\r\nSUMMARY:Event " + std::to_string(i) + "\r\nEND:VEVENT\r\n";
        spans.emplace_back(begin, qsizetype(text.size()));
    }
    // -1 marks a batch that never ran. Each batch writes only its own elements, so the threads
    // need no lock here.
    std::vector<int> runs(kBatches, 0), threadOf(kBatches, -1);
    std::vector<std::string> summaries(spans.size());
    // One buffer for each thread number, the caller's included, as parses running at the same time
    // must not share one.
    std::vector<std::string> lines(size_t(workers) + 1);
    ForEachBatch(kBatches, workers, [&](size_t batch, int thread) {
        ++runs[batch];
        threadOf[batch] = thread;
        // Batch 3, for example, covers events 60 to 79.
        for (size_t i = batch * kPerBatch; i < (batch + 1) * kPerBatch; ++i) {
            icalcomponent* c =
                ParseComponent(text.data(), spans[i].first, spans[i].second, lines[size_t(thread)]);
            // The summary belongs to the component, so it is copied before the component is freed.
            // A missing one becomes an empty string and fails the comparison below.
            summaries[i] = c && icalcomponent_get_summary(c) ? icalcomponent_get_summary(c) : "";
            icalcomponent_free(c);
        }
    });
    for (size_t b = 0; b < kBatches; ++b) {
        EXPECT_EQ(runs[b], 1) << b;
        EXPECT_GE(threadOf[b], 0);
        EXPECT_LE(threadOf[b], workers);
    }
    // Stops at the first wrong summary, as one shifted span could otherwise report hundreds.
    for (size_t i = 0; i < spans.size(); ++i)
        ASSERT_EQ(summaries[i], "Event " + std::to_string(i));
}

// No worker, one and several: the first makes the caller do all the work.
INSTANTIATE_TEST_SUITE_P(Workers, ICalendarBatchesTest, ::testing::Values(0, 1, 3),
                         [](const auto& info) { return std::to_string(info.param) + "Workers"; });

TEST(ICalendarBatchesWithoutWorkersTest, RunInOrderOnTheCaller) {
    std::vector<size_t> order;
    // Without workers the calls must come one after another on thread number 0, so the plain
    // push_back is enough and the order can be checked exactly.
    ForEachBatch(5, 0, [&](size_t batch, int thread) {
        EXPECT_EQ(thread, 0);
        order.push_back(batch);
    });
    EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4}));
}

} // namespace
