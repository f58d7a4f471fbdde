#include "app/diagnosticlog.h"

#include "app/paths.h"
#include "app/todoapp.h"
#include "model/intlsettings.h"
#include "model/timestamp.h"

#include <QFile>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include <string>
#include <string_view>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// The C library's printf sets itself up for every call, which costs more than the formatting of
// a line: the conversions the log's lines use are printed here (d i u x X c s %, the flags - and
// 0, a width, the lengths hh h l ll z), byte for byte as the C library prints them.
int LogFormat(char* out, size_t size, const char* format, va_list args) {
    size_t n = 0;
    const auto put = [&](char c) {
        if (n + 1 >= size)
            return false;
        out[n++] = c;
        return true;
    };
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            // The text up to the next conversion at once.
            const char* run = std::strchr(f, '%');
            const size_t length = run ? size_t(run - f) : std::strlen(f);
            if (n + length + 1 > size)
                return -1;
            std::memcpy(out + n, f, length);
            n += length;
            f += length - 1;
            continue;
        }
        ++f;
        bool left = false, zero = false;
        for (;; ++f) {
            if (*f == '-')
                left = true;
            else if (*f == '0')
                zero = true;
            else
                break;
        }
        size_t width = 0;
        while (*f >= '0' && *f <= '9')
            width = width * 10 + size_t(*f++ - '0');
        int length = 0; // -2 hh, -1 h, 1 l, 2 ll, 3 z
        if (*f == 'h') {
            length = f[1] == 'h' ? -2 : -1;
            f += f[1] == 'h' ? 2 : 1;
        } else if (*f == 'l') {
            length = f[1] == 'l' ? 2 : 1;
            f += f[1] == 'l' ? 2 : 1;
        } else if (*f == 'z') {
            length = 3;
            ++f;
        }
        char digits[24];
        const char* text = digits;
        size_t textLength = 0;
        bool negative = false;
        bool number = true;
        switch (*f) {
        case 'd':
        case 'i': {
            long long v = length == 2 ? va_arg(args, long long)
                        : length == 1 ? va_arg(args, long)
                        : length == 3 ? static_cast<long long>(va_arg(args, ssize_t))
                                      : va_arg(args, int);
            if (length == -1)
                v = static_cast<short>(v);
            else if (length == -2)
                v = static_cast<signed char>(v);
            negative = v < 0;
            unsigned long long u = negative ? 0ull - static_cast<unsigned long long>(v)
                                            : static_cast<unsigned long long>(v);
            char* end = digits + sizeof digits;
            char* p = end;
            do {
                *--p = char('0' + u % 10);
                u /= 10;
            } while (u);
            text = p;
            textLength = size_t(end - p);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            unsigned long long u = length == 2 ? va_arg(args, unsigned long long)
                                 : length == 1 ? va_arg(args, unsigned long)
                                 : length == 3 ? va_arg(args, size_t)
                                               : va_arg(args, unsigned);
            if (length == -1)
                u = static_cast<unsigned short>(u);
            else if (length == -2)
                u = static_cast<unsigned char>(u);
            const unsigned base = *f == 'u' ? 10 : 16;
            const char* figures = *f == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
            char* end = digits + sizeof digits;
            char* p = end;
            do {
                *--p = figures[u % base];
                u /= base;
            } while (u);
            text = p;
            textLength = size_t(end - p);
            break;
        }
        case 'c':
            if (length != 0)
                return -1;
            digits[0] = static_cast<char>(va_arg(args, int));
            textLength = 1;
            number = false;
            break;
        case 's': {
            if (length != 0)
                return -1;
            const char* v = va_arg(args, const char*);
            text = v ? v : "(null)";
            textLength = std::strlen(text);
            number = false;
            break;
        }
        case '%':
            if (!put('%'))
                return -1;
            continue;
        default:
            return -1;
        }
        const size_t shown = textLength + (negative ? 1 : 0);
        const size_t pad = width > shown ? width - shown : 0;
        const bool zeros = zero && !left && number;
        if (n + pad + shown + 1 > size)
            return -1;
        if (!left && !zeros)
            for (size_t i = 0; i < pad; ++i)
                out[n++] = ' ';
        if (negative)
            out[n++] = '-';
        if (zeros)
            for (size_t i = 0; i < pad; ++i)
                out[n++] = '0';
        std::memcpy(out + n, text, textLength);
        n += textLength;
        if (left)
            for (size_t i = 0; i < pad; ++i)
                out[n++] = ' ';
    }
    out[n] = '\0';
    return static_cast<int>(n);
}

CDiagnosticLog::~CDiagnosticLog() {
    Close();
}

bool CDiagnosticLog::Open(const QString& path, bool append) {
    Close();
    // Always opened for appending: another program (the command line beside the desktop
    // program) may write to the same log meanwhile, and every piece must go after its lines.
    // The log holds every item's description: it is created readable by its owner only.
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                  0600);
    m_atLineStart = true;
    if (m_fd >= 0 && !append && ::ftruncate(m_fd, 0) != 0)
        Close();
    return m_fd >= 0;
}

void CDiagnosticLog::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

namespace {

// Whether a kept copy of a text still equals the text: at once while they share their data.
bool SameText(const QString& kept, const QString& now) {
    return (kept.constData() == now.constData() && kept.size() == now.size()) || kept == now;
}

} // namespace

bool CDiagnosticLog::StampKey::Holds(int32_t now, unsigned zoneNow,
                                     const CIntlSettings& intl) const {
    return time == now && zone == zoneNow && iTime == intl.m_iTime &&
           iTLZero == intl.m_iTLZero && dateOrder == intl.m_nDateOrder &&
           dateSep == intl.m_chDateSep && SameText(sTime, intl.m_sTime) &&
           SameText(s1159, intl.m_s1159) && SameText(s2359, intl.m_s2359);
}

const QByteArray& CDiagnosticLog::StampText() {
    CToDoApp* app = CToDoApp::Instance();
    if (!app) {
        m_stampKey = StampKey();
        m_stamp.clear();
        return m_stamp;
    }
    const CIntlSettings& intl = app->Intl();
    const CTimeStamp now = CTimeStamp::Now();
    if (!m_stamp.isEmpty() && m_stampKey.Holds(now.GetTime(), TimeZoneGeneration(), intl))
        return m_stamp;
    m_stamp = (intl.FormatShortDate(now) + u' ' +
               intl.FormatTimeHMS(now.GetHour(), now.GetMinute(), now.GetSecond(), true))
                  .toUtf8();
    m_stamp += " : ";
    m_stampKey = StampKey{now.GetTime(),  TimeZoneGeneration(), intl.m_iTime,
                          intl.m_iTLZero, intl.m_nDateOrder,    intl.m_chDateSep,
                          intl.m_sTime,   intl.m_s1159,         intl.m_s2359};
    return m_stamp;
}

std::string_view CDiagnosticLog::Prefix() {
    if (m_capture || !m_atLineStart)
        return {};
    const QByteArray& stamp = StampText();
    // Without an application object there is no stamp: the line begins with " : " alone.
    if (stamp.isEmpty())
        return " : ";
    return {stamp.constData(), size_t(stamp.size())};
}

void CDiagnosticLog::Put(std::string_view prefix, char* buffer, size_t length) {
    char* const text = buffer + prefix.size();
    if (m_capture) {
        std::fwrite(text, 1, length, m_capture);
        return;
    }
    m_atLineStart = text[length - 1] == '\n';
    if (!prefix.empty()) // an empty view may have no bytes at all
        std::memcpy(buffer, prefix.data(), prefix.size());
    const char* from = buffer;
    size_t left = prefix.size() + length;
    while (left > 0) {
        const ssize_t written = ::write(m_fd, from, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        from += written;
        left -= size_t(written);
    }
}

int CDiagnosticLog::WriteV(const char* format, va_list args) {
    if (m_fd < 0 && !m_capture)
        return 0;
    const std::string_view prefix = Prefix();
    // printf into a buffer on the stack after room for the prefix; a longer text gets a buffer
    // of its length, so no text is cut and none overruns.
    char small[1024];
    char* buffer = small;
    std::string big;
    int needed = -1;
    if (prefix.size() < sizeof small) {
        char* const text = small + prefix.size();
        const size_t size = sizeof small - prefix.size();
        va_list copy;
        va_copy(copy, args);
        needed = LogFormat(text, size, format, copy);
        va_end(copy);
        if (needed < 0) {
            va_copy(copy, args);
            needed = std::vsnprintf(text, size, format, copy);
            va_end(copy);
            if (needed >= 0 && size_t(needed) >= size)
                needed = -1;
        }
    }
    if (needed < 0) {
        va_list copy;
        va_copy(copy, args);
        needed = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (needed > 0) {
            big.resize(prefix.size() + size_t(needed) + 1);
            std::vsnprintf(big.data() + prefix.size(), size_t(needed) + 1, format, args);
            buffer = big.data();
        }
    }
    if (needed <= 0)
        return 0;
    Put(prefix, buffer, size_t(needed));
    return needed;
}

int CDiagnosticLog::WriteItemLine(const char* what, long identity, QStringView text) {
    if (m_fd < 0 && !m_capture)
        return 0;
    const std::string_view prefix = Prefix();
    const size_t whatLength = std::strlen(what);
    // what, " - (", the number, ") ", the text, the line end.
    const size_t most = prefix.size() + whatLength + 4 + 24 + 2 +
                        size_t(text.size()) * kLogTextGrowth + 1;
    char small[1024];
    std::string big;
    char* buffer = small;
    if (most > sizeof small) {
        big.resize(most);
        buffer = big.data();
    }
    char* const start = buffer + prefix.size();
    char* to = start;
    std::memcpy(to, what, whatLength);
    to += whatLength;
    std::memcpy(to, " - (", 4);
    to += 4;
    // Identities are stamps: their digits come quicker in 32 bits.
    to = identity >= INT32_MIN && identity <= INT32_MAX
             ? std::to_chars(to, to + 24, static_cast<int32_t>(identity)).ptr
             : std::to_chars(to, to + 24, identity).ptr;
    *to++ = ')';
    *to++ = ' ';
    to = PutLogText(to, text);
    *to++ = '\n';
    const size_t length = size_t(to - start);
    Put(prefix, buffer, length);
    return static_cast<int>(length);
}

namespace {

// Whether the four UTF-16 units of `units` are all printable ASCII (0x20..0x7E): each below 0x80,
// each at least 0x20 (adding 0x60 reaches 0x80), none 0x7F (adding 1 reaches 0x80).
bool PrintableAscii(uint64_t units) {
    constexpr uint64_t kEach = 0x0001000100010001ull;
    constexpr uint64_t kBit7 = 0x80 * kEach;
    return (units & (0xFF80 * kEach)) == 0 && ((units + 0x60 * kEach) & kBit7) == kBit7 &&
           ((units + kEach) & kBit7) == 0;
}

} // namespace

char* PutLogText(char* to, QStringView text, bool keepLineBreaks) {
    static const char hex[] = "0123456789ABCDEF";
    const char16_t* from = text.utf16();
    const char16_t* const end = from + text.size();
    while (from != end) {
        // Most texts are printable ASCII: four units at a time while they are (the first unit
        // in the low bits, the first byte first).
        if constexpr (std::endian::native == std::endian::little) {
            for (uint64_t units = 0; end - from >= 4; from += 4, to += 4) {
                std::memcpy(&units, from, sizeof units);
                if (!PrintableAscii(units))
                    break;
                // The low bytes of the four units side by side.
                units = (units | units >> 8) & 0x0000FFFF0000FFFFull;
                const auto bytes = static_cast<uint32_t>(units | units >> 16);
                std::memcpy(to, &bytes, sizeof bytes);
            }
        }
        if (from == end)
            break;
        const char16_t u = *from++;
        if (u >= 0x20 && u < 0x7F) {
            *to++ = char(u);
        } else if (u < 0x80) {
            if (keepLineBreaks && (u == '\n' || u == '\r')) {
                *to++ = char(u);
            } else if (u == '\n' || u == '\r' || u == '\t') {
                *to++ = '\\';
                *to++ = u == '\n' ? 'n' : u == '\r' ? 'r' : 't';
            } else {
                *to++ = '\\';
                *to++ = 'x';
                *to++ = hex[u >> 4];
                *to++ = hex[u & 0xF];
            }
        } else if (u < 0x800) {
            *to++ = char(0xC0 | (u >> 6));
            *to++ = char(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            *to++ = char(0xE0 | (u >> 12));
            *to++ = char(0x80 | ((u >> 6) & 0x3F));
            *to++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && from != end && QChar::isLowSurrogate(*from)) {
            const char32_t c = QChar::surrogateToUcs4(u, *from++);
            *to++ = char(0xF0 | (c >> 18));
            *to++ = char(0x80 | ((c >> 12) & 0x3F));
            *to++ = char(0x80 | ((c >> 6) & 0x3F));
            *to++ = char(0x80 | (c & 0x3F));
        } else {
            *to++ = '?'; // a surrogate without its other half
        }
    }
    return to;
}

QByteArray LogText(QStringView text, bool keepLineBreaks) {
    QByteArray out(text.size() * qsizetype(kLogTextGrowth), Qt::Uninitialized);
    out.truncate(PutLogText(out.data(), text, keepLineBreaks) - out.data());
    return out;
}

bool OpenLog(bool append) {
    CToDoApp* app = CToDoApp::Instance();
    return app && app->Log().Open(LogFilePath(), append);
}

int WriteLog(const char* format, ...) {
    CToDoApp* app = CToDoApp::Instance();
    if (!app)
        return 0;
    va_list args;
    va_start(args, format);
    const int written = app->Log().WriteV(format, args);
    va_end(args);
    return written;
}

int WriteItemLog(const char* what, long identity, QStringView description) {
    CToDoApp* app = CToDoApp::Instance();
    return app ? app->Log().WriteItemLine(what, identity, description) : 0;
}

void CloseLog() {
    if (CToDoApp* app = CToDoApp::Instance())
        app->Log().Close();
}
