/*
 * Goes through a list once and sends the item of each reminder window that has been open long
 * enough to the page queue, to mail, or to both. A flag on the window keeps later runs from
 * escalating it again.
 */
#include "schedule/escalation.h"

#include "app/diagnosticlog.h"
#include "app/todoapp.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "notify/mailsystem.h"
#include "notify/pagequeue.h"

namespace {

// Mails `item` without waiting; the log tells how it fared when the transport is done, in the
// item's words of now (the item may be gone by then).
void MailEscalation(const CToDoItem& item, long identity, int timeoutMs) {
    DeliverItemByMail(
        item,
        [identity, description = item.m_szDescription](CMailSystem::Result result) {
            WriteItemLog(result == CMailSystem::Result::Sent ? "Escalate - Mail"
                                                             : "Escalate - Mail failed",
                         identity, description);
        },
        timeoutMs);
}

} // namespace

void EscalateReminders(CToDoDoc& list, int mailTimeoutMs) {
    CToDoApp* app = CToDoApp::Instance();
    if (!app || list.IsReadOnly())
        return;
    const CPreferences& prefs = app->Preferences();
    if (!prefs.EscalateByPage && !prefs.EscalateByMail)
        return;
    const CTimeStamp now = CTimeStamp::Now();
    for (int i = 0; i < list.GetCount(); ++i) {
        CToDoItem& item = *list.GetItem(i);
        CReminderWindow* window = item.m_pReminderWnd;
        // With EscalateAfter at 5, a window open for 4 total minutes is passed over and one at 5
        // goes on.
        if (!window || window->m_bEscalated ||
            (now - window->m_OpenedAt).GetTotalMinutes() < prefs.EscalateAfter)
            continue;
        const bool page = prefs.EscalateByPage && prefs.Enabled == 1;
        // Leaves before the flag is set, so the next run tries this window again. Its mail is held
        // back as well, not just its page.
        if (page && app->m_bPaging)
            continue;
        // Set before anything is sent and not taken back, so a failed mail is not tried again.
        window->m_bEscalated = true;
        const long identity = long(item.m_CreationDateTime.GetTime());
        if (page) {
            QueuePage(item);
            WriteItemLog("Escalate - Page", identity, item.m_szDescription);
        }
        if (prefs.EscalateByMail && prefs.EMailEnabled == 1 && app->MailSystem().IsAvailable())
            MailEscalation(item, identity, mailTimeoutMs);
    }
}
