/*
 * Checks the compound files that WriteCompoundFile makes and how ReadCompoundFile treats good,
 * foreign and damaged ones. Written files are read back, and are also taken apart by ParseLayout,
 * a small separate walk over header, FAT, mini FAT and directory, so that a mistake shared by
 * writer and reader can still be noticed. The same layout supplies the offsets at which Damaged
 * changes single fields of a fresh file before the reader sees it. Fixtures and a Python script
 * bring in the view of other software. The stream bytes come from PatternBytes and HeaderBytes, so
 * the expected data can be computed anywhere.
 */
#include "document/compoundfile.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <vector>

namespace {

// ---- Helpers: stream patterns (the same as the fixture script's), little-endian access ----

QByteArray PatternBytes(int n, int seed) {
    // The values repeat only after 251 bytes, which fits neither 64-byte nor 512-byte sectors, so
    // neighbouring sectors in the wrong order change the result. With seed 1 the first sector of
    // 512 begins with 1 and the second with (512 * 31 + 1) % 251 = 60.
    QByteArray bytes(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        bytes[i] = char((i * 31 + seed) % 251);
    return bytes;
}

// Fills the tag up with zero bytes to 30, far below the 4096 bytes at which a stream moves to
// regular sectors. The tag should not be longer than 30, or the result is longer too.
QByteArray HeaderBytes(const char* tag) {
    QByteArray bytes(tag);
    bytes.append(QByteArray(30 - bytes.size(), '\0'));
    return bytes;
}

// The casts to uint8_t matter where char is signed: a byte FE would otherwise widen to a negative
// number and spoil the upper bits. There is no range check, so the caller makes sure that `at` + 1
// lies inside the data.
uint32_t U16(const QByteArray& b, qsizetype at) {
    return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t U32(const QByteArray& b, qsizetype at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}
// Overwrites four bytes in place, low byte first, and never lengthens the array; `at` + 3 must
// exist.
void PutU32(QByteArray& b, qsizetype at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A missing fixture is recorded as a failure, and the empty result lets the caller go on to its
// own checks.
QByteArray ReadFixture(const char* name) {
    QFile file(QStringLiteral(KALVORY_TEST_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open the fixture " << name;
        return {};
    }
    return file.readAll();
}

// Uses EXPECT because gtest's fatal assertions need a function that returns void. After a failed
// write the caller still gets whatever is in `bytes`.
QByteArray Written(const CCompoundFileStreams& streams) {
    QByteArray bytes;
    QString error;
    EXPECT_TRUE(WriteCompoundFile(streams, bytes, &error)) << error.toStdString();
    return bytes;
}

// The first value ends a chain in the FAT or mini FAT, and is also the start of an empty stream.
// The second stands for "no entry" in the directory's links.
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kNoStream = 0xFFFFFFFF;

// ---- A plain walk over a compound file's structures, to look at what the writer made ----

struct DirEntry {
    QString name;
    int type = 0; // 0 unused, 1 storage, 2 stream, 5 root
    uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
    QByteArray clsid;
    uint32_t start = 0;
    uint64_t size = 0;
    uint32_t index = 0;   // in the directory
    qsizetype offset = 0; // of the entry in the file
};

// The tables are joined from their sectors, so a sector number is a direct index into `fat`, and a
// mini sector number one into `miniFat`.
struct Layout {
    qsizetype sectorSize = 0;
    std::vector<uint32_t> fat;
    std::vector<uint32_t> miniFat;
    std::vector<DirEntry> entries;
    // The header takes up the space of one sector, hence the + 1: with 512-byte sectors, sector 0
    // starts at 512 and sector 2 at 1536.
    qsizetype SectorOffset(uint32_t sector) const { return (qsizetype(sector) + 1) * sectorSize; }
    // Gives the place in the file of a sector's FAT entry. The header's list at 0x4C names the FAT
    // sectors: for sector 130, with 128 entries in each, the second one holds it, 4 * 2 = 8 bytes
    // in. It works only for FAT sectors that the header lists.
    qsizetype FatEntryOffset(const QByteArray& bytes, uint32_t sector) const {
        const qsizetype perSector = sectorSize / 4;
        return SectorOffset(U32(bytes, 0x4C + 4 * (sector / perSector))) + 4 * (sector % perSector);
    }
    // Looks through the directory as a flat list, without regard to the storage an entry belongs
    // to, and gives the first used entry of that name. The pointer is valid only as long as the
    // layout's entries stay unchanged.
    const DirEntry* Find(const QString& name) const {
        for (const DirEntry& e : entries)
            if (e.type != 0 && e.name == name)
                return &e;
        return nullptr;
    }
};

// Only what the header's own FAT list reaches (files below some 7 MB).
std::optional<Layout> ParseLayout(const QByteArray& b) {
    if (b.size() < 512)
        return std::nullopt;
    Layout layout;
    // The header holds the sector size as a power of two: a shift of 9 gives 512 bytes, 12 gives
    // 4096.
    layout.sectorSize = qsizetype(1) << U16(b, 0x1E);
    const uint32_t fatSectors = U32(b, 0x2C);
    // The header has room for 109 FAT sector numbers; further ones would stand in sectors that
    // this walk does not follow.
    if (fatSectors > 109)
        return std::nullopt;
    for (uint32_t i = 0; i < fatSectors; ++i) {
        const qsizetype at = layout.SectorOffset(U32(b, 0x4C + 4 * i));
        if (at + layout.sectorSize > b.size())
            return std::nullopt;
        for (qsizetype j = 0; j < layout.sectorSize; j += 4)
            layout.fat.push_back(U32(b, at + j));
    }
    // Shared by the two loops below, so it catches a chain that returns to itself as well as a
    // sector claimed by both the mini FAT and the directory.
    std::set<uint32_t> seen;
    // The step reads fat[s] only after the body has checked `s` against the table, so a wild
    // sector number ends the walk before it is used as an index.
    for (uint32_t s = U32(b, 0x3C); s != kEndOfChain; s = layout.fat[s]) {
        if (s >= layout.fat.size() || !seen.insert(s).second)
            return std::nullopt;
        const qsizetype at = layout.SectorOffset(s);
        if (at + layout.sectorSize > b.size())
            return std::nullopt;
        for (qsizetype j = 0; j < layout.sectorSize; j += 4)
            layout.miniFat.push_back(U32(b, at + j));
    }
    for (uint32_t s = U32(b, 0x30); s != kEndOfChain; s = layout.fat[s]) {
        if (s >= layout.fat.size() || !seen.insert(s).second)
            return std::nullopt;
        const qsizetype at = layout.SectorOffset(s);
        if (at + layout.sectorSize > b.size())
            return std::nullopt;
        // Unused entries are kept as well, since links count by position in the directory. A
        // sector of 512 bytes holds four entries.
        for (qsizetype e = at; e < at + layout.sectorSize; e += 128) {
            DirEntry entry;
            const int nameBytes = int(U16(b, e + 64));
            // The stored name length is in bytes and includes the closing zero character, which is
            // left out here: "Header" has length 14 and gives six characters. The bound of 62
            // keeps a wrong length inside the 64 bytes of the name field.
            for (int i = 0; i + 2 < nameBytes && i < 62; i += 2)
                entry.name += QChar(char16_t(U16(b, e + i)));
            entry.type = uint8_t(b[e + 66]);
            entry.left = U32(b, e + 68);
            entry.right = U32(b, e + 72);
            entry.child = U32(b, e + 76);
            entry.clsid = b.mid(e + 80, 16);
            entry.start = U32(b, e + 116);
            entry.size = U32(b, e + 120) | uint64_t(U32(b, e + 124)) << 32;
            entry.index = uint32_t(layout.entries.size());
            entry.offset = e;
            layout.entries.push_back(entry);
        }
    }
    return layout;
}

// The number of sectors of the chain from `start` in `table`, or -1 for a chain that leaves the
// table or loops.
qsizetype ChainLength(const std::vector<uint32_t>& table, uint32_t start) {
    qsizetype length = 0;
    for (uint32_t s = start; s != kEndOfChain; s = table[s]) {
        if (s >= table.size() || ++length > qsizetype(table.size()))
            return -1;
    }
    return length;
}

// The order of siblings in a compound file's directory tree: shorter names first, then by the
// upper-cased characters.
bool SiblingLess(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.toUpper() < b.toUpper();
}

// The children of entry `parent` in tree order; fails the test when the tree is not a search
// tree in sibling order or refers to unused or repeated entries.
QStringList Children(const Layout& layout, uint32_t parent) {
    QStringList names;
    std::set<uint32_t> visited;
    // A std::function because the lambda calls itself. A failed ASSERT leaves only the current
    // call, so its callers go on; the set of visited entries keeps a cyclic tree from recursing
    // without end.
    std::function<void(uint32_t)> walk = [&](uint32_t index) {
        if (index == kNoStream)
            return;
        ASSERT_LT(index, layout.entries.size());
        ASSERT_TRUE(visited.insert(index).second) << "entry " << index << " is reached twice";
        const DirEntry& e = layout.entries[index];
        ASSERT_NE(e.type, 0) << "the tree reaches the unused entry " << index;
        walk(e.left);
        if (!names.isEmpty()) {
            EXPECT_TRUE(SiblingLess(names.last(), e.name))
                << names.last().toStdString() << " before " << e.name.toStdString();
        }
        names << e.name;
        walk(e.right);
    };
    walk(layout.entries[parent].child);
    return names;
}

class CompoundFileTest : public ::testing::Test {};

// ---- Writing, then reading back ----

struct RoundTripCase {
    const char* name;
    QByteArray header;
    QByteArray contents;
};

// The sizes lie on both sides of 4096, where a stream changes from 64-byte mini sectors to regular
// ones. 300000 bytes need 586 sectors and so at least five FAT sectors of 128 entries; 8 MB need
// 16384 sectors and so at least 128 FAT sectors, more than the 109 that the header can list.
std::vector<RoundTripCase> RoundTripCases() {
    return {
        {"small", HeaderBytes("small"), PatternBytes(100, 1)},
        {"both empty", {}, {}},
        {"empty contents", HeaderBytes("empty contents"), {}},
        {"contents one below the mini cut-off", HeaderBytes("4095"), PatternBytes(4095, 2)},
        {"contents at the mini cut-off", HeaderBytes("4096"), PatternBytes(4096, 3)},
        {"contents of regular sectors", HeaderBytes("regular"), PatternBytes(5000, 4)},
        {"contents over several FAT sectors", HeaderBytes("several fat"), PatternBytes(300000, 5)},
        {"header of regular sectors too", PatternBytes(6000, 6), PatternBytes(4500, 7)},
        // More FAT sectors than the file's header can list.
        {"contents beyond the header's FAT list", HeaderBytes("difat"),
         PatternBytes(8 * 1024 * 1024, 8)},
    };
}

// Reads `file` asking for the place of "Contents": answers the stream, from where it stands in
// `file` or from the copy, and whether it was in place.
QByteArray ContentsReadInPlace(const QByteArray& file, QByteArray& header, bool& inPlace) {
    CCompoundFileStreams streams;
    // Starts with values that are neither answer, so a reader that leaves the place untouched is
    // noticed.
    CStreamPlace place{7, 7};
    QString error;
    EXPECT_EQ(ReadCompoundFile(file, streams, &error, &place), CompoundReadResult::ok)
        << error.toStdString();
    header = streams.header;
    inPlace = place.offset >= 0;
    if (!inPlace) {
        EXPECT_EQ(place.size, 0);
        return streams.contents;
    }
    EXPECT_TRUE(streams.contents.isEmpty()) << "a stream in place is not copied as well";
    EXPECT_LE(place.offset + place.size, file.size());
    // Copies the bytes out of the file at the reported place, so the caller compares what really
    // stands there.
    return file.mid(place.offset, place.size);
}

TEST_F(CompoundFileTest, WrittenStreamsReadBackUnchanged) {
    for (const RoundTripCase& c : RoundTripCases()) {
        SCOPED_TRACE(c.name);
        const CCompoundFileStreams streams{c.header, c.contents};
        const QByteArray file = Written(streams);
        ASSERT_GE(file.size(), 512);
        EXPECT_EQ((file.size() - 512) % 512, 0) << "the file ends inside a sector";

        CCompoundFileStreams back;
        QString error;
        ASSERT_EQ(ReadCompoundFile(file, back, &error), CompoundReadResult::ok)
            << error.toStdString();
        EXPECT_EQ(back.header, c.header);
        EXPECT_EQ(back.contents, c.contents);

        // Contents of regular sectors stand in the file in one run; the mini stream's are copied.
        QByteArray header;
        bool inPlace = false;
        EXPECT_EQ(ContentsReadInPlace(file, header, inPlace), c.contents);
        EXPECT_EQ(header, c.header);
        // From 4096 bytes on the writer must lay the contents out in one unbroken run; a smaller
        // stream, including an empty one, has to come back as a copy.
        EXPECT_EQ(inPlace, c.contents.size() >= 4096);
    }
}

TEST_F(CompoundFileTest, WrittenHeaderIsVersion3With512ByteSectors) {
    for (const RoundTripCase& c : RoundTripCases()) {
        SCOPED_TRACE(c.name);
        const QByteArray file = Written({c.header, c.contents});
        ASSERT_GE(file.size(), 512);
        // The literal has no zero byte, so the QByteArray made from it holds all eight bytes of
        // the signature.
        EXPECT_EQ(file.left(8), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
        EXPECT_EQ(file.mid(8, 16), QByteArray(16, '\0')) << "header class identifier";
        EXPECT_EQ(U16(file, 0x18), 0x3Eu) << "minor version";
        EXPECT_EQ(U16(file, 0x1A), 3u) << "major version";
        EXPECT_EQ(U16(file, 0x1C), 0xFFFEu) << "byte order";
        EXPECT_EQ(U16(file, 0x1E), 9u) << "sector shift";
        EXPECT_EQ(U16(file, 0x20), 6u) << "mini sector shift";
        EXPECT_EQ(U32(file, 0x28), 0u) << "directory sector count (always 0 in version 3)";
        EXPECT_EQ(U32(file, 0x38), 4096u) << "mini stream cut-off";
    }
}

// Checks the directory and the chain lengths with the separate walk, so an extra entry, a wrong
// size or a chain with a sector too many is found even when the reader would not mind it.
TEST_F(CompoundFileTest, RootStorageHoldsExactlyTheTwoStreamsWithoutClassIdentifier) {
    for (const RoundTripCase& c : RoundTripCases()) {
        if (c.contents.size() > 1024 * 1024)
            continue; // the walk here reads only the FAT that the header lists
        SCOPED_TRACE(c.name);
        const QByteArray file = Written({c.header, c.contents});
        const std::optional<Layout> layout = ParseLayout(file);
        ASSERT_TRUE(layout.has_value());
        ASSERT_FALSE(layout->entries.empty());

        const DirEntry& root = layout->entries[0];
        EXPECT_EQ(root.type, 5);
        EXPECT_EQ(root.name, QStringLiteral("Root Entry"));
        EXPECT_EQ(root.clsid, QByteArray(16, '\0')) << "root class identifier";
        // "Header" comes first because siblings are ordered by length before letters: six
        // characters against eight.
        EXPECT_EQ(Children(*layout, 0),
                  (QStringList{QStringLiteral("Header"), QStringLiteral("Contents")}));
        // Directory sectors hold four entries, so unused ones of type 0 fill up the last sector
        // and must not be counted.
        EXPECT_EQ(std::count_if(layout->entries.begin(), layout->entries.end(),
                                [](const DirEntry& e) { return e.type != 0; }),
                  3)
            << "entries besides the root and the two streams";

        for (const auto& [name, data] :
             {std::pair{"Header", c.header}, std::pair{"Contents", c.contents}}) {
            const DirEntry* entry = layout->Find(QLatin1String(name));
            ASSERT_NE(entry, nullptr) << name;
            EXPECT_EQ(entry->type, 2) << name;
            EXPECT_EQ(entry->clsid, QByteArray(16, '\0')) << name;
            EXPECT_EQ(entry->size, uint64_t(data.size())) << name;
            EXPECT_EQ(entry->child, kNoStream) << name;
            // Below the cut-off in 64-byte sectors of the mini stream, else in whole sectors.
            const bool mini = data.size() < 4096;
            const qsizetype unit = mini ? 64 : 512;
            // The size is rounded up to whole units: 100 bytes take two mini sectors, 5000 bytes
            // ten regular ones. An empty stream needs 0, which ChainLength gives only when its
            // start is the end mark.
            EXPECT_EQ(ChainLength(mini ? layout->miniFat : layout->fat, entry->start),
                      (data.size() + unit - 1) / unit)
                << name << (mini ? " in the mini stream" : " in regular sectors");
        }
        // The root entry's own start and size describe the mini stream, which is an ordinary chain
        // in the FAT. Without small streams its length must be 0.
        EXPECT_EQ(ChainLength(layout->fat, root.start), qsizetype(root.size + 511) / 512)
            << "the mini stream";
    }
}

// ---- Files of other writers ----

struct FixtureCase {
    const char* file;
    unsigned majorVersion;
    unsigned sectorShift;
    QByteArray header;
    QByteArray contents;
};

TEST_F(CompoundFileTest, ReadsFilesOfOtherWriters) {
    const FixtureCase cases[] = {
        // "Header" in the mini stream, "Contents" in 4096-byte sectors.
        {"compound_v4.td2", 4, 12, HeaderBytes("version 4"), PatternBytes(5000, 4)},
        // Extra streams, a storage with streams of the same names, a root class identifier.
        {"compound_extra.td2", 3, 9, HeaderBytes("extra streams"), PatternBytes(700, 7)},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray file = ReadFixture(c.file);
        ASSERT_GE(file.size(), 512);
        ASSERT_EQ(U16(file, 0x1A), c.majorVersion) << "the fixture is not what it should be";
        ASSERT_EQ(U16(file, 0x1E), c.sectorShift) << "the fixture is not what it should be";

        CCompoundFileStreams streams;
        QString error;
        ASSERT_EQ(ReadCompoundFile(file, streams, &error), CompoundReadResult::ok)
            << error.toStdString();
        EXPECT_EQ(streams.header, c.header);
        EXPECT_EQ(streams.contents, c.contents);
        QByteArray header;
        bool inPlace = false;
        // Where the contents stand is left open for files of other writers; only the bytes must be
        // right, whether copied or in place.
        EXPECT_EQ(ContentsReadInPlace(file, header, inPlace), c.contents);
        EXPECT_EQ(header, c.header);
    }
}

// ---- Refusals ----

struct RefusalCase {
    const char* name;
    std::function<QByteArray()> bytes;
    CompoundReadResult expected;
    // For missingContents: the "Header" stream the read hands back (the file is an empty list).
    QByteArray header = {};
};

// A file of ours, changed by `change` with the help of its layout.
std::function<QByteArray()> Damaged(CCompoundFileStreams streams,
                                    std::function<void(QByteArray&, const Layout&)> change) {
    return [streams, change] {
        QByteArray file = Written(streams);
        const std::optional<Layout> layout = ParseLayout(file);
        if (!layout) {
            ADD_FAILURE() << "cannot walk the written file";
            return QByteArray();
        }
        change(file, *layout);
        return file;
    };
}

// A file of ours cut to `keep` bytes, or by -`keep` bytes when `keep` is negative.
std::function<QByteArray()> Truncated(int contentsSize, qsizetype keep) {
    return [=] {
        const QByteArray file = Written({HeaderBytes("cut"), PatternBytes(contentsSize, 1)});
        return file.left(keep >= 0 ? keep : file.size() + keep);
    };
}

// Here both streams lie in the mini stream: 30 bytes take one mini sector and 200 bytes four, 320
// bytes together.
const CCompoundFileStreams kSmall{HeaderBytes("small"), PatternBytes(200, 1)};
// The contents take ten regular sectors, while the header stays in the mini stream, so damage to
// the regular chain touches the contents alone.
const CCompoundFileStreams kRegular{HeaderBytes("regular"), PatternBytes(5000, 2)};

// The first eight bytes separate notCompound from damaged: once the signature is right, a broken
// structure counts as damage. The missing results are for files whose structure can be followed
// but which lack a stream of the exact name.
std::vector<RefusalCase> RefusalCases() {
    using R = CompoundReadResult;
    return {
        {"empty buffer", [] { return QByteArray(); }, R::notCompound},
        {"random bytes",
         [] {
             // The fixed seed gives the same bytes on each run, so a failure can be repeated.
             std::mt19937 random(20240601);
             QByteArray bytes(4096, Qt::Uninitialized);
             for (char& c : bytes)
                 c = char(random() & 0xFF);
             return bytes;
         },
         R::notCompound},
        {"plain text", [] { return QByteArray("Header\nContents\n"); }, R::notCompound},
        {"signature almost right",
         [] {
             QByteArray file = Written(kSmall);
             // Changes only the last byte of the signature, from E1 to E0.
             file[7] = '\xE0';
             return file;
         },
         R::notCompound},
        {"signature only", [] { return QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"); },
         R::damaged},
        {"cut inside the header", Truncated(200, 300), R::damaged},
        {"cut after the header", Truncated(200, 512), R::damaged},
        {"cut inside a sector", Truncated(200, 512 + 700), R::damaged},
        {"last sector missing, small contents", Truncated(200, -512), R::damaged},
        {"half of the regular contents missing", Truncated(5000, 4096), R::damaged},
        {"no Contents stream", [] { return ReadFixture("compound_no_contents.td2"); },
         R::missingContents, HeaderBytes("no contents")},
        {"no Header stream", [] { return ReadFixture("compound_no_header.td2"); },
         R::missingHeader},
        {"names differing by case only", [] { return ReadFixture("compound_case.td2"); },
         R::missingHeader},
        {"Header is a storage", [] { return ReadFixture("compound_header_storage.td2"); },
         R::missingHeader},
        {"Contents is a storage",
         Damaged(kSmall,
                 [](QByteArray& f, const Layout& l) {
                     // Offset 66 in an entry is its type, and 1 means storage. The name is still
                     // there, but no stream has it, so the answer is missingContents together with
                     // the intact header.
                     f[l.Find(QStringLiteral("Contents"))->offset + 66] = 1;
                 }),
         R::missingContents, kSmall.header},
        {"unreasonable sector shift",
         Damaged(kSmall, [](QByteArray& f, const Layout&) { f[0x1E] = 30; }), R::damaged},
        {"FAT sector count beyond the file",
         Damaged(kSmall, [](QByteArray& f, const Layout&) { PutU32(f, 0x2C, 0x7FFFFFFF); }),
         R::damaged},
        {"first FAT sector beyond the file",
         Damaged(kSmall, [](QByteArray& f, const Layout&) { PutU32(f, 0x4C, 0x00FFFFFF); }),
         R::damaged},
        {"directory sector beyond the file",
         Damaged(kSmall, [](QByteArray& f, const Layout&) { PutU32(f, 0x30, 0x0000FFFF); }),
         R::damaged},
        // A stream the directory hides must not pass for a missing one.
        {"Contents entry of an unknown type",
         Damaged(kSmall,
                 [](QByteArray& f, const Layout& l) {
                     f[l.Find(QStringLiteral("Contents"))->offset + 66] = 7;
                 }),
         R::damaged},
        {"Contents larger than the file",
         Damaged(kRegular,
                 [](QByteArray& f, const Layout& l) {
                     // Sets the low half of the entry's 64-bit size. The chain still has its ten
                     // sectors, so the claimed size cannot be met.
                     PutU32(f, l.Find(QStringLiteral("Contents"))->offset + 120, 0x7FFFFFFF);
                 }),
         R::damaged},
        {"root's child is the root",
         Damaged(kSmall,
                 [](QByteArray& f, const Layout& l) { PutU32(f, l.entries[0].offset + 76, 0); }),
         R::damaged},
        {"regular contents' chain loops",
         Damaged(kRegular,
                 [](QByteArray& f, const Layout& l) {
                     const uint32_t start = l.Find(QStringLiteral("Contents"))->start;
                     // The first sector now names itself as the next one, so following the chain
                     // by sector numbers alone would never end.
                     PutU32(f, l.FatEntryOffset(f, start), start);
                 }),
         R::damaged},
        {"regular contents' chain ends early",
         Damaged(kRegular,
                 [](QByteArray& f, const Layout& l) {
                     const uint32_t start = l.Find(QStringLiteral("Contents"))->start;
                     // The chain now ends after 512 of the 5000 bytes. Handing back the shorter
                     // contents would hide the loss, so it has to be damage.
                     PutU32(f, l.FatEntryOffset(f, start), kEndOfChain);
                 }),
         R::damaged},
        {"regular contents' chain leaves the file",
         Damaged(kRegular,
                 [](QByteArray& f, const Layout& l) {
                     // Offset 116 is the entry's first sector; here the chain is outside the file
                     // from the start.
                     PutU32(f, l.Find(QStringLiteral("Contents"))->offset + 116, 0x00FFFFFF);
                 }),
         R::damaged},
        {"mini contents' chain leaves the mini stream",
         Damaged(kSmall,
                 [](QByteArray& f, const Layout& l) {
                     // For a small stream the start counts mini sectors. Number 0x7FFF would begin
                     // at 32767 * 64 = 2097088, far behind the end of this file's mini stream.
                     PutU32(f, l.Find(QStringLiteral("Contents"))->offset + 116, 0x7FFF);
                 }),
         R::damaged},
        {"mini stream shorter than the mini streams",
         Damaged(kSmall,
                 [](QByteArray& f, const Layout& l) { PutU32(f, l.entries[0].offset + 120, 64); }),
         R::damaged},
    };
}

TEST_F(CompoundFileTest, RefusesWhatIsNotACompleteListContainer) {
    for (const RefusalCase& c : RefusalCases()) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.bytes();
        // Recognisable values rather than empty ones, so that a reader which clears or partly
        // fills its output before refusing is caught.
        const CCompoundFileStreams before{QByteArray("kept header"), QByteArray("kept contents")};
        CCompoundFileStreams streams = before;
        QString error;
        const CompoundReadResult result = ReadCompoundFile(bytes, streams, &error);
        EXPECT_EQ(result, c.expected)
            << "got " << CompoundReadResultName(result) << ": " << error.toStdString();
        EXPECT_FALSE(error.isEmpty());
        // The one refusal that writes to its output: the header as stored and empty contents in
        // place of the old ones.
        if (c.expected == CompoundReadResult::missingContents)
            EXPECT_EQ(streams, (CCompoundFileStreams{c.header, QByteArray()}))
                << "a file without contents hands back its header and empty contents";
        else
            EXPECT_EQ(streams, before) << "a refused read changed its output";
        // Reads again without the optional error text, which must not turn a refusal into success.
        EXPECT_NE(ReadCompoundFile(bytes, streams), CompoundReadResult::ok)
            << "the answer depends on whether an error text is wanted";
    }
}

// Oddities of a file that lose nothing: the library reads past them, and so do we.
TEST_F(CompoundFileTest, ReadsPastDamageThatLosesNothing) {
    struct Case {
        const char* name;
        std::function<void(QByteArray&, const Layout&)> change;
    };
    const Case cases[] = {
        {"sibling cycle in the directory",
         [](QByteArray& f, const Layout& l) {
             // Both sibling links of "Contents" are set to "Header", so a walk of the tree meets
             // "Header" twice, whichever of the two the root's child names.
             const uint32_t headerIndex = l.Find(QStringLiteral("Header"))->index;
             const qsizetype contents = l.Find(QStringLiteral("Contents"))->offset;
             PutU32(f, contents + 68, headerIndex);
             PutU32(f, contents + 72, headerIndex);
         }},
        {"bytes after the last sector", [](QByteArray& f, const Layout&) { f += "trailer"; }},
        {"mini chain without its end mark",
         [](QByteArray& f, const Layout& l) {
             const uint32_t start = l.Find(QStringLiteral("Header"))->start;
             // The first mini FAT sector holds four bytes for each mini sector. The 30 bytes of
             // "Header" fit into one mini sector, so by its size the stream is complete before the
             // missing end mark matters.
             PutU32(f, l.SectorOffset(U32(f, 0x3C)) + 4 * start, 0xFFFFFFFF);
         }},
        // The root has no siblings; a link from it to a stream must not hide that stream.
        {"root entry with sibling links",
         [](QByteArray& f, const Layout& l) {
             PutU32(f, l.entries[0].offset + 68, l.Find(QStringLiteral("Header"))->index);
             PutU32(f, l.entries[0].offset + 72, l.Find(QStringLiteral("Contents"))->index);
         }},
        {"root entry marked as a plain storage",
         [](QByteArray& f, const Layout& l) { f[l.entries[0].offset + 66] = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Damaged returns a function; the second pair of parentheses calls it and makes the file.
        const QByteArray file = Damaged(kSmall, c.change)();
        CCompoundFileStreams streams;
        QString error;
        ASSERT_EQ(ReadCompoundFile(file, streams, &error), CompoundReadResult::ok)
            << error.toStdString();
        EXPECT_EQ(streams, kSmall);
    }
}

// Every single-byte change to the structures of a file either still reads or is refused with
// a reason; none may crash or read more than the file holds (the sanitizer build checks the
// memory side).
TEST_F(CompoundFileTest, ChangedBytesAreReadOrRefusedCleanly) {
    for (const CCompoundFileStreams& original : {kSmall, kRegular}) {
        const QByteArray file = Written(original);
        const std::optional<Layout> layout = ParseLayout(file);
        ASSERT_TRUE(layout.has_value());
        // The header, the FAT and the directory; not the streams' own bytes.
        std::vector<qsizetype> positions;
        for (qsizetype i = 0; i < 512; ++i)
            positions.push_back(i);
        const qsizetype fat = layout->SectorOffset(U32(file, 0x4C));
        const qsizetype directory = layout->entries[0].offset;
        for (qsizetype i = 0; i < 512; ++i) {
            positions.push_back(fat + i);
            positions.push_back(directory + i);
        }
        int refused = 0;
        for (qsizetype at : positions) {
            // The values are the smallest and largest byte and those around the sign bit, which
            // turn sector numbers, sizes and types into zero, very large or unknown ones.
            for (const char value : {'\x00', '\x01', '\x7F', '\x80', '\xFF'}) {
                QByteArray changed = file;
                // Setting a byte to the value it already has would test the unchanged file.
                if (changed[at] == value)
                    continue;
                changed[at] = value;
                CCompoundFileStreams streams;
                QString error;
                const CompoundReadResult result = ReadCompoundFile(changed, streams, &error);
                if (result == CompoundReadResult::ok ||
                    result == CompoundReadResult::missingContents) {
                    // A read that hands data back cannot hold more than the file did, even if a
                    // changed size field claims it. The stream bytes themselves are not compared,
                    // since a changed start or size may rightly lead to others.
                    ASSERT_LE(streams.header.size() + streams.contents.size(), changed.size())
                        << "byte " << at << " set to " << int(uint8_t(value));
                    if (result == CompoundReadResult::missingContents)
                        ASSERT_TRUE(streams.contents.isEmpty());
                } else {
                    ++refused;
                    ASSERT_FALSE(error.isEmpty())
                        << "byte " << at << " set to " << int(uint8_t(value));
                    // `streams` began empty, so empty streams here mean that the refusal left the
                    // output alone.
                    ASSERT_TRUE(streams.header.isEmpty() && streams.contents.isEmpty());
                }
            }
        }
        // Without a single refusal the checks in the branch above would never have run.
        EXPECT_GT(refused, 0);
    }
}

// ---- An independent reader ----

TEST_F(CompoundFileTest, IndependentReaderSeesExactlyTheTwoStreams) {
    const QString python = QStringLiteral("/usr/bin/python3");
    // A machine without this interpreter skips the test, so a run without failures does not by
    // itself show that the check took place.
    if (!QFile::exists(python))
        GTEST_SKIP() << "no /usr/bin/python3";
    const QString script = QStringLiteral(KALVORY_TEST_DATA "/check_compound_olefile.py");
    const QDir dir(TestEnv::TempDir());

    const RoundTripCase cases[] = {
        {"small", HeaderBytes("small"), PatternBytes(100, 1)},
        {"empty", {}, {}},
        {"regular contents", HeaderBytes("regular"), PatternBytes(70000, 2)},
    };
    int n = 0;
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives each case its own three paths, so no case reads files left by the one
        // before.
        const QString base = dir.filePath(QStringLiteral("olefile%1").arg(++n));
        const QString paths[3] = {base + QStringLiteral(".td2"), base + QStringLiteral(".header"),
                                  base + QStringLiteral(".contents")};
        const QByteArray data[3] = {Written({c.header, c.contents}), c.header, c.contents};
        for (int i = 0; i < 3; ++i) {
            // The QFile is closed at the end of each turn of the loop, which flushes it; the three
            // files are complete on disk before the script starts.
            QFile file(paths[i]);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(data[i]), data[i].size());
        }

        QProcess process;
        // Joins standard error to standard output, so that a Python traceback appears in the
        // message of the exit code check.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(python, {script, paths[0], paths[1], paths[2]});
        // The limit is in milliseconds, two minutes. The wait also fails when the process could
        // not be started, and the fatal assertion then ends the test before an exit code is read.
        ASSERT_TRUE(process.waitForFinished(120000)) << "the checker did not run";
        const QByteArray output = process.readAll();
        // Checked together with the exit code because that code means nothing after a crash.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    }
}

} // namespace
