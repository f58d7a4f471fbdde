#pragma once

#include <cstdio>
#include <functional>

class CAgendaView;
struct CListFont;
class CToDoItem;
class CViewFilter;
struct CListHeader;

// The JSON outputs of show and agenda, written to `out` as they are made (one item at a time),
// each ended by a line feed.

// show --json: {"filter", "font", "header", "items"}; a null header, font or filter is written as
// null (a 1.0 list has none of them). `itemAt(i)` gives the items 0 .. count-1 in stored order.
void WriteListJson(std::FILE* out, const CListHeader* header, const CListFont* font,
                   const CViewFilter* filter, int count,
                   const std::function<const CToDoItem&(int)>& itemAt);

// agenda --json: {"nodes": [{"bold", "date", "items", "picture", "text"}], "today"}, each item
// {"carried", "item", "picture", "stateMark", "text"}.
void WriteAgendaJson(std::FILE* out, const CAgendaView& view);
