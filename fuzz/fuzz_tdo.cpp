// The 1.0 list file reader (.tdo): records into a list, then the list refreshed and exported, so
// that every item it makes also goes through the text forms.
#include "document/export.h"
#include "document/import1.h"
#include "document/tododoc.h"
#include "fuzzsupport.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureFuzzApp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CToDoDoc list;
    Version1Read result = Version1Read::complete;
    const int added = AddVersion1Items(list, bytes, &result);
    // Each record takes at least 2 + 5 + 2 bytes.
    if (added < 0 || added != list.GetCount() || static_cast<size_t>(added) * 9 > size)
        std::abort();
    list.RefreshView();
    int exported = 0;
    BuildExport(list, SAVE_TEXT, &exported);
    if (exported != added)
        std::abort();
    BuildExport(list, SAVE_DELIMITED);
    return 0;
}
