#include "document/archive.h"

#include <QHash>

#include <algorithm>
#include <array>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) stand for the control characters of the same number, so every byte has a character
// and every such character its byte.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

const std::array<char16_t, 256>& DecodeTable() {
    // Built once, on first use. Outside 0x80..0x9F a byte is its own code point: 0xE9 gives
    // U+00E9, whereas 0x80 gives U+20AC.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = (b >= 0x80 && b <= 0x9F) ? kHighControls[size_t(b - 0x80)] : char16_t(b);
        return t;
    }();
    return table;
}

// The characters outside Latin-1's direct range that have a byte: the table's 0x80..0x9F row.
const QHash<char16_t, uint8_t>& EncodeTable() {
    // The inverse of the same row, so decoding and encoding cannot disagree: U+20AC gives 0x80.
    static const QHash<char16_t, uint8_t> table = [] {
        QHash<char16_t, uint8_t> t;
        for (size_t i = 0; i < kHighControls.size(); ++i)
            t.insert(kHighControls[i], uint8_t(0x80 + i));
        return t;
    }();
    return table;
}

// The length field that announces 16-bit characters after the 0xFF byte.
constexpr uint16_t kWideMarker = 0xFFFE;

} // namespace

const char* CArchiveException::what() const noexcept {
    // Without a default label the compiler can warn when a new cause has no text here.
    switch (m_cause) {
    case readOnly:
        return "archive: tried to write to an archive opened for reading";
    case endOfFile:
        return "archive: unexpected end of data";
    case writeOnly:
        return "archive: tried to read from an archive opened for writing";
    case badIndex:
        return "archive: invalid object reference";
    case badClass:
        return "archive: unknown or invalid class";
    case badSchema:
        return "archive: unexpected schema number";
    case generic:
        break;
    }
    return "archive: format error";
}

namespace {
// One pass: every byte widened as Latin-1 reads it (a loop the compiler vectorises), the bytes of
// 0x80..0x9F noted on the way and put right from the table afterwards, which few texts need.
QString DecodeWindows1252(const uint8_t* bytes, qsizetype size) {
    if (size == 0)
        return QString();
    QString out(size, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    unsigned highControls = 0;
    for (qsizetype i = 0; i < size; ++i) {
        dst[i] = bytes[i];
        highControls |= unsigned(uint8_t(bytes[i] - 0x80) < 0x20);
    }
    if (highControls) {
        const auto& table = DecodeTable();
        for (qsizetype i = 0; i < size; ++i)
            dst[i] = table[bytes[i]];
    }
    return out;
}
} // namespace

QString DecodeWindows1252(const QByteArray& bytes) {
    return DecodeWindows1252(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
}

namespace {

// `text` in Windows-1252 at `dst` (one byte a character); false when some character has no
// 8-bit form.
bool EncodeWindows1252(const QString& text, char* dst) {
    const char16_t* src = reinterpret_cast<const char16_t*>(text.constData());
    // ASCII, as most text is, is checked and copied without a branch for each character.
    char16_t all = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        all |= src[i];
    if (all < 0x80) {
        for (qsizetype i = 0; i < text.size(); ++i)
            dst[i] = static_cast<char>(src[i]);
        return true;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = src[i];
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            dst[i] = static_cast<char>(c);
            continue;
        }
        const auto it = EncodeTable().constFind(c);
        if (it == EncodeTable().constEnd())
            return false;
        dst[i] = static_cast<char>(*it);
    }
    return true;
}

} // namespace

bool EncodeWindows1252(const QString& text, QByteArray& out) {
    out.resize(text.size());
    if (EncodeWindows1252(text, out.data()))
        return true;
    out.clear();
    return false;
}

// ---- Writer ----

char* CArchiveWriter::Extend(qsizetype size) {
    const qsizetype at = m_data.size();
    m_data.resize(at + size);
    return m_data.data() + at;
}

void CArchiveWriter::WriteU8(uint8_t v) {
    *Extend(1) = static_cast<char>(v);
}

void CArchiveWriter::WriteU16(uint16_t v) {
    char* bytes = Extend(2);
    bytes[0] = static_cast<char>(v & 0xFF);
    bytes[1] = static_cast<char>(v >> 8);
}

void CArchiveWriter::WriteU32(uint32_t v) {
    char* bytes = Extend(4);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void CArchiveWriter::WriteCount(uint32_t count) {
    // 0xFFFF itself must take the long form, since as a plain 16-bit value it would read as the
    // escape.
    if (count < 0xFFFF) {
        WriteU16(static_cast<uint16_t>(count));
    } else {
        WriteU16(0xFFFF);
        WriteU32(count);
    }
}

// The prefix grows with the length: 254 is FE, 255 is FF FF 00, and 65534 is FF FF FF FE FF 00 00.
void CArchiveWriter::WriteLength(uint32_t length) {
    if (length < 0xFF) {
        WriteU8(static_cast<uint8_t>(length));
        return;
    }
    WriteU8(0xFF);
    // Stops one short of the marker, because a length of 0xFFFE written in 16 bits would announce
    // wide characters.
    if (length < kWideMarker) {
        WriteU16(static_cast<uint16_t>(length));
        return;
    }
    WriteU16(0xFFFF);
    WriteU32(length);
}

void CArchiveWriter::WriteString(const QString& text) {
    // One byte a character: encoded in place behind its length.
    const qsizetype start = m_data.size();
    WriteLength(static_cast<uint32_t>(text.size()));
    if (EncodeWindows1252(text, Extend(text.size())))
        return;
    m_data.truncate(start);
    // Not representable in 8 bits: the 16-bit form, UTF-16 code units as they are.
    WriteU8(0xFF);
    WriteU16(kWideMarker);
    WriteLength(static_cast<uint32_t>(text.size()));
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    m_data.reserve(m_data.size() + text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i)
        WriteU16(units[i]);
}

// ---- Reader ----

void CArchiveReader::ThrowEndOfFile() {
    throw CArchiveException(CArchiveException::endOfFile);
}

QByteArray CArchiveReader::ReadBytes(qsizetype n) {
    Need(n);
    QByteArray out = m_data.mid(m_pos, n);
    m_pos += n;
    return out;
}

uint32_t CArchiveReader::ReadCount(uint32_t minBytesEach) {
    uint32_t count = ReadU16();
    if (count == 0xFFFF)
        count = ReadU32();
    // Rejects a count the data cannot hold before the caller sizes anything by it: 100 elements of
    // 12 bytes need 1200 remaining. The product is taken in 64 bits because 0x80000000 times 2
    // would wrap to 0 in 32.
    if (int64_t(count) * minBytesEach > Remaining())
        throw CArchiveException(CArchiveException::endOfFile);
    return count;
}

uint32_t CArchiveReader::ReadStringLength(bool& wide) {
    wide = false;
    uint32_t length = ReadU8();
    if (length == 0xFF) {
        length = ReadU16();
        if (length == kWideMarker) {
            // The real length follows in the same form; here 0xFFFE is a length like any other.
            wide = true;
            length = ReadU8();
            if (length == 0xFF)
                length = ReadU16();
        }
        if (length == 0xFFFF)
            length = ReadU32();
    }
    return length;
}

QString CArchiveReader::ReadStoredString() {
    bool wide = false;
    const uint32_t length = ReadStringLength(wide);
    if (!wide) {
        Need(length);
        const QString text =
            DecodeWindows1252(reinterpret_cast<const uint8_t*>(m_data.constData()) + m_pos, length);
        m_pos += length;
        return text;
    }
    const int64_t bytes = int64_t(length) * 2;
    if (bytes > Remaining())
        throw CArchiveException(CArchiveException::endOfFile);
    QString text(static_cast<qsizetype>(length), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(text.data());
    const auto* p = reinterpret_cast<const uint8_t*>(m_data.constData() + m_pos);
    for (uint32_t i = 0; i < length; ++i)
        dst[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    m_pos += static_cast<qsizetype>(bytes);
    return text;
}

namespace {
// Whether `bytes` decode to `text`: the decoding gives every byte its own character, so this holds
// only for the bytes that `text` was decoded from.
bool DecodesTo(const uint8_t* bytes, qsizetype size, const QString& text) {
    if (text.size() != size)
        return false;
    const auto& table = DecodeTable();
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < size; ++i)
        if (table[bytes[i]] != chars[i])
            return false;
    return true;
}
} // namespace

QString CArchiveReader::ReadSharedString() {
    const qsizetype start = m_pos;
    bool wide = false;
    const uint32_t length = ReadStringLength(wide);
    if (wide || length == 0) { // the 16-bit form is rare: read as it is
        m_pos = start;
        return ReadString();
    }
    Need(length);
    // One place for the texts of each hash (a fixed seed: the same sharing on every run); a text
    // of another hash that comes later takes the place over.
    constexpr size_t kPlaces = 1024;
    if (m_recentTexts.empty())
        m_recentTexts.resize(kPlaces);
    const auto* bytes = reinterpret_cast<const uint8_t*>(m_data.constData()) + m_pos;
    const QByteArrayView stored(bytes, qsizetype(length));
    QString& recent = m_recentTexts[qHash(stored, size_t(0)) % kPlaces];
    if (!DecodesTo(bytes, stored.size(), recent))
        recent = DecodeWindows1252(bytes, stored.size());
    m_pos += stored.size();
    return recent;
}

void CArchiveReader::SkipString() {
    bool wide = false;
    const int64_t length = ReadStringLength(wide);
    const int64_t bytes = wide ? 2 * length : length;
    if (bytes > Remaining())
        ThrowEndOfFile();
    m_pos += static_cast<qsizetype>(bytes);
}

QStringList CArchiveReader::ReadKeywords(uint32_t count) {
    if (count == 0)
        return QStringList();
    constexpr size_t kMostKept = 64;
    constexpr qsizetype kLongestKept = 256;
    // The stored bytes of the list first: a list read before is answered without decoding.
    const qsizetype start = m_pos;
    for (uint32_t i = 0; i < count; ++i)
        SkipString();
    const QByteArrayView stored(m_data.constData() + start, m_pos - start);
    if (stored.size() <= kLongestKept)
        for (const auto& [bytes, kept] : m_keywordLists)
            if (QByteArrayView(bytes) == stored)
                return kept;
    m_pos = start;
    QStringList list;
    list.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        list.append(ReadSharedString());
    if (stored.size() > kLongestKept)
        return list;
    if (m_keywordLists.size() < kMostKept)
        m_keywordLists.emplace_back(stored.toByteArray(), list);
    return list;
}

void CArchiveReader::ReleaseRead() {
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t base = reinterpret_cast<uintptr_t>(m_data.constData());
    const uintptr_t begin = (base + uintptr_t(m_released) + page - 1) & ~(page - 1);
    const uintptr_t end = (base + uintptr_t(m_pos)) & ~(page - 1);
    if (end <= begin)
        return;
    // The pages stay ours; their contents go, so that they no longer count as resident.
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    m_released = qsizetype(end - base);
}
