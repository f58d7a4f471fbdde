/*
 * Saves and opens list files and checks both the bytes on disk and the list that comes back. Files
 * are either written by a document or put together from a header, a font record, a filter record
 * and items, so that a test can choose an old version or spoil a single field. A large part is
 * about the lock file beside a list: it decides whether a second open is read-only, and what
 * happens to locks, guards and temporary files that a killed program left behind. The fixture
 * gives each test its own folder and resets the clock, the messages and the read-only switch,
 * which all tests share. Some tests start /bin/sh or Python with olefile as child processes.
 */
#include "app/savefile.h"
#include "compoundedit.h"
#include "document/archive.h"
#include "document/compoundfile.h"
#include "document/listfile.h"
#include "document/listreader.h"
#include "document/listview.h"
#include "document/tododoc.h"
#include "testenv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

CTimeStamp Noon(int y, int m, int d) { return CTimeStamp(y, m, d, 12, 0, 0); }

// A file that cannot be opened and an empty one both give an empty array, so a caller to whom the
// difference matters has to check it separately.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Low byte first. Negative coordinates are cast by the caller: uint16_t(-20) is 0xFFEC and gives
// the bytes EC FF.
QByteArray Le16(uint16_t v) {
    QByteArray out;
    out.append(char(v & 0xFF)).append(char(v >> 8));
    return out;
}

std::unique_ptr<CToDoItem> Item(uint16_t type, CTimeStamp day, const char* text) {
    auto item = std::make_unique<CToDoItem>();
    item->m_wType = type;
    item->m_DueDate = day;
    item->m_DueTime = CTimeInterval(0, 9, 30, 0);
    // The text is taken as UTF-8, which lets the literals with umlauts and Cyrillic letters
    // through.
    item->m_szDescription = QString::fromUtf8(text);
    return item;
}

// Gives the item's own bytes without the class tag that stands before an item in a list; the tests
// put that tag in by hand. Call it before the item is moved into a document.
QByteArray StoredItem(const CToDoItem& item) {
    CArchiveWriter ar;
    item.Serialize(ar);
    return ar.Data();
}

// A list file put together from its parts, for files this program would not write itself.
QByteArray ComposeFile(uint16_t version, const QByteArray& contents, const QByteArray& appVersion = "2.0.26") {
    CListHeader header;
    header.SetAppVersion(appVersion);
    header.m_wDocVersion = version;
    QByteArray file;
    // The contents go in as they are, without a check against the version in the header. That is
    // what lets a test pair any version with any contents.
    EXPECT_TRUE(WriteCompoundFile({EncodeHeader(header), contents}, file));
    return file;
}

// The record is 50 bytes long: 32 for the face name, five 16-bit numbers and eight single bytes.
// The layout test compares it with what a list with an untouched font saves, so the values here
// have to follow the defaults of CListFont.
QByteArray DefaultFontRecord() {
    CArchiveWriter ar;
    QByteArray face("MS Sans Serif");
    // The name takes 13 bytes, and 19 zeros fill up its fixed width.
    face.resize(32, '\0');
    ar.WriteBytes(face);
    for (int16_t v : {int16_t(-13), int16_t(0), int16_t(0), int16_t(0), int16_t(400)})
        ar.WriteI16(v);
    for (uint8_t v : {0, 0, 0, 0, 1, 2, 1, 0x22})
        ar.WriteU8(v);
    return ar.Data();
}

class ListFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0);
        dir = TestEnv::TempDir() + QStringLiteral("/lists-") + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(dir);
        TestEnv::UI().messages.clear();
        // A test that stops at a failed ASSERT while the switch is on would otherwise make the
        // lists of later tests read-only.
        TestEnv::App().m_bOpenReadOnly = false;
    }
    QString Path(const char* name) const { return dir + u'/' + QString::fromUtf8(name); }
    QString Write(const char* name, const QByteArray& bytes) const {
        const QString path = Path(name);
        EXPECT_TRUE(WriteFileAtomically(path, bytes));
        return path;
    }
    // Saves a list holding `items` under `name`.
    QString SaveList(const char* name, std::vector<std::unique_ptr<CToDoItem>> items) {
        // Takes the items over, so raw pointers to them are of no use to the caller afterwards.
        // The document is gone when the function returns, and the test can open the file as its
        // first user.
        CToDoDoc doc;
        for (auto& item : items)
            doc.AddItem(std::move(item), false);
        const QString path = Path(name);
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }
    // Reads the file from disk again, so what is compared is what was really written and not what
    // a document still holds in memory.
    CCompoundFileStreams Streams(const QString& path) {
        CCompoundFileStreams streams;
        EXPECT_EQ(ReadCompoundFile(ReadAll(path), streams), CompoundReadResult::ok);
        return streams;
    }
    QString dir;
};

TEST_F(ListFileTest, HeaderCarriesVersionStampAndDocumentVersion) {
    CToDoDoc doc;
    // The file stores edges, not a size: right is 10 + 300 = 310 and bottom is -20 + 200 = 180.
    // QRect::right() would give 309, so it cannot be used for the expected bytes.
    doc.SetWindowPlacement(QRect(10, -20, 300, 200), true, false);
    const QString path = Path("header.td2");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    const QByteArray header = Streams(path).header;
    // 16 bytes of version text, 2 of document version, 8 for the window's edges and 4 for its two
    // states.
    ASSERT_EQ(header.size(), 30);
    EXPECT_EQ(header.left(16), QByteArray("3.0.0").leftJustified(16, '\0'));
    // 0x7533 with the low byte first, which is 30003.
    EXPECT_EQ(header.mid(16, 2), QByteArray("\x33\x75"));
    EXPECT_EQ(header.mid(18, 8), Le16(10) + Le16(uint16_t(-20)) + Le16(310) + Le16(180));
    EXPECT_EQ(header.mid(26, 4), Le16(1) + Le16(0));
}

TEST_F(ListFileTest, ContentsLayoutOfThreeItemsAndOfAnEmptyList) {
    std::vector<std::unique_ptr<CToDoItem>> items;
    items.push_back(Item(ITEM_TODO, Noon(2026, 12, 18), "one"));
    items.push_back(Item(ITEM_TODO, Noon(2026, 12, 19), "two"));
    items.push_back(Item(ITEM_TODO, Noon(2026, 12, 20), "three"));
    // Taken before the items are moved into SaveList below; after that the vector's pointers are
    // empty.
    const QByteArray stored[] = {StoredItem(*items[0]), StoredItem(*items[1]), StoredItem(*items[2])};
    const QByteArray contents = Streams(SaveList("three.td2", std::move(items))).contents;

    CViewFilter filter;
    CArchiveWriter filterBytes;
    filter.Serialize(filterBytes);
    const QByteArray prefix = DefaultFontRecord() + filterBytes.Data();
    ASSERT_TRUE(contents.startsWith(prefix));
    // The bytes are the count 3, the mark FF FF for a class seen for the first time, schema 1, the
    // name's length 9 and the name, 17 in all. Later items refer to that class with 01 80 instead
    // of naming it again. The literal is split before the name because a hex escape takes in all
    // hex digits that follow, so the C would become part of \x00.
    const QByteArray expected = QByteArray("\x03\x00\xFF\xFF\x01\x00\x09\x00" "CToDoItem", 17) + stored[0] +
                                QByteArray("\x01\x80", 2) + stored[1] + QByteArray("\x01\x80", 2) + stored[2] + QByteArray(4, '\0');
    EXPECT_EQ(contents.mid(prefix.size()), expected);

    // Without items the class is never named: what remains is a count of two zero bytes and the
    // same four zero bytes that end a filled list.
    const QByteArray empty = Streams(SaveList("empty.td2", {})).contents;
    EXPECT_EQ(empty.mid(prefix.size()), QByteArray(6, '\0'));
}

// Sets fields away from their defaults, saves, opens and compares. Saving the opened list once
// more then covers the fields that are not compared one by one, because a lost value would change
// the bytes.
TEST_F(ListFileTest, RoundTripKeepsItemsFilterFontAndPlacement) {
    CToDoDoc doc;
    auto item = Item(ITEM_APPOINTMENT, Noon(2026, 12, 24), "Bescherung – Привет");
    item->m_szDetails = QStringLiteral("line 1\r\nline 2");
    item->m_Keywords << QStringLiteral("Family") << QStringLiteral("Büro");
    item->m_Duration = CTimeInterval(0, 2, 0, 0);
    item->m_Status = STATUS_DONE | STATUS_UNDATED;
    item->m_wChainID = 3;
    item->m_RecurringLayout = 0x1234;
    doc.AddItem(std::move(item), false);
    doc.AddItem(Item(ITEM_REMINDER, Noon(2027, 1, 2), "reminder"), false);
    doc.UserFilter().m_fByKeywords = 1;
    doc.UserFilter().m_Keywords << QStringLiteral("Family");
    CListFont font;
    // Bytes after the name's zero are filled in on purpose. The font must keep all 32 bytes as
    // they are, or a list would change by being opened and saved.
    font.faceBytes = QByteArray("DejaVu Sans\0garbage after the name", 32);
    font.height = -16;
    font.weight = 700;
    font.italic = 1;
    doc.SetFont(font);
    doc.SetWindowPlacement(QRect(5, 6, 400, 300), false, true);
    doc.RefreshView(); // as after every change: today's placeholder is part of the list
    const QString path = Path("roundtrip.td2");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    const QByteArray first = ReadAll(path);

    CToDoDoc back;
    ASSERT_TRUE(back.Open(path));
    EXPECT_EQ(back.GetFont(), font) << "font bytes, face name's 32 bytes included";
    // Both start as the opposite of what was stored, so the checks fail if the call leaves them
    // alone.
    bool maximized = true, minimized = false;
    EXPECT_EQ(back.GetWindowPlacement(&maximized, &minimized), QRect(5, 6, 400, 300));
    EXPECT_FALSE(maximized);
    EXPECT_TRUE(minimized);
    EXPECT_EQ(back.UserFilter().m_Keywords, QStringList{QStringLiteral("Family")});
    // The list also holds today's placeholder, so only the items that are not pseudo are counted.
    int real = 0;
    for (int i = 0; i < back.GetCount(); ++i)
        real += !back.GetItem(i)->IsPseudo();
    EXPECT_EQ(real, 2);
    const CToDoItem* appointment = nullptr;
    // Looks the appointment up by its type, since its place in the list after opening is not what
    // is tested here.
    for (int i = 0; i < back.GetCount(); ++i)
        if (back.GetItem(i)->m_wType == ITEM_APPOINTMENT)
            appointment = back.GetItem(i);
    ASSERT_NE(appointment, nullptr);
    EXPECT_EQ(appointment->m_szDescription, QStringLiteral("Bescherung – Привет"));
    EXPECT_EQ(appointment->m_Keywords, (QStringList{QStringLiteral("Family"), QStringLiteral("Büro")}));
    EXPECT_EQ(appointment->m_Status, STATUS_DONE | STATUS_UNDATED);

    // Saved under another name, so that the first file stays as it was.
    ASSERT_TRUE(back.OnSaveDocument(Path("again.td2")));
    CCompoundFileStreams a, b;
    ReadCompoundFile(first, a);
    ReadCompoundFile(ReadAll(Path("again.td2")), b);
    // Only the contents are compared; the header has a test of its own.
    EXPECT_EQ(a.contents, b.contents) << "saving what was read writes the same bytes";
}

// A file of version 20026 goes straight from the font to the items. Opening it gives the list a
// reset filter and marks it modified, and the next save writes version 30003 with a filter record
// in place.
TEST_F(ListFileTest, OldVersionWithoutFilterIsUpgradedAtTheNextSave) {
    auto item = Item(ITEM_TODO, Noon(2026, 12, 19), "from 2.0");
    // The count is 1 here, and no filter bytes stand between the font record and the count.
    const QByteArray contents = DefaultFontRecord() + QByteArray("\x01\x00\xFF\xFF\x01\x00\x09\x00" "CToDoItem", 17) +
                                StoredItem(*item) + QByteArray(4, '\0');
    const QString path = Write("old.td2", ComposeFile(20026, contents));
    CToDoDoc doc;
    ASSERT_TRUE(doc.Open(path));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.UserFilter().m_fDefaultRange, 1);
    doc.OnFileSave();
    EXPECT_FALSE(doc.IsModified());
    const CCompoundFileStreams streams = Streams(path);
    EXPECT_EQ(streams.header.mid(16, 2), QByteArray("\x33\x75"));
    CViewFilter reset;
    CArchiveWriter filterBytes;
    reset.Serialize(filterBytes);
    // The font record takes the first 50 bytes, so the filter record begins at offset 50; an
    // untouched filter takes 31 bytes.
    EXPECT_EQ(streams.contents.mid(50, 31), filterBytes.Data()) << "a filter record follows the font";
}

// Files store the user filter from version 20027 on, the first version that has it included.
TEST_F(ListFileTest, TheFilterRecordIsReadFromVersion20027On) {
    // Differs from a reset filter in many fields, so a filter that was skipped cannot pass for one
    // that was read.
    CViewFilter stored;
    stored.Reset();
    stored.m_fContentFilter = 1;
    stored.m_fByKeywords = 1;
    stored.m_Keywords = QStringList{QStringLiteral("Home"), QStringLiteral("Work")};
    stored.m_fByString = 1;
    stored.m_szString = QStringLiteral("mum");
    stored.m_fDefaultRange = 0;
    stored.m_FromDate = Noon(2026, 12, 1);
    stored.m_ToDate = Noon(2026, 12, 31);
    CArchiveWriter storedBytes;
    stored.Serialize(storedBytes);
    CViewFilter reset;
    reset.Reset();
    CArchiveWriter resetBytes;
    reset.Serialize(resetBytes);

    auto item = Item(ITEM_TODO, Noon(2026, 12, 19), "after the filter");
    // The items behind the filter show that the reader took exactly the filter's bytes. If it read
    // a filter that is not there, or missed one that is, it would look for the item count in the
    // wrong place.
    const QByteArray items = QByteArray("\x01\x00\xFF\xFF\x01\x00\x09\x00"
                                        "CToDoItem",
                                        17) +
                             StoredItem(*item) + QByteArray(4, '\0');
    const struct {
        uint16_t version;
        bool hasFilter;
    } cases[] = {{20026, false}, {20027, true}, {20028, true}, {30003, true}};
    // 20026 and 20027 are the two sides of the limit. 20028 and 30003 show that the record stays
    // from there on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const QByteArray contents =
            DefaultFontRecord() + (c.hasFilter ? storedBytes.Data() : QByteArray()) + items;
        const QString path = Write("versions.td2", ComposeFile(c.version, contents));
        CToDoDoc doc;
        ASSERT_TRUE(doc.Open(path));
        CArchiveWriter got;
        doc.UserFilter().Serialize(got);
        EXPECT_EQ(got.Data(), c.hasFilter ? storedBytes.Data() : resetBytes.Data());
        bool found = false;
        for (int i = 0; i < doc.GetCount(); ++i)
            found |= doc.GetItem(i)->m_szDescription == QStringLiteral("after the filter");
        EXPECT_TRUE(found) << "the item after the filter record";
        // The next round writes and opens the same path, so the list is closed before that.
        doc.OnCloseDocument();
    }
}

TEST_F(ListFileTest, IncompatibleVersionsAreRefusedNamingFileAndStoredVersion) {
    // 30004 is one above the version this program writes, and 20006 is too old. The contents are
    // left empty, because the header alone must be enough to refuse the file.
    for (uint16_t version : {uint16_t(20006), uint16_t(30004)}) {
        TestEnv::UI().messages.clear();
        const QString path = Write("future.td2", ComposeFile(version, QByteArray(), "9.9 beta"));
        const QByteArray before = ReadAll(path);
        CToDoDoc doc;
        EXPECT_FALSE(doc.Open(path));
        // The message that names the file and its build comes first, then the general one for a
        // failed open.
        ASSERT_EQ(TestEnv::UI().messages.size(), 2u) << version;
        EXPECT_EQ(TestEnv::UI().messages[0].text, QStringLiteral("future.td2 was created with incompatible build 9.9 beta"));
        EXPECT_EQ(TestEnv::UI().messages[1].text, QStringLiteral("Failed to open document."));
        EXPECT_EQ(doc.GetCount(), 0);
        EXPECT_EQ(ReadAll(path), before) << "a refused file is never changed";
    }
}

// Most rows spoil one thing in a file that would otherwise load, so a refusal can be traced to
// that one thing. In the absurd count, FF FF announces a 32-bit count, here 0x7FFFFFFF, with no
// items behind it. The tag 05 80 refers to a class number 5 that was never introduced.
TEST_F(ListFileTest, DamagedFilesAreRefusedWithTheLoadError) {
    auto item = Item(ITEM_TODO, Noon(2026, 12, 19), "x");
    CViewFilter filter;
    CArchiveWriter fw;
    filter.Serialize(fw);
    const QByteArray head = DefaultFontRecord() + fw.Data();
    const QByteArray validItems = QByteArray("\x01\x00\xFF\xFF\x01\x00\x09\x00" "CToDoItem", 17) + StoredItem(*item) + QByteArray(4, '\0');
    struct Case {
        const char* name;
        QByteArray file;
    };
    // Two entries, the second a reference to the first item (object number 2).
    QByteArray backReference = validItems.left(validItems.size() - 4) + QByteArray("\x02\x00", 2) + QByteArray(4, '\0');
    // The count has to say 2, or the reader would stop after the first item and never reach the
    // reference.
    backReference[0] = 2;
    QByteArray schema2 = validItems;
    // Offset 4 is the low byte of the schema, after two bytes of count and the two bytes FF FF.
    schema2[4] = 2;
    QByteArray otherClass = validItems;
    // The other name is nine letters long as well, so the stored length stays right and only the
    // class is unknown.
    otherClass.replace("CToDoItem", "CToDoList");
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"not a compound file", QByteArray("just some text, certainly not a list")},
        {"truncated compound file", ComposeFile(30003, head + validItems).left(700)},
        {"schema 2", ComposeFile(30003, head + schema2)},
        {"unknown class", ComposeFile(30003, head + otherClass)},
        {"reference to nothing read", ComposeFile(30003, head + QByteArray("\x01\x00\x05\x80", 4))},
        {"back reference to an item", ComposeFile(30003, head + backReference)},
        {"absurd count", ComposeFile(30003, head + QByteArray("\xFF\xFF\xFF\xFF\xFF\x7F", 6))},
        {"items end early", ComposeFile(30003, head + validItems.left(validItems.size() - 10))},
        {"header too short", [] { QByteArray f; WriteCompoundFile({QByteArray("3.0", 3), QByteArray()}, f); return f; }()},
    };
    for (const Case& c : cases) {
        TestEnv::UI().messages.clear();
        const QString path = Write("damaged.td2", c.file);
        CToDoDoc doc;
        EXPECT_FALSE(doc.Open(path)) << c.name;
        ASSERT_FALSE(TestEnv::UI().messages.empty()) << c.name;
        // Only the last message is compared, so a row may show a more specific one before it.
        EXPECT_EQ(TestEnv::UI().messages.back().text, QStringLiteral("Failed to open document.")) << c.name;
        // Also holds for files whose first item was good: a list that fails to load keeps nothing
        // of what was read up to there.
        EXPECT_EQ(doc.GetCount(), 0) << c.name;
        EXPECT_EQ(ReadAll(path), c.file) << c.name;
    }
    TestEnv::UI().messages.clear();
    CToDoDoc doc;
    // Both opens add to the same messages. The check below looks at the last one, which belongs to
    // the missing file.
    EXPECT_FALSE(doc.Open(dir)) << "a directory";
    EXPECT_FALSE(doc.Open(Path("missing.td2")));
    ASSERT_FALSE(TestEnv::UI().messages.empty());
    EXPECT_TRUE(TestEnv::UI().messages.back().text.startsWith(Path("missing.td2") + QStringLiteral("\nCannot find this file.")));
}

// The list reader alone: each refused file gives its kind, the message the caller shows and a
// reason for the log; it shows nothing itself.
TEST_F(ListFileTest, TheReaderGivesEachRefusedFileItsMessage) {
    // The bytes are handed over directly and none of the paths has to exist; the path serves to
    // name the file in the message. Without a path the message says "File" instead.
    auto item = Item(ITEM_TODO, Noon(2026, 12, 19), "x");
    CViewFilter filter;
    CArchiveWriter fw;
    filter.Serialize(fw);
    const QByteArray head = DefaultFontRecord() + fw.Data();
    const QByteArray items = QByteArray("\x01\x00\xFF\xFF\x01\x00\x09\x00" "CToDoItem", 17) + StoredItem(*item) + QByteArray(4, '\0');
    QByteArray schema2 = items;
    schema2[4] = 2;
    QByteArray shortHeader;
    WriteCompoundFile({QByteArray("3.0", 3), QByteArray()}, shortHeader);
    const QString loadError = QStringLiteral("Failed to open document.");
    const struct Case {
        const char* name;
        QString path;
        QByteArray file;
        CListReadError::Kind kind;
        // Goes with the message text: 35104 for an incompatible version and 61697 for every other
        // refusal in the table.
        unsigned messageId;
        QString message;
    } cases[] = {
        {"empty file", Path("a.td2"), QByteArray(), CListReadError::notAList, 61697, loadError},
        {"not a compound file", Path("a.td2"), QByteArray("plain text, not a list"), CListReadError::notAList, 61697, loadError},
        {"truncated compound file", Path("a.td2"), ComposeFile(30003, head + items).left(700), CListReadError::notAList, 61697, loadError},
        {"no Header stream", Path("a.td2"), ReadAll(QStringLiteral(KALVORY_TEST_DATA "/compound_no_header.td2")), CListReadError::notAList, 61697, loadError},
        {"version 20006", Path("old.td2"), ComposeFile(20006, head + items, "1.9"), CListReadError::incompatibleVersion, 35104, QStringLiteral("old.td2 was created with incompatible build 1.9")},
        {"version 30004", Path("new.td2"), ComposeFile(30004, head + items, "4.0 \x80"), CListReadError::incompatibleVersion, 35104, QStringLiteral("new.td2 was created with incompatible build 4.0 \u20AC")},
        {"version 30004 without a file name", QString(), ComposeFile(30004, QByteArray(), "4.0"), CListReadError::incompatibleVersion, 35104, QStringLiteral("File was created with incompatible build 4.0")},
        {"header too short", Path("a.td2"), shortHeader, CListReadError::damagedHeader, 61697, loadError},
        {"schema 2", Path("a.td2"), ComposeFile(30003, head + schema2), CListReadError::damagedContents, 61697, loadError},
        {"items end early", Path("a.td2"), ComposeFile(30003, head + items.left(items.size() - 10)), CListReadError::damagedContents, 61697, loadError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv::UI().messages.clear();
        // ReadAll gives an empty array for a file it cannot open. If the test data were missing,
        // its row would be refused as an empty file and pass for the wrong reason, so only the row
        // meant to be empty may be empty.
        ASSERT_FALSE(c.file.isEmpty() && QByteArrayView(c.name) != "empty file");
        CListFileData data;
        CListReadError error;
        EXPECT_FALSE(ReadListFile(c.path, c.file, data, error));
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_EQ(error.messageId, c.messageId);
        EXPECT_EQ(error.message, c.message);
        EXPECT_FALSE(error.reason.isEmpty());
        // Holds for the rows that break off within the items too: the caller gets either the whole
        // list or none of it.
        EXPECT_TRUE(data.contents.items.empty());
        EXPECT_TRUE(TestEnv::UI().messages.empty()) << "the reader shows nothing";
    }

    // The counterpart to the refused files: the same items in an older version are read without an
    // error, and the result says that no filter was stored.
    CListFileData data;
    CListReadError error;
    ASSERT_TRUE(ReadListFile(Path("a.td2"), ComposeFile(20026, DefaultFontRecord() + items), data, error));
    EXPECT_EQ(error.kind, CListReadError::none);
    EXPECT_EQ(data.header.m_wDocVersion, 20026);
    EXPECT_FALSE(data.contents.hasFilter) << "a file before 20027 has no filter record";
    ASSERT_EQ(data.contents.items.size(), 1u);
    EXPECT_EQ(data.contents.items[0]->m_szDescription, QStringLiteral("x"));
    EXPECT_FALSE(data.contentsMissing);
}

TEST_F(ListFileTest, MissingContentsOpensAsAnEmptyList) {
    CListHeader header;
    QByteArray file;
    // A compound file whose Contents stream is empty, and one without a Contents stream.
    CCompoundFileStreams streams{EncodeHeader(header), QByteArray()};
    ASSERT_TRUE(WriteCompoundFile(streams, file));
    const QByteArray withoutContents = WithoutContentsStream(file);
    // Checked because an empty file would be refused below, which is a different case from a
    // compound file that lacks one stream.
    ASSERT_FALSE(withoutContents.isEmpty());
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {{"empty.td2", file}, {"nocontents.td2", withoutContents}};
    CViewFilter reset;
    reset.Reset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv::UI().messages.clear();
        const QString path = Write(c.name, c.file);
        CToDoDoc doc;
        ASSERT_TRUE(doc.Open(path));
        EXPECT_TRUE(TestEnv::UI().messages.empty());
        // Not read-only, so the user can go on with the list and save it under the same name.
        EXPECT_FALSE(doc.IsReadOnly());
        for (int i = 0; i < doc.GetCount(); ++i)
            EXPECT_TRUE(doc.GetItem(i)->IsPseudo()) << "only today's placeholder";
        EXPECT_EQ(doc.GetFont(), CListFont());
        CArchiveWriter expected, got;
        reset.Serialize(expected);
        doc.UserFilter().Serialize(got);
        EXPECT_EQ(got.Data(), expected.Data()) << "the user filter is the reset one";
    }
}

// Covers two ways to become read-only, a lock held by another document and the file's own
// permissions. The lock counts per open document: a second one in the same program is kept out as
// well.
TEST_F(ListFileTest, ASecondOpenOfALockedListAndAWriteProtectedFileAreReadOnly) {
    const QString path = SaveList("shared.td2", {});
    CToDoDoc first;
    ASSERT_TRUE(first.Open(path));
    EXPECT_FALSE(first.IsReadOnly());
    CToDoDoc second;
    ASSERT_TRUE(second.Open(path));
    EXPECT_TRUE(second.IsReadOnly());
    EXPECT_EQ(second.GetTitle(), QStringLiteral("shared (Read Only)"));
    // Closing gives up the lock; this is what makes the third open writable.
    first.OnCloseDocument();
    CToDoDoc third;
    ASSERT_TRUE(third.Open(path));
    EXPECT_FALSE(third.IsReadOnly()) << "the lock went with the first list";
    third.OnCloseDocument();

    const QString locked = SaveList("protected.td2", {});
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0444), 0);
    CToDoDoc protectedList;
    ASSERT_TRUE(protectedList.Open(locked));
    EXPECT_TRUE(protectedList.IsReadOnly());
    const QByteArray before = ReadAll(locked);
    // The change, the modified flag and the save are all tried, and the bytes on disk must still
    // be the same. SaveModified has to return true all the same, or a read-only list could not be
    // closed.
    protectedList.AddItem(Item(ITEM_TODO, Noon(2026, 12, 20), "dropped"), false);
    protectedList.SetModifiedFlag();
    protectedList.OnFileSave();
    EXPECT_TRUE(protectedList.SaveModified());
    EXPECT_EQ(ReadAll(locked), before);
}

TEST_F(ListFileTest, AStaleLockOfADeadProcessIsTakenOver) {
    const QString path = SaveList("stale.td2", {});
    // A lock file as a process that has ended would leave it: its own pid, long gone.
    QProcess child;
    // The shell prints its own pid. Once waitForFinished returns it has ended, so the number
    // belongs to a process that existed but is gone.
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    ASSERT_TRUE(child.waitForFinished());
    const QByteArray deadPid = child.readAllStandardOutput().trimmed();
    QFile lock(CListStorage::LockPathFor(path));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // Three lines: the holder's pid, its program and its host. The host has to be this machine,
    // because a pid from elsewhere says nothing about the processes here.
    lock.write(deadPid + "\nkalvory\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    CToDoDoc doc;
    ASSERT_TRUE(doc.Open(path));
    EXPECT_FALSE(doc.IsReadOnly());
}

// A lock file as a kill between its creation and the writing of its holder leaves it (empty),
// or as anyone who can write in the folder can make it: old ones are stale, a fresh one may still
// be getting its holder written.
TEST_F(ListFileTest, AnOldLockFileWithoutAReadableHolderIsTakenOver) {
    // Each row writes a lock file, sets its age and opens the list. Age decides only if no holder
    // can be read from the file: after 60 seconds such a lock is taken over, while a fresh one is
    // respected. A holder that is alive keeps its lock however old the file is, as the last row
    // shows with this process's own pid.
    struct Case {
        const char* name;
        QByteArray content;
        int ageSeconds;
        bool writable;
    };
    const Case cases[] = {
        {"empty and old", QByteArray(), 60, true},
        {"garbage and old", QByteArray("not a pid\n\x01\x02"), 60, true},
        {"zero holder and old", QByteArray("0\nkalvory\nhost\n"), 60, true},
        {"empty and fresh", QByteArray(), 0, false},
        {"a live holder, old", QByteArray::number(qint64(::getpid())) + "\n" +
                                   QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().toUtf8() + "\n" +
                                   QSysInfo::machineHostName().toUtf8() + "\n",
         60, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name per row, so that a lock from one row cannot affect the next.
        const QString path = SaveList(QByteArray("unreadable" + QByteArray::number(n++) + ".td2").constData(), {});
        const QString lockPath = CListStorage::LockPathFor(path);
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(c.content);
        lock.close();
        const QDateTime when = QDateTime::currentDateTime().addSecs(-c.ageSeconds);
        // The time is set in a second step because writing the content would set it to now again.
        // ReadWrite opens the file without emptying it, which WriteOnly would do.
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        ASSERT_TRUE(lock.setFileTime(when, QFileDevice::FileModificationTime));
        lock.close();
        CToDoDoc doc;
        ASSERT_TRUE(doc.Open(path));
        EXPECT_EQ(doc.IsReadOnly(), !c.writable);
        doc.OnCloseDocument();
        // In the rows where the list opens read-only, the lock is not the document's own and
        // closing does not have to remove it.
        QFile::remove(lockPath);
    }
    // A kill during a take-over leaves the old empty lock with an empty guard (and guards of
    // guards): neither blocks the list, and none is left afterwards.
    const QString path = SaveList("guarded.td2", {});
    const QString lockPath = CListStorage::LockPathFor(path);
    // The lock, the guard of the lock and the guard of that guard. All three are empty and made 60
    // seconds old below.
    const QStringList left = {lockPath, lockPath + QStringLiteral(".rmlock"),
                              lockPath + QStringLiteral(".rmlock.rmlock")};
    for (const QString& name : left) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    CToDoDoc doc;
    ASSERT_TRUE(doc.Open(path));
    EXPECT_FALSE(doc.IsReadOnly());
    // Only the guards are checked for being gone. The first path is the lock, which the open
    // document now holds itself.
    EXPECT_FALSE(QFileInfo::exists(left[1]));
    EXPECT_FALSE(QFileInfo::exists(left[2]));
    doc.OnCloseDocument();

    // The lock of a process that is gone, with an empty guard a killed take-over left.
    QProcess child;
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    ASSERT_TRUE(child.waitForFinished());
    const QByteArray deadPid = child.readAllStandardOutput().trimmed();
    {
        // The inner block closes both files at its end, so the lock's text is on disk before the
        // list is opened.
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(deadPid + "\nkalvory\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        QFile guard(left[1]);
        ASSERT_TRUE(guard.open(QIODevice::WriteOnly));
        // Ten seconds here, not 60, and the lock itself is fresh: a holder known to be dead needs
        // no waiting time.
        ASSERT_TRUE(guard.setFileTime(QDateTime::currentDateTime().addSecs(-10), QFileDevice::FileModificationTime));
    }
    CToDoDoc again;
    ASSERT_TRUE(again.Open(path));
    EXPECT_FALSE(again.IsReadOnly()) << "the dead holder's lock is taken over at once";
    again.OnCloseDocument();
}

// A kill during a save leaves the temporary file of the write, and a kill during a stale-lock
// take-over its guard file; the next writer of the list removes its own leftovers, nothing else.
TEST_F(ListFileTest, OpeningForWritingRemovesWhatAKilledWriterLeft) {
    const QString path = SaveList("leftovers.td2", {});
    // The name of a save's temporary file: a dot, the list's name, ".tmp-" and six characters.
    const QString temporary = Path(".leftovers.td2.tmp-AbC123");
    const QString guard = CListStorage::LockPathFor(path) + QStringLiteral(".rmlock");
    // Near misses that must stay: a file that merely starts with the list's name, a suffix of
    // eight characters instead of six, and the temporary file of another list.
    const QStringList kept = {Path("leftovers.td2.backup"), Path(".leftovers.td2.tmp-toolong1"),
                              Path(".other.td2.tmp-AbC123")};
    const QStringList made = QStringList(kept) << temporary << guard;
    for (const QString& name : made) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("partial");
    }
    QFile guardFile(guard);
    ASSERT_TRUE(guardFile.open(QIODevice::ReadWrite));
    // The loop above wrote text into the guard too. It is emptied again, as a killed take-over
    // would leave it, and its age is set after that, because changing the size also changes the
    // time.
    guardFile.resize(0);
    ASSERT_TRUE(guardFile.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                      QFileDevice::FileModificationTime));
    guardFile.close();

    CToDoDoc reader; // a second program's read-only copy removes nothing
    CToDoDoc writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_FALSE(writer.IsReadOnly());
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_FALSE(QFileInfo::exists(guard));
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(name)) << name.toStdString();

    // Made again after the writer has cleaned up. To the second document it looks like a save in
    // progress, and as it does not hold the lock it must leave the file alone.
    QFile again(temporary);
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.close();
    ASSERT_TRUE(reader.Open(path));
    EXPECT_TRUE(reader.IsReadOnly());
    EXPECT_TRUE(QFileInfo::exists(temporary)) << "the writer may be saving right now";
    writer.OnCloseDocument();
}

// A save that goes through a temporary file puts a new file in place of the old one, so the
// permissions do not carry over by themselves.
TEST_F(ListFileTest, ASaveLeavesNoTemporaryFileAndKeepsThePermissions) {
    const QString path = SaveList("modes.td2", {});
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    CToDoDoc doc;
    ASSERT_TRUE(doc.Open(path));
    doc.AddItem(Item(ITEM_TODO, Noon(2026, 12, 20), "kept"), false);
    ASSERT_TRUE(doc.OnSaveDocument(path));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Hidden is needed to see names that start with a dot, which a left-over temporary file would
    // have. The lock file belongs in the list because the document is still open.
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral("*modes*")}, QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral(".modes.td2.lock"), QStringLiteral("modes.td2")}));
    doc.OnCloseDocument();
}

TEST_F(ListFileTest, ClosingRecordsTheListAndReadOnlyOnRequestOnly) {
    const QString requested = SaveList("requested.td2", {});
    const QString plain = SaveList("plain.td2", {});
    CToDoApp& app = TestEnv::App();
    // Entries of an earlier run or test would mix with the numbered ones written here. The counter
    // is set back to 0 for the same reason, so that the first list closed becomes Doc1.
    app.Settings().DeleteSection(QStringLiteral("Last Open Files"));
    app.m_bRecordOpenLists = true;
    app.m_nLastOpenDoc = 0;
    app.m_strActiveDocPath = plain;
    {
        app.m_bOpenReadOnly = true;
        CToDoDoc doc;
        ASSERT_TRUE(doc.Open(requested));
        // Switched off before the list is closed: the {RO} mark has to come from how this document
        // was opened, not from the switch at closing time.
        app.m_bOpenReadOnly = false;
        EXPECT_TRUE(doc.SaveModified());
        doc.OnCloseDocument();
    }
    {
        CToDoDoc doc;
        ASSERT_TRUE(doc.Open(plain));
        doc.OnCloseDocument();
    }
    app.m_bRecordOpenLists = false;
    // Written in small letters on purpose: the section is found whatever the case of its name.
    const QString section = QStringLiteral("last open files");
    EXPECT_EQ(app.Settings().GetString(section, QStringLiteral("Doc1"), QString()), requested + QStringLiteral("{RO}"));
    EXPECT_EQ(app.Settings().GetString(section, QStringLiteral("Doc2"), QString()), plain);
    // The number of the list whose path is the active one. plain.td2 is closed second, so it is 2.
    EXPECT_EQ(app.Settings().GetInt(section, QStringLiteral("ActiveNum"), 0), 2);
}

// A new list needs a file from the start. If the question for its name is cancelled, OnNewDocument
// returns false and the document stays without a path.
TEST_F(ListFileTest, NewListIsSavedAtOnceOrNotCreated) {
    CToDoDoc cancelled;
    EXPECT_FALSE(cancelled.OnNewDocument()) << "the headless file question is always cancelled";
    EXPECT_TRUE(cancelled.GetPathName().isEmpty());
}

TEST_F(ListFileTest, AReadThatGivesItsBytesBackReadsTheSameItems) {
    // Enough items for the memory of the bytes read to go back several times along the way.
    std::vector<std::unique_ptr<CToDoItem>> items;
    // Plain pointers beside the owning vector. They stay good while it grows, because only the
    // unique_ptrs move and not the items they point to.
    std::vector<const CToDoItem*> stored;
    for (int i = 0; i < 9000; ++i) {
        auto item = std::make_unique<CToDoItem>();
        item->m_DueDate = Noon(2026, 12, 1 + i % 28);
        item->m_szDescription = QStringLiteral("item %1 \u20ac").arg(i);
        // Notes and keywords are spread so that the records differ in length and content. Item 6
        // has notes and "Work", item 12 notes and "Home", item 7 neither.
        if (i % 3 == 0)
            item->m_szDetails = QStringLiteral("notes of item %1").arg(i);
        if (i % 2 == 0)
            item->m_Keywords << (i % 4 == 0 ? QStringLiteral("Home") : QStringLiteral("Work"));
        stored.push_back(item.get());
        items.push_back(std::move(item));
    }
    CViewFilter filter;
    const QByteArray contents = EncodeContents(CListFont(), filter, stored);
    for (const bool release : {false, true}) {
        SCOPED_TRACE(release ? "bytes given back" : "bytes kept");
        // Built from pointer and size to force a real copy. A plain copy of the QByteArray would
        // share its memory with contents, which is still needed for the comparison at the end.
        QByteArray own(contents.constData(), contents.size()); // a buffer of its own to give back
        CListContents read;
        CViewFilter readFilter;
        DecodeContents(own, kNewestDocVersion, read, readFilter, release);
        ASSERT_EQ(read.items.size(), stored.size());
        std::vector<const CToDoItem*> back;
        for (const auto& item : read.items)
            back.push_back(item.get());
        // Encoding the items again compares all that is stored in them at once, including their
        // order, and the filter too.
        EXPECT_EQ(EncodeContents(CListFont(), readFilter, back), contents);
    }
}

TEST_F(ListFileTest, DumpWritesOneIndexLinePerItem) {
    const QString logPath = TestEnv::TempDir() + QStringLiteral("/dump.log");
    ASSERT_TRUE(TestEnv::App().Log().Open(logPath, false));
    CToDoDoc doc;
    // RefreshView is not called, so no placeholder joins the list and the dump has to count
    // exactly one item.
    doc.AddItem(Item(ITEM_TODO, Noon(2026, 12, 19), "only one"), false);
    doc.OnDatabaseDump();
    // The log is closed before it is read, so that nothing of the dump is still waiting in a
    // buffer.
    CloseLog();
    const QString log = QString::fromUtf8(ReadAll(logPath));
    EXPECT_TRUE(log.contains(QStringLiteral("============== Database Dump ==============")));
    EXPECT_TRUE(log.contains(QStringLiteral("Num Items: 1\n")));
    EXPECT_EQ(log.count(QStringLiteral("============== Index: ")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("============== Index: 0\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("m_szDescription = only one")));
    EXPECT_TRUE(log.contains(QStringLiteral("============== End Dump ==============")));
}

TEST_F(ListFileTest, AnIndependentCompoundFileReaderSeesTheTwoStreams) {
    // 200 items make Contents longer than 4096 bytes, the size from which the compound file format
    // keeps a stream in ordinary sectors. The 30 bytes of Header go into the mini stream, so the
    // other reader has to find its way through both kinds of storage.
    std::vector<std::unique_ptr<CToDoItem>> items;
    for (int i = 0; i < 200; ++i)
        items.push_back(Item(ITEM_TODO, Noon(2026, 12, 1 + i % 28), "an item with some text to make the stream long"));
    const QString path = SaveList("olefile.td2", std::move(items));
    const CCompoundFileStreams ours = Streams(path);
    // Prints the sorted stream names on one line and the two lengths on the next. A stream too
    // many or an extra folder in the file would change the first line.
    const char* script = "import sys, olefile\n"
                         "ole = olefile.OleFileIO(sys.argv[1])\n"
                         "print(sorted('/'.join(e) for e in ole.listdir(streams=True, storages=True)))\n"
                         "print(len(ole.openstream('Header').read()), len(ole.openstream('Contents').read()))\n";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QByteArray out = python.readAllStandardOutput();
    // An olefile that is not installed or a file it rejects ends the script with an error; the
    // text of that error is added to the failure.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    EXPECT_EQ(out, "['Contents', 'Header']\n30 " + QByteArray::number(ours.contents.size()) + "\n");
}

} // namespace
