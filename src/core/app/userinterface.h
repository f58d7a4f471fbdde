#pragma once

#include "model/timestamp.h"

#include <QString>

#include <vector>

class CToDoItem;
struct CMissedItem;
class QProcess;
class CToDoDoc;
class CViewFilter;
struct CListFont;

// Message-box styles: the button group is the low 4 bits, the icon group bits 4 to 7.
enum : unsigned {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};

// The button that closed a message box.
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// An open reminder window of one item. The outer layer owns the window; the item only refers to
// it and asks it to go away.
class CReminderWindow {
public:
    virtual ~CReminderWindow() = default;
    // Destroys the window. The object must not be used afterwards.
    virtual void DestroyWindow() = 0;

    // Set when the window opens (PopupReminder): the moment it opened, and whether its item was
    // already paged or mailed because the window stayed unanswered.
    CTimeStamp m_OpenedAt;
    bool m_bEscalated = false;
};

// The seam through which the core asks for a person. The desktop program implements it with
// windows; the command line and the tests implement it headless.
class CUserInterface {
public:
    virtual ~CUserInterface() = default;

    // The system's message box. Answers IDOK, IDYES, IDNO or IDCANCEL (closed with Esc).
    // A question (Yes-No styles) offers Yes and No only; every other message OK only.
    virtual int ShowMessage(const QString& text, unsigned style) = 0;

    virtual void Beep() {}

    // The modeless "please wait" window (one at a time): its text and the icon resource of an
    // item kind (2003 ToDo Item .. 2006 Reminder), or 0 for the information icon.
    virtual void OpenWaitWindow(const QString& text, unsigned iconId) {
        (void)text;
        (void)iconId;
    }
    virtual void SetWaitWindowText(const QString& text) { (void)text; }
    virtual void CloseWaitWindow() {}

    // The wait cursor, shown while `on`.
    virtual void SetWaitCursor(bool on) { (void)on; }

    // Save As: asks where to save `list`; answers false when the person cancels (headless: always).
    virtual bool AskSaveAsPath(CToDoDoc& list, QString& path) {
        (void)list;
        (void)path;
        return false;
    }

    // The framework's list of recently used files.
    virtual void AddToRecentFileList(const QString& path) { (void)path; }

    // Opens the reminder window of `item` (owned by the outer layer) and answers it, or answers
    // nullptr when no window can be shown (headless).
    virtual CReminderWindow* OpenReminderWindow(CToDoItem& item, CToDoDoc* list) {
        (void)item;
        (void)list;
        return nullptr;
    }

    // Shows once what the scheduler passed over while the program was not running or the
    // machine slept (never empty); headless nothing is shown (the log holds the items).
    virtual void ShowMissedItems(const std::vector<CMissedItem>& items) { (void)items; }

    // ---- The scheduler and the item commands ----
    // Each has a headless default: dialogs answer Cancel, the main window is never minimised.

    // The item editor (modal) on `item`, an item of `list` that is not yet in it or a copy of
    // one. The core has already closed the item's reminder window and given the read-only
    // warning. Fills the item only on OK and answers true; `dateChanged` tells whether the due
    // date moved to another calendar day. Cancel leaves the item untouched and answers false.
    virtual bool EditItem(CToDoItem& item, CToDoDoc& list, bool& dateChanged) {
        (void)item;
        (void)list;
        dateChanged = false;
        return false;
    }

    // The purge dialog (modal) for `list`, starting at `days` (1..365); it shows the count of
    // CountOlder(list, days) as the days change. On Purge answers true with the chosen days.
    virtual bool RunPurgeDialog(CToDoDoc& list, int& days) {
        (void)list;
        (void)days;
        return false;
    }

    // The calendar dialog (modal) for `list`: starts on `day` (0: today) and on Select answers
    // true with the chosen day at noon in `day`.
    virtual bool RunCalendarDialog(CToDoDoc& list, CTimeStamp& day) {
        (void)list;
        (void)day;
        return false;
    }

    // The Filter dialog (modal) for `list` on the working record `filter`; on OK answers true
    // with the record filled from the dialog (StoreFilterAnswers).
    virtual bool RunFilterDialog(CToDoDoc& list, CViewFilter& filter) {
        (void)list;
        (void)filter;
        return false;
    }

    // The platform's font dialog (screen fonts) starting at `font`; on OK answers true with the
    // chosen font in `font`.
    // The preferences sheet (modal) on the application's preferences record, which it changes
    // only on OK; answers whether the person left it with OK. Headless: never shown, false.
    virtual bool EditPreferences() { return false; }
    virtual bool RunFontDialog(CListFont& font) {
        (void)font;
        return false;
    }

    // The main window: whether it is minimised (in the tray), and bringing it back to the front.
    virtual bool IsMainWindowMinimized() { return false; }
    virtual void RestoreMainWindow() {}

    // Sets the tray icon after a tick: animated while items are pending, still otherwise.
    virtual void UpdateTrayState(bool itemsPending) { (void)itemsPending; }

    // Waits at most `timeoutMs` for `process` to end; answers whether it ended. A window keeps
    // drawing meanwhile, with the program's windows closed to input; headless it just waits.
    virtual bool WaitForProcess(QProcess& process, int timeoutMs);

    // True while a long operation shows the wait cursor; the scheduler's timer then waits.
    virtual bool IsBusy() { return false; }
};

// Headless: messages go to standard error, questions are answered No.
class CConsoleUserInterface : public CUserInterface {
public:
    int ShowMessage(const QString& text, unsigned style) override;
};

// The wait cursor for the length of a scope (nothing happens without an application object).
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    CUserInterface* m_ui;
};

// The "please wait" window with the wait cursor, closed however the scope ends (or by Close).
class CWaitWindow {
public:
    CWaitWindow(const QString& text, unsigned iconId);
    ~CWaitWindow() { Close(); }
    CWaitWindow(const CWaitWindow&) = delete;
    CWaitWindow& operator=(const CWaitWindow&) = delete;

    void SetText(const QString& text);
    void Close();

private:
    CUserInterface* m_ui;
};

// The system's message box, through the application's user interface.
int ShowMessage(const QString& text, unsigned style);
// Loads string `id` first; a missing string is logged and shown as an empty message.
int ShowMessageId(unsigned id, unsigned style);

// True when `style` asks a question, that is, the box offers Yes and No.
bool IsQuestionStyle(unsigned style);
