#pragma once

#include <QByteArray>
#include <QString>

#include <cstdarg>
#include <cstdint>
#include <cstdio>

// The running account of what the program does (kalvory3.log). Appended and flushed after every
// piece; never read by the program. Each line begins with a time stamp.
class CDiagnosticLog {
public:
    CDiagnosticLog() = default;
    ~CDiagnosticLog();
    CDiagnosticLog(const CDiagnosticLog&) = delete;
    CDiagnosticLog& operator=(const CDiagnosticLog&) = delete;

    // Opens `path` for appending (created when missing), cut to empty first unless `append`.
    // Every piece goes to the end of the file, after what other writers put there meanwhile.
    // Answers false and stays closed when the file cannot be opened; writing then does nothing.
    bool Open(const QString& path, bool append);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    // Writes one piece of printf-formatted text of any length; answers its length in bytes,
    // 0 when nothing was written (log closed or empty text).
    int WriteV(const char* format, va_list args);

    // While capturing, every piece goes to the stream `into` instead (buffered as the stream is),
    // without time stamps (for a tool that prints what the program would log). Null ends the
    // capture.
    void SetCapture(std::FILE* into) { m_capture = into; }

private:
    // The time stamp of a line beginning now: formatted once per second (and again when the
    // regional forms or the time zone change), since a burst of lines shares one second.
    const QByteArray& StampText();

    // What the remembered stamp was made from.
    struct StampKey {
        int32_t time = -1;
        unsigned zone = 0;
        int iTime = 0, iTLZero = 0, dateOrder = 0;
        QChar dateSep;
        QString sTime, s1159, s2359;
        bool operator==(const StampKey&) const = default;
    };

    std::FILE* m_file = nullptr;
    bool m_atLineStart = true;
    std::FILE* m_capture = nullptr;
    StampKey m_stampKey;
    QByteArray m_stamp;
};

// The application's log (no-ops without an application object).
bool OpenLog(bool append);
// Item texts and other outside text must be passed as arguments ("%s"), never as the format;
// the compiler checks the arguments against the format.
int WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CloseLog();

// The log's own printf into `out` (`size` bytes), for the conversions its lines use; answers the
// length, or -1 (the C library's vsnprintf is used then) for a format it does not handle or a
// text that does not fit. Uses up `args`.
int LogFormat(char* out, size_t size, const char* format, va_list args);

// An item's text as it goes into the log: UTF-8 with line breaks, tabs and the other control
// characters written as \n, \r, \t and \xNN, so that no text can start a line of its own.
// With `keepLineBreaks` (the notes of a dump, shown over several lines) CR and LF stay.
QByteArray LogText(const QString& text, bool keepLineBreaks = false);
