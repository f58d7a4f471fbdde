// The command line's agenda: the date tree of a list of 100,000 items built for its view over
// the default seven days and over the entire list, as `kalvory-cli agenda` builds it.
#include "benchsupport.h"

#include "agendaview.h"
#include "document/tododoc.h"

#include <benchmark/benchmark.h>

namespace {

void BM_AgendaFillTree(benchmark::State& state) {
    EnsureBenchApp();
    std::unique_ptr<CToDoDoc> doc = MakeList(int(state.range(0)), 7);
    CAgendaView view;
    doc->AttachView(&view);
    if (state.range(1) != 0) {
        doc->UserFilter().m_fEntireDatabase = 1;
        doc->OnFilteredList();
    } else {
        doc->RefreshView();
    }
    const CViewFilter& f = doc->ActiveFilter();
    int nodes = 0;
    for (auto _ : state)
        nodes = view.FillTree(*doc, f.m_FromDate - CTimeInterval(1, 0, 0, 0), f.m_ToDate,
                              doc->GetCurrentDay(), doc->GetCurrentItem());
    state.counters["viewlist"] = double(doc->GetViewList().entries.size());
    state.counters["itemnodes"] = nodes;
    doc->AttachView(nullptr);
}

} // namespace

BENCHMARK(BM_AgendaFillTree)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->ArgNames({"items", "entire"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
