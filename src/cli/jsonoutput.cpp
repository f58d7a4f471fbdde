/*
 * Writes a whole list or the agenda view to a file as one JSON object, member by member instead of
 * as one big tree. The small records go through their object form, while items are inserted as
 * text from ItemJsonText. Keys are given by hand in alphabetical order, the order a QJsonObject
 * keeps, and each Begin call needs its matching End. A newline closes the output.
 */
#include "jsonoutput.h"

#include "agendaview.h"
#include "jsonform.h"
#include "jsonstream.h"

#include "model/timestamp.h"

namespace {

// An optional record as its object, or null.
template <typename Record, typename ToJson> QJsonValue OrNull(const Record* record, ToJson toJson) {
    // Both branches are spelled as QJsonValue to give the conditional one type. ListFromJson reads
    // the null as a missing section.
    return record ? QJsonValue(toJson(*record)) : QJsonValue(QJsonValue::Null);
}

} // namespace

void WriteListJson(std::FILE* out, const CListHeader* header, const CListFont* font,
                   const CViewFilter* filter, int count,
                   const std::function<const CToDoItem&(int)>& itemAt) {
    CJsonStream json(out);
    json.BeginObject();
    json.Key("filter");
    json.Value(OrNull(filter, FilterToJson));
    json.Key("font");
    json.Value(OrNull(font, FontToJson));
    json.Key("header");
    json.Value(OrNull(header, HeaderToJson));
    json.Key("items");
    json.BeginArray();
    // Asks for the items in index order, once each; a count of 0 leaves an empty array.
    for (int i = 0; i < count; ++i)
        json.Text(ItemJsonText(itemAt(i)));
    json.EndArray();
    json.EndObject();
    std::fputc('\n', out);
}

void WriteAgendaJson(std::FILE* out, const CAgendaView& view) {
    CJsonStream json(out);
    json.BeginObject();
    json.Key("nodes");
    json.BeginArray();
    for (const CDateNode& node : view.Nodes()) {
        json.BeginObject();
        json.Key("bold");
        json.Value(node.bold);
        json.Key("date");
        json.Value(node.day.GetTime());
        json.Key("items");
        json.BeginArray();
        for (const CItemNode& item : node.items) {
            json.BeginObject();
            json.Key("carried");
            json.Value(item.carried);
            json.Key("item");
            // Passing true adds m_wOverdueDays, so ItemFromJson would not accept this object.
            json.Text(ItemJsonText(*item.item, true));
            json.Key("picture");
            json.Value(item.picture);
            json.Key("stateMark");
            json.Value(item.stateMark);
            json.Key("text");
            json.Value(item.text);
            json.EndObject();
        }
        json.EndArray();
        json.Key("picture");
        json.Value(node.picture);
        json.Key("text");
        json.Value(node.text);
        json.EndObject();
    }
    json.EndArray();
    json.Key("today");
    json.Value(Today().GetTime());
    json.EndObject();
    std::fputc('\n', out);
}
