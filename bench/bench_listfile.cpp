// The list file and the view list over generated lists of 1,000 to 100,000 items.
#include "benchsupport.h"

#include "document/compoundfile.h"
#include "document/listfile.h"
#include "document/tododoc.h"
#include "view/viewfilter.h"

#include <QFile>
#include <QList>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

// Writes the list only when its file isn't there yet, so the benchmarks that ask for the same
// count share one file: 100000 gives list-100000.td2, used by BM_Open, BM_Decode and
// BM_MemoryPerItem.
QString SavedList(int count) {
    const QString path = BenchDir() + QStringLiteral("/list-%1.td2").arg(count);
    if (!QFile::exists(path))
        MakeList(count)->OnSaveDocument(path);
    return path;
}

// The file is prepared before the loop and so isn't timed. Each round opens it into a new
// document, whose construction and destruction do count.
void BM_Open(benchmark::State& state) {
    const QString path = SavedList(int(state.range(0)));
    for (auto _ : state) {
        CToDoDoc doc;
        benchmark::DoNotOptimize(doc.OnOpenDocument(path));
    }
    state.counters["items"] = double(state.range(0));
}

// Decoding alone: the container and both streams, from bytes in memory.
void BM_Decode(benchmark::State& state) {
    QFile f(SavedList(int(state.range(0))));
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    for (auto _ : state) {
        CCompoundFileStreams streams;
        ReadCompoundFile(bytes, streams);
        CListHeader header;
        DecodeHeader(streams.header, header);
        CListContents contents;
        CViewFilter filter;
        // DecodeContents takes the document version from the header, so DecodeHeader must have run
        // first.
        DecodeContents(streams.contents, header.m_wDocVersion, contents, filter);
        benchmark::DoNotOptimize(contents.items.size());
    }
}

void BM_Save(benchmark::State& state) {
    auto doc = MakeList(int(state.range(0)));
    const QString path = BenchDir() + QStringLiteral("/save-%1.td2").arg(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(doc->OnSaveDocument(path));
}

// Encoding alone: the streams and the container in memory, no file.
void BM_Encode(benchmark::State& state) {
    auto doc = MakeList(int(state.range(0)));
    // Borrowed pointers: doc keeps ownership and must outlive the loop. Collecting them here keeps
    // that walk out of the measured time.
    std::vector<const CToDoItem*> items;
    for (int i = 0; i < doc->GetCount(); ++i)
        items.push_back(doc->GetItem(i));
    for (auto _ : state) {
        CCompoundFileStreams streams{EncodeHeader(doc->GetHeader()), EncodeContents(doc->GetFont(), doc->UserFilter(), items)};
        QByteArray file;
        WriteCompoundFile(streams, file);
        benchmark::DoNotOptimize(file.size());
    }
}

void BM_RefreshViewDefault(benchmark::State& state) {
    auto doc = MakeList(int(state.range(0)));
    for (auto _ : state)
        doc->RefreshView();
    state.counters["shown"] = double(doc->GetViewList().entries.size());
}

void BM_RefreshViewEntireList(benchmark::State& state) {
    auto doc = MakeList(int(state.range(0)));
    // The filter is changed once, before the loop, so the rounds measure RefreshView alone with
    // the entire-list setting.
    doc->UserFilter().m_fEntireDatabase = 1;
    doc->OnFilteredList();
    for (auto _ : state)
        doc->RefreshView();
    state.counters["shown"] = double(doc->GetViewList().entries.size());
}

void BM_AddItem(benchmark::State& state) {
    auto doc = MakeList(100000);
    const CTimeStamp day = Today();
    for (auto _ : state) {
        auto item = std::make_unique<CToDoItem>();
        item->m_wType = ITEM_APPOINTMENT;
        item->m_DueDate = day;
        // The index returned here is what the removal below needs; it is used at once, before
        // another insertion could shift it.
        const int index = doc->AddItem(std::move(item), false);
        // Taking the item out again, untimed, keeps the list at 100,000 items, so every insertion
        // meets the same size.
        state.PauseTiming();
        doc->RemoveItemAt(index);
        state.ResumeTiming();
    }
}

// Counts whole resident pages: the second field of statm times 4096, so 2,500 pages give
// 10,240,000 bytes. The factor holds for pages of 4 KiB. A file that can't be opened or a missing
// field gives 0.
long ResidentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4096 : 0;
}

// Resident memory that an open list of 100,000 items holds, per item (the peak while opening
// includes the file's bytes and both streams, also reported).
void BM_MemoryPerItem(benchmark::State& state) {
    const QString path = SavedList(100000);
    for (auto _ : state) {
        const long before = ResidentBytes();
        auto doc = std::make_unique<CToDoDoc>();
        doc->OnOpenDocument(path);
        // Read while doc is still alive, so its memory is in the difference. A rise of 40,000,000
        // bytes reports 400 bytes per item.
        const long held = ResidentBytes() - before;
        state.counters["bytes_per_item"] = double(held) / 100000.0;
        state.counters["file_bytes_per_item"] = double(QFile(path).size()) / 100000.0;
    }
}

} // namespace

// Benchmarks run in the order they are registered, so this one comes before the others have
// allocated their lists.
BENCHMARK(BM_MemoryPerItem)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond); // a second run would reuse freed memory
BENCHMARK(BM_Open)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshViewDefault)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshViewEntireList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddItem)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
