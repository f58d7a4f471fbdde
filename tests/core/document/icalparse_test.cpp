// The iCalendar reader's own line splitting must give libical's parser exactly the lines that
// libical's reader gives it, and the parse on several threads the components in file order.
#include "document/icalparse_p.h"

#include <QByteArray>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <cstdlib>
#include <string>

using namespace ical;

namespace {

// The whole of a parse as text: every property, parameter and error that libical made.
std::string Dump(icalcomponent* c) {
    if (!c)
        return "(none)";
    char* s = icalcomponent_as_ical_string_r(c);
    std::string text = s ? s : "";
    std::free(s);
    icalcomponent_free(c);
    return text;
}

struct LineCase {
    const char* name;
    const char* text;
};

class ICalendarLinesTest : public ::testing::TestWithParam<LineCase> {};

const std::string kLong(200, 'x');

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
    EXPECT_EQ(Dump(ParseComponent(text.data(), 0, qsizetype(text.size()), line)),
              Dump(icalparser_parse_string(text.c_str())));
}

// Lines around the length of libical's reading buffer (80 bytes): folded or not, with either
// line end.
TEST(ICalendarLongLinesTest, GiveWhatLibicalsReaderGives) {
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
    for (size_t length = 70; length <= 170; ++length)
        for (const char* end : {"\r\n", "\n"})
            for (const char* fold : {"", " ", "\t"}) {
                const std::string value = kLong.substr(0, length);
                std::string text = std::string("BEGIN:VEVENT") + end + "SUMMARY:" + value + end;
                if (*fold)
                    text += fold + value + end;
                text += std::string("END:VEVENT") + end;
                std::string line;
                EXPECT_EQ(Dump(ParseComponent(text.data(), 0, qsizetype(text.size()), line)),
                          Dump(icalparser_parse_string(text.c_str())))
                    << length << " bytes, fold '" << fold << "'";
            }
}

INSTANTIATE_TEST_SUITE_P(Lines, ICalendarLinesTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A text of `count` events, and where each one is.
QByteArray Events(int count, std::vector<CComponentStream::CSpan>& spans) {
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        const qsizetype begin = text.size();
        text += "BEGIN:VEVENT\r\nUID:" + QByteArray::number(i) + "\r\nSUMMARY:Event " +
                QByteArray::number(i) + "\r\nEND:VEVENT\r\n";
        spans.push_back({begin, text.size()});
    }
    return text;
}

class ICalendarStreamTest : public ::testing::TestWithParam<int> {};

TEST_P(ICalendarStreamTest, GivesEveryComponentInOrder) {
    std::vector<CComponentStream::CSpan> spans;
    const QByteArray text = Events(2000, spans);
    CComponentStream stream(text.constData(), spans, GetParam());
    for (size_t i = 0; i < spans.size(); ++i) {
        icalcomponent* c = stream.Take(i);
        ASSERT_NE(c, nullptr) << i;
        ASSERT_EQ(std::string(icalcomponent_get_summary(c)), "Event " + std::to_string(i));
    }
}

TEST_P(ICalendarStreamTest, CanBeLeftHalfRead) {
    std::vector<CComponentStream::CSpan> spans;
    const QByteArray text = Events(3000, spans);
    CComponentStream stream(text.constData(), spans, GetParam());
    for (size_t i = 0; i < 700; ++i)
        ASSERT_NE(stream.Take(i), nullptr);
    // What was parsed ahead is freed with the stream (the sanitizer build sees any leak).
}

INSTANTIATE_TEST_SUITE_P(Workers, ICalendarStreamTest, ::testing::Values(0, 1, 3),
                         [](const auto& info) { return std::to_string(info.param) + "Workers"; });

} // namespace
