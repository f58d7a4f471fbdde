#pragma once

#include "agendaview.h"
#include "document/tododoc.h"

#include <QString>

#include <memory>


// A list opened as the desktop program opens it (placeholders and marked items removed, the
// automatic purge, the day and minute processing, the refresh), entirely in memory: it is
// read-only, holds no lock, and nothing of it is ever written back.
class CQueryList : public CToDoDoc {
public:
    CQueryList() { m_fReadOnly = true; }
};

struct COpenedList {
    std::unique_ptr<CQueryList> list;
    std::unique_ptr<CAgendaView> view;

    COpenedList() = default;
    COpenedList(const COpenedList&) = delete;
    COpenedList& operator=(const COpenedList&) = delete;
    // A query ends the process right after its output: the list's memory goes back to the system
    // with the process instead of item by item, which for a large list takes longer than the
    // rest of the query. Builds with the address sanitizer free it, so that leak checks stay
    // meaningful.
    ~COpenedList();
};

// Opens `path` for a query. `days` (above 0) overrides the preference DaysDisplayed; with
// `filtered` the list's stored user filter is switched on afterwards, as the Filtered List
// command does. An Application that the processing found due is shown as it stands: it is not
// launched, and what its launch would have changed is undone. Answers false (reported) when
// the file cannot be read.
bool OpenForQuery(const QString& path, int days, bool filtered, COpenedList& out);
