#pragma once

#include <QString>

// The desktop program's own string resources, by number: captions, filters and messages that
// only its windows show. A number this table does not hold is looked up in the core's table.
QString GuiString(unsigned id);
// Whether either table holds string `id`.
bool HasGuiString(unsigned id);

// Numbers used by the windows.
enum : unsigned {
    IDS_APP_TITLE = 2,               // the main window's caption
    IDS_DOC_TEMPLATE = 3,            // the list document's template fields
    IDS_MAIN_WINDOW_SECTION = 32768, // "Main Window"
    IDS_LAST_OPEN_FILES = 32769,     // "Last Open Files"
    IDS_SAVE_FILTER = 35102,
    IDS_OPEN_FILTER = 35107,
    IDS_WEB_ADDRESS = 35117,
    IDS_MAIL_ADDRESS = 35118,
    IDS_OPEN_TITLE = 61440,
    IDS_BAD_FILES = 62210, // version information missing
    IDS_OLD_TOOLKIT = 62224,
};
