#include "model/timestamp.h"

#include "testenv.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <climits>
#include <ctime>
#include <string>
#include <vector>

namespace {

// The tests run with TZ=Europe/Berlin: CET (UTC+1), CEST (UTC+2) from the last Sunday of March
// to the last Sunday of October.

struct Components {
    // Filled by position in the order the timestamp constructor takes its arguments. Months count
    // from 1, and values may lie outside their normal range when they serve as input.
    int year, month, day, hour, minute, second;
};

void ExpectLocal(CTimeStamp t, Components e, const std::string& what) {
    CTimeStamp::Local l{};
    // A failed ASSERT returns from this helper alone, so the zeroed l is not compared field by
    // field, while the calling test goes on with its next row. The label in what tells which row
    // failed.
    ASSERT_TRUE(t.GetLocal(l)) << what;
    EXPECT_EQ(l.year, e.year) << what;
    EXPECT_EQ(l.month, e.month) << what;
    EXPECT_EQ(l.day, e.day) << what;
    EXPECT_EQ(l.hour, e.hour) << what;
    EXPECT_EQ(l.minute, e.minute) << what;
    EXPECT_EQ(l.second, e.second) << what;
}

TEST(TimeIntervalTest, PartsTruncateTowardZero) {
    struct Case {
        CTimeInterval interval;
        // Days to seconds are what remains after the larger units are taken out; the two totals
        // express the whole interval in one unit. For 88200 seconds that is 1 day, 0 hours, 30
        // minutes, but 24 total hours and 1470 total minutes.
        int32_t total, days, hours, minutes, seconds, totalHours, totalMinutes;
    };
    // Negative rows tell truncation from flooring: -5405 seconds gives -1 hour, -30 minutes, -5
    // seconds and -90 total minutes, where flooring would give -2 hours and -91 minutes. Each
    // nonzero part carries the sign of the whole.
    const Case cases[] = {
        {CTimeInterval(0, 12, 0, 0), 43200, 0, 12, 0, 0, 12, 720},
        {CTimeInterval(1, 0, 0, 0), 86400, 1, 0, 0, 0, 24, 1440},
        {CTimeInterval(0, 0, 90, 0), 5400, 0, 1, 30, 0, 1, 90},
        {CTimeInterval(86400 + 1800), 88200, 1, 0, 30, 0, 24, 1470},
        {CTimeInterval(2, 3, 4, 5), 2 * 86400 + 3 * 3600 + 4 * 60 + 5, 2, 3, 4, 5, 51, 3064},
        {CTimeInterval(-1), -1, 0, 0, 0, -1, 0, 0},
        {CTimeInterval(0, 0, -90, -5), -5405, 0, -1, -30, -5, -1, -90},
        {CTimeInterval(-1, -1, 0, 0), -90000, -1, -1, 0, 0, -25, -1500},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.total);
        EXPECT_EQ(c.interval.GetTotalSeconds(), c.total) << what;
        EXPECT_EQ(c.interval.GetDays(), c.days) << what;
        EXPECT_EQ(c.interval.GetHours(), c.hours) << what;
        EXPECT_EQ(c.interval.GetMinutes(), c.minutes) << what;
        EXPECT_EQ(c.interval.GetSeconds(), c.seconds) << what;
        EXPECT_EQ(c.interval.GetTotalHours(), c.totalHours) << what;
        EXPECT_EQ(c.interval.GetTotalMinutes(), c.totalMinutes) << what;
    }
}

TEST(TimeIntervalTest, ArithmeticAndComparison) {
    EXPECT_EQ(CTimeInterval(0, 1, 0, 0) + CTimeInterval(0, 0, 30, 0), CTimeInterval(5400));
    EXPECT_EQ(CTimeInterval(60) - CTimeInterval(90), CTimeInterval(-30));
    EXPECT_LT(CTimeInterval(-1), CTimeInterval(0));
    // 32-bit arithmetic wraps as the stored form does.
    EXPECT_EQ(CTimeInterval(INT32_MAX) + CTimeInterval(1), CTimeInterval(INT32_MIN));

    // The interval counts elapsed seconds, not calendar days, so the pair straddles the change on
    // 28 March to make the two differ.
    const CTimeStamp a(2021, 3, 27, 12, 0, 0), b(2021, 3, 29, 12, 0, 0);
    EXPECT_EQ(a + CTimeInterval(1, 0, 0, 0) - CTimeInterval(1, 0, 0, 0), a);
    // Two noons across the spring change are 47 hours apart.
    EXPECT_EQ((b - a).GetTotalSeconds(), 47 * 3600);
    EXPECT_EQ((a - b).GetTotalSeconds(), -47 * 3600);
    CTimeStamp c = a;
    // The steps build on each other: c goes one hour past a, then two hours back, ending one hour
    // before it.
    c += CTimeInterval(3600);
    EXPECT_GT(c, a);
    c -= CTimeInterval(7200);
    EXPECT_LT(c, a);
}

TEST(TimeStampTest, ComponentsOfAKnownDay) {
    const CTimeStamp t(1999, 1, 12, 14, 5, 9);
    EXPECT_EQ(t.GetTime(), 916146309); // 13:05:09 UTC
    EXPECT_EQ(t.GetYear(), 1999);
    EXPECT_EQ(t.GetMonth(), 1);
    EXPECT_EQ(t.GetDay(), 12);
    EXPECT_EQ(t.GetHour(), 14);
    EXPECT_EQ(t.GetMinute(), 5);
    EXPECT_EQ(t.GetSecond(), 9);
    // Days of the week run from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(t.GetDayOfWeek(), 3); // Tuesday

    struct Case {
        Components date;
        int dayOfWeek;
    };
    // The first two rows are the Sunday and Saturday of one week, the ends of the range; the
    // second sits at the last second of its day, so a slip into the next day would show as 1.
    const Case days[] = {
        {{1999, 1, 10, 0, 0, 0}, 1}, {{1999, 1, 16, 23, 59, 59}, 7}, {{1970, 1, 1, 12, 0, 0}, 5},
        {{2000, 2, 29, 12, 0, 0}, 3}, {{2037, 12, 31, 12, 0, 0}, 5},
    };
    for (const Case& c : days) {
        const CTimeStamp d(c.date.year, c.date.month, c.date.day, c.date.hour, c.date.minute, c.date.second);
        EXPECT_EQ(d.GetDayOfWeek(), c.dayOfWeek) << c.date.year << "-" << c.date.month << "-" << c.date.day;
    }
}

TEST(TimeStampTest, OutOfRangeComponentsCarry) {
    struct Case {
        Components given;
        Components expected;
    };
    // Carries run in both directions and through several units at once: second 60 on 31 December
    // rolls minute, hour, day, month and year, and day 0 of March is the last day of February, 28
    // in 1999.
    const Case cases[] = {
        {{1999, 1, 32, 12, 0, 0}, {1999, 2, 1, 12, 0, 0}},
        {{1999, 1, 12, 24, 0, 0}, {1999, 1, 13, 0, 0, 0}},
        {{1999, 12, 31, 23, 59, 60}, {2000, 1, 1, 0, 0, 0}},
        {{1999, 13, 1, 12, 0, 0}, {2000, 1, 1, 12, 0, 0}},
        {{1999, 3, 0, 12, 0, 0}, {1999, 2, 28, 12, 0, 0}},
        {{2000, 2, 30, 12, 0, 0}, {2000, 3, 1, 12, 0, 0}},
        {{1999, 1, 12, 12, 90, 0}, {1999, 1, 12, 13, 30, 0}},
        {{1999, 1, 1, 0, 0, -1}, {1998, 12, 31, 23, 59, 59}},
        // Daylight saving is found automatically on either side of the changes.
        {{2021, 7, 1, 12, 0, 0}, {2021, 7, 1, 12, 0, 0}},
        {{2021, 3, 28, 3, 0, 0}, {2021, 3, 28, 3, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto& g = c.given;
        ExpectLocal(CTimeStamp(g.year, g.month, g.day, g.hour, g.minute, g.second), c.expected,
                    std::to_string(g.year) + "-" + std::to_string(g.month) + "-" + std::to_string(g.day) + " " +
                        std::to_string(g.hour) + ":" + std::to_string(g.minute) + ":" + std::to_string(g.second));
    }
}

TEST(TimeStampTest, UnrepresentableMomentsAreMinusOne) {
    // The last second of the 32-bit count is 2038-01-19 03:14:07 UTC, 04:14:07 in Berlin.
    EXPECT_EQ(CTimeStamp(2038, 1, 19, 4, 14, 7).GetTime(), INT32_MAX);
    // One second past the limit must give -1 and not wrap round to INT32_MIN.
    EXPECT_EQ(CTimeStamp(2038, 1, 19, 4, 14, 8).GetTime(), -1);
    EXPECT_EQ(CTimeStamp(2100, 1, 1, 12, 0, 0).GetTime(), -1);
    EXPECT_EQ(CTimeStamp(1900, 1, 1, 12, 0, 0).GetTime(), -1);

    CTimeStamp::Local l{};
    // GetLocal refuses the -1 that a failed construction leaves, and other negative counts too:
    // -86400 would be a day before the epoch. Zero, the epoch itself, is accepted.
    EXPECT_FALSE(CTimeStamp(-1).GetLocal(l));
    EXPECT_FALSE(CTimeStamp(-86400).GetLocal(l));
    EXPECT_TRUE(CTimeStamp(0).GetLocal(l));
}

TEST(TimeHelpersTest, DateAtNoonAndTimeOfDay) {
    struct Case {
        Components given;
        int noonHour; // the local hour of DateAtNoon
    };
    // The expected hours follow from taking off the time of day and adding twelve elapsed hours.
    // From 01:30 on 28 March that reaches midnight, and twelve hours later the clock shows 13:00
    // because 02:00 to 03:00 was skipped. From 14:00 the net step is two hours back, clear of the
    // change, giving 12:00.
    const Case cases[] = {
        {{2005, 1, 15, 10, 15, 20}, 12},
        {{2005, 1, 15, 0, 0, 0}, 12},
        {{2005, 1, 15, 23, 59, 59}, 12},
        {{2005, 7, 15, 6, 0, 0}, 12},
        // Before the spring change (02:00 becomes 03:00) the subtraction misses an hour ...
        {{2021, 3, 28, 1, 30, 0}, 13},
        {{2021, 3, 28, 14, 0, 0}, 12},
        // ... before the autumn change (03:00 becomes 02:00) it takes one too many.
        {{2021, 10, 31, 1, 0, 0}, 11},
        {{2021, 10, 31, 14, 0, 0}, 12},
    };
    for (const Case& c : cases) {
        const auto& g = c.given;
        const CTimeStamp t(g.year, g.month, g.day, g.hour, g.minute, g.second);
        const std::string what = std::to_string(g.month) + "-" + std::to_string(g.day) + " " + std::to_string(g.hour);
        // The time of day is the clock reading, not the time elapsed since midnight: 14:00 on 28
        // March gives 14 hours although 13 have passed.
        EXPECT_EQ(TimeOfDay(t), CTimeInterval(0, g.hour, g.minute, g.second)) << what;
        const CTimeStamp noon = DateAtNoon(t);
        ExpectLocal(noon, {g.year, g.month, g.day, c.noonHour, 0, 0}, what);
        // Being an hour off noon does no harm to day comparisons, since 11:00 and 13:00 are both
        // far from midnight.
        EXPECT_TRUE(SameDay(noon, t)) << what;
        EXPECT_TRUE(SameDay(noon, CTimeStamp(g.year, g.month, g.day, 23, 59, 59))) << what;
        EXPECT_TRUE(SameDay(noon, CTimeStamp(g.year, g.month, g.day, 0, 0, 0))) << what;
    }
}

TEST(TimeStampTest, ComponentsAreTheSystemsInEveryZone) {
    // Zones with a half-hour change (Lord Howe), a skipped day (Apia, 2011), no daylight saving
    // (Kolkata), the southern summer (Sydney) and leap seconds (right/UTC); moments every few
    // hours over the whole range, and every ten minutes through 2011 and 2012.
    const char* zones[] = {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe",
                           "Pacific/Apia", "Asia/Kolkata", "Australia/Sydney", "right/UTC"};
    std::vector<int32_t> moments;
    for (int64_t t = 0; t <= INT32_MAX; t += 3 * 3600 + 17)
        moments.push_back(static_cast<int32_t>(t));
    for (int64_t t = 1293840000; t < 1293840000 + 2 * 365 * 86400; t += 599) // 2011 and 2012
        moments.push_back(static_cast<int32_t>(t));
    moments.push_back(INT32_MAX);
    for (const char* zone : zones) {
        if (!QFileInfo::exists(QStringLiteral("/usr/share/zoneinfo/") + QLatin1String(zone)))
            continue; // the leap-second zones are not installed everywhere
        TestEnv::SetTimeZone(zone);
        int wrong = 0;
        for (int round = 0; round < 2; ++round) // the second round answers from what was learnt
            for (const int32_t t : moments) {
                const std::time_t tt = t;
                std::tm tm{};
                ASSERT_TRUE(localtime_r(&tt, &tm));
                CTimeStamp::Local l{};
                ASSERT_TRUE(CTimeStamp(t).GetLocal(l));
                const bool same = l.year == tm.tm_year + 1900 && l.month == tm.tm_mon + 1 &&
                                  l.day == tm.tm_mday && l.hour == tm.tm_hour &&
                                  l.minute == tm.tm_min && l.second == tm.tm_sec &&
                                  l.dayOfWeek == tm.tm_wday + 1;
                if (!same && ++wrong <= 3)
                    ADD_FAILURE() << zone << ": the components of " << t << " differ";
                // The time of day and the day take lookups of their own.
                const CTimeStamp stamp(t);
                const int32_t seconds = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
                const int32_t key = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
                bool sameDay = TimeOfDay(stamp).GetTotalSeconds() == seconds && LocalDayKey(stamp) == key;
                // The noon of the day, where the count holds it (not on the first and last days).
                const int64_t noonCount = int64_t(t) - seconds + 43200;
                if (noonCount >= 0 && noonCount <= INT32_MAX) {
                    const CTimeStamp noon = DateAtNoon(stamp);
                    sameDay = sameDay && noon.GetTime() == noonCount && LocalDayKey(noon) == key &&
                              SameDay(noon, stamp);
                }
                if (!sameDay && ++wrong <= 3)
                    ADD_FAILURE() << zone << ": the time of day or the day of " << t << " differ";
            }
        EXPECT_EQ(wrong, 0) << zone;
    }
    TestEnv::SetTimeZone("Europe/Berlin");
}

// The day of a stamp asked for just before is answered from what that lookup learnt: it must
// end exactly at the local midnights and at the ends of the UTC days, hold beside a second day
// asked for in turn, and be forgotten when the zone changes.
TEST(TimeHelpersTest, TheDaysAskedForLastEndAtMidnightsAndAtZoneChanges) {
    const auto expect = [](const char* zone, int32_t t, const std::string& what) {
        const std::time_t tt = t;
        std::tm tm{};
        ASSERT_TRUE(localtime_r(&tt, &tm));
        const CTimeStamp stamp(t);
        EXPECT_EQ(TimeOfDay(stamp).GetTotalSeconds(), tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec)
            << zone << " " << what << " " << t;
        EXPECT_EQ(LocalDayKey(stamp), (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday)
            << zone << " " << what << " " << t;
    };
    const int32_t utcMidnight = 1296518400; // 2011-02-01 00:00 UTC
    const int32_t other = utcMidnight + 40 * 86400;
    for (const char* zone : {"Europe/Berlin", "Asia/Kolkata", "America/New_York", "Australia/Lord_Howe"}) {
        TestEnv::SetTimeZone(zone);
        const std::time_t tt = utcMidnight;
        std::tm tm{};
        ASSERT_TRUE(localtime_r(&tt, &tm));
        const int32_t localMidnight =
            utcMidnight - (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) + 86400;
        for (const int32_t edge : {utcMidnight, localMidnight, utcMidnight + 86400}) {
            for (int32_t t = edge - 3; t <= edge + 3; ++t) {
                expect(zone, t, "alone");
                expect(zone, other, "the other day");
                expect(zone, t, "after the other day");
            }
        }
    }
    // Days of a change of daylight saving: the stretch of the local day's first hour, learnt from
    // the UTC day before, does not reach over the change.
    TestEnv::SetTimeZone("Europe/Berlin");
    for (const int32_t utcDay : {1301184000, 1319932800}) { // 27 March and 30 October 2011
        for (const int32_t later : {3 * 3600, 12 * 3600, 22 * 3600}) {
            expect("Europe/Berlin", utcDay - 1800, "the first hour");
            expect("Europe/Berlin", utcDay + later, "later that day");
        }
    }
    // The same moment in another zone.
    TestEnv::SetTimeZone("Asia/Kolkata");
    expect("Asia/Kolkata", utcMidnight + 20 * 3600, "before the change");
    TestEnv::SetTimeZone("America/New_York");
    expect("America/New_York", utcMidnight + 20 * 3600, "after the change");
    TestEnv::SetTimeZone("Europe/Berlin");
}

TEST(TimeHelpersTest, TodayFollowsTheClock) {
    TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
    EXPECT_EQ(Today(), CTimeStamp(2026, 12, 18, 12, 0, 0));
    EXPECT_EQ(NowTimeOfDay(), CTimeInterval(0, 10, 0, 0));
    // Thirty seconds before midnight the day must still be the 18th, with noon now lying in the
    // past instead of ahead.
    TestEnv::SetLocalNow(2026, 12, 18, 23, 59, 30);
    EXPECT_EQ(Today(), CTimeStamp(2026, 12, 18, 12, 0, 0));
    EXPECT_EQ(NowTimeOfDay(), CTimeInterval(0, 23, 59, 30));
    // Returns the clock to the morning value so that the late evening does not carry over into
    // tests run afterwards.
    TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
}

TEST(TimeHelpersTest, SameDayAndSameTimeOfDay) {
    const CTimeStamp late(2005, 1, 15, 23, 59, 59);
    EXPECT_TRUE(SameDay(late, CTimeStamp(2005, 1, 15, 0, 0, 0)));
    // One second after 23:59:59 is midnight of the 16th, so a gap of a second can separate days
    // while nearly 24 hours may not.
    EXPECT_FALSE(SameDay(late, late + CTimeInterval(1)));
    // The same day number in another month, then the same month and day in another year, show that
    // the whole date counts.
    EXPECT_FALSE(SameDay(CTimeStamp(2005, 1, 15, 12, 0, 0), CTimeStamp(2005, 2, 15, 12, 0, 0)));
    EXPECT_FALSE(SameDay(CTimeStamp(2005, 1, 15, 12, 0, 0), CTimeStamp(2006, 1, 15, 12, 0, 0)));
    // Local days, not days of UTC: 00:30 in Berlin is still the previous day in UTC.
    EXPECT_TRUE(SameDay(CTimeStamp(2005, 1, 15, 0, 30, 0), CTimeStamp(2005, 1, 15, 12, 0, 0)));
    // Keys must also sort in date order, not merely differ.
    EXPECT_LT(LocalDayKey(late), LocalDayKey(late + CTimeInterval(1)));

    struct Case {
        int32_t a, b;
        bool withSeconds, expected;
    };
    // Without seconds, the whole minutes are compared: 3600 and 3659 both fall in minute 60, while
    // 3660 starts minute 61. Days are not dropped, so 3605 plus a day differs from 3605.
    const Case cases[] = {
        {3600, 3659, false, true},
        {3600, 3659, true, false},
        {3600, 3660, false, false},
        {3605, 3605, true, true},
        {3605 + 86400, 3605, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameTimeOfDay(CTimeInterval(c.a), CTimeInterval(c.b), c.withSeconds), c.expected)
            << c.a << " " << c.b << " " << c.withSeconds;
}

TEST(TimeHelpersTest, DaysInMonth) {
    struct Case {
        int year, month, days;
    };
    // Covers the century rule: 1900 and 2100 are divisible by 100 but not by 400 and have 28 days
    // in February, while 2000 has 29.
    const Case cases[] = {
        {1900, 2, 28}, {2000, 2, 29}, {1999, 2, 28}, {2004, 2, 29}, {1999, 4, 30}, {1999, 6, 30},
        {1999, 9, 30}, {1999, 11, 30}, {1999, 1, 31}, {1999, 3, 31}, {1999, 12, 31}, {2100, 2, 28},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

} // namespace
