#pragma once

class CToDoDoc;

// Escalates the reminder windows of `list` that have stood unanswered for the preferences'
// EscalateAfter minutes, once per window: the item's page is queued when EscalateByPage is set
// and paging is enabled, and the item is mailed to EMailAddress when EscalateByMail is set and
// mail is available (a transport was found, an address is set). Each is logged, a failed mail
// too; nobody is asked anything. While a page call runs, the window waits for the next minute
// (the queue is not touched during a call). A read-only list is left alone: it shows no
// reminders. Run by the tick after the minute processing of each list.
void EscalateReminders(CToDoDoc& list);
