#include "querylist.h"

#include "clisession.h"
#include "storedlist.h"

#include "app/todoapp.h"
#include "model/todoitem.h"

#include <unordered_set>
#include <vector>

namespace {

// What the launch of an Application changes in the item.
struct CApplicationState {
    CToDoItem* item;
    int16_t status;
    CTimeStamp doneDate;
    int16_t remind;
    CTimeStamp remindDate;
    CTimeInterval remindTime;
    QString details;
};

std::vector<CApplicationState> SnapshotApplications(const CToDoDoc& list) {
    std::vector<CApplicationState> states;
    for (int i = 0; i < list.GetCount(); ++i) {
        CToDoItem* item = list.GetItem(i);
        if (item->m_wType == ITEM_APPLICATION)
            states.push_back({item, item->m_Status, item->m_DoneDate, item->m_fRemind,
                              item->m_RemindDate, item->m_RemindTime, item->m_szDetails});
    }
    return states;
}

// Every launch notes its result in the item's details: an Application whose details changed
// was launched. It gets back what it was, keeping the Upcoming mark its due moment gave it.
int UndoLaunches(CToDoDoc& list, const std::vector<CApplicationState>& states) {
    std::unordered_set<const CToDoItem*> held;
    for (int i = 0; i < list.GetCount(); ++i)
        held.insert(list.GetItem(i));
    int undone = 0;
    for (const CApplicationState& s : states) {
        if (!held.count(s.item) || s.item->m_szDetails == s.details)
            continue;
        CToDoItem& item = *s.item;
        item.m_Status = static_cast<int16_t>(s.status | (item.m_Status & STATUS_UPCOMING));
        item.m_DoneDate = s.doneDate;
        item.m_fRemind = s.remind;
        item.m_RemindDate = s.remindDate;
        item.m_RemindTime = s.remindTime;
        item.m_szDetails = s.details;
        ++undone;
    }
    return undone;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
#define KALVORY_CLI_FREE_AT_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KALVORY_CLI_FREE_AT_EXIT 1
#endif
#endif

COpenedList::~COpenedList() {
#if defined(KALVORY_CLI_FREE_AT_EXIT)
    list.reset();
#else
    if (list)
        TheApp().RemoveOpenList(list.get());
    (void)list.release(); // deliberately not freed, see the declaration
#endif
}

bool OpenForQuery(CCliSession& session, const QString& path, int days, bool filtered,
                  COpenedList& out) {
    if (days > 0)
        TheApp().Preferences().DaysDisplayed = days;
    CStoredList stored;
    if (!LoadStoredList(path, stored))
        return false;

    out.list = std::make_unique<CQueryList>();
    out.view = std::make_unique<CAgendaView>();
    CQueryList& list = *out.list;
    list.AttachView(out.view.get());
    FillListFromStored(stored, list, path);
    TheApp().AddOpenList(&list);

    const std::vector<CApplicationState> applications = SnapshotApplications(list);
    const qsizetype launchesBefore = session.Launcher().Requested().size();
    list.AfterOpening(list.GetPathName(), true);
    out.view->RunPosted();
    if (filtered) {
        list.OnFilteredList();
        out.view->RunPosted();
    }
    if (session.Launcher().Requested().size() != launchesBefore &&
        UndoLaunches(list, applications) > 0) {
        list.RefreshView();
        out.view->RunPosted();
    }
    return true;
}
