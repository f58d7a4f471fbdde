// The sync engine against a real CalDAV server: a Radicale started on a free local port with a
// temporary storage folder and a users file, stopped after the tests. The failures a real
// server does not make on demand (412 during a sync, 500, no answer) come from a scripted one.
#include "radicale.h"
#include "testenv.h"

#include "app/savefile.h"
#include "davclient.h"
#include "discovery.h"
#include "document/tododoc.h"
#include "model/recurrence.h"
#include "model/todoitem.h"
#include "syncengine.h"
#include "syncstate.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// gtest prints a std::string in its failure messages; a QString has no stream operator for that.
std::string S(const QString& s) {
    return s.toStdString();
}

// An item's day is carried as a moment at 12:00. The clock time sits apart in m_DueTime, so this
// value stands for the date alone.
CTimeStamp Noon(int y, int m, int d) {
    return CTimeStamp(y, m, d, 12, 0, 0);
}

// Builds an item without adding it: the caller owns it until it is moved into AddItem. The list is
// needed just to pick a creation time that is not taken.
std::unique_ptr<CToDoItem> Item(CToDoDoc& list, uint16_t kind, CTimeStamp day,
                                const QString& text) {
    auto item = std::make_unique<CToDoItem>();
    item->m_wType = kind;
    item->m_DueDate = day;
    item->m_DueTime =
        kind == ITEM_APPOINTMENT ? CTimeInterval(0, 9, 30, 0) : CTimeInterval(0, 12, 0, 0);
    item->m_Duration = kind == ITEM_APPOINTMENT ? CTimeInterval(0, 1, 0, 0) : CTimeInterval();
    item->m_szDescription = text;
    // This comes after the date and time are set, because the creation time is derived from the
    // due moment.
    item->m_CreationDateTime = list.UnusedCreationTime(item->GetDueMoment());
    return item;
}

// What a person sees of an item, for comparing two lists.
QString Seen(const CToDoItem& i) {
    // Fields left out here are differences the tests tolerate. The upcoming and overdue bits are
    // masked, so a list that has had them set still equals one that has not; the creation time is
    // not compared at all.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(i.m_wType)
        .arg(i.m_DueDate.GetTime())
        .arg(i.m_DueTime.GetTotalSeconds())
        .arg(i.m_Duration.GetTotalSeconds())
        .arg(i.m_Status & ~(STATUS_UPCOMING | STATUS_OVERDUE))
        .arg(i.m_fRecurring)
        .arg(i.m_szDescription);
}

// Sorting makes the comparison independent of list order. A duplicated item still shows, because
// its line then appears twice.
QStringList Contents(const CToDoDoc& list) {
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i)
        if (!list.GetItem(i)->IsPseudo() && !list.GetItem(i)->IsDeleted())
            out << Seen(*list.GetItem(i));
    out.sort();
    return out;
}

// Gives the first match, or -1. Unlike Contents it does not skip pseudo or deleted items. Most
// callers hand the result straight to GetItem or RemoveItemAt, so the text must be in the list at
// that point.
int IndexOf(const CToDoDoc& list, const QString& description) {
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetItem(i)->m_szDescription == description)
            return i;
    return -1;
}

// Counts without the filter of Contents, so a leftover copy marked as deleted would be counted
// too.
int CountOf(const CToDoDoc& list, const QString& description) {
    int n = 0;
    for (int i = 0; i < list.GetCount(); ++i)
        n += list.GetItem(i)->m_szDescription == description ? 1 : 0;
    return n;
}

// Turns a callback request into a blocking call by running a local event loop until the answer
// arrives. The callback has to come after send has returned: a quit() before exec() is lost, and
// the loop would then never end. The captured locals stay alive because the function does not
// return before the callback.
CDavReply Wait(const std::function<void(CDavClient::Callback)>& send) {
    CDavReply answer;
    QEventLoop loop;
    send([&](const CDavReply& r) {
        answer = r;
        loop.quit();
    });
    loop.exec();
    return answer;
}

// One server per test suite, not per test, so calendars made by earlier tests are still on it.
// SyncFailureTest inherits the suite functions and therefore starts and stops a server of its own
// run.
CRadicale* g_radicale = nullptr;

class SyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_radicale = new CRadicale;
        ASSERT_TRUE(g_radicale->Start()) << "Radicale did not start";
    }
    static void TearDownTestSuite() {
        delete g_radicale;
        g_radicale = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(g_radicale, nullptr);
        // Pins the clock before the dates used below: the items lie in 2027, so all of them are
        // still ahead at this moment.
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0);
        ASSERT_TRUE(m_dir.isValid());
        client.SetCredentials(QStringLiteral("alice"), QStringLiteral("secret"));
        client.SetTimeout(10000);
        // A calendar of this test's own.
        static int serial = 0;
        // The counter lives as long as the process, so the first test gets /alice/cal1/, the next
        // /alice/cal2/, and no test sees the resources of another on the shared server.
        calendar = g_radicale->Url(QStringLiteral("/alice/cal%1/").arg(++serial));
        const CDavReply made = Wait(
            [&](CDavClient::Callback done) { client.Send("MKCALENDAR", calendar, {}, {}, done); });
        // 201 is the answer for a collection that was created. A failure here ends SetUp, and
        // gtest then skips the test body.
        ASSERT_EQ(made.status, 201) << S(made.error);
    }

    // A list file of this test, open for writing.
    std::unique_ptr<CToDoDoc> NewList(const QString& name) {
        auto list = std::make_unique<CToDoDoc>();
        const QString path = m_dir.filePath(name);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so compile
        // only in a void function.
        EXPECT_TRUE(list->ClaimNewFile(path));
        // The path has to be set on the list: the tests derive the name of the sync state file
        // from GetPathName().
        list->SetPathName(path, false);
        EXPECT_TRUE(list->OnSaveDocument(path));
        return list;
    }

    CSyncReport Sync(CToDoDoc& list, CDavClient& over) {
        CSyncEngine engine(over);
        return Sync(engine, list);
    }
    CSyncReport Sync(CSyncEngine& engine, CToDoDoc& list) {
        CSyncReport report;
        QEventLoop loop;
        engine.Run(list, calendar, [&](const CSyncReport& r) {
            report = r;
            loop.quit();
        });
        loop.exec();
        return report;
    }
    CSyncReport Sync(CToDoDoc& list) { return Sync(list, client); }

    // The resources in the calendar.
    int RemoteCount() {
        const CDavReply r = Wait([&](CDavClient::Callback done) {
            client.Propfind(
                calendar, 1,
                "<?xml version=\"1.0\"?><d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/>"
                "</d:prop></d:propfind>",
                done);
        });
        // A listing of depth 1 names the calendar itself besides its resources, hence the minus
        // one: three resources give four response elements. The tag is counted with the d: prefix
        // and without any, as a server may write either. A reply with no response element, such as
        // a failed request, gives -1.
        return static_cast<int>(r.body.count("<d:response>") + r.body.count("<response>")) - 1;
    }

    // A list with a task, an appointment and a weekly chain of four Fridays.
    void Fill(CToDoDoc& list) {
        // The creation time is drawn from the list inside Item, so each item is added before the
        // next one is built.
        list.AddItem(Item(list, ITEM_TODO, Noon(2027, 1, 4), QStringLiteral("Buy milk")), false);
        list.AddItem(Item(list, ITEM_APPOINTMENT, Noon(2027, 1, 5), QStringLiteral("Dentist")),
                     false);
        auto templ = Item(list, ITEM_REMINDER, Noon(2027, 1, 1), QStringLiteral("Timesheet"));
        templ->m_fRecurring = 1;
        CRecurrenceRule weekly;
        weekly.frequency = CRecurrenceRule::Weekly;
        weekly.count = 1;
        // Bit 5 is Friday, counting from Sunday as bit 0; 1 January 2027, the start of the chain,
        // is a Friday.
        weekly.weekdays = 1u << 5;
        templ->m_RecurringLayout = weekly.Encode();
        templ->m_StartRecurringDate = Noon(2027, 1, 1);
        // The last day is included: 1, 8, 15 and 22 January make four occurrences, while an end on
        // the 21st would make three.
        templ->m_EndRecurringDate = Noon(2027, 1, 22);
        templ->m_CreationDateTime = list.UnusedCreationTime(templ->GetDueMoment());
        // The template is only the pattern and is dropped when Fill returns; the list receives the
        // four occurrences, giving six items in all. An ASSERT that fails here leaves Fill alone,
        // and the calling test goes on with the failure recorded.
        ASSERT_EQ(templ->GenerateOccurrences(list), 4);
        ASSERT_TRUE(list.OnSaveDocument(list.GetPathName()));
    }

    // Two lists in sync through the calendar, `a` filled and synced up, `b` synced down.
    void TwoInSync(std::unique_ptr<CToDoDoc>& a, std::unique_ptr<CToDoDoc>& b) {
        // The lists are handed back through the parameters because the ASSERT macros need a void
        // function. `b` starts empty, so its first sync has nothing to send and just receives.
        a = NewList(QStringLiteral("a.td2"));
        b = NewList(QStringLiteral("b.td2"));
        Fill(*a);
        const CSyncReport up = Sync(*a);
        ASSERT_TRUE(up.inSync) << S(up.error);
        const CSyncReport down = Sync(*b);
        ASSERT_TRUE(down.inSync) << S(down.error);
        ASSERT_EQ(Contents(*a), Contents(*b));
    }

    CDavClient client;
    QUrl calendar;
    // gtest builds a new fixture for each test, so every test has its own folder and the names
    // a.td2 and b.td2 can be used again.
    QTemporaryDir m_dir;
};

TEST_F(SyncTest, FirstSyncGoesUpAndASecondListComesDownEqual) {
    auto a = NewList(QStringLiteral("a.td2"));
    Fill(*a);
    const CSyncReport up = Sync(*a);
    ASSERT_TRUE(up.inSync) << S(up.error);
    EXPECT_EQ(up.uploaded, 3); // the task, the appointment, the chain as one series
    EXPECT_EQ(RemoteCount(), 3);
    // Radicale offers sync-collection: the next sync asks for what changed since this token.
    CSyncState state;
    QString error;
    ASSERT_TRUE(state.Read(CSyncState::PathFor(a->GetPathName()),
                           calendar.toString(QUrl::RemoveUserInfo), error))
        << S(error);
    EXPECT_FALSE(state.syncToken.isEmpty());
    EXPECT_EQ(state.units.size(), 3u);

    auto b = NewList(QStringLiteral("b.td2"));
    const CSyncReport down = Sync(*b);
    ASSERT_TRUE(down.inSync) << S(down.error);
    EXPECT_EQ(down.downloaded, 3);
    EXPECT_EQ(Contents(*a), Contents(*b));
    // What came down is saved in the list file.
    CToDoDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(b->GetPathName()));
    EXPECT_EQ(Contents(reread), Contents(*a));

    // Nothing changed: nothing moves.
    for (CToDoDoc* list : {a.get(), b.get()}) {
        const CSyncReport again = Sync(*list);
        ASSERT_TRUE(again.inSync) << S(again.error);
        EXPECT_EQ(again.uploaded + again.downloaded + again.deletedLocal + again.deletedRemote, 0);
    }
    // Nor is the state file written again, once it holds the token from after the uploads.
    const QDateTime longAgo(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC);
    for (CToDoDoc* list : {a.get(), b.get()}) {
        QFile stateFile(CSyncState::PathFor(list->GetPathName()));
        ASSERT_TRUE(stateFile.open(QIODevice::ReadWrite));
        ASSERT_TRUE(stateFile.setFileTime(longAgo, QFileDevice::FileModificationTime));
        stateFile.close();
        ASSERT_TRUE(Sync(*list).inSync);
        EXPECT_EQ(QFileInfo(stateFile.fileName()).lastModified(), longAgo)
            << S(list->GetPathName());
    }
}

// The desktop program keeps one engine for as long as a list is open: it holds the state between
// syncs, and takes the file's again once another program changed it.
TEST_F(SyncTest, AnEngineKeptBetweenSyncsFollowsTheStateFileOnDisk) {
    std::unique_ptr<CToDoDoc> a, b;
    TwoInSync(a, b);
    const QString statePath = CSyncState::PathFor(a->GetPathName());
    CSyncEngine kept(client);
    ASSERT_TRUE(Sync(kept, *a).inSync);

    // Nothing changed: the file stays as it is, not even written again with the same bytes.
    const QByteArray stamp = FileStamp(statePath);
    ASSERT_FALSE(stamp.isEmpty());
    const CSyncReport idle = Sync(kept, *a);
    ASSERT_TRUE(idle.inSync) << S(idle.error);
    EXPECT_EQ(FileStamp(statePath), stamp);

    // A change goes up, and the file written holds what a new engine needs to find nothing to do.
    a->GetItem(IndexOf(*a, QStringLiteral("Buy milk")))->m_szDescription =
        QStringLiteral("Buy oat milk");
    const CSyncReport up = Sync(kept, *a);
    ASSERT_TRUE(up.inSync) << S(up.error);
    EXPECT_EQ(up.uploaded, 1);
    EXPECT_NE(FileStamp(statePath), stamp);
    {
        // The file is the whole text of what it holds (its kept units copied from the last).
        CSyncState state;
        QString error;
        ASSERT_TRUE(state.Read(statePath, calendar.toString(QUrl::RemoveUserInfo), error))
            << S(error);
        QFile file(statePath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), state.ToJson());
        EXPECT_EQ(state.units.size(), 3u);
    }
    const CSyncReport fresh = Sync(*a);
    ASSERT_TRUE(fresh.inSync) << S(fresh.error);
    EXPECT_EQ(fresh.uploaded + fresh.downloaded + fresh.conflicts, 0);

    // Another program syncs the list meanwhile and takes b's change into it: the kept engine
    // reads the state that one left instead of finding the item changed on both sides.
    b->GetItem(IndexOf(*b, QStringLiteral("Dentist")))->m_szDescription =
        QStringLiteral("Dentist moved");
    ASSERT_TRUE(Sync(*b).inSync);
    const CSyncReport other = Sync(*a);
    ASSERT_TRUE(other.inSync) << S(other.error);
    ASSERT_EQ(other.downloaded, 1);
    int gets = client.Sent("GET");
    const CSyncReport after = Sync(kept, *a);
    ASSERT_TRUE(after.inSync) << S(after.error);
    EXPECT_EQ(after.conflicts, 0);
    EXPECT_EQ(after.downloaded + after.uploaded, 0);
    EXPECT_EQ(client.Sent("GET"), gets) << "nothing to fetch once the new state is read";
    EXPECT_EQ(CountOf(*a, QStringLiteral("Dentist moved")), 1);

    // A state file removed, or damaged in place, is as for a new engine: every item compared,
    // nothing duplicated, and the file written anew.
    for (const bool remove : {true, false}) {
        if (remove) {
            ASSERT_TRUE(QFile::remove(statePath));
        } else {
            QFile damaged(statePath); // cut short where it is
            ASSERT_TRUE(damaged.resize(damaged.size() / 2));
        }
        gets = client.Sent("GET");
        const CSyncReport again = Sync(kept, *a);
        ASSERT_TRUE(again.inSync) << S(again.error);
        EXPECT_EQ(again.uploaded + again.downloaded + again.conflicts, 0) << remove;
        EXPECT_EQ(client.Sent("GET") - gets, 3) << remove;
        CSyncState state;
        QString error;
        EXPECT_TRUE(state.Read(statePath, calendar.toString(QUrl::RemoveUserInfo), error))
            << S(error);
        EXPECT_EQ(state.units.size(), 3u);
    }
    EXPECT_EQ(Contents(*a), Contents(*b));
    EXPECT_EQ(RemoteCount(), 3);
}

TEST_F(SyncTest, EditsAndDeletesOnEachSideReachTheOther) {
    std::unique_ptr<CToDoDoc> a, b;
    TwoInSync(a, b);
    a->GetItem(IndexOf(*a, QStringLiteral("Buy milk")))->m_szDescription =
        QStringLiteral("Buy oat milk");
    a->GetItem(IndexOf(*a, QStringLiteral("Dentist")))->m_Status |= STATUS_DONE;
    // Both sides now disagree about the same task: `a` has renamed it and `b` has removed it.
    b->RemoveItemAt(IndexOf(*b, QStringLiteral("Buy milk")));
    // The order matters: `a` goes first, so its edit is already on the server when `b` syncs, and
    // the delete in `b` meets a resource that has changed since.
    ASSERT_TRUE(Sync(*a).inSync);
    const CSyncReport rb = Sync(*b);
    ASSERT_TRUE(rb.inSync) << S(rb.error);
    // b deleted the task a edited: the edit wins over the delete, nothing is lost.
    EXPECT_EQ(CountOf(*b, QStringLiteral("Buy oat milk")), 1);
    EXPECT_TRUE(b->GetItem(IndexOf(*b, QStringLiteral("Dentist")))->m_Status & STATUS_DONE);

    // A delete of an unchanged item on one side removes it on the other.
    b->RemoveItemAt(IndexOf(*b, QStringLiteral("Dentist")));
    const CSyncReport del = Sync(*b);
    ASSERT_TRUE(del.inSync) << S(del.error);
    EXPECT_EQ(del.deletedRemote, 1);
    const CSyncReport ra = Sync(*a);
    ASSERT_TRUE(ra.inSync) << S(ra.error);
    // The delete takes two syncs to travel: the one of `b` removes the resource, the one of `a`
    // then drops its own copy.
    EXPECT_EQ(ra.deletedLocal, 1);
    EXPECT_EQ(IndexOf(*a, QStringLiteral("Dentist")), -1);
    EXPECT_EQ(Contents(*a), Contents(*b));
    // Of the three resources the appointment is gone; the task and the series remain.
    EXPECT_EQ(RemoteCount(), 2);
}

// The desktop program's window may hold an item (a dialog) while the server's answers come in,
// and the person may change the list meanwhile: the merge waits for the gate, and an item
// changed here while its new version came from the server is kept twice.
TEST_F(SyncTest, TheMergeWaitsForItsGateAndKeepsAnEditMadeDuringTheSync) {
    std::unique_ptr<CToDoDoc> a, b;
    TwoInSync(a, b);
    a->GetItem(IndexOf(*a, QStringLiteral("Buy milk")))->m_szDescription =
        QStringLiteral("Buy oat milk");
    ASSERT_TRUE(Sync(*a).inSync);

    CSyncEngine engine(client);
    int asked = 0;
    engine.SetMergeGate([&] {
        ++asked;
        if (asked < 3) {
            // Closed: nothing of the server's has reached the list yet.
            EXPECT_EQ(CountOf(*b, QStringLiteral("Buy oat milk")), 0);
            return false;
        }
        // The person edits the item just before the merge.
        b->GetItem(IndexOf(*b, QStringLiteral("Buy milk")))->m_szDescription =
            QStringLiteral("Buy soy milk");
        return true;
    });
    CSyncReport report;
    QEventLoop loop;
    engine.Run(*b, calendar, [&](const CSyncReport& r) {
        report = r;
        loop.quit();
    });
    loop.exec();
    ASSERT_TRUE(report.inSync) << S(report.error);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(report.conflicts, 1);
    EXPECT_EQ(CountOf(*b, QStringLiteral("Buy oat milk")), 1);
    EXPECT_EQ(CountOf(*b, QStringLiteral("Buy soy milk")), 1);
    EXPECT_FALSE(b->IsModified()) << "the merged list was saved";
    ASSERT_TRUE(Sync(*a).inSync);
    EXPECT_EQ(CountOf(*a, QStringLiteral("Buy soy milk")), 1);
}

TEST_F(SyncTest, AChangeOnBothSidesKeepsBothVersions) {
    std::unique_ptr<CToDoDoc> a, b;
    TwoInSync(a, b);
    a->GetItem(IndexOf(*a, QStringLiteral("Dentist")))->m_szDescription =
        QStringLiteral("Dentist at 10");
    b->GetItem(IndexOf(*b, QStringLiteral("Dentist")))->m_szDescription =
        QStringLiteral("Dentist moved");
    // Whoever syncs first meets no conflict. The version of `a` is simply uploaded, and `b` is the
    // side that finds both changed.
    ASSERT_TRUE(Sync(*a).inSync);
    const CSyncReport rb = Sync(*b);
    ASSERT_TRUE(rb.inSync) << S(rb.error);
    EXPECT_EQ(rb.conflicts, 1);
    EXPECT_EQ(CountOf(*b, QStringLiteral("Dentist at 10")), 1);
    EXPECT_EQ(CountOf(*b, QStringLiteral("Dentist moved")), 1);
    // `a` needs another sync, because the second version reached the server only with the sync of
    // `b`.
    ASSERT_TRUE(Sync(*a).inSync);
    EXPECT_EQ(Contents(*a), Contents(*b));
    // Three resources from the start plus one for the extra version of the appointment.
    EXPECT_EQ(RemoteCount(), 4);
}

TEST_F(SyncTest, AChainWithOneOccurrenceMovedAndOneDeletedArrivesAsItIs) {
    std::unique_ptr<CToDoDoc> a, b;
    TwoInSync(a, b);
    std::vector<int> chain;
    for (int i = 0; i < a->GetCount(); ++i)
        if (a->GetItem(i)->m_szDescription == QStringLiteral("Timesheet"))
            chain.push_back(i);
    ASSERT_EQ(chain.size(), 4u);
    // 9 January 2027 is a Saturday, a day the weekly rule does not give, so the date can only
    // arrive if the series carries this occurrence as an exception.
    a->GetItem(chain[1])->m_DueDate = Noon(2027, 1, 9);
    a->RemoveItemAt(chain[2]);
    const CSyncReport ra = Sync(*a);
    ASSERT_TRUE(ra.inSync) << S(ra.error);
    EXPECT_EQ(ra.uploaded, 1); // the series, nothing else
    ASSERT_TRUE(Sync(*b).inSync);
    // Four occurrences less the deleted one. A rule sent without its exceptions would bring back
    // all four.
    EXPECT_EQ(CountOf(*b, QStringLiteral("Timesheet")), 3);
    EXPECT_EQ(Contents(*a), Contents(*b));
}

TEST_F(SyncTest, WithoutItsStateFileASyncComparesEverythingAndDuplicatesNothing) {
    std::unique_ptr<CToDoDoc> a, b;
    TwoInSync(a, b);
    // As after a sync killed before its state was written, or a state file lost.
    ASSERT_TRUE(QFile::remove(CSyncState::PathFor(a->GetPathName())));
    QFile damaged(CSyncState::PathFor(b->GetPathName()));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // JSON that breaks off inside an array and cannot be parsed. So `a` has no state file and `b`
    // an unreadable one, and both have to end the same way.
    damaged.write("{\"format\":1,\"units\":[");
    damaged.close();
    const QStringList before = Contents(*a);
    for (CToDoDoc* list : {a.get(), b.get()}) {
        const CSyncReport r = Sync(*list);
        ASSERT_TRUE(r.inSync) << S(r.error);
        EXPECT_EQ(r.uploaded, 0);
        EXPECT_EQ(r.conflicts, 0);
        // Equal contents also rule out duplicates, since Contents keeps repeated lines.
        EXPECT_EQ(Contents(*list), before);
    }
    EXPECT_EQ(RemoteCount(), 3);
}

// Overdue and Upcoming follow the clock on every machine: an item that turns overdue is no
// change to send, and it compares equal with the server's version when every item is compared.
TEST_F(SyncTest, AnItemTurningOverdueIsNoChangeAndComparesEqual) {
    std::unique_ptr<CToDoDoc> a, b;
    TwoInSync(a, b);
    a->GetItem(IndexOf(*a, QStringLiteral("Buy milk")))->SetOverdue();
    const CSyncReport r = Sync(*a);
    ASSERT_TRUE(r.inSync) << S(r.error);
    EXPECT_EQ(r.uploaded, 0);
    ASSERT_TRUE(QFile::remove(CSyncState::PathFor(a->GetPathName())));
    const CSyncReport full = Sync(*a);
    ASSERT_TRUE(full.inSync) << S(full.error);
    EXPECT_EQ(full.conflicts, 0);
    EXPECT_EQ(full.uploaded, 0);
    EXPECT_EQ(CountOf(*a, QStringLiteral("Buy milk")), 1);
    EXPECT_EQ(RemoteCount(), 3);
}

TEST_F(SyncTest, ATokenTheServerDoesNotKnowFallsBackToTheWholeListing) {
    std::unique_ptr<CToDoDoc> a, b;
    TwoInSync(a, b);
    const QString path = CSyncState::PathFor(b->GetPathName());
    CSyncState state;
    QString error;
    ASSERT_TRUE(state.Read(path, calendar.toString(QUrl::RemoveUserInfo), error)) << S(error);
    // Only the token is replaced. The units stay, so the fallback can still tell which resources
    // are known and unchanged.
    state.syncToken = QStringLiteral("http://radicale.org/ns/sync/unknown");
    ASSERT_TRUE(state.Write(path, error)) << S(error);
    a->GetItem(IndexOf(*a, QStringLiteral("Dentist")))->m_szDescription =
        QStringLiteral("Dentist at 10");
    ASSERT_TRUE(Sync(*a).inSync);
    const CSyncReport r = Sync(*b);
    ASSERT_TRUE(r.inSync) << S(r.error);
    // The whole calendar is listed, yet only the renamed appointment is fetched.
    EXPECT_EQ(r.downloaded, 1);
    EXPECT_EQ(Contents(*a), Contents(*b));
}

TEST_F(SyncTest, ASyncKilledHalfWayAndRunAgainDuplicatesNothingAndLosesNothing) {
    auto a = NewList(QStringLiteral("a.td2"));
    // Each task has a day of its own, from 2 March to 29 June 2027. The number is large so that
    // the process can be caught in the middle of its uploads.
    for (int day = 1; day <= 120; ++day)
        a->AddItem(Item(*a, ITEM_TODO, Noon(2027, 3, 1) + CTimeInterval(day, 0, 0, 0),
                        QStringLiteral("Task %1").arg(day)),
                   false);
    // The command line reads the list from disk, so it must be saved before the process starts.
    ASSERT_TRUE(a->OnSaveDocument(a->GetPathName()));
    const QStringList before = Contents(*a);
    const QString path = a->GetPathName();
    a.reset(); // the command line takes the list

    const QString secret = m_dir.filePath(QStringLiteral("password"));
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("secret\n");
    // Closing flushes the password to disk before the other process reads it.
    file.close();
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QProcess cli;
    cli.start(QStringLiteral(KALVORY_CLI_PATH),
              {QStringLiteral("sync"), path, QStringLiteral("--url"), calendar.toString(),
               QStringLiteral("--user"), QStringLiteral("alice"), QStringLiteral("--password-file"),
               secret});
    ASSERT_TRUE(cli.waitForStarted());
    // Killed once some of the items are on the server, before its state is written.
    int remote = 0;
    // Polls the server up to 600 times with 50 ms of sleep between, which is 30 seconds plus the
    // time of the requests. Sleeping here does not hold up the sync, which runs in another
    // process.
    for (int waited = 0; waited < 30000 && remote < 5; waited += 50) {
        QThread::msleep(50);
        remote = RemoteCount();
    }
    // kill() gives the process no chance to finish or tidy up. The wait after it makes sure it is
    // gone before the list file is opened again.
    cli.kill();
    cli.waitForFinished();
    // Both bounds are needed: with fewer than 5 items the server was hardly touched, and with 120
    // there would be nothing left to resume.
    ASSERT_GE(remote, 5);
    ASSERT_LT(remote, 120) << "the sync ended before it was killed";

    CToDoDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path));
    again.SetPathName(path, false);
    // The writes the killed sync had under way may still land while this one runs: they are
    // not overwritten (412), and the next run finds them in place.
    CSyncReport r = Sync(again);
    // One more run, and for this one error only; any other failure must show in the assertion
    // below.
    if (!r.inSync && r.error.contains(QStringLiteral("changed on the server")))
        r = Sync(again);
    ASSERT_TRUE(r.inSync) << S(r.error);
    EXPECT_EQ(r.conflicts, 0);
    // Items the killed sync had already sent are recognised as the local ones. Were they taken for
    // new, they would be downloaded as second copies.
    EXPECT_EQ(r.downloaded, 0);
    EXPECT_EQ(Contents(again), before);
    EXPECT_EQ(RemoteCount(), 120);
}

TEST_F(SyncTest, AWrongPasswordStopsTheSyncWith401AndLeavesBothSides) {
    auto a = NewList(QStringLiteral("a.td2"));
    Fill(*a);
    CDavClient wrong;
    wrong.SetCredentials(QStringLiteral("alice"), QStringLiteral("wrong"));
    const CSyncReport r = Sync(*a, wrong);
    EXPECT_FALSE(r.inSync);
    EXPECT_TRUE(r.error.contains(QStringLiteral("401"))) << S(r.error);
    // The password itself is the word "wrong", so this checks that the message does not give it
    // away.
    EXPECT_FALSE(r.error.contains(QStringLiteral("wrong")));
    // RemoteCount asks with the fixture's own client, whose password is right, so 0 means an empty
    // calendar and not a refused listing.
    EXPECT_EQ(RemoteCount(), 0);
    EXPECT_EQ(CountOf(*a, QStringLiteral("Timesheet")), 4);
}

// A server that answers from a script: `answer` gets the method and path and returns the whole
// HTTP answer, or nothing to keep silent.
class CScriptedServer {
public:
    // Must be set before the first request arrives, because calling an empty std::function throws.
    std::function<QByteArray(const QByteArray& method, const QByteArray& path)> answer;
    QList<QByteArray> methods;

    CScriptedServer() {
        // Port 0 lets the system choose a free port, which Url then reads back. The server lives
        // in the test's own thread, so it answers only while an event loop runs there, such as the
        // one in Sync.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket* s = m_server.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] { Read(s); });
        });
    }
    QUrl Url(const QString& path) const {
        QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
        url.setPath(path);
        return url;
    }

    // The reason phrase is a mere placeholder. Each header line in `extra` must bring its own line
    // end, since the blank line that closes the head follows directly.
    static QByteArray Http(int status, const QByteArray& body = {}, const QByteArray& extra = {}) {
        return "HTTP/1.1 " + QByteArray::number(status) +
               " X\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extra +
               "\r\n" + body;
    }

private:
    // A request may arrive in pieces, so the bytes are collected per socket and nothing is
    // answered until head and body are complete.
    void Read(QTcpSocket* s) {
        QByteArray& buffer = m_buffers[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        // Stays 0 for a request without a Content-Length header, which then ends with its head.
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // The 4 is the blank line's two line ends between head and body: a head of 100 bytes and a
        // body of 20 need 124 bytes in the buffer.
        if (buffer.size() < end + 4 + length)
            return;
        // The first line reads like "PUT /cal/x HTTP/1.1", so word 0 is the method and word 1 the
        // path. value() gives an empty array where a word is missing.
        const QList<QByteArray> words = head.left(head.indexOf('\r')).split(' ');
        // Takes off just this request, so that the next one on the same connection starts at the
        // front of the buffer.
        buffer.remove(0, end + 4 + length);
        methods << words.value(0);
        const QByteArray reply = answer(words.value(0), words.value(1));
        // With an empty reply nothing is written and the connection stays open, which leaves the
        // client waiting until its own timeout.
        if (!reply.isEmpty())
            s->write(reply);
    }
    QTcpServer m_server;
    std::map<QTcpSocket*, QByteArray> m_buffers;
};

// A listing with a single response, the calendar itself: a valid answer that names no resources.
const QByteArray kEmptyCalendar =
    "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
    "xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:response><d:href>/cal/</d:href><d:propstat>"
    "<d:prop><d:resourcetype><d:collection/><c:calendar/></d:resourcetype></d:prop>"
    "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>";

struct FailureCase {
    const char* name;
    int propfind;    // the listing's answer (207 the empty calendar; 0 silence)
    int put;         // the answer to every PUT
    const char* why; // what the report must say
};

class SyncFailureTest : public SyncTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    // Replaces the SetUp of SyncTest without calling it: no calendar is made on Radicale, and the
    // test sets `calendar` to the scripted server.
    void SetUp() override {
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0);
        ASSERT_TRUE(m_dir.isValid());
    }
};

TEST_P(SyncFailureTest, ASyncThatFailsSaysWhyAndLosesNothing) {
    const FailureCase& c = GetParam();
    CScriptedServer server;
    // The REPORT check has to come first. With a working listing it refuses only the REPORT, and
    // PROPFIND then serves the empty calendar; in the other cases both methods get the same
    // failure.
    server.answer = [&](const QByteArray& method, const QByteArray&) -> QByteArray {
        if (method == "REPORT" && c.propfind == 207)
            return CScriptedServer::Http(403); // no sync-collection: the listing serves
        if (method == "PROPFIND" || method == "REPORT")
            return c.propfind == 0     ? QByteArray()
                   : c.propfind == 207 ? CScriptedServer::Http(207, kEmptyCalendar,
                                                               "Content-Type: application/xml\r\n")
                                       : CScriptedServer::Http(c.propfind);
        // Reached by PUT and any other method that is not a listing. The rows whose listing fails
        // have 0 here, as their error must already come from the listing.
        return CScriptedServer::Http(c.put);
    };
    calendar = server.Url(QStringLiteral("/cal/"));
    CDavClient quick;
    // Short, because the silent case has to wait this timeout out.
    quick.SetTimeout(700);
    auto a = NewList(QStringLiteral("a.td2"));
    Fill(*a);
    const QStringList before = Contents(*a);
    const CSyncReport r = Sync(*a, quick);
    EXPECT_FALSE(r.inSync);
    EXPECT_TRUE(r.error.contains(QLatin1String(c.why), Qt::CaseInsensitive)) << S(r.error);
    EXPECT_EQ(Contents(*a), before);
    // Nothing was taken as synced: the next sync tries every item again.
    CSyncState state;
    QString error;
    ASSERT_TRUE(state.Read(CSyncState::PathFor(a->GetPathName()),
                           calendar.toString(QUrl::RemoveUserInfo), error))
        << S(error);
    EXPECT_TRUE(state.units.empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, SyncFailureTest,
                         ::testing::Values(FailureCase{"ListingFails500", 500, 0, "500"},
                                           FailureCase{"ListingUnauthorized401", 401, 0, "401"},
                                           FailureCase{"NoAnswer", 0, 0, "gave no answer"},
                                           FailureCase{"ChangedMeanwhile412", 207, 412,
                                                       "changed on the server"},
                                           FailureCase{"WriteFails500", 207, 500, "500"},
                                           FailureCase{"ItemRefused413", 207, 413, "refused"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST_F(SyncTest, TheServersAddressLeadsToItsCalendars) {
    QUrl found;
    // Two ways in: the root of the server, from which the calendars have to be found, and the
    // address of the calendar itself.
    for (const QString& start : {QStringLiteral("/"), calendar.path()}) {
        CCalDavDiscovery discovery(client);
        std::vector<CCalendarInfo> calendars;
        QString error;
        QEventLoop loop;
        discovery.Find(g_radicale->Url(start),
                       [&](const std::vector<CCalendarInfo>& c, const QString& e) {
                           calendars = c;
                           error = e;
                           loop.quit();
                       });
        loop.exec();
        ASSERT_TRUE(error.isEmpty()) << S(error);
        // The shared server may hold calendars of earlier tests, so the root can lead to several.
        // The test looks for its own by path and checks the number only for the direct address.
        const auto it =
            std::find_if(calendars.begin(), calendars.end(),
                         [&](const CCalendarInfo& c) { return c.url.path() == calendar.path(); });
        EXPECT_NE(it, calendars.end()) << S(start);
        if (start != QStringLiteral("/"))
            EXPECT_EQ(calendars.size(), 1u); // a calendar's own address is that calendar
    }
}

} // namespace

namespace {

// The state file's text as QJsonDocument writes it, which every version of the state file is.
QByteArray QtJson(const CSyncState& state) {
    QJsonArray units;
    for (const CSyncedUnit& unit : state.units) {
        QJsonArray keys;
        for (int32_t k : unit.keys)
            keys.append(qint64(k));
        QJsonArray resources;
        for (const CSyncedResource& r : unit.resources)
            resources.append(QJsonObject{{QStringLiteral("uid"), QString::fromUtf8(r.uid)},
                                         {QStringLiteral("path"), r.path},
                                         {QStringLiteral("etag"), r.etag}});
        units.append(
            QJsonObject{{QStringLiteral("keys"), keys},
                        {QStringLiteral("digest"), QString::fromLatin1(unit.digest)},
                        {QStringLiteral("fingerprint"), QString::fromLatin1(unit.fingerprint)},
                        {QStringLiteral("resources"), resources}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), 1},
                                     {QStringLiteral("collection"), state.collection},
                                     {QStringLiteral("token"), state.syncToken},
                                     {QStringLiteral("units"), units}})
        .toJson(QJsonDocument::Compact);
}

TEST(SyncStateText, IsTheTextQJsonDocumentWritesAndReadsBack) {
    const QString odd[] = {
        QString(),
        QStringLiteral("plain /alice/cal/x.ics"),
        QStringLiteral("quote \" backslash \\ slash / tab \t newline \n cr \r"),
        QString::fromUtf16(u"\u0001\u001f\u007f\b\f"),
        QString::fromUtf16(u"caf\u00e9 \u20ac \u65e5\u672c \U0001F600"),
        QString::fromUtf16(u"lone \xd800 high, lone \xdc00 low, \xdbff\xdfff last"),
    };
    for (const QString& text : odd) {
        CSyncState state;
        state.collection = QStringLiteral("https://example.test/alice/") + text;
        state.syncToken = text;
        state.units.push_back({{-2147483647 - 1, 0, 2147483647},
                               text.toLatin1(),
                               QByteArray("\xe9\x01\"\\"),
                               {{text.toUtf8(), text, text}, {QByteArray("\xff\xfe"), {}, {}}}});
        state.units.push_back({{42}, "ab12", {}, {}});
        EXPECT_EQ(state.ToJson(), QtJson(state)) << S(text);
    }
    CSyncState empty;
    EXPECT_EQ(empty.ToJson(), QtJson(empty));

    // What the file holds reads back as it was written.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral(".list.td2.sync"));
    CSyncState state;
    state.collection = QStringLiteral("https://example.test/alice/cal/");
    state.syncToken = QStringLiteral("http://radicale.org/ns/sync/\u00e9\"");
    state.units.push_back(
        {{7, 9},
         "d1",
         "f1",
         {{"uid-1", QStringLiteral("/c/\u00e9 1.ics"), QStringLiteral("\"e1\"")}}});
    state.units.push_back({{-3}, "d2", {}, {}});
    QString error;
    ASSERT_TRUE(state.Write(path, error)) << S(error);
    CSyncState read;
    ASSERT_TRUE(read.Read(path, state.collection, error)) << S(error);
    EXPECT_EQ(read.syncToken, state.syncToken);
    ASSERT_EQ(read.units.size(), 2u);
    EXPECT_EQ(read.units[0], state.units[0]);
    EXPECT_EQ(read.units[1], state.units[1]);
}

} // namespace
