// A whole list file: the compound-file container, then the Header and the Contents.
#include "document/archive.h"
#include "document/compoundfile.h"
#include "document/listfile.h"
#include "fuzzsupport.h"
#include "view/viewfilter.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureFuzzApp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CCompoundFileStreams streams;
    // A refused container or header is a normal outcome and ends the run, so each later stage sees
    // only what the earlier one accepted.
    if (ReadCompoundFile(bytes, streams) != CompoundReadResult::ok)
        return 0;
    CListHeader header;
    if (DecodeHeader(streams.header, header) != HeaderResult::ok)
        return 0;
    CListContents contents;
    CViewFilter filter;
    try {
        // The header's version selects the stored layout. Only CArchiveException counts as a
        // refusal; another exception would escape and be reported as a crash.
        DecodeContents(streams.contents, header.m_wDocVersion, contents, filter);
    } catch (const CArchiveException&) {
    }
    return 0;
}
