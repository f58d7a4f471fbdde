#pragma once

#include <QString>

class QMimeData;
class CToDoDoc;
class CToDoItem;

// The clipboard and drag glue of an item: the core's item data under the private MIME type,
// and beside it the item's text form as plain text.
namespace ItemClipboard {

// "application/x-kalvory-item": the core's item payload, the list it comes from included.
QString MimeType();

// The data that a copy or a drag of `item` (an item of `source`) offers: the private form, and
// plain text when the item has a text form. The caller owns the answer.
QMimeData* MakeMimeData(const CToDoItem& item, const CToDoDoc& source);

// Whether `data` (the clipboard's when null) offers the private form.
bool OffersItem(const QMimeData* data = nullptr);

// Puts `item` of `source` on the clipboard, replacing what was there.
void Copy(const CToDoItem& item, const CToDoDoc& source);

// Pastes the clipboard's item into `list` through the core (which reports an incompatible or
// damaged block and then leaves the list alone). Nothing when the clipboard offers no item.
void Paste(CToDoDoc& list);

} // namespace ItemClipboard
