#include "app/diagnosticlog.h"

#include "app/paths.h"
#include "app/todoapp.h"
#include "model/intlsettings.h"
#include "model/timestamp.h"

#include <QFile>

#include <string>

#include <fcntl.h>
#include <unistd.h>

CDiagnosticLog::~CDiagnosticLog() { Close(); }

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

namespace {

// printf into a string that grows to the text's length: no text is cut and none overruns.
std::string Format(const char* format, va_list args) {
    char small[768];
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed <= 0)
        return {};
    if (static_cast<size_t>(needed) < sizeof small)
        return std::string(small, static_cast<size_t>(needed));
    std::string big(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    big.resize(static_cast<size_t>(needed));
    return big;
}

QByteArray TimeStampText() {
    const CTimeStamp now = CTimeStamp::Now();
    CToDoApp* app = CToDoApp::Instance();
    if (!app)
        return QByteArray();
    const CIntlSettings& intl = app->Intl();
    return (intl.FormatShortDate(now) + u' ' + intl.FormatTimeHMS(now.GetHour(), now.GetMinute(), now.GetSecond(), true))
        .toUtf8();
}

} // namespace

int CDiagnosticLog::WriteV(const char* format, va_list args) {
    if (!m_file && !m_capture)
        return 0;
    const std::string text = Format(format, args);
    if (text.empty())
        return 0;
    if (m_capture) {
        m_capture->append(text.data(), static_cast<qsizetype>(text.size()));
        return static_cast<int>(text.size());
    }
    if (m_atLineStart) {
        const QByteArray stamp = TimeStampText();
        std::fwrite(stamp.constData(), 1, static_cast<size_t>(stamp.size()), m_file);
        std::fputs(" : ", m_file);
    }
    m_atLineStart = text.back() == '\n';
    std::fwrite(text.data(), 1, text.size(), m_file);
    std::fflush(m_file);
    return static_cast<int>(text.size());
}

QByteArray LogText(const QString& text, bool keepLineBreaks) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) {
            out += c;
        } else if (keepLineBreaks && (c == '\n' || c == '\r')) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            static const char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 0xF];
        }
    }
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
