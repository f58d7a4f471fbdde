// The "Contents" stream reader, for every document version it accepts.
#include "document/archive.h"
#include "document/listfile.h"
#include "fuzzsupport.h"
#include "view/viewfilter.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureFuzzApp();
    if (size < 2)
        return 0;
    // The first two bytes choose the version, so that every stored layout is explored.
    const uint16_t version =
        static_cast<uint16_t>(kOldestDocVersion + ((data[0] | (data[1] << 8)) %
                                                   (kNewestDocVersion - kOldestDocVersion + 1)));
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2),
                           static_cast<qsizetype>(size - 2));
    CListContents contents;
    CViewFilter filter;
    try {
        DecodeContents(bytes, version, contents, filter);
    } catch (const CArchiveException&) {
    }
    return 0;
}
