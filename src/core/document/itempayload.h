#pragma once

#include "model/timestamp.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>

class CToDoDoc;
class CToDoItem;

// The private item data that the clipboard ("Kalvory Item") and a drag from the tree carry,
// little-endian: the layout version of what follows (4 bytes; 30003 when written here), the
// identity of the list the item comes from (4 bytes, CToDoDoc::GetListId), then the item's fields
// in their stored form, without a class header.

// The item data of `item`, taken from `source`.
QByteArray EncodeItemPayload(const CToDoItem& item, const CToDoDoc& source);

// The plain text offered beside it: the item's text form (UTF-8) and one zero byte. Empty when
// the item has no text form (a placeholder, an unknown kind): then no plain text is offered.
QByteArray ItemPlainText(const CToDoItem& item);

enum class PayloadResult {
    ok,
    incompatibleVersion, // a layout version outside 20007..30003
    damaged,             // the data ends before the item is complete, or the item has no real kind
};

struct CDecodedPayload {
    uint32_t docVersion = 0;
    uint32_t sourceId = 0;
    std::unique_ptr<CToDoItem> item; // set only for `ok`; owned by the caller
};

// Reads item data back, in the stored layout of the version it names. Shows nothing. Bytes after
// the item are ignored (a clipboard block may be longer than what was written into it).
PayloadResult DecodeItemPayload(const QByteArray& data, CDecodedPayload& out);

// Paste and drop: adds the item of `data` to `list`.
//
// A paste (no `dropDay`) of an item that comes from `list` itself: with a current item that is
// not a placeholder and lies on the pasted item's day, the copy takes that item's priority;
// otherwise the copy moves to the current item's day and stops recurring; with no current item
// it moves to the current day (when there is one) and stops recurring.
// A drop (`dropDay` set: the day of the node under the drop point, 0 for none) of an item from
// `list` itself onto another day moves it there and stops it recurring.
// An item from another list keeps its day. The item then gets a creation time of its own (the
// present moment, moved on by whole seconds past any creation time the list already holds, so
// that it never joins a chain) and chain number 0; a recurring item is expanded into its
// occurrences instead of being added. Then the list is marked changed, refreshed and its Save is
// posted.
//
// A layout version outside 20007..30003 shows message 35104 ("Item", empty version); damaged data
// is logged. In both cases the list is not touched.
PayloadResult PasteItemPayload(CToDoDoc& list, const QByteArray& data,
                               std::optional<CTimeStamp> dropDay = std::nullopt);
