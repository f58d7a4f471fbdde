/*
 * Exercises a formatter that builds its time and date patterns from an [intl] settings section,
 * with a locale filling in missing keys, and then prints and parses dates with them. Many tests
 * write a small ini text, load it, and compare the public fields or the formatted text with a
 * table of rows; others set the fields directly or load from a path without a file. A stamp of 0
 * stands for no date, -1 for a date that does not exist, and a parsed or made day is held as its
 * local noon. The clock, the application settings and the recorded messages belong to TestEnv and
 * are shared, so tests that check them set or clear them first.
 */
#include "model/intlsettings.h"

#include "settings/profilefile.h"
#include "testenv.h"

#include <QFile>

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Some expected designators are Korean, so the literals have to be decoded as UTF-8; a Latin-1
// conversion would turn each syllable into several characters.
QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The directory itself is never created here, so a load from this path finds no key at all and
// takes all its values from the locale.
QString MissingFile() { return TestEnv::TempDir() + QStringLiteral("/no-such-dir/none.ini"); }

// A formatter loaded from a settings file holding `ini`, with `locale` for the missing keys.
CIntlSettings LoadWith(const QByteArray& ini, const QLocale& locale = QLocale::c()) {
    const QString path = TestEnv::TempDir() + QStringLiteral("/intl_test.ini");
    QFile f(path);
    // Each call replaces the content of the same file, so a shorter ini leaves no tail of the case
    // before it. The check is an EXPECT because ASSERT macros return without a value and so do not
    // compile in a function that returns one.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ini);
    // Closing flushes QFile's buffer; without it the loader below could read an empty or partial
    // file.
    f.close();
    CIntlSettings intl;
    // The profile object ends with this statement and the next call overwrites the file, so the
    // tests rely on the returned formatter having taken its values during Load.
    intl.Load(CProfileFile(path), locale);
    return intl;
}

CIntlSettings WithShortDate(const char* pattern) {
    // An empty pattern still writes the key, as "sShortDate=", which is not the same as leaving it
    // out: the empty value gives order 1, while a missing key takes the locale's pattern,
    // MM/dd/yyyy and so order 0 under the C locale.
    return LoadWith(QByteArray("[intl]\nsShortDate=") + pattern + "\n");
}

// Expected values of the six settings that have a key of their own in [intl]. The date order and
// separator are derived from sShortDate and are compared separately.
struct Six {
    int iTime;
    int iTLZero;
    const char* s1159;
    const char* s2359;
    const char* sTime;
    const char* sShortDate;
};

// All checks are non-fatal, so one run shows each field that differs; `what` names the table row
// in the message.
void ExpectSix(const CIntlSettings& intl, const Six& e, const std::string& what) {
    EXPECT_EQ(intl.m_iTime, e.iTime) << what;
    EXPECT_EQ(intl.m_iTLZero, e.iTLZero) << what;
    EXPECT_EQ(intl.m_s1159, Utf8(e.s1159)) << what;
    EXPECT_EQ(intl.m_s2359, Utf8(e.s2359)) << what;
    EXPECT_EQ(intl.m_sTime, Utf8(e.sTime)) << what;
    EXPECT_EQ(intl.m_sShortDate, Utf8(e.sShortDate)) << what;
}

// The evening designator is empty although the morning one is "AM", so the tests that print
// afternoon times in the 12-hour clock supply s2359 themselves.
const Six kDefaults{1, 1, "AM", "", ":", "MM/dd/yyyy"};

TEST(IntlSettingsTest, DefaultsWithoutSettingsUnderTheCLocale) {
    // The tests run with LC_ALL=C.UTF-8, so the system locale is the C locale too.
    CIntlSettings constructed;
    CIntlSettings loadedC;
    loadedC.Load(CProfileFile(MissingFile()), QLocale::c());
    CIntlSettings loadedSystem;
    // Without a locale argument the result depends on the environment of the test process, which
    // is why the setting of LC_ALL matters here.
    loadedSystem.Load(CProfileFile(MissingFile()));

    // The elements of the braced list must share one type: std::pair's deduction turns the
    // literals of different lengths into const char*, and the pointers avoid copying the
    // formatters.
    for (const auto& [intl, what] : {std::pair{&constructed, "constructed"}, std::pair{&loadedC, "C locale"},
                                     std::pair{&loadedSystem, "system locale"}}) {
        ExpectSix(*intl, kDefaults, what);
        EXPECT_EQ(intl->m_nDateOrder, 0) << what;
        EXPECT_EQ(intl->m_chDateSep, QChar(u'/')) << what;
        // The pattern is rebuilt from order and separator and is not the stored text: MM/dd/yyyy
        // comes back in lower case with a two-digit year.
        EXPECT_EQ(intl->GetDatePattern(), QStringLiteral("mm/dd/yy")) << what;
    }
}

TEST(IntlSettingsTest, ShortDatePatternGivesOrderSeparatorAndPattern) {
    struct Case {
        const char* shortDate;
        // 0 is month-day-year, 1 is day-month-year and 2 is year-month-day. 1 is also the
        // fallback, taken for an empty pattern and for a first letter that is not recognised.
        int order;
        char16_t sep;
        const char* pattern;
    };
    // In "MMdd" the M gives order 0 and the first d becomes the separator, so mm, d, dd, d and yy
    // join into mmddddyy. "dddd" and "y" hold no second kind of character, so their separator
    // falls back to '/'.
    const Case cases[] = {
        {"dd.MM.yyyy", 1, u'.', "dd.mm.yy"},
        {"yyyy-MM-dd", 2, u'-', "yy-mm-dd"},
        {"M/d/yy", 0, u'/', "mm/dd/yy"},
        {"d MMM yyyy", 1, u' ', "dd mm yy"},
        {"yy. M. d.", 2, u'.', "yy.mm.dd"},
        // Only the first character and the first one differing from it count.
        {"MMdd", 0, u'd', "mmddddyy"},
        {"dddd", 1, u'/', "dd/mm/yy"},
        {"y", 2, u'/', "yy/mm/dd"},
        {"", 1, u'/', "dd/mm/yy"},
        // Case matters: only 'M' and 'y' select their orders.
        {"mm/dd/yy", 1, u'/', "dd/mm/yy"},
        {"YYYY/MM/DD", 1, u'/', "dd/mm/yy"},
    };
    for (const Case& c : cases) {
        const CIntlSettings intl = WithShortDate(c.shortDate);
        EXPECT_EQ(intl.m_nDateOrder, c.order) << c.shortDate;
        EXPECT_EQ(intl.m_chDateSep, QChar(c.sep)) << c.shortDate;
        EXPECT_EQ(intl.GetDatePattern(), Utf8(c.pattern)) << c.shortDate;
    }
}

// The expected texts follow Qt's built-in locale data, so a Qt upgrade can change them while the
// loader stays the same.
TEST(IntlSettingsTest, ValuesFromTheLocale) {
    struct Case {
        QLocale locale;
        Six expected;
        int order;
        char16_t sep;
    };
    // A designator in the locale's time format goes with iTime 0, and a doubled hour letter with
    // iTLZero 1. Finnish "H.mm" has neither, which gives 1 and 0, and the character after the
    // hour, '.', becomes sTime. Designators keep two characters, so the Korean ones fit whole.
    const Case cases[] = {
        // "h:mm AP", "M/d/yy"
        {QLocale(QLocale::English, QLocale::UnitedStates), {0, 0, "AM", "PM", ":", "M/d/yy"}, 0, u'/'},
        // "HH:mm", "dd.MM.yy"
        {QLocale(QLocale::German, QLocale::Germany), {1, 1, "AM", "PM", ":", "dd.MM.yy"}, 1, u'.'},
        // "H.mm", "d.M.yyyy"; the designators "ap." and "ip." are cut
        {QLocale(QLocale::Finnish, QLocale::Finland), {1, 0, "ap", "ip", ".", "d.M.yyyy"}, 1, u'.'},
        // "HH 'h' mm": the quoted h is text, the separator the blank after the hour
        {QLocale(QLocale::French, QLocale::Canada), {1, 1, "a.", "p.", " ", "yyyy-MM-dd"}, 2, u'-'},
        // "AP h:mm": the designator ahead of the hour
        {QLocale(QLocale::Korean, QLocale::SouthKorea), {0, 0, "오전", "오후", ":", "yy. M. d."}, 2, u'.'},
    };
    for (const Case& c : cases) {
        const std::string what = c.locale.name().toStdString();
        CIntlSettings intl;
        intl.Load(CProfileFile(MissingFile()), c.locale);
        ExpectSix(intl, c.expected, what);
        EXPECT_EQ(intl.m_nDateOrder, c.order) << what;
        EXPECT_EQ(intl.m_chDateSep, QChar(c.sep)) << what;
    }
}

// Each key is looked up on its own: a key present in [intl] wins, and one that is absent falls
// back to the locale without affecting the others.
TEST(IntlSettingsTest, IntlKeysWinOverTheLocaleAndAreCut) {
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        const char* what;
        QByteArray ini;
        QLocale locale;
        Six expected;
    };
    // The limits are two characters for each designator, one for sTime and 31 for sShortDate: the
    // 38 characters of the long date pattern lose their last seven. A key with an empty value
    // counts as present, so s1159 becomes "" and not the locale's "AM".
    const Case cases[] = {
        {"all keys over German",
         "[intl]\niTime=0\niTLZero=0\ns1159=vm\ns2359=nm\nsTime=.\nsShortDate=yyyy/MM/dd\n", german,
         {0, 0, "vm", "nm", ".", "yyyy/MM/dd"}},
        {"some keys, the rest from German", "[intl]\niTime=0\nsShortDate=M-d-yy\n", german,
         {0, 1, "AM", "PM", ":", "M-d-yy"}},
        {"keys of another section do not count", "[other]\niTime=0\nsTime=.\n", german,
         {1, 1, "AM", "PM", ":", "dd.MM.yy"}},
        {"keys over the C defaults", "[intl]\ns2359=PM\niTLZero=0\n", QLocale::c(),
         {1, 0, "AM", "PM", ":", "MM/dd/yyyy"}},
        {"long values are cut", "[intl]\ns1159=ABCD\ns2359=xyz\nsTime=.:\nsShortDate=dd.MM.yyyy"
                                "0123456789012345678901234567\n",
         QLocale::c(), {1, 1, "AB", "xy", ".", "dd.MM.yyyy012345678901234567890"}},
        {"empty values stay empty", "[intl]\ns1159=\nsTime=\n", QLocale::c(), {1, 1, "", "", "", "MM/dd/yyyy"}},
    };
    for (const Case& c : cases) {
        const CIntlSettings intl = LoadWith(c.ini, c.locale);
        ExpectSix(intl, c.expected, c.what);
    }

    // Order and separator must follow the pattern that won. German alone would give order 1 and
    // '.', but the key gives order 2 and '/'.
    const CIntlSettings over = LoadWith("[intl]\nsShortDate=yyyy/MM/dd\n", german);
    EXPECT_EQ(over.m_nDateOrder, 2);
    EXPECT_EQ(over.GetDatePattern(), QStringLiteral("yy/mm/dd"));
}

TEST(IntlSettingsTest, FormatTimeInBothClocks) {
    struct Case {
        int iTime;
        int iTLZero;
        const char* sTime;
        const char* s2359;
        // Hours may lie outside 0 to 23 and all three parts may be negative; the rows below fix
        // what is printed then.
        int h, m, s;
        bool withSeconds;
        const char* expected;
    };
    // In the 12-hour clock hour 0 prints as 12 and 13 as 1, and s2359 takes over from 12:00. The
    // blank before the designator stays even when the designator is empty, hence "01:00 ". The
    // 15-character limit drops the final 7 of "09:::::05:::::07", which has 16, while "1::05
    // afternoon" has exactly 15 and stays whole.
    const Case cases[] = {
        {1, 1, ":", "PM", 9, 5, 7, true, "09:05:07"},
        {1, 1, ":", "PM", 9, 5, 7, false, "09:05"},
        {1, 0, ":", "PM", 9, 5, 7, false, "9:05"},
        {1, 0, ":", "PM", 9, 5, 7, true, "9:05:07"},
        {1, 1, ".", "PM", 14, 5, 0, true, "14.05.00"},
        {1, 1, ":", "PM", 0, 0, 0, false, "00:00"},
        // A day or more wraps into the day.
        {1, 1, ":", "PM", 24, 30, 0, false, "00:30"},
        {1, 1, ":", "PM", 49, 1, 2, true, "01:01:02"},
        {0, 0, ":", "PM", 0, 30, 0, false, "12:30 AM"},
        {0, 0, ":", "PM", 11, 59, 0, false, "11:59 AM"},
        {0, 0, ":", "PM", 12, 0, 0, false, "12:00 PM"},
        {0, 0, ":", "PM", 23, 59, 0, false, "11:59 PM"},
        {0, 0, ":", "PM", 13, 5, 9, true, "1:05:09 PM"},
        {0, 1, ":", "PM", 1, 0, 0, false, "01:00 AM"},
        {0, 1, ":", "", 13, 0, 0, false, "01:00 "},
        // Any nonzero iTime is the 24-hour clock.
        {2, 1, ":", "PM", 13, 0, 0, false, "13:00"},
        // A negative interval shows its signed parts as printf's %02i writes them.
        {1, 1, ":", "PM", 0, -1, -5, true, "00:-1:-5"},
        {1, 1, ":", "PM", -1, -30, 0, false, "-1:-30"},
        {1, 1, ":", "PM", -10, 0, 0, false, "-10:00"},
        // A time text is cut to 15 characters.
        {1, 1, ":::::", "PM", 9, 5, 7, true, "09:::::05:::::0"},
        {0, 0, "::", "afternoon", 13, 5, 0, false, "1::05 afternoon"},
    };
    for (const Case& c : cases) {
        // Setting the fields directly bypasses the cuts made by Load, so a five-character
        // separator and a nine-character designator can reach the formatter and test its own
        // length limit.
        CIntlSettings intl;
        intl.m_iTime = c.iTime;
        intl.m_iTLZero = c.iTLZero;
        intl.m_sTime = Utf8(c.sTime);
        intl.m_s1159 = QStringLiteral("AM");
        intl.m_s2359 = Utf8(c.s2359);
        const std::string what = std::to_string(c.h) + ":" + std::to_string(c.m) + ":" + std::to_string(c.s) +
                                 " iTime=" + std::to_string(c.iTime) + " iTLZero=" + std::to_string(c.iTLZero);
        // The interval folds its parts into one count of seconds: 49:01:02 comes apart again as 2
        // days, 1 hour, 1 minute and 2 seconds. FormatTimeHMS below gets the raw 49 and has to
        // wrap it itself to reach the same 01.
        EXPECT_EQ(intl.FormatTime(CTimeInterval(0, c.h, c.m, c.s), c.withSeconds), Utf8(c.expected)) << what;
        EXPECT_EQ(intl.FormatTimeHMS(c.h, c.m, c.s, c.withSeconds), Utf8(c.expected)) << what;
    }
}

TEST(IntlSettingsTest, DateFormsInTheThreeOrders) {
    const CTimeStamp jan12(1999, 1, 12, 12, 0, 0);
    const CTimeStamp jan15(2005, 1, 15, 9, 30, 0);
    const CTimeStamp jan05(1999, 1, 5, 12, 0, 0);
    struct Case {
        const char* shortDate;
        const char* short12, *short15;
        const char* date12, *date05;
        const char* long12;
    };
    // The short form has two-digit years even where the pattern says yyyy. The forms with month
    // names take just the order from the pattern, not its separator, and pad the day to two
    // digits. In the long form the weekday leads in orders 0 and 1, but follows in brackets in
    // order 2.
    const Case cases[] = {
        {"M/d/yy", "01/12/99", "01/15/05", "January 12, 1999", "January 05, 1999", "Tuesday, January 12, 1999"},
        {"dd.MM.yyyy", "12.01.99", "15.01.05", "12 January, 1999", "05 January, 1999", "Tuesday, 12 January, 1999"},
        {"yyyy-MM-dd", "99-01-12", "05-01-15", "1999 January 12", "1999 January 05", "1999 January 12 (Tuesday)"},
    };
    for (const Case& c : cases) {
        const CIntlSettings intl = WithShortDate(c.shortDate);
        EXPECT_EQ(intl.FormatShortDate(jan12), Utf8(c.short12)) << c.shortDate;
        EXPECT_EQ(intl.FormatShortDate(jan15), Utf8(c.short15)) << c.shortDate;
        EXPECT_EQ(intl.FormatDate(jan12), Utf8(c.date12)) << c.shortDate;
        EXPECT_EQ(intl.FormatDate(jan05), Utf8(c.date05)) << c.shortDate;
        EXPECT_EQ(intl.FormatLongDate(jan12), Utf8(c.long12)) << c.shortDate;
        // A zero stamp is treated differently by each form: a fixed text here and in the long
        // form, the current day in the short form, and an empty string for the day name.
        EXPECT_EQ(intl.FormatDate(CTimeStamp(0)), QStringLiteral("No set date.")) << c.shortDate;
        EXPECT_EQ(intl.FormatLongDate(CTimeStamp(0)), QStringLiteral("No set date.")) << c.shortDate;
    }
}

TEST(IntlSettingsTest, ShortDateYearsDateTimeAndDayName) {
    const CIntlSettings intl; // order 0, "/", 24-hour with leading zero
    EXPECT_EQ(intl.FormatShortDate(CTimeStamp(1970, 1, 1, 12, 0, 0)), QStringLiteral("01/01/70"));
    EXPECT_EQ(intl.FormatShortDate(CTimeStamp(1999, 12, 31, 12, 0, 0)), QStringLiteral("12/31/99"));
    EXPECT_EQ(intl.FormatShortDate(CTimeStamp(2000, 1, 1, 12, 0, 0)), QStringLiteral("01/01/00"));
    EXPECT_EQ(intl.FormatShortDate(CTimeStamp(2037, 12, 31, 12, 0, 0)), QStringLiteral("12/31/37"));

    // The short form of a zero stamp prints today, so the clock has to be fixed before the next
    // check.
    TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
    EXPECT_EQ(intl.FormatShortDate(CTimeStamp(0)), QStringLiteral("12/18/26"));

    // Date and time are joined by one blank, and the time part has seconds.
    EXPECT_EQ(intl.FormatDateTime(CTimeStamp(1999, 1, 12, 14, 5, 0)), QStringLiteral("01/12/99 14:05:00"));
    const CIntlSettings twelve = LoadWith("[intl]\niTime=0\niTLZero=0\ns2359=PM\nsShortDate=dd.MM.yy\n");
    EXPECT_EQ(twelve.FormatDateTime(CTimeStamp(1999, 1, 12, 14, 5, 9)), QStringLiteral("12.01.99 2:05:09 PM"));

    EXPECT_EQ(intl.FormatDayName(CTimeStamp(1999, 1, 12, 12, 0, 0)), QStringLiteral("Tuesday"));
    // Midnight is the first moment of the local day. In Berlin, the zone of the tests, it is still
    // Saturday 23:00 in UTC, so a weekday worked out in UTC would fail here.
    EXPECT_EQ(intl.FormatDayName(CTimeStamp(1999, 1, 10, 0, 0, 0)), QStringLiteral("Sunday"));
    EXPECT_EQ(intl.FormatDayName(CTimeStamp(0)), QString());
}

TEST(IntlSettingsTest, MonthAndDayNames) {
    const CIntlSettings intl;
    // Entry 0 is the text "0", a filler that lets month numbers and weekdays, both counted from 1,
    // index the lists directly.
    const QStringList months = {Utf8("0"),       Utf8("January"),  Utf8("February"), Utf8("March"),
                                Utf8("April"),   Utf8("May"),      Utf8("June"),     Utf8("July"),
                                Utf8("August"),  Utf8("September"), Utf8("October"), Utf8("November"),
                                Utf8("December")};
    const QStringList days = {Utf8("0"),        Utf8("Sunday"), Utf8("Monday"), Utf8("Tuesday"),
                              Utf8("Wednesday"), Utf8("Thursday"), Utf8("Friday"), Utf8("Saturday")};
    // Entry i of the lists, entry 0 included.
    for (int i = 0; i < months.size(); ++i)
        EXPECT_EQ(intl.GetMonthName(i), months.at(i)) << i;
    for (int i = 0; i < days.size(); ++i)
        EXPECT_EQ(intl.GetDayName(i), days.at(i)) << i;
    // 13 and 8 are the first indexes past the two lists, which hold 13 and 8 entries; anything
    // outside gives an empty string.
    for (int outside : {-1, 13, 100})
        EXPECT_EQ(intl.GetMonthName(outside), QString()) << outside;
    for (int outside : {-1, 8, 100})
        EXPECT_EQ(intl.GetDayName(outside), QString()) << outside;
}

TEST(IntlSettingsTest, FormsIntoAnOutTextAnswerTheirLength) {
    const CIntlSettings intl = LoadWith("[intl]\niTime=0\niTLZero=0\ns2359=PM\nsShortDate=dd.MM.yy\n");
    const CTimeStamp t(1999, 1, 12, 14, 5, 9);
    const CTimeInterval time(0, 9, 5, 7);
    struct Case {
        const char* name;
        // The forms take different arguments, so each row wraps its call in a lambda and one loop
        // can check them all. The lambdas capture by reference, which works because the formatter,
        // stamp and interval live as long as the table.
        std::function<int(QString&)> form;
        const char* expected;
    };
    const Case cases[] = {
        {"FormatTime", [&](QString& out) { return intl.FormatTime(out, time, true); }, "9:05:07 AM"},
        {"FormatTime without seconds", [&](QString& out) { return intl.FormatTime(out, time, false); }, "9:05 AM"},
        {"FormatTimeHMS", [&](QString& out) { return intl.FormatTimeHMS(out, 13, 0, 0, false); }, "1:00 PM"},
        {"FormatDayName", [&](QString& out) { return intl.FormatDayName(out, t); }, "Tuesday"},
        {"FormatDayName of no date", [&](QString& out) { return intl.FormatDayName(out, CTimeStamp(0)); }, ""},
        {"FormatShortDate", [&](QString& out) { return intl.FormatShortDate(out, t); }, "12.01.99"},
        {"FormatDate", [&](QString& out) { return intl.FormatDate(out, t); }, "12 January, 1999"},
        {"FormatDate of no date", [&](QString& out) { return intl.FormatDate(out, CTimeStamp(0)); }, "No set date."},
        {"FormatLongDate", [&](QString& out) { return intl.FormatLongDate(out, t); }, "Tuesday, 12 January, 1999"},
        {"FormatDateTime", [&](QString& out) { return intl.FormatDateTime(out, t); }, "12.01.99 2:05:09 PM"},
    };
    for (const Case& c : cases) {
        // The old text is longer than each expected result, so a form that appended, or overwrote
        // just the front, would leave a visible remainder.
        QString out = QStringLiteral("stale text that is longer than any form");
        const int length = c.form(out);
        EXPECT_EQ(out, Utf8(c.expected)) << c.name;
        // strlen counts bytes and the forms count characters; the two agree here because the
        // expected texts are plain ASCII. A row with other letters would need a different count.
        EXPECT_EQ(length, int(std::strlen(c.expected))) << c.name;
    }
}

TEST(IntlSettingsTest, LoadWithoutArgumentsReadsTheApplicationsSettings) {
    CIntlSettings intl;
    // Written after the formatter is constructed, so the values checked below can only come from
    // the Load call.
    TestEnv::WriteSettings("[intl]\niTime=0\ns2359=PM\nsShortDate=yyyy-MM-dd\n");
    intl.Load();
    EXPECT_EQ(intl.m_iTime, 0);
    EXPECT_EQ(intl.m_s2359, QStringLiteral("PM"));
    EXPECT_EQ(intl.m_nDateOrder, 2);
    EXPECT_EQ(intl.GetDatePattern(), QStringLiteral("yy-mm-dd"));
    // The second load has to undo the first: iTime returns from 0 to 1 and s2359 from "PM" to
    // empty, so keys that have vanished must not keep their old values.
    TestEnv::WriteSettings("");
    intl.Load();
    ExpectSix(intl, kDefaults, "empty settings");
    EXPECT_EQ(intl.GetDatePattern(), QStringLiteral("mm/dd/yy"));
}

TEST(IntlSettingsTest, CalendarHelpersThroughTheFormatter) {
    int weekday = 0, dim = 0;
    const CIntlSettings intl;
    // The results are taken by reference here and by pointer in the MakeDate test further down, so
    // both call forms are covered. 30 February is lowered to the 29th, whereas the CTimeStamp
    // constructor would carry it into 1 March.
    EXPECT_EQ(intl.MakeDate(2000, 2, 30, weekday, dim), CTimeStamp(2000, 2, 29, 12, 0, 0));
    // Weekdays count from 1 for Sunday, so 3 is Tuesday.
    EXPECT_EQ(weekday, 3);
    EXPECT_EQ(dim, 29);
    EXPECT_EQ(CIntlSettings::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(CIntlSettings::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(CIntlSettings::DaysInMonth(1999, 4), 30);
    EXPECT_TRUE(CIntlSettings::SameDay(CTimeStamp(2005, 1, 15, 0, 0, 0), CTimeStamp(2005, 1, 15, 23, 59, 59)));
    EXPECT_FALSE(CIntlSettings::SameDay(CTimeStamp(2005, 1, 15, 23, 59, 59), CTimeStamp(2005, 1, 16, 0, 0, 0)));
    // 3600 is 1:00:00 and 3659 is 1:00:59: the same minute, so they are equal until seconds are
    // compared.
    EXPECT_TRUE(CIntlSettings::SameTimeOfDay(CTimeInterval(3600), CTimeInterval(3659), false));
    EXPECT_FALSE(CIntlSettings::SameTimeOfDay(CTimeInterval(3600), CTimeInterval(3659), true));
}

// A day of a parse or MakeDate case: {0,0,0} for no date, {-1,0,0} for a date that does not exist.
struct Ymd {
    int year, month, day;
};

void ExpectDate(CTimeStamp t, Ymd e, const std::string& what) {
    // The two special values are compared as raw counts, since they have no calendar parts to
    // check.
    if (e.year == 0 || e.year == -1) {
        EXPECT_EQ(t.GetTime(), e.year) << what;
        return;
    }
    EXPECT_EQ(t, CTimeStamp(e.year, e.month, e.day, 12, 0, 0)) << what;
    // The parts are read back because the constructor used for the expected stamp carries
    // overflow: a mistaken 30 February in a table would turn into a day in March and could match a
    // wrong result. The ASSERT leaves this helper, not the calling test.
    CTimeStamp::Local l{};
    ASSERT_TRUE(t.GetLocal(l)) << what;
    EXPECT_EQ(l.year, e.year) << what;
    EXPECT_EQ(l.month, e.month) << what;
    EXPECT_EQ(l.day, e.day) << what;
    EXPECT_EQ(l.hour, 12) << what;
}

// Looks at the whole recorded list, so the caller must clear it before the call under test.
void ExpectYearWarning(bool expected, const std::string& what) {
    const auto& messages = TestEnv::UI().messages;
    if (!expected) {
        EXPECT_TRUE(messages.empty()) << what;
        return;
    }
    // Has to be fatal, because the lines below index the first message and the list may be empty.
    ASSERT_EQ(messages.size(), 1u) << what;
    EXPECT_EQ(messages[0].text, QStringLiteral("Year must be between 1970 and 2037")) << what;
    EXPECT_EQ(messages[0].style, unsigned(MB_ICONEXCLAMATION)) << what;
}

// The tokens are read in the order given by the short date pattern, so the same 25 December is
// written in three ways below.
TEST(IntlSettingsTest, ParseDate) {
    struct Case {
        const char* shortDate;
        const char* text;
        Ymd expected;
        bool warning;
    };
    // A year keeps its remainder by 100; 70 to 99 then mean 19xx and 0 to 69 mean 20xx, and the
    // result is limited to 1970 to 2037 with a warning. So 1969 becomes 69, then 2069, then 2037,
    // while 987654321 becomes 21 and 2021. Fewer than two tokens give no date. Fifteen leading
    // blanks use up the whole 15-character limit, so the date behind them is not seen.
    const Case cases[] = {
        {"M/d/yy", "12/25/98", {1998, 12, 25}, false},
        {"dd.MM.yyyy", "25.12.98", {1998, 12, 25}, false},
        {"yyyy-MM-dd", "98-12-25", {1998, 12, 25}, false},
        // Space, '-' and '/' separate in every order; runs count as one, leading ones are skipped.
        {"dd.MM.yyyy", "25 12/98", {1998, 12, 25}, false},
        {"M/d/yy", "  12//25--98", {1998, 12, 25}, false},
        {"M/d/yy", "12/25/98 7", {1998, 12, 25}, false},
        // The date separator of the pattern separates too.
        {"dd_MM_yy", "25_12_98", {1998, 12, 25}, false},
        {"M/d/yy", "12.25.98", {0, 0, 0}, false},
        // The missing year counts as 0.
        {"M/d/yy", "12/25", {2000, 12, 25}, false},
        // Four-digit years keep their last two digits.
        {"M/d/yy", "12/25/1998", {1998, 12, 25}, false},
        {"M/d/yy", "12/25/2005", {2005, 12, 25}, false},
        {"M/d/yy", "1/1/100", {2000, 1, 1}, false},
        {"M/d/yy", "1/1/70", {1970, 1, 1}, false},
        {"M/d/yy", "1/1/0", {2000, 1, 1}, false},
        {"M/d/yy", "1/1/69", {2037, 1, 1}, true},
        {"M/d/yy", "1/1/1969", {2037, 1, 1}, true},
        // Clamping of month and day.
        {"M/d/yy", "2/30/99", {1999, 2, 28}, false},
        {"M/d/yy", "2/30/00", {2000, 2, 29}, false},
        {"M/d/yy", "13/40/99", {1999, 12, 31}, false},
        {"M/d/yy", "1/x/99", {1999, 1, 1}, false},
        {"M/d/yy", "0/0/99", {1999, 1, 1}, false},
        // Month and day are their low 8 bits, signed: 268 is 12, 257 is 1, 255 is -1 (raised to 1).
        {"M/d/yy", "268/25/98", {1998, 12, 25}, false},
        {"M/d/yy", "12/257/98", {1998, 12, 1}, false},
        {"M/d/yy", "255/5/98", {1998, 1, 5}, false},
        // 29 days for February 2040, then 2037, which has no 29 February.
        {"dd.MM.yyyy", "29 2 40", {-1, 0, 0}, true},
        // Digits lead; what follows them in a token is ignored.
        {"M/d/yy", "3rd/4th/05", {2005, 3, 4}, false},
        // Only the first 15 characters are read: the year is 987654321, not 9876543210123.
        {"M/d/yy", "12/25/9876543210123", {2021, 12, 25}, false},
        {"M/d/yy", "abc", {0, 0, 0}, false},
        {"M/d/yy", "", {0, 0, 0}, false},
        {"M/d/yy", "12", {0, 0, 0}, false},
        {"M/d/yy", " / - ", {0, 0, 0}, false},
        {"M/d/yy", "               12/25/98", {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        const CIntlSettings intl = WithShortDate(c.shortDate);
        const std::string what = std::string(c.shortDate) + " '" + c.text + "'";
        // Messages pile up across cases; without this the warning for 1/1/69 would still be
        // counted in the rows after it.
        TestEnv::UI().messages.clear();
        ExpectDate(intl.ParseDate(Utf8(c.text)), c.expected, what);
        ExpectYearWarning(c.warning, what);
    }
}

TEST(IntlSettingsTest, MakeDateClampsAndReportsWeekdayAndMonthLength) {
    struct Case {
        int year, month, day;
        Ymd expected;
        bool warning;
        int weekday; // 0: not checked
        int daysInMonth;
    };
    // The month is limited first because the length of the month depends on it, then the day, and
    // the year last. 1960, 13, 40 becomes December, then the 31st, then 1970. Two-digit years are
    // expanded as in parsing, so 99 is 1999 and draws no warning.
    const Case cases[] = {
        {1999, 1, 12, {1999, 1, 12}, false, 3, 31},
        {99, 1, 12, {1999, 1, 12}, false, 3, 31},
        {5, 1, 15, {2005, 1, 15}, false, 7, 31},
        {2000, 2, 30, {2000, 2, 29}, false, 3, 29},
        {1900, 2, 29, {1970, 2, 28}, true, 0, 28},
        {1960, 13, 40, {1970, 12, 31}, true, 5, 31},
        {2100, 0, 0, {2037, 1, 1}, true, 5, 31},
        // The length of February comes from 2040, before the year is clamped.
        {2040, 2, 29, {-1, 0, 0}, true, 0, 29},
        {2037, 12, 31, {2037, 12, 31}, false, 5, 31},
        {1970, 1, 1, {1970, 1, 1}, false, 5, 31},
        // A day on which the clocks change still gets its noon.
        {2021, 3, 28, {2021, 3, 28}, false, 1, 31},
        {2021, 10, 31, {2021, 10, 31}, false, 1, 31},
    };
    const CIntlSettings intl;
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day);
        TestEnv::UI().messages.clear();
        // -100 is neither a weekday nor a month length, so an output that was not written shows up
        // as a failure.
        int weekday = -100, dim = -100;
        ExpectDate(intl.MakeDate(c.year, c.month, c.day, &weekday, &dim), c.expected, what);
        ExpectYearWarning(c.warning, what);
        if (c.weekday) {
            EXPECT_EQ(weekday, c.weekday) << what;
        }
        // The month length is reported even when the date does not exist: the row for February
        // 2040 expects 29 together with a stamp of -1.
        EXPECT_EQ(dim, c.daysInMonth) << what;
    }
    // The list outlives this test, so it is left empty for whichever test runs next.
    TestEnv::UI().messages.clear();
}

} // namespace
