/*
 * Checks how CProfileFile reads, writes and deletes entries of an ini file, down to the exact
 * bytes. A test puts bytes into its own folder, calls one CProfileFile on that path, and compares
 * the returned value or the whole file. The object may stay the same while the file changes
 * beneath it, because a read looks at the file as it is at that moment. The tests hold writing to
 * two rules: lines not concerned keep their bytes, and a refused or failed write returns false and
 * leaves the file as it was.
 */
#include "settings/profilefile.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// Gives an empty array both for an empty file and for one that cannot be opened.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the missing folders first, as SetUp leaves none. A failed ASSERT_TRUE ends this helper
// only, not the test that called it.
void WriteAll(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Every test works on its own file in its own folder.
class ProfileFileTest : public ::testing::Test {
protected:
    // The folder is named after suite and test. A slash in the test name, as parameterized tests
    // have, would add a folder level and is replaced.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = TestEnv::TempDir() + QStringLiteral("/profile/") +
                 QString::fromLatin1(info->test_suite_name()) + QLatin1Char('/') +
                 QString::fromLatin1(info->name()).replace(QLatin1Char('/'), QLatin1Char('_'));
        // Removes what an earlier run left and does not create the folder again, so a test starts
        // with neither file nor folder.
        QDir(folder).removeRecursively();
        path = folder + QStringLiteral("/test.ini");
    }
    QString folder;
    QString path;
};

// Reads an optional sign and the digits right after it, and stops at the first other character:
// \"3 4\" gives 3, \"0x10\" gives 0, and \"- 5\" gives 0 because a blank follows the sign. A
// number too large for int stops at the largest one.
TEST_F(ProfileFileTest, IntegerIsReadFromTheLeadingSignedDigits) {
    struct Case {
        const char* value;
        int expected;
    };
    // The last value is written as a difference because 2147483648 without its sign does not fit
    // an int.
    const Case cases[] = {
        {"42", 42},
        {"-17", -17},
        {"+8", 8},
        {"  12  ", 12},
        {"12abc", 12},
        {"3 4", 3},
        {"abc", 0},
        {"-", 0},
        {"- 5", 0},
        {"0x10", 0},
        {"", 0},
        {"007", 7},
        {"1.9", 1},
        {"99999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    CProfileFile file(path);
    for (const Case& c : cases) {
        WriteAll(path, QByteArray("[S]\nK=") + c.value + "\n");
        // 555 must not come back in any case: a key that exists without a usable number, even with
        // an empty value, reads as 0. The default is for missing keys.
        EXPECT_EQ(file.GetInt(Q("S"), Q("K"), 555), c.expected) << "value \"" << c.value << "\"";
    }
}

// Covers how lines are recognized. Blanks around section, key and value are dropped while those
// inside stay, the carriage return is not part of a value, and of two equal keys the first counts.
// A second header of the same name continues the section.
TEST_F(ProfileFileTest, LookupIgnoresCaseAndBlanksAndFallsBackToTheDefault) {
    WriteAll(path, "; comment=1\n"
                   "Stray=before any section\n"
                   "[ Main Window ]\n"
                   "  Key One  =  some value  \n"
                   "Empty=\n"
                   "NoEquals\n"
                   ";Hidden=1\n"
                   "Twice=first\n"
                   "Twice=second\n"
                   "[Other]\r\n"
                   "x=crlf\r\n"
                   "[main window]\n"
                   "Late=from a second header\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"Main Window", "Key One", "some value"},
        {"MAIN WINDOW", "key one", "some value"},
        {"Main Window", "Empty", ""},
        {"Main Window", "Twice", "first"},
        {"Other", "X", "crlf"},
        {"Main Window", "Late", "from a second header"},
        {"Main Window", "x", "def"},        // only in another section
        {"Main Window", "NoEquals", "def"}, // not an entry
        {"Main Window", "Hidden", "def"},   // commented out
        {"Main Window", ";Hidden", "def"},
        {"Main Window", "Stray", "def"}, // before the first section
        {"Missing", "Key One", "def"},
    };
    CProfileFile file(path);
    for (const Case& c : cases) {
        EXPECT_EQ(file.GetString(Q(c.section), Q(c.key), Q("def")), QString::fromUtf8(c.expected))
            << c.section << " / " << c.key;
    }
    EXPECT_EQ(file.GetInt(Q("Other"), Q("missing"), -3), -3);
}

// Reading must not create the file either.
TEST_F(ProfileFileTest, MissingFileReadsAsTheDefaults) {
    CProfileFile file(path);
    EXPECT_EQ(file.GetInt(Q("S"), Q("K"), 17), 17);
    EXPECT_EQ(file.GetString(Q("S"), Q("K"), Q("fallback")), QStringLiteral("fallback"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Both contents have the same length and are written in quick succession, so values kept from the
// first read would show as a 1.
TEST_F(ProfileFileTest, EveryReadSeesTheFileAsItIsNow) {
    CProfileFile file(path);
    WriteAll(path, "[S]\nK=1\n");
    EXPECT_EQ(file.GetInt(Q("S"), Q("K"), 0), 1);
    WriteAll(path, "[S]\nK=2\n");
    EXPECT_EQ(file.GetInt(Q("S"), Q("K"), 0), 2);
}

// The lengths lie on both sides of the limit: 4095 is still whole, 4096 loses one character.
// Longer values are cut, not refused.
TEST_F(ProfileFileTest, LongStringIsCutTo4095Characters) {
    struct Case {
        int length;
        int expected;
    };
    const Case cases[] = {{4094, 4094}, {4095, 4095}, {4096, 4095}, {6000, 4095}};
    CProfileFile file(path);
    for (const Case& c : cases) {
        WriteAll(path, "[S]\nK=" + QByteArray(c.length, 'v') + "\n");
        EXPECT_EQ(file.GetString(Q("S"), Q("K"), Q("")), QString(c.expected, QLatin1Char('v')))
            << c.length;
    }
}

TEST_F(ProfileFileTest, WritePlacesTheEntryAndKeepsEveryOtherLine) {
    struct Case {
        const char* name;
        QByteArray before;
        const char* section;
        const char* key;
        const char* value;
        QByteArray after;
    };
    // A replaced value keeps indentation, key spelling and the blank before the equals sign, but
    // loses trailing blanks: \"  Key = old  \" becomes \"  Key = new\", and an empty value leaves
    // \"k =\". A new key goes after the last line of its section that is not blank, comments
    // included. A new section is set off by one blank line unless the file already ends with one.
    // New lines take the file's line ending, and a byte order mark does not hide the first header.
    const Case cases[] = {
        {"new file", "", "A", "k", "v", "[A]\nk=v\n"},
        {"replace in place", "[A]\nk=1\nz=2\n[B]\nk=2\n", "b", "K", "9",
         "[A]\nk=1\nz=2\n[B]\nk=9\n"},
        {"replace keeps spelling and comments", "; note\n[a]\n  Key = old  \nz=1\n", "A", "KEY",
         "new", "; note\n[a]\n  Key = new\nz=1\n"},
        {"replace with empty", "[A]\nk = old\n", "A", "k", "", "[A]\nk =\n"},
        {"new key at end of its section", "[A]\na=1\n; tail\n\n[B]\nb=2\n", "A", "c", "3",
         "[A]\na=1\n; tail\nc=3\n\n[B]\nb=2\n"},
        {"new key in empty section", "[A]\n\n[B]\n", "A", "c", "3", "[A]\nc=3\n\n[B]\n"},
        {"new key after a last line without end", "[A]\na=1", "A", "c", "3", "[A]\na=1\nc=3\n"},
        {"new section at end", "x\n[A]\na=1\n", "B", "b", "2", "x\n[A]\na=1\n\n[B]\nb=2\n"},
        {"new section after blank", "[A]\na=1\n\n", "B", "b", "2", "[A]\na=1\n\n[B]\nb=2\n"},
        {"crlf file", "[A]\r\na=1\r\n", "A", "b", "2", "[A]\r\na=1\r\nb=2\r\n"},
        {"crlf file new section", "[A]\r\na=1\r\n", "B", "b", "2",
         "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n"},
        {"foreign bytes kept", "\xEF\xBB\xBF[A]\n\xFF\xFE junk\na=1\n", "a", "a",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "\xEF\xBB\xBF[A]\n\xFF\xFE junk\na=Gr\xC3\xBC\xC3\x9F"
         "e\n"},
    };
    for (const Case& c : cases) {
        // An empty before stands for no file at all, so the one from the previous case has to go.
        QFile::remove(path);
        if (!c.before.isEmpty())
            WriteAll(path, c.before);
        CProfileFile file(path);
        EXPECT_TRUE(file.WriteString(Q(c.section), Q(c.key), QString::fromUtf8(c.value))) << c.name;
        EXPECT_EQ(ReadAll(path), c.after) << c.name;
        EXPECT_EQ(file.GetString(Q(c.section), Q(c.key), Q("def")), QString::fromUtf8(c.value))
            << c.name;
    }
}

// The Windows version wrote its files in Windows-1252; this program writes UTF-8.
TEST_F(ProfileFileTest, EightBitTextThatIsNotUtf8IsReadAsWindows1252) {
    // Holds both kinds of text: the first lines are not valid UTF-8, the last one is. The literals
    // are split after \\xE9 because a following f would be read as part of the hex escape.
    const QByteArray windows = "[Item Preferences]\r\n"
                               "ToDoSound=C:\\Sons\\Caf\xE9.wav\r\n"
                               "[Pr\xE9" "f\xE9rences]\r\n"
                               "Na\xEFve=\x80 5\r\n"
                               "[Utf8]\r\n"
                               "Name=Caf\xC3\xA9\r\n";
    struct Case {
        const char* section;
        const char* key;
        const char* expected; // UTF-8
    };
    // The rows show that the choice of encoding is not made for the file as a whole. Byte 80
    // becomes the euro sign, and the second row also matches accented letters in the other case.
    const Case cases[] = {
        {"Item Preferences", "ToDoSound", "C:\\Sons\\Caf\xC3\xA9.wav"},
        {"PR\xC3\x89" "F\xC3\x89RENCES", "na\xC3\xAFve", "\xE2\x82\xAC 5"},
        {"Utf8", "Name", "Caf\xC3\xA9"},
    };
    WriteAll(path, windows);
    CProfileFile file(path);
    for (const Case& c : cases)
        EXPECT_EQ(file.GetString(Q(c.section), Q(c.key), Q("def")), Q(c.expected)) << c.key;

    // Values written as they already are, and other keys, leave the 8-bit bytes alone.
    EXPECT_TRUE(file.WriteString(Q("Item Preferences"), Q("ToDoSound"), Q(cases[0].expected)));
    EXPECT_TRUE(file.WriteString(Q(cases[1].section), Q(cases[1].key), Q(cases[1].expected)));
    // Writing a value equal to the stored one must not convert its bytes to UTF-8.
    EXPECT_EQ(ReadAll(path), windows);
    // Adding a key must not convert the lines around it.
    EXPECT_TRUE(file.WriteInt(Q("Item Preferences"), Q("DefaultToDoRemindLead"), 5));
    EXPECT_TRUE(ReadAll(path).startsWith("[Item Preferences]\r\n"
                                         "ToDoSound=C:\\Sons\\Caf\xE9.wav\r\n"
                                         "DefaultToDoRemindLead=5\r\n"
                                         "[Pr\xE9" "f\xE9rences]\r\n"));
    // A new value goes out in UTF-8.
    EXPECT_TRUE(file.WriteString(Q("Item Preferences"), Q("ToDoSound"), Q("Th\xC3\xA9.wav")));
    // Only the value changes its encoding; the line keeps its CRLF.
    EXPECT_TRUE(ReadAll(path).contains("ToDoSound=Th\xC3\xA9.wav\r\n"));
    EXPECT_EQ(file.GetString(Q("Item Preferences"), Q("ToDoSound"), Q("def")),
              Q("Th\xC3\xA9.wav"));
}

// Two levels of folders are missing below the test folder, which does not exist yet either.
TEST_F(ProfileFileTest, FirstWriteCreatesTheFileAndItsFolders) {
    const QString nested = folder + QStringLiteral("/a/b/settings.ini");
    CProfileFile file(nested);
    ASSERT_TRUE(file.WriteInt(Q("Pager Preferences"), Q("ComPort"), -5));
    EXPECT_EQ(ReadAll(nested), QByteArray("[Pager Preferences]\nComPort=-5\n"));
    EXPECT_EQ(file.GetInt(Q("pager preferences"), Q("comport"), 0), -5);
}

// A section goes with its header, its entries and the blank lines that follow. If it was the last
// one, the blank line before it goes too, so the file does not end in one. Copies of the section
// in any case are removed as well.
TEST_F(ProfileFileTest, DeleteSectionRemovesHeaderAndEntries) {
    struct Case {
        const char* name;
        QByteArray before;
        const char* section;
        QByteArray after;
    };
    const Case cases[] = {
        {"middle", "[A]\na=1\n\n[Last Open Files]\nDoc1=x\nDoc2=y\n\n[B]\nb=2\n", "last open files",
         "[A]\na=1\n\n[B]\nb=2\n"},
        {"last", "[A]\na=1\n\n[Last Open Files]\nDoc1=x\n", "Last Open Files", "[A]\na=1\n"},
        {"every copy", "[L]\nx=1\n[A]\na=1\n[l]\ny=2\n", "L", "[A]\na=1\n"},
        {"missing section", "[A]\na=1\n", "B", "[A]\na=1\n"},
    };
    for (const Case& c : cases) {
        WriteAll(path, c.before);
        CProfileFile file(path);
        // A section that is not there counts as success, and the file stays the same.
        EXPECT_TRUE(file.DeleteSection(Q(c.section))) << c.name;
        EXPECT_EQ(ReadAll(path), c.after) << c.name;
        EXPECT_EQ(file.GetString(Q(c.section), Q("Doc1"), Q("gone")), QStringLiteral("gone"))
            << c.name;
    }
}

// Removes the key from all sections of the given name, \"[A]\" and \"[a]\" alike, and leaves a
// same-named key elsewhere. The header stays even if its section is now empty.
TEST_F(ProfileFileTest, DeleteKeyRemovesOnlyThatKeysEntries) {
    struct Case {
        const char* name;
        QByteArray before;
        const char* section;
        const char* key;
        QByteArray after;
    };
    const Case cases[] = {
        {"middle", "[A]\na=1\nb=2\nc=3\n", "A", "b", "[A]\na=1\nc=3\n"},
        {"any case", "[A]\r\nKey = x\r\nz=1\r\n", "a", "KEY", "[A]\r\nz=1\r\n"},
        {"every copy", "[A]\nb=1\n[B]\nb=2\n[a]\nb=3\n", "A", "b", "[A]\n[B]\nb=2\n[a]\n"},
        {"other section only", "[A]\na=1\n[B]\nb=2\n", "A", "b", "[A]\na=1\n[B]\nb=2\n"},
        {"missing section", "[A]\na=1\n", "C", "a", "[A]\na=1\n"},
    };
    for (const Case& c : cases) {
        WriteAll(path, c.before);
        CProfileFile file(path);
        EXPECT_TRUE(file.DeleteKey(Q(c.section), Q(c.key))) << c.name;
        EXPECT_EQ(ReadAll(path), c.after) << c.name;
        // Had a second copy survived, it would be found here.
        EXPECT_EQ(file.GetString(Q(c.section), Q(c.key), Q("gone")), QStringLiteral("gone"))
            << c.name;
    }
}

// With nothing to delete, both calls succeed and do not leave an empty file behind.
TEST_F(ProfileFileTest, DeletingFromAMissingFileCreatesNothing) {
    CProfileFile file(path);
    EXPECT_TRUE(file.DeleteSection(Q("Last Open Files")));
    EXPECT_TRUE(file.DeleteKey(Q("Pager Preferences"), Q("ComDevice")));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Only the folder is closed to writing; the permissions of test.ini are not changed. The expected
// failures thus depend on a write needing to create a file in the folder rather than overwriting
// the old one in place.
TEST_F(ProfileFileTest, WriteIntoAReadOnlyFolderFailsAndLeavesTheFileAlone) {
    const QByteArray original = "[A]\na=1\n";
    WriteAll(path, original);
    const QByteArray folderName = QFile::encodeName(folder);
    ASSERT_EQ(chmod(folderName.constData(), 0555), 0);
    QFile probe(folder + QStringLiteral("/probe"));
    // Some users, such as root, can write in spite of the mode. The test would prove nothing for
    // them, so it cleans up and is skipped.
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        chmod(folderName.constData(), 0755);
        GTEST_SKIP() << "folder permissions do not bind this user";
    }
    CProfileFile file(path);
    EXPECT_FALSE(file.WriteString(Q("A"), Q("a"), Q("2")));
    EXPECT_FALSE(file.WriteInt(Q("B"), Q("b"), 2));
    EXPECT_FALSE(file.DeleteSection(Q("A")));
    // Must be reached whatever the calls return, hence EXPECT and not ASSERT above. Otherwise the
    // next run could not clear the folder.
    chmod(folderName.constData(), 0755);
    EXPECT_EQ(ReadAll(path), original);
    // No partly written file may stay beside the original.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{Q("test.ini")});
}

// Neither obstacle can be cleared by creating folders: in one case a file stands where the folder
// should be, in the other a folder stands at the settings path itself.
TEST_F(ProfileFileTest, WriteToAPathThatCannotHoldAFileFails) {
    const QByteArray blocker = "not a folder";
    struct Case {
        const char* name;
        bool folderIsAFile; // else the settings path itself is a folder
    };
    const Case cases[] = {{"folder is a file", true}, {"path is a folder", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = folder + QLatin1Char('/') + QString::fromLatin1(c.name);
        const QString target = base + QStringLiteral("/test.ini");
        if (c.folderIsAFile)
            WriteAll(base, blocker);
        else
            ASSERT_TRUE(QDir().mkpath(target));
        CProfileFile file(target);
        EXPECT_FALSE(file.WriteString(Q("A"), Q("a"), Q("2")));
        // Reading such a path gives the default, just as a missing file does.
        EXPECT_EQ(file.GetString(Q("A"), Q("a"), Q("def")), QStringLiteral("def"));
        // The obstacle must be untouched: the file keeps its text, and the folder gains no entry.
        if (c.folderIsAFile)
            EXPECT_EQ(ReadAll(base), blocker);
        else
            EXPECT_TRUE(QDir(target).isEmpty());
    }
}

// Names and values containing a line feed or a lone carriage return are refused, since the rest
// would be read back as a line of its own. Written as it is, the first value would add ActiveNum=9
// to the section.
TEST_F(ProfileFileTest, ALineBreakCannotSmuggleInAnEntry) {
    WriteAll(path, "[Last Open Files]\nDoc1=/home/a.td2\n");
    const QByteArray before = ReadAll(path);
    CProfileFile file(path);
    const char* values[] = {"/x.td2\nActiveNum=9", "/x.td2\r[General Preferences]"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(file.WriteString(Q("Last Open Files"), Q("Doc2"), Q(value)));
        // The same text is tried as value, as key and as section name, because each of them ends
        // up on a line of the file.
        EXPECT_FALSE(file.WriteString(Q("Last Open Files"), Q(value), Q("1")));
        EXPECT_FALSE(file.WriteString(Q(value), Q("Doc2"), Q("1")));
    }
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(file.GetInt(Q("Last Open Files"), Q("ActiveNum"), -1), -1);
}

} // namespace
