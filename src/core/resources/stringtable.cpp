#include "resources/stringtable.h"

#include <QHash>

namespace {

struct Entry {
    unsigned id;
    const char* text; // UTF-8
};

// Keep the entries in numeric order.
const Entry kStrings[] = {
    {32768, "Main Window"},
    {32769, "Last Open Files"},
    {32770, "Item Preferences"},
    {32771, "General Preferences"},
    {32772, "Pager Preferences"},
    {35000, "0,January,February,March,April,May,June,July,August,September,October,November,December"},
    {35002, "0,Sunday,Monday,Tuesday,Wednesday,Thursday,Friday,Saturday"},
    {35004, "0,None,Low,Medium,High,Urgent"},
    {35005, "0,First,Second,Third,Fourth,Last"},
    {35006, "0,New,Upcoming,Overdue,Undated,Done,Deleted"},
    {35103, "Header"},
    {35104, "%1 was created with incompatible build %2"},
    {35113, "Kalvory Reminder - [%1]"},
    {35114, "Priority: "},
    {35115, "Status: "},
    {35116, "\"Type\",\"Description\",\"Date\",\"Time\",\"Duration\",\"Priority\",\"Status\",\"Notes\"\r\n"},
    {35130, "Recurring every %u days."},
    {35131, "Recurring every %u weeks on %s."},
    {35132, "Recurring on day %u of every %u months."},
    {35133, "Recurring on the %s %s of every %u months."},
    {35134, "Recurring every year on %s %u."},
    {35135, "Recurring every year on the %s %s of %s."},
    {35200, "ToDo Item:"},
    {35201, "Appointment:"},
    {35202, "Application:"},
    {35203, "Reminder:"},
    {61697, "Failed to open document."},
    {61698, "Failed to save document."},
    {61729, "%1\nCannot find this file.\nPlease verify that the correct path and file name are given."},
    {61730, "Destination disk drive is full."},
    {61731, "Unable to read from %1, it is opened by someone else."},
    {61732, "Unable to write to %1, it is read-only or opened by someone else."},
    {62215, "Year must be between 1970 and 2037"},
    {62217, "Kalvory will only display %1 Reminders at once. Please close some to free up resources."},
};

const QHash<unsigned, QString>& Table() {
    static const QHash<unsigned, QString> table = [] {
        QHash<unsigned, QString> t;
        for (const Entry& e : kStrings)
            t.insert(e.id, QString::fromUtf8(e.text));
        return t;
    }();
    return table;
}

} // namespace

std::optional<QString> FindString(unsigned id) {
    const auto it = Table().constFind(id);
    if (it == Table().constEnd())
        return std::nullopt;
    return *it;
}

QString LoadString(unsigned id) { return FindString(id).value_or(QString()); }

QStringList LoadStringList(unsigned id) { return LoadString(id).split(u','); }
