#include "app/diagnosticlog.h"

#include "app/paths.h"
#include "app/todoapp.h"
#include "model/intlsettings.h"
#include "model/timestamp.h"

#include <QFile>

#include <algorithm>
#include <cstring>

#include <string>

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
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    m_file = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
    if (fd >= 0 && !m_file)
        ::close(fd);
    m_atLineStart = true;
    if (m_file && !append && ::ftruncate(::fileno(m_file), 0) != 0) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    return m_file != nullptr;
}

void CDiagnosticLog::Close() {
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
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
    StampKey key{now.GetTime(),  TimeZoneGeneration(), intl.m_iTime,
                 intl.m_iTLZero, intl.m_nDateOrder,    intl.m_chDateSep,
                 intl.m_sTime,   intl.m_s1159,         intl.m_s2359};
    if (key == m_stampKey && !m_stamp.isEmpty())
        return m_stamp;
    m_stamp = (intl.FormatShortDate(now) + u' ' +
               intl.FormatTimeHMS(now.GetHour(), now.GetMinute(), now.GetSecond(), true))
                  .toUtf8();
    m_stamp += " : ";
    m_stampKey = std::move(key);
    return m_stamp;
}

int CDiagnosticLog::WriteV(const char* format, va_list args) {
    if (!m_file && !m_capture)
        return 0;
    // printf into a buffer on the stack; a longer text gets a buffer of its length, so no text
    // is cut and none overruns.
    char small[768];
    va_list copy;
    va_copy(copy, args);
    int needed = LogFormat(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) {
        va_copy(copy, args);
        needed = std::vsnprintf(small, sizeof small, format, copy);
        va_end(copy);
    }
    if (needed <= 0)
        return 0;
    const size_t length = static_cast<size_t>(needed);
    std::string big;
    const char* text = small;
    if (length >= sizeof small) {
        big.resize(length + 1);
        std::vsnprintf(big.data(), big.size(), format, args);
        text = big.data();
    }
    if (m_capture) {
        std::fwrite(text, 1, length, m_capture);
        return needed;
    }
    if (m_atLineStart) {
        const QByteArray& stamp = StampText();
        // Without an application object there is no stamp: the line begins with " : " alone.
        if (!stamp.isEmpty())
            std::fwrite(stamp.constData(), 1, static_cast<size_t>(stamp.size()), m_file);
        else
            std::fputs(" : ", m_file);
    }
    m_atLineStart = text[length - 1] == '\n';
    std::fwrite(text, 1, length, m_file);
    std::fflush(m_file);
    return needed;
}

QByteArray LogText(const QString& text, bool keepLineBreaks) {
    const QByteArray utf8 = text.toUtf8();
    // Most texts hold no control character: they go as they are.
    if (std::none_of(utf8.begin(), utf8.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 0x20 || u == 0x7F;
        }))
        return utf8;
    // Room for the longest form, four characters a byte; cut to what was written.
    QByteArray out(utf8.size() * 4, Qt::Uninitialized);
    char* to = out.data();
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) {
            *to++ = c;
        } else if (keepLineBreaks && (c == '\n' || c == '\r')) {
            *to++ = c;
        } else if (c == '\n' || c == '\r' || c == '\t') {
            *to++ = '\\';
            *to++ = c == '\n' ? 'n' : c == '\r' ? 'r' : 't';
        } else {
            static const char hex[] = "0123456789ABCDEF";
            *to++ = '\\';
            *to++ = 'x';
            *to++ = hex[u >> 4];
            *to++ = hex[u & 0xF];
        }
    }
    out.truncate(to - out.data());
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

void CloseLog() {
    if (CToDoApp* app = CToDoApp::Instance())
        app->Log().Close();
}
