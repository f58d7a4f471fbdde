#pragma once

#include <cstdint>

class CToDoDoc;
class CToDoItem;

// The list's item commands, by their command ids.
namespace ItemCommand {
enum : unsigned {
    Font = 59907,
    Calendar = 60001,
    NewToDo = 60002,
    NewAppointment = 60003,
    NewApplication = 60004,
    NewReminder = 60005,
    Done = 60006,
    Delete = 60007,
    Edit = 60008,
    ExpandCollapse = 60010,
    PurgeNow = 60012,
    SendMail = 57612,
};
} // namespace ItemCommand

struct CCommandState {
    bool handled = false; // the id is one of the item commands
    bool enabled = false;
    bool checked = false;
};

// The enable and check rules of the item commands for `list`. Asking for Delete moves the
// list's current day to the current item's day, as the menus are brought up to date.
CCommandState QueryCommand(CToDoDoc& list, unsigned id);

// Runs item command `id` on `list` when it is enabled (the New commands write their log prefix
// first). Answers whether `id` is an item command.
bool RunCommand(CToDoDoc& list, unsigned id);

// The item editor on `item` (new, or a copy of an item of `list`): closes the item's reminder
// window, warns once per list that a read-only list keeps no change, then opens the editor.
// Answers whether it was left with OK; `dateChanged` tells whether the due date moved to another
// day.
bool EditItem(CToDoItem& item, CToDoDoc& list, bool& dateChanged);

// A new item of `kind` on the selected day (Appointments and Applications at the next full hour,
// for one hour), through the editor; a recurring one is expanded into its occurrences. Completes
// the log line that the command began.
void NewItem(CToDoDoc& list, uint16_t kind);

// The current item through the editor, as a copy that replaces it; for recurring items the
// person chooses between the whole chain and the single occurrence. Ends with the minute
// processing. Nothing without a current item.
void EditCurrentItem(CToDoDoc& list);

// Switches the current item's Done flag (its reminder stays as it is). Nothing without one.
void ToggleDone(CToDoDoc& list);

// Marks `item` (the current item when null) Deleted, with `prompt` after asking, for a recurring
// item also its whole chain when the person says so, and removes every Deleted item of the list.
// With `refresh` the list is refreshed and saved.
void DeleteSelectedItem(CToDoDoc& list, CToDoItem* item, bool prompt, bool refresh);

// The Calendar command: the chosen day becomes the current day (today brings the day processing;
// a day outside the range widens it) and the main window comes to the front.
void OnCalendar(CToDoDoc& list);

// The Font command: the chosen font becomes the list's and the tree's. Posts Save in any case.
void OnFont(CToDoDoc& list);
