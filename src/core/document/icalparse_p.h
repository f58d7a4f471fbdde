#pragma once

// libical's parse of the components of a calendar text: each component's lines unfolded here
// and handed to libical's parser one by one; batches of them on several threads. Private to
// icalimport.cpp.

#include "document/icalform_p.h"

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <functional>
#include <string>

namespace ical {

// Lines directly inside a component that the reader would only count: how many of each
// property were left out of a parse.
struct CLeftOut {
    static constexpr const char* kNames[] = {"LOCATION", "ATTENDEE", "ORGANIZER"};
    static constexpr icalproperty_kind kKinds[] = {ICAL_LOCATION_PROPERTY, ICAL_ATTENDEE_PROPERTY,
                                                   ICAL_ORGANIZER_PROPERTY};
    std::array<int, 3> counts{};
};

// The component that the text from `begin` to `end` holds, as icalparser_parse_string gives it
// for that text (null when it holds none; an XROOT when it holds several), with `line` as
// scratch for the unfolded lines. With `leftOut`, lines directly inside the component that
// libical reads without fault (so that they change nothing else) and that the reader never
// reads are left out: DTSTAMP, CREATED and LAST-MODIFIED with plain times, and the plain
// properties of CLeftOut, counted there.
icalcomponent* ParseComponent(const char* text, qsizetype begin, qsizetype end, std::string& line,
                              CLeftOut* leftOut = nullptr);

// The threads besides the calling one that ForEachBatch runs on: one fewer than the processors
// this process may run on, at most three.
int ParseWorkers();

// Runs work(batch, thread) once for every batch from 0 to `batches` - 1, on `workers` threads
// besides the calling one (thread 1 to `workers`; the caller is thread 0), each taking the next
// batch nobody has taken; returns when all are done. Without workers, in order on the caller.
// The workers convert stamps with time tables of their own (CThreadTimeTables).
//
// What libical may do there: separate parsers share no state in libical that parsing writes,
// except the debugging serial numbers of its list nodes (a plain counter, never read back); its
// error number and temporary buffers are per thread, its time zones locked, and the table of
// error states (which icalparser_parse_string writes) is only read by icalparser_add_line.
void ForEachBatch(size_t batches, int workers, const std::function<void(size_t, int)>& work);

} // namespace ical
