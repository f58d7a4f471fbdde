/*
 * Carries a list's user filter through the Filter dialog and back. OnFilter has the dialog edit a
 * working copy and replaces the list's own filter only after the dialog is accepted.
 * StoreFilterAnswers turns raw answers into a filter whose flags agree with its contents, and
 * FindKeywordEntry matches a stored keyword to a row by its beginning.
 */
#include "view/filtercommand.h"

#include "app/todoapp.h"
#include "app/userinterface.h"
#include "document/tododoc.h"
#include "view/viewfilter.h"

#include <utility>

void StoreFilterAnswers(CViewFilter& filter, const CFilterAnswers& answers) {
    filter.m_fEntireDatabase = answers.entireDatabase;
    filter.m_fDefaultRange = answers.defaultRange;
    filter.m_fByKeywords = answers.byKeywords;
    filter.m_FromDate = answers.from;
    filter.m_ToDate = answers.to;
    if (filter.m_FromDate > filter.m_ToDate)
        std::swap(filter.m_FromDate, filter.m_ToDate);
    filter.m_fByString = answers.byString;
    if (filter.m_fByString) {
        filter.m_szString = answers.string;
        if (filter.m_szString.isEmpty())
            filter.m_fByString = 0;
    } else {
        filter.m_szString.clear();
    }
    filter.m_Keywords.clear();
    if (filter.m_fByKeywords) {
        for (const QString& keyword : answers.checkedKeywords)
            if (!keyword.isEmpty())
                filter.m_Keywords.append(keyword);
        if (filter.m_Keywords.isEmpty())
            filter.m_fByKeywords = 0;
    }
    // Computed last because either flag may just have been cleared: "by keywords" ticked with no
    // keyword and no string filter ends as 0 here.
    filter.m_fContentFilter = filter.m_fByKeywords || filter.m_fByString;
}

int FindKeywordEntry(const QStringList& entries, const QString& keyword) {
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].startsWith(keyword, Qt::CaseInsensitive))
            return static_cast<int>(i);
    return -1;
}

void OnFilter(CToDoDoc& list) {
    CViewFilter working;
    working.Reset();
    working.CopyFrom(list.UserFilter());
    CToDoApp* app = CToDoApp::Instance();
    if (!app || !app->UserInterface().RunFilterDialog(list, working))
        return;
    // CopyFrom appends keywords, so without this Reset the old ones would stay beside the new
    // ones.
    list.UserFilter().Reset();
    list.UserFilter().CopyFrom(working);
    list.SetUnfiltered();
    list.SetModifiedFlag();
    list.OnFilteredList();
}
