// Sync of a large list with a local Radicale: the first sync of 10,000 items (everything goes
// up) and an incremental sync after one change (one item goes up).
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

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// KALVORY_SYNC_BENCH_ITEMS chooses another size (Radicale itself takes minutes for 10,000).
int Items() {
    const int n = qEnvironmentVariableIntValue("KALVORY_SYNC_BENCH_ITEMS");
    return n > 0 ? n : 10000;
}

// Started on first use, stopped when the program ends.
CRadicale& Server() {
    static CRadicale server;
    static const bool started = server.Start();
    if (!started) {
        std::fprintf(stderr, "Radicale did not start\n");
        std::exit(1);
    }
    return server;
}

CDavReply Send(CDavClient& client, const QByteArray& verb, const QUrl& url) {
    CDavReply answer;
    QEventLoop loop;
    client.Send(verb, url, {}, {}, [&](const CDavReply& r) {
        answer = r;
        loop.quit();
    });
    loop.exec();
    return answer;
}

CSyncReport Sync(CDavClient& client, CToDoDoc& list, const QUrl& calendar) {
    CSyncEngine engine(client);
    CSyncReport report;
    QEventLoop loop;
    engine.Run(list, calendar, [&](const CSyncReport& r) {
        report = r;
        loop.quit();
    });
    loop.exec();
    return report;
}

// A fresh calendar, and a copy of a 10,000-item list saved as a file of its own.
QUrl NewCalendar(CDavClient& client) {
    static int serial = 0;
    const QUrl url = Server().Url(QStringLiteral("/alice/bench%1/").arg(++serial));
    Send(client, "MKCALENDAR", url);
    return url;
}

std::unique_ptr<CToDoDoc> SavedList(const QString& name) {
    std::unique_ptr<CToDoDoc> list = MakeList(Items());
    // Items created one by one have keys of their own (the generated list shares them); items
    // sharing a key travel together, as a chain does.
    for (int i = 0; i < list->GetCount(); ++i)
        if (CToDoItem* item = list->GetItem(i); !item->m_fRecurring)
            item->m_CreationDateTime = list->UnusedCreationTime(item->GetDueMoment());
    const QString path = BenchDir() + QLatin1Char('/') + name;
    list->ClaimNewFile(path);
    list->SetPathName(path, false);
    list->OnSaveDocument(path);
    return list;
}

void BM_FirstSync(benchmark::State& state) {
    CDavClient client;
    client.SetCredentials(QStringLiteral("alice"), QStringLiteral("secret"));
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QUrl calendar = NewCalendar(client);
        auto list = SavedList(QStringLiteral("first%1.td2").arg(++serial));
        state.ResumeTiming();
        const CSyncReport r = Sync(client, *list, calendar);
        if (!r.inSync)
            state.SkipWithError(qPrintable(r.error));
        state.counters["uploaded"] = r.uploaded;
        state.counters["downloaded"] = r.downloaded;
        state.counters["conflicts"] = r.conflicts;
    }
}

void BM_IncrementalSyncAfterOneChange(benchmark::State& state) {
    CDavClient client;
    client.SetCredentials(QStringLiteral("alice"), QStringLiteral("secret"));
    const QUrl calendar = NewCalendar(client);
    auto list = SavedList(QStringLiteral("incremental.td2"));
    if (!Sync(client, *list, calendar).inSync)
        state.SkipWithError("the first sync failed");
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < list->GetCount(); ++i)
            if (!list->GetItem(i)->IsPseudo() && !list->GetItem(i)->m_fRecurring) {
                list->GetItem(i)->m_szDescription = QStringLiteral("changed %1").arg(++n);
                break;
            }
        state.ResumeTiming();
        const CSyncReport r = Sync(client, *list, calendar);
        if (!r.inSync)
            state.SkipWithError(qPrintable(r.error));
        state.counters["uploaded"] = r.uploaded;
        state.counters["downloaded"] = r.downloaded;
        state.counters["conflicts"] = r.conflicts;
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
BENCHMARK(BM_IncrementalSyncAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
