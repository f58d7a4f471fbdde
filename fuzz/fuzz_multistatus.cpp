// The multistatus reader of the sync: any bytes a server sends either give a clear refusal or
// responses; a refusal leaves nothing behind.
#include "multistatus.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CMultistatus ms;
    QString error;
    if (!ParseMultistatus(bytes, ms, error) && (error.isEmpty() || !ms.responses.empty()))
        std::abort();
    return 0;
}
