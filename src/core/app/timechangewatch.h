#pragma once

#include <QByteArray>

#include <cstdint>

// Notices that the system's time or time zone changed between two ticks: the wall clock moved
// by another amount than the monotonic clock (the clock was set, or the machine slept), or the
// system's time zone is another one.
class CTimeChangeWatch {
public:
    // How far the two clocks may drift apart between two observations before it counts.
    static constexpr int64_t kToleranceMs = 2000;

    // One observation: the wall clock and a monotonic clock in milliseconds, and the system's
    // time-zone id. Answers whether the time or the zone changed since the last observation;
    // the first one only notes them.
    bool Observe(int64_t wallMs, int64_t monotonicMs, const QByteArray& zoneId);

private:
    bool m_started = false;
    int64_t m_wallMs = 0;
    int64_t m_monotonicMs = 0;
    QByteArray m_zoneId;
};

// What a change of the system's time or time zone does: writes "OnTimeChange()" to the log and
// forgets the local components remembered for time stamps, so that the next tick sees the new
// local time.
void OnTimeChange();
