/*
 * Exercises CToDoItem against expected values worked out by hand: construction and copying, status
 * and day rules, reminders, text output, the binary form and the reminder window. A fixture pins
 * the clock, the preferences and the log before a test builds its items, because constructor
 * defaults, leads and log lines depend on them. Many tests run a table of cases through one loop
 * and print the case name or number on failure. The storage tests compare a sample item with
 * hand-encoded bytes, then rebuild older layouts field by field and read them back. The window
 * tests replace the application's user interface with one that opens fake windows, and follow the
 * application's count of open windows.
 */
#include "model/todoitem.h"

#include "document/archive.h"
#include "document/tododoc.h"
#include "resources/stringtable.h"
#include "testenv.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Builds a moment from local date and time with the seconds at 0, so that comparisons to the
// minute come out exact.
CTimeStamp At(int y, int m, int d, int h, int mi) {
    return CTimeStamp(y, m, d, h, mi, 0);
}
// Days are held as noon of that day, so an expected date in these tests has to be built at 12:00
// to compare equal with a date field.
CTimeStamp Noon(int y, int m, int d) {
    return CTimeStamp(y, m, d, 12, 0, 0);
}
// The first argument of CTimeInterval is a count of days, so hours and minutes go in the second
// and third place: Hm(1, 30) is 5400 seconds.
CTimeInterval Hm(int h, int mi) {
    return CTimeInterval(0, h, mi, 0);
}
QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Takes int rather than char so that values above 0x7F, such as 0xE9, can stand in a braced list
// without a narrowing error; the cast then keeps the low 8 bits.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Serializes with a default-constructed writer. Two items with equal results agree in the fields
// that are written, but fields left out of the stored form, such as m_wOverdueDays, have to be
// compared on their own.
QByteArray Stored(const CToDoItem& item) {
    CArchiveWriter ar;
    item.Serialize(ar);
    return ar.TakeData();
}

// Today is Friday, 18 December 2026, 10:00 (Berlin). Preferences start at known values; the log
// goes to a file of its own so that each test reads only its own lines.
class ToDoItemTest : public ::testing::Test {
protected:
    // The clock is set first because a new item takes its due moment from it. The preferences are
    // copied before they are changed, so that TearDown can put the previous values back. A log
    // that can't be opened stops the test here, since the later checks on log lines would mean
    // nothing.
    void SetUp() override {
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0);
        saved = prefs();
        prefs().DefaultToDoPriority = 0;
        prefs().DefaultToDoRemindFlag = 0;
        logPath = TestEnv::TempDir() + QStringLiteral("/item.log");
        ASSERT_TRUE(TestEnv::App().Log().Open(logPath, false));
    }
    // The application object and its preferences outlive the test, so changes made through prefs()
    // would leak into the next one without this restore.
    void TearDown() override {
        TestEnv::App().Log().Close();
        prefs() = saved;
    }
    // Returns a reference to the application's live preferences: an assignment through it takes
    // effect for the next item built or queried.
    static CPreferences& prefs() { return TestEnv::App().Preferences(); }

    QStringList LogLines() const { return TestEnv::LogLines(logPath); }

    // The reminder is left as the constructor made it: the flag comes from the preference, 0 by
    // default here, and the reminder time is -1, meaning never set.
    static CToDoItem Appointment(CTimeStamp day, CTimeInterval time) {
        CToDoItem item;
        item.m_wType = ITEM_APPOINTMENT;
        item.m_DueDate = day;
        item.m_DueTime = time;
        return item;
    }

    // Full copy taken in SetUp before the first change, assigned back as a whole in TearDown.
    CPreferences saved;
    QString logPath;
};

// ---- Construction and copy ----

TEST_F(ToDoItemTest, NewItemIsDueInAnHourWithThePreferenceDefaults) {
    struct Case {
        int hour, minute;
        int32_t dueTime;
        CTimeStamp creation;
    };
    // The due time is one hour from now, in seconds since midnight of the due day: 10:00 gives 11
    // * 3600 = 39600, and 23:30 gives 24.5 * 3600 = 88200. It may therefore pass 86400, and
    // GetDueMoment carries the surplus into the next day, here to 00:30 on the 19th.
    const Case cases[] = {
        {10, 0, 39600, At(2026, 12, 18, 11, 0)},
        {23, 30, 88200, At(2026, 12, 19, 0, 30)}, // past midnight, the day stays today
    };
    // Set before the loop because the constructor reads them; an item that already exists wouldn't
    // follow a later change.
    prefs().DefaultToDoPriority = 3;
    prefs().DefaultToDoRemindFlag = 1;
    for (const Case& c : cases) {
        TestEnv::SetLocalNow(2026, 12, 18, c.hour, c.minute);
        CToDoItem item;
        EXPECT_EQ(item.m_wType, ITEM_TODO);
        EXPECT_EQ(item.m_DueDate, Noon(2026, 12, 18));
        EXPECT_EQ(item.m_DueTime.GetTotalSeconds(), c.dueTime);
        EXPECT_EQ(item.GetDueMoment(), c.creation);
        EXPECT_EQ(item.m_CreationDateTime, c.creation);
        // A time of -1 marks a reminder that was never set, as opposed to 0 for one that was
        // switched off. GetReminder relies on this difference to decide whether the preference
        // defaults apply.
        EXPECT_EQ(item.m_RemindTime, CTimeInterval(-1));
        EXPECT_EQ(item.m_RemindDate, CTimeStamp(0));
        EXPECT_EQ(item.m_fRemind, 1);
        EXPECT_EQ(item.m_wPriority, 3);
        EXPECT_EQ(item.m_Status, 0);
    }
}

// The copy doesn't inherit the link to the list or the reminder window. Those belong to the
// original, and a shared window pointer would let two items close the same window.
TEST_F(ToDoItemTest, CopyTakesEveryFieldButListAndWindowAndDropsEmptyKeywords) {
    CToDoItem source = Appointment(Noon(2026, 12, 20), Hm(14, 0));
    CToDoDoc list;
    source.m_pDoc = &list;
    source.m_wOverdueDays = 4;
    source.m_Duration = Hm(1, 30);
    // A lead of 15 minutes before 14:00 on the 20th is stored as the moment 13:45, which is what
    // the copy has to show below.
    source.SetReminder(1, 15);
    source.m_fRemindByPage = 1;
    source.m_fRecurring = 1;
    source.m_RecurringLayout = 0x4254;
    source.m_wChainID = 9;
    source.m_Status = STATUS_DONE | STATUS_UPCOMING;
    source.m_szDescription = QStringLiteral("Dentist");
    source.SetPagerID(QStringLiteral("77"));
    // The empty string in the middle checks that dropping it keeps the order of its neighbours.
    source.m_Keywords = {QStringLiteral("Work"), QString(), QStringLiteral("Health")};

    const CToDoItem copy(source);
    EXPECT_EQ(copy.m_pDoc, nullptr);
    EXPECT_EQ(copy.m_pReminderWnd, nullptr);
    // Compared directly because the overdue days aren't part of the stored bytes, so the
    // comparison at the end couldn't notice a lost value.
    EXPECT_EQ(copy.m_wOverdueDays, 4);
    EXPECT_EQ(copy.m_RemindDate, source.m_RemindDate);
    EXPECT_EQ(copy.m_RemindTime, Hm(13, 45));
    EXPECT_EQ(copy.m_Status, source.m_Status);
    EXPECT_EQ(copy.m_Keywords, (QStringList{QStringLiteral("Work"), QStringLiteral("Health")}));
    // The copy has lost the empty keyword, so the source gets the shortened list too; otherwise
    // the byte comparison would differ in the keyword count alone.
    source.m_Keywords = copy.m_Keywords;
    EXPECT_EQ(Stored(copy), Stored(source)); // every stored field equal
}

// Each address reads back what was set into it and only that; a copy keeps its own.
TEST_F(ToDoItemTest, AddressesReadBackOneByOneAndCopiesKeepTheirOwn) {
    // Pairs a setter with its getter as member pointers, so that one loop can try each setter
    // against each getter.
    struct Field {
        void (CToDoItem::*set)(QString);
        const QString& (CToDoItem::*get)() const;
    };
    const Field fields[] = {{&CToDoItem::SetPagerAccess, &CToDoItem::PagerAccess},
                            {&CToDoItem::SetPagerID, &CToDoItem::PagerID},
                            {&CToDoItem::SetEmailTo, &CToDoItem::EmailTo}};
    for (size_t i = 0; i < std::size(fields); ++i) {
        CToDoItem item;
        (item.*fields[i].set)(QStringLiteral("555"));
        // Reading the other getters as well as the matching one catches an address that is written
        // into a neighbour's place.
        for (size_t j = 0; j < std::size(fields); ++j)
            EXPECT_EQ((item.*fields[j].get)(), j == i ? QStringLiteral("555") : QString()) << i << j;
        // The copy is taken while the address is set and the original is cleared afterwards. The
        // copy must still answer 555, so it can't share storage that the setter changes.
        const CToDoItem copy(item);
        (item.*fields[i].set)(QString());
        EXPECT_TRUE((item.*fields[i].get)().isEmpty()) << i;
        EXPECT_EQ((copy.*fields[i].get)(), QStringLiteral("555")) << i;
    }
}

// ---- Status and days ----

TEST_F(ToDoItemTest, StatusTextNamesTheBitsInOrder) {
    struct Case {
        int16_t status;
        bool prefix;
        const char* text;
    };
    // 0x3B is 0x20 + 0x10 + 0x08 + 0x02 + 0x01, five bits that give five names joined by "; ". The
    // prefix "Status: " is written on request, but a status of 0 gives empty text even when the
    // prefix is asked for.
    const Case cases[] = {
        {0, true, ""},
        {STATUS_OVERDUE | STATUS_DONE, true, "Status: Overdue; Done"},
        {0x3B, false, "Upcoming; Overdue; Undated; Done; Deleted"},
        {STATUS_DELETED, false, "Deleted"},
    };
    for (const Case& c : cases) {
        CToDoItem item;
        item.m_Status = c.status;
        // Starting from a non-empty string shows that the output is replaced, not appended to, and
        // that it is emptied when the answer is false.
        QString out = QStringLiteral("stale");
        EXPECT_EQ(item.GetStatusText(out, c.prefix), *c.text != 0) << c.status;
        EXPECT_EQ(out, Utf8(c.text)) << c.status;
    }
}

TEST_F(ToDoItemTest, UndatedAndDoneBits) {
    CToDoItem item;
    // Any nonzero argument switches the bit on, and the value 5 itself must not end up in the
    // status word. The later call with 0 clears this one bit and leaves Overdue standing.
    item.SetUndated(5);
    EXPECT_EQ(item.m_Status, STATUS_UNDATED);
    item.SetOverdue();
    item.SetUndated(0);
    EXPECT_EQ(item.m_Status, STATUS_OVERDUE);
    // Moving the clock after construction shows that MarkDone takes the day of the call, not the
    // day the item was made; the time 08:00 is replaced by noon.
    TestEnv::SetLocalNow(2026, 12, 19, 8, 0);
    item.MarkDone();
    EXPECT_EQ(item.m_Status, STATUS_OVERDUE | STATUS_DONE);
    EXPECT_EQ(item.m_DoneDate, Noon(2026, 12, 19));
}

TEST_F(ToDoItemTest, PendingAndDoneOnADay) {
    // Both questions are asked of the same item and day. They aren't opposites: a placeholder
    // answers false to both, and so does an item due on another day.
    struct Case {
        const char* name;
        uint16_t type;
        CTimeStamp due;
        int16_t status;
        CTimeStamp doneDate;
        CTimeStamp day;
        bool pending, doneOn;
    };
    // The day asked about can be 0, which stands for today, and its time of day doesn't matter, as
    // the 07:00 case shows. The Done bit counts here when there is a done date and the item isn't
    // undated: with the date missing or the Undated bit set, the item due today is still pending
    // and not done on that day.
    const CTimeStamp today = Noon(2026, 12, 18);
    const CTimeStamp morning = At(2026, 12, 18, 7, 0);
    const CTimeStamp none(0);
    // clang-format off
    const Case cases[] = {
        {"due today, asked with 0", ITEM_TODO, today, 0, none, none, true, false},
        {"due today, asked at 07:00", ITEM_TODO, today, 0, none, morning, true, false},
        {"due tomorrow", ITEM_TODO, Noon(2026, 12, 19), 0, none, today, false, false},
        {"overdue belongs to today", ITEM_TODO, Noon(2026, 12, 1), STATUS_OVERDUE, none, today, true, false},
        {"overdue, also on its own day", ITEM_TODO, Noon(2026, 12, 1), STATUS_OVERDUE, none, Noon(2026, 12, 1), true, false},
        {"overdue and done", ITEM_TODO, Noon(2026, 12, 1), STATUS_OVERDUE | STATUS_DONE, today, today, false, true},
        {"no date, not overdue", ITEM_TODO, none, 0, none, today, false, false},
        {"no date, overdue", ITEM_TODO, none, STATUS_OVERDUE, none, today, true, false},
        {"no date, overdue, another day", ITEM_TODO, none, STATUS_OVERDUE, none, Noon(2026, 12, 19), false, false},
        {"done yesterday", ITEM_TODO, today, STATUS_DONE, Noon(2026, 12, 17), Noon(2026, 12, 17), false, true},
        {"done without a done date", ITEM_TODO, today, STATUS_DONE, none, today, true, false},
        {"undated done is never done on a day", ITEM_TODO, today, STATUS_DONE | STATUS_UNDATED, today, today, true, false},
        {"placeholder", ITEM_PSEUDO, today, STATUS_OVERDUE | STATUS_DONE, today, today, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The fields are assigned directly, not through MarkDone or SetOverdue, so that a row can
        // hold combinations those methods wouldn't produce, such as Done without a done date.
        CToDoItem item;
        item.m_wType = c.type;
        item.m_DueDate = c.due;
        item.m_Status = c.status;
        item.m_DoneDate = c.doneDate;
        EXPECT_EQ(item.IsPendingOn(c.day), c.pending) << c.name;
        EXPECT_EQ(item.WasDoneOn(c.day), c.doneOn) << c.name;
    }
}

TEST_F(ToDoItemTest, NoonDateTimeOfDayAndReminderDay) {
    CToDoItem item;
    item.m_DueDate = At(2026, 12, 20, 9, 15); // an old file's date with its time
    item.m_DueTime = Hm(9, 15);
    // Without an argument the due date is used, with one the given moment. Either way the time of
    // day is replaced by noon, so dates that carry a time compare equal to plain days.
    EXPECT_EQ(item.GetNoonDate(), Noon(2026, 12, 20));
    EXPECT_EQ(item.GetNoonDate(At(2026, 1, 2, 17, 40)), Noon(2026, 1, 2));
    EXPECT_EQ(item.GetTimeOfDay(), Hm(9, 15));
    EXPECT_EQ(item.GetTimeOfDay(At(2026, 1, 2, 17, 40)), Hm(17, 40));
    EXPECT_EQ(item.GetReminderDay(), CTimeStamp(0)); // no reminder date: not the due day
    item.m_RemindDate = At(2026, 12, 19, 23, 0);
    EXPECT_EQ(item.GetReminderDay(), Noon(2026, 12, 19));
    // A date of 0 means no date and has to stay 0; moved to noon it would become a real day in
    // 1970.
    item.m_DueDate = CTimeStamp(0);
    EXPECT_EQ(item.GetNoonDate(), CTimeStamp(0));
}

// ---- Reminder ----

TEST_F(ToDoItemTest, SetReminderPlacesTheMomentAndClampsTheLead) {
    struct Case {
        const char* name;
        uint16_t type;
        CTimeStamp due;
        CTimeInterval time;
        int on;
        unsigned lead;
        CTimeStamp remindDate;
        CTimeInterval remindTime;
    };
    // Day leads are limited to 365 and land on noon whatever the due time is. Minute leads are
    // limited to 960: 1000 before 10:00 becomes 16 hours, which is 18:00 the day before. The April
    // case crosses the clock change of 29 March, where taking off 7 * 86400 seconds would give
    // 11:00; the expected 12:00 needs calendar days. Switching off clears date and time to 0.
    const Case cases[] = {
        {"ToDo, 2 days", ITEM_TODO, Noon(2026, 12, 20), Hm(9, 0), 1, 2, Noon(2026, 12, 18),
         Hm(12, 0)},
        {"ToDo, lead 0 is the day", ITEM_TODO, Noon(2026, 12, 20), Hm(9, 0), 1, 0,
         Noon(2026, 12, 20), Hm(12, 0)},
        {"ToDo, 400 kept as 365", ITEM_TODO, Noon(2026, 12, 20), Hm(9, 0), 1, 400,
         Noon(2025, 12, 20), Hm(12, 0)},
        {"Reminder across daylight saving", ITEM_REMINDER, Noon(2026, 4, 2), Hm(9, 0), 1, 7,
         Noon(2026, 3, 26), Hm(12, 0)},
        {"Appointment, 15 minutes", ITEM_APPOINTMENT, Noon(2026, 12, 20), Hm(10, 0), 1, 15,
         Noon(2026, 12, 20), Hm(9, 45)},
        {"Appointment, 1000 kept as 960", ITEM_APPOINTMENT, Noon(2026, 12, 20), Hm(10, 0), 1, 1000,
         Noon(2026, 12, 19), Hm(18, 0)},
        {"Application before midnight", ITEM_APPLICATION, Noon(2026, 12, 20), Hm(0, 10), 1, 30,
         Noon(2026, 12, 19), Hm(23, 40)},
        {"off", ITEM_APPOINTMENT, Noon(2026, 12, 20), Hm(10, 0), 0, 15, CTimeStamp(0),
         CTimeInterval(0)},
    };
    for (const Case& c : cases) {
        CToDoItem item;
        // Type, due date and due time must be in place before SetReminder, which works out a fixed
        // moment from them at the time of the call.
        item.m_wType = c.type;
        item.m_DueDate = c.due;
        item.m_DueTime = c.time;
        item.SetReminder(c.on, c.lead);
        EXPECT_EQ(item.m_fRemind, c.on) << c.name;
        EXPECT_EQ(item.m_RemindDate, c.remindDate) << c.name;
        EXPECT_EQ(item.m_RemindTime, c.remindTime) << c.name;
    }
}

TEST_F(ToDoItemTest, SetReminderAtTakesAMomentAndZeroMeansTheDueMoment) {
    CToDoItem item = Appointment(Noon(2026, 12, 20), Hm(14, 0));
    // The moment is split in two: the day goes into m_RemindDate as noon, the time of day into
    // m_RemindTime. Code that needs the full moment has to combine them again.
    item.SetReminderAt(1, At(2026, 12, 18, 10, 25));
    EXPECT_EQ(item.m_RemindDate, Noon(2026, 12, 18));
    EXPECT_EQ(item.m_RemindTime, Hm(10, 25));
    // With no moment given the reminder falls on the due moment itself, and the values left by the
    // previous call are replaced.
    item.SetReminderAt(1, CTimeStamp(0));
    EXPECT_EQ(item.m_RemindDate, Noon(2026, 12, 20));
    EXPECT_EQ(item.m_RemindTime, Hm(14, 0));
    // When switched off, the moment passed in is ignored and both parts go to 0, the same state
    // that SetReminder leaves.
    item.SetReminderAt(0, At(2026, 12, 18, 10, 25));
    EXPECT_EQ(item.m_fRemind, 0);
    EXPECT_EQ(item.m_RemindDate, CTimeStamp(0));
    EXPECT_EQ(item.m_RemindTime, CTimeInterval(0));
}

// While the reminder time is still -1, GetReminder answers from the preferences of the item's type
// and copies the flag into m_fRemind. It leaves the time at -1, so the item still counts as never
// set and a later call consults the preferences again.
TEST_F(ToDoItemTest, GetReminderOfANeverSetReminderTakesTheKindsDefaults) {
    prefs().DefaultToDoRemindFlag = 1;
    prefs().DefaultToDoRemindLead = 2;
    prefs().DefaultAppointmentRemindFlag = 1;
    prefs().DefaultAppointmentRemindLead = 15;
    // The Task preferences serve ITEM_APPLICATION, as its row with flag 0 and lead 5 shows. The
    // lead is handed out even though the flag is off.
    prefs().DefaultTaskRemindFlag = 0;
    prefs().DefaultTaskRemindLead = 5;
    prefs().DefaultReminderRemindFlag = 1;
    prefs().DefaultReminderRemindLead = 3;
    struct Case {
        uint16_t type;
        int16_t remindBefore;
        int answer;
        unsigned lead;
    };
    const Case cases[] = {
        {ITEM_TODO, 0, 1, 2},        {ITEM_APPOINTMENT, 0, 1, 15},
        {ITEM_APPLICATION, 1, 0, 5}, {ITEM_REMINDER, 0, 1, 3},
        {ITEM_PSEUDO, 1, 0, 0},      {7, 1, 1, 0}, // unknown kind: logged, nothing changes
    };
    for (const Case& c : cases) {
        CToDoItem item;
        item.m_wType = c.type;
        // The starting flag is the opposite of the expected answer in the rows of the four real
        // kinds and of the placeholder, so a flag that was never written would be noticed. For
        // kind 7 both are 1, because there it must stay as it was.
        item.m_fRemind = c.remindBefore;
        unsigned lead = 99;
        EXPECT_EQ(item.GetReminder(lead), c.answer) << c.type;
        EXPECT_EQ(item.m_fRemind, c.answer) << c.type;
        EXPECT_EQ(lead, c.lead) << c.type;
        EXPECT_EQ(item.m_RemindTime, CTimeInterval(-1)) << c.type;
    }
    // The whole log is compared, so the kinds before it, the placeholder included, must not have
    // written a line.
    EXPECT_EQ(LogLines(), QStringList{QStringLiteral("Item Type = 7")});
}

TEST_F(ToDoItemTest, GetReminderAnswersTheLeadWithinWhatIsLeft) {
    struct Case {
        const char* name;
        uint16_t type;
        CTimeStamp due;
        CTimeInterval time;
        unsigned setLead;
        unsigned lead;
    };
    const Case cases[] = {
        {"ToDo in 7 days, 3 ahead", ITEM_TODO, Noon(2026, 12, 25), Hm(9, 0), 3, 3},
        {"ToDo in 2 days, 5 ahead", ITEM_TODO, Noon(2026, 12, 20), Hm(9, 0), 5, 2},
        {"ToDo past its day", ITEM_TODO, Noon(2026, 12, 10), Hm(9, 0), 2, 0},
        {"Appointment tomorrow, 60 ahead", ITEM_APPOINTMENT, Noon(2026, 12, 19), Hm(10, 30), 60,
         60},
        {"Appointment in 30 minutes, 60 ahead", ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(10, 30),
         60, 31},
        {"Application an hour ago", ITEM_APPLICATION, Noon(2026, 12, 18), Hm(9, 0), 10, 0},
    };
    for (const Case& c : cases) {
        CToDoItem item;
        item.m_wType = c.type;
        item.m_DueDate = c.due;
        item.m_DueTime = c.time;
        item.SetReminder(1, c.setLead);
        // Neither 99 nor any other leftover is an expected lead, so a call that doesn't write the
        // output can't pass.
        unsigned lead = 99;
        EXPECT_EQ(item.GetReminder(lead), 1) << c.name;
        EXPECT_EQ(lead, c.lead) << c.name;
    }
}

TEST_F(ToDoItemTest, ReminderSwitchedOffStaysOffInsteadOfTakingDefaultsAgain) {
    prefs().DefaultToDoRemindFlag = 1;
    prefs().DefaultToDoRemindLead = 2;
    CToDoItem item;
    item.SetReminder(0, 0);
    // The 0 stored here, in place of the constructor's -1, is what keeps the preference defaults
    // set above from switching the reminder back on.
    EXPECT_EQ(item.m_RemindTime, CTimeInterval(0));
    unsigned lead = 99;
    EXPECT_EQ(item.GetReminder(lead), 0);
    EXPECT_EQ(lead, 0u);
    // A flag left on with no moment at all is switched off as well.
    item.m_fRemind = 1;
    EXPECT_EQ(item.GetReminder(lead), 0);
    EXPECT_EQ(item.m_fRemind, 0);
}

TEST_F(ToDoItemTest, MinutesSinceReminder) {
    CToDoItem item = Appointment(Noon(2026, 12, 18), Hm(11, 0));
    int minutes = 1234;
    // On a false answer the output argument keeps its old value, so callers have to test the
    // result before using the minutes.
    EXPECT_FALSE(item.MinutesSinceReminder(minutes)); // never set
    EXPECT_EQ(minutes, 1234);
    item.SetReminderAt(1, At(2026, 12, 17, 8, 30));
    ASSERT_TRUE(item.MinutesSinceReminder(minutes));
    // From 08:30 on the 17th to 10:00 on the 18th is 25 and a half hours, 1530 minutes. The day
    // must count too, not just the time of day.
    EXPECT_EQ(minutes, 24 * 60 + 90);
    item.SetReminderAt(1, At(2026, 12, 18, 10, 45));
    ASSERT_TRUE(item.MinutesSinceReminder(minutes));
    EXPECT_EQ(minutes, -45);
    // Clearing the flag alone is enough for a false answer, even though the reminder date and time
    // are still filled in.
    item.m_fRemind = 0;
    minutes = 7;
    EXPECT_FALSE(item.MinutesSinceReminder(minutes));
    EXPECT_EQ(minutes, 7);

    // Whole minutes counted from the reminder moment: any moment before it is negative (a
    // reminder never shows up to a minute early), the first minute from it on is 0.
    item.SetReminderAt(1, At(2026, 12, 18, 10, 0));
    // The division has to round down, not towards zero. At 9:58:59 the difference is -61 seconds
    // and the answer -2; at 9:59:01 it is -59 seconds and the answer -1, where plain integer
    // division would give 0 and report the reminder as due.
    const struct {
        int hour, minute, second, minutes;
    } cases[] = {
        {9, 58, 59, -2}, {9, 59, 0, -1}, {9, 59, 1, -1}, {9, 59, 59, -1},
        {10, 0, 0, 0},   {10, 0, 59, 0}, {10, 1, 0, 1},  {10, 1, 59, 1},
    };
    for (const auto& c : cases) {
        TestEnv::SetLocalNow(2026, 12, 18, c.hour, c.minute, c.second);
        ASSERT_TRUE(item.MinutesSinceReminder(minutes));
        EXPECT_EQ(minutes, c.minutes) << c.hour << ":" << c.minute << ":" << c.second;
    }
}

// ---- Text forms ----

TEST_F(ToDoItemTest, TextForm) {
    struct Case {
        const char* name;
        uint16_t type;
        CTimeStamp due;
        uint16_t priority;
        int16_t status;
        const char* notes;
        int answer;
        const char* text;
    };
    // The priority line names Medium and High but is left out for Low. Priority and status share
    // one line, four spaces apart, and either can be missing. The Appointment shows a time range
    // whose end is worked out from the duration: 14:00 plus 1:30 is 15:30. The placeholder and the
    // unknown kind answer 0 and leave the text empty.
    const Case cases[] = {
        {"Medium ToDo names its priority", ITEM_TODO, Noon(2026, 12, 18), 2, 0, "", 1,
         "ToDo Item:  Call Anna\r\nFriday, December 18, 2026\r\nPriority: Medium\r\n"},
        {"Low ToDo has no priority line", ITEM_TODO, Noon(2026, 12, 18), 1, 0, "", 1,
         "ToDo Item:  Call Anna\r\nFriday, December 18, 2026\r\n"},
        {"status alone", ITEM_REMINDER, CTimeStamp(0), 0, STATUS_OVERDUE, "", 1,
         "Reminder:  Call Anna\r\nNo set date.\r\nStatus: Overdue\r\n"},
        {"Appointment, four lines", ITEM_APPOINTMENT, Noon(2026, 12, 20), 3, STATUS_DONE,
         "Bring the card", 1,
         "Appointment:  Call Anna\r\nSunday, December 20, 2026    14:00 - 15:30\r\n"
         "Priority: High    Status: Done\r\nBring the card\r\n"},
        {"placeholder", ITEM_PSEUDO, Noon(2026, 12, 18), 2, 0, "x", 0, ""},
        {"unknown kind", 4, Noon(2026, 12, 18), 2, 0, "x", 0, ""},
    };
    for (const Case& c : cases) {
        CToDoItem item;
        item.m_wType = c.type;
        item.m_DueDate = c.due;
        item.m_DueTime = Hm(14, 0);
        item.m_Duration = Hm(1, 30);
        item.m_wPriority = c.priority;
        item.m_Status = c.status;
        item.m_szDescription = QStringLiteral("Call Anna");
        item.m_szDetails = Utf8(c.notes);
        QString out = QStringLiteral("stale");
        EXPECT_EQ(item.GetText(out), c.answer) << c.name;
        EXPECT_EQ(out, Utf8(c.text)) << c.name;
    }
}

TEST_F(ToDoItemTest, TextFormOfARecurringItemDescribesItsRule) {
    CToDoItem item;
    item.m_fRecurring = 1;
    // The daily count starts at bit 5: 0x0060 divided by 0x20 is 3.
    item.m_RecurringLayout = 0x0060; // every 3 days
    item.m_szDescription = QStringLiteral("Water");
    QString out;
    ASSERT_EQ(item.GetText(out), 1);
    EXPECT_EQ(out,
              QStringLiteral(
                  "ToDo Item:  Water\r\nFriday, December 18, 2026\r\nRecurring every 3 days.\r\n"));
}

TEST_F(ToDoItemTest, DelimitedLine) {
    struct Case {
        const char* name;
        uint16_t type;
        CTimeStamp due;
        uint16_t priority;
        int16_t status;
        int answer;
        const char* line;
    };
    const Case cases[] = {
        {"Appointment, cleaned", ITEM_APPOINTMENT, Noon(2026, 12, 20), 3,
         STATUS_DONE | STATUS_OVERDUE, 1,
         "\"Appointment:\",\"say 'hi'  now\",\"12/20/26\",\"14:00\",\"01:30\",\"High\",\"Overdue; "
         "Done\",\"a b\"\r\n"},
        {"ToDo without a date", ITEM_TODO, CTimeStamp(0), 0, 0, 1,
         "\"ToDo Item:\",\"say 'hi'  now\",\"12/18/26\",\"\",\"\",\"None\",\"\",\"a b\"\r\n"},
        {"placeholder", ITEM_PSEUDO, Noon(2026, 12, 20), 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        CToDoItem item;
        item.m_wType = c.type;
        item.m_DueDate = c.due;
        item.m_DueTime = Hm(14, 0);
        item.m_Duration = Hm(1, 30);
        item.m_wPriority = c.priority;
        item.m_Status = c.status;
        // Holds both kinds of character that would break a quoted one-line record: the quotes
        // themselves and a line break.
        item.m_szDescription = QStringLiteral("say \"hi\"\r\nnow");
        item.m_szDetails = QStringLiteral("a\nb");
        QString out = QStringLiteral("stale");
        EXPECT_EQ(item.GetDelimitedLine(out), c.answer) << c.name;
        EXPECT_EQ(out, Utf8(c.line)) << c.name;
    }
}

TEST_F(ToDoItemTest, RecurrenceTextOfEveryRuleForm) {
    struct Case {
        uint16_t layout;
        const char* text;
    };
    // The top two bits choose the form: 00 daily, 01 weekly, 10 monthly, 11 yearly. In the monthly
    // and yearly forms bit 13 tells a weekday rule from a fixed date. In weekly rules bits 1 to 7
    // stand for Sunday to Saturday: 0x4254 has 0x54, which is bits 2, 4 and 6, for Monday,
    // Wednesday and Friday, and 0x0200 for every 2 weeks. In the daily form 0x2580 / 0x20 gives
    // 300, which needs bit 13.
    const Case cases[] = {
        {0x0060, "Recurring every 3 days."},
        {0x2580, "Recurring every 300 days."}, // bit 13 belongs to the daily count
        {0x4254, "Recurring every 2 weeks on Monday, Wednesday, Friday."},
        {0x4182, "Recurring every 1 weeks on Sunday, Saturday."},
        {0x8F20, "Recurring on day 15 of every 2 months."},
        {0xB288, "Recurring on the Last Friday of every 1 months."},
        {0xC3D0, "Recurring every year on February 29."},
        {0xE510, "Recurring every year on the Second Tuesday of March."},
    };
    for (const Case& c : cases) {
        CToDoItem item;
        item.m_fRecurring = 1;
        item.m_RecurringLayout = c.layout;
        // Both overloads must agree: one returns the text, the other fills an argument and answers
        // 1 or 0.
        EXPECT_EQ(item.GetRecurrenceText(), Utf8(c.text)) << std::hex << c.layout;
        QString out = QStringLiteral("stale");
        EXPECT_EQ(item.GetRecurrenceText(out), 1) << std::hex << c.layout;
        EXPECT_EQ(out, Utf8(c.text)) << std::hex << c.layout;
    }
    CToDoItem single;
    // The rule word is filled but the recurring flag is off. The flag decides, so both overloads
    // give empty text and stale output is cleared.
    single.m_RecurringLayout = 0x0060;
    EXPECT_TRUE(single.GetRecurrenceText().isEmpty());
    QString out = QStringLiteral("stale");
    EXPECT_EQ(single.GetRecurrenceText(out), 0);
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(ToDoItemTest, DumpWritesTheFieldsThatApply) {
    CToDoItem full = Appointment(Noon(2026, 12, 20), Hm(14, 0));
    // Called before the other assignments; it sets the done date to today and the status to
    // 0x0010, the values the dump shows further down.
    full.MarkDone();
    full.m_Duration = Hm(1, 30);
    full.SetReminder(1, 15);
    full.m_fRemindByPage = 1;
    full.m_fRecurring = 1;
    full.m_RecurringLayout = 0x4254;
    full.m_StartRecurringDate = Noon(2026, 12, 1);
    full.m_EndRecurringDate = Noon(2026, 12, 31);
    full.m_wChainID = 3;
    full.m_wPriority = 2;
    // The percent signs have to reach the log unchanged, which fails if the text is ever used as a
    // format string.
    full.m_szDescription = QStringLiteral("Dentist 100% %s");
    full.m_szDetails = QStringLiteral("line1\nline2");
    full.SetPagerAccess(QStringLiteral("555"));
    full.SetEmailTo(QStringLiteral("x@y"));
    full.m_Keywords << QStringLiteral("Health");
    // Neither the overdue days nor the keywords appear in the expected lines, although both are
    // filled here. The pager ID has no line either, because it is empty.
    full.m_wOverdueDays = 2;
    full.Dump();
    const QStringList fullLines = {
        QStringLiteral("m_wType = Appointment"),
        QStringLiteral("m_DueDate = 12/20/26\tm_DueTime = 14:00:00"),
        QStringLiteral("m_DoneDate = 12/18/26"),
        QStringLiteral("m_Duration = 01:30:00"),
        QStringLiteral("m_fRemind = YES"),
        QStringLiteral("\tm_RemindDate = 12/20/26\tm_RemindTime = 13:45:00"),
        QStringLiteral("\tm_fRemindByPage = YES"),
        QStringLiteral("m_fRecurring = YES"),
        QStringLiteral("\tm_RecurringLayout = 0x4254"),
        QStringLiteral("\tm_StartRecurringDate = 12/01/26\t\tm_EndRecurringDate = 12/31/26"),
        QStringLiteral("m_CreationDateTime = 12/18/26 11:00:00"),
        QStringLiteral("m_wChainID = 3"),
        QStringLiteral("m_Status = 0x0010"),
        QStringLiteral("m_wPriority = 2"),
        QStringLiteral("m_szDescription = Dentist 100% %s"),
        QStringLiteral("m_szDetails = "),
        QStringLiteral("line1"),
        QStringLiteral("line2"),
        QStringLiteral("m_szPagerAccess = 555"),
        QStringLiteral("m_szEmailTo = x@y"),
    };
    EXPECT_EQ(LogLines(), fullLines);

    // Opening the same path again starts with an empty log, so the next comparison sees the second
    // dump alone.
    ASSERT_TRUE(TestEnv::App().Log().Open(logPath, false));
    CToDoItem plain;
    plain.m_fRemindByPage = 1; // not dumped while the reminder is off
    // As a signed 16-bit number 0x8002 is negative. The dump must show four hex digits, not a
    // sign-extended 0xFFFF8002.
    plain.m_Status = static_cast<int16_t>(0x8002);
    plain.Dump();
    const QStringList plainLines = {
        QStringLiteral("m_wType = ToDo Item"),
        QStringLiteral("m_DueDate = 12/18/26\tm_DueTime = 11:00:00"),
        QStringLiteral("m_fRemind = NO"),
        QStringLiteral("m_fRecurring = NO"),
        QStringLiteral("m_CreationDateTime = 12/18/26 11:00:00"),
        QStringLiteral("m_wChainID = 0"),
        QStringLiteral("m_Status = 0x8002"),
        QStringLiteral("m_wPriority = 0"),
    };
    EXPECT_EQ(LogLines(), plainLines);

    // Dump writes a line for kinds that GetText refuses: the placeholder has its own name, and a
    // number that isn't a known kind is reported as invalid.
    for (auto [kind, name] :
         {std::pair{uint16_t(ITEM_PSEUDO), "Pseudo Item"}, std::pair{uint16_t(9), "Invalid!"}}) {
        ASSERT_TRUE(TestEnv::App().Log().Open(logPath, false));
        CToDoItem odd;
        odd.m_wType = kind;
        odd.Dump();
        EXPECT_EQ(LogLines().value(0), QStringLiteral("m_wType = ") + Utf8(name));
    }
}

// ---- Stored form ----

// One item with every field set; hand-encoded below field by field.
CToDoItem GoldenItem() {
    // The date values are made of distinct bytes, such as 0x11223344, so a swapped byte order or
    // two exchanged fields show up in the comparison.
    CToDoItem item;
    item.m_wType = ITEM_APPOINTMENT;
    item.m_DueDate = CTimeStamp(0x11223344);
    item.m_DueTime = CTimeInterval(36000);
    item.m_DoneDate = CTimeStamp(0);
    // Set to a nonzero value although no byte below stands for it: the overdue days aren't stored,
    // and reading gives 0 back.
    item.m_wOverdueDays = 5;
    item.m_Duration = CTimeInterval(5400);
    item.m_RemindDate = CTimeStamp(0x11223344);
    item.m_RemindTime = CTimeInterval(35100);
    item.m_fRemind = 1;
    item.m_fRemindByPage = 1;
    item.m_fRecurring = 1;
    item.m_RecurringLayout = 0x4254;
    item.m_StartRecurringDate = CTimeStamp(0x01020304);
    item.m_EndRecurringDate = CTimeStamp(0x05060708);
    item.m_CreationDateTime = CTimeStamp(0x0A0B0C0D);
    item.m_wChainID = 7;
    item.m_Status = 0x0033;
    item.m_wPriority = 3;
    item.m_szDescription = QStringLiteral("Tea");
    // The pager ID between these two addresses is left empty and takes up one zero length byte, so
    // an empty string still has its place in the layout.
    item.SetPagerAccess(QStringLiteral("5"));
    item.SetEmailTo(QStringLiteral("a@b"));
    // The accented letter is two bytes in UTF-8 but is stored as the single Windows-1252 byte
    // 0xE9, so the length in front of the word is 4.
    item.m_Keywords = {QStringLiteral("Home"), Utf8("Caf\u00e9")};
    return item;
}

// clang-format off
const QByteArray kGoldenBytes = Bytes({
    0x01, 0x00,             // type
    0x44, 0x33, 0x22, 0x11, // due date
    0xA0, 0x8C, 0x00, 0x00, // due time 36000
    0x00, 0x00, 0x00, 0x00, // done date
    0x18, 0x15, 0x00, 0x00, // duration 5400
    0x44, 0x33, 0x22, 0x11, // reminder date
    0x1C, 0x89, 0x00, 0x00, // reminder time 35100
    0x01, 0x00,             // remind
    0x01, 0x00,             // remind by page
    0x01, 0x00,             // recurring
    0x54, 0x42,             // rule word
    0x04, 0x03, 0x02, 0x01, // range start
    0x08, 0x07, 0x06, 0x05, // range end
    0x0D, 0x0C, 0x0B, 0x0A, // creation
    0x07, 0x00,             // chain number
    0x33, 0x00,             // status, all bits as held
    0x03, 0x00,             // priority
    0x03, 'T',  'e',  'a',  // description
    0x00,                   // details
    0x01, '5',              // pager access
    0x00,                   // pager id
    0x03, 'a',  '@',  'b',  // e-mail
    0x02, 0x00,             // keyword count
    0x04, 'H',  'o',  'm',  'e',  // keyword 1
    0x04, 'C',  'a',  'f',  0xE9, // keyword 2
});
// clang-format on

TEST_F(ToDoItemTest, StoredFormIsTheCurrentLayoutByteForByte) {
    EXPECT_EQ(Stored(GoldenItem()), kGoldenBytes);
    // The writer's version does not change the layout.
    CArchiveWriter old(20008);
    // Version 20008 is chosen because its own layout lacks many of these fields. The writer still
    // has to produce the current one.
    GoldenItem().Serialize(old);
    EXPECT_EQ(old.Data(), kGoldenBytes);
}

TEST_F(ToDoItemTest, ReadingTheGoldenBytesGivesEveryFieldBack) {
    CArchiveReader reader(kGoldenBytes, kCurrentDocVersion);
    CToDoItem back;
    back.Serialize(reader);
    // Reaching the end exactly proves that no field was skipped or read twice; the values alone
    // might not show it.
    EXPECT_TRUE(reader.AtEnd());
    CToDoItem expected = GoldenItem();
    // The expected item has to be changed in the same way as reading changes it, or the byte
    // comparison below would differ in the status word.
    expected.m_Status = STATUS_DONE; // 0x0033 keeps only Done
    EXPECT_EQ(back.m_Status, STATUS_DONE);
    EXPECT_EQ(back.m_wOverdueDays, 0);
    EXPECT_EQ(back.m_Keywords, expected.m_Keywords);
    EXPECT_EQ(back.EmailTo(), QStringLiteral("a@b"));
    EXPECT_EQ(Stored(back), Stored(expected));
}

// Complements the fixed bytes with values that strain the format: long text, characters without a
// Windows-1252 code, and the largest chain number. Each field is compared by itself first, so that
// a failure names the field.
TEST_F(ToDoItemTest, RoundTripKeepsEveryFieldIncludingTextOutsideWindows1252) {
    CToDoItem item = Appointment(Noon(2027, 1, 4), Hm(8, 15));
    item.m_DoneDate = Noon(2027, 1, 5);
    item.m_Duration = Hm(2, 0);
    item.SetReminder(1, 30);
    item.m_fRemindByPage = 1;
    item.m_fRecurring = 1;
    item.m_RecurringLayout = 0xE510;
    item.m_StartRecurringDate = Noon(2027, 1, 1);
    item.m_EndRecurringDate = Noon(2027, 12, 31);
    // The largest value that fits in the unsigned 16-bit field; handled as a signed number it
    // would come back as -1.
    item.m_wChainID = 65535;
    // These two bits are the ones that survive reading, so the status can be expected back
    // unchanged.
    item.m_Status = STATUS_UNDATED | STATUS_DONE;
    item.m_wPriority = 4;
    item.m_szDescription = Utf8("\u0412\u0441\u0442\u0440\u0435\u0447\u0430 \U0001F389");
    // 300 letters plus the 5 characters of the ending make 305, more than a single length byte can
    // hold, so the longer length encoding is used.
    item.m_szDetails = QString(300, u'n') + QStringLiteral("\r\nend");
    item.SetPagerAccess(QStringLiteral("0800"));
    // The euro sign has the Windows-1252 code 0x80 but the Unicode value U+20AC, so it would be
    // lost if the text were treated as Latin-1.
    item.SetPagerID(Utf8("\u20ac1"));
    item.SetEmailTo(QStringLiteral("me@example.org"));
    item.m_Keywords = {Utf8("\u65e5\u672c"), QStringLiteral("Work")};

    const QByteArray bytes = Stored(item);
    CArchiveReader reader(bytes, kCurrentDocVersion);
    CToDoItem back;
    back.Serialize(reader);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(back.m_wType, item.m_wType);
    EXPECT_EQ(back.m_DueDate, item.m_DueDate);
    EXPECT_EQ(back.m_DueTime, item.m_DueTime);
    EXPECT_EQ(back.m_DoneDate, item.m_DoneDate);
    EXPECT_EQ(back.m_Duration, item.m_Duration);
    EXPECT_EQ(back.m_RemindDate, item.m_RemindDate);
    EXPECT_EQ(back.m_RemindTime, item.m_RemindTime);
    EXPECT_EQ(back.m_fRemind, item.m_fRemind);
    EXPECT_EQ(back.m_fRemindByPage, item.m_fRemindByPage);
    EXPECT_EQ(back.m_fRecurring, item.m_fRecurring);
    EXPECT_EQ(back.m_RecurringLayout, item.m_RecurringLayout);
    EXPECT_EQ(back.m_StartRecurringDate, item.m_StartRecurringDate);
    EXPECT_EQ(back.m_EndRecurringDate, item.m_EndRecurringDate);
    EXPECT_EQ(back.m_CreationDateTime, item.m_CreationDateTime);
    EXPECT_EQ(back.m_wChainID, item.m_wChainID);
    EXPECT_EQ(back.m_Status, item.m_Status);
    EXPECT_EQ(back.m_wPriority, item.m_wPriority);
    EXPECT_EQ(back.m_szDescription, item.m_szDescription);
    EXPECT_EQ(back.m_szDetails, item.m_szDetails);
    EXPECT_EQ(back.PagerAccess(), item.PagerAccess());
    EXPECT_EQ(back.PagerID(), item.PagerID());
    EXPECT_EQ(back.EmailTo(), item.EmailTo());
    EXPECT_EQ(back.m_Keywords, item.m_Keywords);
    // Writing the item again must give the same bytes, which also covers any stored detail that
    // the comparisons above leave out.
    EXPECT_EQ(Stored(back), bytes);
}

TEST_F(ToDoItemTest, ReadingKeepsOnlyUndatedAndDone) {
    // The kept value is the stored one masked with 0x0018, Undated plus Done: 0x0033 gives 0x0010,
    // and 0x0023 gives 0. The remaining bits don't come back from a file.
    for (auto [stored, kept] : {std::pair{0x0033, 0x0010}, std::pair{0x0008, 0x0008},
                                std::pair{0xFFFF, 0x0018}, std::pair{0x0023, 0x0000}}) {
        QByteArray bytes = kGoldenBytes;
        // The fields in front of the status add up to 48 bytes, so the word sits at offsets 48 and
        // 49, low byte first. A change to the layout before it moves these offsets.
        bytes[48] = static_cast<char>(stored & 0xFF);
        bytes[49] = static_cast<char>(stored >> 8);
        CArchiveReader reader(bytes, kCurrentDocVersion);
        CToDoItem back;
        back.Serialize(reader);
        EXPECT_EQ(back.m_Status, kept) << stored;
    }
}

// The stored form of `s` in the layout of version `v`, written from the table of that layout.
// Retired fields hold 0xEE bytes; `oldLead` is the one reminder field before 20009.
QByteArray StoredAt(uint32_t v, const CToDoItem& s, int32_t oldLead) {
    CArchiveWriter w(v);
    w.WriteU16(s.m_wType);
    w.WriteTime(s.m_DueDate);
    if (v >= 20010)
        w.WriteTime(s.m_DueTime);
    w.WriteTime(s.m_DoneDate);
    // The filler has to be skipped on reading. If it were taken for data, or not skipped, the
    // fields behind it would be shifted and the comparisons would fail.
    if (v < 20014)
        w.WriteU32(0xEEEEEEEE);
    w.WriteTime(s.m_Duration);
    if (v >= 20009) {
        w.WriteTime(s.m_RemindDate);
        if (v >= 20011)
            w.WriteTime(s.m_RemindTime);
        w.WriteI16(s.m_fRemind);
        if (v >= 20024)
            w.WriteI16(s.m_fRemindByPage);
    } else {
        // Before 20009 a 32-bit lead and one retired value stand in place of the reminder date and
        // flag. No reminder flag is stored, so the reader has to derive it from the lead.
        w.WriteI32(oldLead);
        w.WriteU32(0xEEEEEEEE);
    }
    w.WriteI16(s.m_fRecurring);
    if (v >= 20009) {
        w.WriteU16(s.m_RecurringLayout);
        w.WriteTime(s.m_StartRecurringDate);
        w.WriteTime(s.m_EndRecurringDate);
        w.WriteTime(s.m_CreationDateTime);
        w.WriteU16(s.m_wChainID);
    }
    w.WriteI16(s.m_Status);
    w.WriteU16(s.m_wPriority);
    w.WriteString(s.m_szDescription);
    w.WriteString(s.m_szDetails);
    // The addresses came one version after the keywords but are written in front of them, so a
    // reader has to test 20026 before 20025.
    if (v >= 20026) {
        w.WriteString(s.PagerAccess());
        w.WriteString(s.PagerID());
        w.WriteString(s.EmailTo());
    }
    if (v >= 20025) {
        w.WriteCount(static_cast<uint32_t>(s.m_Keywords.size()));
        for (const QString& k : s.m_Keywords)
            w.WriteString(k);
    }
    return w.TakeData();
}

TEST_F(ToDoItemTest, ReadingEveryLayoutVersion) {
    CToDoItem s;
    s.m_wType = ITEM_TODO;
    // The time inside the date, 9:00, differs from the separate due time, 14:00, and the same goes
    // for 8:20 and 7:05 in the reminder. The result thus shows which of the two sources the reader
    // used.
    s.m_DueDate = At(2026, 12, 20, 9, 0); // before 20010 the date carried the time
    s.m_DueTime = Hm(14, 0);
    s.m_DoneDate = Noon(2026, 12, 1);
    s.m_Duration = Hm(0, 45);
    s.m_RemindDate = At(2026, 12, 19, 8, 20);
    s.m_RemindTime = Hm(7, 5);
    s.m_fRemind = 1;
    s.m_fRemindByPage = 1;
    s.m_fRecurring = 1;
    s.m_RecurringLayout = 0x0060;
    s.m_StartRecurringDate = Noon(2026, 12, 2);
    s.m_EndRecurringDate = Noon(2026, 12, 30);
    s.m_CreationDateTime = CTimeStamp(123456789);
    s.m_wChainID = 4;
    s.m_Status = STATUS_DONE | STATUS_OVERDUE;
    s.m_wPriority = 2;
    s.m_szDescription = QStringLiteral("Old one");
    s.m_szDetails = QStringLiteral("notes");
    s.SetPagerAccess(QStringLiteral("1"));
    s.SetPagerID(QStringLiteral("2"));
    s.SetEmailTo(QStringLiteral("3"));
    s.m_Keywords = {QStringLiteral("K")};
    // Fields that an old layout doesn't contain keep what the constructor gave them. For the
    // creation moment that is one hour after the fixture's 10:00.
    const CTimeStamp constructed = At(2026, 12, 18, 11, 0); // a new item's identity now

    // The list holds the first version of each layout change and, for most, the version just
    // before it, so a comparison that is off by one fails. 30003 stands for versions well past the
    // last change.
    for (uint32_t v : {20007u, 20008u, 20009u, 20010u, 20011u, 20013u, 20014u, 20023u, 20024u,
                       20025u, 20026u, 30003u}) {
        // Read into a new item and by the reading constructor: the same fields either way.
        CArchiveReader intoNew(StoredAt(v, s, 2), v), byConstructor(StoredAt(v, s, 2), v);
        CToDoItem made;
        made.Serialize(intoNew);
        const CToDoItem read(byConstructor);
        // Checked for each version: a field read in the wrong layout would leave bytes over or run
        // out of them.
        EXPECT_TRUE(intoNew.AtEnd()) << v;
        EXPECT_TRUE(byConstructor.AtEnd()) << v;
        const CToDoItem* const both[] = {&made, &read};
        for (const CToDoItem* r : both) {
            // The stored date is kept as it is, with its 9:00, in each version. Callers that need
            // the plain day have to go through GetNoonDate.
            EXPECT_EQ(r->m_DueDate, s.m_DueDate) << v;
            // Before 20010 there is no due time to read, so it is taken from the time of day
            // inside the date.
            EXPECT_EQ(r->m_DueTime, v >= 20010 ? Hm(14, 0) : Hm(9, 0)) << v;
            EXPECT_EQ(r->m_DoneDate, s.m_DoneDate) << v;
            EXPECT_EQ(r->m_Duration, s.m_Duration) << v;
            if (v >= 20009) {
                EXPECT_EQ(r->m_RemindDate, s.m_RemindDate) << v;
                EXPECT_EQ(r->m_RemindTime, v >= 20011 ? Hm(7, 5) : Hm(8, 20)) << v;
            } else { // the old lead of 2 days
                EXPECT_EQ(r->m_RemindDate, Noon(2026, 12, 18)) << v;
                EXPECT_EQ(r->m_RemindTime, Hm(12, 0)) << v;
            }
            EXPECT_EQ(r->m_fRemind, 1) << v;
            EXPECT_EQ(r->m_fRemindByPage, v >= 20024 ? 1 : 0) << v;
            EXPECT_EQ(r->m_fRecurring, 1) << v;
            const bool ruled = v >= 20009;
            // Layouts before 20009 have the recurring flag but no rule, so an item read from them
            // is marked recurring with a rule word of 0.
            EXPECT_EQ(r->m_RecurringLayout, ruled ? 0x0060 : 0) << v;
            EXPECT_EQ(r->m_StartRecurringDate, ruled ? s.m_StartRecurringDate : CTimeStamp(0)) << v;
            EXPECT_EQ(r->m_EndRecurringDate, ruled ? s.m_EndRecurringDate : CTimeStamp(0)) << v;
            EXPECT_EQ(r->m_CreationDateTime, ruled ? s.m_CreationDateTime : constructed) << v;
            EXPECT_EQ(r->m_wChainID, ruled ? 4 : 0) << v;
            // Overdue was stored along with Done but is dropped on reading.
            EXPECT_EQ(r->m_Status, STATUS_DONE) << v;
            EXPECT_EQ(r->m_wPriority, 2) << v;
            EXPECT_EQ(r->m_szDescription, s.m_szDescription) << v;
            EXPECT_EQ(r->m_szDetails, s.m_szDetails) << v;
            EXPECT_EQ(r->PagerAccess(), v >= 20026 ? QStringLiteral("1") : QString()) << v;
            EXPECT_EQ(r->EmailTo(), v >= 20026 ? QStringLiteral("3") : QString()) << v;
            EXPECT_EQ(r->m_Keywords, v >= 20025 ? s.m_Keywords : QStringList()) << v;
        }
    }
}

TEST_F(ToDoItemTest, OldReminderLeadBecomesAMoment) {
    struct Case {
        const char* name;
        uint16_t type;
        CTimeStamp storedDue; // date with its time of day, as files before 20010 kept it
        int32_t lead;
        int remind;
        CTimeStamp remindDate;
        CTimeInterval remindTime;
    };
    // The lead is taken off the time of day without changing the day: 00:10 less 15 minutes is -5
    // minutes, kept as -300 seconds on the same date. SetReminder would move such a moment to the
    // day before, so code that uses m_RemindTime has to allow for negative values. A lead of 0
    // means off and gives 0, not -1, so the preference defaults don't apply later.
    const Case cases[] = {
        {"ToDo, 2 days", ITEM_TODO, At(2026, 12, 20, 9, 0), 2, 1, Noon(2026, 12, 18), Hm(12, 0)},
        {"Reminder, 1 day", ITEM_REMINDER, At(2026, 12, 20, 18, 0), 1, 1, Noon(2026, 12, 19),
         Hm(12, 0)},
        {"Appointment, 15 minutes", ITEM_APPOINTMENT, At(2026, 12, 20, 9, 0), 15, 1,
         Noon(2026, 12, 20), Hm(8, 45)},
        {"Application before midnight", ITEM_APPLICATION, At(2026, 12, 20, 0, 10), 15, 1,
         Noon(2026, 12, 20), CTimeInterval(-300)},
        {"no lead", ITEM_APPOINTMENT, At(2026, 12, 20, 9, 0), 0, 0, CTimeStamp(0),
         CTimeInterval(0)},
    };
    for (const Case& c : cases) {
        CToDoItem s;
        s.m_wType = c.type;
        s.m_DueDate = c.storedDue;
        // 20008 is the last version that stores a lead, since from 20009 on the reminder is held
        // as a date.
        CArchiveReader reader(StoredAt(20008, s, c.lead), 20008);
        CToDoItem r;
        r.Serialize(reader);
        EXPECT_EQ(r.m_fRemind, c.remind) << c.name;
        EXPECT_EQ(r.m_RemindDate, c.remindDate) << c.name;
        EXPECT_EQ(r.m_RemindTime, c.remindTime) << c.name;
    }
}

TEST_F(ToDoItemTest, DamagedStoredFormFailsWithEndOfFile) {
    // Expects one particular error. Any other exception, such as a failed allocation for an absurd
    // length, isn't caught here and fails the test.
    auto expectEndOfFile = [](const QByteArray& bytes, const char* what, qsizetype n) {
        CArchiveReader reader(bytes, kCurrentDocVersion);
        CToDoItem back;
        try {
            back.Serialize(reader);
            // Reports the failure without ending the test, so the remaining cuts are still tried.
            ADD_FAILURE() << what << " " << n << ": no error";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << what << " " << n;
        }
    };
    // Tries each possible length short of the full one, including no bytes at all, so the data
    // ends inside and between all the fields in turn.
    for (qsizetype cut = 0; cut < kGoldenBytes.size(); ++cut)
        expectEndOfFile(kGoldenBytes.left(cut), "cut at", cut);

    // The count takes 2 bytes and the two keywords 5 each, a length byte plus four letters, which
    // makes 12 from the end. The assertion below guards this sum against changes to the sample
    // bytes.
    const qsizetype countAt = kGoldenBytes.size() - 12; // the keyword count
    ASSERT_EQ(kGoldenBytes.mid(countAt, 3), Bytes({0x02, 0x00, 0x04}));
    // The two count bytes are replaced by the long form: 0xFFFF as the mark, then 0x7FFFFFFF in
    // four bytes, low byte first. The reader must run into the end of the data instead of
    // believing the number.
    QByteArray hugeCount = kGoldenBytes.left(countAt) +
                           Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}) +
                           kGoldenBytes.mid(countAt + 2);
    expectEndOfFile(hugeCount, "keyword count", 0x7FFFFFFF);

    // The status ends at offset 50 and the priority takes two bytes, so the length byte of the
    // description is at 52.
    const qsizetype descriptionAt = 52;
    ASSERT_EQ(kGoldenBytes.mid(descriptionAt, 2), Bytes({0x03, 'T'}));
    // Text lengths grow in steps: 0xFF, then 0xFFFF, then four bytes, here 0x7FFFFFFF. Seven bytes
    // therefore take the place of the single length byte.
    QByteArray hugeText = kGoldenBytes.left(descriptionAt) +
                          Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}) +
                          kGoldenBytes.mid(descriptionAt + 1);
    expectEndOfFile(hugeText, "description length", 0x7FFFFFFF);
}

// ---- Reminder window ----

class FakeWindow : public CReminderWindow {
public:
    // Holds a reference to a counter that has to outlive the window; in these tests it belongs to
    // the fixture's user interface object.
    explicit FakeWindow(int& destroyed) : m_destroyed(destroyed) {}
    // The window owns itself and is freed here, so it has to be created with new, and its pointer
    // is invalid after this call. The count goes up before the deletion because m_destroyed is a
    // member.
    void DestroyWindow() override {
        ++m_destroyed;
        delete this;
    }

private:
    int& m_destroyed;
};

class WindowUserInterface : public CRecordingUserInterface {
public:
    // Records the call and hands back a new window, which is freed through DestroyWindow and not
    // by this class. The list may be null.
    CReminderWindow* OpenReminderWindow(CToDoItem& item, CToDoDoc* list) override {
        opened.push_back({&item, list});
        return new FakeWindow(destroyed);
    }
    std::vector<std::pair<CToDoItem*, CToDoDoc*>> opened;
    int destroyed = 0;
};

class ReminderWindowTest : public ToDoItemTest {
protected:
    // The base fixture goes first so that it saves the preferences before the limit is changed;
    // its TearDown then restores the limit too. The count of open windows lives in the application
    // and is reset so that each test starts from 0.
    void SetUp() override {
        ToDoItemTest::SetUp();
        TestEnv::App().SetUserInterface(&ui);
        TestEnv::App().m_nReminderWindows = 0;
        prefs().ReminderLimit = 2;
    }
    // The application must stop pointing to ui before that member is destroyed, so the shared
    // interface is put back first. Items made in a test body are gone by then and have closed
    // their windows.
    void TearDown() override {
        TestEnv::App().SetUserInterface(&TestEnv::UI());
        TestEnv::App().m_nReminderWindows = 0;
        ToDoItemTest::TearDown();
    }
    unsigned Count() const { return TestEnv::App().m_nReminderWindows; }
    WindowUserInterface ui;
};

TEST_F(ReminderWindowTest, PopupOpensOneWindowPerItemAndAcknowledgeClosesIt) {
    CToDoDoc list;
    list.SetTitle(QStringLiteral("Home"));
    CToDoItem item;
    // Percent signs again, because the description goes into the log lines checked below.
    item.m_szDescription = QStringLiteral("Pay 100% %s");
    EXPECT_TRUE(item.PopupReminder(&list));
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0].first, &item);
    EXPECT_EQ(ui.opened[0].second, &list);
    EXPECT_NE(item.m_pReminderWnd, nullptr);
    EXPECT_EQ(Count(), 1u);
    // With a window already open the answer is false, and the call opens nothing, counts nothing
    // and adds no line to the log.
    EXPECT_FALSE(item.PopupReminder(&list)); // already open
    EXPECT_EQ(ui.opened.size(), 1u);

    item.AcknowledgeReminder(false);
    EXPECT_EQ(ui.destroyed, 1);
    EXPECT_EQ(item.m_pReminderWnd, nullptr);
    EXPECT_EQ(Count(), 0u);
    item.AcknowledgeReminder(false); // nothing open: nothing happens
    EXPECT_EQ(ui.destroyed, 1);
    // The number in brackets is the item's creation moment in seconds since 1970: 11:00 in Berlin
    // on 18 December 2026 is 10:00 UTC, 1797588000. The second acknowledgement found no window and
    // left no line.
    EXPECT_EQ(LogLines(),
              (QStringList{QStringLiteral("PopupReminder - (1797588000) Pay 100% %s"),
                           QStringLiteral("AcknowledgeReminder - (1797588000) Pay 100% %s")}));
    EXPECT_EQ(ReminderWindowCaption(&list), QStringLiteral("Kalvory Reminder - [Home]"));
}

TEST_F(ReminderWindowTest, AcknowledgeMarksTheListModifiedAndRefreshKeepsTheItemCurrent) {
    CToDoDoc list;
    auto owned = std::make_unique<CToDoItem>();
    // The raw pointer is taken before the move; afterwards the list owns the item and owned is
    // empty.
    CToDoItem* item = owned.get();
    list.AddItem(std::move(owned), false);
    auto other = std::make_unique<CToDoItem>();
    CToDoItem* second = other.get();
    list.AddItem(std::move(other), true);
    // False runs first, while the second item is still the current one. After the run with true
    // the first item is current, so in the other order the check for second would fail.
    for (bool refresh : {false, true}) {
        // Cleared in each round so that the flag checked below comes from this round's reminder
        // and not from adding items.
        list.SetModifiedFlag(false);
        ASSERT_TRUE(item->PopupReminder(&list));
        item->AcknowledgeReminder(refresh);
        EXPECT_TRUE(list.IsModified()) << refresh;
        EXPECT_EQ(list.GetCurrentItem(), refresh ? item : second) << refresh;
    }
}

TEST_F(ReminderWindowTest, DestroyingTheItemClosesItsWindow) {
    {
        CToDoItem item;
        // A reminder can be shown without a list; the null pointer is passed on to the interface.
        ASSERT_TRUE(item.PopupReminder(nullptr));
        EXPECT_EQ(Count(), 1u);
    }
    // Leaving the scope runs the item's destructor, which must close the window and lower the
    // count; otherwise the window would refer to an item that no longer exists.
    EXPECT_EQ(ui.destroyed, 1);
    EXPECT_EQ(Count(), 0u);
}

TEST_F(ReminderWindowTest, AtTheLimitTheMessageIsShownOnceAndTheCountStaysTheWindowsOpen) {
    CToDoItem a, b, c, d;
    EXPECT_TRUE(a.PopupReminder(nullptr));
    EXPECT_TRUE(b.PopupReminder(nullptr));
    EXPECT_EQ(Count(), 2u);
    // True doesn't mean that a window is open: at the limit the call also answers true, and only
    // m_pReminderWnd shows the difference.
    EXPECT_TRUE(c.PopupReminder(nullptr)); // the limit kept it closed
    EXPECT_EQ(c.m_pReminderWnd, nullptr);
    EXPECT_EQ(Count(), 2u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Kalvory will only display 2 Reminders at once. "
                                                  "Please close some to free up resources."));
    EXPECT_EQ(ui.messages[0].style, unsigned(MB_OK));
    // Further attempts at the limit stay silent, also for another item, so that a row of due
    // reminders doesn't produce a row of message boxes.
    EXPECT_TRUE(c.PopupReminder(nullptr)); // the next attempt: no second message
    EXPECT_TRUE(d.PopupReminder(nullptr));
    EXPECT_EQ(ui.messages.size(), 1u);

    a.AcknowledgeReminder(false);
    EXPECT_EQ(Count(), 1u);
    EXPECT_TRUE(c.PopupReminder(nullptr)); // room again: the full limit can open
    EXPECT_NE(c.m_pReminderWnd, nullptr);
    EXPECT_EQ(Count(), 2u);
    // A place was freed and taken again in between, so reaching the limit now counts as a new
    // occasion and brings a second message.
    EXPECT_TRUE(d.PopupReminder(nullptr)); // the limit reached anew: told again
    EXPECT_EQ(ui.messages.size(), 2u);

    b.AcknowledgeReminder(false);
    c.AcknowledgeReminder(false);
    EXPECT_EQ(Count(), 0u);
    // The three windows are those of a, b and c. The attempts turned down at the limit never
    // reached the interface.
    EXPECT_EQ(ui.opened.size(), 3u);
}

TEST_F(ReminderWindowTest, WithoutWindowsNothingIsCounted) {
    TestEnv::App().SetUserInterface(&TestEnv::UI()); // headless: no window can be shown
    CToDoItem item;
    // When the interface supplies no window the answer is still true, but the pointer stays null,
    // the count stays 0 and nothing is logged. Counting it would use up the limit with windows
    // that nobody can close.
    EXPECT_TRUE(item.PopupReminder(nullptr));
    EXPECT_EQ(item.m_pReminderWnd, nullptr);
    EXPECT_EQ(Count(), 0u);
    EXPECT_TRUE(LogLines().isEmpty());
}

} // namespace
