/*
 * Answers whether a list command is available and carries it out: adding, editing, marking done,
 * deleting, purging, mailing, and choosing a day or font. RunCommand applies the same conditions
 * as QueryCommand before it hands over to the functions below. NewItem and EditCurrentItem both go
 * through EditItem for the dialog and work on an item outside the list until it is accepted.
 * Changes end with the list's modified flag being set, followed by a refresh, a posted save or a
 * processing tick.
 */
#include "schedule/itemcommands.h"

#include "app/diagnosticlog.h"
#include "app/todoapp.h"
#include "app/userinterface.h"
#include "document/listfont.h"
#include "document/listview.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "notify/mailsystem.h"
#include "resources/stringtable.h"
#include "schedule/purge.h"
#include "schedule/scheduler.h"

#include <memory>

namespace {

constexpr unsigned IDS_CHANGE_ALL =
    62212; // "This is a recurring item. Change all pending occurances?"
// Asked in two places: when an edit takes the recurrence off an item, and when a recurring item is
// deleted.
constexpr unsigned IDS_DELETE_ALL =
    62213; // "This was a recurring item. Delete all pending occurances?"
constexpr unsigned IDS_DELETE_ITEM = 62214; // "Permanently delete the item:\n%1?"
constexpr unsigned IDS_READ_ONLY =
    62220; // "%1 is marked read-only, ... Changes will not be saved."

// The answers are compared with IDYES, so any other result counts as a no.
constexpr unsigned kQuestion = MB_YESNO | MB_ICONQUESTION;

// The creation time serves as the item's number in the log, which is why items get an unused one
// before they join a list.
long Identity(const CToDoItem& item) {
    return long(item.m_CreationDateTime.GetTime());
}

// Without a view nothing is posted.
void PostSave(CToDoDoc& list) {
    if (list.GetView())
        list.GetView()->PostSave();
}

CUserInterface& UI() {
    return TheApp().UserInterface();
}

// A pseudo entry can be the current item, but it can be neither edited nor deleted.
bool HasEditableItem(const CToDoDoc& list) {
    const CToDoItem* current = list.GetCurrentItem();
    return current && !current->IsPseudo();
}

bool CanToggleDone(const CToDoDoc& list) {
    const CToDoItem* current = list.GetCurrentItem();
    return current && (current->m_wType == ITEM_TODO || current->m_wType == ITEM_APPOINTMENT);
}

// Ties a command id to the item type it creates and to the start of its log line.
struct NewCommand {
    unsigned id;
    uint16_t kind;
    const char* logPrefix;
};
constexpr NewCommand kNewCommands[] = {
    {ItemCommand::NewToDo, ITEM_TODO, "Adding new ToDo Item: "},
    {ItemCommand::NewAppointment, ITEM_APPOINTMENT, "Adding new Appointment: "},
    {ItemCommand::NewApplication, ITEM_APPLICATION, "Adding new Application: "},
    {ItemCommand::NewReminder, ITEM_REMINDER, "Adding new Reminder: "},
};

const NewCommand* FindNewCommand(unsigned id) {
    for (const NewCommand& command : kNewCommands)
        if (command.id == id)
            return &command;
    return nullptr;
}

} // namespace

// Starts from handled and lets the default case take that back, so an unknown id comes back as not
// handled. The case for Delete has a side effect on the list.
CCommandState QueryCommand(CToDoDoc& list, unsigned id) {
    CCommandState state;
    state.handled = true;
    switch (id) {
    case ItemCommand::NewToDo:
    case ItemCommand::NewAppointment:
    case ItemCommand::NewApplication:
    case ItemCommand::NewReminder:
    case ItemCommand::Calendar:
    case ItemCommand::Font:
    case ItemCommand::ExpandCollapse:
        state.enabled = true;
        break;
    case ItemCommand::Edit:
        state.enabled = HasEditableItem(list);
        break;
    case ItemCommand::Done:
        state.enabled = CanToggleDone(list);
        state.checked = state.enabled && list.GetCurrentItem()->IsDone();
        break;
    case ItemCommand::Delete:
        // Moves the list's current day to that of the current item, even when the item is a pseudo
        // entry and the command stays disabled.
        if (const CToDoItem* current = list.GetCurrentItem())
            list.SetCurrentDay(current->GetNoonDate());
        state.enabled = HasEditableItem(list);
        break;
    case ItemCommand::PurgeNow:
        state.enabled = !list.IsReadOnly();
        break;
    case ItemCommand::SendMail:
        state.enabled = CanSendMail(list);
        break;
    default:
        state.handled = false;
        break;
    }
    return state;
}

// The result tells whether the id is known, not whether anything was done: Edit without an
// editable item does nothing and still returns true.
bool RunCommand(CToDoDoc& list, unsigned id) {
    if (!CToDoApp::Instance())
        return false;
    if (const NewCommand* command = FindNewCommand(id)) {
        // Leaves the log line open; NewItem completes it with the item's details or "Aborted" and
        // then the line end.
        WriteLog("%s", command->logPrefix);
        NewItem(list, command->kind);
        return true;
    }
    switch (id) {
    case ItemCommand::Edit:
        if (HasEditableItem(list))
            EditCurrentItem(list);
        return true;
    case ItemCommand::Done:
        if (CanToggleDone(list))
            ToggleDone(list);
        return true;
    case ItemCommand::Delete:
        if (HasEditableItem(list))
            DeleteSelectedItem(list, nullptr, true, true);
        return true;
    case ItemCommand::PurgeNow:
        if (!list.IsReadOnly())
            Purge(list, false);
        return true;
    case ItemCommand::Calendar:
        OnCalendar(list);
        return true;
    case ItemCommand::Font:
        OnFont(list);
        return true;
    case ItemCommand::ExpandCollapse:
        return true;
    case ItemCommand::SendMail:
        if (CanSendMail(list))
            SendCurrentItemByMail(list);
        return true;
    default:
        return false;
    }
}

// Does not check that the application exists; NewItem and EditCurrentItem do so before calling. A
// false result means the dialog was not accepted, and the caller must then drop its item.
bool EditItem(CToDoItem& item, CToDoDoc& list, bool& dateChanged) {
    dateChanged = false;
    item.AcknowledgeReminder(false);
    if (list.IsReadOnly() && !list.ReadOnlyWarned()) {
        const QString name =
            list.GetPathName().isEmpty() ? QStringLiteral("File") : list.GetPathName();
        ShowMessage(LoadString(IDS_READ_ONLY).arg(name), MB_OK);
    }
    return UI().EditItem(item, list, dateChanged);
}

void NewItem(CToDoDoc& list, uint16_t kind) {
    if (!CToDoApp::Instance())
        return;
    auto item = std::make_unique<CToDoItem>();
    item->m_wType = kind;
    // The date comes from the current item, else the list's current day, else today. A current
    // item dated the 10th with m_wOverdueDays at 3 gives the 13th.
    if (const CToDoItem* current = list.GetCurrentItem())
        item->m_DueDate =
            DateAtNoon(current->GetNoonDate() + CTimeInterval(current->m_wOverdueDays, 0, 0, 0));
    else if (list.GetCurrentDay() != CTimeStamp(0))
        item->m_DueDate = list.GetCurrentDay();
    else
        item->m_DueDate = Today();
    if (kind == ITEM_APPOINTMENT || kind == ITEM_APPLICATION) {
        // The next full hour; after 23:00 that is 24:00.
        item->m_DueTime = CTimeInterval(0, CTimeStamp::Now().GetHour() + 1, 0, 0);
        item->m_Duration = CTimeInterval(0, 1, 0, 0);
    } else {
        item->m_DueTime = CTimeInterval(0);
        item->m_Duration = CTimeInterval(0);
    }

    bool dateChanged = false;
    if (!EditItem(*item, list, dateChanged)) {
        WriteLog("Aborted");
        WriteLog("\n");
        return;
    }
    // Must come before the log line and the insertion, as both use the creation time as the item's
    // identity.
    item->m_CreationDateTime = list.UnusedCreationTime(item->m_CreationDateTime);
    WriteLog("(%ld) (%08X) %s", Identity(*item),
             static_cast<unsigned>(item->GetDueMoment().GetTime()),
             LogText(item->m_szDescription).constData());
    // A recurring item is the pattern for its occurrences: it is destroyed after generating them
    // instead of being added itself, and no current item is set.
    if (item->m_fRecurring) {
        WriteLog(" (recurring %04X)", unsigned(item->m_RecurringLayout));
        item->GenerateOccurrences(list);
        item.reset();
    } else {
        // The pointer is taken first because the move in the next line leaves item empty.
        CToDoItem* added = item.get();
        list.AddItem(std::move(item), false);
        list.SetCurrentItem(added);
    }
    list.SetModifiedFlag();
    PostSave(list);
    list.RefreshView();
    WriteLog("\n");
}

// Edits a copy, so a cancelled dialog leaves the listed item as it was. An accepted copy replaces
// the original, or its whole chain.
void EditCurrentItem(CToDoDoc& list) {
    CToDoItem* current = list.GetCurrentItem();
    if (!current || !CToDoApp::Instance())
        return;
    auto copy = std::make_unique<CToDoItem>(*current);
    bool wasRecurring = current->m_fRecurring != 0;
    bool dateChanged = false;
    if (!EditItem(*copy, list, dateChanged))
        return;

    bool isRecurring = copy->m_fRecurring != 0;
    // Asked only if the item was recurring before the edit. A no detaches the copy and clears both
    // flags, so just this occurrence is replaced, by a single item. A plain item made recurring
    // skips the question and goes straight to generating.
    if (wasRecurring &&
        ShowMessageId(isRecurring ? IDS_CHANGE_ALL : IDS_DELETE_ALL, kQuestion) != IDYES) {
        copy->Detach();
        wasRecurring = isRecurring = false;
    }
    // Has to run before RemoveItem, since it is called on the current item. After that removal
    // current must not be used.
    if (wasRecurring)
        current->DeleteChain(list);
    list.RemoveItem(current);
    // The edited item gets a new identity, so its log number differs from the one it had before.
    copy->m_CreationDateTime = list.UnusedCreationTime(CTimeStamp::Now());
    if (isRecurring) {
        // Saved and put back around the generating, so that the list stays on the day it showed.
        const CTimeStamp day = list.GetCurrentDay();
        copy->GenerateOccurrences(list);
        copy.reset();
        list.SetCurrentDay(day);
    } else {
        CToDoItem* edited = copy.get();
        list.AddItem(std::move(copy), dateChanged);
        // The day processing of that addition may have carried the item on as a copy of its own.
        if (list.IndexOf(edited) >= 0)
            list.SetCurrentItem(edited);
    }
    list.SetModifiedFlag();
    // Runs the minute processing for this list at once, where NewItem and ToggleDone refresh the
    // view and post a save themselves.
    ProcessTick(ID_TICK_NEWMINUTE, &list);
}

void ToggleDone(CToDoDoc& list) {
    CToDoItem* item = list.GetCurrentItem();
    if (!item || !CToDoApp::Instance())
        return;
    // XOR flips the done mark and keeps the other status bits. It has to come first, because the
    // next line asks IsDone() for the new state.
    item->m_Status = static_cast<int16_t>(item->m_Status ^ STATUS_DONE);
    // Only a to-do that has just become done gets a date; an appointment, or a to-do set back to
    // open, gets 0.
    item->m_DoneDate = item->IsDone() && item->m_wType == ITEM_TODO ? Today() : CTimeStamp(0);
    WriteItemLog("Marking Item Done", Identity(*item), item->m_szDescription);
    list.SetModifiedFlag();
    list.RefreshView();
    PostSave(list);
}

// A null item stands for the current one. Without prompt nothing is asked, and of a recurring item
// just this occurrence goes. Without refresh the caller has to update the view and post the save.
void DeleteSelectedItem(CToDoDoc& list, CToDoItem* item, bool prompt, bool refresh) {
    if (!item)
        item = list.GetCurrentItem();
    if (!item || !CToDoApp::Instance())
        return;
    if (prompt &&
        ShowMessage(LoadString(IDS_DELETE_ITEM).arg(item->m_szDescription), kQuestion) != IDYES)
        return;

    const int16_t status = static_cast<int16_t>(item->m_Status ^ STATUS_DELETED);
    WriteLog("DeleteSelectedItem - (%ld) %s", Identity(*item),
             LogText(item->m_szDescription).constData());
    if (item->m_fRecurring) {
        // With prompt false the && stops before the question, so all stays false.
        const bool all = prompt && ShowMessageId(IDS_DELETE_ALL, kQuestion) == IDYES;
        if (all) {
            WriteLog(" and all recurring\n"); // before the chain's own line
            item->MarkChain(list, status);
        } else {
            item->m_Status = status;
            WriteLog(" but not recurring\n");
        }
    } else {
        item->m_Status = status;
        WriteLog("\n");
    }

    // Marking and removing are separate steps, so one pass takes out a single item or a whole
    // chain, along with any other entry already marked. Do not use item after this; the current
    // item is cleared because it may be among those removed.
    if (!list.TakeItemsIf([](const CToDoItem& entry) { return entry.IsDeleted(); }).empty()) {
        list.SetModifiedFlag();
        list.SetCurrentItem(nullptr);
    }
    if (refresh) {
        list.RefreshView();
        PostSave(list);
    }
}

// Opens the calendar on today when the main window is minimized, otherwise on the current item's
// day, or the list's own day without one. That starting day stays set even if the dialog is
// cancelled.
void OnCalendar(CToDoDoc& list) {
    if (!CToDoApp::Instance())
        return;
    CUserInterface& ui = UI();
    if (ui.IsMainWindowMinimized())
        list.SetCurrentDay(Today());
    else if (const CToDoItem* current = list.GetCurrentItem())
        list.SetCurrentDay(current->GetNoonDate());

    CTimeStamp day = list.GetCurrentDay();
    if (!ui.RunCalendarDialog(list, day))
        return;
    list.SetCurrentDay(day);
    // Days are compared by key, so the time of day plays no part.
    const int32_t chosen = LocalDayKey(day);
    if (chosen == LocalDayKey(Today())) {
        ProcessTick(ID_TICK_NEWDAY, &list);
    } else {
        // A reference, so the list's active filter itself is widened until the chosen day fits,
        // with one day to spare. For a range from the 10th to the 20th, choosing the 25th moves
        // the end to the 26th, choosing the 5th moves the start to the 4th, and the 15th changes
        // nothing.
        CViewFilter& range = list.ActiveFilter();
        if (chosen < LocalDayKey(range.m_FromDate))
            range.m_FromDate = day - CTimeInterval(1, 0, 0, 0);
        else if (chosen > LocalDayKey(range.m_ToDate))
            range.m_ToDate = day + CTimeInterval(1, 0, 0, 0);
    }
    // With no current item, NewItem takes its date from the day chosen here.
    list.SetCurrentItem(nullptr);
    list.RefreshView();
    ui.RestoreMainWindow();
}

void OnFont(CToDoDoc& list) {
    if (!CToDoApp::Instance())
        return;
    // The dialog works on a local copy, which reaches the list only when accepted. The view is
    // then given the address of the list's font, as the local one ends with this function.
    CListFont font = list.GetFont();
    if (UI().RunFontDialog(font)) {
        list.SetFont(font);
        list.SetModifiedFlag();
        if (list.GetView())
            list.GetView()->SetTreeFont(&list.GetFont());
    }
    PostSave(list);
}
