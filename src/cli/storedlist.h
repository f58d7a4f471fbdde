#pragma once

#include "document/listreader.h"

#include <QString>

#include <memory>

class CToDoDoc;

// Reads the list file at `path`, exactly as stored, without taking its lock and without changing
// anything on disk. A file that cannot be read, or that the list reader refuses, is reported
// through the user interface (the refusal's message) and answers false. The log gets the lines of
// an open. Nothing read this way is written back, so `out.contentsBytes` stays empty.
bool LoadStoredList(const QString& path, CListFileData& out);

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
void FillListFromStored(CListFileData& stored, CToDoDoc& list, const QString& path);

// Opens the list at `path` into `list` for writing (its lock held until it is saved), or claims
// a new one there: a new list is created under its lock; one that appeared meanwhile is opened
// instead. A list that cannot be read, or that another program holds, is reported and answers
// false.
bool OpenListForWriting(CToDoDoc& list, const QString& path);

// An import writes a new list at `output`: an existing file only with `force` (reported
// otherwise).
bool MayWriteNewList(const QString& output, bool force);
