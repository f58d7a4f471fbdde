#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

class CToDoDoc;
class CToDoItem;

// iCalendar (RFC 5545), the form every other calendar program reads and writes.
//
// ToDo Items are VTODOs, Appointments, Applications and Reminders VEVENTs; a chain of
// occurrences is one series (RRULE, RECURRENCE-ID overrides, EXDATE); what iCalendar has no place
// for travels in X-KALVORY- properties, so that a list written and read again holds the same
// items. The README has the whole mapping.

// The iCalendar form of `items` (neither Deleted items nor placeholders are written), in UTF-8.
// `listName` (the list's file name, or its title when it has none) seeds the UIDs, which are
// therefore the same for every export of the same list. `itemCount` receives the number of items
// written.
QByteArray BuildICalendar(const std::vector<const CToDoItem*>& items, const QString& listName,
                          int* itemCount = nullptr);
// The same for the master list of `list`.
QByteArray BuildICalendar(const CToDoDoc& list, int* itemCount = nullptr);

// What reading a calendar gave.
struct CICalendarRead {
    std::vector<std::unique_ptr<CToDoItem>> items; // in file order, each series in day order
    std::map<QString, int> dropped;                // what no list item holds, by name, counted
    QString error;                                 // why the file was refused (then no items)

    int DroppedCount() const;
    // "ATTENDEE (3), LOCATION (1)"; empty when nothing was dropped.
    QString DroppedText() const;
};

// Limits on what a calendar may hold; beyond them the file is refused.
inline constexpr qsizetype kICalendarMaxLine = 256 * 1024; // bytes of one unfolded line
inline constexpr int kICalendarMaxDepth = 8;               // components inside components

// Reads the calendar `bytes` (UTF-8, with or without a byte order mark; UTF-16 with one; a
// line that is not UTF-8, once folds are joined, as Windows-1252).
// Recurring events become chains: a rule that the rule word can express through
// GenerateOccurrences (the item editor's range), a series this program wrote exactly as it was,
// any other rule expanded into single items over the editor's range (a year when unbounded, at
// most one item per day of it). Answers false with `out.error` and no items for a file that is
// not a complete calendar: truncated, no VCALENDAR, a line or a nesting beyond the limits, zero
// bytes (UTF-32 or binary), a date outside 1970 to 2037. New chain keys avoid those of `list`.
bool ReadICalendar(const QByteArray& bytes, const CToDoDoc& list, CICalendarRead& out);
// The time zones built from the VTIMEZONEs of calendars read one after another (the resources
// of one sync): a VTIMEZONE met again, byte for byte, gives the zone built the first time, with
// the transitions worked out for it so far. For one read at a time.
class CICalendarZones {
public:
    CICalendarZones();
    ~CICalendarZones();
    CICalendarZones(const CICalendarZones&) = delete;
    CICalendarZones& operator=(const CICalendarZones&) = delete;

    struct CTable; // the zones by their text (the reader's)
    CTable& Table() { return *m_table; }

private:
    std::unique_ptr<CTable> m_table;
};

// The same with the chain keys of the list given (ChainKeysOf): one set for many reads into one
// list; with `zones`, the zones of earlier reads are used again.
bool ReadICalendar(const QByteArray& bytes, const std::unordered_set<int32_t>& listKeys,
                   CICalendarRead& out, CICalendarZones* zones = nullptr);
// The chain keys of every item of `list`.
std::unordered_set<int32_t> ChainKeysOf(const CToDoDoc& list);

// The Open of an .ics file into `list` (a fresh list), as for a 1.0 list: the items added, then
// a message with their number and what was dropped, the list set up as after an open with the
// file's name as its title and marked changed. A file that cannot be read or is refused is
// reported (61697 with the reason) and leaves the list empty; answers false then.
bool ImportICalendar(CToDoDoc& list, const QString& path);

// The summary that an import shows: string 62260 with the number of items, and when something
// was dropped string 62261 with the number and DroppedText.
QString ICalendarImportSummary(const CICalendarRead& read);
