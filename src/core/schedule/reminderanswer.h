#pragma once

#include "model/timestamp.h"

#include <QString>

#include <cstdint>

class CToDoItem;

// What a reminder window offers for its item when it opens, taken at the clock's today and now.
struct CReminderOffer {
    unsigned kindLabelId = 0; // string: "ToDo Item:" .. "Reminder:"
    unsigned iconId = 0;      // kind icon resource 2003..2006
    unsigned unitId = 0;      // string: "days" or "min."
    QString whenText;         // "on <long date>" or "scheduled at <hh:mm>"
    bool inDays = true;       // the number counts days (ToDo Item, Reminder) or minutes
    bool markDoneAllowed = true;
    int64_t maximum = 0;   // the largest number the spin arrows reach (may be below 0)
    unsigned proposed = 0; // the number first shown
};

// The offer for `item`. A kind outside the four real kinds is treated as a ToDo Item.
CReminderOffer OfferReminderAgain(const CToDoItem& item);

// Whether "Page again" is offered (checked and enabled) while "Remind again" is checked: the
// pager is switched on and the item asks to be paged.
bool PageAgainOffered(const CToDoItem& item);

// The number field: an unsigned decimal number; any other text counts as 0.
unsigned ReadReminderNumber(const QString& text);
// One step of the spin arrows: up (direction > 0) adds 1 below `maximum`, down subtracts 1 above
// 0; otherwise the number stays.
unsigned StepReminderNumber(unsigned number, int direction, int64_t maximum);

// The person's answer in a reminder window.
struct CReminderAnswer {
    bool markDone = false;
    bool remindAgain = false;
    unsigned number = 0; // days or minutes by kind, used with remindAgain
    bool pageAgain = false;
};

// Carries out OK in the item's reminder window: marks it done, or switches its reminder on at
// now plus `number` minutes (Appointment, Application) or today plus `number` days (ToDo Item,
// Reminder), or switches it off; sets the page flag; then closes the window through
// AcknowledgeReminder, refreshing the list when the item was marked done. The window may be
// destroyed by this call.
void AnswerReminder(CToDoItem& item, const CReminderAnswer& answer);

// The moment "Remind again" with `number` sets for `item`, taken at the clock's today and now.
CTimeStamp RemindAgainMoment(const CToDoItem& item, unsigned number);
