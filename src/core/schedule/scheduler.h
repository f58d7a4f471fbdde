#pragma once

class CToDoDoc;

// What a tick asks for: the day processing and then the minute processing, or the minute
// processing alone.
enum : unsigned {
    ID_TICK_NEWDAY = 59153,
    ID_TICK_NEWMINUTE = 59154,
};

// One tick over every open list, in the order the lists were opened: with ID_TICK_NEWDAY the day
// processing of `list` (of every list when null), then the minute processing of every list and
// the escalation of its unanswered reminder windows.
// Afterwards a call for queued pages is started (unless one runs or there is no page status
// window) and the tray icon is set from the items-pending flag. m_bInTick is set meanwhile; a
// tick started inside another leaves it set for the outer one. Does nothing without an
// application object.
void ProcessTick(unsigned hint, CToDoDoc* list = nullptr);

// The minute processing of one list: Appointments and Applications become Upcoming when their
// reminder comes, pop up and page, are launched (Applications) at their time and become Done
// when they are over; the items-pending flag is set for every pending item. Refreshes the list
// when something changed and posts Save when it is modified. An empty list is left alone.
void NewMinute(CToDoDoc& list);

// The day processing of one list: the current day and the default range move to today, undated
// ToDo Items are carried to today, ToDo Items fall overdue, past Reminders are done, and due
// reminders pop up and page. Ends with a refresh and Expand All. An empty list is left alone.
void NewDay(CToDoDoc& list);
