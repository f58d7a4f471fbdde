#include "schedule/escalation.h"

#include "app/diagnosticlog.h"
#include "app/todoapp.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "notify/mailsystem.h"
#include "notify/pagequeue.h"

void EscalateReminders(CToDoDoc& list) {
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
        if (!window || window->m_bEscalated ||
            (now - window->m_OpenedAt).GetTotalMinutes() < prefs.EscalateAfter)
            continue;
        const bool page = prefs.EscalateByPage && prefs.Enabled == 1;
        if (page && app->m_bPaging)
            continue;
        window->m_bEscalated = true;
        const long identity = long(item.m_CreationDateTime.GetTime());
        if (page) {
            QueuePage(item);
            WriteItemLog("Escalate - Page", identity, item.m_szDescription);
        }
        if (prefs.EscalateByMail && prefs.EMailEnabled == 1 && app->MailSystem().IsAvailable()) {
            if (SendItemByMail(item) == CMailSystem::Result::Sent)
                WriteItemLog("Escalate - Mail", identity, item.m_szDescription);
            else
                WriteItemLog("Escalate - Mail failed", identity, item.m_szDescription);
        }
    }
}
