#pragma once

#include "model/timestamp.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class CIntlSettings;
class CToDoItem;
class CToDoDoc;
class CUserInterface;

// What the add command asks for: the fields the item editor would be given.
struct CItemRequest {
    uint16_t kind = 0;
    QString description;
    std::optional<CTimeStamp> date;        // a date value; none: today (a ToDo Item: no set date)
    std::optional<CTimeInterval> time;     // start of an Appointment or Application
    std::optional<CTimeInterval> duration; // of an Appointment
    std::optional<uint16_t> priority;
    std::optional<QString> notes;
    QStringList keywords;
    std::optional<unsigned> remindLead; // days or minutes by kind; with remindOff: switched off
    bool remindOff = false;
    bool recurring = false;
    uint16_t layout = 0; // the rule word
    CTimeStamp until;
};

// A typed date: ISO YYYY-MM-DD, or the regional short form read by the regional parser.
// Answers none (with `error`) for text that gives no date or a date that does not exist.
std::optional<CTimeStamp> ParseDateArgument(const QString& text, const CIntlSettings& intl,
                                            QString& error);
// HH:MM, 0:00 to 23:59.
std::optional<CTimeInterval> ParseTimeArgument(const QString& text, QString& error);

// The recurrence rule in its short form:
//   daily[/N]                      every N days (1..365)
//   weekly[/N][:DAY,DAY...]        every N weeks (1..52) on the days (sun mon tue wed thu fri sat);
//                                  no days: the weekday of `first`
//   monthly[/N][:D|:ORD-DAY]       every N months (1..12) on day D (1..31) or on the ORD-th DAY
//                                  (ORD first second third fourth last, or 1st 2nd 3rd 4th);
//                                  neither: the day of `first`
//   yearly[:MON-D|:ORD-DAY-MON]    every year on MON D (jan..dec, 1..31) or on the ORD-th DAY of
//                                  MON; neither: the date of `first`
// Names are case-blind and may be written out (monday, january). Answers the rule word.
std::optional<uint16_t> ParseRecurrenceRule(const QString& text, CTimeStamp first, QString& error);

// The item editor's OK for a new item of the request, through the editor's own rules: the Item
// page (kind, date, time, duration, description, priority, the undated and overdue marks), the
// Details (notes, keywords), the Remind and the Recurring page, in that order, after the
// past-date question (asked through `ui`; answers false when it was answered No).
bool FillNewItem(const CItemRequest& request, CToDoItem& item, bool& dateChanged,
                 CUserInterface& ui);
