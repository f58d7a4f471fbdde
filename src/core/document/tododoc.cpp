#include "document/tododoc.h"

#include "app/diagnosticlog.h"
#include "app/todoapp.h"
#include "app/userinterface.h"
#include "document/archive.h"
#include "document/compoundfile.h"
#include "document/export.h"
#include "document/listview.h"
#include "resources/stringtable.h"
#include "schedule/purge.h"
#include "schedule/scheduler.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <unordered_set>
#include <iterator>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The class of an item in the order of a day: ToDo Items, then Appointments and Applications
// together, then Reminders, then placeholders.
unsigned OrderClass(const CToDoItem& item) { return item.m_wType == ITEM_APPLICATION ? unsigned(ITEM_APPOINTMENT) : unsigned(item.m_wType); }

// Whether `item` goes before `entry` when the insertion walk reaches it.
bool GoesBefore(const CToDoItem& item, int32_t itemDay, const CToDoItem& entry) {
    const CTimeStamp entryNoon = entry.GetNoonDate();
    if (LocalDayKey(entryNoon) != itemDay)
        return item.GetNoonDate() < entryNoon;
    const unsigned c = OrderClass(item), ce = OrderClass(entry);
    if (ce != c)
        return ce > c;
    if (c == ITEM_TODO)
        return entry.m_wPriority < item.m_wPriority;
    if (c == ITEM_APPOINTMENT)
        return item.m_DueTime < entry.m_DueTime;
    return false;
}

} // namespace

CToDoDoc::CToDoDoc() = default;

uint32_t CToDoDoc::NewListId() {
    // Counted from a random start, so that the first lists of two running copies differ too.
    static uint32_t next = QRandomGenerator::system()->generate();
    return next++;
}

CToDoDoc::~CToDoDoc() {
    if (CToDoApp* app = CToDoApp::Instance())
        app->RemoveOpenList(this);
    m_ViewList.Clear();
    DeleteContents();
}

void CToDoDoc::ViewList::Clear() {
    entries.clear();
    placeholders.clear();
}

// ---- Master list and selection ----

size_t CToDoDoc::InsertPositionByWalk(const CToDoItem& item) const {
    const int32_t day = LocalDayKey(item.GetNoonDate());
    for (size_t i = 0; i < m_Items.size(); ++i)
        if (GoesBefore(item, day, *m_Items[i]))
            return i;
    return m_Items.size();
}

size_t CToDoDoc::InsertPositionBySearch(const CToDoItem& item) const {
    // In a sorted list the walk stops at the first entry the item goes before: an upper bound.
    const int32_t day = LocalDayKey(item.GetNoonDate());
    const auto it = std::upper_bound(m_Items.begin(), m_Items.end(), item,
                                     [day](const CToDoItem& i, const std::unique_ptr<CToDoItem>& e) { return GoesBefore(i, day, *e); });
    return static_cast<size_t>(it - m_Items.begin());
}

bool CToDoDoc::CheckOrder() const {
    for (size_t i = 1; i < m_Items.size(); ++i) {
        const CToDoItem& later = *m_Items[i];
        if (GoesBefore(later, LocalDayKey(later.GetNoonDate()), *m_Items[i - 1]))
            return false;
    }
    return true;
}

int CToDoDoc::AddItem(std::unique_ptr<CToDoItem> item, bool makeCurrent) {
    if (!m_fOrderKnown)
        m_fOrderKnown = CheckOrder();
    const size_t pos = m_fOrderKnown ? InsertPositionBySearch(*item) : InsertPositionByWalk(*item);
    CToDoItem* added = item.get();
    added->m_pDoc = this;
    m_Items.insert(m_Items.begin() + static_cast<std::ptrdiff_t>(pos), std::move(item));
    if (makeCurrent) {
        SetCurrentItem(added);
        ProcessTick(ID_TICK_NEWDAY, this);
        // The day processing moves the current day to today, and may carry an undated item on
        // as a copy: an item still held stays current on its own day.
        const int index = IndexOf(added);
        if (index >= 0)
            SetCurrentItem(added);
        return index;
    }
    return static_cast<int>(pos);
}

void CToDoDoc::AppendStoredItem(std::unique_ptr<CToDoItem> item) {
    item->m_pDoc = this;
    if (m_fOrderKnown && !m_Items.empty() && GoesBefore(*item, LocalDayKey(item->GetNoonDate()), *m_Items.back()))
        m_fOrderKnown = false;
    m_Items.push_back(std::move(item));
}

int CToDoDoc::IndexOf(const CToDoItem* item) const {
    for (size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

std::unique_ptr<CToDoItem> CToDoDoc::TakeItemAt(int index) {
    auto it = m_Items.begin() + index;
    std::unique_ptr<CToDoItem> item = std::move(*it);
    m_Items.erase(it);
    if (m_pCurrentItem == item.get()) {
        m_pCurrentItem = nullptr;
        m_fHasCurrent = false;
    }
    std::erase(m_ViewList.entries, item.get());
    return item;
}

void CToDoDoc::RemoveItemAt(int index) { TakeItemAt(index).reset(); }

std::vector<std::unique_ptr<CToDoItem>> CToDoDoc::TakeItemsIf(const std::function<bool(const CToDoItem&)>& pick) {
    std::vector<std::unique_ptr<CToDoItem>> taken;
    auto kept = m_Items.begin();
    for (auto it = m_Items.begin(); it != m_Items.end(); ++it) {
        if (pick(**it))
            taken.push_back(std::move(*it));
        else
            *kept++ = std::move(*it);
    }
    m_Items.erase(kept, m_Items.end());
    if (taken.empty())
        return taken;
    std::vector<const CToDoItem*> gone;
    gone.reserve(taken.size());
    for (const auto& item : taken)
        gone.push_back(item.get());
    std::sort(gone.begin(), gone.end());
    const auto isGone = [&gone](const CToDoItem* item) { return std::binary_search(gone.begin(), gone.end(), item); };
    if (isGone(m_pCurrentItem)) {
        m_pCurrentItem = nullptr;
        m_fHasCurrent = false;
    }
    std::erase_if(m_ViewList.entries, isGone);
    return taken;
}

void CToDoDoc::AddItems(std::vector<std::unique_ptr<CToDoItem>> items) {
    if (!m_fOrderKnown)
        m_fOrderKnown = CheckOrder();
    if (!m_fOrderKnown) {
        for (auto& item : items)
            AddItem(std::move(item), false);
        return;
    }
    // In a sorted list each insertion goes after the entries of equal rank: a stable merge with
    // the list's entries first, the new items in their order.
    const auto before = [](const std::unique_ptr<CToDoItem>& a, const std::unique_ptr<CToDoItem>& b) {
        return GoesBefore(*a, LocalDayKey(a->GetNoonDate()), *b);
    };
    for (auto& item : items)
        item->m_pDoc = this;
    std::stable_sort(items.begin(), items.end(), before);
    std::vector<std::unique_ptr<CToDoItem>> merged;
    merged.reserve(m_Items.size() + items.size());
    std::merge(std::make_move_iterator(m_Items.begin()), std::make_move_iterator(m_Items.end()),
               std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()), std::back_inserter(merged), before);
    m_Items = std::move(merged);
}

int CToDoDoc::RemoveItem(CToDoItem* item) {
    if (m_Items.empty())
        return -1;
    const int index = IndexOf(item);
    if (index < 0)
        return GetCount();
    RemoveItemAt(index);
    return index;
}

void CToDoDoc::DeleteContents() {
    m_ViewList.entries.clear();
    m_pCurrentItem = nullptr;
    m_fHasCurrent = false;
    m_Items.clear();
    m_fOrderKnown = true;
}

CTimeStamp CToDoDoc::UnusedCreationTime(CTimeStamp t) const {
    std::unordered_set<int32_t> taken;
    taken.reserve(m_Items.size());
    for (const auto& item : m_Items)
        taken.insert(item->m_CreationDateTime.GetTime());
    while (taken.count(t.GetTime()))
        t += CTimeInterval(1);
    return t;
}

void CToDoDoc::SetCurrentItem(CToDoItem* item) {
    m_pCurrentItem = item;
    m_fHasCurrent = item != nullptr;
    if (item)
        m_CurrentDay = item->GetNoonDate();
}

// ---- Filters and the view list ----

int CToDoDoc::ApplyFilter(ViewList& viewList, const CViewFilter* filter) {
    const CViewFilter& f = filter ? *filter : ActiveFilter();
    viewList.Clear();

    CTimeStamp lower = f.m_FromDate;
    const CTimeStamp upper = f.m_ToDate;
    const int32_t today = LocalDayKey(Today());
    const QString needle = f.m_szString.toUpper();
    bool todayPlaceholderMade = false;
    std::vector<char> inView(m_Items.size(), 0);
    int appended = 0;

    for (size_t i = 0; i < m_Items.size(); ++i) {
        CToDoItem& item = *m_Items[i];
        const CTimeStamp day = item.GetNoonDate();
        const CTimeStamp done = item.IsDone() ? item.m_DoneDate : CTimeStamp(0);
        const bool inRange = !item.IsPseudo() && ((lower <= day && day <= upper) || (lower <= done && done <= upper));

        if (!todayPlaceholderMade && LocalDayKey(day) == today) {
            todayPlaceholderMade = true;
            auto placeholder = std::make_unique<CToDoItem>();
            placeholder->m_wType = ITEM_PSEUDO;
            placeholder->m_DueDate = Today();
            placeholder->ClearStatus();
            viewList.entries.push_back(placeholder.get());
            viewList.placeholders.push_back(std::move(placeholder));
            ++appended;
            if (!f.m_fByString) {
                // Undone overdue items of earlier days, so that the tree can carry them under today.
                for (size_t j = 0; j < i; ++j) {
                    CToDoItem& earlier = *m_Items[j];
                    if (!inView[j] && !earlier.IsPseudo() && !earlier.IsDeleted() && earlier.IsOverdue() && !earlier.IsDone()) {
                        viewList.entries.push_back(&earlier);
                        inView[j] = 1;
                        ++appended;
                    }
                }
            }
        }
        if (!inRange)
            continue;
        if (f.m_fByString && !(item.m_szDescription + item.m_szDetails).toUpper().contains(needle))
            continue;
        if (f.m_fByKeywords) {
            const bool carries = std::any_of(f.m_Keywords.begin(), f.m_Keywords.end(), [&item](const QString& k) {
                return !k.isEmpty() && item.m_Keywords.contains(k, Qt::CaseSensitive);
            });
            if (!carries)
                continue;
        }
        viewList.entries.push_back(&item);
        inView[i] = 1;
        ++appended;
        lower = day;
    }
    return appended;
}

void CToDoDoc::RefreshView() {
    CViewFilter& active = ActiveFilter();
    if (m_CurrentDay < active.m_FromDate || m_CurrentDay > active.m_ToDate)
        m_CurrentDay = active.m_FromDate;

    const int32_t currentDay = LocalDayKey(m_CurrentDay);
    if (!HasCurrentItem()) {
        CToDoItem* last = nullptr;
        for (const auto& item : m_Items)
            if (!item->IsPseudo() && item->GetNoonDate() <= m_CurrentDay)
                last = item.get();
        if (last) {
            m_pCurrentItem = last;
            m_fHasCurrent = true;
        }
    }

    const int32_t today = LocalDayKey(Today());
    bool itemOnCurrentDay = false, itemOnToday = false;
    for (size_t i = m_Items.size(); i-- > 0;) {
        if (m_Items[i]->IsPseudo()) {
            TakeItemAt(static_cast<int>(i)).reset();
            continue;
        }
        const int32_t day = LocalDayKey(m_Items[i]->GetNoonDate());
        itemOnCurrentDay = itemOnCurrentDay || day == currentDay;
        itemOnToday = itemOnToday || day == today;
        m_Items[i]->m_pDoc = this;
    }
    const auto addPlaceholder = [this](CTimeStamp day) {
        auto placeholder = std::make_unique<CToDoItem>();
        placeholder->m_wType = ITEM_PSEUDO;
        placeholder->m_DueDate = day;
        placeholder->ClearStatus();
        AddItem(std::move(placeholder), false);
    };
    if (currentDay != today && !itemOnCurrentDay)
        addPlaceholder(m_CurrentDay);
    if (!itemOnToday)
        addPlaceholder(Today());

    ApplyFilter(m_ViewList, &active);
    if (m_pView)
        m_pView->FillTree(*this, active.m_FromDate - CTimeInterval(1, 0, 0, 0), active.m_ToDate, m_CurrentDay, GetCurrentItem());
}

void CToDoDoc::OnFilteredList() {
    m_fFiltered = !m_fFiltered;
    CViewFilter& active = ActiveFilter();
    if (active.m_fEntireDatabase && !m_Items.empty()) {
        active.m_FromDate = m_Items.front()->GetNoonDate();
        active.m_ToDate = m_Items.back()->GetNoonDate();
    }
    if (m_CurrentDay < active.m_FromDate || m_CurrentDay > active.m_ToDate)
        m_CurrentDay = active.m_FromDate;
    SetCurrentItem(nullptr);
    UpdateTitle();
    RefreshView();
    if (m_pView)
        m_pView->PostExpandAll();
}

void CToDoDoc::UpdateTitle() {
    if (m_strPathName.isEmpty())
        return;
    QString title = QFileInfo(m_strPathName).completeBaseName();
    if (title.isEmpty())
        return;
    if (m_fFiltered)
        title += QStringLiteral(" [*]");
    if (m_fReadOnly)
        title += QStringLiteral(" (Read Only)");
    m_strTitle = title;
}

// ---- The list file ----

namespace {

enum : unsigned {
    IDS_HEADER_STREAM = 35103,
    IDS_INCOMPATIBLE_BUILD = 35104,
    IDS_FAILED_TO_OPEN = 61697,
    IDS_FAILED_TO_SAVE = 61698,
    IDS_FILE_NOT_FOUND = 61729,
    IDS_DISK_FULL = 61730,
    IDS_READ_ACCESS = 61731,
    IDS_WRITE_ACCESS = 61732,
    IDS_LAST_OPEN_FILES = 32769,
};

QString FileNameOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? QStringLiteral("File") : name;
}

} // namespace

bool CToDoDoc::CanOpenForReading(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ReportFileException(path, CFileError::FromErrno(errno), false, IDS_FAILED_TO_OPEN);
        return false;
    }
    ::close(fd);
    return true;
}

void CToDoDoc::ReportFileException(const QString& path, const CFileError& error, bool writing, unsigned defaultId) {
    unsigned id = defaultId;
    switch (error.cause) {
    case CFileError::fileNotFound:
    case CFileError::badPath:
        id = IDS_FILE_NOT_FOUND;
        break;
    case CFileError::diskFull:
        id = IDS_DISK_FULL;
        break;
    case CFileError::accessDenied:
    case CFileError::sharingViolation:
    case CFileError::lockViolation:
        id = writing ? IDS_WRITE_ACCESS : IDS_READ_ACCESS;
        break;
    default:
        break;
    }
    // The texts for a cause name the file; the system's own texts do not, so they go to the log.
    QString text = LoadString(id);
    text.replace(QStringLiteral("%1"), path);
    text.truncate(255);
    WriteLog("ReportFileException: %s error '%s' for %s\n", writing ? "Write" : "Read",
             qUtf8Printable(error.description.isEmpty() ? text : error.description), qUtf8Printable(path));
    ShowMessage(text, MB_ICONEXCLAMATION);
}

QByteArray CToDoDoc::EncodeCurrentContents() const {
    std::vector<const CToDoItem*> items;
    items.reserve(m_Items.size());
    for (const auto& item : m_Items)
        items.push_back(item.get());
    return EncodeContents(m_Font, m_UserFilter, items);
}

QByteArray CToDoDoc::BuildFile(const QByteArray& contents) const {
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

bool CToDoDoc::ReadFile(const QString& path, CFileError& fileError, QString& reason) {
    QByteArray bytes;
    if (!m_Storage.Open(path, bytes, fileError)) {
        reason = fileError.description;
        return false;
    }
    m_fReadOnly = m_Storage.IsReadOnly();

    CCompoundFileStreams streams;
    const CompoundReadResult result = ReadCompoundFile(bytes, streams, &reason);
    if (result != CompoundReadResult::ok && result != CompoundReadResult::missingContents)
        return false;

    CListHeader header;
    switch (DecodeHeader(streams.header, header)) {
    case HeaderResult::badVersion: {
        QString text = LoadString(IDS_INCOMPATIBLE_BUILD);
        text.replace(QStringLiteral("%1"), FileNameOf(path));
        text.replace(QStringLiteral("%2"), QString::fromLatin1(header.AppVersionText()));
        ShowMessage(text, MB_ICONEXCLAMATION);
        reason = QStringLiteral("incompatible document version %1").arg(header.m_wDocVersion);
        return false;
    }
    case HeaderResult::damaged:
        reason = QStringLiteral("invalid header");
        return false;
    case HeaderResult::ok:
        break;
    }
    m_Header = header;
    WriteLog("ReadHeader: appVersion = %s, docVersion = %lu, enFileType = %u\n", header.AppVersionText().constData(),
             static_cast<unsigned long>(header.m_wDocVersion), 0u);

    if (result == CompoundReadResult::missingContents && m_fReadOnly) {
        reason = QStringLiteral("no contents stream, and the file is read-only");
        return false;
    }
    try {
        CListContents contents;
        CViewFilter filter;
        DecodeContents(streams.contents, header.m_wDocVersion, contents, filter);
        m_Font = contents.font;
        if (m_pView)
            m_pView->SetTreeFont(&m_Font);
        if (contents.hasFilter) {
            m_UserFilter.Reset();
            m_UserFilter.CopyFrom(filter);
        }
        for (auto& item : contents.items)
            AppendStoredItem(std::move(item));
    } catch (const CArchiveException& e) {
        reason = QString::fromLatin1(e.what());
        return false;
    }
    m_SavedContents = streams.contents;
    return true;
}

bool CToDoDoc::OnOpenDocument(const QString& path) {
    WriteLog("Attempting to open '%s'\n", qUtf8Printable(path));
    if (!CanOpenForReading(path))
        return false;
    DeleteContents();
    m_Storage.Release();
    m_fReadOnly = false;
    m_Header = CListHeader();
    m_Font = CListFont();
    m_UserFilter.Reset();
    SetModifiedFlag();

    CFileError fileError;
    QString reason;
    const bool read = ReadFile(path, fileError, reason);
    SetModifiedFlag(false);
    if (!read) {
        DeleteContents();
        m_Storage.Release();
        m_Header = CListHeader();
        m_Font = CListFont();
        m_UserFilter.Reset();
        m_SavedContents.clear();
        WriteLog("Failed to open '%s': %s\n", qUtf8Printable(path), qUtf8Printable(reason));
        if (fileError.cause != CFileError::none)
            ReportFileException(path, fileError, false, IDS_FAILED_TO_OPEN);
        else
            ShowMessageId(IDS_FAILED_TO_OPEN, MB_ICONEXCLAMATION);
        return false;
    }
    if (CToDoApp::Instance() && TheApp().m_bOpenReadOnly) {
        m_fReadOnly = true;
        m_fReadOnlyRequested = true;
        m_Storage.Release(); // read-only on request: leave the file to others
    }
    AfterOpening(path, true);
    return true;
}

bool CToDoDoc::Open(const QString& path) {
    if (!OnOpenDocument(path))
        return false;
    SetPathName(path, true);
    return true;
}

void CToDoDoc::AfterOpening(const QString& path, bool removeMarked) {
    m_CurrentDay = Today();
    QString title = QFileInfo(path).completeBaseName();
    if (!title.isEmpty()) {
        if (m_fReadOnly)
            title += QStringLiteral(" (Read Only)");
        m_strTitle = title;
    }
    for (size_t i = m_Items.size(); i-- > 0;)
        if (m_Items[i]->IsPseudo() || (removeMarked && m_Items[i]->IsDeleted()))
            TakeItemAt(static_cast<int>(i)).reset();

    const int32_t currentDay = LocalDayKey(m_CurrentDay);
    for (const auto& item : m_Items) {
        if (item->GetNoonDate() > m_CurrentDay && LocalDayKey(item->GetNoonDate()) != currentDay)
            break;
        if (item->IsPendingOn(m_CurrentDay)) {
            SetCurrentItem(item.get());
            break;
        }
    }
    SetModifiedFlag(m_Header.m_wDocVersion != kNewestDocVersion);
    if (!m_fReadOnly)
        Purge(*this, true);
    ProcessTick(ID_TICK_NEWDAY, this);
    RefreshView();
}

bool CToDoDoc::OnNewDocument() {
    DeleteContents();
    m_Storage.Release();
    m_Header = CListHeader();
    m_Font = CListFont();
    m_UserFilter.Reset();
    m_SavedContents.clear();
    if (CToDoApp::Instance() && !TheApp().m_strNewListTitle.isEmpty()) {
        m_strTitle = TheApp().m_strNewListTitle;
        AfterOpening(TheApp().m_strNewListTitle, true);
    }
    SetModifiedFlag();
    OnFileSave();
    return !IsModified();
}

bool CToDoDoc::OnSaveDocument(const QString& path) {
    if (m_nSaveType == 2 || m_nSaveType == 3) {
        // An export: the list keeps its own file, name and modified state, so this answers false.
        const int saveType = m_nSaveType;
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
            error = CFileError{CFileError::generic, QStringLiteral("cannot build the compound file")};
        ReportFileException(path, error, true, IDS_FAILED_TO_SAVE);
        return false;
    }
    m_Header.SetAppVersion(CToDoApp::VersionText());
    m_Header.m_wDocVersion = kNewestDocVersion;
    m_SavedContents = contents;
    return true;
}

bool CToDoDoc::DoSave(const QString& path) {
    QString target = path;
    const bool writable = !target.isEmpty() && (!QFileInfo::exists(target) || QFileInfo(target).isWritable());
    if (!writable) {
        target = m_strPathName;
        if (!CToDoApp::Instance() || !TheApp().UserInterface().AskSaveAsPath(*this, target))
            return false;
    }
    if (!OnSaveDocument(target))
        return false;
    SetModifiedFlag(false);
    SetPathName(target, true);
    return true;
}

void CToDoDoc::OnFileSave() {
    if (m_fSaving || m_fReadOnly)
        return;
    m_fSaving = true;
    DoSave(m_strPathName);
    m_fSaving = false;
}

bool CToDoDoc::SaveModified() {
    if (!IsModified() || m_fReadOnly)
        return true;
    const QFileInfo info(m_strPathName);
    const bool usable = !m_strPathName.isEmpty() && info.exists() && info.isReadable() && info.isWritable();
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
    ++app->m_nLastOpenDoc;
    if (path == app->m_strActiveDocPath)
        app->Settings().WriteInt(section, QStringLiteral("ActiveNum"), static_cast<int>(app->m_nLastOpenDoc));
    app->Settings().WriteString(section, QStringLiteral("Doc%1").arg(app->m_nLastOpenDoc),
                                readOnlyRequested ? path + QStringLiteral("{RO}") : path);
}

void CToDoDoc::SetPathName(const QString& path, bool addToRecentList) {
    if (!path.isEmpty())
        m_strPathName = path;
    if (m_strPathName.isEmpty())
        return;
    UpdateTitle();
    if (addToRecentList && CToDoApp::Instance())
        TheApp().UserInterface().AddToRecentFileList(m_strPathName);
}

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

bool CToDoDoc::ReadOnlyWarned() {
    if (!m_fReadOnly)
        return false;
    if (m_fReadOnlyWarned)
        return true;
    m_fReadOnlyWarned = true;
    return false;
}

void CToDoDoc::SetWindowPlacement(const QRect& normal, bool maximized, bool minimized) {
    m_Header.m_rcWindow[0] = normal.left();
    m_Header.m_rcWindow[1] = normal.top();
    m_Header.m_rcWindow[2] = normal.left() + normal.width();
    m_Header.m_rcWindow[3] = normal.top() + normal.height();
    m_Header.m_fMaximized = maximized;
    m_Header.m_fMinimized = minimized;
    WriteHeader();
}

QRect CToDoDoc::GetWindowPlacement(bool* maximized, bool* minimized) const {
    if (maximized)
        *maximized = m_Header.m_fMaximized != 0;
    if (minimized)
        *minimized = m_Header.m_fMinimized != 0;
    const int32_t* rc = m_Header.m_rcWindow;
    return QRect(rc[0], rc[1], rc[2] - rc[0], rc[3] - rc[1]);
}

void CToDoDoc::OnDatabaseDump() {
    {
        CWaitCursor wait;
        WriteLog("\n============== Database Dump ==============\n");
        WriteLog("Filename: %s\t\tNum Items: %u\n", qUtf8Printable(m_strPathName), static_cast<unsigned>(m_Items.size()));
        for (size_t i = 0; i < m_Items.size(); ++i) {
            WriteLog("============== Index: %u\n", static_cast<unsigned>(i));
            m_Items[i]->Dump();
        }
        WriteLog("============== End Dump ==============\n");
    }
    if (CToDoApp::Instance())
        TheApp().UserInterface().Beep();
}
