// The reader on files of ours whose structures were changed where a chain can come back to
// itself or a list outgrow what it lists: never a hang or a crash, always damaged; and what
// version 3 leaves to chance (the high half of a stream's size) is ignored.
#include "document/compoundfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

uint32_t Get32(const QByteArray& b, qsizetype at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(b[at + i]);
    return v;
}
void Put32(QByteArray& b, qsizetype at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Places in a file this program wrote (512-byte sectors).
qsizetype Sector(uint32_t s) {
    return (qsizetype(s) + 1) * 512;
}
// The FAT entry of sector `s`, from the header's list of FAT sectors.
qsizetype FatEntry(const QByteArray& f, uint32_t s) {
    return Sector(Get32(f, 0x4C + 4 * (s / 128))) + 4 * (s % 128);
}
// Directory entry `i` (the root, "Header", "Contents").
qsizetype Entry(const QByteArray& f, int i) {
    return Sector(Get32(f, 0x30)) + 128 * i;
}

QByteArray Bytes(qsizetype n, char seed) {
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(seed + i % 97);
    return b;
}

const CCompoundFileStreams kMini{Bytes(30, 'a'), Bytes(200, 'b')};
// Contents beyond what the header's 109 FAT sectors describe.
const CCompoundFileStreams kDifat{Bytes(30, 'c'), Bytes(7500000, 'd')};

QByteArray Written(const CCompoundFileStreams& streams) {
    QByteArray file;
    EXPECT_TRUE(WriteCompoundFile(streams, file));
    return file;
}

struct Case {
    const char* name;
    const CCompoundFileStreams* streams;
    std::function<void(QByteArray&)> change;
};

TEST(CompoundReadTest, ChainsThatComeBackOrListsThatOverrunAreDamage) {
    const Case cases[] = {
        {"directory chain back to its sector", &kMini,
         [](QByteArray& f) { Put32(f, FatEntry(f, Get32(f, 0x30)), Get32(f, 0x30)); }},
        {"mini FAT chain back to its sector", &kMini,
         [](QByteArray& f) { Put32(f, FatEntry(f, Get32(f, 0x3C)), Get32(f, 0x3C)); }},
        {"mini chain of Contents back to its first mini sector", &kMini,
         [](QByteArray& f) {
             const uint32_t first = Get32(f, Entry(f, 2) + 116);
             Put32(f, Sector(Get32(f, 0x3C)) + 4 * first, first);
         }},
        {"Contents' mini chain into the mini FAT's free entries", &kMini,
         [](QByteArray& f) {
             Put32(f, Sector(Get32(f, 0x3C)) + 4 * Get32(f, Entry(f, 2) + 116), 100);
         }},
        {"DIFAT sector beyond the file", &kDifat,
         [](QByteArray& f) { Put32(f, 0x44, 0x00FFFFFF); }},
        {"DIFAT sector listing itself as a FAT sector", &kDifat,
         [](QByteArray& f) { Put32(f, Sector(Get32(f, 0x44)), Get32(f, 0x44)); }},
        {"a FAT sector listed twice", &kDifat,
         [](QByteArray& f) { Put32(f, 0x4C + 4, Get32(f, 0x4C)); }},
        {"DIFAT chain ending before the FAT is listed", &kDifat,
         [](QByteArray& f) { Put32(f, 0x44, 0xFFFFFFFE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray file = Written(*c.streams);
        c.change(file);
        CCompoundFileStreams out;
        QString error;
        EXPECT_EQ(ReadCompoundFile(file, out, &error), CompoundReadResult::damaged)
            << error.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(CompoundReadTest, Version3ReadsOnlyTheLowHalfOfAStreamSize) {
    for (const CCompoundFileStreams* streams : {&kMini, &kDifat}) {
        QByteArray file = Written(*streams);
        for (int entry : {1, 2})
            Put32(file, Entry(file, entry) + 124, 0x00000100);
        CCompoundFileStreams out;
        QString error;
        ASSERT_EQ(ReadCompoundFile(file, out, &error), CompoundReadResult::ok)
            << error.toStdString();
        EXPECT_EQ(out, *streams);
    }
}

} // namespace
