// libical's parse of a calendar's components: lines unfolded here as libical's own reader
// unfolds them, then handed to its parser; many components on several threads.
#include "document/icalparse_p.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace ical {

namespace {

// Appends the line of `text` at `pos` (up to `end`), its newline included; where the next one
// starts.
qsizetype AppendLine(const char* text, qsizetype pos, qsizetype end, std::string& line) {
    const void* nl = std::memchr(text + pos, '\n', size_t(end - pos));
    const qsizetype next = nl ? static_cast<const char*>(nl) - text + 1 : end;
    line.append(text + pos, size_t(next - pos));
    return next;
}

// The next content line at `pos`, unfolded, as libical's reader (icalparser_get_line) makes
// it: a line that ends in a newline and holds more than that goes on in each following line
// that starts with a space or a tab (without that character, the newline and a carriage
// return before it); then the last newline goes with a carriage return before it, and white
// space at the end up to the first character. False at the end.
bool NextLine(const char* text, qsizetype& pos, qsizetype end, std::string& line) {
    if (pos >= end)
        return false;
    line.clear();
    pos = AppendLine(text, pos, end, line);
    while (line.size() > 1 && line.back() == '\n' && pos < end &&
           (text[pos] == ' ' || text[pos] == '\t')) {
        line.pop_back();
        if (line.back() == '\r')
            line.pop_back();
        pos = AppendLine(text, pos + 1, end, line);
    }
    const size_t n = line.size();
    line.push_back('\0');
    if (n > 1 && line[n - 1] == '\n') {
        line[n - 1] = '\0';
        if (line[n - 2] == '\r')
            line[n - 2] = '\0';
    }
    // libical widens the (signed) char as it is: bytes above 127 are never white space.
    for (size_t i = n; i > 0 && (line[i] == '\0' || std::iswspace(wint_t(line[i]))); --i)
        line[i] = '\0';
    return true;
}

// Where libical's string reader (icalparser_string_line_generator) reads from: a text from
// `pos` to `end`.
struct CChunks {
    const char* pos;
    const char* end;
    bool started = false;
};

// The next piece of at most `size` - 1 bytes as libical's string reader gives it: up to a
// newline, or where none is left up to a carriage return (given as a newline; when the piece is
// cut short, its last byte is), after a byte order mark at the start.
char* NextChunk(char* out, size_t size, void* data) {
    CChunks& c = *static_cast<CChunks*>(data);
    if (!c.started) {
        c.started = true;
        if (c.end - c.pos >= 3 && std::memcmp(c.pos, "\xEF\xBB\xBF", 3) == 0)
            c.pos += 3;
    }
    if (c.pos == c.end)
        return nullptr;
    const size_t left = size_t(c.end - c.pos);
    bool carriageReturn = false;
    const char* n = static_cast<const char*>(std::memchr(c.pos, '\n', left));
    if (!n) {
        n = static_cast<const char*>(std::memchr(c.pos, '\r', left));
        carriageReturn = n != nullptr;
    }
    size_t length = n ? size_t(n - c.pos) + 1 : left;
    length = std::min(length, size - 1);
    std::memcpy(out, c.pos, length);
    if (carriageReturn)
        out[length - 1] = '\n';
    out[length] = '\0';
    c.pos += length;
    return out;
}

// As icalparser_parse: several components go into an XROOT.
void Join(icalcomponent*& root, icalcomponent* c) {
    if (!root) {
        root = c;
    } else if (icalcomponent_isa(root) != ICAL_XROOT_COMPONENT) {
        icalcomponent* both = icalcomponent_new(ICAL_XROOT_COMPONENT);
        icalcomponent_add_component(both, root);
        icalcomponent_add_component(both, c);
        root = both;
    } else {
        icalcomponent_add_component(root, c);
    }
}

} // namespace

icalcomponent* ParseComponent(const char* text, qsizetype begin, qsizetype end, std::string& line) {
    icalparser* parser = icalparser_new();
    if (!parser)
        return nullptr;
    icalcomponent* root = nullptr;
    // A carriage return after the last newline makes libical's reader end lines there: such a
    // text is read by libical's reader itself.
    const char* last = static_cast<const char*>(memrchr(text + begin, '\n', size_t(end - begin)));
    const qsizetype tail = last ? last - text + 1 : begin;
    if (std::memchr(text + tail, '\r', size_t(end - tail))) {
        CChunks chunks{text + begin, text + end};
        icalparser_set_gen_data(parser, &chunks);
        for (;;) {
            char* l = icalparser_get_line(parser, NextChunk);
            if (!l)
                break;
            if (icalcomponent* c = icalparser_add_line(parser, l))
                Join(root, c);
            icalmemory_free_buffer(l);
        }
    } else {
        for (qsizetype pos = begin; NextLine(text, pos, end, line);)
            if (icalcomponent* c = icalparser_add_line(parser, line.data()))
                Join(root, c);
    }
    icalparser_free(parser); // with what a missing END left open
    return root;
}

int ParseWorkers() {
    cpu_set_t set;
    int cpus = 0;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        cpus = CPU_COUNT(&set);
    else
        cpus = int(std::thread::hardware_concurrency());
    return std::clamp(cpus - 1, 0, 3);
}

CComponentStream::CComponentStream(const char* text, std::vector<CSpan> spans, int workers)
    : m_text(text), m_spans(std::move(spans)), m_parsed(m_spans.size(), nullptr),
      m_done(Batches(), 0), m_parser(Batches(), kReader) {
    const size_t useful =
        Batches() > 1 ? std::min<size_t>(size_t(std::max(workers, 0)), Batches() - 1) : 0;
    m_window = 2 * useful + 1;
    m_freeable.resize(useful);
    for (size_t w = 0; w < useful; ++w)
        m_workers.emplace_back([this, w] { Work(int(w)); });
}

CComponentStream::~CComponentStream() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_workToDo.notify_all();
    for (std::thread& t : m_workers)
        t.join();
    for (icalcomponent* c : m_parsed)
        if (c)
            icalcomponent_free(c);
}

void CComponentStream::Parse(size_t batch, std::string& line) {
    const size_t last = std::min(m_spans.size(), (batch + 1) * kBatch);
    for (size_t i = batch * kBatch; i < last; ++i)
        m_parsed[i] = ParseComponent(m_text, m_spans[i].begin, m_spans[i].end, line);
}

void CComponentStream::Free(size_t batch) {
    const size_t last = std::min(m_spans.size(), (batch + 1) * kBatch);
    for (size_t i = batch * kBatch; i < last; ++i) {
        if (m_parsed[i])
            icalcomponent_free(m_parsed[i]);
        m_parsed[i] = nullptr;
    }
}

void CComponentStream::Work(int self) {
    std::string line;
    std::vector<size_t> toFree;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_workToDo.wait(lock, [&] {
            return m_stop || !m_freeable[size_t(self)].empty() ||
                   (m_nextBatch < Batches() && m_nextBatch < m_readerBatch + m_window);
        });
        if (m_stop)
            return;
        if (!m_freeable[size_t(self)].empty()) {
            toFree.swap(m_freeable[size_t(self)]);
            lock.unlock();
            for (size_t batch : toFree)
                Free(batch);
            toFree.clear();
            lock.lock();
            continue;
        }
        const size_t batch = m_nextBatch++;
        m_parser[batch] = self;
        lock.unlock();
        Parse(batch, line);
        lock.lock();
        m_done[batch] = 1;
        m_batchDone.notify_all();
    }
}

icalcomponent* CComponentStream::Take(size_t i) {
    const size_t batch = i / kBatch;
    if (i % kBatch == 0) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_started) {
            // The reader is done with the batch before.
            const size_t past = m_readerBatch;
            if (m_parser[past] == kReader) {
                lock.unlock();
                Free(past);
                lock.lock();
            } else {
                m_freeable[size_t(m_parser[past])].push_back(past);
            }
        }
        m_started = true;
        m_readerBatch = batch;
        if (m_nextBatch <= batch) {
            // Nobody has started on it: parsed here, while the workers go on ahead.
            m_nextBatch = batch + 1;
            m_done[batch] = 1;
            lock.unlock();
            m_workToDo.notify_all();
            Parse(batch, m_line);
        } else {
            m_workToDo.notify_all();
            // While a worker is still on it, the reader parses a batch further on.
            while (!m_done[batch] && m_nextBatch < Batches() &&
                   m_nextBatch < m_readerBatch + m_window) {
                const size_t ahead = m_nextBatch++;
                lock.unlock();
                Parse(ahead, m_line);
                lock.lock();
                m_done[ahead] = 1;
            }
            m_batchDone.wait(lock, [&] { return m_done[batch] != 0; });
        }
    }
    return m_parsed[i];
}

} // namespace ical
