#pragma once

// libical's parse of the components of a calendar text: each component's lines unfolded here
// and handed to libical's parser one by one; batches of them on several threads. Private to
// icalimport.cpp.

#include "document/icalform_p.h"

#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <string>

namespace ical {

// The component that the text from `begin` to `end` holds, as icalparser_parse_string gives it
// for that text (null when it holds none; an XROOT when it holds several), with `line` as
// scratch for the unfolded lines. With `leaveOutStamps`, without the DTSTAMP, CREATED and
// LAST-MODIFIED lines directly inside the component that hold plain times (which libical
// reads without fault, so that they change nothing else, and which the reader never reads).
icalcomponent* ParseComponent(const char* text, qsizetype begin, qsizetype end, std::string& line,
                              bool leaveOutStamps = false);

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
