/*
 * Follows a recurrence from its 16-bit rule word to the items it puts in a list.
 * CRecurrenceRule::Decode splits the word into fields, OccurrenceDays turns word and range into
 * days, and GenerateOccurrences copies a template item onto each of those days. The copies share
 * the template's m_CreationDateTime, and MarkChain, DeleteChain and Detach find or leave a chain
 * by that key. The words are built here with separate shifts, so Encode and Decode are not checked
 * against themselves. The fixtures put their own user interface and log into the shared
 * application object, and TearDown has to take them out again.
 */
#include "model/recurrence.h"

#include "document/tododoc.h"
#include "model/todoitem.h"
#include "testenv.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

// Local noon is far enough from midnight that a shift of one hour at a daylight saving change
// cannot move a stamp to a neighbouring day.
CTimeStamp Noon(int y, int m, int d) {
    return CTimeStamp(y, m, d, 12, 0, 0);
}
CTimeInterval Hm(int h, int mi) {
    return CTimeInterval(0, h, mi, 0);
}
// These are days of 86,400 seconds, not calendar days, so adding them across a clock change moves
// the local hour.
CTimeInterval Days(int n) {
    return CTimeInterval(n, 0, 0, 0);
}
QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Days as year·10000 + month·100 + day, the form the tables below use.
std::vector<int32_t> DayKeys(const std::vector<CTimeStamp>& days) {
    // Comparing keys instead of stamps leaves the hour out; tests that care about the hour check
    // it separately.
    std::vector<int32_t> keys;
    for (CTimeStamp d : days)
        keys.push_back(LocalDayKey(d));
    return keys;
}
// Takes the key apart again: 20270104 / 10000 is 2027, 20270104 / 100 % 100 is 1, and 20270104 %
// 100 is 4, which gives 4 January 2027 at 12:00.
CTimeStamp NoonOfKey(int32_t key) {
    return Noon(key / 10000, key / 100 % 100, key % 100);
}

// Rule words, built from their fields.
uint16_t DailyWord(unsigned n) {
    // The count starts at bit 5, so 3 gives 0x0060. The largest count is 511 (0x3FE0); 512 would
    // set bit 14 and turn the word into a weekly one.
    return uint16_t(n << 5);
}
// Bit k stands for weekday k, with Sunday as 0. The rule's `weekdays` field uses this order, while
// the word itself stores the days the other way round.
enum : unsigned { SUN = 1, MON = 2, TUE = 4, WED = 8, THU = 16, FRI = 32, SAT = 64 };
uint16_t WeeklyWord(unsigned n, unsigned weekdays) {
    unsigned w = 0x4000 | n << 8;
    // The mask is mirrored: Sunday goes to 0x80 and Saturday to 0x02, and bit 0 stays free.
    // Monday, Wednesday and Friday become 0x40, 0x10 and 0x04, so with a count of 2 the word is
    // 0x4254.
    for (unsigned k = 0; k < 7; ++k)
        if (weekdays & (1u << k))
            w |= 0x80u >> k;
    return uint16_t(w);
}
// The day has bits 8 to 12 and the count bits 4 to 7: day 15 every 2 months is 0x8000 + 0x0F00 +
// 0x0020 = 0x8F20. Even day 31 leaves bit 13 clear, and that bit tells this form from the ordinal
// one.
uint16_t MonthlyDayWord(unsigned day, unsigned n) {
    return uint16_t(0x8000 | day << 8 | n << 4);
}
// The ordinal counts from 0, and 4 means the last. The last Friday of every month is 0xA000 +
// 0x1000 + 0x0280 + 0x0008 = 0xB288.
uint16_t MonthlyOrdinalWord(unsigned ordinal, unsigned weekday, unsigned n) {
    return uint16_t(0xA000 | ordinal << 10 | weekday << 7 | n << 3);
}
// The month counts from 0 here, unlike in Noon. 29 February has index 1: 0xC000 + 0x0200 + 0x01D0
// = 0xC3D0. A yearly word has no room for a count.
uint16_t YearlyDateWord(unsigned monthIndex, unsigned day) {
    return uint16_t(0xC000 | monthIndex << 9 | day << 4);
}
// The same layout as the monthly ordinal word, with the month index in place of the count: the
// second Tuesday of March is ordinal 1, weekday 2, index 2, which gives 0xE510.
uint16_t YearlyOrdinalWord(unsigned ordinal, unsigned weekday, unsigned monthIndex) {
    return uint16_t(0xE000 | ordinal << 10 | weekday << 7 | monthIndex << 3);
}

// ---- The rule word ----

CRecurrenceRule Rule(CRecurrenceRule::Frequency f, bool onWeekday, unsigned count,
                     unsigned weekdays, unsigned day, unsigned ordinal, unsigned weekday,
                     unsigned month) {
    // Every field gets a value, also those that the frequency does not use. Equality with a
    // decoded rule therefore demands that Decode leaves the unused fields at 0.
    CRecurrenceRule r;
    r.frequency = f;
    r.onWeekday = onWeekday;
    r.count = count;
    r.weekdays = weekdays;
    r.day = day;
    r.ordinal = ordinal;
    r.weekday = weekday;
    r.month = month;
    return r;
}

TEST(RecurrenceRuleWord, DecodesEveryFrequencyAndVariantBitForBit) {
    using R = CRecurrenceRule;
    // The words include the largest value of several fields, since a mask one bit too narrow shows
    // only there: 300 << 5 is 0x2580, and without bit 13 the count would read as 44.
    const struct {
        uint16_t word;
        uint16_t unlisted; // bits of this form that are not fields
        CRecurrenceRule fields;
    } cases[] = {
        {0x0060, 0x001F, Rule(R::Daily, false, 3, 0, 0, 0, 0, 0)},
        {0x2580, 0x001F, Rule(R::Daily, false, 300, 0, 0, 0, 0, 0)}, // bit 13 is part of the count
        {0x3FE0, 0x001F, Rule(R::Daily, false, 511, 0, 0, 0, 0, 0)},
        {0x4254, 0x0001, Rule(R::Weekly, false, 2, MON | WED | FRI, 0, 0, 0, 0)},
        {0x4182, 0x0001, Rule(R::Weekly, false, 1, SUN | SAT, 0, 0, 0, 0)},
        {0x7FFE, 0x0001,
         Rule(R::Weekly, false, 63, 0x7F, 0, 0, 0, 0)}, // bit 13 is part of the count
        {0x8F20, 0x000F, Rule(R::Monthly, false, 2, 0, 15, 0, 0, 0)},
        {0x9F10, 0x000F, Rule(R::Monthly, false, 1, 0, 31, 0, 0, 0)},
        {0x8CC0, 0x000F, Rule(R::Monthly, false, 12, 0, 12, 0, 0, 0)},
        {0xB288, 0x0007, Rule(R::Monthly, true, 1, 0, 0, 4, 5, 0)},   // the last Friday
        {0xA0E0, 0x0007, Rule(R::Monthly, true, 12, 0, 0, 0, 1, 0)},  // the first Monday
        {0xC3D0, 0x000F, Rule(R::Yearly, false, 0, 0, 29, 0, 0, 1)},  // 29 February
        {0xD7F0, 0x000F, Rule(R::Yearly, false, 0, 0, 31, 0, 0, 11)}, // 31 December
        {0xE510, 0x0007, Rule(R::Yearly, true, 0, 0, 0, 1, 2, 2)},    // second Tuesday of March
        {0xF358, 0x0007, Rule(R::Yearly, true, 0, 0, 0, 4, 6, 11)},   // last Saturday of December
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "word 0x" << std::hex << c.word);
        const CRecurrenceRule decoded = CRecurrenceRule::Decode(c.word);
        // The rule is checked in both directions and as a round trip, so an error that Decode and
        // Encode have in common cannot cancel itself out.
        EXPECT_EQ(decoded, c.fields);
        EXPECT_EQ(decoded.Encode(), c.word);
        EXPECT_EQ(c.fields.Encode(), c.word);
        // Bits outside the fields are read past and never written.
        EXPECT_EQ(CRecurrenceRule::Decode(uint16_t(c.word | c.unlisted)), c.fields);
        // Free bits are lost on the way through the fields: 0x0060 with its five free bits set is
        // 0x007F, still decodes to a count of 3, and encodes back to 0x0060.
        EXPECT_EQ(CRecurrenceRule::Decode(uint16_t(c.word | c.unlisted)).Encode(), c.word);
    }
}

// A value too wide for its field must not spill into its neighbours. 515 loses bit 9 and becomes
// 3, and day 37 becomes 37 - 32 = 5. The rows also fill fields foreign to the frequency, such as a
// month in a daily rule, and these must leave no trace in the word.
TEST(RecurrenceRuleWord, EncodingCutsEachFieldToItsWidth) {
    using R = CRecurrenceRule;
    const struct {
        CRecurrenceRule fields;
        uint16_t word;
    } cases[] = {
        {Rule(R::Daily, false, 512 + 3, 0, 31, 4, 6, 11), 0x0060},
        {Rule(R::Weekly, false, 64 + 2, 0x80 | MON, 31, 4, 6, 11), 0x4240},
        {Rule(R::Monthly, false, 16 + 1, 0, 32 + 5, 4, 6, 11), 0x8510},
        {Rule(R::Monthly, true, 16 + 1, 0x7F, 31, 8 + 4, 8 + 5, 11), 0xB288},
        {Rule(R::Yearly, false, 3, 0x7F, 32 + 29, 4, 6, 16 + 1), 0xC3D0},
        {Rule(R::Yearly, true, 3, 0x7F, 31, 8 + 1, 8 + 2, 16 + 2), 0xE510},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.fields.Encode(), c.word) << std::hex << c.word;
}

// The fields are wider than their valid values: three bits hold ordinals up to 7 and four bits
// month indexes up to 15. CanExpand rejects the surplus values, and also a count of 0, a weekly
// rule without a weekday and day 0.
TEST(RecurrenceRuleWord, OnlyRulesTheEditorWritesCanExpand) {
    const struct {
        const char* name;
        uint16_t word;
        bool expands;
    } cases[] = {
        {"daily every day", DailyWord(1), true},
        {"daily count 0", DailyWord(0), false},
        {"weekly every week on Monday", WeeklyWord(1, MON), true},
        {"weekly count 0", WeeklyWord(0, MON), false},
        {"weekly without a weekday", WeeklyWord(1, 0), false},
        {"monthly on day 1", MonthlyDayWord(1, 1), true},
        {"monthly count 0", MonthlyDayWord(15, 0), false},
        {"monthly on day 0", MonthlyDayWord(0, 1), false},
        {"monthly on the last Saturday", MonthlyOrdinalWord(4, 6, 1), true},
        {"monthly on the last weekday, count 0", MonthlyOrdinalWord(4, 6, 0), false},
        {"monthly ordinal 5", MonthlyOrdinalWord(5, 1, 1), false},
        {"monthly ordinal 7", MonthlyOrdinalWord(7, 1, 1), false},
        {"monthly weekday 7", MonthlyOrdinalWord(0, 7, 1), false},
        {"yearly on 31 December", YearlyDateWord(11, 31), true},
        {"yearly month index 12", YearlyDateWord(12, 1), false},
        {"yearly month index 15", YearlyDateWord(15, 1), false},
        {"yearly on day 0", YearlyDateWord(0, 0), false},
        {"yearly on the first Sunday of January", YearlyOrdinalWord(0, 0, 0), true},
        {"yearly ordinal 6", YearlyOrdinalWord(6, 0, 0), false},
        {"yearly weekday 7", YearlyOrdinalWord(0, 7, 0), false},
        {"yearly ordinal weekday of month index 13", YearlyOrdinalWord(1, 2, 13), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRecurrenceRule::Decode(c.word).CanExpand(), c.expands) << c.name;
}

// ---- Occurrence days ----

TEST(RecurrenceDays, OrdinalWeekdayOfAMonth) {
    // These are weekday numbers, not the mask bits above: Friday is 5 here and 32 there.
    enum { SUNDAY = 0, MONDAY, TUESDAY, WEDNESDAY, THURSDAY, FRIDAY, SATURDAY };
    // January 2027 begins on a Friday, so its Fridays are 1, 8, 15, 22 and 29: ordinal 3 gives 22
    // and ordinal 4 the fifth, 29. In February they are 5, 12, 19 and 26, and since 33 is past the
    // month's end, ordinal 4 falls back to 26. The result 0 means that there is no such day, as
    // for ordinal 5, weekday 7 or month 13.
    const struct {
        const char* name;
        int year, month;
        unsigned ordinal, weekday;
        int day;
    } cases[] = {
        {"first Friday, the month's first day", 2027, 1, 0, FRIDAY, 1},
        {"fourth Friday of a five-Friday month", 2027, 1, 3, FRIDAY, 22},
        {"last Friday of a five-Friday month is the fifth", 2027, 1, 4, FRIDAY, 29},
        {"last Friday of a four-Friday month is the fourth", 2027, 2, 4, FRIDAY, 26},
        {"last Friday of a four-Friday month on its last day", 2025, 2, 4, FRIDAY, 28},
        {"last Friday of a five-Friday month on its last day (30)", 2027, 4, 4, FRIDAY, 30},
        {"last Friday of a five-Friday month on its last day (31)", 2027, 12, 4, FRIDAY, 31},
        {"last Sunday of a leap February with five", 2032, 2, 4, SUNDAY, 29},
        {"second Tuesday", 2027, 3, 1, TUESDAY, 9},
        {"third Wednesday", 2028, 3, 2, WEDNESDAY, 15},
        {"first Saturday, late in the first week", 2027, 1, 0, SATURDAY, 2},
        {"first Thursday, the first week's last day", 2027, 1, 0, THURSDAY, 7},
        {"ordinal above Last", 2027, 1, 5, FRIDAY, 0},
        {"weekday above Saturday", 2027, 1, 0, 7, 0},
        {"month 13", 2027, 13, 0, FRIDAY, 0},
        {"month 0", 2027, 0, 0, FRIDAY, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrdinalWeekdayOfMonth(c.year, c.month, c.ordinal, c.weekday), c.day) << c.name;
}

// `start` and `end` are both part of the range: a day that falls on either of them belongs to the
// result.
struct DaysCase {
    const char* name;
    uint16_t word;
    int32_t start, end; // day keys
    std::vector<int32_t> days;
};

// Runs one row: the days must match in number and order, and then the hour of each is checked
// according to how its kind of rule steps.
void CheckDays(const DaysCase& c) {
    SCOPED_TRACE(c.name);
    const CTimeStamp start = NoonOfKey(c.start);
    const std::vector<CTimeStamp> days = OccurrenceDays(c.word, start, NoonOfKey(c.end));
    EXPECT_EQ(DayKeys(days), c.days);
    const auto frequency = CRecurrenceRule::Decode(c.word).frequency;
    for (CTimeStamp d : days) {
        // Daily and weekly rules add whole days of seconds to the start, so each distance is a
        // multiple of 86,400 whatever the local hour. Monthly and yearly days are built from the
        // calendar and must lie exactly at noon.
        if (frequency == CRecurrenceRule::Daily || frequency == CRecurrenceRule::Weekly)
            EXPECT_EQ((d - start).GetTotalSeconds() % 86400, 0) << LocalDayKey(d);
        else
            EXPECT_EQ(d, NoonOfKey(LocalDayKey(d)));
    }
}

TEST(RecurrenceDays, DailyAndWeeklyRules) {
    // With an interval of 2 weeks from Wednesday, 6 January, the first run is 6 to 12 January and
    // holds Monday the 11th. The run from the 13th is skipped, and the one from the 20th gives the
    // 25th. Every 365 days from 1 January 2028 reaches 31 December, because 2028 has 366 days.
    const DaysCase cases[] = {
        {"every 3 days from the 1st to the 10th",
         DailyWord(3),
         20270101,
         20270110,
         {20270101, 20270104, 20270107, 20270110}},
        {"every 3 days, the end between two days",
         DailyWord(3),
         20270101,
         20270109,
         {20270101, 20270104, 20270107}},
        {"every day across a month's end",
         DailyWord(1),
         20270130,
         20270202,
         {20270130, 20270131, 20270201, 20270202}},
        {"every day, start and end the same day", DailyWord(1), 20270301, 20270301, {20270301}},
        {"every 365 days", DailyWord(365), 20270101, 20290101, {20270101, 20280101, 20281231}},
        {"every day, the end before the start", DailyWord(1), 20270110, 20270109, {}},
        {"every 2 weeks on Monday from a Monday",
         WeeklyWord(2, MON),
         20270104,
         20270301,
         {20270104, 20270118, 20270201, 20270215, 20270301}},
        // Runs of seven days from the start, not calendar weeks: Wednesday to Tuesday.
        {"every 2 weeks on Monday from a Wednesday",
         WeeklyWord(2, MON),
         20270106,
         20270208,
         {20270111, 20270125, 20270208}},
        {"every week on Saturday and Sunday",
         WeeklyWord(1, SAT | SUN),
         20270101,
         20270117,
         {20270102, 20270103, 20270109, 20270110, 20270116, 20270117}},
        {"every 3 weeks on Monday, Wednesday, Friday",
         WeeklyWord(3, MON | WED | FRI),
         20270104,
         20270205,
         {20270104, 20270106, 20270108, 20270125, 20270127, 20270129}},
        {"every week on Friday, the end the day before",
         WeeklyWord(1, FRI),
         20270101,
         20270114,
         {20270101, 20270108}},
        {"every week on Friday, none in range", WeeklyWord(1, FRI), 20270102, 20270107, {}},
    };
    for (const DaysCase& c : cases)
        CheckDays(c);
}

TEST(RecurrenceDays, MonthlyAndYearlyRules) {
    // A day that the month lacks becomes its last one: 31 gives 28 February and 30 April, and the
    // next month returns to 31. The start chooses only the month or year of the first day, so day
    // 5 from 20 January still gives 5 January, before the start. The end does cut days off. Month
    // steps carry into the year: October 2027 plus 5 is March 2028.
    const DaysCase cases[] = {
        {"monthly on day 31 from 15 January to 30 April",
         MonthlyDayWord(31, 1),
         20270115,
         20270430,
         {20270131, 20270228, 20270331, 20270430}},
        {"monthly on day 31 in a leap year",
         MonthlyDayWord(31, 1),
         20280201,
         20280331,
         {20280229, 20280331}},
        {"monthly on day 5 with the start on the 20th",
         MonthlyDayWord(5, 1),
         20270120,
         20270310,
         {20270105, 20270205, 20270305}},
        {"every 2 months across the year's end",
         MonthlyDayWord(10, 2),
         20271101,
         20280401,
         {20271110, 20280110, 20280310}},
        {"every 12 months",
         MonthlyDayWord(1, 12),
         20270501,
         20290501,
         {20270501, 20280501, 20290501}},
        {"every 5 months, more than a year's months stepped over",
         MonthlyDayWord(1, 5),
         20271001,
         20290101,
         {20271001, 20280301, 20280801, 20290101}},
        // Counts above 12 are never written, but the word holds them: months stay within the year.
        {"every 15 months on day 31",
         MonthlyDayWord(31, 15),
         20271101,
         20290501,
         {20271130, 20290228}},
        {"monthly on day 5, the end before the 5th of the start month",
         MonthlyDayWord(5, 1),
         20270101,
         20270104,
         {}},
        {"the last Friday of every month",
         MonthlyOrdinalWord(4, 5, 1),
         20270101,
         20270430,
         {20270129, 20270226, 20270326, 20270430}},
        {"the last Friday, a four-Friday month ending on a Friday",
         MonthlyOrdinalWord(4, 5, 1),
         20250201,
         20250331,
         {20250228, 20250328}},
        {"the second Tuesday of every 3 months",
         MonthlyOrdinalWord(1, 2, 3),
         20270301,
         20271231,
         {20270309, 20270608, 20270914, 20271214}},
        {"yearly on 29 February",
         YearlyDateWord(1, 29),
         20270101,
         20301231,
         {20270228, 20280229, 20290228, 20300228}},
        {"yearly, the first in the start year before the start",
         YearlyDateWord(0, 10),
         20270601,
         20290110,
         {20270110, 20280110, 20290110}},
        {"yearly on 31 December", YearlyDateWord(11, 31), 20271231, 20281230, {20271231}},
        {"yearly on the second Tuesday of March",
         YearlyOrdinalWord(1, 2, 2),
         20270101,
         20291231,
         {20270309, 20280314, 20290313}},
        {"yearly on the last Friday of April",
         YearlyOrdinalWord(4, 5, 3),
         20270101,
         20281231,
         {20270430, 20280428}},
        {"yearly, the end before the first", YearlyDateWord(2, 10), 20270101, 20270301, {}},
    };
    for (const DaysCase& c : cases)
        CheckDays(c);
}

// Berlin switches to summer time on 28 March 2027 and back on 31 October 2027.
TEST(RecurrenceDays, WholeDaysOfSecondsAcrossDaylightSaving) {
    // The hour shows that days are steps of 86,400 seconds. From 27 March 12:00 one step ends on
    // 28 March at 13:00, because the night loses an hour; from 30 October 12:00 it ends at 11:00.
    const struct {
        const char* name;
        uint16_t word;
        int32_t start, end;
        std::vector<int32_t> days;
        std::vector<int> hours;
    } cases[] = {
        {"daily into summer time",
         DailyWord(1),
         20270326,
         20270331,
         {20270326, 20270327, 20270328, 20270329, 20270330, 20270331},
         {12, 12, 13, 13, 13, 13}},
        {"daily into winter time",
         DailyWord(1),
         20271029,
         20271102,
         {20271029, 20271030, 20271031, 20271101, 20271102},
         {12, 12, 11, 11, 11}},
        {"weekends into summer time",
         WeeklyWord(1, SAT | SUN),
         20270320,
         20270404,
         {20270320, 20270321, 20270327, 20270328, 20270403, 20270404},
         {12, 12, 12, 13, 13, 13}},
        {"daily over a whole summer",
         DailyWord(100),
         20270301,
         20271231,
         {20270301, 20270609, 20270917, 20271226},
         {12, 13, 13, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CTimeStamp> days =
            OccurrenceDays(c.word, NoonOfKey(c.start), NoonOfKey(c.end));
        EXPECT_EQ(DayKeys(days), c.days);
        std::vector<int> hours;
        for (CTimeStamp d : days)
            hours.push_back(d.GetHour());
        // The hour depends on the clock offset at the day compared with that at the start, so the
        // shift does not add up: over a whole summer it goes 12, 13, 13 and back to 12.
        EXPECT_EQ(hours, c.hours);
    }
}

TEST(RecurrenceDays, RulesTheEditorNeverWritesGiveNoDayAndEnd) {
    // Some words have one bad field and others several at once, so that a valid value in one field
    // does not make up for an invalid one in another.
    const uint16_t words[] = {
        DailyWord(0),
        WeeklyWord(0, MON | FRI),
        WeeklyWord(0, 0),
        WeeklyWord(1, 0),
        MonthlyDayWord(15, 0),
        MonthlyDayWord(0, 1),
        MonthlyOrdinalWord(2, 3, 0),
        MonthlyOrdinalWord(5, 3, 1),
        MonthlyOrdinalWord(7, 7, 15),
        MonthlyOrdinalWord(0, 7, 1),
        YearlyDateWord(12, 1),
        YearlyDateWord(15, 31),
        YearlyDateWord(3, 0),
        YearlyOrdinalWord(5, 0, 0),
        YearlyOrdinalWord(0, 7, 0),
        YearlyOrdinalWord(0, 0, 12),
        YearlyOrdinalWord(7, 7, 15),
    };
    // The range is as wide as positive 32-bit stamps allow. A rule that does not advance, such as
    // one with a count of 0, would never reach the end by stepping, so it has to be turned away
    // before the first step.
    for (uint16_t word : words)
        EXPECT_TRUE(OccurrenceDays(word, CTimeStamp(1), CTimeStamp(INT32_MAX)).empty())
            << std::hex << word;
}

// The last day that stored dates hold at 12:00 in Berlin is 18 January 2038; adding days of
// seconds beyond it would wrap to 1901.
TEST(RecurrenceDays, RangesUpToTheLastStoredDateEnd) {
    // INT32_MAX falls early on 19 January 2038, before that day's noon. Monthly on day 18
    // therefore still gets its January day, while day 19 stops in December. The last row covers
    // day 1 to day 24854 after 1 January 1970, hence 24854 days.
    const struct {
        const char* name;
        uint16_t word;
        CTimeStamp start;
        size_t count;
        int32_t first, last;
    } cases[] = {
        {"daily to the last stamp", DailyWord(1), Noon(2038, 1, 10), 9, 20380110, 20380118},
        {"every 2 days to the last stamp", DailyWord(2), Noon(2038, 1, 10), 5, 20380110, 20380118},
        {"weekly every day to the last stamp", WeeklyWord(1, 0x7F), Noon(2038, 1, 10), 9, 20380110,
         20380118},
        {"monthly on day 18", MonthlyDayWord(18, 1), Noon(2037, 11, 1), 3, 20371118, 20380118},
        {"monthly on day 19, past the last noon", MonthlyDayWord(19, 1), Noon(2037, 11, 1), 2,
         20371119, 20371219},
        {"monthly on the last Sunday", MonthlyOrdinalWord(4, 0, 1), Noon(2037, 12, 1), 1, 20371227,
         20371227},
        {"yearly on 1 January", YearlyDateWord(0, 1), Noon(2036, 6, 1), 3, 20360101, 20380101},
        {"yearly on the last day of February", YearlyDateWord(1, 31), Noon(2036, 6, 1), 2, 20360229,
         20370228},
        {"daily over every stored day", DailyWord(1), Noon(1970, 1, 2), 24854, 19700102, 20380118},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CTimeStamp> days = OccurrenceDays(c.word, c.start, CTimeStamp(INT32_MAX));
        // A fatal check, because front() and back() below must not be called on an empty vector.
        ASSERT_EQ(days.size(), c.count);
        EXPECT_EQ(LocalDayKey(days.front()), c.first);
        EXPECT_EQ(LocalDayKey(days.back()), c.last);
        // Each stamp must be later than the one before; a sum that wrapped to a negative value
        // would show up as a step backwards even if the count were right.
        for (size_t i = 1; i < days.size(); ++i)
            ASSERT_GT(days[i], days[i - 1]);
    }
}

// Zero stands for a date that is not set, and negative stamps are treated alike. One such end is
// enough for an empty result, even when the other end and the rule are valid.
TEST(RecurrenceDays, NoDayWithoutAStartOrAnEnd) {
    EXPECT_TRUE(OccurrenceDays(DailyWord(1), CTimeStamp(0), Noon(2027, 1, 10)).empty());
    EXPECT_TRUE(OccurrenceDays(DailyWord(1), CTimeStamp(-1), Noon(2027, 1, 10)).empty());
    EXPECT_TRUE(OccurrenceDays(MonthlyDayWord(1, 1), Noon(2027, 1, 1), CTimeStamp(0)).empty());
    EXPECT_TRUE(OccurrenceDays(YearlyDateWord(0, 1), Noon(2027, 1, 1), CTimeStamp(-5)).empty());
}

TEST(RecurrenceDays, TheRangeOfAnExpansion) {
    const CTimeStamp today = Noon(2026, 12, 18);
    // Each end is compared with today on its own. A start before today becomes today, and an end
    // before today becomes today plus 365 days, counted from today even when the start is later: a
    // start of 1 January 2027 still ends on 18 December 2027. A date of 0 is before today as well,
    // so unset dates need no case of their own.
    const struct {
        const char* name;
        CTimeStamp start, end;
        CTimeStamp wantStart, wantEnd;
    } cases[] = {
        {"both in the future", Noon(2027, 1, 1), Noon(2027, 2, 1), Noon(2027, 1, 1),
         Noon(2027, 2, 1)},
        {"start before today", Noon(2026, 12, 1), Noon(2027, 2, 1), today, Noon(2027, 2, 1)},
        {"start today", today, Noon(2027, 2, 1), today, Noon(2027, 2, 1)},
        {"end before today", Noon(2027, 1, 1), Noon(2026, 12, 17), Noon(2027, 1, 1),
         today + Days(365)},
        {"both before today", Noon(2026, 1, 1), Noon(2026, 2, 1), today, today + Days(365)},
        {"end today", today, today, today, today},
        {"no dates", CTimeStamp(0), CTimeStamp(0), today, today + Days(365)},
    };
    for (const auto& c : cases) {
        // AdjustRecurrenceRange changes both dates in place, so it works on copies of the constant
        // row.
        CTimeStamp start = c.start, end = c.end;
        AdjustRecurrenceRange(today, start, end);
        EXPECT_EQ(start, c.wantStart) << c.name;
        EXPECT_EQ(end, c.wantEnd) << c.name;
    }
    // Less than a year before the last stored stamp, the end is that stamp.
    CTimeStamp start(0), end(0);
    // 1 June 2037 plus 365 days would be in June 2038, beyond what a 32-bit stamp holds, so the
    // end is held at the largest value instead of wrapping.
    AdjustRecurrenceRange(Noon(2037, 6, 1), start, end);
    EXPECT_EQ(end, CTimeStamp(INT32_MAX));
}

// ---- The expansion and the chain ----

// Records the "please wait" window and the cursor.
class CWaitRecorder : public CRecordingUserInterface {
public:
    // The icon number goes into the text of the event, so a comparison of plain strings also
    // checks which icon was asked for.
    void OpenWaitWindow(const QString& text, unsigned iconId) override {
        events << QStringLiteral("open %1: ").arg(iconId) + text;
    }
    void SetWaitWindowText(const QString& text) override {
        events << QStringLiteral("text: ") + text;
    }
    void CloseWaitWindow() override { events << QStringLiteral("close"); }
    void SetWaitCursor(bool on) override {
        events << (on ? QStringLiteral("cursor on") : QStringLiteral("cursor off"));
    }
    // Window and cursor calls share one list, which keeps their order relative to each other and
    // not just the order within each kind.
    QStringList events;
};

// Today is Friday, 18 December 2026, 10:00 (Berlin).
class RecurrenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0);
        // A full copy of the shared preferences, written back in TearDown so that changes made
        // during a test do not reach the next one.
        saved = TestEnv::App().Preferences();
        logPath = TestEnv::TempDir() + QStringLiteral("/recurrence.log");
        // Opening with false starts the log empty. Tests open the same path again to drop the
        // lines written up to that point.
        ASSERT_TRUE(TestEnv::App().Log().Open(logPath, false));
        TestEnv::App().SetUserInterface(&ui);
    }
    void TearDown() override {
        // `ui` is a member of the fixture and is destroyed with it, so the application must be
        // pointed back at the lasting interface before that happens.
        TestEnv::App().SetUserInterface(&TestEnv::UI());
        TestEnv::App().Log().Close();
        TestEnv::App().Preferences() = saved;
    }

    QStringList LogLines() const { return TestEnv::LogLines(logPath); }

    // A template with a chain key of its own and every field that a copy must carry.
    static CToDoItem Template(uint16_t kind, uint16_t word, CTimeStamp start, CTimeStamp end) {
        CToDoItem t;
        t.m_wType = kind;
        t.m_DueDate = start;
        t.m_DueTime = Hm(9, 30);
        t.m_Duration = Hm(1, 0);
        // The reminder is off by default; the reminder test sets the flag, day and time itself.
        t.m_fRemind = 0;
        t.m_fRecurring = 1;
        t.m_RecurringLayout = word;
        t.m_StartRecurringDate = start;
        t.m_EndRecurringDate = end;
        // The chain key. It is unrelated to the due dates and to the small keys given to other
        // items, so a search by key finds only this chain.
        t.m_CreationDateTime = CTimeStamp(1'700'000'000);
        // Deliberately not 0: an occurrence must start with an empty status, and that can be seen
        // only if the template has something that must not be copied.
        t.m_Status = STATUS_DONE | STATUS_OVERDUE;
        t.m_wPriority = 3;
        t.m_szDescription = Utf8("Water the plants");
        t.m_szDetails = Utf8("The ones on the balcony");
        t.m_Keywords << Utf8("Home");
        return t;
    }

    // The items of `list` that belong to the chain of `key`, in list order.
    static std::vector<CToDoItem*> Chain(const CToDoDoc& list, CTimeStamp key) {
        // The pointers refer to items that stay in the list, so they are good only as long as
        // those items are not removed.
        std::vector<CToDoItem*> out;
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i)->m_CreationDateTime == key)
                out.push_back(list.GetItem(i));
        return out;
    }

    static std::unique_ptr<CToDoItem> Other(CTimeStamp day, CTimeStamp key) {
        // The item is handed over as a unique_ptr because AddItem takes it that way. Its key
        // decides whether it counts as part of a chain, so callers pass one that no template uses,
        // unless the clash is the point.
        auto item = std::make_unique<CToDoItem>();
        item->m_DueDate = day;
        item->m_CreationDateTime = key;
        item->m_wPriority = 0;
        item->m_szDescription = Utf8("Something else");
        return item;
    }

    // The number is the count of occurrences made so far; the window opens with 0 and is updated
    // after that.
    static QString WaitText(int n) {
        return Utf8("Please wait...\nCalculated %1 Recurring Items.").arg(n);
    }

    CWaitRecorder ui;
    CPreferences saved;
    QString logPath;
};

TEST_F(RecurrenceTest, EachOccurrenceIsACopyOnItsDayWithTheNextChainNumber) {
    const struct {
        const char* name;
        uint16_t kind;
        // The number that the template itself carries. Occurrences continue from it, so 7 leads to
        // 8, 9, 10 and 11, and 0 leads to 1 up to 4.
        uint16_t chainId;
        unsigned icon;
        std::vector<uint16_t> chainIds;
    } cases[] = {
        {"ToDo Item, chain number 0", ITEM_TODO, 0, 2003, {1, 2, 3, 4}},
        {"Appointment, chain number 7", ITEM_APPOINTMENT, 7, 2004, {8, 9, 10, 11}},
        {"Application", ITEM_APPLICATION, 0, 2005, {1, 2, 3, 4}},
        {"Reminder", ITEM_REMINDER, 0, 2006, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.events.clear();
        // Each row needs a fresh log and an empty event list, because the expected values below
        // are the complete contents and not just the last entries.
        ASSERT_TRUE(TestEnv::App().Log().Open(logPath, false));
        CToDoDoc list;
        CToDoItem t = Template(c.kind, DailyWord(3), Noon(2027, 1, 1), Noon(2027, 1, 10));
        t.m_wChainID = c.chainId;

        // Every 3 days from the 1st to the 10th gives the 1st, 4th, 7th and 10th, the end
        // included. The count is fatal, since the checks below index the list by it.
        ASSERT_EQ(t.GenerateOccurrences(list), 4);
        ASSERT_EQ(list.GetCount(), 4);
        std::vector<int32_t> days;
        std::vector<uint16_t> chainIds;
        for (int i = 0; i < list.GetCount(); ++i) {
            const CToDoItem& occ = *list.GetItem(i);
            days.push_back(LocalDayKey(occ.m_DueDate));
            chainIds.push_back(occ.m_wChainID);
            EXPECT_EQ(occ.m_DueDate, NoonOfKey(days.back()));
            EXPECT_EQ(occ.m_DueTime, Hm(9, 30));
            EXPECT_EQ(occ.m_CreationDateTime, t.m_CreationDateTime);
            // The status is one of the few fields not taken over: the template is done and
            // overdue, the copy is neither. Its day, chain number and document are its own too.
            EXPECT_EQ(occ.m_Status, 0);
            EXPECT_EQ(occ.m_pDoc, &list);
            EXPECT_EQ(occ.m_wType, c.kind);
            EXPECT_EQ(occ.m_wPriority, 3);
            EXPECT_EQ(occ.m_Duration, Hm(1, 0));
            EXPECT_EQ(occ.m_fRecurring, 1);
            EXPECT_EQ(occ.m_RecurringLayout, DailyWord(3));
            // The copies carry the range of the whole rule, not their own day, so the rule can be
            // read back from each member of the chain.
            EXPECT_EQ(occ.m_StartRecurringDate, Noon(2027, 1, 1));
            EXPECT_EQ(occ.m_EndRecurringDate, Noon(2027, 1, 10));
            EXPECT_EQ(occ.m_szDescription, t.m_szDescription);
            EXPECT_EQ(occ.m_szDetails, t.m_szDetails);
            EXPECT_EQ(occ.m_Keywords, t.m_Keywords);
        }
        EXPECT_EQ(days, (std::vector<int32_t>{20270101, 20270104, 20270107, 20270110}));
        EXPECT_EQ(chainIds, c.chainIds);
        EXPECT_EQ(t.m_wChainID, c.chainId); // the template keeps its own number
        // The first new occurrence becomes the list's current item.
        EXPECT_EQ(list.GetCurrentItem(), list.GetItem(0));
        EXPECT_EQ(LogLines(), QStringList{Utf8("4 Recurring records added")});
        // The window opens before the cursor changes and closes after it is restored, as nested
        // pairs. In between comes one text for each occurrence, with the count already including
        // it.
        const QStringList expected = {
            QStringLiteral("open %1: ").arg(c.icon) + WaitText(0),
            Utf8("cursor on"),
            Utf8("text: ") + WaitText(1),
            Utf8("text: ") + WaitText(2),
            Utf8("text: ") + WaitText(3),
            Utf8("text: ") + WaitText(4),
            Utf8("cursor off"),
            Utf8("close"),
        };
        EXPECT_EQ(ui.events, expected);
    }
}

TEST_F(RecurrenceTest, TheRangeStartsNoEarlierThanTodayAndAPastEndIsAYearAhead) {
    const CTimeStamp today = Noon(2026, 12, 18);
    const struct {
        const char* name;
        CTimeStamp start, end;
        CTimeStamp wantStart, wantEnd;
        int count;
        int32_t first, last;
    } cases[] = {
        {"start before today", Noon(2026, 12, 1), Noon(2026, 12, 31), today, Noon(2026, 12, 31), 14,
         20261218, 20261231},
        {"end before today", Noon(2026, 12, 20), Noon(2026, 12, 10), Noon(2026, 12, 20),
         today + Days(365), 364, 20261220, 20271218},
        {"both before today", Noon(2026, 11, 1), Noon(2026, 12, 1), today, today + Days(365), 366,
         20261218, 20271218},
        {"both ahead", Noon(2027, 1, 1), Noon(2027, 1, 31), Noon(2027, 1, 1), Noon(2027, 1, 31), 31,
         20270101, 20270131},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CToDoDoc list;
        CToDoItem t = Template(ITEM_TODO, DailyWord(1), c.start, c.end);
        EXPECT_EQ(t.GenerateOccurrences(list), c.count);
        // The adjusted range is written back to the template, not just used for the calculation.
        EXPECT_EQ(t.m_StartRecurringDate, c.wantStart);
        EXPECT_EQ(t.m_EndRecurringDate, c.wantEnd);
        ASSERT_EQ(list.GetCount(), c.count);
        EXPECT_EQ(LocalDayKey(list.GetItem(0)->m_DueDate), c.first);
        EXPECT_EQ(LocalDayKey(list.GetItem(c.count - 1)->m_DueDate), c.last);
        // The copy has the adjusted end too, so the range must be settled before the copies are
        // made.
        EXPECT_EQ(list.GetItem(0)->m_EndRecurringDate, c.wantEnd);
    }
}

TEST_F(RecurrenceTest, AnExpansionWithoutADayAddsNothingAndMakesNothingCurrent) {
    const struct {
        const char* name;
        uint16_t word;
        CTimeStamp start, end;
    } cases[] = {
        {"yearly, the end before the first", YearlyDateWord(2, 10), Noon(2027, 1, 1),
         Noon(2027, 3, 1)},
        {"weekly, no chosen weekday in range", WeeklyWord(1, FRI), Noon(2027, 1, 2),
         Noon(2027, 1, 7)},
        {"monthly, the end before the day", MonthlyDayWord(20, 1), Noon(2027, 1, 1),
         Noon(2027, 1, 19)},
        // Rule words the editor never writes.
        {"daily count 0", DailyWord(0), Noon(2027, 1, 1), Noon(2037, 12, 31)},
        {"weekly count 0", WeeklyWord(0, MON), Noon(2027, 1, 1), Noon(2037, 12, 31)},
        {"monthly count 0", MonthlyDayWord(5, 0), Noon(2027, 1, 1), Noon(2037, 12, 31)},
        {"monthly ordinal 6", MonthlyOrdinalWord(6, 2, 1), Noon(2027, 1, 1), Noon(2037, 12, 31)},
        {"yearly month index 12", YearlyDateWord(12, 5), Noon(2027, 1, 1), Noon(2037, 12, 31)},
        {"yearly ordinal 5 of month index 14", YearlyOrdinalWord(5, 1, 14), Noon(2027, 1, 1),
         Noon(2037, 12, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.events.clear();
        ASSERT_TRUE(TestEnv::App().Log().Open(logPath, false));
        CToDoDoc list;
        list.AddItem(Other(Noon(2027, 1, 5), CTimeStamp(5)), false);
        auto current = Other(Noon(2027, 1, 6), CTimeStamp(6));
        // The raw pointer is taken before the item is moved into the list, because `current` is
        // empty afterwards.
        CToDoItem* currentItem = current.get();
        CToDoDoc listWithCurrent;
        listWithCurrent.AddItem(std::move(current), false);
        listWithCurrent.SetCurrentItem(currentItem);

        CToDoItem t = Template(ITEM_TODO, c.word, c.start, c.end);
        EXPECT_EQ(t.GenerateOccurrences(list), 0);
        EXPECT_EQ(list.GetCount(), 1);
        // Two lists are needed for this: one without a current item must stay without, and one
        // with a current item must keep it. A single list could show only one of the two.
        EXPECT_FALSE(list.HasCurrentItem());
        EXPECT_EQ(t.GenerateOccurrences(listWithCurrent), 0);
        EXPECT_EQ(listWithCurrent.GetCurrentItem(), currentItem);

        const QStringList zero = {Utf8("0 Recurring records added"),
                                  Utf8("0 Recurring records added")};
        EXPECT_EQ(LogLines(), zero);
        // Even with nothing to add, the window opens and closes and the cursor is set and
        // restored; only the count texts are absent. The log gets its line with 0 as well.
        const QStringList once = {Utf8("open 2003: ") + WaitText(0), Utf8("cursor on"),
                                  Utf8("cursor off"), Utf8("close")};
        EXPECT_EQ(ui.events, once + once);
    }
}

TEST_F(RecurrenceTest, TheReminderIsSetAgainRelativeToEachOccurrence) {
    // Weekly on Tuesdays from Tuesday 5 January 2027: the 5th, 12th and 19th.
    const uint16_t word = WeeklyWord(1, TUE);
    // What is kept is the distance in days to the due day, while the time of day stays as it is. A
    // reminder on the 3rd for the 5th is two days ahead, so the occurrence on the 12th is reminded
    // on the 10th. With the reminder on the 4th at 22:30 the distance is one day, which gives the
    // 4th, 11th and 18th.
    const struct {
        const char* name;
        uint16_t kind;
        int16_t remind;
        CTimeStamp remindDate;
        CTimeInterval remindTime;
        int16_t wantRemind;
        std::vector<int32_t> remindDays; // empty when the occurrences have no reminder
        CTimeInterval wantTime;
    } cases[] = {
        {"ToDo Item two days ahead",
         ITEM_TODO,
         1,
         Noon(2027, 1, 3),
         Hm(12, 0),
         1,
         {20270103, 20270110, 20270117},
         Hm(12, 0)},
        {"Appointment 30 minutes ahead",
         ITEM_APPOINTMENT,
         1,
         Noon(2027, 1, 5),
         Hm(9, 0),
         1,
         {20270105, 20270112, 20270119},
         Hm(9, 0)},
        {"Appointment the evening before",
         ITEM_APPOINTMENT,
         1,
         Noon(2027, 1, 4),
         Hm(22, 30),
         1,
         {20270104, 20270111, 20270118},
         Hm(22, 30)},
        {"reminder off", ITEM_TODO, 0, Noon(2027, 1, 3), Hm(12, 0), 0, {}, Hm(12, 0)},
        // On, but with neither a day nor a time: the template's answer switches it off, and no
        // occurrence, the first included, keeps a reminder without a moment.
        {"on without a moment",
         ITEM_TODO,
         1,
         CTimeStamp(0),
         CTimeInterval(0),
         0,
         {},
         CTimeInterval(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CToDoDoc list;
        CToDoItem t = Template(c.kind, word, Noon(2027, 1, 5), Noon(2027, 1, 19));
        t.m_DueTime = Hm(9, 30);
        t.m_fRemind = c.remind;
        t.m_RemindDate = c.remindDate;
        t.m_RemindTime = c.remindTime;
        ASSERT_EQ(t.GenerateOccurrences(list), 3);
        std::vector<int32_t> remindDays;
        for (int i = 0; i < list.GetCount(); ++i) {
            const CToDoItem& occ = *list.GetItem(i);
            // The flag is checked on every occurrence, the first included, before those without a
            // reminder are passed over; their day and time are not looked at.
            EXPECT_EQ(occ.m_fRemind, c.wantRemind) << i;
            if (!occ.m_fRemind)
                continue;
            remindDays.push_back(LocalDayKey(occ.m_RemindDate));
            EXPECT_EQ(occ.m_RemindTime, c.wantTime) << i;
        }
        EXPECT_EQ(remindDays, c.remindDays);
    }
}

TEST_F(RecurrenceTest, OccurrencesAcrossDaylightSavingAreOnTheirDayInListOrder) {
    CToDoDoc list;
    // Six other items, on every second day from the 20th to the 30th, lie before and between the
    // occurrences, so the new items have to be sorted in and not just appended. The day also
    // serves as the key, which keeps each of them out of the chain.
    for (int day = 20; day <= 31; day += 2)
        list.AddItem(Other(Noon(2027, 3, day), CTimeStamp(day)), false);
    CToDoItem t = Template(ITEM_APPOINTMENT, DailyWord(1), Noon(2027, 3, 26), Noon(2027, 3, 31));
    ASSERT_EQ(t.GenerateOccurrences(list), 6);

    std::vector<int32_t> days;
    std::vector<int> hours;
    for (CToDoItem* occ : Chain(list, t.m_CreationDateTime)) {
        days.push_back(LocalDayKey(occ->m_DueDate));
        hours.push_back(occ->m_DueDate.GetHour());
        // From 28 March on the stored hour is 13, yet GetNoonDate gives 12:00 of the same day.
        // Code that compares days has to use it, since the raw stamps of two items on one day can
        // differ by an hour.
        EXPECT_EQ(occ->GetNoonDate(), NoonOfKey(days.back()));
        EXPECT_EQ(occ->m_DueTime, Hm(9, 30));
    }
    EXPECT_EQ(days,
              (std::vector<int32_t>{20270326, 20270327, 20270328, 20270329, 20270330, 20270331}));
    EXPECT_EQ(hours, (std::vector<int>{12, 12, 13, 13, 13, 13}));
    for (int i = 1; i < list.GetCount(); ++i)
        EXPECT_LE(list.GetItem(i - 1)->GetNoonDate(), list.GetItem(i)->GetNoonDate()) << i;
    // The first occurrence is current although other items come before it in the list, so it is
    // not simply the item at index 0.
    EXPECT_EQ(list.GetCurrentItem()->m_DueDate, Noon(2027, 3, 26));
}

// Sets up a list of five items: four occurrences on 1, 4, 7 and 10 January and one unrelated item
// on the 4th, the same day as the second occurrence. Being on a shared day must not pull that item
// into the chain. The template stays outside the list.
class ChainTest : public RecurrenceTest {
protected:
    void SetUp() override {
        // Has to come first: it sets the clock, the log and the user interface that
        // GenerateOccurrences uses further down.
        RecurrenceTest::SetUp();
        list.AddItem(Other(Noon(2027, 1, 4), CTimeStamp(99)), false);
        tmpl = std::make_unique<CToDoItem>(
            Template(ITEM_TODO, DailyWord(3), Noon(2027, 1, 1), Noon(2027, 1, 10)));
        ASSERT_EQ(tmpl->GenerateOccurrences(list), 4);
        occurrences = Chain(list, tmpl->m_CreationDateTime);
        ASSERT_EQ(occurrences.size(), 4u);
        // Opened again to drop the line about the 4 added records, so the tests see only what
        // their own calls write.
        ASSERT_TRUE(TestEnv::App().Log().Open(logPath, false));
    }
    CToDoItem* Unrelated() const { return Chain(list, CTimeStamp(99)).at(0); }

    CToDoDoc list;
    std::unique_ptr<CToDoItem> tmpl;
    // Pointers into `list`, in day order, so index 0 is the occurrence of 1 January with chain
    // number 1.
    std::vector<CToDoItem*> occurrences;
};

TEST_F(ChainTest, MarkChainFromAnyMemberReachesEveryMember) {
    for (size_t from = 0; from < occurrences.size(); ++from) {
        SCOPED_TRACE(from);
        const int16_t status = int16_t(STATUS_DONE | from);
        // Any member will do as the starting point. The member called is marked and counted
        // together with the others, and the given status replaces the old one as a whole.
        EXPECT_EQ(occurrences[from]->MarkChain(list, status), 4);
        for (const CToDoItem* occ : occurrences)
            EXPECT_EQ(occ->m_Status, status);
        EXPECT_EQ(Unrelated()->m_Status, 0);
    }
    // The template is not in the list: it reaches the chain but is not counted or changed.
    EXPECT_EQ(tmpl->MarkChain(list, STATUS_DELETED), 4);
    EXPECT_EQ(tmpl->m_Status, STATUS_DONE | STATUS_OVERDUE);
    EXPECT_EQ(occurrences[2]->m_Status, STATUS_DELETED);
    // Four calls from the members and one from the template, each with its own line.
    EXPECT_EQ(LogLines(), QStringList(5, Utf8("4 Recurring records marked")));
}

TEST_F(ChainTest, DeleteChainRemovesTheOtherMembersAndCountsThisOne) {
    // The current item is made one of those about to be removed, so that the list has to let go of
    // it; the check below expects no current item afterwards.
    list.SetCurrentItem(occurrences[3]);
    CToDoItem* keep = occurrences[1];
    // The member called stays in the list but is counted: three are removed and the result is 4.
    // Of five items two remain, this one and the unrelated one.
    EXPECT_EQ(keep->DeleteChain(list), 4);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_NE(list.IndexOf(keep), -1);
    EXPECT_EQ(Chain(list, CTimeStamp(99)).size(), 1u);
    EXPECT_FALSE(list.HasCurrentItem());
    // The caller removes the item itself; then nothing of the chain is left.
    list.RemoveItem(keep);
    EXPECT_TRUE(Chain(list, tmpl->m_CreationDateTime).empty());
    // The count starts with the item called, whether it is in the list or not. The chain is gone
    // by now, so only the template itself is left to count, unlike in MarkChain, which counts just
    // the items it finds in the list.
    EXPECT_EQ(tmpl->DeleteChain(list), 1);
    EXPECT_EQ(LogLines(), (QStringList{Utf8("4 Recurring records deleted"),
                                       Utf8("1 Recurring records deleted")}));
}

TEST_F(ChainTest, ADetachedOccurrenceIsOutOfEveryLaterChainOperation) {
    CToDoItem* detached = occurrences[2];
    // Detaching clears the recurring flag and replaces the key, which is what takes the item out
    // of the chain. The rule word, the range and the chain number stay as they were.
    EXPECT_EQ(detached->Detach(), 1);
    EXPECT_EQ(detached->m_fRecurring, 0);
    EXPECT_EQ(detached->m_CreationDateTime, detached->GetDueMoment());
    EXPECT_EQ(detached->m_RecurringLayout, DailyWord(3));
    EXPECT_EQ(detached->m_StartRecurringDate, Noon(2027, 1, 1));
    EXPECT_EQ(detached->m_EndRecurringDate, Noon(2027, 1, 10));
    EXPECT_EQ(detached->m_wChainID, 3);

    EXPECT_EQ(occurrences[0]->MarkChain(list, STATUS_DONE), 3);
    EXPECT_EQ(detached->m_Status, 0);
    // The chain has three members left. Two are removed and the one called stays, so the list goes
    // from five items to three: the unrelated one, the detached one and the one called.
    EXPECT_EQ(occurrences[3]->DeleteChain(list), 3);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_NE(list.IndexOf(detached), -1);
    EXPECT_NE(list.IndexOf(occurrences[3]), -1);
    // The detached item still answers to chain calls, as a chain of one.
    EXPECT_EQ(detached->MarkChain(list, STATUS_DONE), 1);
}

// The due moment as the new key would keep an occurrence in its chain when it is due at the
// moment the chain was created, or put it into another item's chain.
TEST_F(RecurrenceTest, DetachAlwaysGivesAKeyOfItsOwn) {
    // A template keyed as new items are, by its due moment: its first occurrence is due then too.
    CToDoDoc list;
    CToDoItem t = Template(ITEM_TODO, DailyWord(1), Noon(2027, 1, 1), Noon(2027, 1, 4));
    // Makes the key clash on purpose: the first occurrence is due at exactly the moment that is
    // the key of the whole chain.
    t.m_CreationDateTime = t.GetDueMoment();
    ASSERT_EQ(t.GenerateOccurrences(list), 4);
    const std::vector<CToDoItem*> chain = Chain(list, t.m_CreationDateTime);
    ASSERT_EQ(chain.size(), 4u);
    ASSERT_EQ(chain[0]->GetDueMoment(), t.m_CreationDateTime);
    // Two items created at the moment the third occurrence is due and a second later.
    const CTimeStamp due3 = chain[2]->GetDueMoment();
    // Both the due moment of the third occurrence and the second after it are now in use as keys,
    // so moving on by a single second is not enough to find a free one.
    CToDoItem* other = list.GetItem(list.AddItem(Other(Noon(2027, 2, 1), due3), false));
    CToDoItem* next =
        list.GetItem(list.AddItem(Other(Noon(2027, 2, 2), due3 + CTimeInterval(1)), false));

    // For chain[0] the due moment is the key it has to leave, and for chain[2] it belongs to
    // another item, so both need a different key. Only chain[1] can take its due moment unchanged.
    EXPECT_EQ(chain[0]->Detach(), 1);
    EXPECT_EQ(chain[2]->Detach(), 1);
    EXPECT_EQ(chain[1]->Detach(), 1); // an unused due moment is the key as it is
    EXPECT_EQ(chain[1]->m_CreationDateTime, chain[1]->GetDueMoment());

    EXPECT_NE(chain[0]->m_CreationDateTime, t.m_CreationDateTime);
    // Three of the four members have left, so the last one finds only itself. A result above 1
    // would mean that a detached item still had the old key.
    EXPECT_EQ(chain[3]->MarkChain(list, STATUS_DONE), 1);
    for (CToDoItem* item : {chain[0], chain[1], chain[2], other, next})
        EXPECT_EQ(item->MarkChain(list, STATUS_DONE), 1) << item->m_szDescription.toStdString();
    EXPECT_EQ(other->m_CreationDateTime, due3);
    // Detach looks for a free key for its own item and leaves the keys of the items in its way
    // alone.
    EXPECT_EQ(next->m_CreationDateTime, due3 + CTimeInterval(1));
}

TEST_F(RecurrenceTest, TheTextOfRulesTheEditorNeverWritesLeavesUnknownNamesEmpty) {
    // The text is built for rules that cannot expand, too. A name that does not exist becomes an
    // empty string and the spaces around it remain: ordinal 6 and weekday 7 leave three spaces in
    // a row between "the" and "of", and a weekly rule without weekdays ends in "on .".
    const struct {
        uint16_t word;
        const char* text;
    } cases[] = {
        {MonthlyOrdinalWord(6, 7, 1), "Recurring on the   of every 1 months."},
        {YearlyDateWord(13, 5), "Recurring every year on  5."},
        {YearlyOrdinalWord(7, 1, 15), "Recurring every year on the  Monday of ."},
        {WeeklyWord(2, 0), "Recurring every 2 weeks on ."},
    };
    for (const auto& c : cases) {
        CToDoItem item;
        item.m_fRecurring = 1;
        item.m_RecurringLayout = c.word;
        EXPECT_EQ(item.GetRecurrenceText(), Utf8(c.text)) << std::hex << c.word;
    }
}

} // namespace
