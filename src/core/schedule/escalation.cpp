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
        const QByteArray description = LogText(item.m_szDescription);
        if (page) {
            QueuePage(item);
            WriteLog("Escalate - Page - (%ld) %s\n", identity, description.constData());
        }
        if (prefs.EscalateByMail && prefs.EMailEnabled == 1 && app->MailSystem().IsAvailable()) {
            if (SendItemByMail(item) == CMailSystem::Result::Sent)
                WriteLog("Escalate - Mail - (%ld) %s\n", identity, description.constData());
            else
                WriteLog("Escalate - Mail failed - (%ld) %s\n", identity, description.constData());
        }
    }
}
