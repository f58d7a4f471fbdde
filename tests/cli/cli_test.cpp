// End-to-end tests of kalvory-cli: each test writes small lists (with the core's own writers, so
// that the program's reading is checked against an independent source), runs the built program
// in a fresh settings and log folder, and checks its output, its exit status and the files.
#include "compoundedit.h"
#include "document/archive.h"
#include "document/compoundfile.h"
#include "document/listfile.h"
#include "document/liststorage.h"
#include "model/intlsettings.h"
#include "model/recurrence.h"
#include "model/timestamp.h"
#include "model/todoitem.h"
#include "view/viewfilter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The date value of the day `n` days from today.
CTimeStamp DayAt(int n) {
    return DateAtNoon(Today() + CTimeInterval(n, 0, 0, 0));
}

struct CRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

std::string S(const QByteArray& b) {
    return b.toStdString();
}
std::string S(const QString& s) {
    return s.toStdString();
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A list file as the core writes it: header (version `version`, placement 10,20,300,400), the
// default font, a filter record unless the version predates it, and `items` in this order.
QByteArray ListFile(const std::vector<const CToDoItem*>& items,
                    uint16_t version = kNewestDocVersion) {
    CListHeader header;
    header.SetAppVersion(QByteArrayLiteral("3.0.0"));
    header.m_wDocVersion = version;
    header.m_rcWindow[0] = 10;
    header.m_rcWindow[1] = 20;
    header.m_rcWindow[2] = 300;
    header.m_rcWindow[3] = 400;
    CListFont font;
    CViewFilter filter;
    QByteArray contents = EncodeContents(font, filter, items);
    if (version < kFilterDocVersion) {
        CArchiveWriter w;
        filter.Serialize(w);
        contents.remove(CListFont::kStoredSize, w.Data().size());
    }
    QByteArray file;
    EXPECT_TRUE(WriteCompoundFile(CCompoundFileStreams{EncodeHeader(header), contents}, file));
    return file;
}

std::unique_ptr<CToDoItem> Item(uint16_t kind, CTimeStamp due, const QString& description) {
    auto item = std::make_unique<CToDoItem>();
    item->m_wType = kind;
    item->m_DueDate = due;
    item->m_DueTime = CTimeInterval(0, 12, 0, 0);
    item->m_Duration = CTimeInterval(0);
    item->m_wPriority = 0;
    item->m_fRemind = 0;
    item->m_RemindTime = CTimeInterval(-1);
    item->m_Status = 0;
    item->m_szDescription = description;
    item->m_CreationDateTime = due;
    return item;
}

std::vector<const CToDoItem*> Ptrs(const std::vector<std::unique_ptr<CToDoItem>>& items) {
    std::vector<const CToDoItem*> out;
    for (const auto& i : items)
        out.push_back(i.get());
    return out;
}

QJsonObject Json(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << S(error.errorString()) << "\n"
                                                     << S(text.left(400));
    return doc.object();
}

// One record of a 1.0 list.
QByteArray Version1Record(uint16_t day, uint8_t flags, uint16_t priority,
                          const QByteArray& description, const QByteArray& notes) {
    QByteArray body;
    body.append(char(day & 0xFF)).append(char(day >> 8)).append(char(flags));
    body.append(char(priority & 0xFF)).append(char(priority >> 8));
    body.append(description).append('\0').append(notes).append('\0');
    QByteArray record;
    record.append(char(body.size() & 0xFF)).append(char(body.size() >> 8)).append(body);
    return record;
}

// The day number of the 1.0 format for a calendar day (days since 1899-12-30).
uint16_t Version1Day(int year, int month, int day) {
    return static_cast<uint16_t>(QDate(1970, 1, 1).daysTo(QDate(year, month, day)) - 1 + 25568);
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(Path(QStringLiteral("config/kalvory")));
        m_today = Today();
    }

    QString Path(const QString& name) const { return m_dir.path() + u'/' + name; }
    QString LogPath() const { return Path(QStringLiteral("state/kalvory/kalvory3.log")); }

    // Runs the program with `args`; `program` runs instead when given (a wrapper that starts it),
    // and `inChild` runs in the child before it starts.
    CRun Run(const QStringList& args, const QByteArray& input = QByteArray(),
             const QStringList& unset = {}, const QString& program = QString(),
             const std::function<void()>& inChild = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : unset)
            env.remove(name);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), Path(QStringLiteral("state")));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_dir.path());
        if (inChild)
            p.setChildProcessModifier(inChild);
        p.start(program.isEmpty() ? QStringLiteral(KALVORY_CLI_PATH) : program, args);
        EXPECT_TRUE(p.waitForStarted());
        if (!input.isEmpty())
            p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        CRun r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    QString WriteList(const QString& name, const std::vector<std::unique_ptr<CToDoItem>>& items,
                      uint16_t version = kNewestDocVersion) {
        const QString path = Path(name);
        WriteAll(path, ListFile(Ptrs(items), version));
        return path;
    }

    QTemporaryDir m_dir;
    CTimeStamp m_today;
    CIntlSettings m_intl; // the defaults: the tests run under the C locale without [intl]
};

#define EXPECT_ONE_LINE(err) EXPECT_EQ((err).count('\n'), 1) << S(err)

// ---- show --json ----

TEST_F(CliTest, ShowPrintsTheStoredContentAsRead) {
    std::vector<std::unique_ptr<CToDoItem>> items;
    items.push_back(Item(ITEM_TODO, DayAt(-3), QStringLiteral("Caf\u00e9 bill")));
    items[0]->m_Status = 0x33; // upcoming, overdue, done, deleted: only done survives reading
    items[0]->m_DoneDate = m_today;
    items[0]->m_wPriority = 4;
    items[0]->m_Keywords = QStringList{QStringLiteral("Home"), QStringLiteral("Work")};
    items.push_back(Item(ITEM_APPOINTMENT, m_today,
                         QStringLiteral("\u65e5\u672c meeting"))); // not Windows-1252
    items[1]->m_DueTime = CTimeInterval(0, 9, 5, 0);
    items[1]->m_Duration = CTimeInterval(0, 1, 30, 0);
    items[1]->m_szDetails = QStringLiteral("line 1\r\nline 2");
    items[1]->m_fRemind = 1;
    items[1]->m_RemindDate = m_today;
    items[1]->m_RemindTime = CTimeInterval(0, 8, 50, 0);
    items[1]->SetPagerID(QStringLiteral("pager-7"));
    items.push_back(Item(ITEM_PSEUDO, DayAt(1), QString())); // a stored placeholder stays
    const QString path = WriteList(QStringLiteral("a.td2"), items);
    const QByteArray before = ReadAll(path);

    const CRun r = Run({QStringLiteral("show"), QStringLiteral("--json"), path});
    ASSERT_EQ(r.code, 0) << S(r.err);
    const QJsonObject o = Json(r.out);

    const QJsonObject header = o[QStringLiteral("header")].toObject();
    EXPECT_EQ(header[QStringLiteral("m_szAppVersion")].toString(), QStringLiteral("3.0.0"));
    EXPECT_EQ(header[QStringLiteral("m_wDocVersion")].toInt(), 30003);
    EXPECT_EQ(header[QStringLiteral("m_rcWindow")].toArray(), (QJsonArray{10, 20, 300, 400}));
    EXPECT_EQ(header[QStringLiteral("m_fMaximized")].toInt(-1), 0);
    EXPECT_EQ(o[QStringLiteral("font")].toObject()[QStringLiteral("face")].toString(),
              QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(o[QStringLiteral("font")].toObject()[QStringLiteral("pitchAndFamily")].toInt(), 0x22);
    EXPECT_EQ(o[QStringLiteral("filter")].toObject()[QStringLiteral("m_fDefaultRange")].toInt(), 1);

    const QJsonArray list = o[QStringLiteral("items")].toArray();
    ASSERT_EQ(list.size(), 3);
    const QJsonObject a = list[0].toObject(), b = list[1].toObject();
    EXPECT_EQ(a[QStringLiteral("m_szDescription")].toString(), QStringLiteral("Caf\u00e9 bill"));
    EXPECT_EQ(a[QStringLiteral("m_Status")].toInt(), 0x10);
    EXPECT_EQ(a[QStringLiteral("m_DueDate")].toInteger(), DayAt(-3).GetTime());
    EXPECT_EQ(a[QStringLiteral("m_DoneDate")].toInteger(), m_today.GetTime());
    EXPECT_EQ(a[QStringLiteral("m_wPriority")].toInt(), 4);
    EXPECT_EQ(a[QStringLiteral("m_Keywords")].toArray(),
              (QJsonArray{QStringLiteral("Home"), QStringLiteral("Work")}));
    EXPECT_EQ(a[QStringLiteral("m_RemindTime")].toInt(), -1);
    EXPECT_EQ(b[QStringLiteral("m_szDescription")].toString(),
              QStringLiteral("\u65e5\u672c meeting"));
    EXPECT_EQ(b[QStringLiteral("m_wType")].toInt(), 1);
    EXPECT_EQ(b[QStringLiteral("m_DueTime")].toInt(), 9 * 3600 + 5 * 60);
    EXPECT_EQ(b[QStringLiteral("m_Duration")].toInt(), 5400);
    EXPECT_EQ(b[QStringLiteral("m_RemindTime")].toInt(), 8 * 3600 + 50 * 60);
    EXPECT_EQ(b[QStringLiteral("m_fRemind")].toInt(), 1);
    EXPECT_EQ(b[QStringLiteral("m_szDetails")].toString(), QStringLiteral("line 1\r\nline 2"));
    EXPECT_EQ(b[QStringLiteral("m_szPagerID")].toString(), QStringLiteral("pager-7"));
    EXPECT_EQ(list[2].toObject()[QStringLiteral("m_wType")].toInt(), 255);
    EXPECT_EQ(a.keys().size(), 23); // the stored fields, no more

    EXPECT_EQ(ReadAll(path), before);
    EXPECT_FALSE(QFileInfo::exists(CListStorage::LockPathFor(path)));
}

TEST_F(CliTest, ShowGivesNoFilterForAFileBeforeFilterRecords) {
    std::vector<std::unique_ptr<CToDoItem>> items;
    items.push_back(Item(ITEM_REMINDER, m_today, QStringLiteral("old list")));
    const QString path = WriteList(QStringLiteral("old.td2"), items, 20026);
    const CRun r = Run({QStringLiteral("show"), QStringLiteral("--json"), path});
    ASSERT_EQ(r.code, 0) << S(r.err);
    const QJsonObject o = Json(r.out);
    EXPECT_TRUE(o[QStringLiteral("filter")].isNull());
    EXPECT_EQ(o[QStringLiteral("header")].toObject()[QStringLiteral("m_wDocVersion")].toInt(),
              20026);
    EXPECT_EQ(o[QStringLiteral("items")]
                  .toArray()[0]
                  .toObject()[QStringLiteral("m_szDescription")]
                  .toString(),
              QStringLiteral("old list"));
}

// A list whose Contents stream is empty or missing is an empty list with the default font and
// the reset user filter; show gives that filter as it gives that font.
TEST_F(CliTest, AListWithoutContentsShowsTheDefaultFontAndTheResetFilter) {
    const QByteArray empty = ListFile({});
    CCompoundFileStreams streams;
    ASSERT_EQ(ReadCompoundFile(empty, streams), CompoundReadResult::ok);
    streams.contents.clear();
    QByteArray emptyContents;
    ASSERT_TRUE(WriteCompoundFile(streams, emptyContents));
    WriteAll(Path(QStringLiteral("empty.td2")), emptyContents);
    const QByteArray noContents = WithoutContentsStream(emptyContents);
    ASSERT_FALSE(noContents.isEmpty());
    WriteAll(Path(QStringLiteral("none.td2")), noContents);

    const QJsonObject resetFilter{{QStringLiteral("m_fContentFilter"), 0},
                                  {QStringLiteral("m_fEntireDatabase"), 0},
                                  {QStringLiteral("m_fByKeywords"), 0},
                                  {QStringLiteral("m_Keywords"), QJsonArray()},
                                  {QStringLiteral("m_fByString"), 0},
                                  {QStringLiteral("m_szString"), QString()},
                                  {QStringLiteral("m_fDefaultRange"), 1},
                                  {QStringLiteral("m_FromDate"), m_today.GetTime()},
                                  {QStringLiteral("m_ToDate"), DayAt(6).GetTime()}};
    for (const char* file : {"empty.td2", "none.td2"}) {
        SCOPED_TRACE(file);
        const QString path = Path(QString::fromLatin1(file));
        const CRun r = Run({QStringLiteral("show"), QStringLiteral("--json"), path});
        ASSERT_EQ(r.code, 0) << S(r.err);
        const QJsonObject o = Json(r.out);
        EXPECT_EQ(o[QStringLiteral("font")].toObject()[QStringLiteral("face")].toString(),
                  QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(o[QStringLiteral("filter")].toObject(), resetFilter);
        EXPECT_TRUE(o[QStringLiteral("items")].toArray().isEmpty());
        for (const char* command : {"dump", "agenda"}) {
            const CRun other = Run({QString::fromLatin1(command), path});
            EXPECT_EQ(other.code, 0) << command << ": " << S(other.err);
        }
    }
}

TEST_F(CliTest, RefusedFilesExitOneWithTheReadersMessage) {
    WriteAll(Path(QStringLiteral("junk.td2")), QByteArrayLiteral("this is not a list file at all"));
    std::vector<std::unique_ptr<CToDoItem>> items;
    items.push_back(Item(ITEM_TODO, m_today, QStringLiteral("x")));
    WriteList(QStringLiteral("future.td2"), items, 30004);
    QByteArray damaged = ListFile(Ptrs(items));
    CCompoundFileStreams streams;
    ASSERT_EQ(ReadCompoundFile(damaged, streams), CompoundReadResult::ok);
    streams.contents.chop(20); // the item ends early
    ASSERT_TRUE(WriteCompoundFile(streams, damaged));
    WriteAll(Path(QStringLiteral("cut.td2")), damaged);

    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"junk.td2", "Failed to open document."},
        {"cut.td2", "Failed to open document."},
        {"future.td2", "future.td2 was created with incompatible build 3.0.0"},
        {"missing.td2", "Cannot find this file."},
    };
    for (const Case& c : cases) {
        for (const char* command : {"show", "dump", "agenda"}) {
            QStringList args{QString::fromLatin1(command)};
            if (QByteArrayView(command) == "show")
                args << QStringLiteral("--json");
            args << Path(QString::fromLatin1(c.file));
            const CRun r = Run(args);
            EXPECT_EQ(r.code, 1) << c.file << " " << command;
            EXPECT_TRUE(r.err.contains(c.message)) << c.file << " " << command << ": " << S(r.err);
            EXPECT_ONE_LINE(r.err);
            EXPECT_TRUE(r.out.isEmpty()) << c.file << " " << command;
        }
    }
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("missing.td2"))));
}

TEST_F(CliTest, UsageErrorsExitTwo) {
    const QStringList cases[] = {
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("show"), Path(QStringLiteral("a.td2"))}, // no --json
        {QStringLiteral("show"), QStringLiteral("--json")},
        {QStringLiteral("agenda"), QStringLiteral("--bogus"), QStringLiteral("a.td2")},
        {QStringLiteral("agenda"), QStringLiteral("a.td2"), QStringLiteral("--days"),
         QStringLiteral("0")},
        {QStringLiteral("export"), QStringLiteral("a.td2")}, // neither --txt nor --csv
        {QStringLiteral("export"), QStringLiteral("--txt"), QStringLiteral("--csv"),
         QStringLiteral("a.td2")},
        {QStringLiteral("add"), QStringLiteral("a.td2"), QStringLiteral("--desc"),
         QStringLiteral("x")}, // no kind
    };
    for (const QStringList& args : cases) {
        const CRun r = Run(args);
        EXPECT_EQ(r.code, 2) << S(args.join(u' '));
        EXPECT_ONE_LINE(r.err);
    }
    for (const char* command :
         {"show", "write", "dump", "agenda", "export", "import-tdo", "add", "print"}) {
        const CRun r = Run({QString::fromLatin1(command), QStringLiteral("--help")});
        EXPECT_EQ(r.code, 0) << command;
        EXPECT_TRUE(r.out.startsWith("Usage: kalvory-cli " + QByteArray(command))) << S(r.out);
    }
}

// ---- write --json ----

TEST_F(CliTest, WriteTakesShowsOutputBackWithEveryFieldAsGiven) {
    std::vector<std::unique_ptr<CToDoItem>> items;
    items.push_back(Item(ITEM_REMINDER, DayAt(5), QStringLiteral("later")));
    items.push_back(Item(ITEM_TODO, m_today, QStringLiteral("earlier, stored second")));
    items[1]->m_Keywords = QStringList{QStringLiteral("K")};
    const QString path = WriteList(QStringLiteral("a.td2"), items);
    const CRun shown = Run({QStringLiteral("show"), QStringLiteral("--json"), path});
    ASSERT_EQ(shown.code, 0);

    // Through standard input, with the status word of the second item set to all its bits.
    QJsonObject o = Json(shown.out);
    QJsonArray list = o[QStringLiteral("items")].toArray();
    QJsonObject second = list[1].toObject();
    second[QStringLiteral("m_Status")] = 0x33;
    list[1] = second;
    o[QStringLiteral("items")] = list;
    const QString out = Path(QStringLiteral("b.td2"));
    const CRun written =
        Run({QStringLiteral("write"), QStringLiteral("--json"), QStringLiteral("-"), out},
            QJsonDocument(o).toJson());
    ASSERT_EQ(written.code, 0) << S(written.err);

    // Read back: order kept, everything equal but the status bits that reading drops.
    const CRun again = Run({QStringLiteral("show"), QStringLiteral("--json"), out});
    ASSERT_EQ(again.code, 0);
    QJsonObject back = Json(again.out);
    second[QStringLiteral("m_Status")] = STATUS_DONE; // reading keeps the undated and done bits
    list[1] = second;
    EXPECT_EQ(S(QJsonDocument(back[QStringLiteral("items")].toArray()).toJson()),
              S(QJsonDocument(list).toJson()));
    EXPECT_EQ(back[QStringLiteral("header")].toObject()[QStringLiteral("m_rcWindow")].toArray(),
              (QJsonArray{10, 20, 300, 400}));

    // The file itself holds the status word as given.
    CCompoundFileStreams streams;
    ASSERT_EQ(ReadCompoundFile(ReadAll(out), streams), CompoundReadResult::ok);
    CArchiveWriter filter;
    CViewFilter().Serialize(filter);
    const qsizetype firstItem = CListFont::kStoredSize + filter.Data().size() + 2 + 15;
    CArchiveWriter one;
    items[0]->Serialize(one);
    const qsizetype statusAt = firstItem + one.Data().size() + 2 + 48; // after the class tag 01 80
    ASSERT_GT(streams.contents.size(), statusAt + 1);
    EXPECT_EQ(uint8_t(streams.contents[statusAt]), 0x33);
    EXPECT_EQ(uint8_t(streams.contents[statusAt + 1]), 0x00);
}

TEST_F(CliTest, WriteRefusesBadInputAndExistingFiles) {
    const QString json = Path(QStringLiteral("in.json"));
    const QString out = Path(QStringLiteral("out.td2"));
    struct Case {
        QByteArray json;
        const char* message;
    } cases[] = {
        {"{\"items\": [", "not valid JSON"},
        {"[1, 2]", "must be an object"},
        {"{\"header\": {}}", "\"items\" is required"},
        {"{\"items\": [{\"m_wType\": 70000}]}", "items[0].m_wType must be an integer from"},
        {"{\"items\": [{}, {\"m_DueDate\": 1.5}]}", "items[1].m_DueDate must be an integer"},
        {"{\"items\": [{\"m_szDescription\": 7}]}", "items[0].m_szDescription must be a string"},
        {"{\"items\": [{\"m_Colour\": 1}]}", "items[0].m_Colour is not a known field"},
        {"{\"items\": [], \"font\": {\"face\": \"0123456789012345678901234567890123\"}}",
         "font.face must be at most 31"},
        {"{\"items\": [], \"header\": {\"m_rcWindow\": [1, 2, 3]}}",
         "header.m_rcWindow must be four integers"},
    };
    for (const Case& c : cases) {
        WriteAll(json, c.json);
        const CRun r = Run({QStringLiteral("write"), QStringLiteral("--json"), json, out});
        EXPECT_EQ(r.code, 1) << S(c.json);
        EXPECT_TRUE(r.err.contains(c.message)) << S(c.json) << ": " << S(r.err);
        EXPECT_ONE_LINE(r.err);
        EXPECT_FALSE(QFileInfo::exists(out)) << S(c.json);
    }

    // Defaults: a missing field takes the value of a new item.
    WriteAll(json, "{\"items\": [{\"m_szDescription\": \"only this\"}]}");
    ASSERT_EQ(Run({QStringLiteral("write"), QStringLiteral("--json"), json, out}).code, 0);
    const QJsonObject item = Json(Run({QStringLiteral("show"), QStringLiteral("--json"), out})
                                      .out)[QStringLiteral("items")]
                                 .toArray()[0]
                                 .toObject();
    EXPECT_EQ(item[QStringLiteral("m_wType")].toInt(), 0);
    EXPECT_EQ(item[QStringLiteral("m_DueDate")].toInteger(), m_today.GetTime());
    EXPECT_EQ(item[QStringLiteral("m_RemindTime")].toInt(), -1);

    // An existing file stays as it is without --force.
    const QByteArray before = ReadAll(out);
    WriteAll(json, "{\"items\": []}");
    const CRun refused = Run({QStringLiteral("write"), QStringLiteral("--json"), json, out});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains("--force")) << S(refused.err);
    EXPECT_EQ(ReadAll(out), before);
    EXPECT_EQ(Run({QStringLiteral("write"), QStringLiteral("--json"), json, out,
                   QStringLiteral("--force")})
                  .code,
              0);
    EXPECT_TRUE(Json(Run({QStringLiteral("show"), QStringLiteral("--json"), out})
                         .out)[QStringLiteral("items")]
                    .toArray()
                    .isEmpty());
}

// ---- dump ----

TEST_F(CliTest, DumpPrintsTheDatabaseDumpWithoutTimeStamps) {
    std::vector<std::unique_ptr<CToDoItem>> items;
    items.push_back(Item(ITEM_TODO, m_today, QStringLiteral("first")));
    items[0]->m_szDetails = QStringLiteral("two\nlines");
    items.push_back(Item(ITEM_APPOINTMENT, m_today, QStringLiteral("second")));
    items[1]->m_Duration = CTimeInterval(0, 0, 45, 0);
    const QString path = WriteList(QStringLiteral("d.td2"), items);
    QDir().mkpath(Path(QStringLiteral("state/kalvory")));
    WriteAll(LogPath(), "an earlier run\n");

    const CRun r = Run({QStringLiteral("dump"), path});
    ASSERT_EQ(r.code, 0) << S(r.err);
    const QString expectedStart = QStringLiteral("\n============== Database Dump ==============\n"
                                                 "Filename: %1\t\tNum Items: 2\n"
                                                 "============== Index: 0\n"
                                                 "m_wType = ToDo Item\n"
                                                 "m_DueDate = %2\tm_DueTime = 12:00:00\n"
                                                 "m_fRemind = NO\n"
                                                 "m_fRecurring = NO\n")
                                      .arg(path, m_intl.FormatShortDate(m_today));
    EXPECT_TRUE(r.out.startsWith(expectedStart.toUtf8())) << S(r.out);
    EXPECT_TRUE(r.out.contains(
        "m_szDetails = \ntwo\nlines\n============== Index: 1\nm_wType = Appointment\n"))
        << S(r.out);
    EXPECT_TRUE(r.out.contains("m_Duration = 00:45:00\n"));
    EXPECT_TRUE(r.out.endsWith("============== End Dump ==============\n")) << S(r.out);
    EXPECT_FALSE(QString::fromUtf8(r.out).contains(
        QRegularExpression(QStringLiteral("(^|\\n)\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d : "))));

    // The log was appended to, with the open's lines.
    const QByteArray log = ReadAll(LogPath());
    EXPECT_TRUE(log.startsWith("an earlier run\n")) << S(log);
    EXPECT_TRUE(log.contains("Attempting to open '" + path.toUtf8() + "'"));
}

// ---- agenda and export ----

class AgendaTest : public CliTest {
protected:
    // In master-list order: a task done long ago, an overdue task two days back, a due
    // Application whose launch would create a file, an urgent task and an Appointment with notes
    // tomorrow, and a Reminder in ten days (beyond the default seven).
    void SetUp() override {
        CliTest::SetUp();
        std::vector<std::unique_ptr<CToDoItem>> items;
        items.push_back(Item(ITEM_TODO, DayAt(-40), QStringLiteral("done long ago")));
        items.back()->m_Status = STATUS_DONE;
        items.back()->m_DoneDate = DayAt(-40);
        items.push_back(Item(ITEM_TODO, DayAt(-2), QStringLiteral("Pay bills")));
        items.back()->m_wPriority = 3;
        m_launched = Path(QStringLiteral("launched"));
        items.push_back(Item(ITEM_APPLICATION, m_today, QStringLiteral("touch ") + m_launched));
        items.back()->m_DueTime = CTimeInterval(0);
        items.back()->m_fRemind = 1;
        items.back()->m_RemindDate = m_today;
        items.back()->m_RemindTime = CTimeInterval(0);
        items.push_back(Item(ITEM_TODO, DayAt(1), QStringLiteral("Tax return")));
        items.back()->m_wPriority = 4;
        items.push_back(Item(ITEM_APPOINTMENT, DayAt(1), QStringLiteral("Dentist")));
        items.back()->m_DueTime = CTimeInterval(0, 9, 5, 0);
        items.back()->m_Duration = CTimeInterval(0, 1, 0, 0);
        items.back()->m_szDetails = QStringLiteral("bring the card");
        items.push_back(Item(ITEM_REMINDER, DayAt(10), QStringLiteral("Call mum")));
        m_path = WriteList(QStringLiteral("agenda.td2"), items);
    }

    QString Day(int offset) const { return m_intl.FormatLongDate(DayAt(offset)); }

    QString m_path, m_launched;
};

TEST_F(AgendaTest, PrintsTheTreeAsTheWindowShowsItAndActsOnNothing) {
    const QByteArray before = ReadAll(m_path);
    const CRun r = Run({QStringLiteral("agenda"), m_path});
    ASSERT_EQ(r.code, 0) << S(r.err);
    const QString expected = Day(0) +
                             QStringLiteral("\n"
                                            "    [2] Pay bills  [overdue]\n"
                                            "    00:00 - touch %1  [upcoming]\n")
                                 .arg(m_launched) +
                             Day(1) +
                             QStringLiteral("\n"
                                            "    Tax return  [urgent]\n"
                                            "    09:05 - Dentist...\n");
    EXPECT_EQ(S(r.out), S(expected));

    // A query: the list file, its lock and the world are as they were.
    EXPECT_EQ(ReadAll(m_path), before);
    EXPECT_FALSE(QFileInfo::exists(CListStorage::LockPathFor(m_path)));
    EXPECT_FALSE(QFileInfo::exists(m_launched));

    const CRun longer =
        Run({QStringLiteral("agenda"), m_path, QStringLiteral("--days"), QStringLiteral("14")});
    ASSERT_EQ(longer.code, 0);
    EXPECT_TRUE(
        QString::fromUtf8(longer.out).endsWith(Day(10) + QStringLiteral("\n    Call mum\n")))
        << S(longer.out);
}

TEST_F(AgendaTest, JsonGivesTheSameTree) {
    const CRun r = Run({QStringLiteral("agenda"), m_path, QStringLiteral("--json")});
    ASSERT_EQ(r.code, 0) << S(r.err);
    const QJsonObject o = Json(r.out);
    EXPECT_EQ(o[QStringLiteral("today")].toInteger(), m_today.GetTime());
    const QJsonArray nodes = o[QStringLiteral("nodes")].toArray();
    ASSERT_EQ(nodes.size(), 2);
    const QJsonObject today = nodes[0].toObject(), tomorrow = nodes[1].toObject();
    EXPECT_EQ(today[QStringLiteral("date")].toInteger(), m_today.GetTime());
    EXPECT_EQ(today[QStringLiteral("text")].toString(), Day(0));
    EXPECT_TRUE(today[QStringLiteral("bold")].toBool());
    EXPECT_FALSE(tomorrow[QStringLiteral("bold")].toBool());
    EXPECT_EQ(today[QStringLiteral("picture")].toInt(), 2); // expanded after the day processing
    EXPECT_EQ(tomorrow[QStringLiteral("picture")].toInt(), 2);

    const QJsonArray todayItems = today[QStringLiteral("items")].toArray();
    ASSERT_EQ(todayItems.size(), 2);
    const QJsonObject carried = todayItems[0].toObject(), application = todayItems[1].toObject();
    EXPECT_TRUE(carried[QStringLiteral("carried")].toBool());
    EXPECT_EQ(carried[QStringLiteral("picture")].toInt(), 3);
    EXPECT_EQ(carried[QStringLiteral("stateMark")].toInt(), 2);
    EXPECT_EQ(carried[QStringLiteral("item")].toObject()[QStringLiteral("m_wOverdueDays")].toInt(),
              2);
    EXPECT_EQ(carried[QStringLiteral("item")].toObject()[QStringLiteral("m_Status")].toInt(),
              STATUS_OVERDUE);
    // The due Application is shown as it stands: upcoming, not done, nothing noted.
    EXPECT_FALSE(application[QStringLiteral("carried")].toBool());
    EXPECT_EQ(application[QStringLiteral("picture")].toInt(), 5);
    EXPECT_EQ(application[QStringLiteral("stateMark")].toInt(), 3);
    EXPECT_EQ(application[QStringLiteral("item")].toObject()[QStringLiteral("m_Status")].toInt(),
              STATUS_UPCOMING);
    EXPECT_EQ(
        application[QStringLiteral("item")].toObject()[QStringLiteral("m_szDetails")].toString(),
        QString());

    const QJsonArray tomorrowItems = tomorrow[QStringLiteral("items")].toArray();
    ASSERT_EQ(tomorrowItems.size(), 2);
    EXPECT_EQ(tomorrowItems[0].toObject()[QStringLiteral("stateMark")].toInt(), 4);
    EXPECT_EQ(tomorrowItems[1].toObject()[QStringLiteral("text")].toString(),
              QStringLiteral("09:05 - Dentist..."));
    EXPECT_EQ(tomorrowItems[1].toObject()[QStringLiteral("stateMark")].toInt(), 8);
    EXPECT_EQ(tomorrowItems[1].toObject()[QStringLiteral("picture")].toInt(), 4);
    EXPECT_FALSE(QFileInfo::exists(m_launched));
}

// Only ToDo Items of earlier days are carried to the top of today: today's own stay below them,
// as they are.
TEST_F(AgendaTest, TodaysOwnItemsAreNotCarried) {
    std::vector<std::unique_ptr<CToDoItem>> items;
    items.push_back(Item(ITEM_TODO, DayAt(-1), QStringLiteral("Yesterday's")));
    items.push_back(Item(ITEM_TODO, m_today, QStringLiteral("Today's own")));
    items.push_back(Item(ITEM_TODO, m_today, QStringLiteral("Done today")));
    items.back()->m_Status = STATUS_DONE;
    items.back()->m_DoneDate = m_today;
    const QString path = WriteList(QStringLiteral("today.td2"), items);

    const CRun r = Run({QStringLiteral("agenda"), path});
    ASSERT_EQ(r.code, 0) << S(r.err);
    EXPECT_EQ(S(r.out), S(Day(0) + QStringLiteral("\n"
                                                  "    [1] Yesterday's  [overdue]\n"
                                                  "    Today's own\n"
                                                  "    Done today  [done]\n")));
}

TEST_F(AgendaTest, FilteredUsesTheStoredFilter) {
    // The stored filter: the text "mum" over the next two weeks.
    QJsonObject o = Json(Run({QStringLiteral("show"), QStringLiteral("--json"), m_path}).out);
    QJsonObject filter = o[QStringLiteral("filter")].toObject();
    filter[QStringLiteral("m_fByString")] = 1;
    filter[QStringLiteral("m_szString")] = QStringLiteral("MUM");
    filter[QStringLiteral("m_fDefaultRange")] = 0;
    filter[QStringLiteral("m_FromDate")] = m_today.GetTime();
    filter[QStringLiteral("m_ToDate")] = DayAt(14).GetTime();
    o[QStringLiteral("filter")] = filter;
    const QString path = Path(QStringLiteral("filtered.td2"));
    ASSERT_EQ(Run({QStringLiteral("write"), QStringLiteral("--json"), QStringLiteral("-"), path},
                  QJsonDocument(o).toJson())
                  .code,
              0);

    const CRun r = Run({QStringLiteral("agenda"), path, QStringLiteral("--filtered")});
    ASSERT_EQ(r.code, 0) << S(r.err);
    EXPECT_EQ(QString::fromUtf8(r.out),
              Day(0) + u'\n' + Day(10) + QStringLiteral("\n    Call mum\n"));

    const CRun csv = Run(
        {QStringLiteral("export"), QStringLiteral("--csv"), path, QStringLiteral("--filtered")});
    ASSERT_EQ(csv.code, 0);
    EXPECT_EQ(csv.out.count("\r\n"), 2) << S(csv.out); // the header and Call mum
    EXPECT_TRUE(csv.out.contains("\"Reminder:\",\"Call mum\"")) << S(csv.out);
}

TEST_F(AgendaTest, ExportWritesTheListAsTheDesktopProgramWould) {
    const CRun csv = Run({QStringLiteral("export"), QStringLiteral("--csv"), m_path});
    ASSERT_EQ(csv.code, 0) << S(csv.err);
    const QList<QByteArray> lines = csv.out.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "\"Type\",\"Description\",\"Date\",\"Time\",\"Duration\",\"Priority\","
                        "\"Status\",\"Notes\"\r");
    EXPECT_TRUE(csv.out.contains("\"ToDo Item:\",\"Pay bills\",\"" +
                                 m_intl.FormatShortDate(DayAt(-2)).toUtf8() +
                                 "\",\"\",\"\",\"High\",\"Overdue\",\"\"\r\n"))
        << S(csv.out);
    EXPECT_TRUE(csv.out.contains("\"Appointment:\",\"Dentist\",\"" +
                                 m_intl.FormatShortDate(DayAt(1)).toUtf8() +
                                 "\",\"09:05\",\"01:00\",\"None\",\"\",\"bring the card\"\r\n"));
    EXPECT_EQ(csv.out.count("\r\n"), 7); // the header and six items, no placeholder

    const QString out = Path(QStringLiteral("out.txt"));
    const CRun txt =
        Run({QStringLiteral("export"), QStringLiteral("--txt"), m_path, QStringLiteral("-o"), out});
    ASSERT_EQ(txt.code, 0) << S(txt.err);
    EXPECT_TRUE(txt.out.isEmpty());
    const QByteArray text = ReadAll(out);
    EXPECT_TRUE(text.contains("Appointment:  Dentist\r\n" + Day(1).toUtf8() +
                              "    09:05 - 10:05\r\nbring the card\r\n\r\n"))
        << S(text);
    EXPECT_EQ(Run({QStringLiteral("export"), QStringLiteral("--txt"), m_path}).out, text);

    // Never over the list itself; an empty list exports nothing and creates no file.
    EXPECT_EQ(Run({QStringLiteral("export"), QStringLiteral("--txt"), m_path, QStringLiteral("-o"),
                   m_path})
                  .code,
              2);
    const QString empty = WriteList(QStringLiteral("empty.td2"), {});
    const CRun none = Run({QStringLiteral("export"), QStringLiteral("--csv"), empty,
                           QStringLiteral("-o"), Path(QStringLiteral("none.csv"))});
    EXPECT_EQ(none.code, 0);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("none.csv"))));
    EXPECT_TRUE(Run({QStringLiteral("export"), QStringLiteral("--csv"), empty}).out.isEmpty());
}

// ---- import-tdo ----

TEST_F(CliTest, ImportTdoMakesANewList) {
    const QByteArray tdo = Version1Record(Version1Day(2001, 3, 15), 0, 2, "dated", "some notes") +
                           Version1Record(0, 0, 9, "undated", "") +
                           Version1Record(Version1Day(2001, 3, 16), 0x10, 1, "done", "") +
                           QByteArray(1, 'x'); // a stray byte counts as the end
    const QString in = Path(QStringLiteral("old.tdo"));
    WriteAll(in, tdo);
    const QString out = Path(QStringLiteral("new.td2"));

    const CRun r = Run({QStringLiteral("import-tdo"), in, out});
    ASSERT_EQ(r.code, 0) << S(r.err);
    EXPECT_TRUE(r.err.contains("3 records imported.")) << S(r.err);
    const QJsonArray items = Json(Run({QStringLiteral("show"), QStringLiteral("--json"), out})
                                      .out)[QStringLiteral("items")]
                                 .toArray();
    ASSERT_EQ(items.size(), 3);
    // In master-list order: the two days of 2001, then today's undated item.
    EXPECT_EQ(items[0].toObject()[QStringLiteral("m_szDescription")].toString(),
              QStringLiteral("dated"));
    EXPECT_EQ(items[0].toObject()[QStringLiteral("m_szDetails")].toString(),
              QStringLiteral("some notes"));
    EXPECT_EQ(items[0].toObject()[QStringLiteral("m_wPriority")].toInt(), 2);
    EXPECT_EQ(items[1].toObject()[QStringLiteral("m_Status")].toInt(), STATUS_DONE);
    EXPECT_EQ(items[1].toObject()[QStringLiteral("m_DoneDate")].toInteger(),
              items[1].toObject()[QStringLiteral("m_DueDate")].toInteger());
    EXPECT_EQ(items[2].toObject()[QStringLiteral("m_szDescription")].toString(),
              QStringLiteral("undated"));
    EXPECT_EQ(items[2].toObject()[QStringLiteral("m_Status")].toInt(), STATUS_UNDATED);
    EXPECT_EQ(items[2].toObject()[QStringLiteral("m_wPriority")].toInt(), 4);
    EXPECT_TRUE(
        SameDay(CTimeStamp(items[2].toObject()[QStringLiteral("m_DueDate")].toInt()), m_today));

    // show --json reads the 1.0 file itself the same way.
    const QJsonArray direct = Json(Run({QStringLiteral("show"), QStringLiteral("--json"), in})
                                       .out)[QStringLiteral("items")]
                                  .toArray();
    ASSERT_EQ(direct.size(), 3);
    EXPECT_EQ(direct[0].toObject()[QStringLiteral("m_DueDate")],
              items[0].toObject()[QStringLiteral("m_DueDate")]);

    // An existing list is not replaced without --force.
    const QByteArray before = ReadAll(out);
    EXPECT_EQ(Run({QStringLiteral("import-tdo"), in, out}).code, 1);
    EXPECT_EQ(ReadAll(out), before);
    EXPECT_EQ(Run({QStringLiteral("import-tdo"), in, out, QStringLiteral("--force")}).code, 0);
}

TEST_F(CliTest, DamagedTdoImportsNothingButShowsTheRecordsBefore) {
    QByteArray tdo = Version1Record(Version1Day(2001, 3, 15), 0, 1, "kept", "") +
                     Version1Record(0, 0, 1, "cut off", "");
    tdo.chop(3);
    const QString in = Path(QStringLiteral("cut.tdo"));
    WriteAll(in, tdo);
    const QString out = Path(QStringLiteral("new.td2"));
    const CRun r = Run({QStringLiteral("import-tdo"), in, out});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("Failed to open document.")) << S(r.err);
    EXPECT_ONE_LINE(r.err);
    EXPECT_FALSE(QFileInfo::exists(out));
    // A list file given as a 1.0 list: one line too.
    std::vector<std::unique_ptr<CToDoItem>> none;
    const CRun td2 =
        Run({QStringLiteral("import-tdo"), WriteList(QStringLiteral("a.td2"), none), out});
    EXPECT_EQ(td2.code, 1);
    EXPECT_ONE_LINE(td2.err);

    const CRun shown = Run({QStringLiteral("show"), QStringLiteral("--json"), in});
    EXPECT_EQ(shown.code, 1);
    EXPECT_TRUE(shown.err.contains("Failed to open document.")) << S(shown.err);
    const QJsonArray items = Json(shown.out)[QStringLiteral("items")].toArray();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].toObject()[QStringLiteral("m_szDescription")].toString(),
              QStringLiteral("kept"));
}

// ---- add ----

TEST_F(CliTest, AddCreatesTheListAndAddsItemsAsTheNewCommand) {
    const QString path = Path(QStringLiteral("new.td2"));

    CRun r = Run({QStringLiteral("add"), path, QStringLiteral("--kind"), QStringLiteral("todo"),
                  QStringLiteral("--desc"), QStringLiteral("Buy milk"),
                  QStringLiteral("--priority"), QStringLiteral("2"), QStringLiteral("--keyword"),
                  QStringLiteral("Home"), QStringLiteral("--keyword"), QStringLiteral("Errands"),
                  QStringLiteral("--notes"), QStringLiteral("semi-skimmed")});
    ASSERT_EQ(r.code, 0) << S(r.err);
    // The regional short date is read as well as ISO (the defaults: month/day/year).
    r = Run({QStringLiteral("add"), path, QStringLiteral("--kind"), QStringLiteral("appointment"),
             QStringLiteral("--desc"), QStringLiteral("Standup"), QStringLiteral("--date"),
             m_intl.FormatShortDate(DayAt(1)), QStringLiteral("--time"), QStringLiteral("9:30"),
             QStringLiteral("--duration"), QStringLiteral("15"), QStringLiteral("--remind"),
             QStringLiteral("10")});
    ASSERT_EQ(r.code, 0) << S(r.err);

    const QJsonArray items = Json(Run({QStringLiteral("show"), QStringLiteral("--json"), path})
                                      .out)[QStringLiteral("items")]
                                 .toArray();
    ASSERT_EQ(items.size(), 2);
    const QJsonObject todo = items[0].toObject(), appointment = items[1].toObject();
    EXPECT_EQ(todo[QStringLiteral("m_szDescription")].toString(), QStringLiteral("Buy milk"));
    EXPECT_EQ(todo[QStringLiteral("m_Status")].toInt(),
              STATUS_UNDATED); // no date: no set date, due today
    EXPECT_TRUE(SameDay(CTimeStamp(todo[QStringLiteral("m_DueDate")].toInt()), m_today));
    EXPECT_EQ(todo[QStringLiteral("m_DueTime")].toInt(), 43200);
    EXPECT_EQ(todo[QStringLiteral("m_wPriority")].toInt(), 2);
    EXPECT_EQ(todo[QStringLiteral("m_szDetails")].toString(), QStringLiteral("semi-skimmed"));
    EXPECT_EQ(todo[QStringLiteral("m_Keywords")].toArray(),
              (QJsonArray{QStringLiteral("Home"), QStringLiteral("Errands")}));
    EXPECT_EQ(appointment[QStringLiteral("m_wType")].toInt(), 1);
    EXPECT_EQ(appointment[QStringLiteral("m_DueDate")].toInteger(), DayAt(1).GetTime());
    EXPECT_EQ(appointment[QStringLiteral("m_DueTime")].toInt(), 9 * 3600 + 30 * 60);
    EXPECT_EQ(appointment[QStringLiteral("m_Duration")].toInt(), 15 * 60);
    EXPECT_EQ(appointment[QStringLiteral("m_fRemind")].toInt(), 1);
    EXPECT_EQ(appointment[QStringLiteral("m_RemindTime")].toInt(), 9 * 3600 + 20 * 60);
    EXPECT_EQ(appointment[QStringLiteral("m_RemindDate")].toInteger(), DayAt(1).GetTime());
    EXPECT_FALSE(QFileInfo::exists(CListStorage::LockPathFor(path)));

    const QByteArray log = ReadAll(LogPath());
    EXPECT_TRUE(log.contains("Adding new ToDo Item: (")) << S(log);
    EXPECT_TRUE(log.contains(") Standup\n"));
}

TEST_F(CliTest, AddExpandsARecurringItemIntoItsOccurrences) {
    const QString path = Path(QStringLiteral("r.td2"));
    // Every 2 weeks on Monday and Friday, for six weeks from the next Monday.
    QDate monday = QDate::currentDate().addDays(1);
    while (monday.dayOfWeek() != Qt::Monday)
        monday = monday.addDays(1);
    const CRun r =
        Run({QStringLiteral("add"), path, QStringLiteral("--kind"), QStringLiteral("reminder"),
             QStringLiteral("--desc"), QStringLiteral("Review"), QStringLiteral("--date"),
             monday.toString(Qt::ISODate), QStringLiteral("--every"),
             QStringLiteral("weekly/2:mon,fri"), QStringLiteral("--until"),
             monday.addDays(41).toString(Qt::ISODate)});
    ASSERT_EQ(r.code, 0) << S(r.err);
    EXPECT_EQ(r.out, "Added 6 items to " + path.toUtf8() + "\n");

    const QJsonArray items = Json(Run({QStringLiteral("show"), QStringLiteral("--json"), path})
                                      .out)[QStringLiteral("items")]
                                 .toArray();
    ASSERT_EQ(items.size(), 6);
    const int offsets[] = {0, 4, 14, 18, 28, 32};
    for (int i = 0; i < 6; ++i) {
        const QJsonObject o = items[i].toObject();
        EXPECT_EQ(o[QStringLiteral("m_wChainID")].toInt(), i + 1);
        EXPECT_EQ(o[QStringLiteral("m_RecurringLayout")].toInt(), 0x4244);
        EXPECT_EQ(o[QStringLiteral("m_fRecurring")].toInt(), 1);
        EXPECT_EQ(o[QStringLiteral("m_CreationDateTime")],
                  items[0].toObject()[QStringLiteral("m_CreationDateTime")]);
        const CTimeStamp due(o[QStringLiteral("m_DueDate")].toInt());
        const QDate day = monday.addDays(offsets[i]);
        EXPECT_EQ(LocalDayKey(due), day.year() * 10000 + day.month() * 100 + day.day()) << i;
    }

    // The rule's short form: the monthly example of the editor.
    const CRun monthly =
        Run({QStringLiteral("add"), path, QStringLiteral("--kind"), QStringLiteral("todo"),
             QStringLiteral("--desc"), QStringLiteral("Backup"), QStringLiteral("--every"),
             QStringLiteral("monthly/3:last-fri"), QStringLiteral("--until"),
             QDate::currentDate().addYears(1).toString(Qt::ISODate)});
    ASSERT_EQ(monthly.code, 0) << S(monthly.err);
    const QJsonArray all = Json(Run({QStringLiteral("show"), QStringLiteral("--json"), path})
                                    .out)[QStringLiteral("items")]
                               .toArray();
    bool found = false;
    for (const QJsonValue& v : all)
        if (v.toObject()[QStringLiteral("m_szDescription")].toString() ==
            QStringLiteral("Backup")) {
            EXPECT_EQ(v.toObject()[QStringLiteral("m_RecurringLayout")].toInt(), 0xB298);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(CliTest, AddRefusesBadArgumentsAndPastDatesUnlessAsked) {
    const QString path = Path(QStringLiteral("a.td2"));
    const QStringList base{QStringLiteral("add"), path, QStringLiteral("--desc"),
                           QStringLiteral("x")};
    const QStringList usage[] = {
        {QStringLiteral("--kind"), QStringLiteral("meeting")},
        {QStringLiteral("--kind"), QStringLiteral("todo"), QStringLiteral("--date"),
         QStringLiteral("2021-02-30")},
        {QStringLiteral("--kind"), QStringLiteral("todo"), QStringLiteral("--date"),
         QStringLiteral("tomorrow")},
        // Not wholly one date: never a lenient reading of part of it or of fields out of range.
        {QStringLiteral("--kind"), QStringLiteral("todo"), QStringLiteral("--date"),
         QStringLiteral("2027-06-15x")},
        {QStringLiteral("--kind"), QStringLiteral("todo"), QStringLiteral("--date"),
         QStringLiteral("13/01/27")},
        {QStringLiteral("--kind"), QStringLiteral("todo"), QStringLiteral("--date"),
         QStringLiteral("12/32/27")},
        {QStringLiteral("--kind"), QStringLiteral("todo"), QStringLiteral("--date"),
         QStringLiteral("12/01/27 and more")},
        {QStringLiteral("--kind"), QStringLiteral("todo"), QStringLiteral("--time"),
         QStringLiteral("10:00")},
        {QStringLiteral("--kind"), QStringLiteral("appointment"), QStringLiteral("--time"),
         QStringLiteral("24:00")},
        {QStringLiteral("--kind"), QStringLiteral("appointment"), QStringLiteral("--duration"),
         QStringLiteral("1440")},
        {QStringLiteral("--kind"), QStringLiteral("todo"), QStringLiteral("--priority"),
         QStringLiteral("5")},
        {QStringLiteral("--kind"), QStringLiteral("todo"), QStringLiteral("--remind"),
         QStringLiteral("366")},
        {QStringLiteral("--kind"), QStringLiteral("todo"), QStringLiteral("--every"),
         QStringLiteral("daily")},
        {QStringLiteral("--kind"), QStringLiteral("todo"), QStringLiteral("--every"),
         QStringLiteral("hourly"), QStringLiteral("--until"), QStringLiteral("2037-01-01")},
        {QStringLiteral("--kind"), QStringLiteral("todo"), QStringLiteral("--every"),
         QStringLiteral("weekly:funday"), QStringLiteral("--until"), QStringLiteral("2037-01-01")},
        {QStringLiteral("--kind"), QStringLiteral("todo"), QStringLiteral("--every"),
         QStringLiteral("daily/400"), QStringLiteral("--until"), QStringLiteral("2037-01-01")},
        {QStringLiteral("--kind"), QStringLiteral("todo"), QStringLiteral("--every"),
         QStringLiteral("daily"), QStringLiteral("--until"), QStringLiteral("2001-01-01")},
    };
    for (const QStringList& extra : usage) {
        const CRun r = Run(base + extra);
        EXPECT_EQ(r.code, 2) << S(extra.join(u' '));
        EXPECT_ONE_LINE(r.err);
    }
    EXPECT_FALSE(QFileInfo::exists(path));

    const QString past = QDate::currentDate().addDays(-3).toString(Qt::ISODate);
    const QStringList pastTask =
        base + QStringList{QStringLiteral("--kind"), QStringLiteral("todo"),
                           QStringLiteral("--date"), past};
    const CRun refused = Run(pastTask);
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains("This item has a Date or Time in the past. Add anyway?"))
        << S(refused.err);
    EXPECT_FALSE(QFileInfo::exists(path));
    const CRun accepted = Run(pastTask + QStringList{QStringLiteral("--yes")});
    ASSERT_EQ(accepted.code, 0) << S(accepted.err);
    const QByteArray agenda = Run({QStringLiteral("agenda"), path}).out;
    EXPECT_TRUE(agenda.contains("    [3] x  [overdue]\n")) << S(agenda);
}

// ---- a list that another process holds open ----

// The helper process: holds the lock of a list until its standard input closes.
int HoldLock(const QString& lockPath) {
    QLockFile lock(lockPath);
    if (!lock.tryLock(0))
        return 3;
    std::cout << "locked" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    lock.unlock();
    return 0;
}

TEST_F(CliTest, ALockedListIsNeverWrittenButCanBeRead) {
    std::vector<std::unique_ptr<CToDoItem>> items;
    items.push_back(Item(ITEM_TODO, DayAt(1), QStringLiteral("held")));
    const QString path = WriteList(QStringLiteral("held.td2"), items);
    const QByteArray before = ReadAll(path);

    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--hold-lock"), CListStorage::LockPathFor(path)});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), "locked");

    const CRun add =
        Run({QStringLiteral("add"), path, QStringLiteral("--kind"), QStringLiteral("todo"),
             QStringLiteral("--desc"), QStringLiteral("not added")});
    EXPECT_EQ(add.code, 1);
    EXPECT_TRUE(add.err.contains("it is read-only or opened by someone else.")) << S(add.err);
    EXPECT_ONE_LINE(add.err);
    WriteAll(Path(QStringLiteral("in.json")), "{\"items\": []}");
    const CRun write = Run({QStringLiteral("write"), QStringLiteral("--json"),
                            Path(QStringLiteral("in.json")), path, QStringLiteral("--force")});
    EXPECT_EQ(write.code, 1);
    EXPECT_TRUE(write.err.contains("opened by someone else")) << S(write.err);
    EXPECT_EQ(ReadAll(path), before);

    // Reading is not refused.
    const CRun agenda = Run({QStringLiteral("agenda"), path});
    EXPECT_EQ(agenda.code, 0);
    EXPECT_TRUE(agenda.out.contains("    held\n")) << S(agenda.out);

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitCode(), 0);
    EXPECT_EQ(Run({QStringLiteral("add"), path, QStringLiteral("--kind"), QStringLiteral("todo"),
                   QStringLiteral("--desc"), QStringLiteral("added")})
                  .code,
              0);
}

TEST_F(CliTest, ALockLeftByADeadProcessIsTakenOver) {
    std::vector<std::unique_ptr<CToDoItem>> items;
    items.push_back(Item(ITEM_TODO, DayAt(1), QStringLiteral("stale")));
    const QString path = WriteList(QStringLiteral("stale.td2"), items);
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(10000));
    WriteAll(CListStorage::LockPathFor(path), QByteArray::number(deadPid) + "\ntrue\n" +
                                                  QSysInfo::machineHostName().toUtf8() + "\n");

    const CRun add =
        Run({QStringLiteral("add"), path, QStringLiteral("--kind"), QStringLiteral("todo"),
             QStringLiteral("--desc"), QStringLiteral("after")});
    EXPECT_EQ(add.code, 0) << S(add.err);
    EXPECT_EQ(Json(Run({QStringLiteral("show"), QStringLiteral("--json"), path})
                       .out)[QStringLiteral("items")]
                  .toArray()
                  .size(),
              2);
}

// A list we may not read is refused as such, by every command: it is not "opened by someone
// else". Root reads anything, so as root the program runs without the rights that override a
// file's permissions.
TEST_F(CliTest, AListWeMayNotReadIsRefusedForLackOfPermission) {
    std::vector<std::unique_ptr<CToDoItem>> items;
    items.push_back(Item(ITEM_TODO, DayAt(1), QStringLiteral("private")));
    const QString path = WriteList(QStringLiteral("closed.td2"), items);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    const QByteArray before = [&] {
        ::chmod(QFile::encodeName(path).constData(), 0600);
        const QByteArray bytes = ReadAll(path);
        ::chmod(QFile::encodeName(path).constData(), 0);
        return bytes;
    }();
    const auto withoutOverride = [] {
        if (::geteuid() == 0) {
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        }
    };
    const QStringList commands[] = {
        {QStringLiteral("show"), QStringLiteral("--json"), path},
        {QStringLiteral("agenda"), path},
        {QStringLiteral("dump"), path},
        {QStringLiteral("add"), path, QStringLiteral("--kind"), QStringLiteral("todo"),
         QStringLiteral("--desc"), QStringLiteral("x")},
    };
    for (const QStringList& args : commands) {
        const CRun r = Run(args, QByteArray(), {}, QString(), withoutOverride);
        EXPECT_EQ(r.code, 1) << S(args.first()) << ": " << S(r.err);
        EXPECT_TRUE(r.err.contains(
            S(QStringLiteral("Unable to read from %1, you have no permission to read it.").arg(path))
                .c_str()))
            << S(args.first()) << ": " << S(r.err);
        EXPECT_ONE_LINE(r.err);
        EXPECT_TRUE(r.out.isEmpty()) << S(args.first());
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    EXPECT_EQ(ReadAll(path), before);
}

// On a full file system (a small tmpfs of its own, filled up, in a mount namespace: root only)
// a list cannot take its lock: adding to a list there, or creating a new one, says that the
// disk is full, and changes nothing.
TEST_F(CliTest, AListOnAFullDiskIsRefusedWithTheDiskFullMessage) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a tmpfs mount needs root";
    std::vector<std::unique_ptr<CToDoItem>> items;
    items.push_back(Item(ITEM_TODO, DayAt(1), QStringLiteral("kept")));
    const QString source = WriteList(QStringLiteral("source.td2"), items);
    const QString mountPoint = Path(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    // $1 the program, $2 the mount point, $3 the list to copy there, $4 the list's name there.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=64k tmpfs \"$2\" || exit 99\n"
        "cp \"$3\" \"$2/list.td2\" || exit 98\n"
        "dd if=/dev/zero of=\"$2/filler\" bs=4096 2>/dev/null\n"
        "\"$1\" add \"$2/$4\" --kind todo --desc 'not added'\n"
        "status=$?\n"
        "cmp -s \"$3\" \"$2/list.td2\" || echo changed\n"
        "[ -e \"$2/new.td2\" ] && echo created\n"
        "ls -A \"$2\" | grep -v -x -e filler -e list.td2\n"
        "exit $status\n");
    for (const char* name : {"list.td2", "new.td2"}) {
        const CRun r = Run({QStringLiteral("--mount"), QStringLiteral("--propagation"),
                            QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                            script, QStringLiteral("sh"), QStringLiteral(KALVORY_CLI_PATH),
                            mountPoint, source, QString::fromLatin1(name)},
                           QByteArray(), {}, QStringLiteral("unshare"));
        if (r.code == 99 || r.code == -1 || r.err.startsWith("unshare"))
            GTEST_SKIP() << "no tmpfs mount in a mount namespace here: " << S(r.err);
        EXPECT_EQ(r.code, 1) << name << ": " << S(r.err);
        EXPECT_EQ(S(r.err), "kalvory-cli: Destination disk drive is full.\n") << name;
        EXPECT_TRUE(r.out.isEmpty()) << name << ": the list unchanged, nothing left: " << S(r.out);
    }
}

// Starts `count` adds to `path` at once and answers how many were acknowledged (exit 0); every
// other one must have been refused as locked.
int ParallelAdds(const QString& path, int count, const QString& configHome,
                 const QString& stateHome, int wave) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("XDG_STATE_HOME"), stateHome);
    std::vector<std::unique_ptr<QProcess>> adds;
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(KALVORY_CLI_PATH),
                 {QStringLiteral("add"), path, QStringLiteral("--kind"), QStringLiteral("todo"),
                  QStringLiteral("--desc"), QStringLiteral("w%1-%2").arg(wave).arg(i)});
        adds.push_back(std::move(p));
    }
    int acknowledged = 0;
    for (auto& p : adds) {
        EXPECT_TRUE(p->waitForFinished(60000));
        if (p->exitCode() == 0)
            ++acknowledged;
        else
            EXPECT_TRUE(p->readAllStandardError().contains("opened by someone else"));
    }
    return acknowledged;
}

// Of parallel writers, each acknowledged change is in the file: a writer reads the list only
// once it holds the lock, and a new list is created under the lock.
TEST_F(CliTest, ParallelAddsLoseNoAcknowledgedItem) {
    const QString config = Path(QStringLiteral("config"));
    const QString state = Path(QStringLiteral("state"));
    auto itemsIn = [&](const QString& path) {
        return Json(Run({QStringLiteral("show"), QStringLiteral("--json"), path})
                        .out)[QStringLiteral("items")]
            .toArray()
            .size();
    };
    int created = 0;
    for (int wave = 0; wave < 20; ++wave) {
        const QString fresh = Path(QStringLiteral("new%1.td2").arg(wave));
        created += ParallelAdds(fresh, 4, config, state, wave);
        EXPECT_EQ(itemsIn(fresh), created) << "wave " << wave;
        created = 0;
    }
    std::vector<std::unique_ptr<CToDoItem>> none;
    const QString shared = WriteList(QStringLiteral("shared.td2"), none);
    int acknowledged = 0;
    for (int wave = 0; wave < 20; ++wave)
        acknowledged += ParallelAdds(shared, 8, config, state, wave);
    EXPECT_GT(acknowledged, 0);
    EXPECT_EQ(itemsIn(shared), acknowledged);
}

// ---- print ----

class PrintTest : public AgendaTest {
protected:
    QString Pdf() const { return Path(QStringLiteral("agenda.pdf")); }

    static QString Tool(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(60000)) << S(program);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static QString PdfText(const QString& pdf) {
        return Tool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    }
    static QString PdfInfo(const QString& pdf) { return Tool(QStringLiteral("pdfinfo"), {pdf}); }
    static QString Iso(CTimeStamp day) {
        return QDate(day.GetYear(), day.GetMonth(), day.GetDay()).toString(Qt::ISODate);
    }
};

TEST_F(PrintTest, WritesTheReportAsAPdfWithoutADisplayAndActsOnNothing) {
    const QByteArray before = ReadAll(m_path);
    const CRun r = Run({QStringLiteral("print"), m_path, QStringLiteral("-o"), Pdf()}, {},
                       {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                        QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("XDG_RUNTIME_DIR")});
    ASSERT_EQ(r.code, 0) << S(r.err);
    EXPECT_EQ(S(r.err), "");
    EXPECT_EQ(S(r.out), "");
    const QString text = PdfText(Pdf());
    EXPECT_TRUE(text.contains(QStringLiteral("Kalvory - agenda\n"))) << S(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Printed: ") + Day(0)));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1")));
    EXPECT_TRUE(text.contains(Day(1)));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("09:05 - 10:05\\s+Dentist"))));
    EXPECT_TRUE(text.contains(QStringLiteral("bring the card")));
    EXPECT_FALSE(text.contains(QStringLiteral("Call mum"))) << "beyond the days shown";
    EXPECT_TRUE(PdfInfo(Pdf()).contains(QStringLiteral("(A4)"))) << "the paper of the C locale";
    EXPECT_EQ(ReadAll(m_path), before);
    EXPECT_FALSE(QFileInfo::exists(m_launched));
    EXPECT_FALSE(QFileInfo::exists(CListStorage::LockPathFor(m_path)));
}

TEST_F(PrintTest, DeviceAndCalendarCommandsRunInTheFullProgramWhichTheOthersDoNotLoad) {
    // The dynamic loader lists what a program loads when asked to (what ldd does).
    QProcess trace;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    trace.setProcessEnvironment(env);
    trace.start(QStringLiteral(KALVORY_CLI_PATH), {QStringLiteral("--help")});
    ASSERT_TRUE(trace.waitForFinished(60000));
    const QString loaded = QString::fromLocal8Bit(trace.readAllStandardOutput());
    EXPECT_TRUE(loaded.contains(QStringLiteral("libQt6Core"))) << S(loaded);
    for (const char* library :
         {"libQt6Gui", "libQt6Network", "libQt6SerialPort", "keychain", "libical", "libgsf"})
        EXPECT_FALSE(loaded.contains(QLatin1String(library))) << library;

    // Without the full program beside it (nor where an installation puts it), those commands
    // say so; the others run on.
    const QString alone = Path(QStringLiteral("alone"));
    ASSERT_TRUE(QDir().mkpath(alone));
    const QString copy = alone + QStringLiteral("/kalvory-cli");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KALVORY_CLI_PATH), copy));
    for (const char* command : {"print", "sync", "page"}) {
        const CRun r = Run({QLatin1String(command), QStringLiteral("--help")}, {}, {}, copy);
        EXPECT_EQ(r.code, 1) << command;
        EXPECT_EQ(S(r.out), "") << command;
        EXPECT_EQ(S(r.err), "kalvory-cli: cannot start kalvory-cli-full for '" + std::string(command) +
                                "': No such file or directory\n");
    }
    // The iCalendar commands once their command lines are checked.
    const QStringList calendarCommands[] = {
        {QStringLiteral("import-ics"), Path(QStringLiteral("in.ics")), Path(QStringLiteral("out.td2"))},
        {QStringLiteral("export"), QStringLiteral("--ics"), m_path},
    };
    for (const QStringList& command : calendarCommands) {
        const CRun r = Run(command, {}, {}, copy);
        EXPECT_EQ(r.code, 1) << S(command.join(u' '));
        EXPECT_EQ(S(r.out), "") << S(command.join(u' '));
        EXPECT_EQ(S(r.err), "kalvory-cli: cannot start kalvory-cli-full for '" +
                                S(command.first()) + "': No such file or directory\n");
    }
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("out.td2"))));
    const CRun text = Run({QStringLiteral("export"), QStringLiteral("--txt"), m_path}, {}, {}, copy);
    EXPECT_EQ(text.code, 0) << S(text.err);
    const CRun agenda = Run({QStringLiteral("agenda"), m_path}, {}, {}, copy);
    EXPECT_EQ(agenda.code, 0) << S(agenda.err);
}

TEST_F(PrintTest, FromDaysAndPaperChooseWhatIsPrintedAndOnWhat) {
    const CRun r = Run({QStringLiteral("print"), m_path, QStringLiteral("-o"), Pdf(),
                        QStringLiteral("--from"), Iso(DayAt(10)), QStringLiteral("--days"),
                        QStringLiteral("1"), QStringLiteral("--paper"), QStringLiteral("letter")});
    ASSERT_EQ(r.code, 0) << S(r.err);
    const QString text = PdfText(Pdf());
    EXPECT_TRUE(text.contains(Day(10))) << S(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Call mum")));
    EXPECT_FALSE(text.contains(QStringLiteral("Dentist")));
    EXPECT_TRUE(PdfInfo(Pdf()).contains(QStringLiteral("612 x 792 pts (letter)")))
        << S(PdfInfo(Pdf()));
}

TEST_F(PrintTest, FailuresLeaveAnExistingReportWhole) {
    WriteAll(Pdf(), "an older report");
    WriteAll(Path(QStringLiteral("broken.td2")), "not a list");
    const QString future = Iso(DayAt(100));
    struct Case {
        const char* name;
        QStringList args;
        const char* message;
    };
    const Case cases[] = {
        {"unreadable list",
         {QStringLiteral("print"), Path(QStringLiteral("broken.td2")), QStringLiteral("-o"), Pdf()},
         ""},
        {"missing list",
         {QStringLiteral("print"), Path(QStringLiteral("none.td2")), QStringLiteral("-o"), Pdf()},
         ""},
        {"no items on the days",
         {QStringLiteral("print"), m_path, QStringLiteral("-o"), Pdf(), QStringLiteral("--from"),
          future, QStringLiteral("--days"), QStringLiteral("1")},
         "No items for selected date to print."},
    };
    for (const Case& c : cases) {
        const CRun r = Run(c.args);
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_ONE_LINE(r.err);
        EXPECT_TRUE(r.err.contains(c.message)) << c.name << ": " << S(r.err);
        EXPECT_EQ(ReadAll(Pdf()), "an older report") << c.name;
    }
    const QString unwritable = Path(QStringLiteral("no/such/folder/out.pdf"));
    const CRun r = Run({QStringLiteral("print"), m_path, QStringLiteral("-o"), unwritable});
    EXPECT_EQ(r.code, 1);
    EXPECT_ONE_LINE(r.err);
    EXPECT_TRUE(r.err.contains(unwritable.toUtf8())) << S(r.err);
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("agenda.pdf")})
        << "no temporary file left behind";

    for (const QStringList& args :
         {QStringList{QStringLiteral("print"), m_path},
          QStringList{QStringLiteral("print"), m_path, QStringLiteral("-o"), m_path},
          QStringList{QStringLiteral("print"), m_path, QStringLiteral("-o"), Pdf(),
                      QStringLiteral("--paper"), QStringLiteral("A5")},
          QStringList{QStringLiteral("print"), m_path, QStringLiteral("-o"), Pdf(),
                      QStringLiteral("--from"), QStringLiteral("2026-02-30")}}) {
        const CRun usage = Run(args);
        EXPECT_EQ(usage.code, 2) << S(args.join(u' '));
        EXPECT_ONE_LINE(usage.err);
    }
    EXPECT_EQ(ReadAll(Pdf()), "an older report");
}

// Special and huge files in place of a list, a 1.0 list or the settings file: a FIFO never
// blocks a command, and no file makes it read more than a list can hold.
TEST_F(CliTest, SpecialAndHugeFilesAreRefusedWithoutWaitingOrFillingMemory) {
    std::vector<std::unique_ptr<CToDoItem>> items;
    items.push_back(Item(ITEM_TODO, DayAt(1), QStringLiteral("kept")));
    const QString list = WriteList(QStringLiteral("list.td2"), items);
    const QString fifo = Path(QStringLiteral("fifo.td2"));
    const QString fifoTdo = Path(QStringLiteral("fifo.tdo"));
    for (const QString& f : {fifo, fifoTdo})
        ASSERT_EQ(::mkfifo(QFile::encodeName(f).constData(), 0600), 0);
    const QString huge = Path(QStringLiteral("huge.td2"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kMaxListFileSize + 1)); // sparse: takes no room on the disk
    }
    const QStringList show = {QStringLiteral("show"), QStringLiteral("--json")};
    const QStringList addTodo = {QStringLiteral("--kind"), QStringLiteral("todo"),
                                 QStringLiteral("--desc"), QStringLiteral("x")};
    const struct {
        const char* name;
        QStringList args;
        const char* message;
    } refused[] = {
        {"show of a FIFO", show + QStringList{fifo}, "Failed to open document."},
        {"agenda of a FIFO", {QStringLiteral("agenda"), fifo}, "Failed to open document."},
        {"add to a FIFO", QStringList{QStringLiteral("add"), fifo} + addTodo,
         "Failed to open document."},
        {"import of a FIFO",
         {QStringLiteral("import-tdo"), fifoTdo, Path(QStringLiteral("o.td2"))},
         "Failed to open document."},
        {"show of a huge file", show + QStringList{huge}, "Failed to open document."},
        {"add to a huge file", QStringList{QStringLiteral("add"), huge} + addTodo,
         "Failed to open document."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const CRun r = Run(c.args);
        EXPECT_EQ(r.code, 1) << S(r.err);
        EXPECT_TRUE(r.err.contains(c.message)) << S(r.err);
    }
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("o.td2"))));

    // A file of another kind just below that size is refused from its first bytes: it is not
    // read into memory.
    const QString big = Path(QStringLiteral("big.td2"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(2) << 30));
    }
    const CRun bigShow = Run(show + QStringList{big});
    EXPECT_EQ(bigShow.code, 1);
    EXPECT_ONE_LINE(bigShow.err);
    struct rusage usage {};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 512L * 1024) << "kilobytes at most, of any command so far";

    // The settings file as a FIFO, a link to an endless device, or too large: the defaults, and
    // the file is left as it is.
    const QString ini = Path(QStringLiteral("config/kalvory/kalvory3.ini"));
    const struct {
        const char* name;
        std::function<void()> make;
    } settings[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0); }},
        {"a link to /dev/zero",
         [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), ini)); }},
        {"too large",
         [&] {
             QFile f(ini);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("[General Preferences]\nDaysDisplayed=3\n");
             ASSERT_TRUE(f.resize((qint64(16) << 20) + 1));
         }},
    };
    for (const auto& c : settings) {
        SCOPED_TRACE(c.name);
        QFile::remove(ini);
        c.make();
        const CRun r = Run({QStringLiteral("agenda"), list});
        EXPECT_EQ(r.code, 0) << S(r.err);
        EXPECT_TRUE(r.out.contains("kept")) << S(r.out);
        const CRun add = Run(QStringList{QStringLiteral("add"), list} + addTodo);
        EXPECT_EQ(add.code, 0) << S(add.err);
    }
}

// An export onto a pipe writes into it (the pipe stays a pipe); onto a folder it is refused.
TEST_F(AgendaTest, ExportOntoAPipeWritesIntoItAndRefusesOtherSpecialFiles) {
    const QString fifo = Path(QStringLiteral("out.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess reader;
    reader.start(QStringLiteral("cat"), {fifo});
    ASSERT_TRUE(reader.waitForStarted());
    const CRun r = Run(
        {QStringLiteral("export"), QStringLiteral("--csv"), m_path, QStringLiteral("-o"), fifo});
    EXPECT_EQ(r.code, 0) << S(r.err);
    ASSERT_TRUE(reader.waitForFinished(10000));
    EXPECT_TRUE(reader.readAllStandardOutput().contains("Tax return"));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";

    const QString folder = Path(QStringLiteral("a-folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const CRun refused = Run(
        {QStringLiteral("export"), QStringLiteral("--csv"), m_path, QStringLiteral("-o"), folder});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--hold-lock")
        return HoldLock(QString::fromLocal8Bit(argv[2]));
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

// ---- iCalendar ----

namespace {

// Runs /usr/bin/python3 with `script`; its standard output.
CRun Python(const QString& script, const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return CRun{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace

TEST_F(CliTest, IcsExportAndImportGiveTheSameListBack) {
    std::vector<std::unique_ptr<CToDoItem>> items; // in the list's order, as the program keeps it
    items.push_back(Item(ITEM_TODO, DayAt(0), QStringLiteral("Undated")));
    items.back()->m_Status = STATUS_UNDATED;
    items.push_back(Item(ITEM_TODO, DayAt(3), QStringLiteral("Steuererklärung, endlich; 税")));
    items.back()->m_Keywords = QStringList{QStringLiteral("Büro"), QStringLiteral("x,y")};
    items.back()->m_szDetails = QStringLiteral("two\nlines");
    items.back()->m_wPriority = 3;
    const QString list = WriteList(QStringLiteral("work.td2"), items);
    for (const QStringList& add :
         {QStringList{QStringLiteral("--kind"), QStringLiteral("appointment"),
                      QStringLiteral("--desc"), QStringLiteral("Standup"), QStringLiteral("--time"),
                      QStringLiteral("09:15"), QStringLiteral("--remind"), QStringLiteral("10"),
                      QStringLiteral("--every"), QStringLiteral("weekly/2:mon,thu"),
                      QStringLiteral("--until"),
                      QDate::currentDate().addDays(60).toString(Qt::ISODate)},
          QStringList{QStringLiteral("--kind"), QStringLiteral("reminder"),
                      QStringLiteral("--desc"), QStringLiteral("Rent"), QStringLiteral("--every"),
                      QStringLiteral("monthly:last-fri"), QStringLiteral("--until"),
                      QDate::currentDate().addDays(200).toString(Qt::ISODate)},
          QStringList{QStringLiteral("--kind"), QStringLiteral("application"),
                      QStringLiteral("--desc"), QStringLiteral("/usr/bin/backup --all"),
                      QStringLiteral("--time"), QStringLiteral("23:30"), QStringLiteral("--date"),
                      QDate::currentDate().addDays(5).toString(Qt::ISODate)}}) {
        const CRun r = Run(QStringList{QStringLiteral("add"), list, QStringLiteral("--yes")} + add);
        ASSERT_EQ(r.code, 0) << S(r.err);
    }
    const QString ics = Path(QStringLiteral("work.ics"));
    const CRun exported =
        Run({QStringLiteral("export"), QStringLiteral("--ics"), list, QStringLiteral("-o"), ics});
    ASSERT_EQ(exported.code, 0) << S(exported.err);
    const QString back = Path(QStringLiteral("back.td2"));
    const CRun imported = Run({QStringLiteral("import-ics"), ics, back});
    ASSERT_EQ(imported.code, 0) << S(imported.err);
    const QJsonObject before =
        Json(Run({QStringLiteral("show"), QStringLiteral("--json"), list}).out);
    const QJsonObject after =
        Json(Run({QStringLiteral("show"), QStringLiteral("--json"), back}).out);
    EXPECT_GT(before[QStringLiteral("items")].toArray().size(), 10);
    const QJsonArray was = before[QStringLiteral("items")].toArray(),
                     is = after[QStringLiteral("items")].toArray();
    ASSERT_EQ(is.size(), was.size());
    for (qsizetype i = 0; i < is.size(); ++i)
        EXPECT_EQ(S(QJsonDocument(is[i].toObject()).toJson(QJsonDocument::Compact)),
                  S(QJsonDocument(was[i].toObject()).toJson(QJsonDocument::Compact)))
            << "item " << i;
    EXPECT_TRUE(imported.out.contains(
        QByteArray::number(before[QStringLiteral("items")].toArray().size()) + " items imported"))
        << S(imported.out);

    // Another program's parser reads it: one VTODO per ToDo Item, the events with their rules.
    const CRun parsed =
        Python(QStringLiteral("import sys, icalendar\n"
                              "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
                              "for c in cal.walk():\n"
                              "    if c.name in ('VEVENT', 'VTODO'):\n"
                              "        print(c.name, str(c.get('summary')), 'RRULE' in c, "
                              "c.get('dtstart') is not None)\n"),
               {ics});
    ASSERT_EQ(parsed.code, 0) << S(parsed.err);
    EXPECT_TRUE(parsed.out.contains("VTODO Steuererklärung, endlich; 税 False False"))
        << S(parsed.out);
    EXPECT_TRUE(parsed.out.contains("VEVENT Standup True True")) << S(parsed.out);
    EXPECT_TRUE(parsed.out.contains("VEVENT Rent True True")) << S(parsed.out);
}

// Another program expands each exported series to the days and times the list holds: across
// a change of daylight saving, on the last day of short months, with an occurrence moved to
// another time and one deleted.
TEST_F(CliTest, IcsSeriesExpandElsewhereToTheListsOwnOccurrences) {
    const QString list = Path(QStringLiteral("series.td2"));
    const auto day = [](int days) { return QDate::currentDate().addDays(days).toString(Qt::ISODate); };
    const QStringList adds[] = {
        {QStringLiteral("appointment"), QStringLiteral("Standup"), QStringLiteral("weekly:mon,thu"),
         QStringLiteral("09:15"), day(200)},
        {QStringLiteral("appointment"), QStringLiteral("Club"), QStringLiteral("monthly:last-fri"),
         QStringLiteral("19:00"), day(330)},
        {QStringLiteral("appointment"), QStringLiteral("Pills"), QStringLiteral("daily/3"),
         QStringLiteral("08:00"), day(120)},
        {QStringLiteral("reminder"), QStringLiteral("Rent"), QStringLiteral("monthly:31"), QString(),
         day(330)},
        {QStringLiteral("todo"), QStringLiteral("Bins"), QStringLiteral("weekly/2"), QString(),
         day(100)},
    };
    for (const QStringList& a : adds) {
        QStringList args{QStringLiteral("add"), list, QStringLiteral("--yes"),
                         QStringLiteral("--kind"), a[0], QStringLiteral("--desc"), a[1],
                         QStringLiteral("--date"), day(1), QStringLiteral("--every"), a[2],
                         QStringLiteral("--until"), a[4]};
        if (!a[3].isEmpty())
            args << QStringLiteral("--time") << a[3];
        const CRun r = Run(args);
        ASSERT_EQ(r.code, 0) << S(r.err);
    }
    // The third Standup an hour later, the second Pills gone.
    QJsonObject doc = Json(Run({QStringLiteral("show"), QStringLiteral("--json"), list}).out);
    QJsonArray items = doc[QStringLiteral("items")].toArray();
    int standups = 0, pills = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        QJsonObject o = items[i].toObject();
        const QString desc = o[QStringLiteral("m_szDescription")].toString();
        if (desc == QStringLiteral("Standup") && ++standups == 3) {
            o[QStringLiteral("m_DueTime")] = o[QStringLiteral("m_DueTime")].toInt() + 3600;
            items[i] = o;
        } else if (desc == QStringLiteral("Pills") && ++pills == 2) {
            items.removeAt(i--);
        }
    }
    ASSERT_GE(standups, 3);
    ASSERT_GE(pills, 2);
    doc[QStringLiteral("items")] = items;
    const CRun written = Run({QStringLiteral("write"), QStringLiteral("--json"), QStringLiteral("-"),
                              list, QStringLiteral("--force")},
                             QJsonDocument(doc).toJson());
    ASSERT_EQ(written.code, 0) << S(written.err);
    const QString ics = Path(QStringLiteral("series.ics"));
    const CRun exported =
        Run({QStringLiteral("export"), QStringLiteral("--ics"), list, QStringLiteral("-o"), ics});
    ASSERT_EQ(exported.code, 0) << S(exported.err);

    // What the list holds, one line an item: "Standup 2027-03-29 09:15", "Rent 2027-04-30".
    QStringList want;
    for (const QJsonValue v : items) {
        const QJsonObject o = v.toObject();
        const int kind = o[QStringLiteral("m_wType")].toInt();
        QString line = o[QStringLiteral("m_szDescription")].toString() + u' ' +
                       QDateTime::fromSecsSinceEpoch(o[QStringLiteral("m_DueDate")].toInteger())
                           .date()
                           .toString(Qt::ISODate);
        if (kind == ITEM_APPOINTMENT || kind == ITEM_APPLICATION)
            line += u' ' + QTime::fromMSecsSinceStartOfDay(o[QStringLiteral("m_DueTime")].toInt() * 1000)
                               .toString(QStringLiteral("HH:mm"));
        want.append(line);
    }
    // The same from the file, as the Python icalendar package and dateutil expand it.
    const CRun parsed = Python(QStringLiteral(R"(
import sys, os, datetime, icalendar
from dateutil.rrule import rrulestr
from zoneinfo import ZoneInfo
here = ZoneInfo(os.environ['TZ'])
def wall(v):  # a time as the wall clock here; a date as it is
    if isinstance(v, datetime.datetime) and v.tzinfo is not None:
        return v.astimezone(here).replace(tzinfo=None)
    return v
def start(c):
    return wall(c.decoded('dtstart') if 'DTSTART' in c else c.decoded('due'))
def text(c, v):
    timed = isinstance(v, datetime.datetime) and c.name == 'VEVENT' and 'VALUE' not in c['DTSTART'].params
    print(str(c.get('summary')), v.strftime('%Y-%m-%d %H:%M') if timed else v.strftime('%Y-%m-%d'))
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
comps = [c for c in cal.walk() if c.name in ('VEVENT', 'VTODO')]
moved = {(str(c['UID']), wall(c.decoded('recurrence-id'))): c for c in comps if 'RECURRENCE-ID' in c}
for c in comps:
    if 'RECURRENCE-ID' in c:
        continue
    first = start(c)
    if 'RRULE' not in c:
        text(c, first)
        continue
    if not isinstance(first, datetime.datetime):
        first = datetime.datetime.combine(first, datetime.time())
    gone = set()
    for e in (c.get('exdate') if isinstance(c.get('exdate'), list) else [c.get('exdate')] if 'EXDATE' in c else []):
        for d in e.dts:
            v = wall(d.dt)
            gone.add(v if isinstance(v, datetime.datetime) else datetime.datetime.combine(v, datetime.time()))
    for when in rrulestr(c['RRULE'].to_ical().decode(), dtstart=first):
        if when in gone:
            continue
        o = moved.get((str(c['UID']), when)) or moved.get((str(c['UID']), when.date()))
        text(o if o is not None else c, start(o) if o is not None else when)
)"),
                               {ics});
    ASSERT_EQ(parsed.code, 0) << S(parsed.err);
    QStringList got = QString::fromUtf8(parsed.out).split(u'\n', Qt::SkipEmptyParts);
    got.sort();
    want.sort();
    EXPECT_GT(want.size(), 100);
    EXPECT_EQ(S(got.join(u'\n')), S(want.join(u'\n')));
}

TEST_F(CliTest, ImportIcsReadsAnotherProgramsFileAndRefusesBrokenOnes) {
    const QString ics = Path(QStringLiteral("theirs.ics"));
    const CRun written = Python(
        QStringLiteral(
            "import sys, datetime, icalendar\n"
            "cal = icalendar.Calendar(); cal.add('prodid', '-//Elsewhere//EN'); cal.add('version', "
            "'2.0')\n"
            "e = icalendar.Event(); e.add('uid', 'e1@elsewhere'); e.add('summary', 'Lunch with "
            "Zoë')\n"
            "e.add('dtstart', datetime.datetime(2030, 6, 3, 10, 30, "
            "tzinfo=datetime.timezone.utc))\n"
            "e.add('dtend', datetime.datetime(2030, 6, 3, 11, 45, tzinfo=datetime.timezone.utc))\n"
            "e.add('location', 'Cafe'); cal.add_component(e)\n"
            "t = icalendar.Todo(); t.add('uid', 't1@elsewhere'); t.add('summary', 'Call back')\n"
            "t.add('priority', 1); t.add('due', datetime.date(2030, 6, 4)); cal.add_component(t)\n"
            "open(sys.argv[1], 'wb').write(cal.to_ical())\n"),
        {ics});
    ASSERT_EQ(written.code, 0) << S(written.err);
    const QString out = Path(QStringLiteral("theirs.td2"));
    const CRun r = Run({QStringLiteral("import-ics"), ics, out});
    ASSERT_EQ(r.code, 0) << S(r.err);
    EXPECT_TRUE(r.out.contains("2 items imported")) << S(r.out);
    EXPECT_TRUE(r.out.contains("LOCATION (1)")) << S(r.out);
    const QJsonArray items = Json(Run({QStringLiteral("show"), QStringLiteral("--json"), out})
                                      .out)[QStringLiteral("items")]
                                 .toArray();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toObject()[QStringLiteral("m_szDescription")].toString(),
              QStringLiteral("Lunch with Zoë"));
    EXPECT_EQ(items[0].toObject()[QStringLiteral("m_Duration")].toInt(), 75 * 60);
    EXPECT_EQ(items[1].toObject()[QStringLiteral("m_wPriority")].toInt(), 4);

    // A truncated file: the reason, and the existing list stays as it was.
    const QByteArray before = ReadAll(out);
    WriteAll(ics, ReadAll(ics).left(ReadAll(ics).size() / 2));
    const CRun broken = Run({QStringLiteral("import-ics"), ics, out, QStringLiteral("--force")});
    EXPECT_EQ(broken.code, 1);
    EXPECT_TRUE(broken.err.contains("truncated")) << S(broken.err);
    EXPECT_TRUE(broken.err.contains("nothing was written")) << S(broken.err);
    EXPECT_EQ(ReadAll(out), before);
    const CRun fresh = Run({QStringLiteral("import-ics"), ics, Path(QStringLiteral("none.td2"))});
    EXPECT_EQ(fresh.code, 1);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("none.td2"))));
}

// ---- sync ----

TEST_F(CliTest, SyncRefusesAPasswordFileOthersCanReadAndAnAddressWithoutACalendar) {
    const QString list = WriteList(QStringLiteral("a.td2"), {});
    const QString secret = Path(QStringLiteral("password"));
    WriteAll(secret, "secret\n");
    ASSERT_TRUE(QFile::setPermissions(secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup));
    const CRun open = Run({QStringLiteral("sync"), list, QStringLiteral("--url"),
                           QStringLiteral("http://127.0.0.1:9/cal/"), QStringLiteral("--user"),
                           QStringLiteral("alice"), QStringLiteral("--password-file"), secret});
    EXPECT_EQ(open.code, 1);
    EXPECT_ONE_LINE(open.err);
    EXPECT_TRUE(open.err.contains("can be read by others")) << S(open.err);
    EXPECT_FALSE(open.err.contains("secret\n"));

    const CRun noUrl = Run({QStringLiteral("sync"), list});
    EXPECT_EQ(noUrl.code, 2);
    EXPECT_ONE_LINE(noUrl.err);
    const CRun withPassword = Run({QStringLiteral("sync"), list, QStringLiteral("--url"),
                                   QStringLiteral("http://alice:secret@127.0.0.1:9/cal/")});
    EXPECT_EQ(withPassword.code, 2);
    EXPECT_FALSE(withPassword.err.contains("secret")) << S(withPassword.err);
}
