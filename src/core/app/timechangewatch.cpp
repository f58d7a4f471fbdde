/*
 * Compares successive wall and monotonic clock readings to detect a clock or zone change, and
 * refreshes the time-zone state when one is handled.
 */
#include "app/timechangewatch.h"

#include "app/diagnosticlog.h"
#include "model/timestamp.h"

#include <cstdlib>
#include <ctime>

bool CTimeChangeWatch::Observe(int64_t wallMs, int64_t monotonicMs, const QByteArray& zoneId) {
    const bool started = m_started;
    // A wall step of 5000 ms against a monotonic step of 1000 gives 4000, beyond the tolerance.
    const int64_t drift = (wallMs - m_wallMs) - (monotonicMs - m_monotonicMs);
    const bool zoneChanged = zoneId != m_zoneId;
    m_started = true;
    m_wallMs = wallMs;
    m_monotonicMs = monotonicMs;
    m_zoneId = zoneId;
    return started && (std::llabs(drift) > kToleranceMs || zoneChanged);
}

void OnTimeChange() {
    WriteLog("OnTimeChange()\n");
    tzset();
    TimeZoneChanged();
}
