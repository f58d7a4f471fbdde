#pragma once

#include "notify/mailsystem.h"

class CToDoDoc;

// Escalates the reminder windows of `list` that have stood unanswered for the preferences'
// EscalateAfter minutes, once per window: the item's page is queued when EscalateByPage is set
// and paging is enabled, and the item is mailed to EMailAddress when EscalateByMail is set and
// mail is available (a transport was found, an address is set). Each is logged, a failed mail
// too; nobody is asked anything. The mail is not waited for: it is logged when its transport
// ends, or fails when the transport has not ended within `mailTimeoutMs` and is stopped, even
// if the item or its list is gone by then. While a page call runs, the window waits for the
// next minute (the queue is not touched during a call). A read-only list is left alone: it
// shows no reminders. Run by the tick after the minute processing of each list.
void EscalateReminders(CToDoDoc& list, int mailTimeoutMs = CMailSystem::kTimeoutMs);
