#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string_view>

// The running account of what the program does (kalvory3.log). Every piece reaches the file in
// one write before the call returns (a crash loses no line); never read by the program. Each line
// begins with a time stamp.
class CIntlSettings;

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
    bool IsOpen() const { return m_fd >= 0; }

    // Writes one piece of printf-formatted text of any length; answers its length in bytes,
    // 0 when nothing was written (log closed or empty text).
    int WriteV(const char* format, va_list args);
    // Writes the line "<what> - (<identity>) <text>\n", the text as LogText gives it; answers
    // its length in bytes, 0 when the log is closed.
    int WriteItemLine(const char* what, long identity, QStringView text);

    // While capturing, every piece goes to the stream `into` instead (buffered as the stream is),
    // without time stamps (for a tool that prints what the program would log). Null ends the
    // capture.
    void SetCapture(std::FILE* into) { m_capture = into; }

private:
    // The time stamp of a line beginning now: formatted once per second (and again when the
    // regional forms or the time zone change), since a burst of lines shares one second.
    const QByteArray& StampText();

    // What goes before a piece: the stamp when it begins a line of the file, else nothing.
    std::string_view Prefix();
    // Writes the piece of `length` bytes that follows room for `prefix` in `buffer`: to the
    // capture as it is, or to the file in one write with the prefix before it.
    void Put(std::string_view prefix, char* buffer, size_t length);

    // What the remembered stamp was made from. The texts are kept as copies of the formatter's:
    // while one still shares its data with the formatter's, it cannot have changed.
    struct StampKey {
        int32_t time = -1;
        unsigned zone = 0;
        int iTime = 0, iTLZero = 0, dateOrder = 0;
        QChar dateSep;
        QString sTime, s1159, s2359;
        bool Holds(int32_t now, unsigned zoneNow, const CIntlSettings& intl) const;
    };

    int m_fd = -1;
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

// One line about an item, "<what> - (<identity>) <description>\n": the same bytes as
// WriteLog("<what> - (%ld) %s\n", identity, LogText(description).constData()), without the
// copies of the text.
int WriteItemLog(const char* what, long identity, QStringView description);

// An item's text as it goes into the log: UTF-8 with line breaks, tabs and the other control
// characters written as \n, \r, \t and \xNN, so that no text can start a line of its own.
// With `keepLineBreaks` (the notes of a dump, shown over several lines) CR and LF stay.
// A lone surrogate is written as '?', as QString::toUtf8 writes it.
QByteArray LogText(QStringView text, bool keepLineBreaks = false);

// The same text written at `to`, which has room for kLogTextGrowth bytes for every UTF-16 unit
// of `text`; answers the end of what was written.
constexpr size_t kLogTextGrowth = 4;
char* PutLogText(char* to, QStringView text, bool keepLineBreaks = false);
