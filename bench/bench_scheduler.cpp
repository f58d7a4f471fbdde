// The minute and day processing over a year of mixed items (100,000 of them).
#include "benchsupport.h"

#include "app/todoapp.h"
#include "document/tododoc.h"
#include "model/clock.h"
#include "model/todoitem.h"
#include "schedule/scheduler.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

// Every allocation of the program is counted, so that a benchmark can report those of its runs.
namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kItems = 100000;

// The list as it stands after its first minute: old appointments done, nothing left to change.
std::unique_ptr<CToDoDoc> SettledList() {
    auto list = MakeList(kItems);
    NewMinute(*list);
    list->SetModifiedFlag(false);
    return list;
}

void BM_NewMinuteNothingChanges(benchmark::State& state) {
    auto list = SettledList();
    NewMinute(*list);
    const long before = g_allocations.load();
    for (auto _ : state)
        NewMinute(*list);
    const double runs = double(state.iterations());
    state.counters["allocations_per_run"] = double(g_allocations.load() - before) / runs;
    state.counters["items"] = double(list->GetCount());
    state.counters["modified"] = list->IsModified() ? 1 : 0;
}

// The day processing with `state.range(0)` undated ToDo Items shown yesterday, to be carried.
void BM_NewDay(benchmark::State& state) {
    const int undated = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto list = SettledList();
        for (int i = 0; i < undated; ++i) {
            auto item = std::make_unique<CToDoItem>();
            item->m_wType = ITEM_TODO;
            item->m_DueDate = Today() - CTimeInterval(1 + i % 5, 0, 0, 0);
            item->m_szDescription = QStringLiteral("undated %1").arg(i);
            item->SetUndated(1);
            list->AddItem(std::move(item), false);
        }
        state.ResumeTiming();
        NewDay(*list);
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["undated"] = double(undated);
}

// A list file of 100,000 items, 50,000 of them undated ToDo Items last shown on one of the five
// days before today; `outOfOrder` stores the items in a shuffled order, as a list whose order
// is not known to be intact.
QString UndatedListFile(bool outOfOrder) {
    const QString path = BenchDir() + QStringLiteral("/undated-%1.td2").arg(outOfOrder);
    if (QFile::exists(path))
        return path;
    auto list = MakeList(kItems / 2);
    std::vector<std::unique_ptr<CToDoItem>> items;
    for (int i = list->GetCount(); i-- > 0;)
        items.push_back(list->TakeItemAt(i));
    for (int i = 0; i < kItems / 2; ++i) {
        auto item = std::make_unique<CToDoItem>();
        item->m_wType = ITEM_TODO;
        item->m_DueDate = Today() - CTimeInterval(1 + i % 5, 0, 0, 0);
        item->m_wPriority = static_cast<uint16_t>(i % 5);
        item->m_szDescription = QStringLiteral("undated %1").arg(i);
        item->SetUndated(1);
        items.push_back(std::move(item));
    }
    CToDoDoc file;
    if (outOfOrder) {
        std::shuffle(items.begin(), items.end(), std::mt19937(3));
        for (auto& item : items)
            file.AppendStoredItem(std::move(item));
    } else {
        for (auto& item : items)
            file.AddItem(std::move(item), false);
    }
    file.OnSaveDocument(path);
    return path;
}

// Opening such a list: reading it, and the day processing that carries every undated item
// (the list takes part in it, as a list with a window does, from its opening on).
void BM_OpenWithUndated(benchmark::State& state) {
    const QString path = UndatedListFile(state.range(0) != 0);
    for (auto _ : state) {
        CToDoDoc list;
        TheApp().AddOpenList(&list);
        benchmark::DoNotOptimize(list.OnOpenDocument(path));
        state.PauseTiming();
        list.OnCloseDocument();
        state.ResumeTiming();
    }
    state.counters["items"] = double(kItems);
}

// The change of day on such a list, once it is open: every undated item is carried again.
void BM_DayChangeWithUndated(benchmark::State& state) {
    const QString path = UndatedListFile(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        CToDoDoc list;
        list.OnOpenDocument(path);
        list.OnCloseDocument();
        CClock::SetFixed((Today() + CTimeInterval(1, 0, 0, 0)).GetTime());
        state.ResumeTiming();
        NewDay(list);
        state.PauseTiming();
        CClock::SetFixed((Today() - CTimeInterval(1, 0, 0, 0)).GetTime());
        state.ResumeTiming();
    }
    state.counters["items"] = double(kItems);
}

} // namespace

BENCHMARK(BM_OpenWithUndated)
    ->ArgName("outOfOrder")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayChangeWithUndated)
    ->ArgName("outOfOrder")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewMinuteNothingChanges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewDay)->Arg(0)->Arg(1000)->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
