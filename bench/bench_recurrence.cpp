// Recurrence expansion: a daily rule over a year (365 occurrences) inserted into a list of
// 100,000 items, and the occurrence days alone.
#include "benchsupport.h"

#include "document/tododoc.h"
#include "model/recurrence.h"
#include "model/todoitem.h"

#include <memory>

#include <benchmark/benchmark.h>

namespace {

constexpr uint16_t kDailyWord = 1 << 5; // every day

CToDoItem DailyTemplate() {
    const CTimeStamp today = Today();
    CToDoItem t;
    t.m_wType = ITEM_APPOINTMENT;
    t.m_DueDate = today;
    t.m_DueTime = CTimeInterval(0, 9, 30, 0);
    t.m_Duration = CTimeInterval(0, 1, 0, 0);
    t.m_fRemind = 1;
    t.m_RemindDate = today;
    t.m_RemindTime = CTimeInterval(0, 9, 0, 0);
    t.m_fRecurring = 1;
    t.m_RecurringLayout = kDailyWord;
    t.m_StartRecurringDate = today;
    t.m_EndRecurringDate = today + CTimeInterval(364, 0, 0, 0);
    t.m_CreationDateTime = CTimeStamp(1); // a chain key no generated item has
    t.m_szDescription = QStringLiteral("Daily stand-up");
    t.m_szDetails = QStringLiteral("Room 4");
    return t;
}

void BM_ExpandDailyYearInto100k(benchmark::State& state) {
    auto list = MakeList(100000);
    const CToDoItem templ = DailyTemplate();
    int made = 0;
    for (auto _ : state) {
        CToDoItem t(templ);
        made = t.GenerateOccurrences(*list);
        benchmark::DoNotOptimize(made);
        state.PauseTiming();
        // Leave the list as it was for the next round.
        if (CToDoItem* first = list->GetCurrentItem()) {
            first->DeleteChain(*list);
            list->RemoveItem(first);
        }
        state.ResumeTiming();
    }
    state.counters["occurrences"] = made;
    state.counters["items"] = list->GetCount();
}

void BM_OccurrenceDaysDailyYear(benchmark::State& state) {
    EnsureBenchApp();
    const CToDoItem t = DailyTemplate();
    for (auto _ : state)
        benchmark::DoNotOptimize(OccurrenceDays(t).size());
}

} // namespace

BENCHMARK(BM_ExpandDailyYearInto100k)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OccurrenceDaysDailyYear)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
