/*
 * Gets list files into memory for the command line by three routes: decoded as stored without a
 * lock, imported from the 1.0 format, or opened for writing under a lock. The two lock-free routes
 * take the whole file as bytes before parsing, so an unreadable file and a refused or damaged one
 * are reported differently. What LoadStoredList decodes goes through FillListFromStored when a
 * CToDoDoc is needed.
 */
#include "storedlist.h"

#include "app/diagnosticlog.h"
#include "app/userinterface.h"
#include "cliui.h"
#include "document/import1.h"
#include "document/liststorage.h"
#include "document/tododoc.h"

#include <QFileInfo>

namespace {

enum : unsigned { IDS_FAILED_TO_OPEN = 61697 };

} // namespace

bool LoadStoredList(const QString& path, CListFileData& out) {
    WriteLog("Attempting to open '%s'\n", qUtf8Printable(path));
    QByteArray bytes;
    CFileError fileError;
    if (!ReadWholeFile(path, bytes, fileError, kMaxListFileSize, ListFileSignature())) {
        CToDoDoc::ReportFileException(path, fileError, false, IDS_FAILED_TO_OPEN);
        return false;
    }
    CListReadError error;
    if (ReadListFile(path, std::move(bytes), out, error, false))
        return true;
    // One line: the reader's message, with the reason for a load error.
    WriteLog("Failed to open '%s': %s\n", qUtf8Printable(path), qUtf8Printable(error.reason));
    // A version refusal is shown as the message alone; other refusals get the file name and cause
    // appended, as in "message (work.lst: reason)".
    QString text = error.message;
    if (error.kind != CListReadError::incompatibleVersion)
        text += QStringLiteral(" (") + QFileInfo(path).fileName() + QStringLiteral(": ") +
                error.reason + u')';
    ShowMessage(text, MB_ICONEXCLAMATION);
    return false;
}

// Just the last extension counts, in upper or lower case: "old.TDO" matches, "old.tdo.bak" does
// not.
bool IsVersion1Path(const QString& path) {
    return QFileInfo(path).suffix().compare(QStringLiteral("tdo"), Qt::CaseInsensitive) == 0;
}

bool LoadVersion1Items(const QString& path, CToDoDoc& list, bool& complete) {
    complete = false;
    WriteLog("Attempting to open '%s'\n", qUtf8Printable(path));
    QByteArray bytes;
    CFileError fileError;
    if (!ReadWholeFile(path, bytes, fileError)) {
        CToDoDoc::ReportFileException(path, fileError, false, IDS_FAILED_TO_OPEN);
        return false;
    }
    Version1Read read = Version1Read::complete;
    AddVersion1Items(list, bytes, &read);
    switch (read) {
    case Version1Read::complete:
        complete = true;
        break;
    case Version1Read::truncated:
    case Version1Read::damaged:
        ReportVersion1Damage(path, read);
        break;
    }
    // Damage still answers true, since the file itself was read; a caller must also look at
    // `complete` to notice a partial import.
    return true;
}

void FillListFromStored(CListFileData& stored, CToDoDoc& list, const QString& path) {
    list.TakeFileContents(stored);
    stored.contentsBytes = QByteArray(); // nothing is written back: the stored bytes can go
    list.SetPathName(QFileInfo(path).absoluteFilePath(), false);
}

bool OpenListForWriting(CToDoDoc& list, const QString& path) {
    constexpr unsigned IDS_WRITE_ACCESS =
        61732; // "Unable to write to %1, it is read-only or opened by someone else."
    if (!QFileInfo::exists(path) && !list.ClaimNewFile(path)) {
        CToDoDoc::ReportFileException(path, list.WriteLockError(), true, IDS_WRITE_ACCESS);
        return false;
    }
    // Asked afresh, because the file may exist by now even if the first check missed it; it is
    // then opened like one that was there all along.
    if (QFileInfo::exists(path)) {
        if (!list.OnOpenDocument(path))
            return false;
        // An open can succeed and still leave the list read-only, which is a failure for a caller
        // that means to save.
        if (list.IsReadOnly()) {
            if (!list.IsReadOnlyByFault()) // a fault was reported by the open
                CToDoDoc::ReportFileException(path, list.WriteLockError(), true,
                                              IDS_WRITE_ACCESS);
            return false;
        }
    }
    list.SetPathName(path, false);
    return true;
}

bool MayWriteNewList(const QString& output, bool force) {
    if (QFileInfo::exists(output) && !force) {
        PrintError(QStringLiteral("%1 exists; add --force to replace it").arg(output));
        return false;
    }
    return true;
}
