#pragma once

#include <QLoggingCategory>

// Moments of the start-up, for measuring it from outside: off unless the category is switched
// on (QT_LOGGING_RULES="kalvory.startup.debug=true"). Each line names the moment, the
// monotonic clock in milliseconds (CLOCK_MONOTONIC, the clock a measuring script reads before
// it starts the program) and the processor time the process used so far, also in milliseconds:
// "kalvory.startup: first-paint 12345.678 cpu 210.456".
Q_DECLARE_LOGGING_CATEGORY(lcStartup)

namespace StartupTrace {
// Logs `moment` with the monotonic clock, once per process for each distinct moment.
void Mark(const char* moment);
} // namespace StartupTrace
