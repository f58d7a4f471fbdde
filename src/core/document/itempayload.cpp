/*
 * Packs a single item into a block of bytes and puts such a block back into a list.
 * EncodeItemPayload and DecodeItemPayload must handle the version, the source list's identity and
 * the item fields in the same order. PasteItemPayload decodes first and touches the list only on
 * success; the stored identity then decides whether the item is repositioned before it gets its
 * new creation time and is added or expanded.
 */
#include "document/itempayload.h"

#include "app/diagnosticlog.h"
#include "app/userinterface.h"
#include "document/archive.h"
#include "document/listfile.h"
#include "document/listreader.h"
#include "document/listview.h"
#include "document/tododoc.h"
#include "model/todoitem.h"

#include <unordered_set>

namespace {

// One comparison is enough because the kind is unsigned; it relies on the real kinds having values
// up to ITEM_REMINDER.
bool IsRealKind(uint16_t kind) {
    return kind <= ITEM_REMINDER;
}

// Where an item that comes from the list it is pasted into lands.
void PlaceInSameList(const CToDoDoc& list, CToDoItem& item,
                     const std::optional<CTimeStamp>& dropDay) {
    // A drop never looks at the current item. With day 0, or the day the item already has, it
    // stays unchanged and keeps recurring.
    if (dropDay) {
        if (*dropDay != CTimeStamp(0) && !SameDay(*dropDay, item.GetNoonDate())) {
            item.m_DueDate = DateAtNoon(*dropDay);
            item.m_fRecurring = 0;
        }
        return;
    }
    if (const CToDoItem* current = list.GetCurrentItem()) {
        if (!current->IsPseudo() && SameDay(current->GetNoonDate(), item.GetNoonDate())) {
            // Only the priority changes here, so a recurring item pasted on its own day still
            // recurs.
            item.m_wPriority = current->m_wPriority;
        } else {
            item.m_DueDate = current->GetNoonDate();
            item.m_fRecurring = 0;
        }
    } else if (list.GetCurrentDay() != CTimeStamp(0)) {
        item.m_DueDate = list.GetCurrentDay();
        item.m_fRecurring = 0;
    }
}

} // namespace

QByteArray EncodeItemPayload(const CToDoItem& item, const CToDoDoc& source) {
    CArchiveWriter ar(kCurrentDocVersion);
    ar.WriteU32(kCurrentDocVersion);
    ar.WriteU32(source.GetListId());
    item.Serialize(ar);
    return ar.TakeData();
}

QByteArray ItemPlainText(const CToDoItem& item) {
    QString text;
    if (!item.GetText(text))
        return QByteArray();
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    return bytes;
}

PayloadResult DecodeItemPayload(const QByteArray& data, CDecodedPayload& out) {
    // Clears what an earlier call left, so a failure cannot hand back an old item. The version and
    // identity may still be filled in when the result is not `ok`.
    out = CDecodedPayload();
    CArchiveReader ar(data);
    auto item = std::make_unique<CToDoItem>();
    try {
        out.docVersion = ar.ReadU32();
        out.sourceId = ar.ReadU32();
        if (out.docVersion < kOldestDocVersion || out.docVersion > kNewestDocVersion)
            return PayloadResult::incompatibleVersion;
        // Must come before Serialize, which reads the fields in the layout of this version.
        ar.SetDocVersion(out.docVersion);
        item->Serialize(ar);
    } catch (const CArchiveException&) {
        return PayloadResult::damaged;
    }
    if (!IsRealKind(item->m_wType))
        return PayloadResult::damaged;
    out.item = std::move(item);
    return PayloadResult::ok;
}

PayloadResult PasteItemPayload(CToDoDoc& list, const QByteArray& data,
                               std::optional<CTimeStamp> dropDay) {
    CDecodedPayload payload;
    const PayloadResult result = DecodeItemPayload(data, payload);
    if (result == PayloadResult::incompatibleVersion) {
        ShowMessage(IncompatibleBuildMessage(QStringLiteral("Item"), QString()),
                    MB_ICONEXCLAMATION);
        return result;
    }
    if (result != PayloadResult::ok) {
        WriteLog("Item data refused: it ends early or holds no item (%d bytes)\n",
                 static_cast<int>(data.size()));
        return result;
    }

    std::unique_ptr<CToDoItem> item = std::move(payload.item);
    if (payload.sourceId == list.GetListId())
        PlaceInSameList(list, *item, dropDay);
    item->m_CreationDateTime = list.UnusedCreationTime(CTimeStamp::Now());
    item->m_wChainID = 0;
    // Tested after PlaceInSameList, which may have cleared the flag; a recurring item moved to
    // another day is therefore added as a single item.
    if (item->m_fRecurring)
        item->GenerateOccurrences(list); // the template itself is not kept
    else
        list.AddItem(std::move(item), false);

    list.SetModifiedFlag();
    list.RefreshView();
    if (list.GetView())
        list.GetView()->PostSave();
    return PayloadResult::ok;
}
