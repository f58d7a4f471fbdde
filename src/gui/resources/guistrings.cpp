#include "resources/guistrings.h"

#include "resources/stringtable.h"

#include <QHash>

namespace {

struct Entry {
    unsigned id;
    const char* text; // UTF-8
};

const Entry kStrings[] = {
    {2, "Kalvory"},
    {3, "\nToDo List\nKalvory Document\nToDo Files (*.td2)\n.td2\nKalvory.Document.2\nKalvory "
        "Document"},
    {35102, "ToDo Files (*.td2)|*.td2|Text (*.txt)|*.txt|Delimited ASCII (*.csv)|*.csv||"},
    {35107, "Kalvory Files|*.td2|Kalvory 1.0 Files|*.tdo|All Files (*.*)|*.*||"},
    {35117, "https://kalvory.example.org/"},
    {35118, "mailto:support@kalvory.example.org"},
    {61440, "Open"},
    {62210, "One or more of the Kalvory files appear to be corrupted!"},
    {62224,
     "Your version of COMCTL32.DLL is out of date!\nVersion 4.71 or later is required.\nKalvory "
     "cannot reliably "
     "continue.\nVisit the Kalvory Web Site at\nhttps://kalvory.example.org/ for an update."},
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

QString GuiString(unsigned id) {
    const auto it = Table().constFind(id);
    if (it != Table().constEnd())
        return *it;
    return LoadString(id);
}

bool HasGuiString(unsigned id) {
    return Table().contains(id) || FindString(id).has_value();
}
