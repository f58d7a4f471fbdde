/*
 * Checks the iCalendar writer and reader against each other, against libical and against
 * hand-written calendars. Round-trip tests pass a list through BuildICalendar and ReadICalendar
 * and compare the items as strings; table tests wrap small bodies with Calendar and run the check,
 * or expect the error text, kept with each case. ReadICalendar only fills a CICalendarRead, so a
 * test moves its items into a list itself or uses Import. The fixture sets the clock to 18
 * December 2026, 10:00, and many expected dates depend on that day and on local time being Berlin
 * time.
 */
#include "document/export.h"
#include "document/icalendar.h"
#include "document/tododoc.h"
#include "model/recurrence.h"
#include "resources/stringtable.h"
#include "testenv.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <unordered_set>

namespace {

// Day fields such as m_DueDate are compared as moments at 12:00, so an expected day has to be
// built at noon; midnight of the same day would not be equal.
CTimeStamp Noon(int y, int m, int d) {
    return CTimeStamp(y, m, d, 12, 0, 0);
}

// Gives an item with defaults by kind: Appointments and Applications are due at 9:30 and the
// others at 12:00, and only an Appointment gets a duration, 1:15. Tests change single fields
// afterwards.
std::unique_ptr<CToDoItem> Item(uint16_t kind, CTimeStamp day, const QString& text) {
    auto item = std::make_unique<CToDoItem>();
    item->m_wType = kind;
    item->m_DueDate = day;
    item->m_DueTime = kind == ITEM_APPOINTMENT || kind == ITEM_APPLICATION
                          ? CTimeInterval(0, 9, 30, 0)
                          : CTimeInterval(0, 12, 0, 0);
    item->m_Duration = kind == ITEM_APPOINTMENT ? CTimeInterval(0, 1, 15, 0) : CTimeInterval();
    item->m_wPriority = 0;
    item->m_szDescription = text;
    // Has to come after the due date and time, from which the moment is computed. A test that
    // changes m_DueTime later leaves this value as it was.
    item->m_CreationDateTime = item->GetDueMoment();
    return item;
}

// Every stored field, for messages and comparisons.
QString Fields(const CToDoItem& i) {
    // The six texts go into one arg() call, so a "%1" inside a description is not taken for a
    // placeholder. Keywords are joined with a control character, so the single keyword "a,b;c"
    // cannot look like several.
    return QStringLiteral(
               "%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12|%13|%14|%15|%16|%17|%18|%19|%20|%21|%22|%23")
        .arg(i.m_wType)
        .arg(i.m_DueDate.GetTime())
        .arg(i.m_DueTime.GetTotalSeconds())
        .arg(i.m_DoneDate.GetTime())
        .arg(i.m_Duration.GetTotalSeconds())
        .arg(i.m_RemindDate.GetTime())
        .arg(i.m_RemindTime.GetTotalSeconds())
        .arg(i.m_fRemind)
        .arg(i.m_fRemindByPage)
        .arg(i.m_fRecurring)
        .arg(i.m_RecurringLayout)
        .arg(i.m_StartRecurringDate.GetTime())
        .arg(i.m_EndRecurringDate.GetTime())
        .arg(i.m_CreationDateTime.GetTime())
        .arg(i.m_wChainID)
        .arg(i.m_Status)
        .arg(i.m_wPriority)
        .arg(i.m_szDescription, i.m_szDetails, i.PagerAccess(), i.PagerID(), i.EmailTo(),
             i.m_Keywords.join(u'\x1f'));
}

// Keeps the order of the list, so comparing two results also finds items that came back in another
// place.
QStringList ListFields(const CToDoDoc& list) {
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.append(Fields(*list.GetItem(i)));
    return out;
}

// Fixes the clock and empties the recorded messages before each test. The hand-written and the
// refused cases derive from it, so they run under the same date.
class ICalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Decides what "today" means to the reader: the due date of an undated VTODO and the year
        // that a rule without an end is expanded over both start here.
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0);
        // The recorded messages are shared by the tests, so those of an earlier test have to go
        // before a test looks at the last one.
        TestEnv::UI().messages.clear();
    }

    // Reads `text` into a fresh list (in the list's order); false with the error.
    bool Import(const QByteArray& text, CToDoDoc& list, CICalendarRead& read) {
        // A refused text leaves the list as it was; the reason is then in read.error.
        if (!ReadICalendar(text, list, read))
            return false;
        // Moves the items out, so after a successful Import `read` is good for the dropped counts
        // and the error, not for the items.
        list.AddItems(std::move(read.items));
        return true;
    }

    // A chain made as the New command makes it: the template expanded, then taken away.
    void AddChain(CToDoDoc& list, std::unique_ptr<CToDoItem> templ, uint16_t layout,
                  CTimeStamp start, CTimeStamp end) {
        templ->m_fRecurring = 1;
        templ->m_RecurringLayout = layout;
        templ->m_StartRecurringDate = start;
        templ->m_EndRecurringDate = end;
        // The creation time is the key that the occurrences of a chain share. "Leap day" and
        // "Thanksgiving" both start from noon on 1 January 2027, so taking the due moment
        // unchanged would give two chains one key.
        templ->m_CreationDateTime = list.UnusedCreationTime(templ->GetDueMoment());
        // A failed ASSERT leaves only this helper. The calling test records the failure and goes
        // on without the chain.
        ASSERT_GT(templ->GenerateOccurrences(list), 0);
    }

    // Every kind, every kind of rule, moved, done and deleted occurrences, Unicode, an undated
    // item and the fields only this program knows.
    void FillEverything(CToDoDoc& list) {
        // The comma and the semicolon have a meaning of their own in iCalendar text and must come
        // back as plain characters, as must the letters outside ASCII.
        auto todo =
            Item(ITEM_TODO, Noon(2027, 1, 4), QStringLiteral("Bücher zurückgeben, bald; 本"));
        todo->m_wPriority = 4;
        // The line break at the very end has to survive as well, so neither the writer nor the
        // reader may trim the text.
        todo->m_szDetails = QStringLiteral("line one\nline two, with \"quotes\"\n");
        // The second keyword holds both separators and must return as one keyword, not as three.
        todo->m_Keywords = QStringList{QStringLiteral("Work"), QStringLiteral("a,b;c")};
        todo->SetReminder(1, 2);
        // A line break inside the pager ID must not end the content line early; the rest would be
        // read as a property of its own.
        todo->SetPagerID(QStringLiteral("pager\n42"));
        todo->SetPagerAccess(QStringLiteral("555-0100"));
        todo->SetEmailTo(QStringLiteral("someone@example.org"));
        todo->m_fRemindByPage = 1;
        list.AddItem(std::move(todo), false);

        auto done = Item(ITEM_TODO, Noon(2026, 12, 10), QStringLiteral("Done long ago"));
        done->m_Status = STATUS_DONE;
        // Two days after the due date, so a reader that took one date for the other would be
        // noticed.
        done->m_DoneDate = Noon(2026, 12, 12);
        done->m_wPriority = 2;
        done->m_RemindTime = CTimeInterval(0); // switched off
        list.AddItem(std::move(done), false);

        // Dated on the fixture's current day, which is also the date that an undated VTODO from
        // elsewhere is read with.
        auto undated = Item(ITEM_TODO, Noon(2026, 12, 18), QStringLiteral("Some day"));
        undated->SetUndated(1);
        undated->m_wPriority = 1;
        list.AddItem(std::move(undated), false);

        auto late = Item(ITEM_APPOINTMENT, Noon(2027, 2, 3), QStringLiteral("Late call"));
        // The day stays 3 February although the moment lies on the 4th. Because date and time are
        // compared separately, the reader has to return 24:30 on the 3rd and not 0:30 on the 4th.
        late->m_DueTime = CTimeInterval(0, 24, 30, 0); // made at 23:30: half past midnight
        late->SetReminder(1, 45);
        list.AddItem(std::move(late), false);

        auto app =
            Item(ITEM_APPLICATION, Noon(2027, 3, 1), QStringLiteral("/usr/bin/backup --all \"~\""));
        app->SetReminder(1, 5);
        list.AddItem(std::move(app), false);

        list.AddItem(Item(ITEM_REMINDER, Noon(2027, 5, 1), QStringLiteral("Maifeiertag")), false);

        using R = CRecurrenceRule;
        AddChain(list, Item(ITEM_APPOINTMENT, Noon(2027, 1, 5), QStringLiteral("Daily standup")),
                 R{R::Daily, false, 3}.Encode(), Noon(2027, 1, 5), Noon(2027, 1, 30));
        R weekly{R::Weekly, false, 2};
        // The bit number is the weekday with Monday as 1, the numbering that `weekday` uses below.
        // Bits 1 and 5 give 2 + 32 = 34.
        weekly.weekdays = 1u << 1 | 1u << 5; // Monday, Friday
        AddChain(list, Item(ITEM_REMINDER, Noon(2027, 1, 6), QStringLiteral("Timesheet")),
                 weekly.Encode(), Noon(2027, 1, 6), Noon(2027, 4, 30));
        R monthly{R::Monthly, false, 1};
        // Months without a 31st use their last day. From 15 January to 1 August this gives seven
        // occurrences, 31 January to 31 July, and the template's own 15 January is not among them.
        monthly.day = 31;
        AddChain(list, Item(ITEM_TODO, Noon(2027, 1, 15), QStringLiteral("Rent")), monthly.Encode(),
                 Noon(2027, 1, 15), Noon(2027, 8, 1));
        R lastFriday{R::Monthly, true, 3};
        lastFriday.ordinal = R::OrdinalLast;
        lastFriday.weekday = 5;
        AddChain(list, Item(ITEM_APPOINTMENT, Noon(2027, 1, 1), QStringLiteral("Review")),
                 lastFriday.Encode(), Noon(2027, 1, 1), Noon(2027, 12, 31));
        R leap{R::Yearly, false};
        // Months count from 0, so 1 is February. The range up to the end of 2032 contains two days
        // that are 29 February, in 2028 and in 2032.
        leap.month = 1;
        leap.day = 29;
        AddChain(list, Item(ITEM_REMINDER, Noon(2027, 1, 1), QStringLiteral("Leap day")),
                 leap.Encode(), Noon(2027, 1, 1), Noon(2032, 12, 31));
        R thanks{R::Yearly, true};
        // Ordinals count from 0 as well: 3 is the fourth, weekday 4 is Thursday and month 10 is
        // November.
        thanks.ordinal = 3;
        thanks.weekday = 4;
        thanks.month = 10;
        AddChain(list, Item(ITEM_REMINDER, Noon(2027, 1, 1), QStringLiteral("Thanksgiving")),
                 thanks.Encode(), Noon(2027, 1, 1), Noon(2030, 12, 31));

        // In the daily chain: one occurrence moved a day on, one done, one deleted.
        std::vector<CToDoItem*> standup;
        // Collects pointers first, because the changes below move positions in the list. The items
        // themselves stay where they are in memory.
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i)->m_szDescription == QStringLiteral("Daily standup"))
                standup.push_back(list.GetItem(i));
        // The steps below use the indexes 1 to 3, so a shorter chain has to stop here.
        ASSERT_GE(standup.size(), 5u);
        // Taken out, changed and added again, so the list never holds an item whose due date
        // changed under it.
        std::unique_ptr<CToDoItem> moved = list.TakeItemAt(list.IndexOf(standup[1]));
        moved->m_DueDate += CTimeInterval(1, 0, 0, 0);
        moved->m_DueTime = CTimeInterval(0, 15, 0, 0);
        list.AddItem(std::move(moved), false);
        standup[2]->MarkDone();
        // standup[3] must not be used after this. The writer has to show the gap as an exception
        // of the series, since the rule alone would bring the occurrence back.
        list.RemoveItem(standup[3]);
    }
};

TEST_F(ICalendarTest, AListWrittenAndReadAgainHoldsTheSameItems) {
    CToDoDoc list;
    FillEverything(list);
    int written = 0;
    const QByteArray text = BuildICalendar(list, &written);
    // Counts list items, not calendar components: a chain that is written as one series still
    // counts with each of its occurrences.
    EXPECT_EQ(written, list.GetCount());

    CToDoDoc back;
    CICalendarRead read;
    ASSERT_TRUE(Import(text, back, read)) << read.error.toStdString();
    // Nothing the writer puts out may be unknown to the reader, the program's own properties
    // included.
    EXPECT_EQ(read.DroppedCount(), 0) << read.DroppedText().toStdString();
    const QStringList expected = ListFields(list), got = ListFields(back);
    // Has to stop the test on a difference, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].toStdString(), expected[i].toStdString()) << "item " << i;
}

TEST_F(ICalendarTest, AChainAcrossTheChangeOfDaylightSavingComesBackWhole) {
    // Weekly by whole days of seconds: after the end of March the due dates lie an hour off noon,
    // and an Appointment at 23:30 is due at half past midnight of the next day.
    CToDoDoc list;
    using R = CRecurrenceRule;
    R weekly{R::Weekly, false, 1};
    // Monday and Friday. 1 March 2027 is a Monday, so the chain begins on its first day.
    weekly.weekdays = 1u << 1 | 1u << 5;
    auto late = Item(ITEM_APPOINTMENT, Noon(2027, 3, 1), QStringLiteral("Late shift"));
    late->m_DueTime = CTimeInterval(0, 23, 30, 0);
    late->SetReminder(1, 30);
    AddChain(list, std::move(late), weekly.Encode(), Noon(2027, 3, 1), Noon(2027, 4, 30));
    std::vector<CToDoItem*> chain;
    for (int i = 0; i < list.GetCount(); ++i)
        chain.push_back(list.GetItem(i));
    // Makes sure that the indexes 10 and 11 exist and that the chain reaches well past the change
    // of the clocks on 28 March.
    ASSERT_GT(chain.size(), 12u);
    // With 1 March at index 0, index 10 is 5 April and index 11 is 9 April. Both lie after the
    // change, so the changed and the deleted occurrence are matched to the rule where stored
    // moments and local times differ by an hour.
    chain[10]->m_szDetails = QStringLiteral("changed after the switch");
    list.RemoveItem(chain[11]);
    // An occurrence stored as half past midnight would appear as T003000 if its moment were
    // written without correction: 23:30 plus the hour gained in March.
    const QByteArray text = BuildICalendar(list);
    // Other programs see every instance at 23:30 local time.
    EXPECT_FALSE(text.contains("T003000")) << text.toStdString();
    CToDoDoc back;
    CICalendarRead read;
    ASSERT_TRUE(Import(text, back, read)) << read.error.toStdString();
    const QStringList expected = ListFields(list), got = ListFields(back);
    ASSERT_EQ(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].toStdString(), expected[i].toStdString()) << "item " << i;
}

TEST_F(ICalendarTest, TheSameListGetsTheSameUidsAndAChainIsOneSeries) {
    CToDoDoc list;
    FillEverything(list);
    // The path takes part in the UIDs, as the last check of this test shows, so it is set before
    // the first export and kept for the second.
    list.SetPathName(QStringLiteral("/tmp/work.td2"), false);
    const QByteArray first = BuildICalendar(list);
    TestEnv::SetLocalNow(2027, 6, 1, 8, 0); // another day, another DTSTAMP
    const QByteArray second = BuildICalendar(list);
    // Picks the UID lines as they stand, without joining folded ones. trimmed() takes off the CR
    // that splitting at the line feed leaves behind.
    auto uids = [](const QByteArray& text) {
        QByteArrayList out;
        for (const QByteArray& line : text.split('\n'))
            if (line.startsWith("UID:"))
                out.append(line.trimmed());
        return out;
    };
    EXPECT_EQ(uids(first), uids(second));
    // Starts after the time zone, whose own daylight saving rules could add to the RRULE count.
    const QByteArray items = first.mid(first.indexOf("END:VTIMEZONE"));
    // One for each chain made by FillEverything: daily, weekly, two monthly and two yearly.
    // Occurrences are not written as series of their own.
    EXPECT_EQ(items.count("RRULE:"), 6);
    EXPECT_EQ(items.count("RECURRENCE-ID"), 2); // the moved and the done occurrence
    EXPECT_EQ(items.count("EXDATE"), 1);        // the deleted one
    // The same items under another file name must get other UIDs, or a calendar program that
    // imports both lists would take them for the same entries.
    list.SetPathName(QStringLiteral("/tmp/home.td2"), false);
    EXPECT_NE(uids(BuildICalendar(list)).first(), uids(first).first());
}

TEST_F(ICalendarTest, TheExportParsesBackInLibicalWithoutErrors) {
    CToDoDoc list;
    FillEverything(list);
    const QByteArray text = BuildICalendar(list);
    // The parsed tree belongs to the test and is freed at the end. libical needs text that ends in
    // a zero byte, which constData() provides.
    icalcomponent* cal = icalparser_parse_string(text.constData());
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(icalcomponent_isa(cal), ICAL_VCALENDAR_COMPONENT);
    // libical does not refuse a calendar with a bad line but stores the error inside the tree, so
    // a result that is not null proves little without this count.
    EXPECT_EQ(icalcomponent_count_errors(cal), 0);
    EXPECT_EQ(icalcomponent_count_components(cal, ICAL_VTIMEZONE_COMPONENT), 1);
    int events = 0, todos = 0, alarms = 0;
    for (icalcomponent* c = icalcomponent_get_first_component(cal, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(cal, ICAL_ANY_COMPONENT)) {
        // The comparisons add 0 or 1. Only direct children of the calendar are visited, which is
        // why the alarms are counted inside each child.
        events += icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT;
        todos += icalcomponent_isa(c) == ICAL_VTODO_COMPONENT;
        alarms += icalcomponent_count_components(c, ICAL_VALARM_COMPONENT);
        // A time zone is named by its TZID and has no UID or start of its own to check.
        if (icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT)
            continue;
        EXPECT_NE(icalcomponent_get_uid(c), nullptr);
        if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT) {
            EXPECT_FALSE(icaltime_is_null_time(icalcomponent_get_dtstart(c)));
        }
    }
    EXPECT_GT(events, 0);
    EXPECT_EQ(todos, 4); // three single ToDo Items and the rent series
    EXPECT_GE(alarms, 3);
    // libical's own expansion of the monthly rule on day 31 gives the last day of short months.
    for (icalcomponent* c = icalcomponent_get_first_component(cal, ICAL_VTODO_COMPONENT); c;
         c = icalcomponent_get_next_component(cal, ICAL_VTODO_COMPONENT)) {
        icalproperty* rrule = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
        if (!rrule)
            continue;
        icalrecur_iterator* it =
            icalrecur_iterator_new(icalproperty_get_rrule(rrule), icalcomponent_get_dtstart(c));
        QStringList days;
        // A null time marks the end of the expansion. The iterator is separate from the component
        // and is freed on its own.
        for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
             t = icalrecur_iterator_next(it))
            days.append(QString::fromLatin1(icaltime_as_ical_string(t)));
        icalrecur_iterator_free(it);
        EXPECT_EQ(days.join(u' '),
                  QStringLiteral("20270131 20270228 20270331 20270430 20270531 20270630 20270731"));
    }
    icalcomponent_free(cal);
}

// A keyword with commas is one category to every reader, also to one that knows nothing of
// this program's own property; the lines stay within 75 octets, folded between characters.
TEST_F(ICalendarTest, AKeywordWithCommasIsOneCategoryElsewhere) {
    // Each keyword tests something else: a comma, nothing special, a backslash before a comma, and
    // a text that is too long for one line and has letters of several bytes.
    const QStringList keywords{QStringLiteral("Smith, John"), QStringLiteral("plain"),
                               QStringLiteral("a\\,b"),
                               QStringLiteral("Büro, Küche, Keller, Dachboden, Garage, Garten, "
                                              "Werkstatt, Schuppen, 税")};
    CToDoDoc list;
    auto item = Item(ITEM_TODO, Noon(2027, 1, 5), QStringLiteral("Tidy up"));
    item->m_Keywords = keywords;
    list.AddItem(std::move(item), false);
    const QByteArray text = BuildICalendar(list);

    // Splitting at the line feed leaves the CR on each line, hence one more than the limit. size()
    // counts bytes, so "ü" counts as two.
    for (const QByteArray& line : text.split('\n'))
        EXPECT_LE(line.size(), 76) << line.toStdString(); // 75 octets and the CR
    EXPECT_TRUE(QByteArray(text).replace("\r\n ", "").contains("\r\nCATEGORIES:Smith\\, John\r\n"));
    EXPECT_TRUE(text.contains("\r\nCATEGORIES:plain\r\n"));
    EXPECT_TRUE(text.contains("\r\nCATEGORIES:a\\\\\\,b\r\n"));

    // Without the program's own property, libical reads the categories alone.
    QByteArray foreign;
    // Lines are unfolded before the filter runs. Otherwise the continuation lines of the removed
    // property would stay and be joined to the line before it.
    for (const QByteArray& line : QByteArray(text).replace("\r\n ", "").split('\n'))
        if (!line.startsWith("X-KALVORY-KEYWORDS"))
            foreign += line + '\n';
    icalcomponent* cal = icalparser_parse_string(foreign.constData());
    ASSERT_NE(cal, nullptr);
    icalcomponent* todo = icalcomponent_get_first_component(cal, ICAL_VTODO_COMPONENT);
    ASSERT_NE(todo, nullptr);
    QStringList read;
    // Goes through the properties one by one, since each keyword is written as a CATEGORIES line
    // of its own. The texts are copied into QStrings, so they outlive the component that is freed
    // below.
    for (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(todo, ICAL_CATEGORIES_PROPERTY))
        read.append(QString::fromUtf8(icalproperty_get_categories(p)));
    icalcomponent_free(cal);
    EXPECT_EQ(read, keywords);

    // And the list reads its own export back exactly.
    CToDoDoc back;
    CICalendarRead result;
    ASSERT_TRUE(Import(text, back, result)) << result.error.toStdString();
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetItem(0)->m_Keywords, keywords);
}

// ---- Files written by hand after the examples of RFC 5545 ----

QByteArray Calendar(const char* body) {
    // Bodies are written with bare line feeds and get CRLF here. The head already has CRLF, so the
    // first replacement makes "\r\r\n" of it and the second turns that back. The body ends at its
    // first zero byte.
    QByteArray text =
        QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//Test//EN\r\n") + body +
        "END:VCALENDAR\r\n";
    return text.replace("\n", "\r\n").replace("\r\r\n", "\r\n");
}

// One calendar body and what must come of it. `check` gets the list with the items already in it,
// and a read result that carries only the dropped counts.
struct HandCase {
    const char* name;
    const char* body;
    std::function<void(const CToDoDoc&, const CICalendarRead&)> check;
};

const HandCase kHandCases[] = {
    {"AllDayEvent",
     "BEGIN:VEVENT\nUID:19970901T130000Z-123403@example.com\nDTSTAMP:19970901T130000Z\n"
     "DTSTART;VALUE=DATE:20271102\nSUMMARY:Our Blissful Anniversary\nTRANSP:TRANSPARENT\n"
     "CLASS:CONFIDENTIAL\nCATEGORIES:ANNIVERSARY,PERSONAL,SPECIAL OCCASION\nEND:VEVENT\n",
     [](const CToDoDoc& list, const CICalendarRead& read) {
         ASSERT_EQ(list.GetCount(), 1);
         const CToDoItem& i = *list.GetItem(0);
         // A start that is a date without a time gives a Reminder; one with a time gives an
         // Appointment, as in the timed case below.
         EXPECT_EQ(i.m_wType, ITEM_REMINDER);
         EXPECT_EQ(i.m_DueDate, Noon(2027, 11, 2));
         // The commas between categories carry no backslash, so this one line holds three
         // keywords.
         EXPECT_EQ(i.m_Keywords.join(u'|'),
                   QStringLiteral("ANNIVERSARY|PERSONAL|SPECIAL OCCASION"));
         // Names come in alphabetical order, not in that of the file, where TRANSP stands first.
         // UID and DTSTAMP are not reported as lost.
         EXPECT_EQ(read.DroppedText(), QStringLiteral("CLASS (1), TRANSP (1)"));
     }},
    {"MultiDayEventIsOneReminderPerDay",
     "BEGIN:VEVENT\nUID:u1\nDTSTAMP:19970901T130000Z\nDTSTART;VALUE=DATE:20270628\n"
     "DTEND;VALUE=DATE:20270701\nSUMMARY:Conference\nEND:VEVENT\n",
     [](const CToDoDoc& list, const CICalendarRead&) {
         // DTEND is the first day after the event, so 28 June to 1 July means the 28th, 29th and
         // 30th.
         ASSERT_EQ(list.GetCount(), 3);
         for (int d = 0; d < 3; ++d) {
             EXPECT_EQ(list.GetItem(d)->m_DueDate, Noon(2027, 6, 28 + d));
             // The shared creation time makes the three days one chain.
             EXPECT_EQ(list.GetItem(d)->m_CreationDateTime, list.GetItem(0)->m_CreationDateTime);
         }
     }},
    {"TimedEventWithAlarm",
     "BEGIN:VEVENT\nUID:u2\nDTSTAMP:19970901T130000Z\nDTSTART:20270312T083000Z\nDURATION:PT1H\n"
     "SUMMARY:Meeting\nLOCATION:Room 1\nSTATUS:TENTATIVE\nBEGIN:VALARM\nTRIGGER:-PT15M\nACTION:DISPLAY\n"
     "DESCRIPTION:Reminder\nEND:VALARM\nEND:VEVENT\n",
     [](const CToDoDoc& list, const CICalendarRead& read) {
         ASSERT_EQ(list.GetCount(), 1);
         const CToDoItem& i = *list.GetItem(0);
         EXPECT_EQ(i.m_wType, ITEM_APPOINTMENT);
         EXPECT_EQ(i.GetDueMoment(), CTimeStamp(2027, 3, 12, 9, 30, 0)); // 08:30 UTC is 09:30 CET
         EXPECT_EQ(i.m_Duration.GetTotalSeconds(), 3600);
         EXPECT_TRUE(i.m_fRemind);
         EXPECT_EQ(i.m_RemindDate, Noon(2027, 3, 12));
         // The trigger counts from the start: 15 minutes before 9:30 is 9:15. Date and time of the
         // reminder are stored apart, so both are checked.
         EXPECT_EQ(i.m_RemindTime, CTimeInterval(0, 9, 15, 0));
         // The properties inside the alarm are not listed as left out, only those of the event
         // itself.
         EXPECT_EQ(read.DroppedText(), QStringLiteral("LOCATION (1), STATUS (1)"));
     }},
    {"TodoWithPriorityAndCompleted",
     "BEGIN:VTODO\nUID:20070313T123432Z-456553@example.com\nDTSTAMP:20070313T123432Z\n"
     "DUE;VALUE=DATE:20270501\nSUMMARY:Submit Quebec Income Tax Return for 2006\nPRIORITY:2\n"
     "COMPLETED:20270407T100000Z\nSTATUS:COMPLETED\nDESCRIPTION:Forms\\, receipts\\nand "
     "more\nEND:VTODO\n"
     "BEGIN:VTODO\nUID:u3\nDTSTAMP:20070313T123432Z\nSUMMARY:Undated\nPRIORITY:7\nEND:VTODO\n",
     [](const CToDoDoc& list, const CICalendarRead&) {
         ASSERT_EQ(list.GetCount(), 2);
         // Finds the two items by their state, so the case does not depend on the order in which
         // the list puts them.
         const CToDoItem* done = list.GetItem(0)->IsDone() ? list.GetItem(0) : list.GetItem(1);
         const CToDoItem* open = done == list.GetItem(0) ? list.GetItem(1) : list.GetItem(0);
         // The scales run in opposite directions: 1 is the most urgent in iCalendar, while here
         // PRIORITY 2 becomes 4 and PRIORITY 7 becomes 1.
         EXPECT_EQ(done->m_wPriority, 4);
         EXPECT_EQ(done->m_DueDate, Noon(2027, 5, 1));
         // Only the day of COMPLETED is kept, at noon; the 10:00 UTC of the file is lost.
         EXPECT_EQ(done->m_DoneDate, Noon(2027, 4, 7));
         EXPECT_EQ(done->m_szDetails, QStringLiteral("Forms, receipts\nand more"));
         EXPECT_TRUE(open->IsUndated());
         EXPECT_EQ(open->m_wPriority, 1);
         EXPECT_EQ(open->m_DueDate, Today());
     }},
    {"WeeklyByDayIsAChain",
     "BEGIN:VEVENT\nUID:u4\nDTSTAMP:19970901T130000Z\nDTSTART;TZID=Europe/Berlin:20270104T090000\n"
     "DURATION:PT30M\nRRULE:FREQ=WEEKLY;UNTIL=20270131T235959Z;BYDAY=MO,WE\nSUMMARY:Gym\nEND:"
     "VEVENT\n",
     [](const CToDoDoc& list, const CICalendarRead&) {
         ASSERT_EQ(list.GetCount(), 8); // Mondays and Wednesdays of January from the 4th
         QStringList days;
         for (int i = 0; i < list.GetCount(); ++i) {
             const CToDoItem& o = *list.GetItem(i);
             days.append(QString::number(o.m_DueDate.GetDay()));
             // One key for all eight, since the list can hold this rule as a chain. Compare the
             // expanded rule below, where each item has its own.
             EXPECT_EQ(o.m_CreationDateTime, list.GetItem(0)->m_CreationDateTime);
             EXPECT_EQ(o.m_DueTime, CTimeInterval(0, 9, 0, 0));
             EXPECT_TRUE(o.m_fRecurring);
         }
         // The 4th is a Monday and the 6th a Wednesday. The rule ends with the 31st, a Sunday, so
         // the 27th is the last match.
         EXPECT_EQ(days.join(u' '), QStringLiteral("4 6 11 13 18 20 25 27"));
     }},
    {"CountEndsTheChain",
     "BEGIN:VEVENT\nUID:u5\nDTSTAMP:19970901T130000Z\nDTSTART;VALUE=DATE:20270110\n"
     "RRULE:FREQ=DAILY;INTERVAL=2;COUNT=4\nSUMMARY:Pills\nEND:VEVENT\n",
     [](const CToDoDoc& list, const CICalendarRead&) {
         ASSERT_EQ(list.GetCount(), 4);
         // Every second day from the 10th gives the 10th, 12th, 14th and 16th; COUNT includes the
         // first.
         EXPECT_EQ(list.GetItem(3)->m_DueDate, Noon(2027, 1, 16));
     }},
    {"RuleTheWordCannotHoldIsExpanded",
     "BEGIN:VEVENT\nUID:u6\nDTSTAMP:19970901T130000Z\nDTSTART:20270101T100000\n"
     "RRULE:FREQ=MONTHLY;BYMONTHDAY=1,15;COUNT=6\nSUMMARY:Payday\nEND:VEVENT\n",
     [](const CToDoDoc& list, const CICalendarRead&) {
         ASSERT_EQ(list.GetCount(), 6);
         // Two days a month for three months: 1 and 15 January, then February, then March, with
         // the 15th as the sixth.
         EXPECT_EQ(list.GetItem(5)->m_DueDate, Noon(2027, 3, 15));
         // Two month days do not fit one stored rule, so each date becomes an independent item
         // with a key of its own and no recurrence.
         EXPECT_FALSE(list.GetItem(0)->m_fRecurring);
         EXPECT_NE(list.GetItem(0)->m_CreationDateTime, list.GetItem(1)->m_CreationDateTime);
     }},
    {"RuleWithACalendarScaleIsExpanded",
     "BEGIN:VEVENT\nUID:u6r\nDTSTAMP:19970901T130000Z\nDTSTART:20270131T100000\n"
     "RRULE:RSCALE=GREGORIAN;FREQ=MONTHLY;SKIP=FORWARD;COUNT=3\nSUMMARY:Rent\nEND:VEVENT\n",
     [](const CToDoDoc& list, const CICalendarRead&) {
         // The scale's text outlives the component it was read from.
         ASSERT_EQ(list.GetCount(), 3);
         EXPECT_EQ(list.GetItem(1)->m_DueDate, Noon(2027, 3, 1)); // no 31 February: forward
         // A rule that names a scale is expanded into single items, even though the scale here is
         // the usual Gregorian one.
         EXPECT_FALSE(list.GetItem(0)->m_fRecurring);
     }},
    {"TzidWithItsVtimezone",
     "BEGIN:VTIMEZONE\nTZID:America/New_York\nBEGIN:STANDARD\nDTSTART:20071104T020000\n"
     "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\nTZOFFSETFROM:-0400\nTZOFFSETTO:-0500\nTZNAME:EST\n"
     "END:STANDARD\nBEGIN:DAYLIGHT\nDTSTART:20070311T020000\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY="
     "2SU\n"
     "TZOFFSETFROM:-0500\nTZOFFSETTO:-0400\nTZNAME:EDT\nEND:DAYLIGHT\nEND:VTIMEZONE\n"
     "BEGIN:VEVENT\nUID:u7\nDTSTAMP:19970901T130000Z\nDTSTART;TZID=America/"
     "New_York:20270715T090000\n"
     "DTEND;TZID=America/New_York:20270715T100000\nSUMMARY:Call New York\nEND:VEVENT\n",
     [](const CToDoDoc& list, const CICalendarRead&) {
         ASSERT_EQ(list.GetCount(), 1);
         // 09:00 EDT is 13:00 UTC, 15:00 in Berlin (CEST).
         EXPECT_EQ(list.GetItem(0)->GetDueMoment(), CTimeStamp(2027, 7, 15, 15, 0, 0));
         // The length comes from DTEND minus DTSTART, both in New York time: one hour.
         EXPECT_EQ(list.GetItem(0)->m_Duration.GetTotalSeconds(), 3600);
     }},
    {"FloatingTimeIsLocal",
     "BEGIN:VEVENT\nUID:u8\nDTSTAMP:19970901T130000Z\nDTSTART:20270715T090000\nSUMMARY:Here\nEND:"
     "VEVENT\n",
     [](const CToDoDoc& list, const CICalendarRead&) {
         ASSERT_EQ(list.GetCount(), 1);
         // Without a Z or a TZID the time is taken as it stands, with no shift.
         EXPECT_EQ(list.GetItem(0)->GetDueMoment(), CTimeStamp(2027, 7, 15, 9, 0, 0));
     }},
    {"SeriesFromBeforeStoredDates",
     "BEGIN:VEVENT\nUID:b1\nDTSTAMP:19970901T130000Z\nDTSTART;VALUE=DATE:19650302\n"
     "RRULE:FREQ=YEARLY\nSUMMARY:Birthday\nEND:VEVENT\n",
     [](const CToDoDoc& list, const CICalendarRead&) {
         ASSERT_EQ(list.GetCount(), 1); // the year from today holds one
         // A series may begin before 1970 as long as its occurrences fall in the range; a single
         // date from then is refused, as a case below shows. From 18 December 2026 the next 2
         // March is in 2027, and the one of 2028 lies beyond the year.
         EXPECT_EQ(list.GetItem(0)->m_DueDate, Noon(2027, 3, 2));
         EXPECT_EQ(list.GetItem(0)->m_wType, ITEM_REMINDER);
     }},
    {"OtherComponentsAreCounted",
     "BEGIN:VJOURNAL\nUID:u9\nDTSTAMP:19970901T130000Z\nSUMMARY:Notes\nEND:VJOURNAL\n"
     "BEGIN:VEVENT\nUID:u10\nDTSTAMP:19970901T130000Z\nDTSTART:20270715T090000Z\nSUMMARY:x\n"
     "ATTENDEE:mailto:a@example.com\nATTENDEE:mailto:b@example.com\nEND:VEVENT\n",
     [](const CToDoDoc& list, const CICalendarRead& read) {
         EXPECT_EQ(list.GetCount(), 1);
         // A component the list cannot hold counts once as a whole, and its SUMMARY is not listed.
         // Repeated properties of an event are counted each time.
         EXPECT_EQ(read.DroppedText(), QStringLiteral("ATTENDEE (2), VJOURNAL (1)"));
     }},
};

class ICalendarHandTest : public ICalendarTest, public ::testing::WithParamInterface<HandCase> {};

TEST_P(ICalendarHandTest, Imports) {
    CToDoDoc list;
    CICalendarRead read;
    const QByteArray text = Calendar(GetParam().body);
    ASSERT_TRUE(ReadICalendar(text, list, read)) << read.error.toStdString();
    // The items are moved into the list before the check runs, so the check gets a result with the
    // dropped counts alone and cannot look at emptied pointers by mistake.
    CICalendarRead kept;
    kept.dropped = read.dropped;
    list.AddItems(std::move(read.items));
    GetParam().check(list, kept);
}

// The names become part of the test names, so each has to be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Rfc5545, ICalendarHandTest, ::testing::ValuesIn(kHandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Zones kept from one read for the next ----

// A zone named "Office" at `offset` from UTC all year ("-0500").
QByteArray OfficeZone(const QByteArray& offset) {
    // Both offsets are the same, so the zone has no change of clocks and the result does not
    // depend on the season.
    return "BEGIN:VTIMEZONE\nTZID:Office\nBEGIN:STANDARD\nDTSTART:19700101T000000\n"
           "TZOFFSETFROM:" + offset + "\nTZOFFSETTO:" + offset +
           "\nTZNAME:OFF\nEND:STANDARD\nEND:VTIMEZONE\n";
}

// A meeting at 09:00 office time on 15 January 2027, after `zones`.
QByteArray OfficeMeeting(const QByteArray& zones) {
    // Without any zones the event still names "Office", which then refers to nothing in the file.
    // Line ends are converted by Calendar.
    return Calendar((zones +
                     "BEGIN:VEVENT\nUID:m1\nDTSTAMP:20260101T000000Z\n"
                     "DTSTART;TZID=Office:20270115T090000\nSUMMARY:Meeting\nEND:VEVENT\n")
                        .constData());
}

// Each read's items with the zones of the reads before it, and what a read alone gives.
void ExpectReadAsAlone(const QByteArray& text, CICalendarZones& zones, CTimeStamp expected) {
    // With no keys taken, both reads choose the same creation times. Otherwise the comparison of
    // the fields would fail for a reason that has nothing to do with zones.
    const std::unordered_set<int32_t> noKeys;
    CICalendarRead shared, alone;
    // The first read may use zones that earlier calls left in `zones`, the second has nothing to
    // reuse. Both must agree in the items and in what they dropped.
    ASSERT_TRUE(ReadICalendar(text, noKeys, shared, &zones)) << shared.error.toStdString();
    ASSERT_TRUE(ReadICalendar(text, noKeys, alone)) << alone.error.toStdString();
    ASSERT_EQ(shared.items.size(), 1u);
    ASSERT_EQ(alone.items.size(), 1u);
    EXPECT_EQ(shared.items[0]->GetDueMoment(), expected);
    EXPECT_EQ(Fields(*shared.items[0]), Fields(*alone.items[0]));
    EXPECT_EQ(shared.dropped, alone.dropped);
}

TEST_F(ICalendarTest, AZoneKeptForTheNextReadIsOnlyUsedForTheSameVtimezone) {
    // The order of the cases matters: each follows a read that left another "Office" behind. At
    // -0500, 09:00 is 14:00 UTC and 15:00 in Berlin; at +0300 it is 06:00 UTC and 07:00.
    const struct {
        const char* name;
        QByteArray zones;
        CTimeStamp due; // in Berlin (+0100 in January)
    } reads[] = {
        {"five hours behind", OfficeZone("-0500"), CTimeStamp(2027, 1, 15, 15, 0, 0)},
        {"the same name, three ahead", OfficeZone("+0300"), CTimeStamp(2027, 1, 15, 7, 0, 0)},
        {"five behind again", OfficeZone("-0500"), CTimeStamp(2027, 1, 15, 15, 0, 0)},
        // A zone of an earlier read is not one this file knows: local time.
        {"no VTIMEZONE", QByteArray(), CTimeStamp(2027, 1, 15, 9, 0, 0)},
        // Of two zones of one name the file's first counts.
        {"three ahead first", OfficeZone("+0300") + OfficeZone("-0500"),
         CTimeStamp(2027, 1, 15, 7, 0, 0)},
        {"five behind first", OfficeZone("-0500") + OfficeZone("+0300"),
         CTimeStamp(2027, 1, 15, 15, 0, 0)},
    };
    // One object for all the reads; a new one for each read would never have a kept zone to
    // confuse.
    CICalendarZones zones;
    for (const auto& r : reads) {
        SCOPED_TRACE(r.name);
        ExpectReadAsAlone(OfficeMeeting(r.zones), zones, r.due);
    }
}

TEST_F(ICalendarTest, MoreZonesThanAreKeptStillGiveTheirOwnTimes) {
    CICalendarZones zones;
    // Offsets from -12:00 to +13:45 in steps of a quarter of an hour, each zone named "Office".
    for (int quarters = -48; quarters < 56; ++quarters) {
        // Sign and size are written separately, so -1 gives 15 minutes and "-0015". The last step,
        // 55, gives 825 minutes and "+1345".
        const int minutes = std::abs(quarters) * 15;
        const QByteArray offset = (quarters < 0 ? "-" : "+") +
                                  QByteArray::number(minutes / 60).rightJustified(2, '0') +
                                  QByteArray::number(minutes % 60).rightJustified(2, '0');
        SCOPED_TRACE(offset.toStdString());
        // A zone at UTC would make 09:00 there 10:00 in Berlin, and each quarter ahead of UTC
        // takes 900 seconds off. For -20 quarters, -0500, this adds 18000 seconds and gives 15:00,
        // as in the test above.
        const CTimeStamp due(int32_t(CTimeStamp(2027, 1, 15, 10, 0, 0).GetTime() - quarters * 900));
        ExpectReadAsAlone(OfficeMeeting(OfficeZone(offset)), zones, due);
    }
}

// ---- Bad input ----

struct BadCase {
    const char* name;
    // Builds the text when its test runs and not when the table is set up, since some inputs are
    // larger than a megabyte.
    std::function<QByteArray()> make;
    const char* reason; // a piece of the message
};

// Each BEGIN has its END, so the depth is the only reason to refuse the text.
QByteArray Nested(int depth) {
    QByteArray text = "BEGIN:VCALENDAR\r\n";
    for (int i = 0; i < depth; ++i)
        text += "BEGIN:X-A\r\n";
    for (int i = 0; i < depth; ++i)
        text += "END:X-A\r\n";
    return text + "END:VCALENDAR\r\n";
}

const BadCase kBadCases[] = {
    {"Truncated",
     [] {
         // The first 90 bytes end inside the DTSTART line: the head takes 59, BEGIN:VEVENT 14 and
         // the UID 7, which leaves "DTSTART:20".
         return Calendar("BEGIN:VEVENT\nUID:a\nDTSTART:20270101T100000Z\nSUMMARY:x\nEND:VEVENT\n")
             .left(90);
     },
     "truncated"},
    {"NoCalendar", [] { return QByteArray("BEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VEVENT\r\n"); },
     "outside a VCALENDAR"},
    {"Empty", [] { return QByteArray(); }, "no BEGIN:VCALENDAR"},
    {"MegabyteLine",
     [] {
         // One physical line of 1,048,576 letters after the property name, with no folding.
         return Calendar(
             ("BEGIN:VEVENT\nSUMMARY:" + QByteArray(1 << 20, 'x') + "\nEND:VEVENT\n").constData());
     },
     "longer than"},
    {"MegabyteFoldedLine",
     [] {
         // Each physical line is short, but the pieces join to 20000 times 70, or 1.4 million,
         // letters. The limit therefore has to hold for the unfolded line as well.
         QByteArray folded = "BEGIN:VEVENT\nSUMMARY:";
         for (int i = 0; i < 20000; ++i)
             folded += QByteArray(70, 'y') + "\n ";
         return Calendar((folded + "z\nEND:VEVENT\n").constData());
     },
     "longer than"},
    {"NestingBomb", [] { return Nested(100000); }, "nested deeper"},
    {"DateOutsideTheRange",
     [] {
         // A single date past the range refuses the whole file; it is neither cut to the last
         // possible day nor counted as left out.
         return Calendar("BEGIN:VEVENT\nUID:a\nDTSTAMP:19970901T130000Z\nDTSTART:"
                         "20420101T100000Z\nSUMMARY:Far\nEND:VEVENT\n");
     },
     "outside 1970 to 2037"},
    {"DateBeforeTheRange",
     [] {
         return Calendar("BEGIN:VTODO\nUID:a\nDTSTAMP:19970901T130000Z\nDUE;VALUE=DATE:"
                         "19650101\nSUMMARY:Old\nEND:VTODO\n");
     },
     "outside 1970 to 2037"},
    {"Utf32Text", [] { return QByteArray("B\0\0\0E\0\0\0", 8); }, "zero bytes"},
    {"EndWithoutBegin",
     [] { return QByteArray("BEGIN:VCALENDAR\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"); },
     "does not close"},
};

class ICalendarBadTest : public ICalendarTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ICalendarBadTest, IsRefusedWithAReason) {
    CToDoDoc list;
    CICalendarRead read;
    EXPECT_FALSE(ReadICalendar(GetParam().make(), list, read));
    // A refusal is complete: no items may be left for a caller who overlooks the return value.
    EXPECT_TRUE(read.items.empty());
    EXPECT_TRUE(read.error.contains(QString::fromUtf8(GetParam().reason)))
        << read.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Refused, ICalendarBadTest, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Many components, read in batches (on several threads where there are processors for them).
QByteArray ManyEvents(int count, int refusedFrom) {
    QByteArray body;
    // Events from number refusedFrom on get a year outside the range, so passing `count` makes all
    // of them good. Odd events also have an ATTENDEE, and an unknown component follows each event
    // to mix the kinds.
    for (int i = 0; i < count; ++i)
        body += "BEGIN:VEVENT\nUID:e" + QByteArray::number(i) +
                "\nDTSTART:" + (i >= refusedFrom ? "2042" : "2027") +
                "0101T100000Z\nSUMMARY:Event " + QByteArray::number(i) + "\nLOCATION:Room\n" +
                (i % 2 ? "ATTENDEE:mailto:a@b\n" : "") + "END:VEVENT\nBEGIN:X-OTHER\nEND:X-OTHER\n";
    return Calendar(body.constData());
}

// Events of one moment each get a chain key of their own, none that the list holds already,
// whether the list or the set of its keys is given.
TEST_F(ICalendarTest, NewChainKeysAvoidThoseOfTheList) {
    // Both events start at the same moment, so a key taken straight from the start would already
    // collide within one read.
    const QByteArray text = Calendar(
        "BEGIN:VEVENT\nUID:a\nDTSTAMP:19970901T130000Z\nDTSTART:20270715T090000Z\nSUMMARY:one\n"
        "END:VEVENT\nBEGIN:VEVENT\nUID:b\nDTSTAMP:19970901T130000Z\nDTSTART:20270715T090000Z\n"
        "SUMMARY:two\nEND:VEVENT\n");
    CToDoDoc list;
    CICalendarRead first;
    ASSERT_TRUE(Import(text, list, first)) << first.error.toStdString();
    ASSERT_EQ(list.GetCount(), 2);
    for (const bool bySet : {false, true}) {
        SCOPED_TRACE(bySet ? "the set of keys" : "the list");
        CICalendarRead again;
        // Both overloads have to look at the keys in the list, not only at those given out during
        // the read.
        ASSERT_TRUE(bySet ? ReadICalendar(text, ChainKeysOf(list), again)
                          : ReadICalendar(text, list, again));
        ASSERT_EQ(again.items.size(), 2u);
        std::set<int32_t> keys;
        for (int i = 0; i < list.GetCount(); ++i)
            keys.insert(list.GetItem(i)->m_CreationDateTime.GetTime());
        for (const auto& item : again.items)
            keys.insert(item->m_CreationDateTime.GetTime());
        // Two keys from the list and two from the new read; a smaller set means that at least one
        // was used twice.
        EXPECT_EQ(keys.size(), 4u);
    }
}

TEST_F(ICalendarTest, ManyComponentsComeInFileOrderWithAllTheyLeftOut) {
    constexpr int kCount = 3000;
    CToDoDoc list;
    CICalendarRead read;
    // The second argument equals the count, so no event is refused.
    ASSERT_TRUE(ReadICalendar(ManyEvents(kCount, kCount), list, read)) << read.error.toStdString();
    ASSERT_EQ(read.items.size(), size_t(kCount));
    // Batches may finish in any order, but the items have to stand in the order of the file.
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(read.items[size_t(i)]->m_szDescription, QStringLiteral("Event %1").arg(i));
    // The counts of the batches are added up: each event has a LOCATION and an X-OTHER after it,
    // and every second one has an ATTENDEE.
    EXPECT_EQ(read.DroppedText().toStdString(), "ATTENDEE (1500), LOCATION (3000), X-OTHER (3000)");
}

TEST_F(ICalendarTest, AmongManyComponentsTheFirstThatIsRefusedIsNamed) {
    CToDoDoc list;
    CICalendarRead read;
    // The events 2345 to 2999 are all bad, so several batches can fail at once. The message must
    // name the first in the file, not the first that was found.
    EXPECT_FALSE(ReadICalendar(ManyEvents(3000, 2345), list, read));
    EXPECT_TRUE(read.items.empty());
    // The good events before the refused one have dropped properties too, and these counts must
    // not remain.
    EXPECT_TRUE(read.dropped.empty());
    EXPECT_TRUE(read.error.startsWith(QStringLiteral("VEVENT \"Event 2345\": a date outside")))
        << read.error.toStdString();
}

// A rule whose expansion runs out of steps before it reaches the days the list holds is not
// dropped without a word: the summary names it.
TEST_F(ICalendarTest, ARuleThatCannotReachTheRangeIsNamedAsLeftOut) {
    struct Case {
        const char* start;
        const char* rule;
        // Whether the rule gets to today within its steps. Minutely from 2020 needs about 3.7
        // million of them and hourly from 2000 about 236,000, while hourly from 1 December 2026
        // needs about 410. The third case starts long ago but matches only once a day.
        bool reaches;
    } const cases[] = {
        {"20200101T000000Z", "FREQ=MINUTELY", false},
        {"20000101T000000Z", "FREQ=HOURLY", false},
        {"19900101T000000Z", "FREQ=MINUTELY;BYHOUR=9;BYMINUTE=0", true},
        {"20261201T000000Z", "FREQ=HOURLY", true},
        {"19000101T090000Z", "FREQ=DAILY;BYMONTH=2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.rule);
        CToDoDoc list;
        CICalendarRead read;
        const QByteArray body = QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:") + c.start +
                                "\nDURATION:PT1M\nRRULE:" + c.rule + "\nSUMMARY:Tick\nEND:VEVENT\n";
        ASSERT_TRUE(ReadICalendar(Calendar(body.constData()), list, read))
            << read.error.toStdString();
        // Either the rule gives items or the summary names RRULE; the two checks together rule out
        // both and neither.
        EXPECT_EQ(!read.items.empty(), c.reaches);
        EXPECT_EQ(read.DroppedText().contains(QStringLiteral("RRULE")), !c.reaches)
            << read.DroppedText().toStdString();
    }
}

TEST_F(ICalendarTest, ARuleWithoutEndGivesAtMostAYearOfItems) {
    CToDoDoc list;
    CICalendarRead read;
    // Every second, for ever, and every day for ever (which the rule word holds).
    ASSERT_TRUE(ReadICalendar(
        Calendar("BEGIN:VEVENT\nUID:a\nDTSTART:20270101T100000Z\nRRULE:FREQ=SECONDLY\n"
                 "SUMMARY:Tick\nEND:VEVENT\nBEGIN:VEVENT\nUID:b\nDTSTART;VALUE=DATE:20200101\n"
                 "RRULE:FREQ=DAILY\nSUMMARY:Day\nEND:VEVENT\n"),
        list, read))
        << read.error.toStdString();
    int ticks = 0, days = 0;
    // The conditional picks the counter that is increased; anything not called "Tick" counts as a
    // day.
    for (const auto& item : read.items)
        (item->m_szDescription == QStringLiteral("Tick") ? ticks : days)++;
    // A rule by the second would fill the year with millions of items, so their number is limited
    // and not only the span.
    EXPECT_LE(ticks, 366);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(days, 366); // today and the 365 days after it
    // The daily event stands last in the file, so the last item is its last day, 18 December 2027.
    // A series that began in 2020 is thus taken from today on, not from its start.
    EXPECT_EQ(read.items.back()->m_DueDate.GetYear(), 2027);
}

TEST_F(ICalendarTest, Utf16WithByteOrderMarkIsRead) {
    const QString text = QString::fromUtf8(
        Calendar("BEGIN:VEVENT\nUID:a\nDTSTART:20270101T100000Z\nSUMMARY:Zürich\nEND:VEVENT\n"));
    // The mark FF FE announces the low byte first. utf16() gives the units in the machine's own
    // order, which agrees with the mark on a little-endian machine.
    QByteArray bytes("\xFF\xFE");
    // The size of a QString counts 16-bit units, so the number of bytes is twice that.
    bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    CToDoDoc list;
    CICalendarRead read;
    ASSERT_TRUE(ReadICalendar(bytes, list, read)) << read.error.toStdString();
    ASSERT_EQ(read.items.size(), 1u);
    EXPECT_EQ(read.items[0]->m_szDescription, QStringLiteral("Zürich"));
}

TEST_F(ICalendarTest, AnEventEditedElsewhereKeepsTheNewTime) {
    CToDoDoc list;
    list.AddItem(Item(ITEM_APPOINTMENT, Noon(2027, 3, 1), QStringLiteral("Moved elsewhere")),
                 false);
    QByteArray text = BuildICalendar(list);
    // Without this check a change in how the writer puts the start would make the replacement do
    // nothing.
    ASSERT_TRUE(text.contains("20270301T093000"));
    // Changes just the start, as another program might, and leaves the rest of the export as
    // written. The standard property has to win over anything that still describes the old time.
    text.replace("20270301T093000", "20270302T111500");
    CToDoDoc back;
    CICalendarRead read;
    ASSERT_TRUE(ReadICalendar(text, back, read));
    ASSERT_EQ(read.items.size(), 1u);
    EXPECT_EQ(read.items[0]->GetDueMoment(), CTimeStamp(2027, 3, 2, 11, 15, 0));
    // The day has to follow the new start too, not only the moment computed from it.
    EXPECT_EQ(read.items[0]->m_DueDate, Noon(2027, 3, 2));
}

} // namespace

namespace {

TEST_F(ICalendarTest, OpeningAnIcsFileMakesANewChangedListAndSaysWhatWasLeftOut) {
    const QString path = TestEnv::TempDir() + QStringLiteral("/open-me.ics");
    {
        // The inner block closes the file, so its contents are on disk before the import opens it
        // by its path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Calendar(
            "BEGIN:VEVENT\nUID:a\nDTSTART:20270101T100000Z\nSUMMARY:One\nURL:http://x\nEND:VEVENT\n"
            "BEGIN:VTODO\nUID:b\nSUMMARY:Two\nEND:VTODO\n"));
    }
    CToDoDoc list;
    ASSERT_TRUE(ImportICalendar(list, path));
    EXPECT_EQ(list.GetCount(), 2);
    // The list counts as changed from the start, because what was imported has not been saved as a
    // list yet.
    EXPECT_TRUE(list.IsModified());
    ASSERT_FALSE(TestEnv::UI().messages.empty());
    EXPECT_EQ(TestEnv::UI().messages.back().text.toStdString(),
              "2 items imported from the calendar.\n1 properties that a list item cannot hold were "
              "left out: URL (1)");

    // A broken file: the file-error report, and the list stays empty.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n");
    // This QFile stays in scope, so it has to be closed by hand before the import reads the path.
    f.close();
    CToDoDoc other;
    // Cleared so that the last message can only come from the second import, not from the
    // successful one.
    TestEnv::UI().messages.clear();
    EXPECT_FALSE(ImportICalendar(other, path));
    EXPECT_EQ(other.GetCount(), 0);
    ASSERT_FALSE(TestEnv::UI().messages.empty());
    EXPECT_TRUE(TestEnv::UI().messages.back().text.contains(QStringLiteral("truncated")))
        << TestEnv::UI().messages.back().text.toStdString();
}

TEST_F(ICalendarTest, SaveAsOffersICalendarAndCompletesItsExtension) {
    // The filter is a row of name and pattern pairs with a double bar at its end. iCalendar has to
    // be the last pair, right after CSV.
    EXPECT_TRUE(SaveAsFilter().endsWith(QStringLiteral("|*.csv|iCalendar (*.ics)|*.ics||")));
    // The path has no extension, so the one of the chosen format is added.
    EXPECT_EQ(PathWithDefaultExtension(QStringLiteral("/tmp/work"), SAVE_ICALENDAR),
              QStringLiteral("/tmp/work.ics"));
    CToDoDoc list;
    list.AddItem(Item(ITEM_REMINDER, Noon(2027, 5, 1), QStringLiteral("Maifeiertag")), false);
    int count = 0;
    // The general export has to pass this format on to the iCalendar writer and report its number
    // of items.
    EXPECT_TRUE(BuildExport(list, SAVE_ICALENDAR, &count).startsWith("BEGIN:VCALENDAR"));
    EXPECT_EQ(count, 1);
}

} // namespace
