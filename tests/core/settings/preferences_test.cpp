/*
 * Checks how CPreferences moves between its fields and an ini file, and the rules applied on the
 * way: values that are limited or derived at load, keys that are read but not written, and keys
 * that are written only while they differ from a default. The fixture gives a test its own path
 * and a CProfileFile on it. A typical test writes raw bytes, loads a record, changes fields,
 * saves, and then compares the bytes or reads a key back through the same CProfileFile. The last
 * tests use the application object of TestEnv instead and put its state back before they end.
 */
#include "settings/preferences.h"
#include "settings/profilefile.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <variant>

namespace {

// Literals in the case tables are taken as UTF-8.
QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// A file that cannot be opened reads as empty, so a comparison with expected text also proves that
// the file exists.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every test works on its own settings file.
class PreferencesTest : public ::testing::Test {
protected:
    // The path contains the name of the running test, which keeps the tests apart within one
    // TempDir. The folder is not created here: WriteFile makes it, and so does the first Save.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = TestEnv::TempDir() + QStringLiteral("/preferences/") +
               QString::fromLatin1(info->name()) + QStringLiteral("/kalvory3.ini");
        // A file left from an earlier run would otherwise supply values to the tests that start
        // without one.
        QFile::remove(path);
        settings = CProfileFile(path);
    }
    // Returns void because ASSERT_TRUE needs that. A failed open leaves only this helper, so the
    // caller goes on with the failure recorded. The data is on disk once f goes out of scope and
    // closes.
    void WriteFile(const QByteArray& data) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    // Loads a record from `data`.
    CPreferences LoadFrom(const QByteArray& data) {
        // The record is a fresh one for each call, so nothing carries over from one table case to
        // the next.
        WriteFile(data);
        CPreferences prefs;
        prefs.Load(settings);
        return prefs;
    }
    QString path;
    // SetUp replaces this object as soon as the path is known, before the test body runs.
    CProfileFile settings{QString()};
};

// With no file, Load fills in the defaults and Save writes them out, creating the file.
TEST_F(PreferencesTest, SaveWithoutAFileWritesTheDefaults) {
    CPreferences prefs;
    prefs.Load(settings);
    // The limit gets its default of 10 but has no line in the text below, because Save does not
    // write it. EMailEnabled has no key either: it follows from the address, which is empty here.
    EXPECT_EQ(prefs.ReminderLimit, 10);
    EXPECT_EQ(prefs.EMailEnabled, 0);
    prefs.Save(settings);
    // Comparing the whole file also fixes the order of sections and keys and the blank line
    // between sections. Keys that are left out at their defaults, such as ComDevice or those of
    // [Desktop Preferences], must not show up.
    EXPECT_EQ(ReadAll(path), QByteArray("[General Preferences]\n"
                                        "DaysDisplayed=7\n"
                                        "AutoPurgeFlag=0\n"
                                        "AutoPurgeDays=60\n"
                                        "BubbleDetailsFlag=1\n"
                                        "\n"
                                        "[Pager Preferences]\n"
                                        "Enabled=0\n"
                                        "ComPort=0\n"
                                        "BaudRate=1200\n"
                                        "ModemInit=ATZ~\n"
                                        "DialPrefix=ATDT\n"
                                        "AccessNumber=\n"
                                        "PagerNumber=\n"
                                        "MaxMsgSize=80\n"
                                        "EMailAddress=\n"
                                        "\n"
                                        "[Item Preferences]\n"
                                        "DefaultToDoPriority=0\n"
                                        "DefaultToDoRemindFlag=0\n"
                                        "DefaultToDoRemindLead=5\n"
                                        "ToDoSound=ToDo.WAV\n"
                                        "DefaultAppointmentRemindFlag=0\n"
                                        "DefaultAppointmentRemindLead=15\n"
                                        "AppointmentSound=Appoint.WAV\n"
                                        "DefaultTaskRemindFlag=0\n"
                                        "DefaultTaskRemindLead=15\n"
                                        "ApplicationSound=Task.WAV\n"
                                        "DefaultReminderRemindFlag=0\n"
                                        "DefaultReminderRemindLead=5\n"
                                        "ReminderSound=Reminder.WAV\n"));
}

// The stored values differ from the defaults, and among the numbers only Enabled and EMailEnabled
// share one, so a key read into the wrong field shows. Flags of 2 or 41 and leads of 999 or -42
// come back unchanged, which proves that Load does not limit them.
TEST_F(PreferencesTest, EveryFieldIsReadFromItsOwnKeyWithoutLimits) {
    const CPreferences prefs = LoadFrom("[General Preferences]\n"
                                        "DaysDisplayed=45\n"
                                        "AutoPurgeFlag=2\n"
                                        "AutoPurgeDays=400\n"
                                        "ReminderLimit=4\n"
                                        "BubbleDetailsFlag=0\n"
                                        "[Pager Preferences]\n"
                                        "Enabled=1\n"
                                        "ComPort=3\n"
                                        "BaudRate=9600\n"
                                        "ModemInit=AT&F\n"
                                        "DialPrefix=ATDP\n"
                                        "AccessNumber=555-0100\n"
                                        "PagerNumber=4711\n"
                                        "MaxMsgSize=240\n"
                                        "EMailAddress=me@example.org\n"
                                        "[Item Preferences]\n"
                                        "DefaultToDoPriority=9\n"
                                        "DefaultToDoRemindFlag=11\n"
                                        "DefaultToDoRemindLead=12\n"
                                        "ToDoSound=a.wav\n"
                                        "DefaultAppointmentRemindFlag=21\n"
                                        "DefaultAppointmentRemindLead=22\n"
                                        "AppointmentSound=b.wav\n"
                                        "DefaultTaskRemindFlag=31\n"
                                        "DefaultTaskRemindLead=999\n"
                                        "ApplicationSound=c.wav\n"
                                        "DefaultReminderRemindFlag=41\n"
                                        "DefaultReminderRemindLead=-42\n"
                                        "ReminderSound=d.wav\n");
    using Field = std::variant<int CPreferences::*, QString CPreferences::*>;
    // Holds number and text fields in one table. The alternative in expected must match the one in
    // field, int with int and text with QString, because std::get throws on a mismatch.
    struct Case {
        const char* name;
        Field field;
        std::variant<int, const char*> expected;
    };
    // A new field needs an entry in the file text above and a row here. EMailEnabled is the row
    // without an entry of its own: it is 1 because EMailAddress is not empty. Enabled stays 1
    // because the port and both numbers are set.
    const Case cases[] = {
        {"DaysDisplayed", &CPreferences::DaysDisplayed, 45},
        {"AutoPurgeFlag", &CPreferences::AutoPurgeFlag, 2},
        {"AutoPurgeDays", &CPreferences::AutoPurgeDays, 400},
        {"ReminderLimit", &CPreferences::ReminderLimit, 4},
        {"BubbleDetailsFlag", &CPreferences::BubbleDetailsFlag, 0},
        {"Enabled", &CPreferences::Enabled, 1},
        {"ComPort", &CPreferences::ComPort, 3},
        {"BaudRate", &CPreferences::BaudRate, 9600},
        {"ModemInit", &CPreferences::ModemInit, "AT&F"},
        {"DialPrefix", &CPreferences::DialPrefix, "ATDP"},
        {"AccessNumber", &CPreferences::AccessNumber, "555-0100"},
        {"PagerNumber", &CPreferences::PagerNumber, "4711"},
        {"MaxMsgSize", &CPreferences::MaxMsgSize, 240},
        {"EMailAddress", &CPreferences::EMailAddress, "me@example.org"},
        {"EMailEnabled", &CPreferences::EMailEnabled, 1},
        {"DefaultToDoPriority", &CPreferences::DefaultToDoPriority, 9},
        {"DefaultToDoRemindFlag", &CPreferences::DefaultToDoRemindFlag, 11},
        {"DefaultToDoRemindLead", &CPreferences::DefaultToDoRemindLead, 12},
        {"ToDoSound", &CPreferences::ToDoSound, "a.wav"},
        {"DefaultAppointmentRemindFlag", &CPreferences::DefaultAppointmentRemindFlag, 21},
        {"DefaultAppointmentRemindLead", &CPreferences::DefaultAppointmentRemindLead, 22},
        {"AppointmentSound", &CPreferences::AppointmentSound, "b.wav"},
        {"DefaultTaskRemindFlag", &CPreferences::DefaultTaskRemindFlag, 31},
        {"DefaultTaskRemindLead", &CPreferences::DefaultTaskRemindLead, 999},
        {"ApplicationSound", &CPreferences::ApplicationSound, "c.wav"},
        {"DefaultReminderRemindFlag", &CPreferences::DefaultReminderRemindFlag, 41},
        {"DefaultReminderRemindLead", &CPreferences::DefaultReminderRemindLead, -42},
        {"ReminderSound", &CPreferences::ReminderSound, "d.wav"},
    };
    for (const Case& c : cases) {
        // get_if gives null when the row names a QString member, which sends it to the text
        // comparison.
        if (const auto* field = std::get_if<int CPreferences::*>(&c.field))
            EXPECT_EQ(prefs.*(*field), std::get<int>(c.expected)) << c.name;
        else
            EXPECT_EQ(prefs.*std::get<QString CPreferences::*>(c.field),
                      QString::fromUtf8(std::get<const char*>(c.expected)))
                << c.name;
    }
}

// The comparison with 20 is unsigned, so -1 counts as a huge number and loads as 20 rather than as
// 0. The range that passes unchanged is 0 to 20.
TEST_F(PreferencesTest, ReminderLimitAboveTwentyAsUnsignedLoadsAsTwentyAndIsNeverWritten) {
    struct Case {
        const char* stored;
        int loaded;
    };
    const Case cases[] = {{"25", 20}, {"-1", 20}, {"0", 0}, {"15", 15}, {"20", 20}, {"21", 20}};
    for (const Case& c : cases) {
        const QByteArray entry = QByteArray("ReminderLimit=") + c.stored + "\n";
        CPreferences prefs = LoadFrom("[General Preferences]\n" + entry);
        EXPECT_EQ(prefs.ReminderLimit, c.loaded) << c.stored;
        // Differs from each stored value and from what was loaded, so a Save that wrote the limit
        // would change the file.
        prefs.ReminderLimit = 3;
        prefs.Save(settings);
        const QByteArray saved = ReadAll(path);
        // The entry stays as it was stored: \"-1\" is still \"-1\" although the record held 20 and
        // then 3. Keys the file lacked are added after it.
        EXPECT_TRUE(saved.startsWith("[General Preferences]\n" + entry)) << c.stored;
        // Rules out a second entry added further down.
        EXPECT_EQ(saved.count("ReminderLimit"), 1) << c.stored;
    }
}

// Load does not take Enabled as it stands. It becomes 1 only if the stored value is nonzero and
// the port and both numbers are set; a missing key counts like port 0 or an empty number. A
// request of 5 therefore loads as 1, and a request of 1 with port 0 loads as 0.
TEST_F(PreferencesTest, PagerIsEnabledOnlyWithPortAndBothNumbers) {
    struct Case {
        const char* name;
        const char* entries;
        int enabled;
    };
    const Case cases[] = {
        {"all set", "Enabled=1\nComPort=2\nAccessNumber=555\nPagerNumber=42\n", 1},
        {"not requested", "Enabled=0\nComPort=2\nAccessNumber=555\nPagerNumber=42\n", 0},
        {"requested as 5", "Enabled=5\nComPort=2\nAccessNumber=555\nPagerNumber=42\n", 1},
        {"port 0", "Enabled=1\nComPort=0\nAccessNumber=555\nPagerNumber=42\n", 0},
        {"port missing", "Enabled=1\nAccessNumber=555\nPagerNumber=42\n", 0},
        {"access number empty", "Enabled=1\nComPort=2\nAccessNumber=\nPagerNumber=42\n", 0},
        {"pager number missing", "Enabled=1\nComPort=2\nAccessNumber=555\n", 0},
    };
    for (const Case& c : cases) {
        CPreferences prefs = LoadFrom(QByteArray("[Pager Preferences]\n") + c.entries);
        EXPECT_EQ(prefs.Enabled, c.enabled) << c.name;
        prefs.Save(settings);
        // Save writes the derived value over the request, so the stored 1 of the \"port 0\" case
        // is 0 afterwards. The default of -1 tells a missing key from a 0.
        EXPECT_EQ(settings.GetInt(Q("Pager Preferences"), Q("Enabled"), -1), c.enabled) << c.name;
    }
}

// SetPagerEnabled applies the same rule as Load, but to the fields as they are at the call. Port
// and numbers must therefore be set before it.
TEST_F(PreferencesTest, SetPagerEnabledUsesTheFieldsAsTheyAreNow) {
    CPreferences prefs;
    prefs.ComPort = 1;
    prefs.AccessNumber = Q("555");
    prefs.PagerNumber = Q("42");
    prefs.SetPagerEnabled(1);
    EXPECT_EQ(prefs.Enabled, 1);
    prefs.PagerNumber.clear();
    // Clearing the number does not touch Enabled by itself; the repeated call is what turns it
    // off.
    prefs.SetPagerEnabled(1);
    EXPECT_EQ(prefs.Enabled, 0);
}

// A remind flag keeps its loaded number in memory and becomes 0 or 1 only in the file: -3 loads as
// -3 and is saved as 1. AutoPurgeFlag and BubbleDetailsFlag go back as they are, 7 as 7.
TEST_F(PreferencesTest, RemindFlagsAreSavedAsZeroOrOneOtherFlagsAsHeld) {
    struct Case {
        const char* section;
        const char* key;
        int CPreferences::*field;
        const char* stored;
        int loaded;
        int saved;
    };
    const Case cases[] = {
        {"Item Preferences", "DefaultToDoRemindFlag", &CPreferences::DefaultToDoRemindFlag, "7", 7,
         1},
        {"Item Preferences", "DefaultAppointmentRemindFlag",
         &CPreferences::DefaultAppointmentRemindFlag, "-3", -3, 1},
        {"Item Preferences", "DefaultTaskRemindFlag", &CPreferences::DefaultTaskRemindFlag, "2", 2,
         1},
        {"Item Preferences", "DefaultReminderRemindFlag", &CPreferences::DefaultReminderRemindFlag,
         "7", 7, 1},
        {"Item Preferences", "DefaultReminderRemindFlag", &CPreferences::DefaultReminderRemindFlag,
         "0", 0, 0},
        {"General Preferences", "AutoPurgeFlag", &CPreferences::AutoPurgeFlag, "7", 7, 7},
        {"General Preferences", "BubbleDetailsFlag", &CPreferences::BubbleDetailsFlag, "7", 7, 7},
    };
    for (const Case& c : cases) {
        // The record is const, so Save cannot bring the flag to 0 or 1 in the record itself.
        const CPreferences prefs =
            LoadFrom(QByteArray("[") + c.section + "]\n" + c.key + "=" + c.stored + "\n");
        EXPECT_EQ(prefs.*c.field, c.loaded) << c.key;
        prefs.Save(settings);
        // No row uses -99, so a key that was not written fails the comparison.
        EXPECT_EQ(settings.GetInt(Q(c.section), Q(c.key), -99), c.saved) << c.key;
    }
}

// EMailEnabled is worked out when a record is loaded and at no other step taken here. The blanks
// around the address are dropped on reading.
TEST_F(PreferencesTest, EMailIsEnabledByAnAddressAtLoadOnly) {
    CPreferences prefs = LoadFrom("[Pager Preferences]\nEMailAddress= me@example.org \n");
    EXPECT_EQ(prefs.EMailAddress, QStringLiteral("me@example.org"));
    EXPECT_EQ(prefs.EMailEnabled, 1);
    // Neither an empty address, nor SetPagerEnabled, nor Save takes back the 1 from the load.
    prefs.EMailAddress.clear();
    prefs.SetPagerEnabled(0);
    prefs.Save(settings);
    EXPECT_EQ(prefs.EMailEnabled, 1);

    // The save stored the empty address, so loading into the same record now gives 0.
    prefs.Load(settings);
    EXPECT_EQ(prefs.EMailEnabled, 0);
}

// Names match in any case, and a replaced value keeps the spelling of the line it was found on.
TEST_F(PreferencesTest, LowerCaseEntryIsFoundAndReplacedInPlace) {
    CPreferences prefs = LoadFrom("[general preferences]\ndaysdisplayed=3\n");
    EXPECT_EQ(prefs.DaysDisplayed, 3);
    prefs.DaysDisplayed = 4;
    prefs.Save(settings);
    const QByteArray saved = ReadAll(path);
    EXPECT_TRUE(saved.startsWith("[general preferences]\ndaysdisplayed=4\n")) << saved.constData();
    // Lower-casing first lets the count find an extra entry in the usual spelling as well.
    EXPECT_EQ(saved.toLower().count("daysdisplayed"), 1);
    EXPECT_EQ(saved.toLower().count("[general preferences]"), 1);
}

// Kinds 0 to 3 stand for to-do, appointment, task and reminder. The sound of kind 2 is held in
// ApplicationSound, which its name does not tell.
TEST_F(PreferencesTest, KindGroupsReachTheirOwnFields) {
    struct Case {
        unsigned kind;
        int CPreferences::*flag;
        int CPreferences::*lead;
        QString CPreferences::*sound;
    };
    const Case cases[] = {
        {0, &CPreferences::DefaultToDoRemindFlag, &CPreferences::DefaultToDoRemindLead,
         &CPreferences::ToDoSound},
        {1, &CPreferences::DefaultAppointmentRemindFlag,
         &CPreferences::DefaultAppointmentRemindLead, &CPreferences::AppointmentSound},
        {2, &CPreferences::DefaultTaskRemindFlag, &CPreferences::DefaultTaskRemindLead,
         &CPreferences::ApplicationSound},
        {3, &CPreferences::DefaultReminderRemindFlag, &CPreferences::DefaultReminderRemindLead,
         &CPreferences::ReminderSound},
    };
    for (const Case& c : cases) {
        CPreferences prefs;
        // The lead depends on the kind, 30 for kind 0 up to 33 for kind 3, and so does the sound
        // name. The flag of 7 is held as given, not turned into 1.
        prefs.SetRemind(c.kind, 7, 30 + int(c.kind));
        prefs.SetSound(c.kind, QStringLiteral("k%1.wav").arg(c.kind));
        // The fields are read directly before the getters are asked, since a setter and a getter
        // that confused two kinds in the same way would agree with each other.
        EXPECT_EQ(prefs.*c.flag, 7) << c.kind;
        EXPECT_EQ(prefs.*c.lead, 30 + int(c.kind)) << c.kind;
        EXPECT_EQ(prefs.*c.sound, QStringLiteral("k%1.wav").arg(c.kind)) << c.kind;
        EXPECT_EQ(prefs.RemindFlag(c.kind), 7) << c.kind;
        EXPECT_EQ(prefs.RemindLead(c.kind), 30 + int(c.kind)) << c.kind;
        EXPECT_EQ(prefs.Sound(c.kind), QStringLiteral("k%1.wav").arg(c.kind)) << c.kind;
        // The groups that were not set must still be as constructed. A record that was never
        // loaded holds zeros and empty sounds here, not leads such as 5 or 15, which come from
        // Load.
        for (const Case& other : cases) {
            if (other.kind != c.kind) {
                EXPECT_EQ(prefs.*other.flag, 0) << c.kind << " touched " << other.kind;
                EXPECT_EQ(prefs.*other.lead, 0) << c.kind << " touched " << other.kind;
                EXPECT_TRUE((prefs.*other.sound).isEmpty()) << c.kind << " touched " << other.kind;
            }
        }
    }
}

// A kind above 3 is ignored by the setters, and the getters answer 0 or an empty string. 4 is the
// first such kind.
TEST_F(PreferencesTest, OtherKindsHaveNoGroup) {
    for (const unsigned kind : {4u, 255u}) {
        CPreferences prefs;
        prefs.SetRemind(kind, 1, 9);
        prefs.SetSound(kind, QStringLiteral("x.wav"));
        EXPECT_EQ(prefs.RemindFlag(kind), 0) << kind;
        EXPECT_EQ(prefs.RemindLead(kind), 0) << kind;
        EXPECT_TRUE(prefs.Sound(kind).isEmpty()) << kind;
        // Looks for a value that landed in a real group, as it would if the kind were cut to two
        // bits: 4 would become 0 and 255 would become 3.
        for (unsigned k = 0; k < 4; ++k) {
            EXPECT_EQ(prefs.RemindFlag(k), 0) << kind;
            EXPECT_TRUE(prefs.Sound(k).isEmpty()) << kind;
        }
    }
}

// Port n stands for /dev/ttyS(n-1), so 1 gives ttyS0 and 12 gives ttyS11; eight is no upper limit
// here. A ComDevice takes the place of that name, but only beside a port: with port 0 the result
// is empty even if a device is stored. A negative port gives an empty name too.
TEST_F(PreferencesTest, SerialDeviceFollowsComPortUnlessADeviceIsSet) {
    struct Case {
        const char* name;
        const char* entries;
        const char* device;
    };
    const Case cases[] = {
        {"no port", "ComPort=0\n", ""},
        {"COM1", "ComPort=1\n", "/dev/ttyS0"},
        {"COM8", "ComPort=8\n", "/dev/ttyS7"},
        {"COM12 of a Windows file", "ComPort=12\n", "/dev/ttyS11"},
        {"negative port", "ComPort=-2\n", ""},
        {"device beside a port", "ComPort=3\nComDevice=/dev/ttyUSB0\n", "/dev/ttyUSB0"},
        {"device without a port", "ComPort=0\nComDevice=/dev/ttyUSB0\n", ""},
        {"device key in lower case", "ComPort=1\ncomdevice = /dev/ttyACM1 \n", "/dev/ttyACM1"},
    };
    for (const Case& c : cases) {
        const CPreferences prefs = LoadFrom(QByteArray("[Pager Preferences]\n") + c.entries);
        EXPECT_EQ(prefs.SerialDevice(), Q(c.device)) << c.name;
    }
}

// SetSerialDevice turns ttyS0 to ttyS7 into ports 1 to 8 and clears ComDevice. Any other name in
// the table goes into ComDevice as it is, and the names must match exactly: ttyS01 is not ttyS1.
// The port then keeps its old value, or becomes 1 if it was 0, because SerialDevice ignores the
// device at port 0. An empty choice resets both.
TEST_F(PreferencesTest, ChoosingADeviceSetsComPortOrTheDeviceKey) {
    struct Case {
        const char* name;
        int oldPort;
        const char* chosen;
        int port;
        const char* device;
    };
    const Case cases[] = {
        {"COM1 by its device", 0, "/dev/ttyS0", 1, ""},
        {"COM8 by its device", 3, "/dev/ttyS7", 8, ""},
        {"ttyS8 is not one of the eight", 0, "/dev/ttyS8", 1, "/dev/ttyS8"},
        {"leading zero is another name", 2, "/dev/ttyS01", 2, "/dev/ttyS01"},
        {"USB modem keeps an old port", 3, "/dev/ttyUSB0", 3, "/dev/ttyUSB0"},
        {"USB modem without an old port", 0, "/dev/ttyACM0", 1, "/dev/ttyACM0"},
        {"none", 5, "", 0, ""},
    };
    for (const Case& c : cases) {
        CPreferences prefs;
        prefs.ComPort = c.oldPort;
        // An old device is present in each case, so a choice that forgot to clear or replace it
        // would show.
        prefs.ComDevice = Q("/dev/old");
        prefs.SetSerialDevice(Q(c.chosen));
        EXPECT_EQ(prefs.ComPort, c.port) << c.name;
        EXPECT_EQ(prefs.ComDevice, Q(c.device)) << c.name;
        // Whatever was chosen must come back from SerialDevice, whichever of the two fields now
        // holds it.
        EXPECT_EQ(prefs.SerialDevice(), Q(c.chosen)) << c.name;
    }
}

TEST_F(PreferencesTest, DeviceKeyIsWrittenOnlyWhileADeviceIsSet) {
    // A file of the Windows version: the USB modem joins it and leaves it again.
    const QByteArray windows = "[Pager Preferences]\r\nEnabled=1\r\nComPort=2\r\n"
                               "AccessNumber=555\r\nPagerNumber=42\r\n";
    // This file has no ComDevice, and saving it unchanged must not add one, not even an empty
    // entry.
    CPreferences prefs = LoadFrom(windows);
    prefs.Save(settings);
    EXPECT_FALSE(ReadAll(path).toLower().contains("comdevice"));

    prefs.SetSerialDevice(Q("/dev/ttyUSB0"));
    // Has to follow SetSerialDevice, since the check reads the port that call may have changed.
    // Here the port stays 2.
    prefs.SetPagerEnabled(1);
    prefs.Save(settings);
    // A second record proves that the device went through the file and not just through memory.
    CPreferences reread;
    reread.Load(settings);
    EXPECT_EQ(reread.ComDevice, Q("/dev/ttyUSB0"));
    EXPECT_EQ(reread.ComPort, 2);
    EXPECT_EQ(reread.Enabled, 1);
    EXPECT_EQ(reread.SerialDevice(), Q("/dev/ttyUSB0"));
    EXPECT_EQ(ReadAll(path).count("ComDevice="), 1);

    // ttyS0 is port 1, so ComDevice becomes empty. Save then has to remove the entry that is
    // already in the file; leaving it unwritten would let the old device win at the next load.
    reread.SetSerialDevice(Q("/dev/ttyS0"));
    reread.Save(settings);
    EXPECT_FALSE(ReadAll(path).toLower().contains("comdevice"));
    EXPECT_EQ(settings.GetInt(Q("Pager Preferences"), Q("ComPort"), -1), 1);
}

// SetEMailAddress changes the address alone. Mail goes on only when the saved address is loaded
// again.
TEST_F(PreferencesTest, NewAddressIsSavedButMailStaysAsLoaded) {
    CPreferences prefs = LoadFrom("[General Preferences]\nDaysDisplayed=7\n");
    // The test means something only if mail starts switched off.
    ASSERT_EQ(prefs.EMailEnabled, 0);
    prefs.SetEMailAddress(Q("me@example.org"));
    EXPECT_EQ(prefs.EMailEnabled, 0);
    prefs.Save(settings);
    EXPECT_EQ(settings.GetString(Q("Pager Preferences"), Q("EMailAddress"), QString()),
              Q("me@example.org"));
    prefs.Load(settings);
    EXPECT_EQ(prefs.EMailEnabled, 1);
}

} // namespace

TEST_F(PreferencesTest, DesktopKeysAreWrittenOnlyWhileTheyDifferFromTheirDefaults) {
    // A complete file of the Windows version saves byte for byte as it was.
    CPreferences defaults;
    // Loading without a file and saving gives a file with all the regular keys. A shorter file
    // could not come back byte for byte, because Save adds the keys it lacks.
    defaults.Load(settings);
    defaults.Save(settings);
    const QByteArray windows = ReadAll(path);
    CPreferences prefs = LoadFrom(windows);
    EXPECT_EQ(prefs.DesktopNotifications, 1);
    prefs.Save(settings);
    EXPECT_EQ(ReadAll(path), windows);

    // The default is 1, so switching off is what makes the key appear.
    prefs.DesktopNotifications = 0;
    prefs.Save(settings);
    EXPECT_EQ(settings.GetInt(Q("Desktop Preferences"), Q("Notifications"), -1), 0);
    CPreferences reread;
    reread.Load(settings);
    EXPECT_EQ(reread.DesktopNotifications, 0);

    // Back at the default, Save has to delete the entry. The check looks for the key, not for its
    // section header.
    reread.DesktopNotifications = 1;
    reread.Save(settings);
    EXPECT_FALSE(ReadAll(path).contains("Notifications="));
}

// Load turns the number into 0 or 1. \"junk\" reads as 0 and so means off; the default of 1
// applies only if the key is missing.
TEST_F(PreferencesTest, DesktopSwitchReadsAnyNonzeroNumberAsOn) {
    EXPECT_EQ(LoadFrom("[Desktop Preferences]\nNotifications=7\n").DesktopNotifications, 1);
    EXPECT_EQ(LoadFrom("[desktop preferences]\nnotifications=0\n").DesktopNotifications, 0);
    EXPECT_EQ(LoadFrom("[Desktop Preferences]\nNotifications=junk\n").DesktopNotifications, 0);
}

// The two switches default to 0 and the delay to 10. Each key follows the same path: absent at the
// default, written when changed, deleted when set back.
TEST_F(PreferencesTest, EscalationIsOffByDefaultAndItsKeysAreWrittenOnlyWhileSet) {
    CPreferences defaults;
    defaults.Load(settings);
    EXPECT_EQ(defaults.EscalateByPage, 0);
    EXPECT_EQ(defaults.EscalateByMail, 0);
    EXPECT_EQ(defaults.EscalateAfter, 10);
    defaults.Save(settings);
    const QByteArray windows = ReadAll(path);
    EXPECT_FALSE(windows.contains("Escalate")) << "a file of the Windows version stays as it is";

    const struct {
        const char* key;
        int CPreferences::*field;
        int value;
    } cases[] = {
        {"EscalateByPage", &CPreferences::EscalateByPage, 1},
        {"EscalateByMail", &CPreferences::EscalateByMail, 1},
        {"EscalateAfter", &CPreferences::EscalateAfter, 45},
    };
    // Each round starts again from the plain file, so only the key under test differs from its
    // default.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        CPreferences prefs = LoadFrom(windows);
        prefs.*c.field = c.value;
        prefs.Save(settings);
        EXPECT_EQ(settings.GetInt(Q("Desktop Preferences"), Q(c.key), -1), c.value);
        CPreferences reread;
        reread.Load(settings);
        EXPECT_EQ(reread.*c.field, c.value);
        // Takes the default from the record loaded without a file, so this step holds no numbers
        // of its own.
        reread.*c.field = defaults.*c.field;
        reread.Save(settings);
        EXPECT_FALSE(ReadAll(path).contains(QByteArray(c.key) + '='))
            << "back at its default, the key is gone";
    }
}

// The delay is limited to 1 to 1440 at load. A number outside goes to the nearer end and not to
// the default of 10: -5 gives 1 and 99999 gives 1440.
TEST_F(PreferencesTest, EscalationMinutesOutsideTheirRangeLoadAsTheNearestEnd) {
    const struct {
        const char* value;
        int loaded;
    } cases[] = {{"0", 1}, {"-5", 1}, {"1", 1}, {"90", 90}, {"1440", 1440}, {"99999", 1440}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const QByteArray file = QByteArray("[Desktop Preferences]\nEscalateAfter=") + c.value + "\n";
        EXPECT_EQ(LoadFrom(file).EscalateAfter, c.loaded);
    }
    // The switches load as 0 or 1, as DesktopNotifications does.
    EXPECT_EQ(LoadFrom("[Desktop Preferences]\nEscalateByMail=3\n").EscalateByMail, 1);
}

namespace {

// The preferences sheet, scripted: it sets DaysDisplayed and answers OK or Cancel.
class SheetUserInterface : public CRecordingUserInterface {
public:
    // Writes straight into the application's record, and only when it answers OK, so Cancel leaves
    // DaysDisplayed alone.
    bool EditPreferences() override {
        ++shown;
        if (ok)
            TheApp().Preferences().DaysDisplayed = 9;
        return ok;
    }
    // The answer for the next call, set by the test beforehand.
    bool ok = false;
    int shown = 0;
};

// Without an argument, Load and Save work on the settings file of the application object and not
// on the fixture's.
TEST_F(PreferencesTest, LoadAndSaveWithoutArgumentsUseTheApplicationsSettingsFile) {
    TestEnv::WriteSettings("[general preferences]\nDaysDisplayed=12\n[Pager Preferences]\n"
                           "EMailAddress=me@example.org\n");
    CPreferences prefs;
    prefs.Load();
    EXPECT_EQ(prefs.DaysDisplayed, 12);
    EXPECT_EQ(prefs.EMailEnabled, 1);
    // The file has no BaudRate, so this is the default, and the save below adds it to the file.
    EXPECT_EQ(prefs.BaudRate, 1200);
    prefs.DaysDisplayed = 5;
    prefs.Save();
    CProfileFile& file = TestEnv::App().Settings();
    EXPECT_EQ(file.GetInt(Q("General Preferences"), Q("DaysDisplayed"), 0), 5);
    EXPECT_EQ(file.GetInt(Q("Pager Preferences"), Q("BaudRate"), 0), 1200);
    // The test changed the application's own settings, which SetUp does not clear.
    TestEnv::ResetApp();
}

// EditPreferences passes on the answer of the installed user interface. The one in place at the
// start answers false and changes nothing.
TEST_F(PreferencesTest, EditPreferencesShowsTheSheetAndAnswersItsOk) {
    CPreferences& prefs = TestEnv::App().Preferences();
    const int days = prefs.DaysDisplayed;
    EXPECT_FALSE(prefs.EditPreferences()) << "headless: no sheet";
    EXPECT_EQ(prefs.DaysDisplayed, days);

    SheetUserInterface ui;
    TestEnv::App().SetUserInterface(&ui);
    // Cancel comes first because OK leaves DaysDisplayed at 9, and the Cancel round expects the
    // original value.
    for (const bool ok : {false, true}) {
        ui.ok = ok;
        EXPECT_EQ(prefs.EditPreferences(), ok);
        EXPECT_EQ(prefs.DaysDisplayed, ok ? 9 : days);
    }
    // One call per round; the first call of the test came before ui was installed.
    EXPECT_EQ(ui.shown, 2);
    // ui is a local object, so the application must stop pointing to it before the test returns.
    // The checks above are EXPECTs, which do not return early and skip this.
    TestEnv::App().SetUserInterface(&TestEnv::UI());
    prefs.DaysDisplayed = days;
}

} // namespace
