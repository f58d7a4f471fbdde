#include "document/compoundfile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// The compound-file layout (sectors, the FAT and its DIFAT, the mini stream and its mini FAT,
// the directory of 128-byte entries) read and written in memory. The reader believes nothing in
// the file: every sector index, chain and size is checked against the file before it is used, so
// that a damaged file gives an answer, never a crash or an allocation beyond the file's size.

namespace {

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr qsizetype kHeaderSize = 512;
constexpr qsizetype kEntrySize = 128;
constexpr uint32_t kHeaderFatEntries = 109;

// Sector numbers with a meaning of their own.
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
// The largest number a sector may have.
constexpr uint32_t kMaxSector = 0xFFFFFFFA;
// No directory entry.
constexpr uint32_t kNoEntry = 0xFFFFFFFF;

// Fields of the header.
enum : qsizetype {
    kMinorVersionAt = 0x18,
    kMajorVersionAt = 0x1A,
    kByteOrderAt = 0x1C,
    kSectorShiftAt = 0x1E,
    kMiniSectorShiftAt = 0x20,
    kFatSectorCountAt = 0x2C,
    kFirstDirectorySectorAt = 0x30,
    kMiniCutoffAt = 0x38,
    kFirstMiniFatSectorAt = 0x3C,
    kMiniFatSectorCountAt = 0x40,
    kFirstDifatSectorAt = 0x44,
    kDifatSectorCountAt = 0x48,
    kHeaderFatAt = 0x4C,
};

// Fields of a directory entry.
enum : qsizetype {
    kNameLengthAt = 64,
    kTypeAt = 66,
    kColourAt = 67,
    kLeftAt = 68,
    kRightAt = 72,
    kChildAt = 76,
    kStartAt = 116,
    kSizeAt = 120,
};

enum : uint8_t { kStorageEntry = 1, kStreamEntry = 2, kRootEntry = 5 };

constexpr int kNameUnits = 32; // UTF-16 units of a name field, its terminator included

void SetError(QString* error, const QString& text) {
    if (error != nullptr)
        *error = text;
}

uint32_t GetU16(const char* at) {
    return static_cast<unsigned char>(at[0]) |
           static_cast<uint32_t>(static_cast<unsigned char>(at[1])) << 8;
}
uint32_t GetU32(const char* at) {
    return GetU16(at) | GetU16(at + 2) << 16;
}
void PutU16(char* at, uint32_t value) {
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>((value >> 8) & 0xFF);
}
void PutU32(char* at, uint32_t value) {
    PutU16(at, value & 0xFFFF);
    PutU16(at + 2, value >> 16);
}

// The number of `unit`-sized pieces that hold `size` bytes.
qsizetype Pieces(qsizetype size, qsizetype unit) {
    return (size + unit - 1) / unit;
}

// Sectors hold at least one directory entry; a megabyte is far beyond every known writer's.
bool ReasonableSectorShift(uint32_t shift) {
    return shift >= 7 && shift <= 20;
}

// The header fills the first sector; sectors smaller than the header follow its 512 bytes.
qsizetype HeaderSectorSize(qsizetype sectorSize) {
    return std::max(kHeaderSize, sectorSize);
}

// A set of numbers below a bound, to find chains that come back to where they were.
class CSeen {
public:
    explicit CSeen(qsizetype bound) : m_seen(static_cast<size_t>(bound), false) {}
    // Marks `n`; false when it was marked already.
    bool Mark(uint32_t n) {
        if (m_seen[n])
            return false;
        m_seen[n] = true;
        return true;
    }

private:
    std::vector<bool> m_seen;
};

// The structures of a compound file in `bytes`, as far as the two streams of the root storage
// need them.
class CCompoundReader {
public:
    explicit CCompoundReader(const QByteArray& bytes) : m_bytes(bytes) {}

    // Reads the header, the list of FAT sectors and the directory's chain. Every method that
    // answers false sets `failure` to the reason, for the log.
    bool Open(QString& failure);

    enum class Lookup { found, missing, notStream };
    // Looks for the stream `name` among the children of the root storage.
    Lookup Find(const char* name, uint32_t& entry) const;
    // Whether walking the root's children met links or entries that make no sense: a stream
    // missing from such a directory may have been hidden by them.
    bool DirectoryIrregular() const { return m_irregular; }

    // Reads the stream of directory entry `entry` into `data`; with `place`, a stream in
    // regular sectors that follow one another in the file is not copied but placed.
    bool ReadStream(uint32_t entry, QByteArray& data, CStreamPlace* place, QString& failure);

    // Walks the children of the root storage; needed before Find.
    void WalkRoot();

private:
    const char* At(qsizetype offset) const { return m_bytes.constData() + offset; }
    qsizetype SectorOffset(uint32_t sector) const {
        return m_headerSector + (static_cast<qsizetype>(sector) << m_shift);
    }
    // The FAT's entry for `sector`; false when the FAT has none.
    bool Next(uint32_t sector, uint32_t& next) const;
    // The sectors of the chain from `start`: `count` of them, or all up to its end when
    // `count` is negative. Each sector must be in the file and come only once.
    bool Chain(uint32_t start, qsizetype count, std::vector<uint32_t>& sectors) const;
    qsizetype EntryOffset(uint32_t entry) const {
        const qsizetype byte = static_cast<qsizetype>(entry) * kEntrySize;
        return SectorOffset(m_directory[static_cast<size_t>(byte >> m_shift)]) +
               (byte & (m_sectorSize - 1));
    }
    uint8_t EntryType(uint32_t entry) const {
        return static_cast<uint8_t>(*At(EntryOffset(entry) + kTypeAt));
    }
    uint32_t EntryU32(uint32_t entry, qsizetype field) const {
        return GetU32(At(EntryOffset(entry) + field));
    }
    quint64 EntrySize(uint32_t entry) const;
    bool NameIs(uint32_t entry, const char* name) const;
    bool LoadMiniStream(QString& failure);
    bool ReadRegular(uint32_t start, qsizetype size, QByteArray& data, CStreamPlace* place,
                     QString& failure) const;
    bool ReadMini(uint32_t start, qsizetype size, QByteArray& data, QString& failure);

    const QByteArray& m_bytes;
    int m_shift = 0;
    qsizetype m_sectorSize = 0;
    qsizetype m_headerSector =
        0; // the header, padded to a sector (sectors below 512 bytes follow it)
    int m_miniShift = 0;
    uint32_t m_miniCutoff = 0;
    bool m_version3 = true;
    uint32_t m_sectorCount = 0;        // whole sectors in the file after the header's
    std::vector<uint32_t> m_fat;       // the sectors holding the FAT, in order
    std::vector<uint32_t> m_directory; // the directory's sectors, in order
    uint32_t m_entryCount = 0;
    std::vector<uint32_t> m_children; // the root's children, in the order walked
    bool m_irregular = false;
    bool m_miniLoaded = false;
    std::vector<uint32_t> m_miniStream; // the sectors of the root's mini stream
    std::vector<uint32_t> m_miniFat;    // the sectors of the mini FAT
    qsizetype m_miniSectors = 0;        // whole mini sectors in the mini stream
};

bool CCompoundReader::Open(QString& failure) {
    const uint32_t shift = GetU16(At(kSectorShiftAt));
    const uint32_t miniShift = GetU16(At(kMiniSectorShiftAt));
    if (!ReasonableSectorShift(shift) || miniShift > shift) {
        failure = QStringLiteral("unreasonable sector sizes");
        return false;
    }
    m_shift = static_cast<int>(shift);
    m_sectorSize = qsizetype(1) << m_shift;
    m_miniShift = static_cast<int>(miniShift);
    m_miniCutoff = GetU32(At(kMiniCutoffAt));
    m_version3 = GetU16(At(kMajorVersionAt)) == 3;
    m_headerSector = HeaderSectorSize(m_sectorSize);
    if (m_bytes.size() < m_headerSector) {
        failure = QStringLiteral("the file ends inside its header");
        return false;
    }
    m_sectorCount = static_cast<uint32_t>(std::min<qsizetype>(
        (m_bytes.size() - m_headerSector) >> m_shift, qsizetype(kMaxSector) + 1));

    // The FAT's sectors: the first ones listed in the header, the others in the DIFAT chain. A
    // free entry, or the chain's end, ends the list early: the chains that need more of the FAT
    // then fail on their own.
    const uint32_t fatCount = GetU32(At(kFatSectorCountAt));
    if (fatCount == 0 || fatCount > m_sectorCount) {
        failure = QStringLiteral("the FAT does not fit the file");
        return false;
    }
    CSeen seen(m_sectorCount);
    bool listEnded = false;
    // Adds the FAT sectors listed at `entries`; false for one that is not a sector of the file.
    auto addFatSectors = [&](const char* entries, uint32_t count) {
        for (uint32_t i = 0; i < count && !listEnded; ++i) {
            const uint32_t sector = GetU32(entries + 4 * i);
            listEnded = sector == kFreeSector;
            if (listEnded)
                break;
            if (sector >= m_sectorCount || !seen.Mark(sector))
                return false;
            m_fat.push_back(sector);
        }
        return true;
    };
    m_fat.reserve(fatCount);
    bool listed = addFatSectors(At(kHeaderFatAt), std::min(fatCount, kHeaderFatEntries));
    const uint32_t perDifatSector = static_cast<uint32_t>(m_sectorSize / 4) - 1;
    for (uint32_t difat = GetU32(At(kFirstDifatSectorAt));
         listed && !listEnded && m_fat.size() < fatCount;) {
        listEnded = difat == kEndOfChain || difat == kFreeSector;
        if (listEnded)
            break;
        if (difat >= m_sectorCount || !seen.Mark(difat)) {
            failure = QStringLiteral("the DIFAT chain is broken");
            return false;
        }
        const char* entries = At(SectorOffset(difat));
        listed = addFatSectors(
            entries, std::min<uint32_t>(perDifatSector, fatCount - uint32_t(m_fat.size())));
        difat = GetU32(entries + 4 * perDifatSector);
    }
    if (!listed) {
        failure = QStringLiteral("a FAT sector is out of place");
        return false;
    }

    if (!Chain(GetU32(At(kFirstDirectorySectorAt)), -1, m_directory) || m_directory.empty()) {
        failure = QStringLiteral("the directory's chain is broken");
        return false;
    }
    m_entryCount = static_cast<uint32_t>(
        std::min<qsizetype>(qsizetype(m_directory.size()) << m_shift >> 7, kNoEntry));
    const uint8_t rootType = EntryType(0);
    if (rootType != kRootEntry && rootType != kStorageEntry) {
        failure = QStringLiteral("the first directory entry is not the root storage");
        return false;
    }
    return true;
}

bool CCompoundReader::Next(uint32_t sector, uint32_t& next) const {
    const qsizetype perSector = m_sectorSize / 4;
    const size_t fatSector = sector / static_cast<size_t>(perSector);
    if (fatSector >= m_fat.size())
        return false;
    next = GetU32(At(SectorOffset(m_fat[fatSector]) + 4 * (sector % perSector)));
    return true;
}

bool CCompoundReader::Chain(uint32_t start, qsizetype count, std::vector<uint32_t>& sectors) const {
    sectors.clear();
    if (count > m_sectorCount)
        return false;
    if (count >= 0)
        sectors.reserve(static_cast<size_t>(count));
    CSeen seen(m_sectorCount);
    uint32_t sector = start;
    while (count < 0 ? sector != kEndOfChain : qsizetype(sectors.size()) < count) {
        if (sector >= m_sectorCount || !seen.Mark(sector))
            return false;
        sectors.push_back(sector);
        // The end mark after the last sector a size asks for is not needed.
        if (qsizetype(sectors.size()) == count)
            break;
        if (!Next(sector, sector))
            return false;
    }
    return true;
}

quint64 CCompoundReader::EntrySize(uint32_t entry) const {
    const quint64 low = EntryU32(entry, kSizeAt);
    // Version 3 files may have anything in the high half.
    return m_version3 ? low : low | quint64(EntryU32(entry, kSizeAt + 4)) << 32;
}

bool CCompoundReader::NameIs(uint32_t entry, const char* name) const {
    const char* field = At(EntryOffset(entry));
    const uint32_t lengthBytes = GetU16(field + kNameLengthAt);
    const int units = static_cast<int>(std::min<uint32_t>(lengthBytes / 2, kNameUnits));
    int n = 0;
    for (; n < units && GetU16(field + 2 * n) != 0; ++n) {
        if (name[n] == '\0' || GetU16(field + 2 * n) != static_cast<unsigned char>(name[n]))
            return false;
    }
    return name[n] == '\0';
}

void CCompoundReader::WalkRoot() {
    CSeen seen(m_entryCount);
    seen.Mark(0);
    std::vector<uint32_t> pending{EntryU32(0, kChildAt)};
    while (!pending.empty()) {
        const uint32_t entry = pending.back();
        pending.pop_back();
        if (entry == kNoEntry)
            continue;
        if (entry >= m_entryCount || !seen.Mark(entry)) {
            m_irregular = true;
            continue;
        }
        const uint8_t type = EntryType(entry);
        if (type != kStreamEntry && type != kStorageEntry) {
            // Unused, a second root or of no known type: its links mean nothing.
            m_irregular = true;
            continue;
        }
        m_children.push_back(entry);
        pending.push_back(EntryU32(entry, kRightAt));
        pending.push_back(EntryU32(entry, kLeftAt));
    }
}

CCompoundReader::Lookup CCompoundReader::Find(const char* name, uint32_t& entry) const {
    for (uint32_t child : m_children) {
        if (NameIs(child, name)) {
            entry = child;
            return EntryType(child) == kStreamEntry ? Lookup::found : Lookup::notStream;
        }
    }
    return Lookup::missing;
}

bool CCompoundReader::ReadStream(uint32_t entry, QByteArray& data, CStreamPlace* place,
                                 QString& failure) {
    const quint64 size = EntrySize(entry);
    if (size > quint64(m_bytes.size())) {
        failure = QStringLiteral("its size is beyond the file's");
        return false;
    }
    const uint32_t start = EntryU32(entry, kStartAt);
    if (size == 0) {
        data = QByteArray();
        return true;
    }
    if (size < m_miniCutoff)
        return ReadMini(start, static_cast<qsizetype>(size), data, failure);
    return ReadRegular(start, static_cast<qsizetype>(size), data, place, failure);
}

bool CCompoundReader::ReadRegular(uint32_t start, qsizetype size, QByteArray& data,
                                  CStreamPlace* place, QString& failure) const {
    std::vector<uint32_t> sectors;
    if (!Chain(start, Pieces(size, m_sectorSize), sectors)) {
        failure = QStringLiteral("its chain of sectors is broken");
        return false;
    }
    bool inOneRun = true;
    for (size_t i = 1; i < sectors.size() && inOneRun; ++i)
        inOneRun = sectors[i] == sectors[i - 1] + 1;
    if (inOneRun && place != nullptr) {
        *place = CStreamPlace{SectorOffset(start), size};
        data = QByteArray();
        return true;
    }
    QByteArray bytes(size, Qt::Uninitialized);
    for (size_t i = 0; i < sectors.size(); ++i) {
        const qsizetype from = static_cast<qsizetype>(i) << m_shift;
        std::memcpy(bytes.data() + from, At(SectorOffset(sectors[i])),
                    static_cast<size_t>(std::min(m_sectorSize, size - from)));
    }
    data = std::move(bytes);
    return true;
}

bool CCompoundReader::LoadMiniStream(QString& failure) {
    if (m_miniLoaded)
        return true;
    const quint64 miniSize = EntrySize(0);
    if (miniSize > quint64(m_bytes.size()) ||
        !Chain(EntryU32(0, kStartAt), Pieces(static_cast<qsizetype>(miniSize), m_sectorSize),
               m_miniStream)) {
        failure = QStringLiteral("the mini stream is broken");
        return false;
    }
    if (!Chain(GetU32(At(kFirstMiniFatSectorAt)), -1, m_miniFat)) {
        failure = QStringLiteral("the mini FAT's chain is broken");
        return false;
    }
    m_miniSectors = static_cast<qsizetype>(miniSize) >> m_miniShift;
    m_miniLoaded = true;
    return true;
}

bool CCompoundReader::ReadMini(uint32_t start, qsizetype size, QByteArray& data, QString& failure) {
    if (!LoadMiniStream(failure))
        return false;
    const qsizetype miniSize = qsizetype(1) << m_miniShift;
    const qsizetype count = Pieces(size, miniSize);
    if (count > m_miniSectors) {
        failure = QStringLiteral("it is larger than the mini stream");
        return false;
    }
    const qsizetype perFatSector = m_sectorSize / 4;
    CSeen seen(m_miniSectors);
    QByteArray bytes(size, Qt::Uninitialized);
    uint32_t mini = start;
    for (qsizetype i = 0; i < count; ++i) {
        if (mini >= m_miniSectors || !seen.Mark(mini)) {
            failure = QStringLiteral("its chain in the mini stream is broken");
            return false;
        }
        const qsizetype inStream = static_cast<qsizetype>(mini) << m_miniShift;
        const qsizetype from = i * miniSize;
        std::memcpy(bytes.data() + from,
                    At(SectorOffset(m_miniStream[static_cast<size_t>(inStream >> m_shift)]) +
                       (inStream & (m_sectorSize - 1))),
                    static_cast<size_t>(std::min(miniSize, size - from)));
        if (i + 1 == count)
            break;
        const size_t fatSector = mini / static_cast<size_t>(perFatSector);
        if (fatSector >= m_miniFat.size()) {
            failure = QStringLiteral("its chain leaves the mini FAT");
            return false;
        }
        mini = GetU32(At(SectorOffset(m_miniFat[fatSector]) + 4 * (mini % perFatSector)));
    }
    data = std::move(bytes);
    return true;
}

// Whether the file is its header sector followed by whole sectors, as every complete compound
// file is.
bool HoldsWholeSectors(const QByteArray& bytes) {
    const uint32_t shift = GetU16(bytes.constData() + kSectorShiftAt);
    if (!ReasonableSectorShift(shift))
        return false;
    const qsizetype sectorSize = qsizetype(1) << shift;
    const qsizetype headerSector = HeaderSectorSize(sectorSize);
    return bytes.size() >= headerSector && (bytes.size() - headerSector) % sectorSize == 0;
}

// The answer for a stream that is not there. Without "Contents" the file is still a list (an
// empty one), so the "Header" already read goes to the caller with empty contents.
CompoundReadResult Missing(CompoundReadResult missing, CCompoundFileStreams&& streams,
                           CCompoundFileStreams& out) {
    if (missing == CompoundReadResult::missingContents) {
        streams.contents.clear();
        out = std::move(streams);
    }
    return missing;
}

// ---- Writing ----

// The file this program writes: version 3, 512-byte sectors, 64-byte mini sectors, the streams
// below 4096 bytes in the mini stream. Its parts follow one another in this order, each
// beginning on a sector: the streams in regular sectors ("Header", then "Contents"), the mini
// stream, the mini FAT, the directory, the FAT, then the DIFAT sectors. Sibling links make the
// root's children a chain in sibling order, every entry black.
constexpr qsizetype kSectorSize = 512;
constexpr int kSectorShift = 9;
constexpr qsizetype kMiniSectorSize = 64;
constexpr int kMiniSectorShift = 6;
constexpr uint32_t kMiniCutoff = 4096;
constexpr uint32_t kPerSector = kSectorSize / 4;
// The largest stream a version-3 file may hold.
constexpr qsizetype kMaxStreamSize = qsizetype(1) << 31;

struct CPlacedStream {
    const QByteArray* data;
    bool mini = false;
    uint32_t start = kEndOfChain; // the first sector, or mini sector
    uint32_t count = 0;           // sectors, or mini sectors
};

struct CFileLayout {
    CPlacedStream streams[2];
    uint32_t miniSectors = 0;     // in the mini stream
    uint32_t miniStreamStart = 0; // its first sector
    uint32_t miniStreamSectors = 0;
    uint32_t miniFatStart = 0;
    uint32_t miniFatSectors = 0;
    uint32_t directoryStart = 0;
    uint32_t fatStart = 0;
    uint32_t fatSectors = 0;
    uint32_t difatSectors = 0;
    uint32_t SectorCount() const { return fatStart + fatSectors + difatSectors; }
};

CFileLayout LayOut(const CCompoundFileStreams& streams) {
    CFileLayout layout{{{&streams.header}, {&streams.contents}}};
    uint32_t sector = 0;
    for (CPlacedStream& s : layout.streams) {
        s.mini = s.data->size() < kMiniCutoff;
        if (!s.mini) {
            s.start = sector;
            s.count = static_cast<uint32_t>(Pieces(s.data->size(), kSectorSize));
            sector += s.count;
        }
    }
    for (CPlacedStream& s : layout.streams) {
        if (s.mini && !s.data->isEmpty()) {
            s.start = layout.miniSectors;
            s.count = static_cast<uint32_t>(Pieces(s.data->size(), kMiniSectorSize));
            layout.miniSectors += s.count;
        }
    }
    layout.miniStreamStart = sector;
    layout.miniStreamSectors =
        static_cast<uint32_t>(Pieces(qsizetype(layout.miniSectors) * kMiniSectorSize, kSectorSize));
    sector += layout.miniStreamSectors;
    layout.miniFatStart = sector;
    layout.miniFatSectors = static_cast<uint32_t>(Pieces(layout.miniSectors, kPerSector));
    sector += layout.miniFatSectors;
    layout.directoryStart = sector++; // three entries fill one sector
    layout.fatStart = sector;
    // The FAT lists every sector, its own and the DIFAT's among them; beyond the header's 109
    // FAT sectors each DIFAT sector lists 127 more.
    for (;;) {
        const uint32_t fat = static_cast<uint32_t>(Pieces(
            qsizetype(layout.fatStart) + layout.fatSectors + layout.difatSectors, kPerSector));
        const uint32_t difat =
            fat > kHeaderFatEntries ? 1 + (fat - kHeaderFatEntries - 1) / (kPerSector - 1) : 0;
        if (fat == layout.fatSectors && difat == layout.difatSectors)
            break;
        layout.fatSectors = fat;
        layout.difatSectors = difat;
    }
    return layout;
}

// Writes the chain of `count` sectors from `start`, which follow one another, into `table`.
void PutChain(char* table, uint32_t start, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        PutU32(table + 4 * (start + i), i + 1 < count ? start + i + 1 : kEndOfChain);
}

void PutEntry(char* at, const char* name, uint8_t type, uint32_t right, uint32_t child,
              uint32_t start, uint32_t size) {
    const qsizetype length = static_cast<qsizetype>(std::strlen(name));
    for (qsizetype i = 0; i < length; ++i)
        PutU16(at + 2 * i, static_cast<unsigned char>(name[i]));
    PutU16(at + kNameLengthAt, static_cast<uint32_t>(2 * (length + 1)));
    at[kTypeAt] = static_cast<char>(type);
    at[kColourAt] = 1; // black
    PutU32(at + kLeftAt, kNoEntry);
    PutU32(at + kRightAt, right);
    PutU32(at + kChildAt, child);
    PutU32(at + kStartAt, start);
    PutU32(at + kSizeAt, size);
}

QByteArray BuildFile(const CFileLayout& layout) {
    QByteArray file((qsizetype(layout.SectorCount()) + 1) * kSectorSize, '\0');
    char* const base = file.data();
    auto sector = [base](uint32_t s) { return base + (qsizetype(s) + 1) * kSectorSize; };

    // The header.
    std::memcpy(base, kSignature, sizeof kSignature);
    PutU16(base + kMinorVersionAt, 0x3E);
    PutU16(base + kMajorVersionAt, 3);
    PutU16(base + kByteOrderAt, 0xFFFE);
    PutU16(base + kSectorShiftAt, kSectorShift);
    PutU16(base + kMiniSectorShiftAt, kMiniSectorShift);
    PutU32(base + kFatSectorCountAt, layout.fatSectors);
    PutU32(base + kFirstDirectorySectorAt, layout.directoryStart);
    PutU32(base + kMiniCutoffAt, kMiniCutoff);
    PutU32(base + kFirstMiniFatSectorAt,
           layout.miniFatSectors > 0 ? layout.miniFatStart : kEndOfChain);
    PutU32(base + kMiniFatSectorCountAt, layout.miniFatSectors);
    const uint32_t difatStart = layout.fatStart + layout.fatSectors;
    PutU32(base + kFirstDifatSectorAt, layout.difatSectors > 0 ? difatStart : kEndOfChain);
    PutU32(base + kDifatSectorCountAt, layout.difatSectors);
    for (uint32_t i = 0; i < kHeaderFatEntries; ++i)
        PutU32(base + kHeaderFatAt + 4 * i,
               i < layout.fatSectors ? layout.fatStart + i : kFreeSector);

    // The streams' bytes, the mini FAT and the FAT's chains of the streams.
    char* const miniFat = sector(layout.miniFatStart);
    char* const fat = sector(layout.fatStart);
    for (const CPlacedStream& s : layout.streams) {
        if (s.data->isEmpty())
            continue;
        char* const to = s.mini
                             ? sector(layout.miniStreamStart) + qsizetype(s.start) * kMiniSectorSize
                             : sector(s.start);
        std::memcpy(to, s.data->constData(), static_cast<size_t>(s.data->size()));
        PutChain(s.mini ? miniFat : fat, s.start, s.count);
    }
    std::memset(miniFat + 4 * qsizetype(layout.miniSectors), 0xFF,
                static_cast<size_t>(qsizetype(layout.miniFatSectors) * kSectorSize -
                                    4 * qsizetype(layout.miniSectors)));

    // The directory: the root, then "Header" and "Contents" in the order of writing, which is
    // their sibling order too.
    char* const directory = sector(layout.directoryStart);
    const uint32_t miniBytes = layout.miniSectors * static_cast<uint32_t>(kMiniSectorSize);
    PutEntry(directory, "Root Entry", kRootEntry, kNoEntry, 1,
             miniBytes > 0 ? layout.miniStreamStart : kEndOfChain, miniBytes);
    PutEntry(directory + kEntrySize, kHeaderStreamName, kStreamEntry, 2, kNoEntry,
             layout.streams[0].start, static_cast<uint32_t>(layout.streams[0].data->size()));
    PutEntry(directory + 2 * kEntrySize, kContentsStreamName, kStreamEntry, kNoEntry, kNoEntry,
             layout.streams[1].start, static_cast<uint32_t>(layout.streams[1].data->size()));

    // The rest of the FAT, then the DIFAT.
    PutChain(fat, layout.miniStreamStart, layout.miniStreamSectors);
    PutChain(fat, layout.miniFatStart, layout.miniFatSectors);
    PutChain(fat, layout.directoryStart, 1);
    uint32_t entry = layout.fatStart;
    for (uint32_t i = 0; i < layout.fatSectors; ++i)
        PutU32(fat + 4 * qsizetype(entry++), kFatSector);
    for (uint32_t i = 0; i < layout.difatSectors; ++i)
        PutU32(fat + 4 * qsizetype(entry++), kDifatSector);
    std::memset(
        fat + 4 * qsizetype(entry), 0xFF,
        static_cast<size_t>(qsizetype(layout.fatSectors) * kSectorSize - 4 * qsizetype(entry)));
    uint32_t listed = std::min(layout.fatSectors, kHeaderFatEntries);
    for (uint32_t d = 0; d < layout.difatSectors; ++d) {
        char* const at = sector(difatStart + d);
        std::memset(at, 0xFF, kSectorSize);
        for (uint32_t i = 0; i < kPerSector - 1 && listed < layout.fatSectors; ++i)
            PutU32(at + 4 * i, layout.fatStart + listed++);
        PutU32(at + 4 * (kPerSector - 1),
               d + 1 < layout.difatSectors ? difatStart + d + 1 : kEndOfChain);
    }
    return file;
}

} // namespace

const char* CompoundReadResultName(CompoundReadResult result) {
    switch (result) {
    case CompoundReadResult::ok:
        return "ok";
    case CompoundReadResult::notCompound:
        return "notCompound";
    case CompoundReadResult::missingHeader:
        return "missingHeader";
    case CompoundReadResult::missingContents:
        return "missingContents";
    case CompoundReadResult::damaged:
        return "damaged";
    }
    return "?";
}

CompoundReadResult ReadCompoundFile(const QByteArray& bytes, CCompoundFileStreams& out,
                                    QString* error, CStreamPlace* contentsPlace) {
    if (contentsPlace != nullptr)
        *contentsPlace = CStreamPlace();
    if (bytes.size() < static_cast<qsizetype>(sizeof kSignature) ||
        std::memcmp(bytes.constData(), kSignature, sizeof kSignature) != 0) {
        SetError(error, bytes.isEmpty() ? QStringLiteral("the file is empty")
                                        : QStringLiteral("not a compound file"));
        return CompoundReadResult::notCompound;
    }
    if (bytes.size() < kHeaderSize) {
        SetError(error, QStringLiteral("the compound file is truncated"));
        return CompoundReadResult::damaged;
    }

    CCompoundReader reader(bytes);
    QString failure;
    if (!reader.Open(failure)) {
        SetError(error, QStringLiteral("damaged compound file: ") + failure);
        return CompoundReadResult::damaged;
    }
    reader.WalkRoot();

    CCompoundFileStreams streams;
    struct Wanted {
        const char* name;
        QByteArray* data;
        CompoundReadResult missing;
        CStreamPlace* place;
    };
    CStreamPlace place;
    for (const Wanted& wanted :
         {Wanted{kHeaderStreamName, &streams.header, CompoundReadResult::missingHeader, nullptr},
          Wanted{kContentsStreamName, &streams.contents, CompoundReadResult::missingContents,
                 contentsPlace != nullptr ? &place : nullptr}}) {
        const QString name = QLatin1String(wanted.name);
        uint32_t entry = 0;
        switch (reader.Find(wanted.name, entry)) {
        case CCompoundReader::Lookup::found:
            if (!reader.ReadStream(entry, *wanted.data, wanted.place, failure)) {
                SetError(error, QStringLiteral("the \"%1\" stream of the compound file is "
                                               "damaged: %2")
                                    .arg(name, failure));
                return CompoundReadResult::damaged;
            }
            break;
        case CCompoundReader::Lookup::missing:
            // A stream absent from a directory that needed repair, or from a truncated file,
            // may well have been there: call that damage, so that nobody takes the file for one
            // without that stream.
            if (reader.DirectoryIrregular() || !HoldsWholeSectors(bytes)) {
                SetError(error, QStringLiteral("the compound file is damaged: no readable \"%1\" "
                                               "stream")
                                    .arg(name));
                return CompoundReadResult::damaged;
            }
            SetError(error, QStringLiteral("the compound file has no \"%1\" stream").arg(name));
            return Missing(wanted.missing, std::move(streams), out);
        case CCompoundReader::Lookup::notStream:
            SetError(
                error,
                QStringLiteral("\"%1\" in the compound file is a storage, not a stream").arg(name));
            return Missing(wanted.missing, std::move(streams), out);
        }
    }
    out = std::move(streams);
    if (contentsPlace != nullptr)
        *contentsPlace = place;
    return CompoundReadResult::ok;
}

bool WriteCompoundFile(const CCompoundFileStreams& streams, QByteArray& out, QString* error) {
    if (streams.header.size() > kMaxStreamSize || streams.contents.size() > kMaxStreamSize) {
        SetError(error, QStringLiteral("a stream is too large for a compound file"));
        return false;
    }
    out = BuildFile(LayOut(streams));
    return true;
}
