// libical's parse of a calendar's components: lines unfolded here as libical's own reader
// unfolds them, then handed to its parser; batches of components on several threads.
#include "document/icalparse_p.h"

#include "model/timestamp.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwctype>
#include <iterator>
#include <optional>
#include <strings.h>
#include <thread>
#include <vector>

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

bool StartsWithWord(const std::string& line, const char* word) {
    return strncasecmp(line.c_str(), word, std::strlen(word)) == 0;
}

// A line "DTSTAMP:", "CREATED:" or "LAST-MODIFIED:" with a plain UTC or floating time that
// libical reads without fault (yyyymmddThhmmss, Z or not, every field in its range).
bool IsPlainStamp(const std::string& line) {
    const char* v = nullptr;
    for (const char* name : {"DTSTAMP:", "CREATED:", "LAST-MODIFIED:"})
        if (std::strncmp(line.c_str(), name, std::strlen(name)) == 0)
            v = line.c_str() + std::strlen(name);
    if (!v)
        return false;
    for (int i = 0; i < 15; ++i)
        if (i == 8 ? v[i] != 'T' : (v[i] < '0' || v[i] > '9'))
            return false;
    if (!(v[15] == '\0' || (v[15] == 'Z' && v[16] == '\0')))
        return false;
    const auto num = [v](int at) { return (v[at] - '0') * 10 + (v[at + 1] - '0'); };
    return num(4) >= 1 && num(4) <= 12 && num(6) >= 1 && num(6) <= 31 && num(9) <= 23 &&
           num(11) <= 59 && num(13) <= 59;
}

// Which of CLeftOut's properties a line "NAME:value" or "NAME;CN=name:value" is, when libical
// reads it without fault into one property of that kind (a value that is not empty, starts and
// ends with no space and holds no comma, escape or quote; a name of the same kind); -1 if none.
int CountedProperty(const std::string& line) {
    const char* p = line.c_str();
    int which = -1;
    for (int i = 0; i < int(std::size(CLeftOut::kNames)); ++i) {
        const size_t n = std::strlen(CLeftOut::kNames[i]);
        if (std::strncmp(p, CLeftOut::kNames[i], n) == 0 && (p[n] == ':' || p[n] == ';')) {
            which = i;
            p += n;
            break;
        }
    }
    if (which < 0)
        return -1;
    const auto plain = [](const char* from, const char* stop) {
        if (from == stop || *from == ' ' || stop[-1] == ' ')
            return false;
        for (const char* c = from; c != stop; ++c)
            if (*c == ',' || *c == '\\' || *c == '"' || *c == ';' || *c == '^' ||
                (static_cast<unsigned char>(*c) < 0x20))
                return false;
        return true;
    };
    if (*p == ';') {
        if (std::strncmp(p, ";CN=", 4) != 0)
            return -1;
        const char* colon = std::strchr(p + 4, ':');
        if (!colon || !plain(p + 4, colon))
            return -1;
        p = colon;
    }
    const char* value = p + 1;
    return plain(value, value + std::strlen(value)) ? which : -1;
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

icalcomponent* ParseComponent(const char* text, qsizetype begin, qsizetype end, std::string& line,
                              CLeftOut* leftOut) {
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
        // 0: before the first line, 1: directly inside the component, 2: after another BEGIN
        // or END.
        int where = 0;
        for (qsizetype pos = begin; NextLine(text, pos, end, line);) {
            const bool mark = StartsWithWord(line, "BEGIN") || StartsWithWord(line, "END");
            where = where == 0 ? (StartsWithWord(line, "BEGIN:") ? 1 : 2) : mark ? 2 : where;
            if (leftOut && where == 1 && !mark) {
                if (IsPlainStamp(line))
                    continue;
                if (const int which = CountedProperty(line); which >= 0) {
                    ++leftOut->counts[size_t(which)];
                    continue;
                }
            }
            if (icalcomponent* c = icalparser_add_line(parser, line.data()))
                Join(root, c);
        }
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

void ForEachBatch(size_t batches, int workers, const std::function<void(size_t, int)>& work) {
    std::atomic<size_t> next{0};
    const auto run = [&](int thread) {
        std::optional<CThreadTimeTables> own;
        if (thread > 0)
            own.emplace();
        for (size_t b = next++; b < batches; b = next++)
            work(b, thread);
    };
    std::vector<std::thread> threads;
    const int useful =
        int(std::min<size_t>(size_t(std::max(workers, 0)), batches ? batches - 1 : 0));
    for (int t = 1; t <= useful; ++t)
        threads.emplace_back(run, t);
    run(0);
    for (std::thread& t : threads)
        t.join();
}

} // namespace ical
