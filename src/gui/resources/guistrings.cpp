/*
 * Forwards both string lookups by number to the string table.
 */
#include "resources/guistrings.h"

#include "resources/stringtable.h"

QString GuiString(unsigned id) { return LoadString(id); }

bool HasGuiString(unsigned id) { return FindString(id).has_value(); }
