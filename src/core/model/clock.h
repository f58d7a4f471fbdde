#pragma once

#include <cstdint>

// The one process-wide clock behind CTimeStamp::Now(). It reads the system time unless a test
// (or a tool) fixes it; a fixed clock stands still until it is set or advanced again.
class CClock {
public:
    static int64_t Now();                   // seconds since 1970-01-01 UTC
    static void SetFixed(int64_t seconds);   // stop the clock at this moment
    static void Advance(int64_t seconds);    // move a fixed clock on (or back, when negative)
    static void UseSystemTime();             // back to the wall clock
    static bool IsFixed();
};
