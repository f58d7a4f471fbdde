/*
 * Builds a list and its view in memory and runs the opening steps on them without an event loop,
 * calling RunPosted by hand wherever the view may have work waiting.
 */
#include "querylist.h"

#include "storedlist.h"

#include "app/todoapp.h"
#include "model/todoitem.h"

#if defined(__SANITIZE_ADDRESS__)
#define KALVORY_CLI_FREE_AT_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KALVORY_CLI_FREE_AT_EXIT 1
#endif
#endif

COpenedList::~COpenedList() {
#if defined(KALVORY_CLI_FREE_AT_EXIT)
    // Members are destroyed in reverse order, so without this the view would go before the list it
    // is attached to.
    list.reset();
#else
    if (list)
        TheApp().RemoveOpenList(list.get());
    (void)list.release(); // deliberately not freed, see the declaration
#endif
}

bool OpenForQuery(const QString& path, int days, bool filtered, COpenedList& out) {
    // Set before AfterOpening, so the processing already sees the overridden number.
    if (days > 0)
        TheApp().Preferences().DaysDisplayed = days;
    CListFileData stored;
    if (!LoadStoredList(path, stored))
        return false;

    out.list = std::make_unique<CQueryList>();
    out.view = std::make_unique<CAgendaView>();
    CQueryList& list = *out.list;
    list.AttachView(out.view.get());
    FillListFromStored(stored, list, path);
    TheApp().AddOpenList(&list);

    list.AfterOpening(list.GetPathName(), true); // read-only: nothing is launched or reminded
    out.view->RunPosted();
    if (filtered) {
        list.OnFilteredList();
        out.view->RunPosted();
    }
    return true;
}
