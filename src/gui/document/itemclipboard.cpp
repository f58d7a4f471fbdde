#include "document/itemclipboard.h"

#include "document/itempayload.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ItemClipboard {

QString MimeType() {
    return QStringLiteral("application/x-kalvory-item");
}

QMimeData* MakeMimeData(const CToDoItem& item, const CToDoDoc& source) {
    auto* data = new QMimeData;
    data->setData(MimeType(), EncodeItemPayload(item, source));
    QByteArray text = ItemPlainText(item);
    if (!text.isEmpty()) {
        // The core's plain text ends in one zero byte, which text on this desktop does not carry.
        if (text.endsWith('\0'))
            text.chop(1);
        data->setText(QString::fromUtf8(text));
    }
    return data;
}

bool OffersItem(const QMimeData* data) {
    if (!data) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        data = clipboard ? clipboard->mimeData() : nullptr;
    }
    return data && data->hasFormat(MimeType());
}

void Copy(const CToDoItem& item, const CToDoDoc& source) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(MakeMimeData(item, source));
}

void Paste(CToDoDoc& list) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!OffersItem(data))
        return;
    // A copy of the bytes: the paste may show a message, and the clipboard may change meanwhile.
    const QByteArray payload = data->data(MimeType());
    PasteItemPayload(list, payload);
}

} // namespace ItemClipboard
