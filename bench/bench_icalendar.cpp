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

// 100,000 events (timed in a zone with its VTIMEZONE, a tenth with an alarm, a fiftieth all-day,
// places and attendees that no item holds) and 10,000 to-dos, one VCALENDAR.
const QByteArray& PeersDataSet() {
    static const QByteArray text = [] {
        QByteArray t =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Peers//Generator//EN\r\n"
            "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
            "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
            "TZNAME:CET\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\n"
            "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
            "TZNAME:CEST\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
        t.reserve(40 * 1024 * 1024);
        for (int i = 0; i < 100000; ++i) {
            const int day = i % 365, month = 1 + day / 31 % 12, dom = 1 + day % 28;
            const QByteArray date = "2027" + QByteArray::number(month).rightJustified(2, '0') +
                                    QByteArray::number(dom).rightJustified(2, '0');
            const QByteArray hour = QByteArray::number(8 + i % 10).rightJustified(2, '0');
            t += "BEGIN:VEVENT\r\nUID:event-" + QByteArray::number(i) +
                 "@peers.example\r\nDTSTAMP:20261201T100000Z\r\n";
            if (i % 50 == 0)
                t += "DTSTART;VALUE=DATE:" + date + "\r\n";
            else
                t += "DTSTART;TZID=Europe/Berlin:" + date + 'T' + hour +
                     "3000\r\nDTEND;TZID=Europe/Berlin:" + date + 'T' + hour + "5500\r\n";
            t += "SUMMARY:Meeting number " + QByteArray::number(i) +
                 " about the quarterly plan\r\n"
                 "DESCRIPTION:Agenda: figures\\, plans\\nand the next steps for team " +
                 QByteArray::number(i % 40) + "\r\nLOCATION:Room " + QByteArray::number(i % 30) +
                 "\r\nCATEGORIES:Work,Team\r\n"
                 "ATTENDEE;CN=Someone:mailto:someone@peers.example\r\n";
            if (i % 10 == 0)
                t += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:"
                     "Reminder\r\nEND:VALARM\r\n";
            t += "END:VEVENT\r\n";
        }
        for (int i = 0; i < 10000; ++i) {
            t += "BEGIN:VTODO\r\nUID:todo-" + QByteArray::number(i) +
                 "@peers.example\r\nDTSTAMP:20261201T100000Z\r\n"
                 "SUMMARY:Task " +
                 QByteArray::number(i) + "\r\nPRIORITY:" + QByteArray::number(i % 10) + "\r\n";
            if (i % 3)
                t += "DUE;VALUE=DATE:2027" + QByteArray::number(1 + i % 12).rightJustified(2, '0') +
                     "15\r\n";
            t += i % 4 == 0 ? "STATUS:COMPLETED\r\nCOMPLETED:20261130T120000Z\r\n"
                            : "STATUS:NEEDS-ACTION\r\n";
            t += "END:VTODO\r\n";
        }
        return t + "END:VCALENDAR\r\n";
    }();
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

BENCHMARK(BM_ImportPeersPeak)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond); // a second run would reuse freed memory
BENCHMARK(BM_ImportPeers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibicalParsesThePeers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibicalParsesTheExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportOwnExport)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
