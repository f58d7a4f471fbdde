#pragma once

#include "model/timestamp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

// The stored encodings shared by the list file, the clipboard payload and the filter record:
// little-endian integers; a string as its length (1 byte below 255; else 0xFF and 2 bytes below
// 0xFFFE; else 0xFF, 0xFFFF and 4 bytes) and its 8-bit (Windows-1252) characters; a count as
// 2 bytes below 0xFFFF, else 0xFFFF and 4 bytes. A text that Windows-1252 cannot hold is written
// in the 16-bit form: 0xFF, 0xFFFE, then the length in the same form and UTF-16 code units.

// Raised by the readers and writers; caught by the command that started the work.
class CArchiveException : public std::exception {
public:
    enum Cause { generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(Cause cause) : m_cause(cause) {}
    const char* what() const noexcept override;
    Cause m_cause;
};

// The layout version written by this program.
constexpr uint32_t kCurrentDocVersion = 30003;

class CArchiveWriter {
public:
    explicit CArchiveWriter(uint32_t docVersion = kCurrentDocVersion) : m_docVersion(docVersion) {}

    uint32_t DocVersion() const { return m_docVersion; }
    const QByteArray& Data() const { return m_data; }
    QByteArray TakeData() { return std::move(m_data); }
    // Starts again with no data, keeping the memory that the data took.
    void Clear() { m_data.resize(0); }

    void WriteU8(uint8_t v);
    void WriteU16(uint16_t v);
    void WriteU32(uint32_t v);
    void WriteI16(int16_t v) { WriteU16(static_cast<uint16_t>(v)); }
    void WriteI32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }
    void WriteTime(CTimeStamp t) { WriteI32(t.GetTime()); }
    void WriteTime(CTimeInterval t) { WriteI32(t.GetTotalSeconds()); }
    void WriteBytes(const QByteArray& bytes) { m_data.append(bytes); }
    void WriteCount(uint32_t count);
    void WriteString(const QString& text);

private:
    void WriteLength(uint32_t length);
    // `size` more bytes at the end, to be written there.
    char* Extend(qsizetype size);
    uint32_t m_docVersion;
    QByteArray m_data;
};

class CArchiveReader {
public:
    // Reads `data` (shared, not copied) in the layout of document version `docVersion`.
    explicit CArchiveReader(QByteArray data, uint32_t docVersion = 0) : m_data(std::move(data)), m_docVersion(docVersion) {}

    // The document version in force for the items read from here.
    uint32_t DocVersion() const { return m_docVersion; }
    void SetDocVersion(uint32_t v) { m_docVersion = v; }

    qsizetype Position() const { return m_pos; }
    qsizetype Remaining() const { return m_data.size() - m_pos; }
    bool AtEnd() const { return m_pos >= m_data.size(); }

    // Each read throws CArchiveException(endOfFile) when the data ends first. Lengths and counts
    // are checked against the bytes that remain before anything is allocated.
    uint8_t ReadU8() {
        Need(1);
        return static_cast<uint8_t>(m_data.constData()[m_pos++]);
    }
    uint16_t ReadU16() {
        Need(2);
        const auto* p = reinterpret_cast<const uint8_t*>(m_data.constData() + m_pos);
        m_pos += 2;
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    uint32_t ReadU32() {
        Need(4);
        const auto* p = reinterpret_cast<const uint8_t*>(m_data.constData() + m_pos);
        m_pos += 4;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    int16_t ReadI16() { return static_cast<int16_t>(ReadU16()); }
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    CTimeStamp ReadTimeStamp() { return CTimeStamp(ReadI32()); }
    CTimeInterval ReadInterval() { return CTimeInterval(ReadI32()); }
    QByteArray ReadBytes(qsizetype n);
    void Skip(qsizetype n) {
        Need(n);
        m_pos += n;
    }
    // A count of elements that each take at least `minBytesEach` bytes.
    uint32_t ReadCount(uint32_t minBytesEach = 1);
    QString ReadString() {
        // Most texts of a record are empty: one length byte of 0, taken here.
        if (m_pos < m_data.size() && m_data.constData()[m_pos] == 0) {
            ++m_pos;
            return QString();
        }
        return ReadStoredString();
    }
    // As ReadString, but a text equal to one that this reader gave a little before shares its
    // string, as the copies of one item (the occurrences of a recurring one) share theirs in
    // memory: for the texts of records, which repeat.
    QString ReadSharedString();
    // `count` keywords (ReadSharedString each); equal lists read by this reader share one list.
    QStringList ReadKeywords(uint32_t count);

    // Gives the memory of the whole pages already read back to the system. Only for data that
    // nobody reads again: those bytes read as zeros afterwards.
    void ReleaseRead();

private:
    // The reads are inline, every field of every item goes through them; the throw is not.
    void Need(qsizetype n) const {
        if (n < 0 || n > Remaining()) [[unlikely]]
            ThrowEndOfFile();
    }
    [[noreturn]] static void ThrowEndOfFile();
    QString ReadStoredString();
    // The length of a string and whether its characters are 16-bit; throws as every read does.
    uint32_t ReadStringLength(bool& wide);
    // Moves past one string without decoding it; throws as every read does.
    void SkipString();
    QByteArray m_data;
    qsizetype m_pos = 0;
    qsizetype m_released = 0; // the bytes before this are given back
    std::vector<QString> m_recentTexts; // by the hash of their stored bytes (empty until needed)
    std::vector<std::pair<QByteArray, QStringList>> m_keywordLists; // and their lists
    uint32_t m_docVersion;
};

// Windows-1252 <-> text. `EncodeWindows1252` answers false when some character has no 8-bit form.
QString DecodeWindows1252(const QByteArray& bytes);
bool EncodeWindows1252(const QString& text, QByteArray& out);
