#include "model/timestamp.h"

#include "model/clock.h"

#include <climits>
#include <ctime>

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
    if (t == static_cast<std::time_t>(-1) || t < INT32_MIN || t > INT32_MAX)
        return;
    m_time = static_cast<int32_t>(t);
}

CTimeStamp CTimeStamp::Now() { return CTimeStamp(static_cast<int32_t>(CClock::Now())); }

bool CTimeStamp::GetLocal(Local& out) const {
    if (m_time < 0)
        return false;
    const std::time_t t = m_time;
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return false;
    out = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday + 1};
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

CTimeStamp DateAtNoon(CTimeStamp t) { return t - TimeOfDay(t) + CTimeInterval(43200); }

CTimeStamp Today() { return DateAtNoon(CTimeStamp::Now()); }

CTimeInterval NowTimeOfDay() { return TimeOfDay(CTimeStamp::Now()); }

bool SameDay(CTimeStamp a, CTimeStamp b) {
    const CTimeStamp::Local la = LocalOf(a), lb = LocalOf(b);
    return la.year == lb.year && la.month == lb.month && la.day == lb.day;
}

bool SameTimeOfDay(CTimeInterval a, CTimeInterval b, bool withSeconds) {
    if (a.GetTotalMinutes() != b.GetTotalMinutes())
        return false;
    return !withSeconds || a.GetSeconds() == b.GetSeconds();
}

int DaysInMonth(int year, int month) {
    switch (month) {
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
    default:
        return 31;
    }
}
