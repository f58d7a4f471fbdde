/*
 * Turns the bytes of a 1.0 list file into items of a list in two stages: the whole buffer is first
 * cut into plain records, then each record becomes a CToDoItem, so a bad record ends the reading
 * but the ones before it are still added. ImportVersion1 drives the sequence: read the file, add
 * the items, show either the count or the damage report, then call FinishImport. How the parse
 * ended travels as a Version1Read value from ParseVersion1 through AddVersion1Items to that choice
 * of message.
 */
#include "document/import1.h"

#include "app/todoapp.h"
#include "app/userinterface.h"
#include "document/archive.h"
#include "document/liststorage.h"
#include "document/listview.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "resources/stringtable.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

enum : unsigned {
    IDS_RECORDS_IMPORTED = 62211,
    IDS_FAILED_TO_OPEN = 61697,
};

constexpr qsizetype kFixedFields = 5; // day number, flags, priority
constexpr uint8_t kDoneFlag = 0x10;
constexpr uint16_t kHighestPriority = 4;
constexpr uint16_t kEpochDayNumber = 25568;

// Goes through uint8_t because plain char may be signed, and a byte such as 0xFF would then spread
// its sign over the high byte. The bytes 0x34 0x12 give 0x1234. The caller must have checked that
// two bytes are there.
uint16_t Le16(const char* p) {
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    return static_cast<uint16_t>(u[0] | (u[1] << 8));
}

// The text that starts at `from` inside [from, end) and ends with a zero byte; the position after
// that byte goes to `next`. False when the zero byte is missing.
bool ZeroTerminated(const QByteArray& bytes, qsizetype from, qsizetype end, QByteArray& text,
                    qsizetype& next) {
    // A record of exactly 5 bytes makes `from` equal to `end`. The test sends that empty range to
    // the failure path and keeps a negative length from becoming a huge size_t.
    const void* zero =
        from < end ? std::memchr(bytes.constData() + from, 0, static_cast<size_t>(end - from))
                   : nullptr;
    if (!zero)
        return false;
    const qsizetype at = static_cast<const char*>(zero) - bytes.constData();
    text = bytes.mid(from, at - from);
    next = at + 1;
    return true;
}

} // namespace

Version1Read ParseVersion1(const QByteArray& bytes, std::vector<CVersion1Record>& records) {
    qsizetype pos = 0;
    const qsizetype size = bytes.size();
    while (size - pos >= 2) {
        const qsizetype length = Le16(bytes.constData() + pos);
        const qsizetype begin = pos + 2;
        // Tested before the minimum length, so a record that is both too short and cut off counts
        // as truncated.
        if (size - begin < length)
            return Version1Read::truncated;
        const qsizetype end = begin + length;
        if (length < kFixedFields)
            return Version1Read::damaged;
        CVersion1Record record;
        record.day = Le16(bytes.constData() + begin);
        record.flags = static_cast<uint8_t>(bytes[begin + 2]);
        record.priority = Le16(bytes.constData() + begin + 3);
        qsizetype next = 0;
        if (!ZeroTerminated(bytes, begin + kFixedFields, end, record.description, next))
            return Version1Read::damaged;
        // `next` is start and result at once, which works because `from` is passed by value. For a
        // first record of length 8 with the texts "A" and "", the description's zero is at 8, the
        // notes start at 9 and `end` is 10.
        if (!ZeroTerminated(bytes, next, end, record.notes, next))
            return Version1Read::damaged;
        records.push_back(std::move(record));
        // Goes on from the declared end, not from `next`, so bytes after the notes' zero byte are
        // skipped.
        pos = end;
    }
    return Version1Read::complete;
}

CTimeStamp Version1Date(uint16_t day) {
    if (day == 0)
        return CTimeStamp(0);
    // Day 25569 becomes 1 and gives 172800 seconds. Day 25568 is not reduced, and 25569 * 86400 is
    // beyond the 32-bit limit, so it gives 0; the sum is 64-bit so that this test sees the true
    // value.
    const int64_t days = day > kEpochDayNumber ? day - kEpochDayNumber : day;
    const int64_t seconds = days * 86400 + 86400;
    if (seconds > std::numeric_limits<int32_t>::max())
        return CTimeStamp(0);
    return CTimeStamp(static_cast<int32_t>(seconds));
}

int AddVersion1Items(CToDoDoc& list, const QByteArray& bytes, Version1Read* result) {
    std::vector<CVersion1Record> records;
    const Version1Read read = ParseVersion1(bytes, records);
    if (result)
        *result = read;
    for (const CVersion1Record& record : records) {
        auto item = std::make_unique<CToDoItem>();
        item->m_wType = ITEM_TODO;
        item->ClearStatus();
        CTimeStamp date = Version1Date(record.day);
        // A zero here means either no day number or one out of range; both become undated items
        // due today.
        if (date == CTimeStamp(0)) {
            date = Today();
            item->SetUndated(1);
        }
        if (record.flags & kDoneFlag) {
            item->MarkDone();
            // Assigned after MarkDone so that the record's date is the one that stays. A done
            // record without a date counts as done today.
            item->m_DoneDate = date;
        }
        item->m_DueDate = date;
        item->m_wPriority = std::min(record.priority, kHighestPriority);
        item->m_szDescription = DecodeWindows1252(record.description);
        item->m_szDetails = DecodeWindows1252(record.notes);
        list.AddItem(std::move(item), false);
    }
    return static_cast<int>(records.size());
}

void ReportVersion1Damage(const QString& path, Version1Read read) {
    if (read == Version1Read::complete)
        return;
    const QString reason = read == Version1Read::truncated
                               ? QStringLiteral("the last record ends early")
                               : QStringLiteral("a damaged record");
    CToDoDoc::ReportFileException(path, CFileError{CFileError::generic, reason}, false,
                                  IDS_FAILED_TO_OPEN);
}

bool ReadImportFile(const QString& path, QByteArray& bytes) {
    CFileError error;
    if (ReadWholeFile(path, bytes, error))
        return true;
    CToDoDoc::ReportFileException(path, error, false, IDS_FAILED_TO_OPEN);
    return false;
}

bool ImportVersion1(CToDoDoc& list, const QString& path) {
    CWaitCursor wait;
    QByteArray bytes;
    if (!ReadImportFile(path, bytes))
        return false;
    Version1Read read = Version1Read::complete;
    const int count = AddVersion1Items(list, bytes, &read);
    switch (read) {
    case Version1Read::complete: {
        QString text = LoadString(IDS_RECORDS_IMPORTED);
        ShowMessage(
            text.replace(QStringLiteral("%1"), QString::number(static_cast<unsigned long>(count))),
            MB_ICONINFORMATION);
        break;
    }
    case Version1Read::truncated:
    case Version1Read::damaged:
        ReportVersion1Damage(path, read);
        break;
    }
    // Also runs after a truncated or damaged read, since the items before the bad record stay in
    // the list.
    FinishImport(list, path, count > 0);
    return true;
}

void FinishImport(CToDoDoc& list, const QString& path, bool received) {
    // Comes before SetModifiedFlag, so that setting up the list cannot undo the changed mark.
    list.AfterOpening(path, true);
    if (received) {
        // The list's own file does not hold the imported items yet.
        list.SetModifiedFlag();
        // A list without a view is only marked as changed; no save is posted for it.
        if (list.GetView())
            list.GetView()->PostSave();
    }
}

bool CToDoDoc::ImportVersion1(const QString& path) {
    // The leading :: is needed: inside the class the plain name finds this member, which hides the
    // free function.
    return ::ImportVersion1(*this, path);
}
