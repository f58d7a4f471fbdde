#include "document/export.h"

#include "app/diagnosticlog.h"
#include "app/savefile.h"
#include "app/todoapp.h"
#include "app/userinterface.h"
#include "document/icalendar.h"
#include "document/liststorage.h"
#include "document/tododoc.h"
#include "resources/stringtable.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

enum : unsigned {
    IDS_SAVE_AS_FILTER = 35102,
    IDS_SAVE_AS_ICALENDAR = 35108, // the entry of SAVE_ICALENDAR, after those of 35102
    IDS_DELIMITED_HEADER = 35116,
    IDS_FAILED_TO_OPEN = 61697,
    IDS_SAVE_FILTERED_ONLY = 62223,
};

bool IsExported(const CToDoItem& item) {
    return !item.IsDeleted() && !item.IsPseudo();
}

bool WriteExportFile(const QString& path, const QByteArray& bytes, CFileError& error) {
    if (CListStorage::IsHeldByAnyone(path)) {
        error = CFileError{CFileError::sharingViolation,
                           QStringLiteral("the file is a list open for writing")};
        return false;
    }
    // A terminal, a device such as /dev/null or a pipe is written to as it is; replacing it by a
    // regular file would destroy it. Any other file that is not a regular one is refused.
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        QFile device(path);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            device.write(bytes) != bytes.size()) {
            error = CFileError::FromErrno(errno ? errno : EIO);
            return false;
        }
        return true;
    }
    return ReplaceWholeFile(path, bytes, error);
}

// While it lives, the master list of a list holds only the items that its view list shows (in
// master-list order); unless committed, every item is back in its former place afterwards, with
// the current item and day as they were.
class CViewOnlyMasterList {
public:
    explicit CViewOnlyMasterList(CToDoDoc& list) : m_list(list) {
        m_current = list.GetCurrentItem();
        m_currentDay = list.GetCurrentDay();
        const std::vector<CToDoItem*>& shown = list.GetViewList().entries;
        const std::unordered_set<const CToDoItem*> inView(shown.begin(), shown.end());
        m_order.reserve(static_cast<size_t>(list.GetCount()));
        for (int i = 0; i < list.GetCount(); ++i)
            m_order.push_back(list.GetItem(i));
        for (int i = list.GetCount(); i-- > 0;)
            if (!inView.count(list.GetItem(i)))
                m_outside.push_back(list.TakeItemAt(i));
    }
    ~CViewOnlyMasterList() {
        if (!m_committed)
            Restore();
    }
    CViewOnlyMasterList(const CViewOnlyMasterList&) = delete;
    CViewOnlyMasterList& operator=(const CViewOnlyMasterList&) = delete;

    // The list keeps only the items of the view; the others are destroyed with this object.
    void Commit() { m_committed = true; }

private:
    void Restore() {
        std::unordered_map<const CToDoItem*, std::unique_ptr<CToDoItem>> owned;
        for (auto& item : m_outside)
            owned.emplace(item.get(), std::move(item));
        m_outside.clear();
        while (m_list.GetCount() > 0) {
            std::unique_ptr<CToDoItem> item = m_list.TakeItemAt(m_list.GetCount() - 1);
            owned.emplace(item.get(), std::move(item));
        }
        for (CToDoItem* item : m_order) {
            auto it = owned.find(item);
            if (it != owned.end()) {
                m_list.AppendStoredItem(std::move(it->second));
                owned.erase(it);
            }
        }
        // Items that came in meanwhile go in at their place.
        for (auto& [pointer, item] : owned)
            m_list.AddItem(std::move(item), false);
        if (m_current && m_list.IndexOf(m_current) >= 0)
            m_list.SetCurrentItem(m_current);
        m_list.SetCurrentDay(m_currentDay);
        m_committed = true;
    }

    CToDoDoc& m_list;
    std::vector<CToDoItem*> m_order;
    std::vector<std::unique_ptr<CToDoItem>> m_outside;
    CToDoItem* m_current = nullptr;
    CTimeStamp m_currentDay;
    bool m_committed = false;
};

} // namespace

namespace {

// The text or comma-separated export in UTF-8 pieces, one an item, the comma-separated header
// line given with the first item: so that the whole text is never held in 16-bit characters as
// well, nor, for a caller that writes the pieces as they come, whole at all. Answers the number
// of items.
int ExportTextPieces(const CToDoDoc& list, int saveType, const ExportSink& sink) {
    int count = 0;
    QString piece;
    QByteArray bytes;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CToDoItem& item = *list.GetItem(i);
        if (!IsExported(item))
            continue;
        if (count == 0 && saveType == SAVE_DELIMITED)
            sink(LoadString(IDS_DELIMITED_HEADER).toUtf8());
        // An item of a kind the text forms do not know (only a foreign file holds one) gives an
        // empty text: in the text file that leaves an empty line at its place.
        if (saveType == SAVE_TEXT) {
            item.GetText(piece);
            bytes = piece.toUtf8();
            bytes += "\r\n";
        } else {
            item.GetDelimitedLine(piece);
            bytes = piece.toUtf8();
        }
        sink(bytes);
        ++count;
    }
    return count;
}

bool IsTextForm(int saveType) {
    return saveType == SAVE_TEXT || saveType == SAVE_DELIMITED;
}

} // namespace

QByteArray BuildExport(const CToDoDoc& list, int saveType, int* itemCount) {
    if (itemCount)
        *itemCount = 0;
    if (saveType == SAVE_ICALENDAR)
        return BuildICalendar(list, itemCount);
    if (!IsTextForm(saveType))
        return QByteArray();
    QByteArray out;
    const int count =
        ExportTextPieces(list, saveType, [&out](const QByteArray& piece) { out += piece; });
    if (count == 0 && saveType == SAVE_DELIMITED)
        out = LoadString(IDS_DELIMITED_HEADER).toUtf8();
    if (itemCount)
        *itemCount = count;
    return out;
}

int WriteExportPieces(const CToDoDoc& list, int saveType, const ExportSink& sink) {
    if (IsTextForm(saveType))
        return ExportTextPieces(list, saveType, sink);
    int count = 0;
    const QByteArray whole = BuildExport(list, saveType, &count);
    if (count > 0)
        sink(whole);
    return count;
}

ExportResult ExportList(const CToDoDoc& list, const QString& path, int saveType) {
    int count = 0;
    const QByteArray bytes = BuildExport(list, saveType, &count);
    if (count == 0)
        return ExportResult::empty;
    CFileError error;
    if (!WriteExportFile(path, bytes, error)) {
        CToDoDoc::ReportFileException(path, error, true, IDS_FAILED_TO_OPEN);
        return ExportResult::failed;
    }
    return ExportResult::written;
}

QString ProposedSaveAsName(const QString& title) {
    QString name = title;
    const qsizetype filtered = name.indexOf(QStringLiteral(" [*]"));
    if (filtered >= 0)
        name.truncate(filtered);
    const QString forbidden = QStringLiteral(":*?\"<>|/\\");
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (forbidden.contains(name.at(i))) {
            name.truncate(i);
            break;
        }
    }
    return name + SaveTypeExtension(SAVE_LIST_FILE);
}

QString SaveAsFilter() {
    // 35102 holds the three types the Windows version offers, ending in "||"; the iCalendar
    // entry takes the place of its last bar.
    QString filter = LoadString(IDS_SAVE_AS_FILTER);
    if (filter.endsWith(QStringLiteral("||")))
        filter.chop(1);
    return filter + LoadString(IDS_SAVE_AS_ICALENDAR);
}

QString SaveTypeExtension(int saveType) {
    // The filter's entries are "description|pattern" pairs; the pattern of entry n is part 2n-1.
    const QStringList parts = SaveAsFilter().split(u'|');
    const qsizetype index = 2 * static_cast<qsizetype>(saveType) - 1;
    if (saveType < 1 || index >= parts.size())
        return QString();
    const QString& pattern = parts[index];
    const qsizetype dot = pattern.lastIndexOf(u'.');
    return dot < 0 ? QString() : pattern.mid(dot);
}

QString PathWithDefaultExtension(const QString& path, int saveType) {
    if (path.isEmpty())
        return path;
    const QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
    if (fileName.isEmpty() || fileName.contains(u'.'))
        return path;
    const QString extension = SaveTypeExtension(saveType);
    return path + (extension.isEmpty() ? SaveTypeExtension(SAVE_LIST_FILE) : extension);
}

void SaveListAs(CToDoDoc& list) {
    if (list.m_fSaving)
        return;
    bool filteredOnly = false;
    if (list.IsFiltered() &&
        ShowMessageId(IDS_SAVE_FILTERED_ONLY, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        list.OnFileSave(); // the whole list under its own path first
        filteredOnly = true;
    }
    list.m_fSaving = true;
    list.m_nSaveType = SAVE_LIST_FILE;
    QString path;
    if (list.AskSaveAsPath(path)) {
        std::optional<CViewOnlyMasterList> viewOnly;
        if (filteredOnly)
            viewOnly.emplace(list);
        if (list.DoSave(path)) {
            if (viewOnly)
                viewOnly->Commit();
        } else {
            WriteLog("Warning: File save-as failed.\n");
        }
    }
    list.m_nSaveType = SAVE_LIST_FILE;
    list.m_fSaving = false;
    if (filteredOnly)
        list.OnFilteredList();
}

void CToDoDoc::OnFileSaveAs() {
    SaveListAs(*this);
}

bool CToDoDoc::AskSaveAsPath(QString& path) {
    return CToDoApp::Instance() && TheApp().UserInterface().AskSaveAsPath(*this, path);
}
