/*
 * Answers the system time in seconds, or a stored value while a process-wide flag says the clock
 * is fixed.
 */
#include "model/clock.h"

#include <ctime>

namespace {
bool g_fixed = false;
int64_t g_fixedTime = 0;
} // namespace

int64_t CClock::Now() { return g_fixed ? g_fixedTime : static_cast<int64_t>(std::time(nullptr)); }

void CClock::SetFixed(int64_t seconds) {
    g_fixed = true;
    g_fixedTime = seconds;
}

void CClock::Advance(int64_t seconds) {
    // Freezes a running clock at the current second first, so the step starts from now.
    if (!g_fixed)
        SetFixed(static_cast<int64_t>(std::time(nullptr)));
    g_fixedTime += seconds;
}

void CClock::UseSystemTime() { g_fixed = false; }

bool CClock::IsFixed() { return g_fixed; }
