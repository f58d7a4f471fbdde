#pragma once

#include <compare>
#include <cstdint>

// Points in time and spans of seconds, both signed 32-bit counts as they are stored in list files.
//
// A date value is the stamp of 12:00:00 local time on its day (0 = no date); a time of day is an
// interval since local midnight. Calendar components are always local (the process's TZ, with
// daylight saving). Local components must not be asked of negative stamps.

class CTimeInterval {
public:
    constexpr CTimeInterval() = default;
    constexpr explicit CTimeInterval(int32_t seconds) : m_span(seconds) {}
    constexpr CTimeInterval(int32_t days, int hours, int minutes, int seconds)
        : m_span(static_cast<int32_t>(int64_t(days) * 86400 + int64_t(hours) * 3600 +
                                      int64_t(minutes) * 60 + seconds)) {}

    // Every division truncates toward zero: a negative interval gives negative parts.
    constexpr int32_t GetDays() const { return m_span / 86400; }
    constexpr int32_t GetTotalHours() const { return m_span / 3600; }
    constexpr int32_t GetHours() const { return GetTotalHours() - 24 * GetDays(); }
    constexpr int32_t GetTotalMinutes() const { return m_span / 60; }
    constexpr int32_t GetMinutes() const { return GetTotalMinutes() - 60 * GetTotalHours(); }
    constexpr int32_t GetTotalSeconds() const { return m_span; }
    constexpr int32_t GetSeconds() const { return m_span - 60 * GetTotalMinutes(); }

    constexpr CTimeInterval operator+(CTimeInterval o) const { return CTimeInterval(Wrap(int64_t(m_span) + o.m_span)); }
    constexpr CTimeInterval operator-(CTimeInterval o) const { return CTimeInterval(Wrap(int64_t(m_span) - o.m_span)); }
    constexpr CTimeInterval& operator+=(CTimeInterval o) { return *this = *this + o; }
    constexpr CTimeInterval& operator-=(CTimeInterval o) { return *this = *this - o; }
    constexpr auto operator<=>(const CTimeInterval&) const = default;

    // 32-bit arithmetic wraps as the stored form does, without signed overflow.
    static constexpr int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

private:
    int32_t m_span = 0;
};

class CTimeStamp {
public:
    constexpr CTimeStamp() = default;
    constexpr explicit CTimeStamp(int32_t seconds) : m_time(seconds) {}
    // Local components, daylight saving found automatically; out-of-range components carry into
    // the next larger unit. A moment outside the 32-bit range (or one mktime cannot give) is -1.
    CTimeStamp(int year, int month, int day, int hour, int minute, int second);

    // The process-wide clock (see CClock).
    static CTimeStamp Now();

    constexpr int32_t GetTime() const { return m_time; }
    int GetYear() const;
    int GetMonth() const;     // 1..12
    int GetDay() const;       // 1..31
    int GetHour() const;      // 0..23
    int GetMinute() const;    // 0..59
    int GetSecond() const;    // 0..59
    int GetDayOfWeek() const; // 1 = Sunday .. 7 = Saturday

    constexpr CTimeStamp operator+(CTimeInterval d) const { return CTimeStamp(CTimeInterval::Wrap(int64_t(m_time) + d.GetTotalSeconds())); }
    constexpr CTimeStamp operator-(CTimeInterval d) const { return CTimeStamp(CTimeInterval::Wrap(int64_t(m_time) - d.GetTotalSeconds())); }
    constexpr CTimeInterval operator-(CTimeStamp o) const { return CTimeInterval(CTimeInterval::Wrap(int64_t(m_time) - o.m_time)); }
    constexpr CTimeStamp& operator+=(CTimeInterval d) { return *this = *this + d; }
    constexpr CTimeStamp& operator-=(CTimeInterval d) { return *this = *this - d; }
    constexpr auto operator<=>(const CTimeStamp&) const = default;

    // All local components at once (one conversion). Fails (answers false) for negative stamps.
    struct Local {
        int year, month, day, hour, minute, second, dayOfWeek;
    };
    bool GetLocal(Local& out) const;

private:
    int32_t m_time = 0;
};

// Called after the process's time zone changed (TZ set again and tzset run): local components
// are remembered per stamp, and this forgets them.
void TimeZoneChanged();

namespace time_detail {
extern unsigned g_zoneGeneration;

// The local days of the last two stamps whose time of day or day key a thread asked for, each
// the stretch [begin, begin + length) of moments in that day and in one UTC day with one offset
// from UTC, with the moment its local midnight was and its day key, under the time zone of
// `zone`. Lists ask for the days of many items in a row on the same day, often beside one other
// day (today's): those are answered here, inline.
struct CLastDay {
    uint32_t begin = 0;
    uint32_t length = 0; // none
    int32_t midnight = 0;
    int32_t key = 0;
    unsigned zone = 0;

    bool Holds(CTimeStamp t) const {
        return static_cast<uint32_t>(t.GetTime()) - begin < length && zone == g_zoneGeneration;
    }
};
struct CLastDays {
    CLastDay recent, before;
    // The day that holds `t`, or null.
    const CLastDay* Find(CTimeStamp t) const {
        return recent.Holds(t) ? &recent : before.Holds(t) ? &before : nullptr;
    }
};
extern thread_local CLastDays t_lastDays;

// The answers for stamps outside the last days (their day becomes the most recent when it can).
CTimeInterval TimeOfDayElsewhere(CTimeStamp t);
int32_t LocalDayKeyElsewhere(CTimeStamp t);
} // namespace time_detail

// Counts the calls of TimeZoneChanged: a text made from local components stays valid while the
// count stays the same.
inline unsigned TimeZoneGeneration() { return time_detail::g_zoneGeneration; }

// Local components are remembered in tables that the threads share, and that only one thread at
// a time may use: a thread that converts stamps while another one does makes one of these first,
// and converts with tables of its own while it lives. No time zone change may come meanwhile.
class CThreadTimeTables {
public:
    CThreadTimeTables();
    ~CThreadTimeTables();
    CThreadTimeTables(const CThreadTimeTables&) = delete;
    CThreadTimeTables& operator=(const CThreadTimeTables&) = delete;

private:
    bool m_own = false;
};

// A number for the local calendar day of `t` (year·10000 + month·100 + day); equal for two
// stamps exactly when SameDay holds, and ordered as the days are.
inline int32_t LocalDayKey(CTimeStamp t) {
    const time_detail::CLastDay* day = time_detail::t_lastDays.Find(t);
    return day ? day->key : time_detail::LocalDayKeyElsewhere(t);
}

inline CTimeInterval TimeOfDay(CTimeStamp t) {
    const time_detail::CLastDay* day = time_detail::t_lastDays.Find(t);
    return day ? CTimeInterval(t.GetTime() - day->midnight) : time_detail::TimeOfDayElsewhere(t);
}

inline CTimeStamp DateAtNoon(CTimeStamp t) { return t - TimeOfDay(t) + CTimeInterval(43200); }
CTimeStamp Today();
CTimeInterval NowTimeOfDay();
inline bool SameDay(CTimeStamp a, CTimeStamp b) { return LocalDayKey(a) == LocalDayKey(b); }
bool SameTimeOfDay(CTimeInterval a, CTimeInterval b, bool withSeconds);
int DaysInMonth(int year, int month);
