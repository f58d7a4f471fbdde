/*
 * Turns numeric ids into display texts by binary search in one table built at compile time.
 * FindString does the search and keeps each decoded text in a hash of the calling thread.
 * LoadString adds an empty fallback for an unknown id, and LoadStringList splits a loaded text at
 * its commas and keeps the lists in a hash of their own. Placeholders come back as they stand, for
 * the caller to fill. A new entry must go in at its numeric place, because the search relies on
 * the order.
 */
#include "resources/stringtable.h"

#include <QHash>

#include <algorithm>
#include <iterator>

namespace {

// One row of the table. Two placeholder styles occur in the texts: %1 and %2 suit QString::arg,
// while the recurrence texts 35130 to 35135 hold %u and %s, which arg does not replace. A caller
// has to format each text in the style it is written in.
struct Entry {
    // Gaps between ids are allowed, duplicates are not.
    unsigned id;
    // Points at a string literal, which lives as long as the program, so a row owns nothing and
    // needs no cleanup.
    const char* text; // UTF-8
};

// Keep the entries in numeric order.
constexpr Entry kStrings[] = {
    {2, "Kalvory"},
    {3, "\nToDo List\nKalvory Document\nToDo Files (*.td2)\n.td2\nKalvory.Document.2\nKalvory " "Document"},
    {32768, "Main Window"},
    {32769, "Last Open Files"},
    {32770, "Item Preferences"},
    {32771, "General Preferences"},
    {32772, "Pager Preferences"},
    {32773, "Desktop Preferences"},
    {35000, "0,January,February,March,April,May,June,July,August,September,October,November,December"},
    {35002, "0,Sunday,Monday,Tuesday,Wednesday,Thursday,Friday,Saturday"},
    {35004, "0,None,Low,Medium,High,Urgent"},
    {35005, "0,First,Second,Third,Fourth,Last"},
    {35006, "0,New,Upcoming,Overdue,Undated,Done,Deleted"},
    {35100, "Programs|*.exe;*.com;*.pif;*.bat|All Files (*.*)|*.*||"},
    {35101, "Sound Files (*.wav)|*.wav||"},
    {35102, "ToDo Files (*.td2)|*.td2|Text (*.txt)|*.txt|Delimited ASCII (*.csv)|*.csv||"},
    {35103, "Header"},
    {35104, "%1 was created with incompatible build %2"},
    {35105, "scheduled at %1"},
    {35106, "on %1"},
    {35107, "Kalvory Files|*.td2|Kalvory 1.0 Files|*.tdo|iCalendar Files|*.ics|All Files (*.*)|*.*||"},
    {35108, "iCalendar (*.ics)|*.ics||"},
    {35109, "Successfully executed at %1\r\n"},
    {35110, "WinExec failure: %1 at %2\r\n"},
    {35112, "Please wait...\nCalculated %1 Recurring Items."},
    {35113, "Kalvory Reminder - [%1]"},
    {35114, "Priority: "},
    {35115, "Status: "},
    {35116, "\"Type\",\"Description\",\"Date\",\"Time\",\"Duration\",\"Priority\",\"Status\",\"Notes\"\r\n"},
    {35117, "https://kalvory.example.org/"},
    {35118, "mailto:support@kalvory.example.org"},
    {35120, "Kalvory Pager Error!\n(%1) %2"},
    {35130, "Recurring every %u days."},
    {35131, "Recurring every %u weeks on %s."},
    {35132, "Recurring on day %u of every %u months."},
    {35133, "Recurring on the %s %s of every %u months."},
    {35134, "Recurring every year on %s %u."},
    {35135, "Recurring every year on the %s %s of %s."},
    {35150, "No Set Date"},
    {35151, "Invalid Date"},
    {35152, "Recurring Item..."},
    {35153, "Descr&iption:"},
    {35154, "Command L&ine:"},
    {35155, "min."},
    {35156, "days"},
    {35157, " beforehand"},
    {35158, "%u items older than"},
    {35200, "ToDo Item:"},
    {35201, "Appointment:"},
    {35202, "Application:"},
    {35203, "Reminder:"},
    {35600, "Calling through %1"},
    {35601, "Initializing the modem"},
    {35602, "Dialing %1"},
    {35603, "Connected: %1"},
    {35604, "Logging on to the paging service"},
    {35605, "Logged on"},
    {35606, "Sending the page to %1"},
    {35607, "Page accepted"},
    {35608, "Paging service: %1"},
    {35609, "Block sent again"},
    {35610, "Logging off"},
    {35611, "Hanging up"},
    {35612, "Call ended"},
    {35620, "No modem port is set"},
    {35621, "Cannot open %1: no such device"},
    {35622, "Cannot open %1: permission denied (is the user in the dialout group?)"},
    {35623, "Cannot open %1: the device is in use"},
    {35624, "Cannot open %1: %2"},
    {35625, "The modem line failed: %1"},
    {35626, "The modem does not answer"},
    {35627, "The modem refused %1"},
    {35628, "The line is busy"},
    {35629, "No carrier"},
    {35630, "No dial tone"},
    {35631, "No answer"},
    {35632, "The modem could not dial"},
    {35633, "No connection"},
    {35634, "The paging service does not answer"},
    {35635, "The paging service refused the logon"},
    {35636, "No go-ahead from the paging service"},
    {35637, "The paging service refused the page to %1"},
    {35638, "Too many checksum errors on the page to %1"},
    {35639, "No answer to the page to %1"},
    {35640, "The line dropped"},
    {35641, "Call aborted"},
    {35642, "The paging service ended the call"},
    {35650, "Cancel Page"},
    {35651, "Canceling..."},
    {35700, "Remind again in %1 %2"},
    {35701, "Mark done"},
    {35702, "Open"},
    {35710, "%1 items passed while Kalvory was not running"},
    {35711, "1 item passed while Kalvory was not running"},
    {61440, "Open"},
    {61697, "Failed to open document."},
    {61698, "Failed to save document."},
    {61702, "Failed to start print job."},
    {61729, "%1\nCannot find this file.\nPlease verify that the correct path and file name are given."},
    {61730, "Destination disk drive is full."},
    {61731, "Unable to read from %1, it is opened by someone else."},
    {61732, "Unable to write to %1, it is read-only or opened by someone else."},
    {61840, "Unable to load mail system support."},
    {61841, "Mail system DLL is invalid."},
    {61842, "Send Mail failed to send message."},
    {62210, "One or more of the Kalvory files appear to be corrupted!"},
    {62211, "%1 records imported."},
    {62212, "This is a recurring item. Change all pending occurances?"},
    {62213, "This was a recurring item. Delete all pending occurances?"},
    {62214, "Permanently delete the item:\n%1?"},
    {62215, "Year must be between 1970 and 2037"},
    {62216, "No items for selected date to print."},
    {62217, "Kalvory will only display %1 Reminders at once. Please close some to free up resources."},
    {62219, "Auto-Purge in process. Please wait..."},
    {62220, "%1 is marked read-only, or is in use by another process or user. Changes will not be saved."},
    {62221, "The Bubble Details setting change will not take\neffect until you next restart Kalvory."},
    {62222, "This item has a Date or Time in the past. Add anyway?"},
    {62223, "A View Filter is Active.\nDo you wish to save only the filtered list?"},
    {62224, "Your version of COMCTL32.DLL is out of date!\nVersion 4.71 or later is required.\nKalvory " "cannot reliably " "continue.\nVisit the Kalvory Web Site at\nhttps://kalvory.example.org/ for an update."},
    {62250, "Entry must be between 1 and %1."},
    {62260, "%1 items imported from the calendar."},
    {62261, "%1 properties that a list item cannot hold were left out: %2"},
    {62270, "A keyword cannot hold a line break or a control character."},
    {62271, "The e-mail setting change will not take\neffect until you next restart Kalvory."},
    {62272, "Kalvory cannot write %1 (%2), so it will not start when you log in."},
};

// The search in FindString gives wrong results on an unsorted table, so a misplaced row has to
// stop the build. The test is >= rather than >, which also catches duplicates: 35106 followed by
// 35106 or by 35105 fails, 35106 followed by 35107 passes.
static_assert(std::adjacent_find(std::begin(kStrings), std::end(kStrings),
                                 [](const Entry& a, const Entry& b) { return a.id >= b.id; }) ==
                  std::end(kStrings),
              "the strings are not in increasing numeric order");

} // namespace

// Looks in the thread's hash first, then in the table. A miss is not remembered, so an unknown id
// is searched for again at each call and the hash cannot outgrow the table.
std::optional<QString> FindString(unsigned id) {
    // A string is made when it is first asked for, not the whole table at the start (per thread,
    // so no lock is needed).
    thread_local QHash<unsigned, QString> made;
    // Returning the stored QString copies no characters, as Qt shares the data between copies
    // until one is changed.
    if (const auto it = made.constFind(id); it != made.constEnd())
        return *it;
    // Finds the first row whose id is not below the wanted one. That is the row itself when the id
    // exists, otherwise the next higher one: 35001 lands on 35002.
    const Entry* entry =
        std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                         [](const Entry& e, unsigned wanted) { return e.id < wanted; });
    // Both kinds of miss end here: an id above the last row gives the end pointer, and an id in a
    // gap gives a row with another number. The end test must come first, since the end pointer may
    // not be read.
    if (entry == std::end(kStrings) || entry->id != id)
        return std::nullopt;
    // insert() returns an iterator to the new element, so the text is returned without a second
    // lookup.
    return *made.insert(id, QString::fromUtf8(entry->text));
}

// An unknown id and an entry with an empty text look the same to the caller; use FindString where
// the difference matters.
QString LoadString(unsigned id) {
    return FindString(id).value_or(QString());
}

// Cuts at every comma, with no regard for quotes or blanks, so it suits the texts written as lists
// and not sentences that happen to contain commas. An unknown id gives a list of one empty string,
// not an empty list, because splitting an empty QString yields one part.
QStringList LoadStringList(unsigned id) {
    // The table never changes: each list is split once (per thread, so no lock is needed).
    thread_local QHash<unsigned, QStringList> lists;
    const auto it = lists.constFind(id);
    // The lists with a leading "0" count from 1, as that filler takes index 0: for 35004,
    // "0,None,Low,Medium,High,Urgent", index 1 is "None" and index 5 is "Urgent". Check the range
    // before indexing with a stored value.
    if (it != lists.constEnd())
        return *it;
    return *lists.insert(id, LoadString(id).split(u','));
}
