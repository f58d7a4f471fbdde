// The iCalendar reader: any bytes either give a clear refusal or items; the items are written
// as iCalendar again, and that must read back to as many items.
#include "document/icalendar.h"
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
    CICalendarRead read;
    if (!ReadICalendar(bytes, list, read)) {
        if (read.error.isEmpty() || !read.items.empty())
            std::abort();
        return 0;
    }
    const size_t count = read.items.size();
    list.AddItems(std::move(read.items));
    int written = 0;
    const QByteArray again = BuildICalendar(list, &written);
    CToDoDoc back;
    CICalendarRead reread;
    if (!ReadICalendar(again, back, reread) || reread.items.size() != count ||
        static_cast<size_t>(written) != count)
        std::abort();
    return 0;
}
