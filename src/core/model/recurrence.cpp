#include "model/recurrence.h"

#include "app/diagnosticlog.h"
#include "app/todoapp.h"
#include "app/userinterface.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "resources/stringtable.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int32_t kRangeDays = 365;       // an end before today becomes today plus this
constexpr int kLastStoredYear = 2038;     // stored dates end in January 2038
constexpr unsigned kWaitText = 35112;     // "Please wait...\nCalculated %1 Recurring Items."
constexpr unsigned kFirstKindIcon = 2003; // 2003 ToDo Item .. 2006 Reminder

// Day numbers of the Gregorian calendar, 0 = 1 January 1970.
int64_t DayNumber(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool LocalDayNumber(CTimeStamp t, int64_t& out) {
    CTimeStamp::Local l{};
    if (!t.GetLocal(l))
        return false;
    out = DayNumber(l.year, l.month, l.day);
    return true;
}

CTimeStamp Noon(int year, int month, int day) {
    return CTimeStamp(year, month, day, 12, 0, 0);
}

// A stamp an expansion may use: positive (0 is no date, -1 a day stored dates cannot hold).
bool Usable(CTimeStamp t) {
    return t.GetTime() > 0;
}

// The stamp `offset` whole days of seconds after `start`, and its local day. False once it lies
// beyond what stored dates hold.
bool DayAfterStart(CTimeStamp start, int64_t offset, CTimeStamp& out, int64_t& day) {
    const int64_t t = int64_t(start.GetTime()) + offset * kSecondsPerDay;
    if (t > INT32_MAX)
        return false;
    out = CTimeStamp(static_cast<int32_t>(t));
    return LocalDayNumber(out, day);
}

// Month arithmetic that stays within 1..12 for any step.
void AdvanceMonths(int& year, int& month, unsigned step) {
    month += static_cast<int>(step);
    while (month > 12) {
        month -= 12;
        ++year;
    }
}

struct Range {
    CTimeStamp start;
    int64_t endDay;
    int startYear;
    int startMonth;
};

// The start, then every N days, by seconds; the walk ends at the first day after the end's day.
void DailyDays(const CRecurrenceRule& rule, const Range& r, std::vector<CTimeStamp>& days) {
    for (int64_t offset = 0;; offset += rule.count) {
        CTimeStamp d;
        int64_t day = 0;
        if (!DayAfterStart(r.start, offset, d, day) || day > r.endDay)
            return;
        days.push_back(d);
    }
}

// Runs of seven consecutive days from the start, by seconds; after each run the next (N - 1)
// weeks are skipped. The walk ends at the first day after the end's day.
void WeeklyDays(const CRecurrenceRule& rule, const Range& r, std::vector<CTimeStamp>& days) {
    const int64_t period = int64_t(rule.count) * 7;
    for (int64_t run = 0;; run += period) {
        for (int64_t k = 0; k < 7; ++k) {
            CTimeStamp d;
            int64_t day = 0;
            if (!DayAfterStart(r.start, run + k, d, day) || day > r.endDay)
                return;
            if (rule.HasWeekday(d.GetDayOfWeek()))
                days.push_back(d);
        }
    }
}

// Monthly and yearly rules: one day per visited month, 12:00 of it. A day that stored dates
// cannot hold is passed over; the walk ends at the end's day or after the last stored year.
void CalendarDays(const CRecurrenceRule& rule, const Range& r, std::vector<CTimeStamp>& days) {
    const bool monthly = rule.frequency == CRecurrenceRule::Monthly;
    int year = r.startYear;
    int month = monthly ? r.startMonth : static_cast<int>(rule.month) + 1;
    while (year <= kLastStoredYear) {
        const int day = rule.onWeekday
                            ? OrdinalWeekdayOfMonth(year, month, rule.ordinal, rule.weekday)
                            : std::min(static_cast<int>(rule.day), DaysInMonth(year, month));
        if (DayNumber(year, month, day) > r.endDay)
            return;
        const CTimeStamp d = Noon(year, month, day);
        if (Usable(d))
            days.push_back(d);
        if (monthly)
            AdvanceMonths(year, month, rule.count);
        else
            ++year;
    }
}


unsigned KindIcon(uint16_t kind) {
    return kind <= ITEM_REMINDER ? kFirstKindIcon + kind : 0;
}

} // namespace

int OrdinalWeekdayOfMonth(int year, int month, unsigned ordinal, unsigned weekday) {
    if (ordinal > CRecurrenceRule::OrdinalLast || weekday > 6 || month < 1 || month > 12)
        return 0;
    // 1 January 1970, day number 0, was a Thursday (weekday index 4).
    const int64_t first = DayNumber(year, month, 1);
    const int firstWeekday = static_cast<int>(((first + 4) % 7 + 7) % 7);
    const int firstMatch = 1 + (static_cast<int>(weekday) - firstWeekday + 7) % 7;
    if (ordinal < CRecurrenceRule::OrdinalLast)
        return firstMatch + 7 * static_cast<int>(ordinal);
    return firstMatch + 28 <= DaysInMonth(year, month) ? firstMatch + 28 : firstMatch + 21;
}

std::vector<CTimeStamp> OccurrenceDays(uint16_t layout, CTimeStamp start, CTimeStamp end) {
    std::vector<CTimeStamp> days;
    const CRecurrenceRule rule = CRecurrenceRule::Decode(layout);
    if (!rule.CanExpand() || !Usable(start) || !Usable(end))
        return days;
    CTimeStamp::Local local{};
    if (!start.GetLocal(local))
        return days;
    Range r{start, 0, local.year, local.month};
    if (!LocalDayNumber(end, r.endDay))
        return days;
    switch (rule.frequency) {
    case CRecurrenceRule::Daily:
        DailyDays(rule, r, days);
        break;
    case CRecurrenceRule::Weekly:
        WeeklyDays(rule, r, days);
        break;
    case CRecurrenceRule::Monthly:
    case CRecurrenceRule::Yearly:
        CalendarDays(rule, r, days);
        break;
    }
    return days;
}

std::vector<CTimeStamp> OccurrenceDays(const CToDoItem& templ) {
    return OccurrenceDays(templ.m_RecurringLayout, templ.m_StartRecurringDate,
                          templ.m_EndRecurringDate);
}

void AdjustRecurrenceRange(CTimeStamp today, CTimeStamp& start, CTimeStamp& end) {
    if (start < today)
        start = today;
    if (end < today) {
        const int64_t later = int64_t(today.GetTime()) + kRangeDays * kSecondsPerDay;
        end = CTimeStamp(static_cast<int32_t>(std::min<int64_t>(later, INT32_MAX)));
    }
}

// ---- The operations of the item ----

int CToDoItem::GenerateOccurrences(CToDoDoc& list) {
    AdjustRecurrenceRange(Today(), m_StartRecurringDate, m_EndRecurringDate);

    const QString waitFormat = LoadString(kWaitText);
    auto waitText = [&waitFormat](unsigned made) {
        QString text = waitFormat;
        return text.replace(QStringLiteral("%1"), QString::number(made));
    };
    CWaitWindow wait(waitText(0), KindIcon(m_wType));

    unsigned made = 0;
    uint16_t chain = m_wChainID;
    for (const CTimeStamp day : OccurrenceDays(*this)) {
        auto occ = std::make_unique<CToDoItem>(*this);
        occ->m_DueDate = day;
        occ->m_DueTime = m_DueTime;
        occ->m_wChainID = ++chain;
        unsigned lead = 0;
        if (GetReminder(lead))
            occ->SetReminder(1, lead);
        else
            occ->m_fRemind = 0; // the template's answer may have just switched its own flag off
        occ->ClearStatus();
        CToDoItem* added = occ.get();
        list.AddItem(std::move(occ), false);
        if (++made == 1)
            list.SetCurrentItem(added);
        wait.SetText(waitText(made));
    }

    WriteLog("%u Recurring records added\n", made);
    wait.Close();
    return static_cast<int>(made);
}

int CToDoItem::MarkChain(CToDoDoc& list, int16_t status) {
    const CTimeStamp key = m_CreationDateTime;
    unsigned marked = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        CToDoItem* item = list.GetItem(i);
        if (item->m_CreationDateTime == key) {
            item->m_Status = status;
            ++marked;
        }
    }
    WriteLog("%u Recurring records marked\n", marked);
    return static_cast<int>(marked);
}

int CToDoItem::DeleteChain(CToDoDoc& list) {
    const CTimeStamp key = m_CreationDateTime;
    unsigned count = 1; // this item, which the caller removes itself
    for (int i = 0; i < list.GetCount();) {
        const CToDoItem* item = list.GetItem(i);
        if (item != this && item->m_CreationDateTime == key) {
            list.RemoveItemAt(i); // the next item moves into index i
            ++count;
        } else {
            ++i;
        }
    }
    WriteLog("%u Recurring records deleted\n", count);
    return static_cast<int>(count);
}

int CToDoItem::Detach() {
    // The new key is the due moment. An occurrence due at the very moment its template was
    // created would keep the chain's key that way, and one due when another item was created
    // would join that item's chain; such a key moves on by a second until it is unused.
    std::unordered_set<int32_t> taken{m_CreationDateTime.GetTime()};
    if (m_pDoc) {
        for (int i = 0; i < m_pDoc->GetCount(); ++i) {
            const CToDoItem* item = m_pDoc->GetItem(i);
            if (item != this)
                taken.insert(item->m_CreationDateTime.GetTime());
        }
    }
    CTimeStamp key = GetDueMoment();
    while (taken.count(key.GetTime()))
        key += CTimeInterval(1);
    m_fRecurring = 0;
    m_CreationDateTime = key;
    return 1;
}
