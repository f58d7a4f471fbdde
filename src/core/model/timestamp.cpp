/*
 * Turns 32-bit stamps into local calendar components and back through the C library, and builds
 * the day and time-of-day helpers on top. The component getters and helpers go through GetLocal,
 * which keeps its results in one process-wide table. TimeZoneChanged therefore has to follow a
 * change of TZ, or stamps already in the table would keep the old zone's components.
 */
#include "model/timestamp.h"

#include "model/clock.h"

#include <climits>
#include <ctime>
#include <unordered_map>

CTimeStamp::CTimeStamp(int year, int month, int day, int hour, int minute, int second) : m_time(-1) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // The range is tested before the cast, so a day in 2040 gives -1 instead of wrapping to some
    // earlier date.
    if (t == static_cast<std::time_t>(-1) || t < INT32_MIN || t > INT32_MAX)
        return;
    m_time = static_cast<int32_t>(t);
}

CTimeStamp CTimeStamp::Now() { return CTimeStamp(static_cast<int32_t>(CClock::Now())); }

namespace {

// Lists hold many items on the same few hundred days, so the local conversions of recent stamps
// are remembered; the table is emptied when it grows large or the time zone changes.
class CLocalCache {
public:
    bool Find(int32_t t, CTimeStamp::Local& out) const {
        const auto it = m_table.find(t);
        if (it == m_table.end())
            return false;
        out = it->second;
        return true;
    }
    void Add(int32_t t, const CTimeStamp::Local& l) {
        // The whole table goes at once when full, so no order of use has to be kept; entries
        // dropped here are simply converted again.
        if (m_table.size() >= kCapacity)
            m_table.clear();
        m_table.emplace(t, l);
    }
    void Clear() { m_table.clear(); }

private:
    static constexpr size_t kCapacity = 16384;
    std::unordered_map<int32_t, CTimeStamp::Local> m_table;
};

CLocalCache& Cache() {
    static CLocalCache cache;
    return cache;
}

} // namespace

namespace {
unsigned g_zoneGeneration = 0;
} // namespace

void TimeZoneChanged() {
    Cache().Clear();
    ++g_zoneGeneration;
}

unsigned TimeZoneGeneration() { return g_zoneGeneration; }

bool CTimeStamp::GetLocal(Local& out) const {
    // On each failing path `out` stays untouched; LocalOf relies on this to keep its default
    // values.
    if (m_time < 0)
        return false;
    if (Cache().Find(m_time, out))
        return true;
    const std::time_t t = m_time;
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return false;
    // The C library counts years from 1900, months from 0 and weekdays from 0 for Sunday; a
    // Saturday, 6 there, becomes 7.
    out = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday + 1};
    Cache().Add(m_time, out);
    return true;
}

namespace {
// Components of a stamp that has none (negative) read as the epoch's, never as garbage.
CTimeStamp::Local LocalOf(const CTimeStamp& t) {
    CTimeStamp::Local l{1970, 1, 1, 0, 0, 0, 5};
    t.GetLocal(l);
    return l;
}
} // namespace

int CTimeStamp::GetYear() const { return LocalOf(*this).year; }
int CTimeStamp::GetMonth() const { return LocalOf(*this).month; }
int CTimeStamp::GetDay() const { return LocalOf(*this).day; }
int CTimeStamp::GetHour() const { return LocalOf(*this).hour; }
int CTimeStamp::GetMinute() const { return LocalOf(*this).minute; }
int CTimeStamp::GetSecond() const { return LocalOf(*this).second; }
int CTimeStamp::GetDayOfWeek() const { return LocalOf(*this).dayOfWeek; }

CTimeInterval TimeOfDay(CTimeStamp t) {
    const CTimeStamp::Local l = LocalOf(t);
    return CTimeInterval(0, l.hour, l.minute, l.second);
}

// Goes back to midnight, then forward half a day: a stamp at 15:30:00 loses 55800 seconds and
// gains 43200, which is 12:00:00.
CTimeStamp DateAtNoon(CTimeStamp t) { return t - TimeOfDay(t) + CTimeInterval(43200); }

CTimeStamp Today() { return DateAtNoon(CTimeStamp::Now()); }

CTimeInterval NowTimeOfDay() { return TimeOfDay(CTimeStamp::Now()); }

int32_t LocalDayKey(CTimeStamp t) {
    const CTimeStamp::Local l = LocalOf(t);
    return l.year * 10000 + l.month * 100 + l.day;
}

bool SameDay(CTimeStamp a, CTimeStamp b) { return LocalDayKey(a) == LocalDayKey(b); }

bool SameTimeOfDay(CTimeInterval a, CTimeInterval b, bool withSeconds) {
    // Whole minutes are compared first, so 9:05:10 and 9:05:50 are equal unless seconds are asked
    // for.
    if (a.GetTotalMinutes() != b.GetTotalMinutes())
        return false;
    return !withSeconds || a.GetSeconds() == b.GetSeconds();
}

int DaysInMonth(int year, int month) {
    switch (month) {
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        // 2000 has 29 days in February, 1900 has 28.
        return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
    default:
        return 31;
    }
}
