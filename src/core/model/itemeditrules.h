#pragma once

#include "model/recurrence.h"
#include "model/timestamp.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class CToDoItem;
class CIntlSettings;

// The rules of the item editor that need no window: reading the date field into the working
// copy, the coupling of the time fields, the past-date question, and what each page writes into
// the edited item on OK. The editor's pages only move texts between their fields and these.
namespace ItemEdit {

// ---- Item page ----

// What reading the date field made of it.
enum class DateState {
    Undated,   // a ToDo Item without a date: valid
    Dated,     // a positive date, now the copy's due date: valid
    Recurring, // a recurring copy keeps its due date: valid, the date controls are disabled
    Invalid,   // unreadable or impossible: the copy keeps its previous due date
};
inline bool IsValid(DateState s) {
    return s != DateState::Invalid;
}

// Reads the text of the date field into `copy` (a ToDo Item without a date gets due date 0 and
// the Undated bit; a dated one loses the Undated bit). A recurring copy's text is not parsed.
// The parser warns about a year outside 1970..2037 and clamps it.
DateState ReadDate(CToDoItem& copy, const QString& text, const CIntlSettings& intl);

// The date one day later (`up`) or earlier, within the range the spin arrows allow: a date not
// before 1 January 2037 goes no higher, one not after 1 February 1970 no lower.
CTimeStamp StepDate(CTimeStamp date, bool up);

// A hour or minute field: an unsigned decimal number, unreadable text counts as 0.
unsigned ReadNumber(const QString& text);
// "%02u"
QString TwoDigits(unsigned value);

// The end shown for a start and a duration: hours modulo 24.
CTimeInterval EndOf(CTimeInterval start, CTimeInterval duration);
// The duration of a typed end: an end before the start is on the next day.
CTimeInterval DurationOf(CTimeInterval start, CTimeInterval end);

// The spin arrows of a time row. With `onHours` the hours step: by one within 0..23, wrapping
// round when `wrapHours`. Otherwise the minutes step and carry into the hours, except past 23:59
// and below 00:00, where nothing changes.
void StepTime(unsigned& hours, unsigned& minutes, bool onHours, bool up, bool wrapHours);

// What the Item page holds when the person confirms.
struct ItemFields {
    uint16_t kind = 0;
    CTimeInterval start;    // hours and minutes of the start fields
    CTimeInterval duration; // hours and minutes of the duration fields
    QString description;
    uint16_t priority = 0;
};

// The Item page's OK step: writes kind, date (the copy's due date; none means today and
// undated), time, duration, description and priority into `item`, clears its status when the
// time or day moved, marks a past ToDo Item overdue. Answers whether the due date moved to
// another calendar day.
bool ApplyItemPage(CToDoItem& item, const CToDoItem& copy, const ItemFields& fields);

// Whether confirming must ask message 62222 first: a dated copy before today, or an Appointment
// or Application today whose entered start has already passed.
bool IsInPast(const CToDoItem& copy, CTimeInterval enteredStart);

// ---- Details page ----

// The entries of `offered` (the system's keyword list, empty ones left out) that the item's
// keywords check: for each keyword the first entry that begins with it, ignoring case.
QStringList CheckedKeywords(const QStringList& offered, const QStringList& itemKeywords);

// The Details page's OK step: the notes, and the checked keywords (empty ones left out) in
// place of the item's.
void ApplyDetailsPage(CToDoItem& item, const QString& notes, const QStringList& keywords);

// ---- Remind page ----

// The lead field after it loses the focus: 0..365, unreadable text 0.
unsigned ClampLead(const QString& text);

struct RemindFields {
    bool remind = false;
    unsigned lead = 0;
    bool byPage = false;
    bool defaultPager = true;
    QString pagerId;
};
// The Remind page's OK step (after the Item page's, so the item's new date and time count).
void ApplyRemindPage(CToDoItem& item, const RemindFields& fields);

// ---- Recurring page ----

// The frequency radio buttons: Once, then the rule's frequencies.
enum Frequency { Once = 0, Daily, Weekly, Monthly, Yearly };

// The maximum of a Recurring page number field: days 365, weeks 52, day of month 31, months 12.
enum : unsigned { MaxDays = 365, MaxWeeks = 52, MaxDayOfMonth = 31, MaxMonths = 12 };
// Whether a number field's text lies within 1..max (read as an unsigned 16-bit number).
bool InRange(const QString& text, unsigned max);
// The spin arrows of a number field: they wrap from max to 1 and from 1 to max.
unsigned StepWrapped(unsigned value, unsigned max, bool up);

// The page's fields as the rule word and range they stand for.
struct RecurringFields {
    Frequency frequency = Once;
    bool noSetDate = false; // Once: the item has no date
    CRecurrenceRule rule;   // the other frequencies
    QString startText;      // "Effective"
    QString endText;        // "until"
};

// What the page shows at opening for `copy`: defaults from its due date, replaced by its own
// rule and range when it recurs.
struct RecurringDefaults {
    Frequency frequency = Once;
    bool noSetDate = false;
    // The monthly and yearly lines each keep their own variant; both start from the due date.
    CRecurrenceRule daily, weekly, monthlyDay, monthlyWeekday, yearlyDay, yearlyWeekday;
    bool monthlyOnWeekday = false;
    bool yearlyOnWeekday = false;
    CTimeStamp start, end;
};
RecurringDefaults RecurringOpening(const CToDoItem& copy);

// Leaving the Recurring page: writes the recurrence into `copy`. `editedDue` is the edited
// item's due date (for Once on a copy without a date). The start and end are corrected against
// `today`; `start` and `end` answer what the fields must show afterwards.
void ApplyRecurringToCopy(CToDoItem& copy, CTimeStamp editedDue, const RecurringFields& fields,
                          const CIntlSettings& intl, CTimeStamp today, CTimeStamp& start,
                          CTimeStamp& end);

// The recurrence of the rule word `layout` into `copy`, from `start` to `end`: a start before
// `today` becomes today, an end before the start a year after it; `start` and `end` answer the
// range written.
void ApplyRecurrence(CToDoItem& copy, uint16_t layout, CTimeStamp& start, CTimeStamp& end,
                     CTimeStamp today);

// The Recurring page's OK step: the copy's recurrence into the item.
void ApplyRecurringPage(CToDoItem& item, const CToDoItem& copy);

} // namespace ItemEdit
