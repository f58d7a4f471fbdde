/*
 * Translates between to-do items and the values libical uses: priorities, days, moments and
 * recurrence rules. A rule word is decoded, spelled out as RRULE text and parsed by libical. The
 * way back builds a candidate word from the parsed rule, then sends it through the forward path
 * again and accepts it only when both rules print the same text. Days travel as plain year, month
 * and day and become stamps at noon, so an hour's clock change does not alter the date. The last
 * functions compare items and derive later instances of a series from its first.
 */
#include "document/icalform_p.h"

#include "model/recurrence.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ical {

namespace {

constexpr const char* kWeekdayCodes[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
// Largest intervals that RuleWordOf accepts for daily, weekly and monthly rules; a longer one
// yields no word.
constexpr unsigned kMaxDays = 365, kMaxWeeks = 52, kMaxMonths = 12;

// "BYMONTHDAY=D", or for a day that some months lack, the last of the days from 28 to D, so
// that a short month gives its last day as the expansion does.
QByteArray MonthDayPart(unsigned day) {
    if (day <= 28)
        return "BYMONTHDAY=" + QByteArray::number(day);
    QByteArray part = "BYMONTHDAY=28";
    for (unsigned d = 29; d <= day; ++d)
        part += ',' + QByteArray::number(d);
    return part + ";BYSETPOS=-1";
}

// Ordinals count from 0 and weekdays from 0 for Sunday, so ordinal 1 with weekday 2 gives
// "BYDAY=2TU". OrdinalLast and anything above it become -1, the last such weekday of the month.
QByteArray OrdinalDayPart(unsigned ordinal, unsigned weekday) {
    const int position = ordinal >= CRecurrenceRule::OrdinalLast ? -1 : int(ordinal) + 1;
    return "BYDAY=" + QByteArray::number(position) + kWeekdayCodes[weekday % 7];
}

QByteArray RuleText(const CRecurrenceRule& r, int weekStart) {
    switch (r.frequency) {
    case CRecurrenceRule::Daily:
        return "FREQ=DAILY;INTERVAL=" + QByteArray::number(r.count);
    case CRecurrenceRule::Weekly: {
        QByteArray days;
        // Bit 0 is Sunday, so a mask of 10 (bits 1 and 3) gives "MO,WE".
        for (unsigned k = 0; k < 7; ++k)
            if (r.weekdays & (1u << k))
                days += (days.isEmpty() ? "" : ",") + QByteArray(kWeekdayCodes[k]);
        // weekStart runs from 1 for Sunday to 7 for Saturday; adding 6 modulo 7 turns it into a
        // table index, 1 to 0 and 7 to 6.
        return "FREQ=WEEKLY;INTERVAL=" + QByteArray::number(r.count) + ";BYDAY=" + days +
               ";WKST=" + kWeekdayCodes[(weekStart + 6) % 7];
    }
    case CRecurrenceRule::Monthly:
        return "FREQ=MONTHLY;INTERVAL=" + QByteArray::number(r.count) + ';' +
               (r.onWeekday ? OrdinalDayPart(r.ordinal, r.weekday) : MonthDayPart(r.day));
    case CRecurrenceRule::Yearly:
        // The stored month counts from 0, BYMONTH from 1. No INTERVAL is written, which means
        // every year; RuleWordOf accordingly refuses any other yearly interval.
        return "FREQ=YEARLY;BYMONTH=" + QByteArray::number(r.month + 1) + ';' +
               (r.onWeekday ? OrdinalDayPart(r.ordinal, r.weekday) : MonthDayPart(r.day));
    }
    return QByteArray();
}

// The elements of a BY list up to its end mark.
std::vector<int> Values(const short* list, int size) {
    // A completely filled list may have no end mark, so the array size bounds the loop as well.
    std::vector<int> out;
    for (int i = 0; i < size && list[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        out.push_back(list[i]);
    return out;
}

int WeekdayOf(const CDay& d) {
    return CTimeStamp(d.year, d.month, d.day, 12, 0, 0).GetDayOfWeek(); // 1 Sunday
}

// Reads the day part of a monthly or yearly rule into `r`: one ordinal weekday, or one day of
// the month (also as the short-month form that MonthDayPart writes), or none (the first day's).
bool ReadDayPart(const icalrecurrencetype& rule, const CDay& first, CRecurrenceRule& r) {
    const std::vector<int> byDay = Values(rule.by_day, ICAL_BY_DAY_SIZE);
    const std::vector<int> byMonthDay = Values(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    if (byDay.size() == 1 && byMonthDay.empty()) {
        // Position 0 means a weekday without an ordinal, such as every Monday of the month. The
        // rule word has no form for that, nor for a fifth weekday or for counting back further
        // than the last.
        const int position = icalrecurrencetype_day_position(static_cast<short>(byDay[0]));
        if (position < -1 || position == 0 || position > 4)
            return false;
        r.onWeekday = true;
        // Positions 1 to 4 are stored as 0 to 3, the reverse of OrdinalDayPart.
        r.ordinal = position == -1 ? CRecurrenceRule::OrdinalLast : unsigned(position - 1);
        r.weekday = unsigned(icalrecurrencetype_day_day_of_week(static_cast<short>(byDay[0]))) - 1;
        return true;
    }
    // Several weekdays, or a weekday combined with days of the month, cannot be held in one word.
    if (!byDay.empty())
        return false;
    // Only the last listed day is taken: 28,29,30,31 gives 31. A list such as 1,15 also passes
    // here, as 15, and is turned down later when RuleWordOf compares the texts.
    if (byMonthDay.empty())
        r.day = unsigned(first.day);
    else if (byMonthDay.back() >= 1 && byMonthDay.back() <= 31)
        r.day = unsigned(byMonthDay.back());
    else
        return false;
    return true;
}

// Takes the rule by value, so clearing its end leaves the caller's copy intact. The caller must
// free the returned string.
char* RuleString(icalrecurrencetype rule) {
    rule.count = 0;
    rule.until = icaltime_null_time();
    return icalrecurrencetype_as_string_r(&rule);
}

} // namespace

// Priorities 0 to 4 come back unchanged through ItemPriority; 5 and above are written as 1 and
// come back as 4.
int IcalPriority(uint16_t priority) {
    switch (priority) {
    case 0:
        return 0;
    case 1:
        return 7;
    case 2:
        return 5;
    case 3:
        return 3;
    default:
        return 1;
    }
}

uint16_t ItemPriority(int p) {
    if (p >= 1 && p <= 2)
        return 4;
    if (p >= 3 && p <= 4)
        return 3;
    if (p == 5)
        return 2;
    if (p >= 6 && p <= 9)
        return 1;
    return 0;
}

std::optional<CDay> LocalDay(CTimeStamp t) {
    CTimeStamp::Local l{};
    // A stamp of zero or less counts as no date, as does one that cannot be converted to local
    // time.
    if (t.GetTime() <= 0 || !t.GetLocal(l))
        return std::nullopt;
    return CDay{l.year, l.month, l.day};
}

CTimeStamp NoonOf(const CDay& d) {
    return CTimeStamp(d.year, d.month, d.day, 12, 0, 0);
}

icaltimetype DateValue(const CDay& d) {
    // Starting from the null date keeps the mark that this is a date without a time of day.
    icaltimetype t = icaltime_null_date();
    t.year = d.year;
    t.month = d.month;
    t.day = d.day;
    return t;
}

icaltimezone* SystemZone() {
    // Looked up once, on the first call; a later change of the system's zone is not noticed while
    // the program runs.
    static icaltimezone* const zone = [] {
        const QByteArray id = QTimeZone::systemTimeZoneId();
        // UTC is reported as null too, which makes MomentValue write the UTC form.
        if (id.isEmpty() || id == "UTC" || id == "Etc/UTC")
            return static_cast<icaltimezone*>(nullptr);
        return icaltimezone_get_builtin_timezone(id.constData());
    }();
    return zone;
}

icaltimetype MomentValue(CTimeStamp moment, icaltimezone* zone) {
    if (!zone)
        return icaltime_from_timet_with_zone(moment.GetTime(), 0, icaltimezone_get_utc_timezone());
    // The clock fields come from the program's own local time and not from `zone`, whose only role
    // here is to select this form. The result carries no zone, so the caller has to name it beside
    // the value.
    CTimeStamp::Local l{};
    moment.GetLocal(l);
    icaltimetype t = icaltime_null_time();
    t.year = l.year;
    t.month = l.month;
    t.day = l.day;
    t.hour = l.hour;
    t.minute = l.minute;
    t.second = l.second;
    t.is_date = 0;
    return t;
}

QByteArray ZoneName(icaltimezone* zone) {
    const char* location = zone ? icaltimezone_get_location(zone) : nullptr;
    return location ? QByteArray(location) : QByteArray();
}

std::optional<icalrecurrencetype> RecurrenceOf(uint16_t layout, const CDay& first, int count,
                                               int weekStart) {
    const CRecurrenceRule r = CRecurrenceRule::Decode(layout);
    if (!r.CanExpand())
        return std::nullopt;
    // The week start matters when weeks are skipped: it decides which days fall into the same run
    // of seven.
    QByteArray text = RuleText(r, weekStart > 0 ? weekStart : WeekdayOf(first));
    if (count > 0)
        text += ";COUNT=" + QByteArray::number(count);
    icalrecurrencetype rule = icalrecurrencetype_from_string(text.constData());
    // libical keeps its error number after a failed parse; clearing it stops this attempt from
    // showing up in a later check. Failure is recognised by the frequency instead.
    icalerror_clear_errno();
    if (rule.freq == ICAL_NO_RECURRENCE)
        return std::nullopt;
    return rule;
}

// The switch only proposes a word and may pass over parts of the rule it does not read. The
// comparison at the end is what rejects those, so it must stay even if the cases grow stricter.
std::optional<uint16_t> RuleWordOf(const icalrecurrencetype& rule, const CDay& first) {
    // A word has no place for times within the day or for another calendar scale.
    if (!Values(rule.by_second, ICAL_BY_SECOND_SIZE).empty() ||
        !Values(rule.by_minute, ICAL_BY_MINUTE_SIZE).empty() ||
        !Values(rule.by_hour, ICAL_BY_HOUR_SIZE).empty() || rule.rscale)
        return std::nullopt;
    CRecurrenceRule r;
    const unsigned interval = rule.interval > 0 ? unsigned(rule.interval) : 1;
    switch (rule.freq) {
    case ICAL_DAILY_RECURRENCE:
        if (interval > kMaxDays)
            return std::nullopt;
        r.frequency = CRecurrenceRule::Daily;
        r.count = interval;
        break;
    case ICAL_WEEKLY_RECURRENCE: {
        if (interval > kMaxWeeks)
            return std::nullopt;
        r.frequency = CRecurrenceRule::Weekly;
        r.count = interval;
        for (int day : Values(rule.by_day, ICAL_BY_DAY_SIZE)) {
            if (icalrecurrencetype_day_position(static_cast<short>(day)) != 0)
                return std::nullopt;
            // libical numbers Sunday as 1, so Tuesday, 3, sets bit 2.
            r.weekdays |=
                1u << (int(icalrecurrencetype_day_day_of_week(static_cast<short>(day))) - 1);
        }
        // Without BYDAY a weekly rule repeats on the weekday of its first day.
        if (r.weekdays == 0)
            r.weekdays = 1u << (WeekdayOf(first) - 1);
        break;
    }
    case ICAL_MONTHLY_RECURRENCE:
        if (interval > kMaxMonths)
            return std::nullopt;
        r.frequency = CRecurrenceRule::Monthly;
        r.count = interval;
        if (!ReadDayPart(rule, first, r))
            return std::nullopt;
        break;
    case ICAL_YEARLY_RECURRENCE: {
        const std::vector<int> months = Values(rule.by_month, ICAL_BY_MONTH_SIZE);
        if (interval != 1 || months.size() > 1)
            return std::nullopt;
        r.frequency = CRecurrenceRule::Yearly;
        r.month = unsigned(months.empty() ? first.month : months[0]) - 1;
        if (!ReadDayPart(rule, first, r))
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    const uint16_t word = r.Encode();
    // iCalendar weeks start on Monday when a rule has no WKST.
    const int weekStart =
        rule.week_start == ICAL_NO_WEEKDAY ? int(ICAL_MONDAY_WEEKDAY) : int(rule.week_start);
    const std::optional<icalrecurrencetype> back = RecurrenceOf(word, first, 0, weekStart);
    if (!back)
        return std::nullopt;
    // The word expresses the rule when its own rule reads the same; the week start matters only
    // for rules that skip weeks.
    icalrecurrencetype theirs = rule;
    icalrecurrencetype ours = *back;
    if (ours.freq != ICAL_WEEKLY_RECURRENCE || interval == 1)
        theirs.week_start = ours.week_start;
    // From here on, parts the rule left out are filled with what the first day implied above.
    // Otherwise a rule that relies on defaults would print differently from the word's explicit
    // one.
    if (ours.freq == ICAL_YEARLY_RECURRENCE && Values(rule.by_month, ICAL_BY_MONTH_SIZE).empty())
        theirs.by_month[0] = ours.by_month[0], theirs.by_month[1] = ICAL_RECURRENCE_ARRAY_MAX;
    if (Values(rule.by_day, ICAL_BY_DAY_SIZE).empty() && ours.freq == ICAL_WEEKLY_RECURRENCE)
        std::copy(std::begin(ours.by_day), std::end(ours.by_day), std::begin(theirs.by_day));
    if (Values(rule.by_day, ICAL_BY_DAY_SIZE).empty() &&
        Values(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE).empty() &&
        (ours.freq == ICAL_MONTHLY_RECURRENCE || ours.freq == ICAL_YEARLY_RECURRENCE)) {
        // For day 29 or later the word's rule is a list from 28 plus BYSETPOS=-1, so both arrays
        // have to be copied together.
        std::copy(std::begin(ours.by_month_day), std::end(ours.by_month_day),
                  std::begin(theirs.by_month_day));
        std::copy(std::begin(ours.by_set_pos), std::end(ours.by_set_pos),
                  std::begin(theirs.by_set_pos));
    }
    char* a = RuleString(theirs);
    char* b = RuleString(ours);
    // A missing string counts as a difference; freeing a null pointer below does nothing.
    const bool same = a && b && std::strcmp(a, b) == 0;
    std::free(a);
    std::free(b);
    return same ? std::optional<uint16_t>(word) : std::nullopt;
}

CTimeStamp ShownStart(const CToDoItem& item) {
    const std::optional<CDay> day = LocalDay(item.GetNoonDate());
    if (!day)
        return item.GetDueMoment();
    const int32_t t = item.m_DueTime.GetTotalSeconds();
    // A time of 45296 seconds splits into 12:34:56. The hours are not reduced modulo 24, so 90000
    // seconds passes hour 25 and lands on the following day.
    return CTimeStamp(day->year, day->month, day->day, t / 3600, t / 60 % 60, t % 60);
}

// The status is compared only in the bits of STATUS_KEPT_ON_LOAD. A newly stored field has to be
// added here, or items differing in it alone will count as equal.
bool SameStoredFields(const CToDoItem& a, const CToDoItem& b) {
    return a.m_wType == b.m_wType && a.m_DueDate == b.m_DueDate && a.m_DueTime == b.m_DueTime &&
           a.m_DoneDate == b.m_DoneDate && a.m_Duration == b.m_Duration &&
           a.m_RemindDate == b.m_RemindDate && a.m_RemindTime == b.m_RemindTime &&
           a.m_fRemind == b.m_fRemind && a.m_fRemindByPage == b.m_fRemindByPage &&
           a.m_fRecurring == b.m_fRecurring && a.m_RecurringLayout == b.m_RecurringLayout &&
           a.m_StartRecurringDate == b.m_StartRecurringDate &&
           a.m_EndRecurringDate == b.m_EndRecurringDate &&
           a.m_CreationDateTime == b.m_CreationDateTime && a.m_wChainID == b.m_wChainID &&
           (a.m_Status & STATUS_KEPT_ON_LOAD) == (b.m_Status & STATUS_KEPT_ON_LOAD) &&
           a.m_wPriority == b.m_wPriority && a.m_szDescription == b.m_szDescription &&
           a.m_szDetails == b.m_szDetails && a.PagerAccess() == b.PagerAccess() &&
           a.PagerID() == b.PagerID() && a.EmailTo() == b.EmailTo() &&
           a.m_Keywords == b.m_Keywords;
}

// `index` must be within `days`, and the days must belong to the series that `first` starts.
std::unique_ptr<CToDoItem> PredictedInstance(const CToDoItem& first,
                                             const std::vector<CTimeStamp>& days, size_t index) {
    auto item = std::make_unique<CToDoItem>(first);
    item->m_DueDate = days[index];
    // The sum is cut to 16 bits, so a chain number of 65535 is followed by 0.
    item->m_wChainID = static_cast<uint16_t>(first.m_wChainID + index);
    const std::optional<CDay> from = LocalDay(days[0]);
    const std::optional<CDay> to = LocalDay(days[index]);
    const std::optional<CDay> remind = LocalDay(first.m_RemindDate);
    // If one of the three days is missing, the reminder date copied from `first` stays. Rounding
    // absorbs a clock change: seven days that are an hour short make 601200 seconds, about 6.96
    // days, which becomes 7.
    if (from && to && remind) {
        // Day numbers through noon stamps: whole days between the two due days.
        const int64_t shift = std::llround(
            double(int64_t(NoonOf(*to).GetTime()) - NoonOf(*from).GetTime()) / 86400.0);
        const CTimeStamp moved =
            NoonOf(*remind) + CTimeInterval(static_cast<int32_t>(shift * 86400));
        // Adding whole multiples of 86400 seconds across a clock change can end an hour off noon;
        // this sets the date back to noon.
        item->m_RemindDate = DateAtNoon(moved);
    }
    return item;
}

} // namespace ical
