/*
 * Converts the header and contents streams of a list file between bytes and memory, on top of
 * CArchiveWriter and CArchiveReader. The fields are stored without names, so a writer and its
 * reader must go through them in the same order and widths. Items are stored as numbered objects:
 * the first brings a class record and later ones refer back to it, which CObjectReader follows
 * when reading. DecodeContents must be told the document version, which the header stream holds,
 * and lets archive exceptions through to its caller, whereas DecodeHeader turns them into a
 * result.
 */
#include "document/listfile.h"

#include "app/diagnosticlog.h"
#include "document/archive.h"
#include "model/todoitem.h"
#include "view/viewfilter.h"

#include <cstring>

// ---- Header ----

QByteArray CListHeader::AppVersionText() const {
    // A version text that fills all 16 bytes has no zero byte; the whole field is then the text.
    const qsizetype end = m_szAppVersion.indexOf('\0');
    return end < 0 ? m_szAppVersion : m_szAppVersion.left(end);
}

void CListHeader::SetAppVersion(const QByteArray& version) {
    m_szAppVersion = version.left(16);
    m_szAppVersion.resize(16, '\0');
}

QByteArray EncodeHeader(const CListHeader& h) {
    CArchiveWriter ar;
    // Cut and padded again because the field is public and may hold another length; the stored
    // size of 16 + 2 + 4 * 2 + 2 * 2 = 30 bytes depends on it.
    QByteArray version = h.m_szAppVersion.left(16);
    version.resize(16, '\0');
    ar.WriteBytes(version);
    ar.WriteU16(h.m_wDocVersion);
    // Only 16 bits of each coordinate are kept. -8 is stored as 0xFFF8 and read back as -8, but
    // 40000 would come back as -25536.
    for (int32_t v : h.m_rcWindow)
        ar.WriteU16(static_cast<uint16_t>(v));
    ar.WriteI16(h.m_fMaximized);
    ar.WriteI16(h.m_fMinimized);
    return ar.TakeData();
}

HeaderResult DecodeHeader(const QByteArray& bytes, CListHeader& out) {
    try {
        CArchiveReader ar(bytes);
        // Filled aside and copied out at the end, so `out` keeps its old values when the data is
        // too short.
        CListHeader h;
        h.m_szAppVersion = ar.ReadBytes(16);
        h.m_wDocVersion = ar.ReadU16();
        // Checked before the other fields are read, so a short header with an unknown version
        // reports badVersion, not damaged. `out` then has the version text and number, with
        // defaults for the rest.
        if (h.m_wDocVersion < kOldestDocVersion || h.m_wDocVersion > kNewestDocVersion) {
            out = h;
            return HeaderResult::badVersion;
        }
        for (int32_t& v : h.m_rcWindow)
            v = ar.ReadI16();
        h.m_fMaximized = ar.ReadI16();
        h.m_fMinimized = ar.ReadI16();
        out = h;
        return HeaderResult::ok;
    } catch (const CArchiveException&) {
        return HeaderResult::damaged;
    }
}

// ---- Contents ----

namespace {

constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
constexpr uint16_t kItemSchema = 1;
constexpr char kItemClassName[] = "CToDoItem";

void WriteFont(CArchiveWriter& ar, const CListFont& f) {
    // The face must take exactly 32 bytes; with five 16-bit numbers and eight single bytes the
    // record comes to 50.
    QByteArray face = f.faceBytes.left(CListFont::kFaceBytes);
    face.resize(CListFont::kFaceBytes, '\0');
    ar.WriteBytes(face);
    for (int32_t v : {f.height, f.width, f.escapement, f.orientation, f.weight})
        ar.WriteU16(static_cast<uint16_t>(v));
    for (uint8_t v : {f.italic, f.underline, f.strikeOut, f.charSet, f.outPrecision, f.clipPrecision, f.quality, f.pitchAndFamily})
        ar.WriteU8(v);
}

CListFont ReadFont(CArchiveReader& ar) {
    CListFont f;
    f.faceBytes = ar.ReadBytes(CListFont::kFaceBytes);
    for (int32_t* v : {&f.height, &f.width, &f.escapement, &f.orientation, &f.weight})
        *v = ar.ReadI16();
    for (uint8_t* v : {&f.italic, &f.underline, &f.strikeOut, &f.charSet, &f.outPrecision, &f.clipPrecision, &f.quality, &f.pitchAndFamily})
        *v = ar.ReadU8();
    return f;
}

// The archive's object numbering while one stream is read: every class record and every object
// gets the next number, from 1.
class CObjectReader {
public:
    explicit CObjectReader(CArchiveReader& ar) : m_ar(ar) {}

    // Reads one item as an object.
    std::unique_ptr<CToDoItem> ReadItem() {
        // The two special values must be tested before the class bit is masked off, since 0xFFFF
        // has that bit set too. A tag of 0x8001 means a new object of class number 1; 0x7FFF
        // announces a 32-bit tag whose top bit marks a class.
        uint32_t tag = m_ar.ReadU16();
        bool isClass = false;
        if (tag == kBigObjectTag) {
            tag = m_ar.ReadU32();
            isClass = (tag & kBigClassTag) != 0;
            tag &= ~kBigClassTag;
        } else if (tag == kNewClassTag) {
            ReadClassRecord();
            return NewItem();
        } else {
            isClass = (tag & kClassTag) != 0;
            tag &= ~uint32_t(kClassTag);
        }
        if (!isClass) // a reference to an object read before: a list never holds one item twice
            throw CArchiveException(CArchiveException::badIndex);
        // Numbers start at 1, so 0 names nothing. The last test refuses a class tag whose number
        // belongs to an object.
        if (tag == 0 || tag > m_entries.size() || !m_entries[tag - 1])
            throw CArchiveException(CArchiveException::badIndex);
        return NewItem();
    }

private:
    void ReadClassRecord() {
        const uint16_t schema = m_ar.ReadU16();
        const uint16_t length = m_ar.ReadU16();
        // Limits the name before it is read; the one name accepted has 9 characters.
        if (length >= 64)
            throw CArchiveException(CArchiveException::badClass);
        const QByteArray name = m_ar.ReadBytes(length);
        if (name != kItemClassName)
            throw CArchiveException(CArchiveException::badClass);
        if (schema != kItemSchema)
            throw CArchiveException(CArchiveException::badSchema);
        // The class takes its number before its first item does: class 1, then items 2, 3 and so
        // on. Later class tags are looked up by these numbers.
        m_entries.push_back(true);
    }

    std::unique_ptr<CToDoItem> NewItem() {
        auto item = std::make_unique<CToDoItem>(m_ar);
        // Items take numbers too, though nothing may refer to them; without this entry a later
        // class record would get the wrong number.
        m_entries.push_back(false);
        return item;
    }

    CArchiveReader& m_ar;
    std::vector<bool> m_entries; // by number - 1: true for a class, false for an object
};

} // namespace

QByteArray EncodeContents(const CListFont& font, const CViewFilter& filter, const std::vector<const CToDoItem*>& items) {
    CArchiveWriter ar(kCurrentDocVersion);
    WriteFont(ar, font);
    filter.Serialize(ar);
    ar.WriteCount(static_cast<uint32_t>(items.size()));
    bool first = true;
    for (const CToDoItem* item : items) {
        // Only the first item carries the class record, which thereby becomes number 1; later
        // items write just 0x8001. An empty list writes no class record at all.
        if (first) {
            ar.WriteU16(kNewClassTag);
            ar.WriteU16(kItemSchema);
            ar.WriteU16(static_cast<uint16_t>(std::strlen(kItemClassName)));
            ar.WriteBytes(QByteArray(kItemClassName));
            first = false;
        } else {
            ar.WriteU16(kClassTag | 1); // class number 1
        }
        item->Serialize(ar);
    }
    WriteLog("Serialized %u entries\n", static_cast<unsigned>(items.size()));
    ar.WriteU32(0); // embedded objects
    return ar.TakeData();
}

// Writes straight into `out` and `filter`, so after an exception they may hold the font, the
// filter and the items read up to that point.
void DecodeContents(const QByteArray& bytes, uint16_t docVersion, CListContents& out, CViewFilter& filter,
                    bool releaseRead) {
    out.items.clear();
    out.hasFilter = false;
    if (bytes.isEmpty()) {
        out.font = CListFont();
        filter.Reset();
        out.hasFilter = true;
        return;
    }
    CArchiveReader ar(bytes, docVersion);
    out.font = ReadFont(ar);
    // For older layouts `filter` is left as the caller passed it, and hasFilter stays false.
    if (docVersion >= kFilterDocVersion) {
        filter.Serialize(ar);
        out.hasFilter = true;
    }
    // Every stored item takes at least its tag and 58 bytes of fixed fields.
    const uint32_t count = ar.ReadCount(2);
    CObjectReader objects(ar);
    out.items.reserve(count);
    constexpr uint32_t kItemsBetweenReleases = 2048;
    for (uint32_t i = 0; i < count; ++i) {
        out.items.push_back(objects.ReadItem());
        // True after items 2048, 4096 and so on, so a shorter list never releases anything during
        // the loop.
        if (releaseRead && i % kItemsBetweenReleases == kItemsBetweenReleases - 1)
            ar.ReleaseRead();
    }
    WriteLog("Serialized %u entries\n", count);
    // The count of embedded objects; this program never writes any and keeps none it reads.
    ar.ReadU32();
}
