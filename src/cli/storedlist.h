#pragma once

#include "document/listfile.h"
#include "view/viewfilter.h"

#include <QString>

#include <memory>

class CToDoDoc;

// A list file exactly as the list reader decodes it: nothing purged, no placeholder removed, no
// day processing, the status words as read.
struct CStoredList {
    CListHeader header;
    CListContents contents; // contents.hasFilter: the file has a filter record
    CViewFilter filter;     // the filter record, when there is one
};

// Reads the list file at `path` without taking its lock and without changing anything on disk.
// A file that cannot be read, or that the reader refuses, is reported through the user
// interface (the refusal's message) and answers false. The log gets the lines of an open.
bool LoadStoredList(const QString& path, CStoredList& out);

// Whether `path` names a list file of the 1.0 version (by its extension, as the desktop program
// decides).
bool IsVersion1Path(const QString& path);

// The items of the 1.0 file at `path`, as the import builds them, added to `list` in master-list
// order without any processing after opening. Answers false when the file could not be read
// (reported); `complete` tells whether every record was read (a damaged record is reported and
// the records before it stay in the list).
bool LoadVersion1Items(const QString& path, CToDoDoc& list, bool& complete);

// Puts the decoded contents of `stored` into `list` in stored order (font, user filter and the
// items), giving it the path for its title and dump. The list is not bound to the file: it
// holds no lock and has nothing it could write back.
void FillListFromStored(CStoredList& stored, CToDoDoc& list, const QString& path);
