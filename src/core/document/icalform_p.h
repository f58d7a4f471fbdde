#pragma once

// What the iCalendar writer and reader share: the names of our own properties, the priority
// scale, the rule word as a recurrence rule, moments as iCalendar times, and the instances of a
// series. Private to icalexport.cpp and icalimport.cpp.

#include "model/timestamp.h"
#include "model/todoitem.h"

#include <QByteArray>
#include <QString>

#include <libical/ical.h>

#include <memory>
#include <optional>
#include <vector>

namespace ical {

// Our own properties: every field that iCalendar has no place for, and the exact stored values
// of those it has a place for (used back only while the standard property still says the same).
inline constexpr const char* kKind = "X-KALVORY-KIND";        // m_wType
inline constexpr const char* kCommand = "X-KALVORY-COMMAND";  // an Application's command line
inline constexpr const char* kCreated = "X-KALVORY-CREATED";  // m_CreationDateTime, the chain key
inline constexpr const char* kChainId = "X-KALVORY-CHAIN-ID"; // m_wChainID
inline constexpr const char* kStatus = "X-KALVORY-STATUS";    // m_Status
inline constexpr const char* kRule = "X-KALVORY-RULE";        // fRecurring;layout;start;end
inline constexpr const char* kDue = "X-KALVORY-DUE";          // m_DueDate;m_DueTime
inline constexpr const char* kDone = "X-KALVORY-DONE";        // m_DoneDate
inline constexpr const char* kRemind = "X-KALVORY-REMIND";    // fRemind;RemindDate;RemindTime
inline constexpr const char* kRemindByPage = "X-KALVORY-REMIND-BY-PAGE";
inline constexpr const char* kPriority = "X-KALVORY-PRIORITY"; // a priority above Urgent
inline constexpr const char* kPagerId = "X-KALVORY-PAGER-ID";
inline constexpr const char* kPagerAccess = "X-KALVORY-PAGER-ACCESS";
inline constexpr const char* kEmailTo = "X-KALVORY-EMAIL-TO";
// The keywords when one holds a comma (which CATEGORIES reads as a separator): joined by commas,
// with "%" and "," of the keywords written as "%25" and "%2C".
inline constexpr const char* kKeywords = "X-KALVORY-KEYWORDS";

// The time of day that items without a time of their own carry (ToDo Items, Reminders).
inline constexpr int32_t kNoonSeconds = 12 * 3600;

// PRIORITY for an item's priority: Urgent 1, High 3, Medium 5, Low 7, None 0 (anything above
// Urgent as Urgent). Back: 1-2 Urgent, 3-4 High, 5 Medium, 6-9 Low, 0 and the rest None.
int IcalPriority(uint16_t priority);
uint16_t ItemPriority(int icalPriority);

// The local calendar day of a stamp, and 12:00 of a day.
struct CDay {
    int year = 0, month = 0, day = 0;
};
std::optional<CDay> LocalDay(CTimeStamp t);
CTimeStamp NoonOf(const CDay& d);
icaltimetype DateValue(const CDay& d);

// The zone the program's local time follows, as libical knows it; null when libical does not
// know it (times are then written in UTC). Not owned.
icaltimezone* SystemZone();
// The iCalendar time of a moment: local time (to go with the zone's TZID), or UTC when zone is
// null.
icaltimetype MomentValue(CTimeStamp moment, icaltimezone* zone);
// The name the files carry for the zone: its location ("Europe/Berlin").
QByteArray ZoneName(icaltimezone* zone);

// The RRULE for rule word `layout` whose first instance is `first`, with `count` instances (0:
// no COUNT); nothing when the word cannot expand. A weekly rule's weeks start on `weekStart`
// (1 Sunday .. 7 Saturday; 0: the first day's weekday), the day the expansion's runs of seven
// days start on; days of the month beyond a short month fall on its last day, as the expansion
// does.
std::optional<icalrecurrencetype> RecurrenceOf(uint16_t layout, const CDay& first, int count,
                                               int weekStart = 0);
// The rule word that expands exactly as `rule` does from `first` (its COUNT and UNTIL aside),
// within the item editor's limits; nothing when no word does.
std::optional<uint16_t> RuleWordOf(const icalrecurrencetype& rule, const CDay& first);

// When an item with a time starts as its list shows it: its time of day on its day (a time of 24
// hours or more on the days after). Not always its due moment: daily and weekly occurrences past
// a change of daylight saving have due dates an hour off noon.
CTimeStamp ShownStart(const CToDoItem& item);

// Whether two items hold the same stored fields (everything the list file keeps).
bool SameStoredFields(const CToDoItem& a, const CToDoItem& b);

// The instance of a series on day `days[index]` as the series' first instance `first` (whose
// due date is days[0]) predicts it: the same fields, that day, the chain number moved on by the
// index, and a reminder the same number of days later.
std::unique_ptr<CToDoItem> PredictedInstance(const CToDoItem& first,
                                             const std::vector<CTimeStamp>& days, size_t index);

// Texts at the edge: libical holds UTF-8.
inline QByteArray Utf8(const QString& s) {
    return s.toUtf8();
}
inline QString FromUtf8(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

// Owns a libical component.
struct CComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, CComponentFree>;

} // namespace ical
