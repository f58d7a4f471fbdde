#pragma once

#include "document/listfile.h"
#include "document/listfont.h"
#include "model/todoitem.h"
#include "view/viewfilter.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <string>
#include <vector>

// The JSON form of a list: an object with "header", "font", "filter" (null for a file without a
// filter record) and "items", every field under its member name. Integers are numbers (time
// stamps and intervals as their raw seconds), strings are decoded text.

QJsonObject HeaderToJson(const CListHeader& header);
QJsonObject FontToJson(const CListFont& font);
QJsonObject FilterToJson(const CViewFilter& filter);
// The stored fields of an item; with `withOverdueDays` also m_wOverdueDays, which is not stored.
QJsonObject ItemToJson(const CToDoItem& item, bool withOverdueDays = false);
// The same object as text, byte for byte as QJsonDocument's compact form of ItemToJson writes
// it, without building the object.
std::string ItemJsonText(const CToDoItem& item, bool withOverdueDays = false);

// The reverse, for writing a list. Every field is optional and keeps the value it has in `out`
// when missing; a field of the wrong type or out of its range, or a member that the form does
// not know, is refused with a one-line reason naming it (`where` is the member's path, such as
// "items[3]").
bool HeaderFromJson(const QJsonObject& json, CListHeader& out, QString& error);
bool FontFromJson(const QJsonObject& json, CListFont& out, QString& error);
bool FilterFromJson(const QJsonObject& json, CViewFilter& out, QString& error);
bool ItemFromJson(const QJsonObject& json, CToDoItem& out, const QString& where, QString& error);

// A whole list document in the JSON form.
struct CJsonList {
    bool hasHeader = false;
    CListHeader header;
    bool hasFont = false;
    CListFont font;
    bool hasFilter = false;
    std::unique_ptr<CViewFilter> filter = std::make_unique<CViewFilter>();
    std::vector<std::unique_ptr<CToDoItem>> items;
};
// Reads the document `json` (the text of a file); "items" is required, the rest optional
// (null counts as missing). Items missing fields take the default-construction values.
bool ListFromJson(const QByteArray& json, CJsonList& out, QString& error);
