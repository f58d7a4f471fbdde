#pragma once

#include "model/timestamp.h"

#include <QString>
#include <QStringList>

class CToDoDoc;
class CViewFilter;

// What the Filter dialog holds when the person presses OK.
struct CFilterAnswers {
    bool entireDatabase = false; // "Entire Database" chosen, not "Date Range"
    bool defaultRange = false;   // "Default, or" ticked
    CTimeStamp from;             // the two days as parsed (0 for an empty field)
    CTimeStamp to;
    bool byString = false; // "Filter by String" ticked
    QString string;
    bool byKeywords = false;     // "Filter by Keywords" ticked
    QStringList checkedKeywords; // the ticked entries of the keyword list, in list order
};

// Stores the dialog's answers in `filter`: reversed days are swapped, a string filter without a
// string and a keyword filter without a ticked keyword are switched off, and the content flag
// follows the other two.
void StoreFilterAnswers(CViewFilter& filter, const CFilterAnswers& answers);

// The index of the first entry of `entries` that begins with `keyword` without regard to case,
// or -1: how the dialog finds a stored keyword in the application's keyword list.
int FindKeywordEntry(const QStringList& entries, const QString& keyword);

// The Filter command (60000): the dialog on a working copy of the list's user filter; on OK the
// user filter becomes that copy, the list is marked modified (the filter is part of its file) and
// the edited filter is switched on. Cancel changes nothing.
void OnFilter(CToDoDoc& list);
