// The list document's file: opening, reading, saving and recording it for the next start.
#include "document/tododoc.h"

#include "app/diagnosticlog.h"
#include "app/todoapp.h"
#include "app/userinterface.h"
#include "document/archive.h"
#include "document/compoundfile.h"
#include "document/export.h"
#include "document/listreader.h"
#include "document/listview.h"
#include "resources/stringtable.h"
#include "schedule/purge.h"
#include "schedule/scheduler.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// String table ids of the texts for a failed file operation, except the last, whose text names the
// settings section that RecordForNextStart writes to.
enum : unsigned {
    IDS_HEADER_STREAM = 35103,
    IDS_FAILED_TO_OPEN = 61697,
    IDS_FAILED_TO_SAVE = 61698,
    IDS_FILE_NOT_FOUND = 61729,
    IDS_DISK_FULL = 61730,
    IDS_READ_ACCESS = 61731,
    IDS_WRITE_ACCESS = 61732,
    IDS_LAST_OPEN_FILES = 32769,
};

} // namespace

// OnOpenDocument probes with this before it clears anything, so a path refused here leaves the
// items already held as they are.
bool CToDoDoc::CanOpenForReading(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd =
        ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); // a FIFO never blocks
    if (fd < 0) {
        ReportFileException(path, CFileError::FromErrno(errno), false, IDS_FAILED_TO_OPEN);
        return false;
    }
    ::close(fd);
    return true;
}

// The cause picks the text; a cause without a case of its own falls back to `defaultId`. A full
// disk during a save thus shows the disk-full text and not IDS_FAILED_TO_SAVE.
void CToDoDoc::ReportFileException(const QString& path, const CFileError& error, bool writing,
                                   unsigned defaultId) {
    unsigned id = defaultId;
    QString text;
    switch (error.cause) {
    case CFileError::fileNotFound:
    case CFileError::badPath:
        id = IDS_FILE_NOT_FOUND;
        break;
    case CFileError::diskFull:
        id = IDS_DISK_FULL;
        break;
    case CFileError::accessDenied:
        // Nobody holds a file open against reading here: a refused read is a matter of rights.
        if (!writing)
            text = QStringLiteral("Unable to read from %1, you have no permission to read it.");
        id = writing ? IDS_WRITE_ACCESS : IDS_READ_ACCESS;
        break;
    case CFileError::sharingViolation:
    case CFileError::lockViolation:
        id = writing ? IDS_WRITE_ACCESS : IDS_READ_ACCESS;
        break;
    default:
        break;
    }
    // The texts for a cause name the file; the system's own texts do not, so they go to the log.
    if (text.isEmpty())
        text = LoadString(id);
    text.replace(QStringLiteral("%1"), path);
    // Cut after the path is put in, so a very long path can cost the end of the message. The log
    // line gets the path in full.
    text.truncate(255);
    WriteLog("ReportFileException: %s error '%s' for %s\n", writing ? "Write" : "Read",
             qUtf8Printable(error.description.isEmpty() ? text : error.description),
             qUtf8Printable(path));
    ShowMessage(text, MB_ICONEXCLAMATION);
}

// The pointers only borrow the items, in master list order. The user filter is written whether or
// not it is the active one.
QByteArray CToDoDoc::EncodeCurrentContents() const {
    std::vector<const CToDoItem*> items;
    items.reserve(m_Items.size());
    for (const auto& item : m_Items)
        items.push_back(item.get());
    return EncodeContents(m_Font, m_UserFilter, items);
}

QByteArray CToDoDoc::BuildFile(const QByteArray& contents) const {
    // The new version goes on a copy: m_Header must keep describing the file on disk until a write
    // has succeeded, and the callers update it then.
    CListHeader header = m_Header;
    header.SetAppVersion(CToDoApp::VersionText());
    header.m_wDocVersion = kNewestDocVersion;
    CCompoundFileStreams streams{EncodeHeader(header), contents};
    QByteArray file;
    QString error;
    if (!WriteCompoundFile(streams, file, &error))
        WriteLog("Cannot build the list file: %s\n", qUtf8Printable(error));
    return file;
}

// Fails in two ways that OnOpenDocument tells apart: a file that cannot be opened sets
// `fileError`, while contents that cannot be accepted give only `reason`. Storage and header may
// already be taken when it fails, so the caller has to clear the list again.
bool CToDoDoc::ReadFile(const QString& path, CFileError& fileError, QString& reason) {
    QByteArray bytes;
    if (!m_Storage.Open(path, bytes, fileError)) {
        reason = fileError.description;
        return false;
    }
    m_fReadOnly = m_Storage.IsReadOnly();

    CListFileData data;
    CListReadError error;
    if (!ReadListFile(path, std::move(bytes), data, error)) {
        reason = error.reason;
        // An incompatible version is named before the load-error report.
        if (error.kind == CListReadError::incompatibleVersion)
            ShowMessage(error.message, MB_ICONEXCLAMATION);
        return false;
    }
    m_Header = data.header;
    // A missing contents stream is refused only for a read-only list; a writable one goes on with
    // what the reader supplied.
    if (data.contentsMissing && m_fReadOnly) {
        reason = QStringLiteral("no contents stream, and the file is read-only");
        return false;
    }
    TakeFileContents(data);
    // Kept as last read or saved, so that WriteHeader can rewrite the file without writing item
    // changes that are not saved yet.
    m_SavedContents = std::move(data.contentsBytes);
    return true;
}

// Appends without clearing, so a list that is to hold only the file's items must be emptied first.
// A file without a filter record leaves the user filter as it stands.
void CToDoDoc::TakeFileContents(CListFileData& data) {
    m_Font = data.contents.font;
    if (m_pView)
        m_pView->SetTreeFont(&m_Font);
    if (data.contents.hasFilter) {
        m_UserFilter.Reset();
        m_UserFilter.CopyFrom(data.filter);
    }
    AppendStoredItems(data.contents.items);
    std::vector<std::unique_ptr<CToDoItem>>().swap(data.contents.items); // its memory too
}

// Runs before a read and again after a failed one. Path, title, read-only state and modified flag
// are not touched; the callers set those.
void CToDoDoc::ClearFileContents() {
    DeleteContents();
    m_Storage.Release();
    m_Header = CListHeader();
    m_Font = CListFont();
    m_UserFilter.Reset();
    m_SavedContents.clear();
}

bool CToDoDoc::OnOpenDocument(const QString& path) {
    WriteLog("Attempting to open '%s'\n", qUtf8Printable(path));
    if (!CanOpenForReading(path))
        return false;
    ClearFileContents();
    m_fReadOnly = false;
    SetModifiedFlag();

    CFileError fileError;
    QString reason;
    const bool read = ReadFile(path, fileError, reason);
    // Provisional: after a successful read, AfterOpening sets the flag anew from the file's
    // version.
    SetModifiedFlag(false);
    if (!read) {
        ClearFileContents();
        WriteLog("Failed to open '%s': %s\n", qUtf8Printable(path), qUtf8Printable(reason));
        if (fileError.cause != CFileError::none)
            ReportFileException(path, fileError, false, IDS_FAILED_TO_OPEN);
        else
            ShowMessageId(IDS_FAILED_TO_OPEN, MB_ICONEXCLAMATION);
        return false;
    }
    if (IsReadOnlyByFault())
        ReportFileException(path, m_Storage.LockError(), true, IDS_WRITE_ACCESS);
    if (CToDoApp::Instance() && TheApp().m_bOpenReadOnly) {
        // Must be set before AfterOpening, which takes the title's suffix from it and skips the
        // purge for a read-only list.
        m_fReadOnly = true;
        m_fReadOnlyRequested = true;
        m_Storage.Release(); // read-only on request: leave the file to others
    }
    AfterOpening(path, true);
    return true;
}

bool CToDoDoc::IsReadOnlyByFault() const {
    // The application's flag is tested as well because OnOpenDocument asks before it sets
    // m_fReadOnlyRequested.
    if (!m_fReadOnly || m_fReadOnlyRequested || (CToDoApp::Instance() && TheApp().m_bOpenReadOnly))
        return false;
    // Another program's lock and a write-protected file count as ordinary. A full disk, for
    // example, reaches the default case and is reported by the open.
    switch (m_Storage.LockError().cause) {
    case CFileError::none:
    case CFileError::sharingViolation:
    case CFileError::accessDenied:
        return false;
    default:
        return true;
    }
}

bool CToDoDoc::Open(const QString& path) {
    if (!OnOpenDocument(path))
        return false;
    // Only a successful open takes the path; after a failed one the former path name stays.
    SetPathName(path, true);
    return true;
}

void CToDoDoc::AfterOpening(const QString& path, bool removeMarked) {
    m_CurrentDay = Today();
    // Only the last extension goes: "a.b.txt" gives "a.b".
    QString title = QFileInfo(path).completeBaseName();
    if (!title.isEmpty()) {
        if (m_fReadOnly)
            title += QStringLiteral(" (Read Only)");
        m_strTitle = title;
    }
    // Runs backwards so that a removal shifts only places already visited. An empty list ends the
    // loop at once, before the unsigned index could wrap.
    for (size_t i = m_Items.size(); i-- > 0;)
        if (m_Items[i]->IsPseudo() || (removeMarked && m_Items[i]->IsDeleted()))
            TakeItemAt(static_cast<int>(i)).reset();

    const int32_t currentDay = LocalDayKey(m_CurrentDay);
    for (const auto& item : m_Items) {
        // The date order lets the search stop at the first item of a later day. The day key is
        // compared too, so that an item of today whose noon lies after m_CurrentDay does not end
        // it. The first pending item becomes current, even one from an earlier day.
        if (item->GetNoonDate() > m_CurrentDay && LocalDayKey(item->GetNoonDate()) != currentDay)
            break;
        if (item->IsPendingOn(m_CurrentDay)) {
            SetCurrentItem(item.get());
            break;
        }
    }
    // A list in an older format counts as changed, so SaveModified rewrites it in the newest one
    // unless it is read-only. Set ahead of the purge and the day processing, because setting it
    // later would overwrite a change they flag.
    SetModifiedFlag(m_Header.m_wDocVersion != kNewestDocVersion);
    {
        // The purge and the day and minute processing each refresh the list; the window has not
        // shown it yet, so its tree is built once, at the end.
        const ViewHold hold(*this);
        if (!m_fReadOnly)
            Purge(*this, true);
        ProcessTick(ID_TICK_NEWDAY, this);
    }
    // Must come after the hold has ended; inside the block it would leave the view list and the
    // tree as they were.
    RefreshView();
}

bool CToDoDoc::OnNewDocument() {
    ClearFileContents();
    if (CToDoApp::Instance() && !TheApp().m_strNewListTitle.isEmpty()) {
        m_strTitle = TheApp().m_strNewListTitle;
        AfterOpening(TheApp().m_strNewListTitle, true);
    }
    // Has to follow AfterOpening, which resets the flag. DoSave clears it only on success, so the
    // flag afterwards tells whether the list was saved.
    SetModifiedFlag();
    OnFileSave();
    return !IsModified();
}

bool CToDoDoc::OnSaveDocument(const QString& path) {
    if (m_nSaveType >= SAVE_TEXT && m_nSaveType <= SAVE_ICALENDAR) {
        // An export: the list keeps its own file, name and modified state, so this answers false.
        const int saveType = m_nSaveType;
        // Reset before the export, so that the next save writes the list file again. The false
        // answer makes DoSave skip the path, the flag and the saved handler.
        m_nSaveType = 1;
        ExportList(*this, path, saveType);
        return false;
    }
    m_nSaveType = 1;
    const QByteArray contents = EncodeCurrentContents();
    const QByteArray file = BuildFile(contents);
    CFileError error;
    if (file.isEmpty() || !m_Storage.Write(path, file, error)) {
        if (file.isEmpty())
            error =
                CFileError{CFileError::generic, QStringLiteral("cannot build the compound file")};
        ReportFileException(path, error, true, IDS_FAILED_TO_SAVE);
        return false;
    }
    // Only now does the file carry this version, so the header and the saved contents in memory
    // follow the write.
    m_Header.SetAppVersion(CToDoApp::VersionText());
    m_Header.m_wDocVersion = kNewestDocVersion;
    m_SavedContents = contents;
    return true;
}

bool CToDoDoc::DoSave(const QString& path) {
    QString target = path;
    if (target.isEmpty()) {
        // Hands the present path to the dialog, which replaces it with the chosen one.
        target = m_strPathName;
        if (!AskSaveAsPath(target))
            return false;
    }
    if (!OnSaveDocument(target))
        return false;
    SetModifiedFlag(false);
    SetPathName(target, true);
    // Called last, so the handler finds the flag cleared and the new path in place.
    if (m_onSaved)
        m_onSaved();
    return true;
}

void CToDoDoc::OnFileSave() {
    // m_fSaving turns away a second save that arrives while DoSave is still running, for instance
    // with its dialog open.
    if (m_fSaving || m_fReadOnly)
        return;
    m_fSaving = true;
    // A list whose file cannot be written (or that has none yet) is saved under a new name.
    const bool writable = !m_strPathName.isEmpty() && (!QFileInfo::exists(m_strPathName) ||
                                                       QFileInfo(m_strPathName).isWritable());
    DoSave(writable ? m_strPathName : QString());
    m_fSaving = false;
}

bool CToDoDoc::SaveModified() {
    // A read-only list answers true, so it can close although its changes are not written.
    if (!IsModified() || m_fReadOnly)
        return true;
    const QFileInfo info(m_strPathName);
    // Stricter than OnFileSave: a file that has vanished is not recreated at its old path, the
    // person is asked for a new one. Cancelling answers false and keeps the list open.
    const bool usable =
        !m_strPathName.isEmpty() && info.exists() && info.isReadable() && info.isWritable();
    return DoSave(usable ? m_strPathName : QString());
}

void CToDoDoc::OnCloseDocument() {
    const QString path = m_strPathName;
    const bool readOnlyRequested = m_fReadOnlyRequested;
    m_Storage.Release();
    RecordForNextStart(path, readOnlyRequested);
}

void CToDoDoc::RecordForNextStart(const QString& path, bool readOnlyRequested) const {
    CToDoApp* app = CToDoApp::Instance();
    if (!app || !app->m_bRecordOpenLists || path.isEmpty())
        return;
    const QString section = LoadString(IDS_LAST_OPEN_FILES);
    // Counted up before use: from 0, the first list closed becomes "Doc1", and "ActiveNum" is 1 if
    // it was the active one. A list without a path uses no number.
    ++app->m_nLastOpenDoc;
    if (path == app->m_strActiveDocPath)
        app->Settings().WriteInt(section, QStringLiteral("ActiveNum"),
                                 static_cast<int>(app->m_nLastOpenDoc));
    app->Settings().WriteString(section, QStringLiteral("Doc%1").arg(app->m_nLastOpenDoc),
                                readOnlyRequested ? path + QStringLiteral("{RO}") : path);
}

void CToDoDoc::SetPathName(const QString& path, bool addToRecentList) {
    // An empty path keeps the present name and merely renews the title and the recent-file entry.
    if (!path.isEmpty())
        m_strPathName = path;
    if (m_strPathName.isEmpty())
        return;
    UpdateTitle();
    if (addToRecentList && CToDoApp::Instance())
        TheApp().UserInterface().AddToRecentFileList(m_strPathName);
}

// Rewrites the whole file around the contents last saved, so unsaved item changes stay unsaved and
// the modified flag stays as it is. Null contents mean that there is nothing to write around the
// header. A failed write is answered, not reported.
bool CToDoDoc::WriteHeader() {
    if (m_strPathName.isEmpty() || m_fReadOnly || m_SavedContents.isNull())
        return false;
    CFileError error;
    if (!m_Storage.Write(m_strPathName, BuildFile(m_SavedContents), error))
        return false;
    m_Header.SetAppVersion(CToDoApp::VersionText());
    m_Header.m_wDocVersion = kNewestDocVersion;
    return true;
}

// For a read-only list the first call answers false and notes it, later calls answer true. False
// therefore also comes from a writable list, and callers must tell the two apart themselves.
bool CToDoDoc::ReadOnlyWarned() {
    if (!m_fReadOnly)
        return false;
    if (m_fReadOnlyWarned)
        return true;
    m_fReadOnlyWarned = true;
    return false;
}
