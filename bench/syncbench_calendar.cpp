// Sync of a large list with a local Radicale: the first sync of 10,000 items (everything goes
// up), the first sync of an empty list with a calendar of 10,000 (everything comes down) and an
// incremental sync after one change (one item goes up).
#include "benchsupport.h"
#include "radicale.h"

#include "calendarresources.h"
#include "davclient.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "syncengine.h"
#include "syncstate.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

namespace {

// KALVORY_SYNC_BENCH_ITEMS chooses another size. The first sync up grows with the square of the
// size on Radicale (see CalendarHolding): 10,000 items take it hours.
int Items() {
    const int n = qEnvironmentVariableIntValue("KALVORY_SYNC_BENCH_ITEMS");
    return n > 0 ? n : 10000;
}

// Started on first use, stopped when the program ends. Radicale syncs every file it writes to
// the disk (the item and its cache entry) and its configuration file cannot turn that off: the
// benchmark keeps its storage in memory (a tmpfs such as /dev/shm, when there is one; set
// TMPDIR to choose another place).
//
// KALVORY_SYNC_BENCH_RADICALE names another command that starts Radicale with the same options
// (for example one that changes how it stores items), to see what the server's side costs.
CRadicale& Server() {
    static CRadicale server;
    if (const QString program = qEnvironmentVariable("KALVORY_SYNC_BENCH_RADICALE");
        !program.isEmpty())
        server.program = program;
    static const bool started = server.Start();
    if (!started) {
        std::fprintf(stderr, "Radicale did not start\n");
        std::exit(1);
    }
    return server;
}

CSyncReport Sync(CSyncEngine& engine, CToDoDoc& list, const QUrl& calendar) {
    CSyncReport report;
    QEventLoop loop;
    engine.Run(list, calendar, [&](const CSyncReport& r) {
        report = r;
        loop.quit();
    });
    loop.exec();
    return report;
}

CSyncReport Sync(CDavClient& client, CToDoDoc& list, const QUrl& calendar) {
    CSyncEngine engine(client);
    return Sync(engine, list, calendar);
}

// A fresh calendar, and a copy of a 10,000-item list saved as a file of its own.
QUrl NewCalendar(CDavClient& client) {
    static int serial = 0;
    const QUrl url = Server().Url(QStringLiteral("/alice/bench%1/").arg(++serial));
    SendAndWait(client, "MKCALENDAR", url);
    return url;
}

// The account of the server's calendars, with a wait long enough for large answers.
void LogIn(CDavClient& client) {
    client.SetCredentials(QStringLiteral("alice"), QStringLiteral("secret"));
    client.SetTimeout(120 * 1000);
}

// `list` saved as a file of its own in the benchmarks' folder.
void SaveAs(CToDoDoc& list, const QString& name) {
    const QString path = BenchDir() + QLatin1Char('/') + name;
    list.ClaimNewFile(path);
    list.SetPathName(path, false);
    list.OnSaveDocument(path);
}

std::unique_ptr<CToDoDoc> SavedList(const QString& name) {
    std::unique_ptr<CToDoDoc> list = MakeList(Items());
    // Items created one by one have keys of their own (the generated list shares them); items
    // sharing a key travel together, as a chain does.
    for (int i = 0; i < list->GetCount(); ++i)
        if (CToDoItem* item = list->GetItem(i); !item->m_fRecurring)
            item->m_CreationDateTime = list->UnusedCreationTime(item->GetDueMoment());
    SaveAs(*list, name);
    return list;
}

int Requests(const CDavClient& client) {
    int n = 0;
    for (const char* verb : {"PUT", "GET", "REPORT", "PROPFIND", "DELETE"})
        n += client.Sent(verb);
    return n;
}

// The processor time of this process (all its threads, not Radicale's), in seconds.
double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The timed part of an iteration (entered with the timing paused): one sync by `engine` (a new
// one without), and what it sent. "cpu_s" is the processor time the sync took on this side, the
// server's waits left out.
void TimedSync(benchmark::State& state, CDavClient& client, CToDoDoc& list, const QUrl& calendar,
               CSyncEngine* engine = nullptr) {
    const int puts = client.Sent("PUT"), gets = client.Sent("GET"), requests = Requests(client);
    state.ResumeTiming();
    const double cpu = ProcessSeconds();
    const CSyncReport r = engine ? Sync(*engine, list, calendar) : Sync(client, list, calendar);
    state.counters["cpu_s"] = ProcessSeconds() - cpu;
    if (!r.inSync)
        state.SkipWithError(qPrintable(r.error));
    state.counters["uploaded"] = r.uploaded;
    state.counters["downloaded"] = r.downloaded;
    state.counters["conflicts"] = r.conflicts;
    state.counters["PUTs"] = client.Sent("PUT") - puts;
    state.counters["GETs"] = client.Sent("GET") - gets;
    state.counters["requests"] = Requests(client) - requests;
}

void BM_FirstSync(benchmark::State& state) {
    CDavClient client;
    LogIn(client);
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QUrl calendar = NewCalendar(client);
        auto list = SavedList(QStringLiteral("first%1.td2").arg(++serial));
        TimedSync(state, client, *list, calendar);
    }
}

// A calendar that holds the list's items already, as a first sync leaves it: the resources are
// written straight into Radicale's storage folder. (Uploading them takes Radicale minutes: each
// new resource makes it read every resource of the calendar to check that the UID is new.)
QUrl CalendarHolding(CDavClient& client, const CToDoDoc& list) {
    const QUrl url = NewCalendar(client);
    std::map<int32_t, std::vector<const CToDoItem*>> byKey;
    for (int i = 0; i < list.GetCount(); ++i)
        if (const CToDoItem* item = list.GetItem(i); !item->IsPseudo() && !item->IsDeleted())
            byKey[item->m_CreationDateTime.GetTime()].push_back(item);
    const QString folder = Server().CollectionFolder(url.path());
    for (const auto& [key, items] : byKey)
        for (const auto& [uid, resource] : ResourcesOf(items, url.path())) {
            QFile file(folder + QString::fromUtf8(uid) + QStringLiteral(".ics"));
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(resource.text) != resource.text.size())
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        }
    // Radicale reads and caches every resource on its first listing of the calendar (minutes
    // for 10,000): that happens here, before the timing.
    client.SetTimeout(30 * 60 * 1000);
    SendAndWait(client, "PROPFIND", url,
                "<?xml version=\"1.0\"?><d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/>"
                "</d:prop></d:propfind>",
                {{"Depth", "1"}});
    SendAndWait(client, "REPORT", url,
                "<?xml version=\"1.0\"?><d:sync-collection xmlns:d=\"DAV:\"><d:sync-token/>"
                "<d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop></d:sync-collection>",
                {{"Depth", "0"}});
    client.SetTimeout(120 * 1000);
    return url;
}

// The first sync of a list with a calendar that holds its items already (a second machine, or
// a lost state file): every resource is fetched and compared, nothing is written.
void BM_FirstSyncWithAFilledCalendar(benchmark::State& state) {
    CDavClient client;
    LogIn(client);
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = SavedList(QStringLiteral("filled%1.td2").arg(++serial));
        const QUrl calendar = CalendarHolding(client, *list);
        TimedSync(state, client, *list, calendar);
    }
}

// The first sync of an empty list with a calendar that holds a list's items (a new machine):
// every resource comes down into the list.
void BM_FirstSyncIntoAnEmptyList(benchmark::State& state) {
    CDavClient client;
    LogIn(client);
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QUrl calendar =
            CalendarHolding(client, *SavedList(QStringLiteral("source%1.td2").arg(++serial)));
        CToDoDoc list;
        SaveAs(list, QStringLiteral("empty%1.td2").arg(serial));
        TimedSync(state, client, list, calendar);
    }
}

// A list in sync with a calendar that holds its items, made once for every repetition (making
// it takes Radicale minutes for 10,000 items). Its engine lives as long as the list, as the
// desktop program's does while the list is open.
struct CInSync {
    CDavClient client;
    CSyncEngine engine{client};
    std::unique_ptr<CToDoDoc> list;
    QUrl calendar;
    bool ok = false;
};

CInSync& ListInSync() {
    static CInSync p;
    if (!p.list) {
        LogIn(p.client);
        p.list = SavedList(QStringLiteral("incremental.td2"));
        p.calendar = CalendarHolding(p.client, *p.list);
        // The first sync takes the calendar's resources as the list's (a generated chain that
        // the calendar's form does not give back exactly is kept twice); a second one finds
        // nothing to do.
        p.ok = Sync(p.engine, *p.list, p.calendar).inSync &&
               Sync(p.engine, *p.list, p.calendar).uploaded == 0;
    }
    return p;
}

void BM_IncrementalSyncAfterOneChange(benchmark::State& state) {
    CInSync& p = ListInSync();
    if (!p.ok)
        state.SkipWithError("the first sync failed");
    static int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < p.list->GetCount(); ++i)
            if (!p.list->GetItem(i)->IsPseudo() && !p.list->GetItem(i)->m_fRecurring) {
                p.list->GetItem(i)->m_szDescription = QStringLiteral("changed %1").arg(++n);
                break;
            }
        TimedSync(state, p.client, *p.list, p.calendar, &p.engine);
    }
}

// The periodic sync when neither side changed anything: one request, and no state written.
void BM_IncrementalSyncWithNoChange(benchmark::State& state) {
    CInSync& p = ListInSync();
    if (!p.ok)
        state.SkipWithError("the first sync failed");
    for (auto _ : state) {
        state.PauseTiming();
        TimedSync(state, p.client, *p.list, p.calendar, &p.engine);
    }
}

// What every sync does on the list's side before it asks the server anything: each unit's
// iCalendar form and digest, for 10,000 items whatever the size chosen above.
void BM_LocalComparison(benchmark::State& state) {
    std::unique_ptr<CToDoDoc> list = MakeList(10000);
    for (auto _ : state) {
        std::map<int32_t, std::vector<const CToDoItem*>> byKey;
        for (int i = 0; i < list->GetCount(); ++i)
            if (!list->GetItem(i)->IsPseudo())
                byKey[list->GetItem(i)->m_CreationDateTime.GetTime()].push_back(list->GetItem(i));
        size_t digests = 0;
        for (const auto& [key, items] : byKey)
            digests += CombinedDigest(ResourcesOf(items, QStringLiteral("/alice/bench/"))).size();
        benchmark::DoNotOptimize(digests);
    }
}

} // namespace

BENCHMARK(BM_LocalComparison)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSync)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FirstSyncWithAFilledCalendar)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FirstSyncIntoAnEmptyList)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_IncrementalSyncAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IncrementalSyncWithNoChange)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("TMPDIR") && QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
