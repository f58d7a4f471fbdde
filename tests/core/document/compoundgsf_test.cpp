// The container's own reader and writer against the library they replaced (gsfreference.h):
// the same bytes written for every pair of stream sizes, the same streams read wherever the
// library reads them.
#include "document/compoundfile.h"
#include "gsfreference.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// `n` bytes of noise, another for each seed.
QByteArray NoiseBytes(qsizetype n, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray bytes(n, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random() & 0xFF);
    return bytes;
}

// Both streams' sizes: the empty stream, the edges of mini and regular sectors, the mini cut-off,
// and the sizes where the FAT outgrows the header's list of FAT sectors (a DIFAT sector from
// 109 FAT sectors on, a second one from 236 on).
std::vector<std::pair<qsizetype, qsizetype>> WrittenSizes() {
    const qsizetype small[] = {0,    1,    63,   64,   65,   511,  512,  513,
                               1000, 4032, 4095, 4096, 4097, 4608, 5000, 65536};
    std::vector<std::pair<qsizetype, qsizetype>> sizes;
    for (qsizetype header : small)
        for (qsizetype contents : small)
            sizes.emplace_back(header, contents);
    // Sectors of "Contents" around 109 * 128 sectors, which 109 FAT sectors describe.
    for (qsizetype sectors = 13940; sectors <= 13956; ++sectors) {
        sizes.emplace_back(30, sectors * 512);
        sizes.emplace_back(5000, sectors * 512 - 7);
    }
    sizes.emplace_back(30, qsizetype(10600000));
    // Around 236 FAT sectors: 109 in the header, 127 in the first DIFAT sector.
    for (qsizetype sectors = 236 * 128 - 245; sectors <= 236 * 128 - 235; ++sectors)
        sizes.emplace_back(30, sectors * 512);
    return sizes;
}

TEST(CompoundFileAgainstGsfTest, WritesTheLibrarysBytesForEveryPairOfSizes) {
    unsigned seed = 0;
    for (const auto& [headerSize, contentsSize] : WrittenSizes()) {
        SCOPED_TRACE("Header " + std::to_string(headerSize) + ", Contents " +
                     std::to_string(contentsSize));
        const CCompoundFileStreams streams{NoiseBytes(headerSize, ++seed),
                                           NoiseBytes(contentsSize, ++seed)};
        const QByteArray expected = GsfWrittenFile(streams);
        ASSERT_FALSE(expected.isEmpty());
        QByteArray written;
        ASSERT_TRUE(WriteCompoundFile(streams, written));
        ASSERT_EQ(written.size(), expected.size());
        if (written != expected) {
            qsizetype at = 0;
            while (written[at] == expected[at])
                ++at;
            FAIL() << "first difference at byte " << at << " of " << written.size();
        }
    }
}

// ---- Reading ----

QByteArray ReadPath(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files of other writers among the fixtures and the fuzz corpus.
std::vector<std::pair<QString, QByteArray>> StoredFiles() {
    std::vector<std::pair<QString, QByteArray>> files;
    for (const QString& folder :
         {QStringLiteral(KALVORY_TEST_DATA),
          QStringLiteral(KALVORY_TEST_DATA "/../../../fuzz/corpus/listfile")}) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({QStringLiteral("*.td2")}, QDir::Files))
            files.emplace_back(name, ReadPath(dir.filePath(name)));
    }
    return files;
}

struct CComparison {
    CompoundReadResult ours = CompoundReadResult::ok;
    bool gsfRead = false;
    bool gsfComplained = false;
    bool same = false; // both read, the same bytes
};

CComparison Compare(const QByteArray& bytes) {
    CComparison c;
    CCompoundFileStreams ours;
    CCompoundFileStreams theirs;
    c.ours = ReadCompoundFile(bytes, ours);
    c.gsfRead = GsfReadStreams(bytes, theirs, c.gsfComplained);
    c.same = c.ours == CompoundReadResult::ok && c.gsfRead && ours == theirs;
    return c;
}

TEST(CompoundFileAgainstGsfTest, ReadsWhatTheLibraryReadsInStoredFiles) {
    const auto files = StoredFiles();
    ASSERT_GE(files.size(), 6u);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name.toStdString());
        const CComparison c = Compare(bytes);
        if (c.gsfRead)
            EXPECT_TRUE(c.same) << "ours: " << CompoundReadResultName(c.ours);
        else
            EXPECT_NE(c.ours, CompoundReadResult::ok);
    }
}

// A copy of `file` with a few bytes changed, mostly in the header and in the last sectors (where
// the directory, the FAT and the DIFAT of our files are), and now and then cut short.
QByteArray Changed(const QByteArray& file, std::mt19937& random) {
    static const uint8_t values[] = {0x00, 0x01, 0x02, 0x03, 0x05, 0x7F, 0x80, 0xFE, 0xFF};
    QByteArray changed = file;
    const qsizetype tail = std::min<qsizetype>(changed.size(), 16 * 512);
    for (int i = 1 + int(random() % 3); i > 0; --i) {
        const unsigned where = random() % 3;
        const qsizetype at = where == 0   ? qsizetype(random() % 512)
                             : where == 1 ? changed.size() - 1 - qsizetype(random() % tail)
                                          : qsizetype(random() % changed.size());
        changed[at] = char(random() % 3 == 0 ? random() & 0xFF : values[random() % sizeof values]);
    }
    if (random() % 8 == 0)
        changed.truncate(qsizetype(random() % changed.size()));
    return changed;
}

// Wherever the library reads both streams, so do we, and the same bytes; where it reads other
// bytes than ours, it misread: ours are those of the file before the change. Where it reads the
// streams and we do not, the file is damaged (cut short, a mini stream or mini FAT out of the
// file), never taken for one without a stream.
TEST(CompoundFileAgainstGsfTest, ReadsWhatTheLibraryReadsInChangedFiles) {
    std::vector<QByteArray> originals;
    // The last with DIFAT sectors.
    const std::pair<qsizetype, qsizetype> sizes[] = {
        {30, 200}, {30, 5000}, {5000, 100}, {0, 0}, {4095, 4095}, {30, 70000}, {30, 7400000}};
    for (const auto& [name, bytes] : StoredFiles())
        originals.push_back(bytes);
    for (const auto& [header, contents] : sizes)
        originals.push_back(GsfWrittenFile({NoiseBytes(header, 1), NoiseBytes(contents, 2)}));

    std::mt19937 random(20270104);
    std::map<std::string, int> tally;
    for (int round = 0; round < 20000; ++round) {
        // The file with DIFAT sectors is large: one round in a hundred.
        const QByteArray& original =
            round % 100 == 0 ? originals.back() : originals[random() % (originals.size() - 1)];
        const QByteArray file = Changed(original, random);
        const CComparison c = Compare(file);
        CCompoundFileStreams ours;
        CCompoundFileStreams before;
        QString error;
        ReadCompoundFile(file, ours, &error);
        ReadCompoundFile(original, before);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + error.toStdString());
        if (c.gsfRead && c.ours == CompoundReadResult::ok) {
            if (!c.gsfComplained) {
                ASSERT_TRUE(c.same);
            }
            if (!c.same) {
                ASSERT_EQ(ours, before) << "neither the library's streams nor the original ones";
            }
            ++tally[c.same ? "both read, the same" : "both read, the library misread"];
        } else if (c.gsfRead) {
            ASSERT_EQ(c.ours, CompoundReadResult::damaged);
            ++tally["only the library read"];
        } else {
            ++tally[c.ours == CompoundReadResult::ok ? "only ours read" : "neither read"];
        }
    }
    for (const auto& [what, count] : tally)
        std::printf("%6d  %s\n", count, what.c_str());
    EXPECT_GT(tally["both read, the same"], 5000);
}

} // namespace
