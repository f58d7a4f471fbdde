/*
 * Checks the functions that stand between the raw texts of the preference pages and a CPreferences
 * object. Small helpers are tested first: reading and stepping numbers, judging and ordering
 * keywords, naming ports and baud rates. The Apply functions are then run on a filled fields
 * struct, and the CPreferences object is inspected for what they stored and what they left alone.
 * No test touches a window or a settings file, and each builds its own objects, so their order
 * does not matter.
 */
#include "settings/preferences.h"
#include "settings/preferencesedit.h"

#include <gtest/gtest.h>

namespace {

using namespace PreferencesEdit;

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// Typed text is brought into the range before a step is taken. "45" stepped down gives 30, because
// it first becomes 31; stepping the raw 45 would give 44 and end at 31. Likewise "0" stepped up
// gives 2, not 1. Text that is no number, or is negative, counts as the lower limit.
TEST(PreferencesEditTest, NumbersAreHeldToTheirFieldsLimits) {
    struct Case {
        const char* name;
        const char* text;
        Range range;
        unsigned read;
        unsigned up;
        unsigned down;
    };
    const Case cases[] = {
        {"days inside", "7", kDaysDisplayed, 7, 8, 6},
        {"days at the top", "31", kDaysDisplayed, 31, 31, 30},
        {"days typed above", "45", kDaysDisplayed, 31, 31, 30},
        {"days at the bottom", "1", kDaysDisplayed, 1, 2, 1},
        {"days typed 0", "0", kDaysDisplayed, 1, 2, 1},
        {"days unreadable", "seven", kDaysDisplayed, 1, 2, 1},
        {"days negative", "-3", kDaysDisplayed, 1, 2, 1},
        {"days with blanks", " 12 ", kDaysDisplayed, 12, 13, 11},
        {"purge days above", "9999999999999999999999", kAutoPurgeDays, 365, 365, 364},
        {"lead 0 stays", "0", kRemindLead, 0, 1, 0},
        {"lead above", "400", kRemindLead, 365, 365, 364},
        {"message size 0", "0", kMaxMsgSize, 1, 2, 1},
        {"message size empty", "", kMaxMsgSize, 1, 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadNumber(Q(c.text), c.range), c.read) << c.name;
        EXPECT_EQ(StepNumber(Q(c.text), true, c.range), c.up) << c.name;
        EXPECT_EQ(StepNumber(Q(c.text), false, c.range), c.down) << c.name;
    }
}

// The match runs one way and ignores case: a word is taken when some listed keyword begins with
// it. "Work" is refused because of "Workshop", while "Homework" passes although "Home" begins it,
// and "Shop" passes because it stands inside "Workshop", not at its start.
TEST(PreferencesEditTest, KeywordsBeginningWithTheWordRefuseIt) {
    const QStringList list{Q("Home"), Q("Workshop")};
    struct Case {
        const char* word;
        KeywordCheck check;
    };
    const Case cases[] = {
        {"home", KeywordCheck::Taken},
        {"HOME", KeywordCheck::Taken},
        {"Work", KeywordCheck::Taken},
        {"w", KeywordCheck::Taken},
        {"Homework", KeywordCheck::Accepted},
        {"Shop", KeywordCheck::Accepted},
        {"", KeywordCheck::Empty},
        {"two\nlines", KeywordCheck::BadCharacter},
        {"cr\r", KeywordCheck::BadCharacter},
        {"tab\there", KeywordCheck::BadCharacter},
        {"Zürich", KeywordCheck::Accepted},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckKeyword(list, Q(c.word)), c.check) << c.word;
    // Half of a character pair cannot be written to the keyword file.
    EXPECT_EQ(CheckKeyword(list, QString(QChar(0xD83D))), KeywordCheck::BadCharacter);
    // A low surrogate with no high one before it is refused as well, even when an ordinary letter
    // follows.
    EXPECT_EQ(CheckKeyword(list, QString(QChar(0xDE00)) + u'x'), KeywordCheck::BadCharacter);
    // These four UTF-8 bytes become a surrogate pair in the QString, so a complete pair must pass
    // where each half alone fails.
    EXPECT_EQ(CheckKeyword(list, QString::fromUtf8("smile \xF0\x9F\x98\x80")),
              KeywordCheck::Accepted);
    // U+2028 breaks a line without being an ASCII control character, so a check for codes below 32
    // would miss it.
    EXPECT_EQ(CheckKeyword(list, QString(QChar::LineSeparator)), KeywordCheck::BadCharacter);
}

TEST(PreferencesEditTest, KeywordsKeepACaseBlindOrder) {
    // The empty keyword is dropped, leaving four. Plain code order would put the capitals first:
    // Bank, Home, apple, work.
    const QStringList sorted = SortedKeywords({Q("work"), Q(""), Q("Home"), Q("apple"), Q("Bank")});
    EXPECT_EQ(sorted, (QStringList{Q("apple"), Q("Bank"), Q("Home"), Q("work")}));
    // The position is an index into the sorted list: "car" goes after apple and Bank, so 2. A word
    // beyond the last one gets the list's size, 4.
    EXPECT_EQ(KeywordInsertPosition(sorted, Q("car")), 2);
    EXPECT_EQ(KeywordInsertPosition(sorted, Q("Aardvark")), 0);
    EXPECT_EQ(KeywordInsertPosition(sorted, Q("zoo")), 4);
}

TEST(PreferencesEditTest, PortsAreTheEightThenThePresentDevices) {
    // ttyS0 is already among the eight fixed ports and the empty name is dropped, so four devices
    // add two entries: 8 + 2 = 10. The added ones keep the order given.
    const QStringList ports =
        PortList({Q("/dev/ttyS0"), Q("/dev/ttyUSB0"), Q("/dev/ttyACM0"), Q("")});
    ASSERT_EQ(ports.size(), 10);
    EXPECT_EQ(ports[0], Q("/dev/ttyS0"));
    EXPECT_EQ(ports[7], Q("/dev/ttyS7"));
    EXPECT_EQ(ports[8], Q("/dev/ttyUSB0"));
    EXPECT_EQ(ports[9], Q("/dev/ttyACM0"));

    struct Case {
        const char* typed;
        const char* device;
    };
    // COM1 to COM8 map to the port one lower, so com8 becomes ttyS7. COM9 lies outside that span
    // and is treated like any bare name, which gets /dev/ in front.
    const Case cases[] = {
        {"", ""},
        {"  ", ""},
        {"COM1", "/dev/ttyS0"},
        {"com8", "/dev/ttyS7"},
        {"COM9", "/dev/COM9"},
        {"ttyUSB1", "/dev/ttyUSB1"},
        {" /dev/ttyACM0 ", "/dev/ttyACM0"},
        {"/dev/serial/by-id/usb-modem", "/dev/serial/by-id/usb-modem"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortFromText(Q(c.typed)), Q(c.device)) << c.typed;
}

TEST(PreferencesEditTest, BaudRatesOutsideTheListShowAndSaveAs1200) {
    for (int rate : {300, 1200, 2400, 9600})
        EXPECT_EQ(ShownBaudRate(rate), rate);
    for (int rate : {4800, 0, -1, 19200})
        EXPECT_EQ(ShownBaudRate(rate), 1200) << rate;

    CPreferences prefs;
    prefs.BaudRate = 4800;
    PagerFields fields;
    // With no list entry chosen, the unlisted 4800 is not kept but replaced by 1200.
    fields.baudIndex = -1;
    ApplyPagerPage(prefs, fields);
    EXPECT_EQ(prefs.BaudRate, 1200);
    fields.baudIndex = 3;
    ApplyPagerPage(prefs, fields);
    EXPECT_EQ(prefs.BaudRate, 9600);
}

TEST(PreferencesEditTest, PagerPageEndsWithThePagerRule) {
    struct Case {
        const char* name;
        bool requested;
        const char* port;
        const char* access;
        const char* pager;
        int enabled;
        int comPort;
    };
    const Case cases[] = {
        {"all given", true, "/dev/ttyS1", "555", "42", 1, 2},
        {"no port", true, "", "555", "42", 0, 0},
        {"no access number", true, "/dev/ttyS1", "", "42", 0, 2},
        {"no pager id", true, "/dev/ttyS1", "555", "", 0, 2},
        {"not asked for", false, "/dev/ttyS1", "555", "42", 0, 2},
        {"a USB modem", true, "/dev/ttyUSB0", "555", "42", 1, 1},
    };
    // Enabled needs the request and all three texts. A refusal still stores the port: "no pager
    // id" ends with ComPort 2, from ttyS1. A device outside the ttyS ports gets ComPort 1.
    for (const Case& c : cases) {
        CPreferences prefs;
        PagerFields fields;
        fields.requested = c.requested;
        fields.port = Q(c.port);
        fields.accessNumber = Q(c.access);
        fields.pagerNumber = Q(c.pager);
        fields.maxMsgSize = Q("120");
        ApplyPagerPage(prefs, fields);
        EXPECT_EQ(prefs.Enabled, c.enabled) << c.name;
        EXPECT_EQ(prefs.ComPort, c.comPort) << c.name;
        EXPECT_EQ(prefs.MaxMsgSize, 120) << c.name;
    }
}

TEST(PreferencesEditTest, ThePortShownIsTheChosenDevice) {
    struct Case {
        int comPort;
        const char* device;
        const char* shown;
    };
    // ComPort 0 means no port, even when a device is stored. Otherwise the stored device wins over
    // the number, so 12 with ttyUSB0 shows ttyUSB0. Without a device, 1 to 8 name ttyS0 to ttyS7
    // and 9 shows nothing.
    const Case cases[] = {
        {0, "", ""},
        {1, "", "/dev/ttyS0"},
        {8, "", "/dev/ttyS7"},
        {9, "", ""},
        {3, "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {12, "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {0, "/dev/ttyUSB0", ""},
    };
    for (const Case& c : cases) {
        CPreferences prefs;
        prefs.ComPort = c.comPort;
        prefs.ComDevice = Q(c.device);
        EXPECT_EQ(ShownPort(prefs), Q(c.shown)) << c.comPort << " " << c.device;
    }
}

TEST(PreferencesEditTest, GeneralPageTellsOfChangesThatWaitForARestart) {
    CPreferences prefs;
    prefs.BubbleDetailsFlag = 1;
    EXPECT_TRUE(BubbleSettingChanges(prefs, false));
    EXPECT_FALSE(BubbleSettingChanges(prefs, true));
    // Any value other than 0 counts as on, so 7 against a ticked box is no change.
    prefs.BubbleDetailsFlag = 7;
    EXPECT_FALSE(BubbleSettingChanges(prefs, true));

    prefs.EMailEnabled = 0;
    EXPECT_TRUE(MailSwitchChanges(prefs, Q("me@example.org")));
    // An address of blanks only counts as none, which agrees with mail being off.
    EXPECT_FALSE(MailSwitchChanges(prefs, Q("  ")));
    prefs.EMailEnabled = 1;
    EXPECT_TRUE(MailSwitchChanges(prefs, Q("")));

    // Filled by position: days shown, purge switch, purge days, bubble switch, address. The
    // numbers 40 and 0 lie outside their ranges and end as 31 and 1.
    GeneralFields fields{Q("40"), true, Q("0"), false, Q(" me@example.org ")};
    ApplyGeneralPage(prefs, fields);
    EXPECT_EQ(prefs.DaysDisplayed, 31);
    EXPECT_EQ(prefs.AutoPurgeFlag, 1);
    EXPECT_EQ(prefs.AutoPurgeDays, 1);
    EXPECT_EQ(prefs.BubbleDetailsFlag, 0);
    EXPECT_EQ(prefs.EMailAddress, Q("me@example.org"));
    EXPECT_EQ(prefs.EMailEnabled, 1); // as loaded
}

TEST(PreferencesEditTest, ItemDefaultsPageWritesItsKindOnly) {
    CPreferences prefs;
    prefs.DefaultToDoPriority = 2;
    ItemDefaultsFields fields{1, 4, true, Q("500"), Q("/tmp/bell.wav")};
    ApplyItemDefaultsPage(prefs, fields);
    EXPECT_EQ(prefs.DefaultToDoPriority, 2); // not the ToDo page
    EXPECT_EQ(prefs.DefaultAppointmentRemindFlag, 1);
    EXPECT_EQ(prefs.DefaultAppointmentRemindLead, 365);
    EXPECT_EQ(prefs.AppointmentSound, Q("/tmp/bell.wav"));
    EXPECT_EQ(prefs.DefaultToDoRemindLead, 0);

    // The lead of 3 is stored although the reminder is off.
    fields = {0, 4, false, Q("3"), Q("ToDo.WAV")};
    ApplyItemDefaultsPage(prefs, fields);
    EXPECT_EQ(prefs.DefaultToDoPriority, 4);
    EXPECT_EQ(prefs.DefaultToDoRemindFlag, 0);
    EXPECT_EQ(prefs.DefaultToDoRemindLead, 3);
}

} // namespace
