/*
 * Checks how a list is written out under another name: as plain text, as comma-separated lines, or
 * as a list file through the Save As command. The first tests compare names, filters and
 * extensions in tables; the next ones build small lists in memory and compare the exported bytes
 * and the files on disk. The last group runs the whole command against a scripted user interface
 * that answers the path question from a queue, with a log file in the test's folder. Those tests
 * share the application's clock, user interface and log, so the fixtures set them before a test,
 * and the scripted interface and the log are taken back after it. A rule runs through them: an
 * export never changes which file the list belongs to, and a failed or cancelled save loses no
 * item.
 */
#include "app/savefile.h"
#include "document/export.h"
#include "document/tododoc.h"
#include "resources/stringtable.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <deque>

#include <sys/stat.h>

namespace {

// The hour plays no part in the expected texts, which show the day from this value and the time of
// day from m_DueTime.
CTimeStamp Noon(int y, int m, int d) {
    return CTimeStamp(y, m, d, 12, 0, 0);
}

// Gives the same empty array for an empty file and for one that cannot be opened, so tests that
// care whether a file was created ask QFileInfo::exists as well.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every item gets the same start and length, which the expected strings rely on: 09:30 plus 1:15
// gives "09:30 - 10:45" in the text form, and "09:30" and "01:15" in the comma-separated one.
// Priority 0 is written as "None" there and gives no priority line in the text.
std::unique_ptr<CToDoItem> Item(uint16_t type, CTimeStamp day, const QString& text,
                                int16_t status = 0) {
    auto item = std::make_unique<CToDoItem>();
    item->m_wType = type;
    item->m_DueDate = day;
    item->m_DueTime = CTimeInterval(0, 9, 30, 0);
    item->m_Duration = CTimeInterval(0, 1, 15, 0);
    item->m_wPriority = 0;
    item->m_szDescription = text;
    item->m_Status = status;
    return item;
}

// Gives each test a folder of its own, named after the test, so that files of the same name in two
// tests do not meet.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed day is the one most items here are due on; a refreshed empty list also gets
        // its placeholder for this day.
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0);
        dir = TestEnv::TempDir() + QStringLiteral("/export-") +
              QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(dir);
        // The recorder is shared by all tests, so messages of an earlier one would spoil the
        // counts.
        TestEnv::UI().messages.clear();
    }
    QString Path(const char* name) const { return dir + u'/' + QString::fromUtf8(name); }

    // A ToDo Item, an Appointment, and beside them a Deleted item and a placeholder that stay out.
    void FillMixedList(CToDoDoc& doc) {
        // This is the item with optional parts: priority 3 appears as "High", and the details
        // become the last line of its text or the Notes column. The appointment has neither, which
        // shows what is left out.
        auto todo = Item(ITEM_TODO, Noon(2026, 12, 18), QStringLiteral("Buy stamps"));
        todo->m_wPriority = 3;
        todo->m_szDetails = QStringLiteral("at the post office");
        doc.AddItem(std::move(todo), false);
        doc.AddItem(Item(ITEM_APPOINTMENT, Noon(2026, 12, 21), QStringLiteral("Dentist")), false);
        doc.AddItem(Item(ITEM_TODO, Noon(2026, 12, 19), QStringLiteral("gone"), STATUS_DELETED),
                    false);
        doc.AddItem(Item(ITEM_PSEUDO, Noon(2026, 12, 20), QString()), false);
    }

    QString dir;
};

// The title ends at the first forbidden character or at the mark " [*]", whichever comes first.
// The mark goes with its leading space, so "Work [*]" gives "Work", while a quote leaves the space
// before it: "say .td2". Brackets alone are allowed, as in "Work[2]", and "(Read Only)" disappears
// just when it stands behind the mark.
TEST(SaveAsNameTest, ProposedNameIsTheTitleCutAtTheFilterMarkAndAtForbiddenCharacters) {
    // The literal with the umlaut is split because a hexadecimal escape takes in every hex digit
    // that follows: the "c" of "che" would become part of \xBC.
    const struct {
        const char* title;
        const char* proposed;
    } cases[] = {
        {"Work", "Work.td2"},
        {"Work [*]", "Work.td2"},
        {"Work [*] (Read Only)", "Work.td2"},
        {"Plans (Read Only)", "Plans (Read Only).td2"},
        {"a/b", "a.td2"},
        {"a\\b", "a.td2"},
        {"x:y", "x.td2"},
        {"Why?", "Why.td2"},
        {"star*", "star.td2"},
        {"say \"hi\"", "say .td2"},
        {"a<b", "a.td2"},
        {"a>b", "a.td2"},
        {"a|b", "a.td2"},
        {"first|then/second", "first.td2"},
        {"Work[2]", "Work[2].td2"},
        {"", ".td2"},
        {"K\xC3\xBC"
         "che",
         "K\xC3\xBC"
         "che.td2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProposedSaveAsName(QString::fromUtf8(c.title)), QString::fromUtf8(c.proposed))
            << c.title;
}

TEST(SaveAsNameTest, FileTypesAreTheThreeOfTheResourceThenICalendar) {
    EXPECT_EQ(LoadString(35102),
              QStringLiteral(
                  "ToDo Files (*.td2)|*.td2|Text (*.txt)|*.txt|Delimited ASCII (*.csv)|*.csv||"));
    // The fourth type goes in before the closing double bar, which ends the filter string;
    // appended after it, the type would lie beyond the end of the list.
    EXPECT_EQ(SaveAsFilter(), QStringLiteral("ToDo Files (*.td2)|*.td2|Text (*.txt)|*.txt|"
                                             "Delimited ASCII (*.csv)|*.csv|iCalendar "
                                             "(*.ics)|*.ics||"));
    // The values 0 and 5 lie outside the four types and give an empty extension rather than that
    // of a neighbour.
    const struct {
        int type;
        const char* extension;
    } cases[] = {{0, ""},         {SAVE_LIST_FILE, ".td2"}, {SAVE_TEXT, ".txt"},
                 {SAVE_DELIMITED, ".csv"}, {SAVE_ICALENDAR, ".ics"}, {5, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(SaveTypeExtension(c.type), QString::fromUtf8(c.extension)) << c.type;
}

// An extension that is already there wins over the chosen type, even when it belongs to another
// type: "name.txt" saved as delimited stays "name.txt". An empty name stays empty and does not
// turn into a bare ".txt".
TEST(SaveAsNameTest, ChosenNameWithoutExtensionGetsTheExtensionOfItsType) {
    const struct {
        const char* chosen;
        int type;
        const char* path;
    } cases[] = {
        {"/home/u/name", SAVE_LIST_FILE, "/home/u/name.td2"},
        {"/home/u/name", SAVE_TEXT, "/home/u/name.txt"},
        {"/home/u/name", SAVE_DELIMITED, "/home/u/name.csv"},
        {"/home/u/name.dat", SAVE_TEXT, "/home/u/name.dat"},
        {"/home/u/name.txt", SAVE_DELIMITED, "/home/u/name.txt"},
        {"/home/u.d/name", SAVE_TEXT, "/home/u.d/name.txt"}, // a dot in a folder is no extension
        {"", SAVE_TEXT, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathWithDefaultExtension(QString::fromUtf8(c.chosen), c.type),
                  QString::fromUtf8(c.path))
            << c.chosen << " " << c.type;
}

TEST_F(ExportTest, TextFileHoldsEachExportedItemsTextAndAnEmptyLine) {
    CToDoDoc doc;
    FillMixedList(doc);
    // Starts at a value no export can give, so the check below fails if the count is never
    // written.
    int count = -1;
    const QByteArray text = BuildExport(doc, SAVE_TEXT, &count);
    EXPECT_EQ(count, 2);
    // The blank line closes each item and does not just separate two, so the text ends with one
    // too. The to-do shows no time although it has one; the appointment's end is computed, 09:30 +
    // 1:15 = 10:45.
    EXPECT_EQ(text.toStdString(), std::string("ToDo Item:  Buy stamps\r\n"
                                              "Friday, December 18, 2026\r\n"
                                              "Priority: High\r\n"
                                              "at the post office\r\n"
                                              "\r\n"
                                              "Appointment:  Dentist\r\n"
                                              "Monday, December 21, 2026    09:30 - 10:45\r\n"
                                              "\r\n"));
}

// Only a foreign file holds an item of a kind outside the four; it has no text form.
TEST_F(ExportTest, AnItemOfAForeignKindGivesAnEmptyLineInTheTextFile) {
    CToDoDoc doc;
    doc.AddItem(Item(ITEM_REMINDER, Noon(2026, 12, 18), QStringLiteral("Call")), false);
    // Type 7 stands between two reminders so that its single "\r\n" can be told from the blank
    // line that ends the first one: two blank lines in a row are expected. It still counts as
    // exported, hence 3.
    doc.AddItem(Item(7, Noon(2026, 12, 19), QStringLiteral("foreign")), false);
    doc.AddItem(Item(ITEM_REMINDER, Noon(2026, 12, 20), QStringLiteral("Write")), false);
    int count = -1;
    EXPECT_EQ(BuildExport(doc, SAVE_TEXT, &count).toStdString(),
              std::string("Reminder:  Call\r\n"
                          "Friday, December 18, 2026\r\n"
                          "\r\n"
                          "\r\n"
                          "Reminder:  Write\r\n"
                          "Sunday, December 20, 2026\r\n"
                          "\r\n"));
    EXPECT_EQ(count, 3);

    // Whether a file is written depends on the number of exported items, not on whether they have
    // any text: one foreign item alone gives a file of two bytes.
    CToDoDoc alone;
    alone.AddItem(Item(7, Noon(2026, 12, 19), QStringLiteral("foreign")), false);
    const QString path = Path("foreign.txt");
    EXPECT_EQ(ExportList(alone, path, SAVE_TEXT), ExportResult::written);
    EXPECT_EQ(ReadAll(path), QByteArray("\r\n"));
}

TEST_F(ExportTest, CommaSeparatedFileHasTheHeaderThenOneLinePerExportedItem) {
    CToDoDoc doc;
    FillMixedList(doc);
    int count = -1;
    const QByteArray csv = BuildExport(doc, SAVE_DELIMITED, &count);
    EXPECT_EQ(count, 2);
    // Each field is quoted, empty ones too, so every line keeps eight columns. The to-do leaves
    // Time and Duration empty, and the year has two digits.
    EXPECT_EQ(csv.toStdString(),
              std::string("\"Type\",\"Description\",\"Date\",\"Time\",\"Duration\",\"Priority\","
                          "\"Status\",\"Notes\"\r\n"
                          "\"ToDo Item:\",\"Buy stamps\",\"12/18/26\",\"\",\"\",\"High\",\"\",\"at "
                          "the post office\"\r\n"
                          "\"Appointment:\",\"Dentist\",\"12/21/"
                          "26\",\"09:30\",\"01:15\",\"None\",\"\",\"\"\r\n"));
}

// The pieces make the whole export (one an item, the header first), and a list without an
// exported item gives none: not even the header line.
TEST_F(ExportTest, ExportInPiecesIsTheWholeExportAndNothingForAListWithoutExportedItems) {
    CToDoDoc mixed;
    FillMixedList(mixed);
    CToDoDoc onlyHidden;
    onlyHidden.AddItem(Item(ITEM_TODO, Noon(2026, 12, 19), QStringLiteral("gone"), STATUS_DELETED),
                       false);
    // Two items are exported from the mixed list, so text gives 2 pieces and the comma-separated
    // form 3 with its header. The list file type is no export and gives none, even for a list with
    // items.
    const struct {
        const CToDoDoc* list;
        int type;
        int pieces;
    } cases[] = {
        {&mixed, SAVE_TEXT, 2},
        {&mixed, SAVE_DELIMITED, 3},
        {&onlyHidden, SAVE_TEXT, 0},
        {&onlyHidden, SAVE_DELIMITED, 0},
        {&mixed, SAVE_LIST_FILE, 0},
    };
    for (const auto& c : cases) {
        QByteArrayList pieces;
        const int count = WriteExportPieces(
            *c.list, c.type, [&pieces](const QByteArray& piece) { pieces.append(piece); });
        int wholeCount = -1;
        const QByteArray whole = BuildExport(*c.list, c.type, &wholeCount);
        // Both counts are of items, not of pieces: the comma-separated case returns 2 while three
        // pieces arrive.
        EXPECT_EQ(count, wholeCount) << c.type;
        EXPECT_EQ(pieces.size(), c.pieces) << c.type;
        if (count > 0)
            EXPECT_EQ(pieces.join(), whole) << c.type;
    }
}

// Inside a field each double quote turns into an apostrophe and each CR or LF into one space, so
// "\r\n" leaves two spaces and a final "\n" leaves one. Commas stay, since the quotes around the
// field protect them.
TEST_F(ExportTest, LineBreaksAndDoubleQuotesInTextsNeverBreakACommaSeparatedLine) {
    const struct {
        const char* description;
        const char* notes;
        const char* line;
    } cases[] = {
        {"Call \"Bob\"\r\nabout it", "",
         "\"ToDo Item:\",\"Call 'Bob'  about it\",\"12/18/26\",\"\",\"\",\"None\",\"\",\"\"\r\n"},
        {"two\nlines", "a \"quoted\"\rnote\n",
         "\"ToDo Item:\",\"two lines\",\"12/18/26\",\"\",\"\",\"None\",\"\",\"a 'quoted' note "
         "\"\r\n"},
        {"\"", "\r\n", "\"ToDo Item:\",\"'\",\"12/18/26\",\"\",\"\",\"None\",\"\",\"  \"\r\n"},
        {"comma, inside", "",
         "\"ToDo Item:\",\"comma, inside\",\"12/18/26\",\"\",\"\",\"None\",\"\",\"\"\r\n"},
    };
    // The resource string carries its own line end, so what follows the header in the file is
    // exactly the item's line.
    const QByteArray header = LoadString(35116).toUtf8();
    for (const auto& c : cases) {
        CToDoDoc doc;
        auto item = Item(ITEM_TODO, Noon(2026, 12, 18), QString::fromUtf8(c.description));
        item->m_szDetails = QString::fromUtf8(c.notes);
        doc.AddItem(std::move(item), false);
        const QByteArray csv = BuildExport(doc, SAVE_DELIMITED);
        ASSERT_TRUE(csv.startsWith(header)) << c.description;
        const QByteArray line = csv.mid(header.size());
        EXPECT_EQ(line, QByteArray(c.line)) << c.description;
        // The one line feed left is the one that ends the line; a second would split the item over
        // two rows.
        EXPECT_EQ(line.count('\n'), 1) << c.description;
    }
}

// The text mixes characters of two and three bytes in UTF-8, so writing it in a single-byte code
// page would show at once.
TEST_F(ExportTest, TextsAreWrittenInUtf8) {
    CToDoDoc doc;
    doc.AddItem(Item(ITEM_REMINDER, Noon(2026, 12, 18),
                     QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC 5 \xE6\x97\xA5")),
                false);
    const QString path = Path("utf8.csv");
    EXPECT_EQ(ExportList(doc, path, SAVE_DELIMITED), ExportResult::written);
    EXPECT_TRUE(
        ReadAll(path).contains("\"Reminder:\",\"Caf\xC3\xA9 \xE2\x82\xAC 5 \xE6\x97\xA5\""));
}

TEST_F(ExportTest, AListWithNothingToExportCreatesNoFile) {
    const struct {
        const char* name;
        int type;
        bool withDeletedItem;
    } cases[] = {
        {"empty.txt", SAVE_TEXT, false},
        {"empty.csv", SAVE_DELIMITED, false},
        {"deleted.txt", SAVE_TEXT, true},
        {"deleted.csv", SAVE_DELIMITED, true},
    };
    for (const auto& c : cases) {
        CToDoDoc doc;
        doc.RefreshView(); // an empty list holds today's placeholder after a refresh
        // The list is not empty by its count, so the export has to judge by the items it would
        // write and not by GetCount.
        ASSERT_GT(doc.GetCount(), 0);
        if (c.withDeletedItem)
            doc.AddItem(Item(ITEM_TODO, Noon(2026, 12, 18), QStringLiteral("x"), STATUS_DELETED),
                        false);
        const QString path = Path(c.name);
        // Nothing to export is a result of its own, apart from failure: no file and no message.
        EXPECT_EQ(ExportList(doc, path, c.type), ExportResult::empty) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path)) << c.name;
        EXPECT_TRUE(TestEnv::UI().messages.empty()) << c.name;
    }
}

TEST_F(ExportTest, SavingAsTextOrCommaSeparatedExportsAndTheListKeepsItsFile) {
    const struct {
        const char* name;
        int type;
        const char* firstLine;
    } cases[] = {
        {"out.txt", SAVE_TEXT, "ToDo Item:  Buy stamps\r\n"},
        {"out.csv", SAVE_DELIMITED, "\"Type\",\"Description\""},
    };
    for (const auto& c : cases) {
        CToDoDoc doc;
        FillMixedList(doc);
        const QString own = Path("own.td2");
        ASSERT_TRUE(doc.DoSave(own));
        const QByteArray ownBytes = ReadAll(own);
        // Set after the save, so that an export which wrongly cleared the flag would be noticed at
        // the IsModified check.
        doc.SetModifiedFlag();

        // DoSave takes the format from this member, not from the extension of the path.
        doc.m_nSaveType = c.type;
        const QString target = Path(c.name);
        EXPECT_FALSE(doc.DoSave(target)) << "an export never becomes the list's file";
        // The type falls back to the list file after the export; if it stayed, the next ordinary
        // save would export again instead of saving the list.
        EXPECT_EQ(doc.m_nSaveType, SAVE_LIST_FILE);
        EXPECT_TRUE(ReadAll(target).startsWith(c.firstLine)) << c.name;
        EXPECT_EQ(doc.GetPathName(), own);
        EXPECT_EQ(doc.GetTitle(), QStringLiteral("own"));
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(ReadAll(own), ownBytes);
        // Closing lets go of own.td2, which the next case saves again from a new list.
        doc.OnCloseDocument();
    }
}

// Covers three reasons for failure: a write-protected file, a file held by an open list, and a
// folder that does not exist. Each must give exactly one message and leave the disk as it was.
TEST_F(ExportTest, AFailedExportLeavesTheExistingFileAsItWasAndIsReported) {
    CToDoDoc doc;
    FillMixedList(doc);
    const QByteArray old("the old content\r\n");

    const QString protectedPath = Path("protected.txt");
    ASSERT_TRUE(WriteFileAtomically(protectedPath, old));
    // Replacing a file by renaming another over it needs write permission on the folder, not on
    // the file, so such a write would not be stopped by this mode unless the mode is looked at
    // first.
    ASSERT_EQ(::chmod(QFile::encodeName(protectedPath).constData(), 0444), 0);

    // A list that is open for writing holds its file; an export must not overwrite it.
    CToDoDoc openList;
    const QString listPath = Path("open.td2");
    ASSERT_TRUE(openList.DoSave(listPath));
    const QByteArray listBytes = ReadAll(listPath);

    const struct {
        QString path;
        QByteArray before;
        QString message;
    } cases[] = {
        {protectedPath, old,
         QStringLiteral("Unable to write to %1, it is read-only or opened by someone else.")
             .arg(protectedPath)},
        {listPath, listBytes,
         QStringLiteral("Unable to write to %1, it is read-only or opened by someone else.")
             .arg(listPath)},
        {Path("missing-folder/x.txt"), QByteArray(),
         QStringLiteral("%1\nCannot find this file.\nPlease verify that the correct path and file "
                        "name are given.")
             .arg(Path("missing-folder/x.txt"))},
    };
    for (const auto& c : cases) {
        TestEnv::UI().messages.clear();
        EXPECT_EQ(ExportList(doc, c.path, SAVE_TEXT), ExportResult::failed) << qPrintable(c.path);
        // For the missing folder both sides are empty, as ReadAll gives nothing for a file that is
        // not there.
        EXPECT_EQ(ReadAll(c.path), c.before) << qPrintable(c.path);
        ASSERT_EQ(TestEnv::UI().messages.size(), 1u) << qPrintable(c.path);
        EXPECT_EQ(TestEnv::UI().messages[0].text, c.message);
        EXPECT_EQ(TestEnv::UI().messages[0].style, unsigned(MB_ICONEXCLAMATION));
    }
    EXPECT_FALSE(QFileInfo::exists(Path("missing-folder")));
    // Hidden names are listed too, and the filter matches ".txt" anywhere in a name, so a leftover
    // called after the target with a prefix or suffix would be counted beside protected.txt.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".txt")).size(),
              1)
        << "no temporary file stays";
    openList.OnCloseDocument();

    // Once the list is closed its file is an ordinary file again.
    TestEnv::UI().messages.clear();
    EXPECT_EQ(ExportList(doc, listPath, SAVE_TEXT), ExportResult::written);
    // The former list file now holds plain text: the extension of the target does not change the
    // format asked for.
    EXPECT_TRUE(ReadAll(listPath).startsWith("ToDo Item:  Buy stamps"));
}

// The Save As dialog, scripted: each answer is a chosen path and type, or a cancel (empty path).
class SaveAsUserInterface : public CRecordingUserInterface {
public:
    struct Choice {
        QString path;
        int type;
    };
    // An empty queue counts as a cancel, so a test whose code asks once too often gets false and a
    // higher count in `asked`. A cancel touches neither the path nor the list's type.
    bool AskSaveAsPath(CToDoDoc& list, QString& path) override {
        ++asked;
        if (choices.empty() || choices.front().path.isEmpty()) {
            if (!choices.empty())
                choices.pop_front();
            return false;
        }
        // Copied, not held by reference: pop_front destroys the element that a reference would
        // point to.
        const Choice choice = choices.front();
        choices.pop_front();
        list.m_nSaveType = choice.type;
        path = PathWithDefaultExtension(choice.path, choice.type);
        return true;
    }
    std::deque<Choice> choices;
    int asked = 0;
};

// Puts the scripted interface in the place of the shared recorder and opens a log, because some
// outcomes, such as a failed save-as, are checked by their log line.
class SaveAsTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        TestEnv::App().SetUserInterface(&ui);
        logPath = dir + QStringLiteral("/kalvory3.log");
        ASSERT_TRUE(TestEnv::App().Log().Open(logPath, false));
    }
    // The interface is a member of the fixture and dies with it, so the application must be given
    // the shared one back first; otherwise it would keep a pointer to a destroyed object.
    void TearDown() override {
        TestEnv::App().Log().Close();
        TestEnv::App().SetUserInterface(&TestEnv::UI());
    }

    // A list saved as own.td2 with items on the 18th ("Buy stamps"), the 19th ("Post letters")
    // and the 21st ("Dentist"); its active user filter shows the items containing "t" from the
    // 18th to the 20th, so the first two.
    void MakeFilteredList(CToDoDoc& doc) {
        doc.AddItem(Item(ITEM_TODO, Noon(2026, 12, 18), QStringLiteral("Buy stamps")), false);
        doc.AddItem(Item(ITEM_TODO, Noon(2026, 12, 19), QStringLiteral("Post letters")), false);
        doc.AddItem(Item(ITEM_APPOINTMENT, Noon(2026, 12, 21), QStringLiteral("Dentist")), false);
        // Saving with an empty path makes the list ask for one, so this choice must be queued
        // before DoSave and is used up by it.
        ui.choices.push_back({Path("own.td2"), SAVE_LIST_FILE});
        ASSERT_TRUE(doc.DoSave(QString()));
        // All three descriptions contain a "t", "Dentist" too, so it is the date range that drops
        // the item of the 21st.
        CViewFilter& filter = doc.UserFilter();
        filter.m_fByString = 1;
        filter.m_szString = QStringLiteral("t");
        filter.m_fDefaultRange = 0;
        filter.m_FromDate = Noon(2026, 12, 18);
        filter.m_ToDate = Noon(2026, 12, 20);
        doc.OnFilteredList();
        ASSERT_TRUE(doc.IsFiltered());
        ASSERT_EQ(doc.GetTitle(), QStringLiteral("own [*]"));
        // What the preparation itself asked, reported and logged is discarded here, so that tests
        // count from zero.
        ui.messages.clear();
        ui.asked = 0;
        MarkLog();
    }

    // Placeholders are skipped because a refresh can add one for today, which would change the
    // result without any real item having changed.
    static QStringList Descriptions(const CToDoDoc& doc) {
        QStringList out;
        for (int i = 0; i < doc.GetCount(); ++i)
            if (!doc.GetItem(i)->IsPseudo())
                out << doc.GetItem(i)->m_szDescription;
        return out;
    }
    // Reads through a list of its own, so the result shows what is on disk and not what the tested
    // list has in memory. Opening has to work even while that list still has the file open, as
    // after the cancelled save below.
    static QStringList DescriptionsInFile(const QString& path) {
        CToDoDoc reader;
        EXPECT_TRUE(reader.Open(path));
        const QStringList out = Descriptions(reader);
        reader.OnCloseDocument();
        return out;
    }
    // Whether the log got `text` since the last MarkLog.
    bool LogHolds(const char* text) const { return ReadAll(logPath).mid(logMark).contains(text); }
    // The mark is the log's length in bytes; LogHolds skips that many and searches just what was
    // added later.
    void MarkLog() { logMark = ReadAll(logPath).size(); }

    SaveAsUserInterface ui;
    QString logPath;
    qsizetype logMark = 0;
};

// The cancel row scripts SAVE_TEXT on purpose: the list must still end with the list file type,
// which shows that a cancelled choice leaves nothing behind.
TEST_F(SaveAsTest, AskingForAPathGivesThePathAndTypeChosenOrNothing) {
    const struct {
        const char* name;
        QString chosen; // empty: cancel
        int type;
        bool answer;
        QString path;
        int saveType;
    } cases[] = {
        {"list file", Path("a"), SAVE_LIST_FILE, true, Path("a.td2"), SAVE_LIST_FILE},
        {"text without extension", Path("b"), SAVE_TEXT, true, Path("b.txt"), SAVE_TEXT},
        {"comma-separated", Path("c.csv"), SAVE_DELIMITED, true, Path("c.csv"), SAVE_DELIMITED},
        {"cancel", QString(), SAVE_TEXT, false, QString(), SAVE_LIST_FILE},
    };
    for (const auto& c : cases) {
        CToDoDoc doc;
        ui.choices.push_back({c.chosen, c.type});
        QString path;
        EXPECT_EQ(doc.AskSaveAsPath(path), c.answer) << c.name;
        EXPECT_EQ(path, c.path) << c.name;
        EXPECT_EQ(doc.m_nSaveType, c.saveType) << c.name;
        if (!path.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(path)) << c.name << ": asking writes nothing";
        }
    }
}

TEST_F(SaveAsTest, FilteredOnlySaveAsTheListFileMakesTheListThatFile) {
    CToDoDoc doc;
    MakeFilteredList(doc);
    // Answers the question whether to save just the filtered items; Yes takes the path in which
    // the list itself is cut down to them.
    ui.answers = {IDYES};
    ui.choices.push_back({Path("subset"), SAVE_LIST_FILE});
    doc.OnFileSaveAs();

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(
        ui.messages[0].text,
        QStringLiteral("A View Filter is Active.\nDo you wish to save only the filtered list?"));
    EXPECT_EQ(doc.GetPathName(), Path("subset.td2"));
    EXPECT_EQ(Descriptions(doc),
              (QStringList{QStringLiteral("Buy stamps"), QStringLiteral("Post letters")}));
    EXPECT_EQ(DescriptionsInFile(Path("subset.td2")),
              (QStringList{QStringLiteral("Buy stamps"), QStringLiteral("Post letters")}));
    // The old file keeps all three items: the list shrinks in memory and in the new file, not in
    // the one it came from.
    EXPECT_EQ(DescriptionsInFile(Path("own.td2")),
              (QStringList{QStringLiteral("Buy stamps"), QStringLiteral("Post letters"),
                           QStringLiteral("Dentist")}));
    EXPECT_FALSE(doc.IsFiltered()) << "the filter is switched off at the end";
    EXPECT_EQ(doc.m_nSaveType, SAVE_LIST_FILE);
    EXPECT_FALSE(doc.m_fSaving);
    EXPECT_FALSE(LogHolds("Warning: File save-as failed."));
    doc.OnCloseDocument();
}

// With Yes, the list is first saved under its own path, then reduced to the filtered items for the
// export, and filled up again because an export does not make it a new file. The same steps with a
// list file as the target keep it reduced, as the test before shows.
TEST_F(SaveAsTest, AFilteredOnlyExportGivesTheListAllItsItemsBack) {
    const struct {
        const char* name;
        int type;
        const char* file;
        QByteArray content;
    } cases[] = {
        {"text", SAVE_TEXT, "subset.txt",
         "ToDo Item:  Buy stamps\r\nFriday, December 18, 2026\r\n\r\n"
         "ToDo Item:  Post letters\r\nSaturday, December 19, 2026\r\n\r\n"},
        {"comma-separated", SAVE_DELIMITED, "subset.csv",
         LoadString(35116).toUtf8() +
             "\"ToDo Item:\",\"Buy stamps\",\"12/18/26\",\"\",\"\",\"None\",\"\",\"\"\r\n"
             "\"ToDo Item:\",\"Post letters\",\"12/19/26\",\"\",\"\",\"None\",\"\",\"\"\r\n"},
    };
    for (const auto& c : cases) {
        CToDoDoc doc;
        MakeFilteredList(doc);
        // Without unsaved changes the IsModified check below could not show that the list was
        // saved before the export.
        doc.SetModifiedFlag();
        ui.answers = {IDYES};
        ui.choices.push_back({Path("subset"), c.type});
        SaveListAs(doc);

        EXPECT_EQ(ReadAll(Path(c.file)).toStdString(), c.content.toStdString()) << c.name;
        EXPECT_EQ(Descriptions(doc),
                  (QStringList{QStringLiteral("Buy stamps"), QStringLiteral("Post letters"),
                               QStringLiteral("Dentist")}))
            << c.name;
        EXPECT_EQ(doc.GetPathName(), Path("own.td2")) << c.name;
        EXPECT_EQ(doc.GetTitle(), QStringLiteral("own")) << c.name;
        EXPECT_FALSE(doc.IsModified()) << c.name << ": saved under its own path before the export";
        EXPECT_FALSE(doc.IsFiltered()) << c.name;
        EXPECT_TRUE(LogHolds("Warning: File save-as failed."))
            << c.name << ": an export never becomes the list's file";
        // Items that left the list for the export and came back must name this list as their owner
        // again.
        for (int i = 0; i < doc.GetCount(); ++i)
            EXPECT_EQ(doc.GetItem(i)->m_pDoc, &doc) << c.name;
        doc.OnCloseDocument();
    }
}

// The blocks share one queue of choices, so each has to use up what it queues; a choice left over
// would answer the next block's first question.
TEST_F(SaveAsTest, CancelsAndRefusalsLeaveTheListAsItWas) {
    // Yes to the question, then Cancel: the list was saved under its old path, the filter is off.
    {
        CToDoDoc doc;
        MakeFilteredList(doc);
        // Added after the first save, so finding it in own.td2 shows that the file was written
        // again before the path was asked for. It also makes four items in the list after the
        // cancel.
        doc.AddItem(Item(ITEM_TODO, Noon(2026, 12, 20), QStringLiteral("late addition")), false);
        doc.SetModifiedFlag();
        ui.answers = {IDYES};
        ui.choices.push_back({QString(), SAVE_LIST_FILE});
        doc.OnFileSaveAs();
        EXPECT_EQ(ui.asked, 1);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_TRUE(DescriptionsInFile(Path("own.td2")).contains(QStringLiteral("late addition")));
        EXPECT_FALSE(doc.IsFiltered());
        EXPECT_EQ(Descriptions(doc).size(), 4);
        EXPECT_EQ(doc.m_nSaveType, SAVE_LIST_FILE);
        EXPECT_FALSE(doc.m_fSaving);
        doc.OnCloseDocument();
    }
    // No to the question: the whole list goes to the new file; the filter stays.
    {
        CToDoDoc doc;
        MakeFilteredList(doc);
        ui.answers = {IDNO};
        ui.choices.push_back({Path("whole.td2"), SAVE_LIST_FILE});
        SaveListAs(doc);
        EXPECT_EQ(doc.GetPathName(), Path("whole.td2"));
        // Three items, though the active filter shows two: with No the filter does not touch what
        // is saved.
        EXPECT_EQ(DescriptionsInFile(Path("whole.td2")).size(), 3);
        EXPECT_TRUE(doc.IsFiltered());
        doc.OnCloseDocument();
    }
    // No filter, Cancel: nothing asked, nothing written.
    {
        ui.messages.clear();
        CToDoDoc doc;
        doc.AddItem(Item(ITEM_TODO, Noon(2026, 12, 18), QStringLiteral("x")), false);
        ui.choices.push_back({QString(), SAVE_LIST_FILE});
        SaveListAs(doc);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_TRUE(doc.GetPathName().isEmpty());
        EXPECT_EQ(doc.m_nSaveType, SAVE_LIST_FILE);
        EXPECT_FALSE(doc.m_fSaving);
    }
    // A save in progress: nothing at all.
    {
        CToDoDoc doc;
        doc.m_fSaving = true;
        ui.asked = 0;
        SaveListAs(doc);
        EXPECT_EQ(ui.asked, 0);
        // The flag belongs to the save that is under way, so the refused call must not clear it on
        // its way out.
        EXPECT_TRUE(doc.m_fSaving);
    }
}

// Here the save fails after the list was already cut down to two items, so the third has to come
// back and the path has to return to own.td2.
TEST_F(SaveAsTest, AFailedFilteredOnlySaveGivesTheListAllItsItemsBack) {
    CToDoDoc doc;
    MakeFilteredList(doc);
    const QString blocked = Path("blocked.td2");
    ASSERT_TRUE(WriteFileAtomically(blocked, "keep"));
    ASSERT_EQ(::chmod(QFile::encodeName(blocked).constData(), 0444), 0);
    ui.answers = {IDYES};
    ui.choices.push_back({blocked, SAVE_LIST_FILE});
    ui.choices.push_back(
        {QString(), SAVE_LIST_FILE}); // if asked again for the write-protected file
    ui.asked = 0;
    ui.messages.clear();
    SaveListAs(doc);
    // Not asked again: the save under the chosen name fails and says so.
    EXPECT_EQ(ui.asked, 1);
    ASSERT_FALSE(ui.messages.empty());
    // The last message is checked, not the first, because the question about the filtered list was
    // recorded before it.
    EXPECT_EQ(ui.messages.back().text,
              QStringLiteral("Unable to write to %1, it is read-only or opened by someone else.")
                  .arg(blocked));
    EXPECT_EQ(ReadAll(blocked), QByteArray("keep"));
    EXPECT_EQ(Descriptions(doc),
              (QStringList{QStringLiteral("Buy stamps"), QStringLiteral("Post letters"),
                           QStringLiteral("Dentist")}));
    EXPECT_EQ(doc.GetPathName(), Path("own.td2"));
    EXPECT_TRUE(LogHolds("Warning: File save-as failed."));
    EXPECT_FALSE(doc.IsFiltered());
    doc.OnCloseDocument();
}

} // namespace
