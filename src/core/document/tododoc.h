#pragma once

#include "document/listfile.h"
#include "document/listfont.h"
#include "document/liststorage.h"
#include "model/timestamp.h"
#include "model/todoitem.h"
#include "view/viewfilter.h"

#include <QRect>

#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct CListFileData;
class CListView;

// One open to-do list: its items in date order (the master list), the current item and day,
// its two filters and the view list that its window shows.
class CToDoDoc {
public:
    CToDoDoc();
    virtual ~CToDoDoc();
    CToDoDoc(const CToDoDoc&) = delete;
    CToDoDoc& operator=(const CToDoDoc&) = delete;

    // ---- Master list and selection ----

    // Inserts `item` at its place in the order (day; ToDo Items by falling priority, then
    // Appointments and Applications by time, then Reminders, then placeholders; ties in order of
    // insertion), makes this list its owner and answers its index. With `makeCurrent` the item
    // becomes the current item and the day processing of this list runs; the answer is then the
    // item's index afterwards, or -1 when that processing carried it on as a copy.
    int AddItem(std::unique_ptr<CToDoItem> item, bool makeCurrent);
    // Destroys `item` and removes it: answers its former index, the count when the list does not
    // hold it (nothing is destroyed then), or -1 when the list is empty.
    int RemoveItem(CToDoItem* item);
    // Destroys and removes the item at `index` (0 <= index < GetCount()).
    void RemoveItemAt(int index);
    // Removes the item at `index` and hands it over, without destroying it.
    std::unique_ptr<CToDoItem> TakeItemAt(int index);
    // Takes every item for which `pick` holds out of the list in one pass, the others keeping
    // their order, and hands them over in list order without destroying them.
    std::vector<std::unique_ptr<CToDoItem>>
    TakeItemsIf(const std::function<bool(const CToDoItem&)>& pick);
    // Adds `items` as AddItem(item, false) for each in turn would, in one merge.
    void AddItems(std::vector<std::unique_ptr<CToDoItem>> items);
    // Appends in stored order, without sorting (the list file's reader).
    void AppendStoredItem(std::unique_ptr<CToDoItem> item);
    // Appends `items` in turn as AppendStoredItem does (leaving their places empty).
    void AppendStoredItems(std::vector<std::unique_ptr<CToDoItem>>& items);
    // Takes what a list file holds: its font, its filter record (when it has one) and its items
    // in stored order, appended.
    void TakeFileContents(CListFileData& data);
    // Destroys every item.
    void DeleteContents();

    int GetCount() const { return static_cast<int>(m_Items.size()); }
    CToDoItem* GetItem(int index) const { return m_Items[static_cast<size_t>(index)].get(); }
    int IndexOf(const CToDoItem* item) const; // -1 when not held

    // Code that changes an item's day, kind, priority or time in place calls this, so that the
    // next insertion does not rely on the order being intact.
    void InvalidateOrder() { m_fOrderKnown = false; }
    // Whether the master list is in its order now (checked item by item, whatever is known).
    bool IsInOrder() const { return CheckOrder(); }

    // The first second at or after `t` that no item of the list has as its creation time. The
    // creation time is the chain key: a new item must not join another item's chain because
    // both were made within one second.
    CTimeStamp UnusedCreationTime(CTimeStamp t) const;

    void SetCurrentItem(CToDoItem* item);
    // The current item in the sense of every command: the flag is set and the item exists.
    CToDoItem* GetCurrentItem() const { return m_fHasCurrent ? m_pCurrentItem : nullptr; }
    bool HasCurrentItem() const { return GetCurrentItem() != nullptr; }
    CTimeStamp GetCurrentDay() const { return m_CurrentDay; }
    void SetCurrentDay(CTimeStamp day) { m_CurrentDay = day; }

    // ---- Filters and the view list ----

    CViewFilter& DefaultFilter() { return m_DefaultFilter; }
    CViewFilter& UserFilter() { return m_UserFilter; }
    CViewFilter& ActiveFilter() { return m_fFiltered ? m_UserFilter : m_DefaultFilter; }
    bool IsFiltered() const { return m_fFiltered; }
    // Makes the default filter active without rebuilding anything (the Filter command switches
    // the edited user filter on right after).
    void SetUnfiltered() { m_fFiltered = false; }

    // Rebuilds `viewList` from the master list by `filter` (the active one when null); answers
    // the number of entries appended. Day placeholders in `viewList` are owned by it.
    struct ViewList;
    int ApplyFilter(ViewList& viewList, const CViewFilter* filter = nullptr);
    // Brings the view list and the window's tree up to date after any change. While the view
    // is held (HoldView), only the master list is brought up to date (its placeholders, the
    // current item); the view list and the tree are rebuilt by the first refresh after the hold.
    void RefreshView();
    // Holds back the rebuild of the view list and the tree for as long as it lives: the steps
    // of an open refresh the list several times, and only the last rebuild is ever seen.
    class ViewHold {
    public:
        explicit ViewHold(CToDoDoc& list) : m_list(list) { ++m_list.m_nViewHolds; }
        ~ViewHold() { --m_list.m_nViewHolds; }
        ViewHold(const ViewHold&) = delete;
        ViewHold& operator=(const ViewHold&) = delete;

    private:
        CToDoDoc& m_list;
    };
    // The Filtered List command: switches between the default and the user filter.
    void OnFilteredList();

    // The entries the window shows, in tree order. Entries are either items of the master list
    // or placeholders made for today (owned here).
    struct ViewList {
        std::vector<CToDoItem*> entries;
        std::vector<std::unique_ptr<CToDoItem>> placeholders;
        void Clear();
    };
    const ViewList& GetViewList() const { return m_ViewList; }

    // The print list: the entries that Print and Print Preview print, built with the active
    // filter as the view list is; answers their number. It lives until ClearPrintList, at the
    // end of the job, which also destroys its placeholders.
    int BuildPrintList() { return ApplyFilter(m_PrintList); }
    const ViewList& GetPrintList() const { return m_PrintList; }
    void ClearPrintList() { m_PrintList.Clear(); }

    // ---- The list file ----

    // A new list, saved under a name at once (Save As asks for it); false when the person
    // cancelled or the save failed.
    bool OnNewDocument();
    // Reads the list file at `path`; on failure reports it, leaves the list empty and answers
    // false. The file is never changed by a refused open.
    bool OnOpenDocument(const QString& path);
    // OnOpenDocument, then SetPathName: how the program opens a list.
    bool Open(const QString& path);
    // Writes the list file at `path` (the whole file, atomically). False on failure, reported.
    bool OnSaveDocument(const QString& path);
    // Takes the write lock of a list file that does not exist yet, so that the list is created
    // under it (by OnSaveDocument); false when another program holds it or the lock file cannot
    // be written (WriteLockError says why).
    bool ClaimNewFile(const QString& path) { return m_Storage.Claim(path); }
    // Why the open list is read-only although read-only was not requested, or why ClaimNewFile
    // failed: another program holds it, the file is write-protected, or a fault such as a full
    // disk kept its lock file from being written.
    const CFileError& WriteLockError() const { return m_Storage.LockError(); }
    // Whether the list is read-only through such a fault; the open reported it (another
    // program's lock or a write-protected file makes a list read-only without a word).
    bool IsReadOnlyByFault() const;
    // Save under `path`, or Save As (the person chooses where) for an empty path; clears the
    // modified flag and takes the path on success. A path that cannot be written fails with the
    // file-error report. Save (OnFileSave) asks for a new name when the list's file is
    // write-protected.
    bool DoSave(const QString& path);
    // Before the list closes: saves a changed list without asking. False keeps it open.
    bool SaveModified();
    // Called after each save by DoSave (Save, the save after every change, closing); not for
    // OnSaveDocument alone, which is how sync writes what it merged.
    void SetSavedHandler(std::function<void()> saved) { m_onSaved = std::move(saved); }
    // Records the list for the next start (when the application records open lists) and gives
    // up the file. The owner destroys the list afterwards.
    void OnCloseDocument();
    void SetPathName(const QString& path, bool addToRecentList = true);
    // Command 57603.
    void OnFileSave();
    // Command 57604 (Save As, with the text, comma-separated and iCalendar exports): SaveListAs
    // (export.h).
    void OnFileSaveAs();
    // Asks the person where to save the list (the user interface's Save As dialog): true with
    // `path` chosen and completed with the extension of its type, and m_nSaveType set to that
    // type; false when the person cancels or no user interface exists.
    bool AskSaveAsPath(QString& path);
    // Reads the 1.0 list file at `path` into this list, a fresh one: ImportVersion1 (import1.h).
    bool ImportVersion1(const QString& path);
    // Command 60099: every item's dump to the diagnostic log.
    void OnDatabaseDump();

    bool ReadOnlyWarned();
    uint16_t GetDocVersion() const { return m_Header.m_wDocVersion; }
    const CListHeader& GetHeader() const { return m_Header; }
    // Stores the window placement and rewrites the file's header at once.
    void SetWindowPlacement(const QRect& normal, bool maximized, bool minimized);
    QRect GetWindowPlacement(bool* maximized = nullptr, bool* minimized = nullptr) const;
    const CListFont& GetFont() const { return m_Font; }
    void SetFont(const CListFont& font) { m_Font = font; }

    // A probe: opens the file for reading and closes it; reports a failure.
    static bool CanOpenForReading(const QString& path);
    // The file-error report: the log line and the message.
    static void ReportFileException(const QString& path, const CFileError& error, bool writing,
                                    unsigned defaultId);

    bool m_fReadOnlyRequested = false; // opened read-only on request: recorded with "{RO}"
    bool m_fReadOnlyWarned = false;
    int m_nSaveType = 1; // 1 list file, 2 text, 3 comma-separated
    bool m_fSaving = false;

    // ---- Window ----
    void AttachView(CListView* view) { m_pView = view; }
    CListView* GetView() const { return m_pView; }

    // ---- Path, title, modified flag ----
    const QString& GetPathName() const { return m_strPathName; }
    const QString& GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title) { m_strTitle = title; }
    // The title from the path's file name without extension, with " [*]" while filtered and
    // " (Read Only)" for a read-only list; an empty name leaves the title as it is.
    void UpdateTitle();
    // That title for a list at `path`; empty when the path names no file.
    static QString TitleFor(const QString& path, bool filtered, bool readOnly);
    bool IsReadOnly() const { return m_fReadOnly; }
    bool IsModified() const { return m_fModified; }
    void SetModifiedFlag(bool modified = true) { m_fModified = modified; }

    // After a list was read (an open, the 1.0 import): current day, title, placeholders and
    // (with `removeMarked`) Deleted items removed, the current item chosen, the view refreshed.
    void AfterOpening(const QString& path, bool removeMarked);

    // A number that no other list of this process bears, and that lists of other processes
    // bear only by chance: the source identity in the item payload.
    uint32_t GetListId() const { return m_nListId; }

private:
    bool ReadFile(const QString& path, CFileError& fileError, QString& reason);
    // Empties the list and forgets its file: items, storage, header, font, user filter.
    void ClearFileContents();
    // The whole file as it would be saved now, and with the contents last saved.
    QByteArray BuildFile(const QByteArray& contents) const;
    QByteArray EncodeCurrentContents() const;
    bool WriteHeader();
    void RecordForNextStart(const QString& path, bool readOnlyRequested) const;

    CListHeader m_Header;
    CListFont m_Font;
    CListStorage m_Storage;
    QByteArray m_SavedContents; // the "Contents" stream as it stands in the file

    // The insertion walk, literally: for lists whose order is not known to be intact.
    size_t InsertPositionByWalk(const CToDoItem& item) const;
    // AddItems into a list not known to be in order, in one pass, when all `items` are of one
    // day and one class (as the carried ToDo Items are); false, nothing done, otherwise.
    bool AddItemsOfOneDayUnsorted(std::vector<std::unique_ptr<CToDoItem>>& items);
    // Binary search; valid while the master list is in order.
    size_t InsertPositionBySearch(const CToDoItem& item) const;
    bool CheckOrder() const;

    std::vector<std::unique_ptr<CToDoItem>> m_Items;
    bool m_fOrderKnown = true; // the master list is sorted by its insertion key
    CToDoItem* m_pCurrentItem = nullptr;
    bool m_fHasCurrent = false;
    CTimeStamp m_CurrentDay;

    CViewFilter m_DefaultFilter;
    CViewFilter m_UserFilter;
    bool m_fFiltered = false;
    ViewList m_ViewList;
    ViewList m_PrintList;
    int m_nViewHolds = 0; // live ViewHold objects

    CListView* m_pView = nullptr;
    bool m_fModified = false;
    std::function<void()> m_onSaved;

    static uint32_t NewListId();
    const uint32_t m_nListId = NewListId();

protected:
    QString m_strPathName;
    QString m_strTitle;
    bool m_fReadOnly = false;
};
