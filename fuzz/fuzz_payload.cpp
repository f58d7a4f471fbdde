// The item payload of the clipboard and of drags: decoded, then pasted into a list as coming from
// another list and as coming from the same list, and dropped.
#include "app/todoapp.h"
#include "app/userinterface.h"
#include "document/itempayload.h"
#include "document/tododoc.h"
#include "fuzzsupport.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class CSilentUserInterface : public CUserInterface {
public:
    int ShowMessage(const QString&, unsigned) override { return IDOK; }
};

void SetSourceId(QByteArray& bytes, uint32_t id) {
    if (bytes.size() < 8)
        return;
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<char>((id >> (8 * i)) & 0xFF);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureFuzzApp();
    static CSilentUserInterface silent;
    TheApp().SetUserInterface(&silent);
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    CDecodedPayload decoded;
    const PayloadResult result = DecodeItemPayload(bytes, decoded);
    if ((result == PayloadResult::ok) != static_cast<bool>(decoded.item))
        std::abort();

    CToDoDoc list;
    if (PasteItemPayload(list, bytes) != result)
        std::abort();
    if (result != PayloadResult::ok && list.GetCount() != 0)
        std::abort();
    if (result == PayloadResult::ok) {
        // Again as a paste within this list, with whatever the first paste made current.
        SetSourceId(bytes, list.GetListId());
        PasteItemPayload(list, bytes);
        PasteItemPayload(list, bytes, decoded.item->m_DueDate + CTimeInterval(3, 0, 0, 0));
        list.RefreshView();
    }
    return 0;
}
