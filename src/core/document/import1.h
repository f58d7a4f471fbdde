#pragma once

#include "model/timestamp.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class CToDoDoc;

// The list files of the 1.0 version (.tdo): records until the end of the file, each a 2-byte
// length L and then L bytes: the day number (2), the flags (1), the priority (2), the description
// and the notes, each ending with a zero byte. Integers are little-endian; texts Windows-1252.

struct CVersion1Record {
    uint16_t day = 0;      // 0: no date
    uint8_t flags = 0;     // 0x10: done
    uint16_t priority = 0; // as stored
    QByteArray description;
    QByteArray notes;
};

enum class Version1Read {
    complete,  // every record read; a single byte left over counts as the end of the file
    truncated, // the last record's length runs past the end of the file
    damaged,   // a record shorter than its fixed fields, or a text without its zero byte
};

// Reads the records of `bytes` into `records`, stopping at the first record that is truncated or
// damaged (the records before it stay). Never reads past a record's declared length.
Version1Read ParseVersion1(const QByteArray& bytes, std::vector<CVersion1Record>& records);

// The due date of a day number: 0 for 0; otherwise, with F' = F - 25568 when F > 25568 and F
// otherwise, F'·86400 + 86400 seconds (a midnight in UTC). A day number whose moment lies beyond
// the range of time values gives 0 as well.
CTimeStamp Version1Date(uint16_t day);

// Adds an item for each record of `bytes` to `list` (ToDo Items; no date means due today and
// Undated; the done flag marks the item done on its date; priorities above 4 count as 4), up to
// the first bad record. Answers the number of items added; `result` says how the reading ended.
int AddVersion1Items(CToDoDoc& list, const QByteArray& bytes, Version1Read* result = nullptr);

// The file-error report for a 1.0 file whose reading stopped at a damaged record (nothing for a
// complete read).
void ReportVersion1Damage(const QString& path, Version1Read read);

// The whole file an import reads; false (reported through the file-error report, 61697) when
// it cannot be read.
bool ReadImportFile(const QString& path, QByteArray& bytes);

// The end of an import into the fresh list `list` from the file at `path`: the list set up as
// after an open (its title the file's name) and, when it received items, marked changed with a
// save posted, so that they are saved with the list.
void FinishImport(CToDoDoc& list, const QString& path, bool received);

// Reads the 1.0 list file at `path` into `list` (a fresh list). At the end of the file shows
// message 62211 with the number of records imported; a file that cannot be read, or a truncated
// or damaged record, goes through the file-error report (61697), the items read before it
// staying in the list. Then the list is set up as after an open, its title the 1.0 file's name,
// and marked changed when it received items, so that they are saved with the list. Answers false
// only when the file could not be read at all (nothing happened to the list then).
bool ImportVersion1(CToDoDoc& list, const QString& path);
