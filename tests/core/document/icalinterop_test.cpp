// Calendars as other programs write them: desktop calendars with Windows zone names, web
// calendars with their calendar-wide headers, phones with their alarms and to-do lists, and the
// quirks of each (folding inside a character, bare line feeds, a byte order mark, Latin-1 text,
// empty values, several calendars in one file). Each file is read into a list and its items
// described in one line each, to compare with what the person who wrote the calendar sees.
#include "document/icalendar.h"
#include "document/tododoc.h"
#include "testenv.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// "2027-07-15"
QString Day(CTimeStamp t) {
    // Month and day are padded to two digits, so 5 January 2027 gives "2027-01-05". The expected
    // lines are compared as text, so another form here would break each dated line of the table.
    return QStringLiteral("%1-%2-%3")
        .arg(t.GetYear())
        .arg(t.GetMonth(), 2, 10, QLatin1Char('0'))
        .arg(t.GetDay(), 2, 10, QLatin1Char('0'));
}

// Takes seconds since midnight and drops what is left of a minute. For 35100, 35100 / 3600 is 9
// and 35100 / 60 % 60 is 585 % 60 = 45, which gives "09:45".
QString Clock(int32_t seconds) {
    return QStringLiteral("%1:%2")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
}

// One item as a person reads it in the list: kind, day, time and length of what has them,
// priority, done, reminder, whether it belongs to a chain, its texts and keywords.
//   "A 2027-07-15 10:00 +60m !2 @2027-07-15 09:45 Team meeting | notes [kw,kw]"
QString Line(const CToDoItem& i) {
    // The place of a letter in the string is the value of m_wType it stands for. Renumbering the
    // item types would therefore change the first letter of the lines with no error from the
    // compiler.
    static const char* kinds = "TAPR"; // ToDo Item, Appointment, Application, Reminder
    // The bound keeps the index inside the four letters. A type beyond them is shown as '?', which
    // matches no expected line, so the test fails with a readable text instead of reading past the
    // string.
    QString s = QString(QLatin1Char(i.m_wType < 4 ? kinds[i.m_wType] : '?'));
    // An undated item gets a word in place of the day, so whatever m_DueDate holds then cannot
    // reach the comparison.
    s += i.IsUndated() ? QStringLiteral(" undated") : u' ' + Day(i.m_DueDate);
    // The two timed kinds show their clock time even at midnight or noon, as in "A 2027-03-20
    // 00:00 +60m Midnight". The others show it only when it is not 12:00, the value taken here to
    // mean that the item has no time of its own. A to-do with DUE:20270304T160000Z is expected as
    // plain "T 2027-03-04", so a reader that kept the due time would add " at 17:00" and fail.
    if (i.m_wType == ITEM_APPOINTMENT || i.m_wType == ITEM_APPLICATION)
        s += u' ' + Clock(i.m_DueTime.GetTotalSeconds());
    else if (i.m_DueTime.GetTotalSeconds() != 12 * 3600)
        s += QStringLiteral(" at ") + Clock(i.m_DueTime.GetTotalSeconds());
    // Zero length is left out. That is what an event with a start only is expected to have, and
    // also one that ends before it starts: "Backwards", from 09:00 to 08:00, has no "+" part
    // rather than a negative one.
    if (i.m_Duration.GetTotalSeconds() != 0)
        s += QStringLiteral(" +%1m").arg(i.m_Duration.GetTotalSeconds() / 60);
    // The list's scale runs the other way from the calendar's: PRIORITY 1 and 2 are expected as
    // !4, 3 and 4 as !3, 5 as !2, and 6 to 9 as !1. PRIORITY:0 and a missing PRIORITY both give 0,
    // which is not written.
    if (i.m_wPriority != 0)
        s += QStringLiteral(" !%1").arg(i.m_wPriority);
    // Shows where the day of completion comes from. A COMPLETED stamp wins, so a to-do due on 10
    // January and completed on the 8th reads "done 2027-01-08". Without a stamp, a cancelled or
    // 100 percent to-do is expected to be done on its due day.
    if (i.IsDone())
        s += QStringLiteral(" done ") + Day(i.m_DoneDate);
    // The item holds the moment of the reminder, not its distance from the start. An event from
    // 10:00 to 11:00 with a trigger 10 minutes before its end gives @10:50. The to-do due at 16:00
    // UTC, 17:00 local time, with a trigger one hour before gives @16:00, although its own line
    // shows no due time.
    if (i.m_fRemind)
        s += QStringLiteral(" @%1 %2")
                 .arg(Day(i.m_RemindDate), Clock(i.m_RemindTime.GetTotalSeconds()));
    // Instances of a rule carry the mark, and so do the single days of a longer whole-day event:
    // Camping becomes three "~" items. Instances of a series with RDATE are expected without it,
    // even beside an RRULE, as "Bins" shows.
    if (i.m_fRecurring)
        s += QStringLiteral(" ~");
    // Written without a condition, so an item that lost its title ends in a bare space and fails
    // the comparison.
    s += u' ' + i.m_szDescription;
    // A real line break becomes a backslash and an n, because the test joins the items with line
    // breaks and one item must stay on one line. The replacement works on a copy, as the item is
    // const and must keep its text.
    if (!i.m_szDetails.isEmpty())
        s += QStringLiteral(" | ") + QString(i.m_szDetails).replace(u'\n', QStringLiteral("\\n"));
    // Keywords stand in the order in which the item holds them and are not sorted. Two CATEGORIES
    // lines, "Work,Errands" and "Home", must arrive as one list [Work,Errands,Home].
    if (!i.m_Keywords.isEmpty())
        s += QStringLiteral(" [") + i.m_Keywords.join(u',') + u']';
    return s;
}

// A calendar around `body`, with CRLF line ends.
QByteArray Cal(const QByteArray& body, const char* header = "") {
    // The header lands after PRODID and before the first component, where properties of the whole
    // calendar belong. Nothing is put between the parts, so header and body must each be empty or
    // end with a line feed, or the next line would be glued to their last one.
    QByteArray text = QByteArray("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Elsewhere//EN\n") +
                      header + body + "END:VCALENDAR\n";
    // The tables are written with bare line feeds, and all of them are turned into CRLF in this
    // one place. An escaped break inside a text is a backslash and an n, two other bytes, and
    // stays as it is. A body that already had CRLF would end up with a doubled carriage return, so
    // cases with their own line ends build their bytes without this function.
    return text.replace("\n", "\r\n");
}

// The uid decides what belongs together: in OverridesOfASeries the master and its three exceptions
// share "s", while other events of a calendar have different ones. The lines must end with a line
// feed, or END:VEVENT would become part of the last value.
QByteArray Event(const char* uid, const char* lines) {
    // The first operand has to be a QByteArray, since two plain character pointers cannot be
    // added. DTSTAMP is in each event but in no expected dropped text, so the reader must not
    // report it as lost.
    return QByteArray("BEGIN:VEVENT\nUID:") + uid + "\nDTSTAMP:20261201T000000Z\n" + lines +
           "END:VEVENT\n";
}

// The to-do counterpart of Event(), with the same demand on the final line feed. DUE and DTSTART
// are left to the caller, because some cases depend on one or both being absent.
QByteArray Todo(const char* uid, const char* lines) {
    return QByteArray("BEGIN:VTODO\nUID:") + uid + "\nDTSTAMP:20261201T000000Z\n" + lines +
           "END:VTODO\n";
}

// Eight hours behind UTC in winter and seven from the second Sunday of March to the first of
// November. 09:00 on 15 July is 16:00 UTC and on 15 January 17:00 UTC. Both are expected at 18:00
// local time, which is two hours ahead of UTC in July and one in January. Reading the offsets
// without their rules would get one of the two wrong.
const char* const kPacific =
    "BEGIN:VTIMEZONE\nTZID:Pacific Standard Time\nBEGIN:STANDARD\nDTSTART:16011104T020000\n"
    "RRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=11\nTZOFFSETFROM:-0700\nTZOFFSETTO:-0800\nEND:STANDARD\n"
    "BEGIN:DAYLIGHT\nDTSTART:16010311T020000\nRRULE:FREQ=YEARLY;BYDAY=2SU;BYMONTH=3\n"
    "TZOFFSETFROM:-0800\nTZOFFSETTO:-0700\nEND:DAYLIGHT\nEND:VTIMEZONE\n";

// One hour ahead of UTC in winter and two in summer, changing on the last Sundays of March and
// October. Expected times equal the written ones, 10:00 for 10:00, because the local zone of the
// tests has the same offsets on these days. As this is a plain pointer, it must be wrapped in a
// QByteArray before anything is added to it.
const char* const kWEurope =
    "BEGIN:VTIMEZONE\nTZID:W. Europe Standard Time\nBEGIN:STANDARD\nDTSTART:16011028T030000\n"
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\nTZOFFSETFROM:+0200\nTZOFFSETTO:+0100\nEND:STANDARD\n"
    "BEGIN:DAYLIGHT\nDTSTART:16010325T020000\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\n"
    "TZOFFSETFROM:+0100\nTZOFFSETTO:+0200\nEND:DAYLIGHT\nEND:VTIMEZONE\n";

// One calendar and all that is expected of reading it. A new case needs only a new entry in
// Cases(), as the test body knows nothing of single cases.
struct InteropCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    // Raw bytes rather than a QString, because some cases are about the bytes themselves: a fold
    // between the two bytes of a character, a byte order mark, or text that is not UTF-8.
    QByteArray text;
    // Each item has to be listed, since one too many fails just as one too few. Times are local
    // ones, and the table fits a zone that agrees with Europe/Berlin: 08:00 UTC in winter is
    // 09:00.
    std::vector<const char*> items; // Line() of each item, in any order
    // Names in alphabetical order, each with its number of occurrences, or an empty string when
    // nothing was lost. What the list can hold is not reported: PERCENT-COMPLETE:100 makes an item
    // done, while 50 has no place and is listed once. An empty LOCATION is not reported either.
    const char* dropped;            // CICalendarRead::DroppedText()
};

// Builds the table anew on each call. It is called while the tests are being registered, before
// any SetUp(), so no entry may depend on the clock or on other state that the fixture sets. An end
// date is exclusive, which the whole-day cases rely on: 10 to 13 August gives the 10th, 11th and
// 12th.
std::vector<InteropCase> Cases() {
    // Expected items come from working through the rules by hand. "Standup" falls on seven
    // Wednesdays, 20 January to 3 March. UNTIL at 08:00 UTC is 09:00 local time, so the last one
    // stays. The exclusions take 3, 10 and 24 February, which leaves four. "Daily" with COUNT=6
    // covers 10 to 15 January, and excluded days still use up the count, so the 10th, 13th and
    // 15th remain. In CalendarWideZoneAndName the unknown zone falls back to the calendar's New
    // York: 11:00 there is 16:00 UTC and 17:00 local time.
    return {
        // A desktop calendar: Windows zone names (quoted or not) with their VTIMEZONE.
        {"WindowsZoneNamesWithTheirVtimezone",
         Cal((QByteArray(kWEurope) + kPacific +
              Event("040000008200E00074C5B7101A82E008",
                    "CLASS:PUBLIC\nCREATED:20261201T101010Z\n"
                    "DESCRIPTION:Agenda:\\n1. Budget\\n2. Plans\\, next steps\\; more\n"
                    "DTEND;TZID=\"W. Europe Standard Time\":20270715T110000\n"
                    "DTSTART;TZID=\"W. Europe Standard Time\":20270715T100000\n"
                    "LOCATION:Room 4\nPRIORITY:5\nSEQUENCE:0\nSUMMARY;LANGUAGE=de:Team meeting\n"
                    "X-MICROSOFT-CDO-BUSYSTATUS:BUSY\nBEGIN:VALARM\nTRIGGER:-PT15M\n"
                    "ACTION:DISPLAY\nDESCRIPTION:Reminder\nEND:VALARM\n") +
              Event("pst-1", "DTSTART;TZID=Pacific Standard Time:20270715T090000\n"
                             "DTEND;TZID=Pacific Standard Time:20270715T093000\n"
                             "SUMMARY:Call Seattle\n") +
              Event("pst-2", "DTSTART;TZID=Pacific Standard Time:20270115T090000\n"
                             "SUMMARY:Call Seattle in winter\n"))
                 ,
             "METHOD:PUBLISH\nX-MS-OLK-FORCEINSPECTOROPEN:TRUE\n"),
         {"A 2027-07-15 10:00 +60m !2 @2027-07-15 09:45 Team meeting | Agenda:\\n1. "
          "Budget\\n2. Plans, next steps; more",
          "A 2027-07-15 18:00 +30m Call Seattle", // 09:00 PDT is 16:00 UTC
          "A 2027-01-15 18:00 Call Seattle in winter"},
         "CLASS (1), LOCATION (1), METHOD (1), X-MICROSOFT-CDO-BUSYSTATUS (1), "
         "X-MS-OLK-FORCEINSPECTOROPEN (1)"},
        // Olson names that the system knows, and a Windows name, all without VTIMEZONE.
        {"ZoneNamesWithoutVtimezone",
         Cal((Event("ny", "DTSTART;TZID=America/New_York:20270115T090000\nSUMMARY:New York\n") +
              Event("tokyo", "DTSTART;TZID=\"Asia/Tokyo\":20270115T090000\nSUMMARY:Tokyo\n") +
              Event("win", "DTSTART;TZID=Pacific Standard Time:20270715T090000\n"
                           "SUMMARY:Windows name\n") +
              Event("win2", "DTSTART;TZID=\"Tokyo Standard Time\":20270715T090000\n"
                            "SUMMARY:Windows name quoted\n"))
                 ),
         {"A 2027-01-15 15:00 New York", "A 2027-01-15 01:00 Tokyo",
          "A 2027-07-15 18:00 Windows name", "A 2027-07-15 02:00 Windows name quoted"},
         ""},
        // Names of UTC and of zones with half hours, and the Windows name of London (which
        // keeps summer time, unlike GMT).
        {"UtcAndOtherZoneNames",
         Cal((Event("u", "DTSTART;TZID=UTC:20270715T090000\nSUMMARY:UTC\n") +
              Event("g", "DTSTART;TZID=GMT:20270715T090000\nSUMMARY:GMT\n") +
              Event("e", "DTSTART;TZID=Etc/GMT-2:20270715T090000\nSUMMARY:Two east\n") +
              Event("l", "DTSTART;TZID=GMT Standard Time:20270715T090000\nSUMMARY:London\n") +
              Event("i", "DTSTART;TZID=India Standard Time:20270715T090000\nSUMMARY:India\n"))),
         {"A 2027-07-15 11:00 UTC", "A 2027-07-15 11:00 GMT", "A 2027-07-15 09:00 Two east",
          "A 2027-07-15 10:00 London", "A 2027-07-15 05:30 India"},
         ""},
        {"LowerCaseNames",
         QByteArray("begin:vcalendar\r\nversion:2.0\r\nprodid:x\r\nbegin:vevent\r\nuid:a\r\n"
                    "dtstart;value=date:20270301\r\nsummary:Quiet\r\nend:vevent\r\n"
                    "end:vcalendar\r\n"),
         {"R 2027-03-01 Quiet"},
         ""},
        // A web calendar's headers: the calendar's zone holds its floating times.
        {"CalendarWideZoneAndName",
         Cal((Event("f", "DTSTART:20270115T090000\nDTEND:20270115T100000\nSUMMARY:Floating\n") +
              Event("u", "DTSTART:20270115T090000Z\nSUMMARY:In UTC\n") +
              Event("d", "DTSTART;VALUE=DATE:20270116\nDTEND;VALUE=DATE:20270117\n"
                         "SUMMARY:All day\n") +
              Event("z", "DTSTART;TZID=Unknown Zone Name:20270115T110000\nSUMMARY:Unknown zone\n"))
                 ,
             "CALSCALE:GREGORIAN\nMETHOD:PUBLISH\nX-WR-CALNAME:Work\n"
             "X-WR-TIMEZONE:America/New_York\nX-WR-CALDESC:Work things\n"),
         {"A 2027-01-15 15:00 +60m Floating", "A 2027-01-15 10:00 In UTC",
          "R 2027-01-16 All day", "A 2027-01-15 17:00 Unknown zone"},
         "METHOD (1), X-WR-CALDESC (1), X-WR-CALNAME (1)"},
        {"AllDayEvents",
         Cal((Event("one", "DTSTART;VALUE=DATE:20270704\nDTEND;VALUE=DATE:20270705\n"
                           "SUMMARY:Holiday\nTRANSP:TRANSPARENT\n") +
              Event("three", "DTSTART;VALUE=DATE:20270810\nDTEND;VALUE=DATE:20270813\n"
                             "SUMMARY:Camping\n") +
              Event("dur", "DTSTART;VALUE=DATE:20270901\nDURATION:P1D\nSUMMARY:One by length\n") +
              Event("two", "DTSTART;VALUE=DATE:20270905\nDURATION:P2D\nSUMMARY:Two by length\n") +
              Event("bare", "DTSTART;VALUE=DATE:20271001\nSUMMARY:Start only\n") +
              Event("same", "DTSTART;VALUE=DATE:20271002\nDTEND;VALUE=DATE:20271002\n"
                            "SUMMARY:End as start\n"))
                 ),
         {"R 2027-07-04 Holiday", "R 2027-08-10 ~ Camping", "R 2027-08-11 ~ Camping",
          "R 2027-08-12 ~ Camping", "R 2027-09-01 One by length", "R 2027-09-05 ~ Two by length",
          "R 2027-09-06 ~ Two by length", "R 2027-10-01 Start only", "R 2027-10-02 End as start"},
         "TRANSP (1)"},
        {"TimedEventWithStartOnly",
         Cal(Event("s", "DTSTART;TZID=Europe/Berlin:20270201T140000\nSUMMARY:Dentist\n")),
         {"A 2027-02-01 14:00 Dentist"},
         ""},
        // UNTIL in UTC ends the series on the instance at that moment; EXDATE in every form.
        {"UntilInUtcAndExdateLists",
         Cal((Event("w", "DTSTART;TZID=Europe/Berlin:20270120T090000\nDURATION:PT30M\n"
                         "RRULE:FREQ=WEEKLY;UNTIL=20270303T080000Z;BYDAY=WE;WKST=MO\n"
                         "EXDATE;TZID=Europe/Berlin:20270203T090000,20270210T090000\n"
                         "EXDATE:20270224T080000Z\nSUMMARY:Standup\n") +
              Event("d", "DTSTART;TZID=Europe/Berlin:20270110T090000\nRRULE:FREQ=DAILY;COUNT=6\n"
                         "EXDATE;VALUE=DATE:20270111,20270112\nEXDATE;VALUE=DATE:20270114\n"
                         "SUMMARY:Daily\n"))
                 ),
         {"A 2027-01-20 09:00 +30m ~ Standup", "A 2027-01-27 09:00 +30m ~ Standup",
          "A 2027-02-17 09:00 +30m ~ Standup", "A 2027-03-03 09:00 +30m ~ Standup",
          "A 2027-01-10 09:00 ~ Daily", "A 2027-01-13 09:00 ~ Daily", "A 2027-01-15 09:00 ~ Daily"},
         ""},
        {"MonthlyRulesAndIntervals",
         Cal((Event("2mo", "DTSTART;TZID=Europe/Berlin:20270111T190000\n"
                           "RRULE:FREQ=MONTHLY;BYDAY=2MO;COUNT=3\nSUMMARY:Club\n") +
              Event("-1fr", "DTSTART;TZID=Europe/Berlin:20270129T180000\n"
                            "RRULE:FREQ=MONTHLY;BYDAY=-1FR;COUNT=3\nSUMMARY:Drinks\n") +
              Event("15", "DTSTART;VALUE=DATE:20270115\nRRULE:FREQ=MONTHLY;BYMONTHDAY=15;COUNT=3\n"
                          "SUMMARY:Rent\n") +
              Event("2w", "DTSTART;TZID=Europe/Berlin:20270105T070000\n"
                          "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH;COUNT=4\nSUMMARY:Swim\n") +
              Event("3d", "DTSTART:20270101T200000Z\nRRULE:FREQ=DAILY;INTERVAL=3;COUNT=3\n"
                          "SUMMARY:Water plants\n"))
                 ),
         {"A 2027-01-11 19:00 ~ Club", "A 2027-02-08 19:00 ~ Club", "A 2027-03-08 19:00 ~ Club",
          "A 2027-01-29 18:00 ~ Drinks", "A 2027-02-26 18:00 ~ Drinks",
          "A 2027-03-26 18:00 ~ Drinks", "R 2027-01-15 ~ Rent", "R 2027-02-15 ~ Rent",
          "R 2027-03-15 ~ Rent", "A 2027-01-05 07:00 ~ Swim", "A 2027-01-07 07:00 ~ Swim",
          "A 2027-01-19 07:00 ~ Swim", "A 2027-01-21 07:00 ~ Swim",
          "A 2027-01-01 21:00 ~ Water plants", "A 2027-01-04 21:00 ~ Water plants",
          "A 2027-01-07 21:00 ~ Water plants"},
         ""},
        // Overrides: before their master, by a UTC RECURRENCE-ID, and a cancelled instance.
        {"OverridesOfASeries",
         Cal((Event("s", "RECURRENCE-ID;TZID=Europe/Berlin:20270112T090000\n"
                         "DTSTART;TZID=Europe/Berlin:20270112T110000\nDURATION:PT1H\n"
                         "SUMMARY:Review (later)\n") +
              Event("s", "DTSTART;TZID=Europe/Berlin:20270111T090000\nDURATION:PT1H\n"
                         "RRULE:FREQ=DAILY;COUNT=4\nSUMMARY:Review\n") +
              Event("s", "RECURRENCE-ID:20270113T080000Z\nDTSTART:20270113T150000Z\n"
                         "DURATION:PT1H\nSUMMARY:Review (afternoon)\n") +
              Event("s", "RECURRENCE-ID;TZID=Europe/Berlin:20270114T090000\n"
                         "DTSTART;TZID=Europe/Berlin:20270114T090000\nDURATION:PT1H\n"
                         "STATUS:CANCELLED\nSUMMARY:Review\n"))
                 ),
         {"A 2027-01-11 09:00 +60m ~ Review", "A 2027-01-12 11:00 +60m ~ Review (later)",
          "A 2027-01-13 16:00 +60m ~ Review (afternoon)"},
         ""},
        // RDATE adds instances, alone or beside a rule.
        {"RdateAddsInstances",
         Cal((Event("r1", "DTSTART;TZID=Europe/Berlin:20270201T100000\nDURATION:PT1H\n"
                          "RDATE;TZID=Europe/Berlin:20270205T100000,20270210T140000\n"
                          "SUMMARY:Course\n") +
              Event("r2", "DTSTART;VALUE=DATE:20270301\nRRULE:FREQ=WEEKLY;COUNT=2\n"
                          "RDATE;VALUE=DATE:20270303\nSUMMARY:Bins\n"))
                 ),
         {"A 2027-02-01 10:00 +60m Course", "A 2027-02-05 10:00 +60m Course",
          "A 2027-02-10 14:00 +60m Course", "R 2027-03-01 Bins", "R 2027-03-03 Bins",
          "R 2027-03-08 Bins"},
         ""},
        // Alarms: before the end, at a moment, and several (the first to ring of those that
        // show or sound is the reminder).
        {"Alarms",
         Cal((Event("end", "DTSTART;TZID=Europe/Berlin:20270301T100000\n"
                           "DTEND;TZID=Europe/Berlin:20270301T110000\nSUMMARY:Before the end\n"
                           "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\n"
                           "TRIGGER;RELATED=END:-PT10M\nEND:VALARM\n") +
              Event("abs", "DTSTART;TZID=Europe/Berlin:20270302T100000\nSUMMARY:At a moment\n"
                           "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\n"
                           "TRIGGER;VALUE=DATE-TIME:20270301T070000Z\nEND:VALARM\n") +
              Event("many", "DTSTART;TZID=Europe/Berlin:20270303T100000\nSUMMARY:Several\n"
                            "BEGIN:VALARM\nACTION:EMAIL\nSUMMARY:x\nDESCRIPTION:x\n"
                            "ATTENDEE:mailto:a@example.com\nTRIGGER:-PT2H\nEND:VALARM\n"
                            "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER:-PT30M\n"
                            "END:VALARM\nBEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT1H\n"
                            "X-WR-ALARMUID:5F1D\nEND:VALARM\n") +
              // A placeholder that rings nowhere, as some phones write it.
              Event("none", "DTSTART;TZID=Europe/Berlin:20270305T100000\nSUMMARY:Placeholder\n"
                            "BEGIN:VALARM\nX-WR-ALARMUID:1\nUID:1\n"
                            "TRIGGER;VALUE=DATE-TIME:19760401T005545Z\nACTION:NONE\nEND:VALARM\n") +
              Todo("t", "DUE:20270304T160000Z\nSUMMARY:Send report\nBEGIN:VALARM\n"
                        "ACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER;RELATED=END:-PT1H\nEND:VALARM\n"))
                 ),
         {"A 2027-03-01 10:00 +60m @2027-03-01 10:50 Before the end",
          "A 2027-03-02 10:00 @2027-03-01 08:00 At a moment",
          "A 2027-03-03 10:00 @2027-03-03 09:00 Several",
          "T 2027-03-04 @2027-03-04 16:00 Send report", "A 2027-03-05 10:00 Placeholder"},
         "VALARM (2)"},
        {"ToDoStatesAndDates",
         Cal((Todo("due", "DUE:20270120T230000Z\nSUMMARY:Due late at night\n"
                          "STATUS:NEEDS-ACTION\n") +
              Todo("start", "DTSTART;VALUE=DATE:20270122\nSUMMARY:Start only\n") +
              Todo("none", "SUMMARY:Neither\n") +
              Todo("done", "DUE;VALUE=DATE:20270110\nSTATUS:COMPLETED\n"
                           "COMPLETED:20270108T100000Z\nSUMMARY:Completed\n") +
              Todo("cancel", "DUE;VALUE=DATE:20270111\nSTATUS:CANCELLED\nSUMMARY:Cancelled\n") +
              Todo("pc", "DUE;VALUE=DATE:20270112\nPERCENT-COMPLETE:100\nSUMMARY:Full percent\n") +
              Todo("cp", "DUE;VALUE=DATE:20270113\nCOMPLETED:20270109T100000Z\n"
                         "SUMMARY:Completed stamp only\n") +
              Todo("half", "DUE;VALUE=DATE:20270114\nSTATUS:IN-PROCESS\nPERCENT-COMPLETE:50\n"
                           "SUMMARY:Half\n"))
                 ),
         {"T 2027-01-21 Due late at night", // 23:00 UTC is past midnight here
          "T 2027-01-22 Start only", "T undated Neither", "T 2027-01-10 done 2027-01-08 Completed",
          "T 2027-01-11 done 2027-01-11 Cancelled", "T 2027-01-12 done 2027-01-12 Full percent",
          "T 2027-01-13 done 2027-01-09 Completed stamp only", "T 2027-01-14 Half"},
         "PERCENT-COMPLETE (1)"},
        {"PriorityScale",
         Cal((Todo("p0", "PRIORITY:0\nSUMMARY:p0\n") + Todo("p1", "PRIORITY:1\nSUMMARY:p1\n") +
              Todo("p2", "PRIORITY:2\nSUMMARY:p2\n") + Todo("p3", "PRIORITY:3\nSUMMARY:p3\n") +
              Todo("p4", "PRIORITY:4\nSUMMARY:p4\n") + Todo("p5", "PRIORITY:5\nSUMMARY:p5\n") +
              Todo("p6", "PRIORITY:6\nSUMMARY:p6\n") + Todo("p7", "PRIORITY:7\nSUMMARY:p7\n") +
              Todo("p8", "PRIORITY:8\nSUMMARY:p8\n") + Todo("p9", "PRIORITY:9\nSUMMARY:p9\n"))
                 ),
         {"T undated p0", "T undated !4 p1", "T undated !4 p2", "T undated !3 p3",
          "T undated !3 p4", "T undated !2 p5", "T undated !1 p6", "T undated !1 p7",
          "T undated !1 p8", "T undated !1 p9"},
         ""},
        {"CategoriesAndTextEscapes",
         Cal(Todo("c", "SUMMARY:Lunch\\, then talk\\; maybe\nCATEGORIES:Work,Errands\n"
                       "CATEGORIES:Home\nDESCRIPTION:One\\nTwo\\NThree\\\\Four\n")),
         {"T undated Lunch, then talk; maybe | One\\nTwo\\nThree\\Four [Work,Errands,Home]"},
         ""},
        // Lines folded with a tab or a space, one fold inside a two-byte character; empty
        // values as web calendars write them.
        {"FoldedLinesAndEmptyValues",
         Cal(Event("f", "DTSTART:20270301T090000Z\nSUMMARY:Trip to M\xc3\n \xbcnchen and\n"
                        "\t back\nDESCRIPTION:\nLOCATION:\nSTATUS:CONFIRMED\n")),
         {"A 2027-03-01 10:00 Trip to München and back"},
         ""},
        {"BareLineFeedsAndByteOrderMark",
         QByteArray("\xEF\xBB\xBF"
                    "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:x\nBEGIN:VEVENT\nUID:a\n"
                    "DTSTART;VALUE=DATE:20270301\nSUMMARY:Stra\xc3\x9f"
                    "enfest\nEND:VEVENT\nEND:VCALENDAR\n"),
         {"R 2027-03-01 Straßenfest"},
         ""},
        // An older program's file in Latin-1 (Windows-1252): read as such.
        {"Latin1Text",
         Cal(Event("l", "DTSTART;VALUE=DATE:20270301\nSUMMARY:M\xfcnchen \x80 5\n")),
         {"R 2027-03-01 München € 5"},
         ""},
        {"JournalsFreeBusyAndPeopleAreCounted",
         Cal((QByteArray("BEGIN:VJOURNAL\nUID:j\nDTSTAMP:20261201T000000Z\nSUMMARY:Notes\n"
                         "END:VJOURNAL\nBEGIN:VFREEBUSY\nUID:fb\nDTSTAMP:20261201T000000Z\n"
                         "FREEBUSY:20270301T080000Z/PT1H\nEND:VFREEBUSY\n") +
              Event("p", "DTSTART:20270301T090000Z\nSUMMARY:Meeting\n"
                         "ORGANIZER;CN=Bob:mailto:bob@example.com\n"
                         "ATTENDEE;CN=Ann;PARTSTAT=ACCEPTED:mailto:ann@example.com\n"
                         "ATTENDEE;CN=Cy;PARTSTAT=TENTATIVE:mailto:cy@example.com\n"
                         "ATTACH:https://example.com/agenda.pdf\n"))
                 ),
         {"A 2027-03-01 10:00 Meeting"},
         "ATTACH (1), ATTENDEE (2), ORGANIZER (1), VFREEBUSY (1), VJOURNAL (1)"},
        // A zone name with commas and a colon, its VTIMEZONE after the event; an end before
        // the start.
        {"OutlookZoneNameAfterTheEvent",
         Cal(Event("o", "DTSTART;TZID=\"(UTC-05:00) Eastern Time (US & Canada)\":20270301T090000\n"
                        "DTEND;TZID=\"(UTC-05:00) Eastern Time (US & Canada)\":20270301T080000\n"
                        "SUMMARY:Backwards\n") +
             "BEGIN:VTIMEZONE\nTZID:(UTC-05:00) Eastern Time (US & Canada)\nBEGIN:STANDARD\n"
             "DTSTART:16011104T020000\nRRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=11\n"
             "TZOFFSETFROM:-0400\nTZOFFSETTO:-0500\nEND:STANDARD\nBEGIN:DAYLIGHT\n"
             "DTSTART:16010308T020000\nRRULE:FREQ=YEARLY;BYDAY=2SU;BYMONTH=3\n"
             "TZOFFSETFROM:-0500\nTZOFFSETTO:-0400\nEND:DAYLIGHT\nEND:VTIMEZONE\n"),
         {"A 2027-03-01 15:00 Backwards"},
         ""},
        // Whole days written as times at midnight with the desktop calendar's flag: days,
        // also in a series with an exclusion; without the flag a time at midnight.
        {"AllDayFlagOnMidnightTimes",
         Cal((QByteArray(kWEurope) +
              Event("a1", "DTSTART;TZID=W. Europe Standard Time:20270301T000000\n"
                          "DTEND;TZID=W. Europe Standard Time:20270303T000000\n"
                          "X-MICROSOFT-CDO-ALLDAYEVENT:TRUE\nSUMMARY:Fair\n") +
              Event("a2", "DTSTART:20270310T000000\nDTEND:20270311T000000\n"
                          "RRULE:FREQ=DAILY;COUNT=3\nEXDATE:20270311T000000\n"
                          "X-MICROSOFT-CDO-ALLDAYEVENT:TRUE\nSUMMARY:Leave\n") +
              Event("a3", "DTSTART:20270320T000000\nDTEND:20270320T010000\n"
                          "X-MICROSOFT-CDO-ALLDAYEVENT:FALSE\nSUMMARY:Midnight\n"))),
         {"R 2027-03-01 ~ Fair", "R 2027-03-02 ~ Fair", "R 2027-03-10 ~ Leave",
          "R 2027-03-12 ~ Leave", "A 2027-03-20 00:00 +60m Midnight"},
         ""},
        // A recurring to-do as desktop calendars write it.
        {"RecurringToDo",
         Cal(Todo("rt", "DTSTART;VALUE=DATE:20270104\nDUE;VALUE=DATE:20270104\n"
                        "RRULE:FREQ=WEEKLY;COUNT=3\nSUMMARY:Take out bins\nPRIORITY:9\n")),
         {"T 2027-01-04 !1 ~ Take out bins", "T 2027-01-11 !1 ~ Take out bins",
          "T 2027-01-18 !1 ~ Take out bins"},
         ""},
        {"SeveralCalendarsInOneFile",
         Cal(Event("one", "DTSTART;VALUE=DATE:20270301\nSUMMARY:First\n")) +
             Cal((QByteArray(kWEurope) +
                  Event("two", "DTSTART;TZID=W. Europe Standard Time:20270302T080000\n"
                               "SUMMARY:Second\n"))
                     ),
         {"R 2027-03-01 First", "A 2027-03-02 08:00 Second"},
         ""},
    };
}

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// InteropCase. Without it a failure would show the struct as a dump of its bytes.
void PrintTo(const InteropCase& c, std::ostream* os) {
    *os << c.name;
}

class ICalendarInteropTest : public ::testing::TestWithParam<InteropCase> {
protected:
    // Runs before each case and pins the clock, so that nothing in a result can depend on the day
    // the tests are run. The dated items of the table all lie after this moment, in 2027.
    void SetUp() override { TestEnv::SetLocalNow(2026, 12, 18, 10, 0); }
};

// Reads the text, turns each item into a line and compares the lines and the report of what was
// lost. Both are needed: a property that silently vanishes changes no line but is missing from the
// report.
TEST_P(ICalendarInteropTest, ReadsWhatThePersonSaw) {
    // The document that the reader works with. The checks below look only at what the reading
    // reports in `read`.
    CToDoDoc list;
    CICalendarRead read;
    // Stops the case here on failure, as items and dropped text would say nothing then. The
    // reader's own error text goes into the message.
    ASSERT_TRUE(ReadICalendar(GetParam().text, list, read)) << read.error.toStdString();
    QStringList got;
    for (const auto& item : read.items)
        got.append(Line(*item));
    QStringList want;
    // Expected lines hold characters such as ü, ß and € as UTF-8 bytes, so they are decoded before
    // being sorted and compared with the items.
    for (const char* line : GetParam().items)
        want.append(QString::fromUtf8(line));
    // Both lists are sorted by the same comparison, which makes the order of reading irrelevant.
    // Equal lines are kept, so an instance that was read twice still shows.
    got.sort();
    want.sort();
    // Comparing one joined text instead of list entries makes GoogleTest print a line by line
    // difference, in which a missing, extra or changed item is easy to see. A mismatch does not
    // stop the test, so the dropped text is checked as well.
    EXPECT_EQ(got.join(u'\n').toStdString(), want.join(u'\n').toStdString());
    EXPECT_EQ(read.DroppedText().toStdString(), GetParam().dropped);
}

// The name function turns each case into a test of its own, such as
// OtherPrograms/ICalendarInteropTest.ReadsWhatThePersonSaw/Latin1Text, which can be run alone with
// a filter.
INSTANTIATE_TEST_SUITE_P(OtherPrograms, ICalendarInteropTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
