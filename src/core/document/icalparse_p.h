#pragma once

// libical's parse of the components of a calendar text: each component's lines unfolded here
// and handed to libical's parser one by one, and many components parsed on several threads
// ahead of the reader that maps them. Private to icalimport.cpp.

#include "document/icalform_p.h"

#include <QtGlobal>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ical {

// The component that the text from `begin` to `end` holds, as icalparser_parse_string gives it
// for that text (null when it holds none; an XROOT when it holds several), with `line` as
// scratch for the unfolded lines.
icalcomponent* ParseComponent(const char* text, qsizetype begin, qsizetype end, std::string& line);

// The threads besides the calling one that a stream parses on: one fewer than the processors
// this process may run on, at most three (beyond that the reader is the bottleneck).
int ParseWorkers();

// Parses the spans of a text in order, in batches, on `workers` threads and the reader's own:
// Take(i) answers span i's component, parsed by a worker or, when no worker has started on its
// batch yet, right there. A batch's components are freed once the reader has gone past it, by
// the thread that parsed them (memory goes back where it came from, with no thread waiting on
// another's heap). Workers stay a few batches ahead of the reader, so the memory held stays
// bounded by those batches. The text must outlive the stream.
//
// Separate parsers share no state in libical that parsing writes, except the debugging serial
// numbers of its list nodes (a plain counter, never read back): its error number and temporary
// buffers are per thread, its time zones locked, and the table of error states (which
// icalparser_parse_string writes) is only read here. The reader may go on using libical on
// other objects meanwhile.
class CComponentStream {
public:
    struct CSpan {
        qsizetype begin, end;
    };

    CComponentStream(const char* text, std::vector<CSpan> spans, int workers);
    ~CComponentStream();
    CComponentStream(const CComponentStream&) = delete;
    CComponentStream& operator=(const CComponentStream&) = delete;

    // Span i's component (null as ParseComponent), the stream's until the reader takes span
    // i + 1 of another batch; called with i = 0, 1, 2, ... in order.
    icalcomponent* Take(size_t i);

private:
    static constexpr size_t kBatch = 256; // spans per batch
    static constexpr int kReader = -1;

    void Parse(size_t batch, std::string& line);
    void Free(size_t batch);
    void Work(int self);
    size_t Batches() const { return (m_spans.size() + kBatch - 1) / kBatch; }

    const char* m_text;
    std::vector<CSpan> m_spans;
    std::vector<icalcomponent*> m_parsed; // by span
    std::vector<char> m_done;             // by batch: parsed
    std::vector<int> m_parser;            // by batch: the worker that parses it, or kReader
    std::string m_line;                   // the reader's scratch
    size_t m_window;                      // batches that may be parsed ahead of the reader

    std::mutex m_mutex;
    std::condition_variable m_workToDo, m_batchDone;
    size_t m_nextBatch = 0;                      // the first batch nobody has started on
    size_t m_readerBatch = 0;                    // the batch the reader is in
    std::vector<std::vector<size_t>> m_freeable; // by worker: batches the reader is done with
    bool m_started = false;                      // Take was called
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

} // namespace ical
