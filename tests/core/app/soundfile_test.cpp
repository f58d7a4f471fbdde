/*
 * Checks how the sound named by a user is turned into a file, and which wave files count as
 * complete enough to play. The lookup tests build a user's folder and a system folder under the
 * temporary folder and point the XDG variables at them for as long as a test runs. The wave tests
 * put files together in memory from small chunk builders, so that each bad case breaks one rule of
 * an otherwise good file. The sound files on disk are all empty: they serve the search by name and
 * the check of unreadable files.
 */
#include "app/soundfile.h"
#include "testenv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Short form for the UTF-8 literals in the case tables.
QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // The old value is read in the initializer list, before the body overwrites it.
    ScopedEnv(const char* name, const QString& value) : m_name(name), m_saved(qgetenv(name)) {
        qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnv() {
        // A null value means that the variable was not set at all, so it is removed again instead
        // of being left behind as an empty one.
        if (m_saved.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_saved);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object; the tests pass literals.
    const char* m_name;
    QByteArray m_saved;
};

// Creates an empty file along with the folders above it. The section call drops the last part of
// the path: /a/b/c.wav gives /a/b.
void Touch(const QString& file) {
    QDir().mkpath(file.section(u'/', 0, -2));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// A user's data folder and a system data folder, each with its own sounds.
class SoundLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = TestEnv::TempDir() + QStringLiteral("/soundlookup");
        QDir(root).removeRecursively();
        user = root + QStringLiteral("/home/kalvory/sounds");
        system = root + QStringLiteral("/system/kalvory/sounds");
        // One name is only the user's, one is in both folders and one is only installed, so each
        // step of the search has a file that tells it apart.
        Touch(user + QStringLiteral("/Appoint.WAV"));
        Touch(user + QStringLiteral("/ToDo.WAV"));
        Touch(system + QStringLiteral("/ToDo.WAV"));
        Touch(system + QStringLiteral("/Task.WAV"));
        // A folder named like a sound must never be returned as a file.
        QDir().mkpath(user + QStringLiteral("/Folder.WAV"));
        Touch(root + QStringLiteral("/elsewhere/mine.wav"));
    }
    QString root;
    QString user;
    QString system;
};

TEST_F(SoundLookupTest, BareNamesAreFoundInTheUsersSoundsThenTheInstalledOnes) {
    const ScopedEnv home("XDG_DATA_HOME", root + QStringLiteral("/home"));
    const ScopedEnv dirs("XDG_DATA_DIRS", root + QStringLiteral("/system"));
    struct Case {
        const char* name;
        QString sound;
        QString file;
    };
    // An empty file in a row means that nothing may be found. A path that leads nowhere falls back
    // to its last part, with backslashes counted as separators too.
    const Case cases[] = {
        {"user's own", Q("Appoint.WAV"), user + QStringLiteral("/Appoint.WAV")},
        {"user's wins over installed", Q("ToDo.WAV"), user + QStringLiteral("/ToDo.WAV")},
        {"installed only", Q("Task.WAV"), system + QStringLiteral("/Task.WAV")},
        {"Windows path gives its bare name", Q("C:\\WINDOWS\\MEDIA\\Task.WAV"),
         system + QStringLiteral("/Task.WAV")},
        {"missing folder gives its bare name", Q("/no/such/folder/Appoint.WAV"),
         user + QStringLiteral("/Appoint.WAV")},
        {"absolute path as given", root + QStringLiteral("/elsewhere/mine.wav"),
         root + QStringLiteral("/elsewhere/mine.wav")},
        {"relative folder is not the working folder", Q("elsewhere/mine.wav"), QString()},
        {"missing", Q("Missing.wav"), QString()},
        {"a folder is no sound", user + QStringLiteral("/Folder.WAV"), QString()},
        {"a folder by its bare name", Q("Folder.WAV"), QString()},
        {"trailing slash", Q("sounds/"), QString()},
        {"empty", QString(), QString()},
    };
    const QString working = QDir::currentPath();
    // From here elsewhere/mine.wav does exist relative to the working folder, so the row that
    // expects nothing for it really tests something.
    ASSERT_TRUE(QDir::setCurrent(root));
    for (const Case& c : cases)
        EXPECT_EQ(FindSoundFile(c.sound), c.file) << c.name;
    QDir::setCurrent(working);
}

// Pieces of wave files.
QByteArray Le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
// Builds one RIFF chunk: a four-character id, the size and the body. The id must have four
// characters, hence the blank in "fmt ".
QByteArray Chunk(const char* id, const QByteArray& body) {
    QByteArray chunk = QByteArray(id, 4) + Le32(quint32(body.size())) + body;
    // Chunks start at even offsets, so an odd body gets a filler byte that the size does not
    // count: 999 bytes are stored as 1000 with a size of 999.
    if (body.size() % 2)
        chunk += '\0';
    return chunk;
}
// Makes a 16-byte format body for uncompressed samples at 8000 per second. Mono with 16 bits gives
// 2 bytes per frame and 16000 bytes per second. Zero channels or bits are accepted, as the bad
// cases need them.
QByteArray Format(quint16 channels, quint16 bits) {
    QByteArray f(16, '\0');
    qToLittleEndian<quint16>(1, f.data());
    qToLittleEndian<quint16>(channels, f.data() + 2);
    qToLittleEndian<quint32>(8000, f.data() + 4);
    qToLittleEndian<quint32>(8000u * channels * (bits / 8), f.data() + 8);
    qToLittleEndian<quint16>(quint16(channels * (bits / 8)), f.data() + 12);
    qToLittleEndian<quint16>(bits, f.data() + 14);
    return Chunk("fmt ", f);
}
// The size counts the four letters of WAVE and the chunks, but not the first eight bytes of the
// file.
QByteArray Riff(const QByteArray& chunks) {
    return "RIFF" + Le32(quint32(chunks.size() + 4)) + "WAVE" + chunks;
}

TEST(WaveCheckTest, OnlyWholeWaveFilesAreHandedToThePlayer) {
    const QByteArray samples(2000, '\x10');
    // The layout that the cuts below rely on: 12 bytes of RIFF header, 24 of format chunk, 8 of
    // data header, then 2000 of samples. mid(12) is thus the bare chunks, and left(44) ends just
    // before the first sample.
    const QByteArray good = Riff(Format(1, 16) + Chunk("data", samples));
    struct Case {
        const char* name;
        QByteArray data;
        bool complete;
    };
    // The 1001 bytes of 16-bit mono fail because the last sample has one byte of its two, while
    // 999 bytes of 8-bit stereo pass. The oversized LIST chunk guards against wrapping: its body
    // starts at offset 20, and 20 plus 0xFFFFFFF0 is 4 in 32 bits, a place inside the file again.
    const Case cases[] = {
        {"mono 16-bit", good, true},
        {"stereo 8-bit, odd length", Riff(Format(2, 8) + Chunk("data", samples.left(999))), true},
        {"a list chunk before the format", Riff(Chunk("LIST", "info") + good.mid(12)), true},
        {"a chunk after the data", good + Chunk("junk", "xy"), true},
        {"empty", QByteArray(), false},
        {"text", "not a sound at all", false},
        {"short text", "garbage\n", false},
        {"RIFF header only", good.left(12), false},
        {"format but no data", Riff(Format(1, 16)), false},
        {"header without samples", good.left(44), false},
        {"data cut short", good.left(good.size() - 1), false},
        {"half a sample", Riff(Format(1, 16) + Chunk("data", samples.left(1001))), false},
        {"no samples", Riff(Format(1, 16) + Chunk("data", QByteArray())), false},
        {"data before the format", Riff(Chunk("data", samples) + Format(1, 16)), false},
        {"format too short", Riff(Chunk("fmt ", QByteArray(14, '\1')) + Chunk("data", samples)),
         false},
        {"no channels", Riff(Format(0, 16) + Chunk("data", samples)), false},
        {"no sample size", Riff(Format(1, 0) + Chunk("data", samples)), false},
        {"chunk larger than the file", Riff("LIST" + Le32(0xFFFFFFF0u) + Format(1, 16)), false},
        {"not WAVE", "RIFF" + Le32(100) + "AVI " + good.mid(12), false},
    };
    for (const Case& c : cases) {
        QBuffer buffer;
        buffer.setData(c.data);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_EQ(IsCompleteWave(buffer), c.complete) << c.name;
    }
}

TEST_F(SoundLookupTest, WaveCheckOfAFileThatCannotBeRead) {
    EXPECT_FALSE(IsCompleteWaveFile(root + QStringLiteral("/no-such.wav")));
    // A folder in place of a file has to give false as well.
    EXPECT_FALSE(IsCompleteWaveFile(user));
    EXPECT_FALSE(IsCompleteWaveFile(user + QStringLiteral("/ToDo.WAV"))); // empty
}

} // namespace
