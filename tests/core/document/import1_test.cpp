/*
 * Builds 1.0 list files byte by byte and checks what the import makes of them. The tests go from
 * the small step to the whole: one day number, one record, a run of records with a bad one in it,
 * then a file on disk with its message, title and modified state. The helpers compose the bytes,
 * either field by field or raw for records that are wrong on purpose. The fixture sets the local
 * clock before each import test, because a record without a usable date becomes an item due today,
 * and it empties the message list that the tests share.
 */
#include "app/savefile.h"
#include "document/import1.h"
#include "document/listview.h"
#include "document/tododoc.h"
#include "testenv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Low byte first, whatever the machine's own byte order: 300 is 0x012C and gives the bytes 2C 01.
QByteArray Le16(uint16_t v) {
    QByteArray out;
    out.append(char(v & 0xFF)).append(char(v >> 8));
    return out;
}

// One 1.0 record: its length, then the fields and `tail` (bytes after the notes).
QByteArray Record(uint16_t day, uint8_t flags, uint16_t priority, const QByteArray& description,
                  const QByteArray& notes, const QByteArray& tail = QByteArray()) {
    // The length put in front counts the body alone, not its own two bytes. Record(0, 0, 0, "one",
    // "") has 2 + 1 + 2 fixed bytes, 4 for the description with its zero byte and 1 for the empty
    // notes, so the length is 10 and the record takes 12 bytes.
    QByteArray body = Le16(day);
    body.append(char(flags));
    body.append(Le16(priority));
    body.append(description).append('\0');
    body.append(notes).append('\0');
    body.append(tail);
    return Le16(uint16_t(body.size())) + body;
}

// A record of exactly these bytes after its length.
QByteArray RawRecord(const QByteArray& body) {
    // Nothing is added to the body, so it may be shorter than the five fixed bytes or lack a zero
    // byte. The length itself stays true, which keeps such a record apart from a truncated one.
    return Le16(uint16_t(body.size())) + body;
}

// The smallest view a list can work with. It draws nothing and answers the calls with fixed
// values, but counts PostSave, which is how a test sees that an import asked for a save.
class PlainView : public CListView {
public:
    int FillTree(CToDoDoc&, CTimeStamp, CTimeStamp, CTimeStamp, CToDoItem*) override { return 0; }
    bool SetTreeFont(const CListFont*) override { return true; }
    void PostSave() override { ++saves; }
    void PostExpandAll() override {}
    int saves = 0;
};

// The real items of a list (placeholders left out).
std::vector<const CToDoItem*> Items(const CToDoDoc& doc) {
    // The pointers still belong to the document, so the result must not outlive it or a change
    // that removes items.
    std::vector<const CToDoItem*> out;
    for (int i = 0; i < doc.GetCount(); ++i)
        if (!doc.GetItem(i)->IsPseudo())
            out.push_back(doc.GetItem(i));
    return out;
}

class Import1Test : public ::testing::Test {
protected:
    void SetUp() override {
        // Today() has to give the same day in the import and in the expectations, so the clock is
        // set before a test body runs.
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0);
        // The folder carries the test's name, so files of one test cannot turn up in another.
        dir = TestEnv::TempDir() + QStringLiteral("/import-") +
              QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(dir);
        TestEnv::UI().messages.clear();
    }
    QString Write(const char* name, const QByteArray& bytes) const {
        const QString path = dir + u'/' + QString::fromUtf8(name);
        // EXPECT rather than ASSERT, because a googletest ASSERT can only be used in a function
        // that returns void.
        EXPECT_TRUE(WriteFileAtomically(path, bytes));
        return path;
    }
    QString dir;
};

// A day number d becomes (d + 1) * 86400 seconds, and numbers above 25568 have 25568 taken off
// first. The upper limit comes from a signed 32-bit time: 24854 gives 24855 * 86400 = 2147472000,
// which fits, while 24855 would give 2147558400, which does not, so it counts as no date and gives
// 0.
TEST(Version1DateTest, DayNumbersBecomeUtcMidnightsOrNoDate) {
    const struct {
        uint16_t day;
        int32_t stamp;
    } cases[] = {
        {0, 0},
        {1, 2 * 86400},
        {100, 101 * 86400},
        {25569, 2 * 86400},                   // 25569 - 25568 = 1
        {25568 + 20804, 20805 * 86400},       // 2026-12-18 00:00 UTC
        {25568 + 24854, (24854 + 1) * 86400}, // the last day number whose moment a time value holds
        {25568 + 24855, 0},
        {25568, 0}, // not reduced: 25569 days on is past the range
        {24854, (24854 + 1) * 86400},
        {24855, 0},
        {65535, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Version1Date(c.day), CTimeStamp(c.stamp)) << c.day;
}

// One record per row, each read into a list of its own. Bit 0x10 alone marks an item done, as the
// 0xEF row with all the other bits shows. Priorities above 4 become 4. A done item gets its due
// date as done date, and that is today when the record has no usable date. Texts are Windows-1252,
// where 0x80 is the euro sign and 0x93 and 0x94 are curly quotes.
TEST_F(Import1Test, RecordsBecomeToDoItemsByTheFieldRules) {
    const CTimeStamp today = Today();
    // Kept apart from today although both name 18 December: a due date read from a day number is
    // midnight UTC, whereas today comes from the local clock.
    const CTimeStamp dec18 = CTimeStamp(20805 * 86400); // 2026-12-18 00:00 UTC
    const struct {
        const char* name;
        QByteArray record;
        CTimeStamp due;
        bool undated;
        bool done;
        CTimeStamp doneDate;
        uint16_t priority;
        QString description;
        QString notes;
    } cases[] = {
        {"no date", Record(0, 0, 2, "plain", ""), today, true, false, CTimeStamp(0), 2,
         QStringLiteral("plain"), QString()},
        {"no date, done", Record(0, 0x10, 0, "finished", ""), today, true, true, today, 0,
         QStringLiteral("finished"), QString()},
        {"dated", Record(25568 + 20804, 0, 1, "dated", "line 1\r\nline 2"), dec18, false, false,
         CTimeStamp(0), 1, QStringLiteral("dated"), QStringLiteral("line 1\r\nline 2")},
        {"dated, done", Record(25568 + 20804, 0x10, 4, "done", ""), dec18, false, true, dec18, 4,
         QStringLiteral("done"), QString()},
        {"other flag bits", Record(25568 + 20804, 0xEF, 3, "not done", ""), dec18, false, false,
         CTimeStamp(0), 3, QStringLiteral("not done"), QString()},
        {"priority 9", Record(0, 0, 9, "urgent", ""), today, true, false, CTimeStamp(0), 4,
         QStringLiteral("urgent"), QString()},
        {"priority 0xFFFF", Record(0, 0, 0xFFFF, "urgent", ""), today, true, false, CTimeStamp(0),
         4, QStringLiteral("urgent"), QString()},
        {"8-bit texts", Record(0, 0, 0, "5 \x80 caf\xE9", "\x93quoted\x94"), today, true, false,
         CTimeStamp(0), 0, QString::fromUtf8("5 \xE2\x82\xAC caf\xC3\xA9"),
         QString::fromUtf8("\xE2\x80\x9Cquoted\xE2\x80\x9D")},
        {"bytes after the notes", Record(0, 0, 1, "tail", "n", "\x01\x02\x03"), today, true, false,
         CTimeStamp(0), 1, QStringLiteral("tail"), QStringLiteral("n")},
        {"a date past the range", Record(65535, 0x10, 1, "far", ""), today, true, true, today, 1,
         QStringLiteral("far"), QString()},
    };
    for (const auto& c : cases) {
        CToDoDoc doc;
        // Starts at a value that no row expects, so the check below passes only if the call writes
        // its result.
        Version1Read read = Version1Read::damaged;
        // Has to stop the test on failure, since GetItem(0) below needs an item. The count also
        // shows that bytes after the notes are skipped by the record's length and not read as a
        // second record.
        ASSERT_EQ(AddVersion1Items(doc, c.record, &read), 1) << c.name;
        EXPECT_EQ(read, Version1Read::complete) << c.name;
        ASSERT_EQ(doc.GetCount(), 1) << c.name;
        const CToDoItem& item = *doc.GetItem(0);
        EXPECT_EQ(item.m_wType, ITEM_TODO) << c.name;
        EXPECT_EQ(item.m_DueDate, c.due) << c.name;
        EXPECT_EQ(item.IsUndated(), c.undated) << c.name;
        EXPECT_EQ(item.IsDone(), c.done) << c.name;
        EXPECT_EQ(item.m_DoneDate, c.doneDate) << c.name;
        // Masks out the two bits checked above. What is left must be zero, so none of the record's
        // other flag bits reaches the status.
        EXPECT_EQ(item.m_Status & ~(STATUS_UNDATED | STATUS_DONE), 0) << c.name;
        EXPECT_EQ(item.m_wPriority, c.priority) << c.name;
        EXPECT_EQ(item.m_szDescription, c.description) << c.name;
        EXPECT_EQ(item.m_szDetails, c.notes) << c.name;
        EXPECT_EQ(item.m_pDoc, &doc) << c.name;
    }
}

// Three outcomes are told apart. Truncated means that the file ends before the length a record
// announces, damaged that the record is all there but its fields do not fit in it, and complete
// anything else, even a single stray byte at the end, which is too short to be a length. Records
// before the bad one stay in the list, and good ones after it are not looked for.
TEST_F(Import1Test, ReadingStopsAtTheFirstBadRecordAndKeepsTheOnesBefore) {
    const QByteArray three =
        Record(0, 0, 0, "one", "") + Record(0, 0, 0, "two", "") + Record(0, 0, 0, "three", "");
    QByteArray cut = Record(0, 0, 0, "cut", "notes");
    // The body is 5 + 4 + 6 = 15 bytes and its length still says so, but only 12 of them are left.
    cut.chop(3);
    const struct {
        const char* name;
        QByteArray bytes;
        Version1Read result;
        const char* descriptions; // comma-separated
    } cases[] = {
        {"empty file", QByteArray(), Version1Read::complete, ""},
        {"three records", three, Version1Read::complete, "one,two,three"},
        {"three records and a stray byte", three + QByteArray(1, '\x07'), Version1Read::complete,
         "one,two,three"},
        {"a truncated last record", three + cut, Version1Read::truncated, "one,two,three"},
        {"a length beyond the file", three + Le16(100) + QByteArray(10, 'x'),
         Version1Read::truncated, "one,two,three"},
        {"a record shorter than its fixed fields",
         three + RawRecord(QByteArray("\0\0\0\0", 4)) + three, Version1Read::damaged,
         "one,two,three"},
        {"an empty record", Record(0, 0, 0, "one", "") + RawRecord(QByteArray()),
         Version1Read::damaged, "one"},
        // The next record's bytes hold zeros: a reader that ran past the record would find them.
        {"a description without its zero byte",
         Record(0, 0, 0, "one", "") + RawRecord(QByteArray("\0\0\0\0\0abc", 8)) + three,
         Version1Read::damaged, "one"},
        {"notes without their zero byte", RawRecord(QByteArray("\0\0\0\0\0abc\0de", 11)) + three,
         Version1Read::damaged, ""},
        {"no room for the notes", RawRecord(QByteArray("\0\0\0\0\0abc\0", 9)) + three,
         Version1Read::damaged, ""},
    };
    for (const auto& c : cases) {
        CToDoDoc doc;
        Version1Read read = Version1Read::complete;
        const int added = AddVersion1Items(doc, c.bytes, &read);
        EXPECT_EQ(read, c.result) << c.name;
        // SkipEmptyParts makes the empty string an empty list; without it the split would give one
        // empty description.
        const QStringList expected =
            QString::fromUtf8(c.descriptions).split(u',', Qt::SkipEmptyParts);
        EXPECT_EQ(added, expected.size()) << c.name;
        QStringList got;
        // Goes over all items, so a placeholder or a half-read record in the list would show up as
        // an extra entry.
        for (int i = 0; i < doc.GetCount(); ++i)
            got << doc.GetItem(i)->m_szDescription;
        EXPECT_EQ(got, expected) << c.name;
    }
}

TEST_F(Import1Test, ImportingAFileReportsTheCountOrTheFileErrorAndSetsTheListUp) {
    const QByteArray three = Record(0, 0, 0, "one", "") +
                             Record(25568 + 20804, 0x10, 9, "two", "") +
                             Record(0, 0, 0, "three", "");
    QByteArray cut = Record(0, 0, 0, "cut", "");
    // Takes away just the zero byte that ends the empty notes: the length says 10 and 9 bytes
    // follow, which is enough to make the file truncated.
    cut.chop(1);
    const struct {
        const char* name;
        QByteArray bytes;
        int items;
        QString message;
        unsigned style;
    } cases[] = {
        {"old.tdo", three + QByteArray(1, '\0'), 3, QStringLiteral("3 records imported."),
         MB_ICONINFORMATION},
        {"none.tdo", QByteArray(), 0, QStringLiteral("0 records imported."), MB_ICONINFORMATION},
        {"cut.tdo", three + cut, 3, QStringLiteral("Failed to open document."), MB_ICONEXCLAMATION},
        {"bad.tdo", Record(0, 0, 0, "one", "") + RawRecord("abc"), 1,
         QStringLiteral("Failed to open document."), MB_ICONEXCLAMATION},
    };
    for (const auto& c : cases) {
        TestEnv::UI().messages.clear();
        const QString path = Write(c.name, c.bytes);
        CToDoDoc doc;
        PlainView view;
        doc.AttachView(&view);
        // True says that the file could be read, not that its records were good. The cut and bad
        // rows return true as well, and the failure shows in the message alone.
        EXPECT_TRUE(doc.ImportVersion1(path)) << c.name;
        // Counted with Items() and not GetCount(), so that a placeholder in the list does not
        // matter.
        EXPECT_EQ(Items(doc).size(), size_t(c.items)) << c.name;
        ASSERT_EQ(TestEnv::UI().messages.size(), 1u) << c.name;
        EXPECT_EQ(TestEnv::UI().messages[0].text, c.message) << c.name;
        EXPECT_EQ(TestEnv::UI().messages[0].style, c.style) << c.name;
        // Set up as after an open: titled after the 1.0 file, looking at today.
        EXPECT_EQ(doc.GetTitle(), QString::fromUtf8(c.name).section(u'.', 0, 0)) << c.name;
        EXPECT_EQ(doc.GetCurrentDay(), Today()) << c.name;
        EXPECT_TRUE(doc.GetPathName().isEmpty()) << "the 1.0 file never becomes the list's file";
        // Imported items are not in the list's own file yet: they must be saved.
        EXPECT_EQ(doc.IsModified(), c.items > 0) << c.name;
        // One request to save for the whole import, not one per record, and none when nothing was
        // added.
        EXPECT_EQ(view.saves, c.items > 0 ? 1 : 0) << c.name;
    }
}

// Unlike a file with bad records, one that cannot be read at all gives false and skips the set-up
// that follows an import, so title, items and modified state stay as they were.
TEST_F(Import1Test, AFileThatCannotBeReadIsReportedAndLeavesTheListAlone) {
    const struct {
        const char* name;
        QString path;
        QString message;
    } cases[] = {
        {"missing", dir + QStringLiteral("/missing.tdo"),
         dir + QStringLiteral("/missing.tdo\nCannot find this file.\nPlease verify that the "
                              "correct path and file name are given.")},
        {"a folder", dir, QStringLiteral("Failed to open document.")},
    };
    for (const auto& c : cases) {
        TestEnv::UI().messages.clear();
        CToDoDoc doc;
        // A title that could not come from either path, so that a change of title would be seen.
        doc.SetTitle(QStringLiteral("New list"));
        EXPECT_FALSE(ImportVersion1(doc, c.path)) << c.name;
        EXPECT_EQ(doc.GetCount(), 0) << c.name;
        EXPECT_EQ(doc.GetTitle(), QStringLiteral("New list")) << c.name;
        EXPECT_FALSE(doc.IsModified()) << c.name;
        ASSERT_EQ(TestEnv::UI().messages.size(), 1u) << c.name;
        EXPECT_EQ(TestEnv::UI().messages[0].text, c.message) << c.name;
    }
}

} // namespace
