#include "model/timestamp.h"

#include "model/clock.h"

#include <algorithm>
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

class CDayOffsets;

// The tables of a thread that converts stamps while another one does (CThreadTimeTables); null
// in the others, which share the ones below.
thread_local CLocalCache* t_ownCache = nullptr;
thread_local CDayOffsets* t_ownDayOffsets = nullptr;

CLocalCache& Cache() {
    if (t_ownCache)
        return *t_ownCache;
    static CLocalCache cache;
    return cache;
}

// The date of day `z` after 1970-01-01 in the proleptic Gregorian calendar (the civil-calendar
// algorithm of H. Hinnant), with its day of the week.
void DateOfDay(int64_t z, CTimeStamp::Local& l) {
    l.dayOfWeek = int(((z % 7) + 11) % 7) + 1; // 1970-01-01 was a Thursday
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    l.day = int(doy - (153 * mp + 2) / 5 + 1);
    l.month = int(mp < 10 ? mp + 3 : mp - 9);
    l.year = int(yoe + era * 400 + (l.month <= 2));
}

int64_t FloorDays(int64_t seconds) { return seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400; }

void SetTimeOfDay(int64_t secondsOfDay, CTimeStamp::Local& l) {
    const int secs = int(secondsOfDay);
    l.hour = secs / 3600;
    l.minute = secs / 60 % 60;
    l.second = secs % 60;
}

int32_t DayKey(const CTimeStamp::Local& l) { return l.year * 10000 + l.month * 100 + l.day; }

bool SameComponents(const CTimeStamp::Local& a, const CTimeStamp::Local& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.dayOfWeek == b.dayOfWeek;
}

bool SystemLocal(int64_t t, CTimeStamp::Local& out, long& offset) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!localtime_r(&tt, &tm))
        return false;
    out = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday + 1};
    offset = tm.tm_gmtoff;
    return true;
}

// Most days of the zone have one offset from UTC from their first second to their last: the
// local components of any moment of such a day are plain arithmetic. The table remembers, per
// UTC day, that offset and the dates of the (at most two) local days it spans, or that the day
// is not one of them (a change of daylight saving, leap seconds), whose moments the system
// converts.
class CDayOffsets {
public:
    struct Slot {
        int32_t day = -1;
        bool uniform = false;
        long offset = 0;
        int64_t firstLocalDay = 0;
        int64_t firstMidnight = 0;           // the moment the first local day began
        CTimeStamp::Local first{}, second{}; // the dates of the local days it spans
        int32_t firstKey = 0, secondKey = 0;  // and their day keys
    };

    // Where `t` (not negative) stands in its local day: the day's slot and the seconds since
    // local midnight; null when its day has no single offset (or the system cannot say).
    struct Place {
        const Slot* slot;
        int32_t secondsOfDay;
        bool secondDay; // the later of the two local days of the slot
    };
    bool Locate(int32_t t, Place& place) {
        const int32_t day = static_cast<int32_t>(static_cast<uint32_t>(t) / 86400u);
        Slot& slot = m_slots[static_cast<size_t>(day) % kSlots];
        if (slot.day != day) [[unlikely]]
            Refill(slot, day);
        if (!slot.uniform)
            return false;
        // Seconds since the first local day's midnight: below a day for that day, else the next.
        const int64_t sinceMidnight = int64_t(t) - slot.firstMidnight;
        place.slot = &slot;
        place.secondDay = sinceMidnight >= 86400;
        place.secondsOfDay = static_cast<int32_t>(place.secondDay ? sinceMidnight - 86400 : sinceMidnight);
        return true;
    }
    // The components of `t` (not negative); false when its day has no single offset.
    bool Find(int32_t t, CTimeStamp::Local& out) {
        Place place{};
        if (!Locate(t, place))
            return false;
        out = place.secondDay ? place.slot->second : place.slot->first;
        SetTimeOfDay(place.secondsOfDay, out);
        return true;
    }
    // The seconds since local midnight of `t`, and the key of its local day.
    // The local day of `t` (not negative) as the last day of the thread; false when its day
    // has no single offset.
    bool FindDay(int32_t t, time_detail::CLastDay& day) {
        Place place{};
        if (!Locate(t, place))
            return false;
        const int64_t utcBegin = int64_t(place.slot->day) * 86400;
        const int64_t midnight = place.slot->firstMidnight + (place.secondDay ? 86400 : 0);
        const int64_t begin = std::max(utcBegin, midnight);
        const int64_t end = std::min(utcBegin + 86400, midnight + 86400);
        day.begin = static_cast<uint32_t>(begin);
        day.length = static_cast<uint32_t>(end - begin);
        day.midnight = static_cast<int32_t>(midnight);
        day.key = place.secondDay ? place.slot->secondKey : place.slot->firstKey;
        day.zone = time_detail::g_zoneGeneration;
        return true;
    }
    void Clear() {
        for (Slot& slot : m_slots)
            slot.day = -1;
    }

private:
    // Out of the way of the lookups, which are nearly all answered by the table.
    [[gnu::noinline]] static void Refill(Slot& slot, int32_t day) {
        slot.day = day;
        slot.uniform = Measure(day, slot);
    }

    // Whether `day` has one offset, its components at both ends being the arithmetic ones.
    static bool Measure(int32_t day, Slot& slot) {
        const int64_t begin = int64_t(day) * 86400, end = begin + 86399;
        CTimeStamp::Local atBegin{}, atEnd{};
        long offsetEnd = 0;
        if (!SystemLocal(begin, atBegin, slot.offset) || !SystemLocal(end, atEnd, offsetEnd) ||
            slot.offset != offsetEnd)
            return false;
        slot.firstLocalDay = FloorDays(begin + slot.offset);
        slot.firstMidnight = slot.firstLocalDay * 86400 - slot.offset;
        DateOfDay(slot.firstLocalDay, slot.first);
        DateOfDay(slot.firstLocalDay + 1, slot.second);
        slot.firstKey = DayKey(slot.first);
        slot.secondKey = DayKey(slot.second);
        CTimeStamp::Local expectBegin = slot.first, expectEnd{};
        SetTimeOfDay(begin + slot.offset - slot.firstLocalDay * 86400, expectBegin);
        const int64_t endLocalDay = FloorDays(end + slot.offset);
        expectEnd = endLocalDay == slot.firstLocalDay ? slot.first : slot.second;
        SetTimeOfDay(end + slot.offset - endLocalDay * 86400, expectEnd);
        return SameComponents(atBegin, expectBegin) && SameComponents(atEnd, expectEnd);
    }

    static constexpr size_t kSlots = 4096;
    Slot m_slots[kSlots];
};

// Constant-initialised: no guard on the way in.
CDayOffsets g_dayOffsets;

CDayOffsets& DayOffsets() { return t_ownDayOffsets ? *t_ownDayOffsets : g_dayOffsets; }

} // namespace

namespace time_detail {
unsigned g_zoneGeneration = 0;
thread_local CLastDays t_lastDays;
} // namespace time_detail

void TimeZoneChanged() {
    Cache().Clear();
    DayOffsets().Clear();
    ++time_detail::g_zoneGeneration;
}

CThreadTimeTables::CThreadTimeTables() {
    if (t_ownCache)
        return; // the tables of an outer one serve
    t_ownCache = new CLocalCache;
    t_ownDayOffsets = new CDayOffsets;
    m_own = true;
}

CThreadTimeTables::~CThreadTimeTables() {
    if (!m_own)
        return;
    delete t_ownCache;
    delete t_ownDayOffsets;
    t_ownCache = nullptr;
    t_ownDayOffsets = nullptr;
}

bool CTimeStamp::GetLocal(Local& out) const {
    if (m_time < 0)
        return false;
    if (DayOffsets().Find(m_time, out))
        return true;
    if (Cache().Find(m_time, out))
        return true;
    long offset = 0;
    if (!SystemLocal(m_time, out, offset))
        return false;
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

namespace {
// The answers for the moments the table does not give, out of the way of the others.
[[gnu::noinline]] CTimeInterval SystemTimeOfDay(CTimeStamp t) {
    const CTimeStamp::Local l = LocalOf(t);
    return CTimeInterval(0, l.hour, l.minute, l.second);
}
[[gnu::noinline]] int32_t SystemDayKey(CTimeStamp t) { return DayKey(LocalOf(t)); }
} // namespace

namespace {
// The day of `t` as the thread's most recent day, the one before it kept; null when the day of
// `t` has no single offset.
const time_detail::CLastDay* RememberDay(CTimeStamp t) {
    time_detail::CLastDay day;
    if (t.GetTime() < 0 || !DayOffsets().FindDay(t.GetTime(), day))
        return nullptr;
    time_detail::CLastDays& last = time_detail::t_lastDays;
    last.before = last.recent;
    last.recent = day;
    return &last.recent;
}
} // namespace

CTimeInterval time_detail::TimeOfDayElsewhere(CTimeStamp t) {
    if (const CLastDay* day = RememberDay(t))
        return CTimeInterval(t.GetTime() - day->midnight);
    return SystemTimeOfDay(t);
}

int32_t time_detail::LocalDayKeyElsewhere(CTimeStamp t) {
    if (const CLastDay* day = RememberDay(t))
        return day->key;
    return SystemDayKey(t);
}

CTimeStamp Today() { return DateAtNoon(CTimeStamp::Now()); }

CTimeInterval NowTimeOfDay() { return TimeOfDay(CTimeStamp::Now()); }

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
