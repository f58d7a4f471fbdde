/*
 * Turns what the item editor's pages hold into changes of a to-do item, and works out the values
 * the recurrence page opens with. Typed texts go through ReadDate, ReadNumber or ClampLead, and
 * the Apply functions write the fields. The due date and the recurrence go first into a copy,
 * through ReadDate and ApplyRecurringToCopy; ApplyItemPage and ApplyRecurringPage then carry them
 * to the item, so the copy must be up to date before those run. Nothing is remembered between
 * calls, but some functions ask for the current day or time.
 */
#include "model/itemeditrules.h"

#include "model/intlsettings.h"
#include "model/todoitem.h"

#include <algorithm>

namespace ItemEdit {

namespace {

constexpr CTimeInterval kOneDay(1, 0, 0, 0);
constexpr CTimeInterval kNoon(0, 12, 0, 0);
constexpr int32_t kRangeDays = 365;

bool HasStartTime(uint16_t kind) {
    return kind == ITEM_APPOINTMENT || kind == ITEM_APPLICATION;
}

} // namespace

// A recurring copy keeps its due date and the text is not read. Value 0 is accepted as undated for
// ITEM_TODO only; for other kinds 0 is Invalid, as is -1 for all kinds. On Invalid the copy is
// left unchanged.
DateState ReadDate(CToDoItem& copy, const QString& text, const CIntlSettings& intl) {
    CTimeStamp date = copy.m_DueDate;
    if (!copy.m_fRecurring)
        date = intl.ParseDate(text);
    if (date == CTimeStamp(0) && copy.m_wType == ITEM_TODO) {
        copy.m_DueDate = CTimeStamp(0);
        copy.SetUndated(1);
        return DateState::Undated;
    }
    if (date > CTimeStamp(0)) {
        copy.m_DueDate = date;
        copy.SetUndated(0);
        return copy.m_fRecurring ? DateState::Recurring : DateState::Dated;
    }
    return DateState::Invalid;
}

// Returns the date unchanged at the limits, which keeps stepping inside the years MakeDate
// accepts. Noon dates go up to 1 January 2037 and down to 31 January 1970.
CTimeStamp StepDate(CTimeStamp date, bool up) {
    if (up && date < CTimeStamp(2037, 1, 1, 0, 0, 0))
        return date + kOneDay;
    if (!up && date > CTimeStamp(1970, 2, 1, 0, 0, 0))
        return date - kOneDay;
    return date;
}

// Blank text, stray characters and numbers too large for unsigned all read as 0, so a caller
// cannot tell them from a typed 0.
unsigned ReadNumber(const QString& text) {
    bool ok = false;
    const unsigned value = text.trimmed().toUInt(&ok, 10);
    return ok ? value : 0;
}

QString TwoDigits(unsigned value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The end is a time of day, so the day part is dropped: 23:30 plus 1:00 gives 0:30. DurationOf
// undoes this by adding the day again.
CTimeInterval EndOf(CTimeInterval start, CTimeInterval duration) {
    const CTimeInterval end = start + duration;
    return CTimeInterval(0, end.GetHours(), end.GetMinutes(), 0);
}

CTimeInterval DurationOf(CTimeInterval start, CTimeInterval end) {
    // An end earlier than the start lies on the next day: 23:30 to 0:30 gives 1:00. Equal times
    // give 0, not a whole day.
    if (end < start)
        end += kOneDay;
    return end - start;
}

// Hours stepped directly wrap between 23 and 0 only with wrapHours. Minutes carry into the hours
// whatever wrapHours says, 9:59 to 10:00, but stop at 23:59 and 0:00.
void StepTime(unsigned& hours, unsigned& minutes, bool onHours, bool up, bool wrapHours) {
    if (onHours) {
        if (up)
            hours = hours >= 23 ? (wrapHours ? 0 : 23) : hours + 1;
        else
            hours = hours == 0 ? (wrapHours ? 23 : 0) : std::min(hours, 24u) - 1;
        // The limit of 24 in the step down brings an oversized hour back at once: 99 becomes 23.
        // Minutes do the same with 60, so 75 becomes 59.
        return;
    }
    if (up) {
        if (minutes < 59)
            ++minutes;
        else if (hours < 23) {
            minutes = 0;
            ++hours;
        }
    } else {
        if (minutes > 0)
            minutes = std::min(minutes, 60u) - 1;
        else if (hours > 0) {
            minutes = 59;
            --hours;
        }
    }
}

// Compares the new start and date with the item's old ones to decide whether its status is
// cleared, so m_DueTime and m_DueDate must be overwritten only after that. The answer tells
// whether the day changed.
bool ApplyItemPage(CToDoItem& item, const CToDoItem& copy, const ItemFields& fields) {
    bool dateChanged = false;
    item.m_wType = fields.kind;
    CTimeStamp date = copy.m_DueDate;
    CTimeInterval start = kNoon;
    if (HasStartTime(fields.kind)) {
        start = fields.start;
        if (!SameTimeOfDay(start, item.m_DueTime, false))
            item.ClearStatus();
        item.m_Duration =
            fields.kind == ITEM_APPOINTMENT ? fields.duration : CTimeInterval(0, 0, 1, 0);
    }
    bool undated = false;
    // An undated item still gets today as its stored date; only the flag set below marks it as
    // undated.
    if (date == CTimeStamp(0)) {
        date = Today();
        undated = true;
    }
    if (!SameDay(date, item.m_DueDate)) {
        item.ClearStatus();
        dateChanged = true;
    }
    item.SetUndated(undated ? 1 : 0);
    const CTimeStamp today = Today();
    // Comes after the ClearStatus calls, which could otherwise undo the overdue mark. Dates from
    // MakeDate stand at noon, hence the added noon: with today at midnight, a date two days back
    // gives 2 days, where 1.5 would be cut to 1.
    if (fields.kind == ITEM_TODO && date < today) {
        item.SetOverdue();
        item.m_wOverdueDays = static_cast<uint16_t>((today + kNoon - date).GetDays());
    }
    item.m_DueDate = date;
    item.m_DueTime = start;
    item.m_szDescription = fields.description;
    item.m_wPriority = fields.priority;
    return dateChanged;
}

// An earlier day is past for any dated item. Today's items are past only if their kind has a start
// time and that time is before now.
bool IsInPast(const CToDoItem& copy, CTimeInterval enteredStart) {
    const CTimeStamp today = Today();
    if (!copy.IsUndated() && copy.m_DueDate < today)
        return true;
    return HasStartTime(copy.m_wType) && SameDay(copy.m_DueDate, today) &&
           enteredStart < NowTimeOfDay();
}

QStringList CheckedKeywords(const QStringList& offered, const QStringList& itemKeywords) {
    QStringList checked;
    for (const QString& keyword : itemKeywords) {
        if (keyword.isEmpty())
            continue;
        for (const QString& entry : offered) {
            // The item's keyword may be just the beginning of an offered one: wor takes Work and,
            // because of the break, not a later World. Two keywords leading to the same entry
            // check it once.
            if (!entry.isEmpty() && entry.startsWith(keyword, Qt::CaseInsensitive)) {
                if (!checked.contains(entry))
                    checked.append(entry);
                break;
            }
        }
    }
    return checked;
}

void ApplyDetailsPage(CToDoItem& item, const QString& notes, const QStringList& keywords) {
    item.m_szDetails = notes;
    // The old list is emptied before the new one is copied, so keywords must not refer to
    // item.m_Keywords itself.
    item.m_Keywords.clear();
    for (const QString& keyword : keywords)
        if (!keyword.isEmpty())
            item.m_Keywords.append(keyword);
}

// Parsing as a signed number lets a negative lead be recognised and answered with 0; 400 is
// lowered to 365.
unsigned ClampLead(const QString& text) {
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok, 10);
    if (!ok || value <= 0)
        return 0;
    return static_cast<unsigned>(std::min<long long>(value, 365));
}

// Paging starts from cleared access and ID, and the ID is filled only for a pager other than the
// default. Without byPage both keep their earlier contents.
void ApplyRemindPage(CToDoItem& item, const RemindFields& fields) {
    item.m_fRemindByPage = 0;
    item.SetReminder(fields.remind ? 1 : 0, fields.lead);
    if (fields.byPage) {
        item.m_fRemindByPage = 1;
        item.SetPagerAccess(QString());
        item.SetPagerID(QString());
        if (!fields.defaultPager && !fields.pagerId.isEmpty())
            item.SetPagerID(fields.pagerId);
    }
}

// Unreadable text arrives as 0 and fails the lower limit.
bool InRange(const QString& text, unsigned max) {
    const unsigned value = ReadNumber(text) & 0xFFFF;
    return value >= 1 && value <= max;
}

// Steps through 1..max as a ring: with max 12, up from 12 gives 1 and down from 1 or 0 gives 12.
unsigned StepWrapped(unsigned value, unsigned max, bool up) {
    if (up)
        return value >= max ? 1 : value + 1;
    return value <= 1 ? max : value - 1;
}

// Prepares a rule for each frequency from the due date, then replaces the one the copy already
// uses. The others keep their defaults for a user who switches frequency.
RecurringDefaults RecurringOpening(const CToDoItem& copy) {
    RecurringDefaults d;
    const CTimeStamp due = copy.m_DueDate;
    CTimeStamp::Local local{1970, 1, 1, 12, 0, 0, 5};
    if (due > CTimeStamp(0))
        due.GetLocal(local);
    const unsigned weekday = unsigned(local.dayOfWeek - 1);
    // Weekday, ordinal and month count from 0. Wednesday, 17 March 2021 gives weekday 3 (bit value
    // 8 in the weekly rule), ordinal 2 for the third Wednesday, and month 2.
    const unsigned ordinal = unsigned(local.day - 1) / 7;
    const unsigned month = unsigned(local.month - 1);

    d.daily = {CRecurrenceRule::Daily, false, 1};
    d.weekly = {CRecurrenceRule::Weekly, false, 1, 1u << weekday};
    d.monthlyDay = {CRecurrenceRule::Monthly, false, 1, 0, unsigned(local.day)};
    d.monthlyWeekday = {CRecurrenceRule::Monthly, true, 1, 0, 0, ordinal, weekday};
    d.yearlyDay = {CRecurrenceRule::Yearly, false, 0, 0, unsigned(local.day), 0, 0, month};
    d.yearlyWeekday = {CRecurrenceRule::Yearly, true, 0, 0, 0, ordinal, weekday, month};
    d.start = due;
    d.end = due + CTimeInterval(kRangeDays, 0, 0, 0);
    d.noSetDate = copy.IsUndated();

    if (copy.m_fRecurring) {
        if (copy.m_StartRecurringDate != CTimeStamp(0))
            d.start = copy.m_StartRecurringDate;
        if (copy.m_EndRecurringDate != CTimeStamp(0))
            d.end = copy.m_EndRecurringDate;
        const CRecurrenceRule rule = CRecurrenceRule::Decode(copy.m_RecurringLayout);
        switch (rule.frequency) {
        case CRecurrenceRule::Daily:
            d.frequency = Daily;
            d.daily = rule;
            break;
        case CRecurrenceRule::Weekly:
            d.frequency = Weekly;
            d.weekly = rule;
            break;
        case CRecurrenceRule::Monthly:
            d.frequency = Monthly;
            // Only the variant in use, by weekday or by day of the month, takes the stored rule;
            // its sibling keeps the default.
            d.monthlyOnWeekday = rule.onWeekday;
            (rule.onWeekday ? d.monthlyWeekday : d.monthlyDay) = rule;
            break;
        case CRecurrenceRule::Yearly:
            d.frequency = Yearly;
            d.yearlyOnWeekday = rule.onWeekday;
            (rule.onWeekday ? d.yearlyWeekday : d.yearlyDay) = rule;
            break;
        }
    }
    return d;
}

void ApplyRecurringToCopy(CToDoItem& copy, CTimeStamp editedDue, const RecurringFields& fields,
                          const CIntlSettings& intl, CTimeStamp today, CTimeStamp& start,
                          CTimeStamp& end) {
    if (fields.frequency == Once) {
        copy.m_StartRecurringDate = CTimeStamp(0);
        copy.m_EndRecurringDate = CTimeStamp(0);
        copy.m_fRecurring = 0;
        copy.m_RecurringLayout = 0;
        // A copy that stops recurring needs a due date again unless none is wanted: its own stays
        // if set, else editedDue, else today.
        if (fields.noSetDate)
            copy.m_DueDate = CTimeStamp(0);
        else if (copy.m_DueDate == CTimeStamp(0))
            copy.m_DueDate = editedDue != CTimeStamp(0) ? editedDue : today;
        start = copy.m_StartRecurringDate;
        end = copy.m_EndRecurringDate;
        return;
    }
    start = intl.ParseDate(fields.startText);
    end = intl.ParseDate(fields.endText); // unreadable: 0, before any start
    // start and end are passed by reference, so the caller gets the adjusted range as well as the
    // copy.
    ApplyRecurrence(copy, fields.rule.Encode(), start, end, today);
}

void ApplyRecurrence(CToDoItem& copy, uint16_t layout, CTimeStamp& start, CTimeStamp& end,
                     CTimeStamp today) {
    CTimeStamp unused = today;
    // Adjusts the start against today, with a scratch value in place of the end. This must come
    // first, since the second call measures the end from the resulting start.
    AdjustRecurrenceRange(today, start, unused);
    // An end before the start becomes a year after the start.
    CTimeStamp sameStart = start;
    AdjustRecurrenceRange(start, sameStart, end);
    copy.m_StartRecurringDate = start;
    copy.m_EndRecurringDate = end;
    copy.m_fRecurring = 1;
    copy.m_RecurringLayout = layout;
}

// Carries over the four recurrence fields together, so flag, rule and range stay consistent; the
// due date is left to ApplyItemPage.
void ApplyRecurringPage(CToDoItem& item, const CToDoItem& copy) {
    item.m_fRecurring = copy.m_fRecurring;
    item.m_RecurringLayout = copy.m_RecurringLayout;
    item.m_StartRecurringDate = copy.m_StartRecurringDate;
    item.m_EndRecurringDate = copy.m_EndRecurringDate;
}

} // namespace ItemEdit
