// iCalendar: the export of 100,000 items beside libical's own parse of that export, the import
// of it, and the import of the peers' data set (100,000 events and 10,000 to-dos as another
// program writes them), with the peak memory of that import.
#include "benchsupport.h"

#include "document/icalendar.h"
#include "document/tododoc.h"

#include <benchmark/benchmark.h>
#include <libical/ical.h>

#include <sys/resource.h>

namespace {

const QByteArray& PeersDataSet() {
    static const QByteArray text = PeersCalendar();
    return text;
}

const CToDoDoc& List100k() {
    static const std::unique_ptr<CToDoDoc> list = [] {
        EnsureBenchApp();
        return MakeList(100000);
    }();
    return *list;
}

const QByteArray& Export100k() {
    static const QByteArray text = BuildICalendar(List100k());
    return text;
}

// Reads `text` into a list as the import does; the number of items.
int ImportedCount(const QByteArray& text) {
    CToDoDoc list;
    CICalendarRead read;
    ReadICalendar(text, list, read);
    list.AddItems(std::move(read.items));
    return list.GetCount();
}

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// First, while the process is still small: how far the peak rises during the import of the
// peers' data set, beyond the memory the file's text itself takes.
void BM_ImportPeersPeak(benchmark::State& state) {
    EnsureBenchApp();
    const QByteArray& text = PeersDataSet();
    for (auto _ : state) {
        const long before = PeakResidentKiB();
        CToDoDoc list;
        CICalendarRead read;
        if (!ReadICalendar(text, list, read))
            state.SkipWithError("the data set was refused");
        list.AddItems(std::move(read.items));
        state.counters["peak_rise_MB"] = double(PeakResidentKiB() - before) / 1024.0;
        state.counters["peak_MB"] = double(PeakResidentKiB()) / 1024.0;
        state.counters["file_MB"] = double(text.size()) / 1048576.0;
        state.counters["items"] = list.GetCount();
    }
}

void BM_ImportPeers(benchmark::State& state) {
    const QByteArray& text = PeersDataSet();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImportedCount(text));
}

void BM_Export(benchmark::State& state) {
    const CToDoDoc& list = List100k();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildICalendar(list).size());
    state.counters["MB"] = double(Export100k().size()) / 1048576.0;
}

// libical's own parse of a text: what the export and the import are measured against.
void LibicalParse(benchmark::State& state, const QByteArray& text) {
    for (auto _ : state) {
        icalcomponent* c = icalparser_parse_string(text.constData());
        benchmark::DoNotOptimize(c);
        icalcomponent_free(c);
    }
}

void BM_LibicalParsesTheExport(benchmark::State& state) {
    LibicalParse(state, Export100k());
}

void BM_LibicalParsesThePeers(benchmark::State& state) {
    LibicalParse(state, PeersDataSet());
}

void BM_ImportOwnExport(benchmark::State& state) {
    const QByteArray& text = Export100k();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImportedCount(text));
}

} // namespace

// The imports parse on several threads: their times are wall clock, their CPU times those of the
// whole process.
BENCHMARK(BM_ImportPeersPeak)
    ->Iterations(1)
    ->Repetitions(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond); // a second run would reuse freed memory
BENCHMARK(BM_ImportPeers)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibicalParsesThePeers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibicalParsesTheExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportOwnExport)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
