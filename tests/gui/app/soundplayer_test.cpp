// The one sound channel: the shipped default sounds, the lookup of bare names, and files that
// cannot be played.
#include "guitestsupport.h"
#include "testenv.h"

#include "app/soundplayer.h"

#include <QDir>
#include <QFile>
#include <QSoundEffect>

#include <gtest/gtest.h>

namespace {

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// Makes the build tree's sounds the program's installed sounds and gives the user a sound folder
// of their own, for the life of the object.
class SoundFolders {
public:
    // The old values are read in the initialiser list, before the body overwrites the variables.
    // The user's folder is emptied, so sounds from an earlier test can't be found in it.
    SoundFolders()
        : m_home(qgetenv("XDG_DATA_HOME")), m_dirs(qgetenv("XDG_DATA_DIRS")),
          user(TestEnv::TempDir() + QStringLiteral("/sounddata")) {
        QDir(user).removeRecursively();
        QDir().mkpath(user + QStringLiteral("/kalvory/sounds"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(user));
        QString installed = QStringLiteral(KALVORY_BUILD_SOUNDS);
        // The path must end in /kalvory/sounds, because the lookup adds that part to each data
        // folder itself: /b/share/kalvory/sounds is cut to /b/share.
        installed.chop(QStringLiteral("/kalvory/sounds").size());
        qputenv("XDG_DATA_DIRS", QFile::encodeName(installed));
    }
    ~SoundFolders() {
        // The sound channel is shared, so playing stops before the folders it was set up with go
        // away.
        CSoundPlayer::Stop();
        Restore("XDG_DATA_HOME", m_home);
        Restore("XDG_DATA_DIRS", m_dirs);
    }
    // Writes a file into the user's sound folder and returns its full path, even if the file could
    // not be opened.
    QString UserSound(const char* name, const QByteArray& content) const {
        const QString file = user + QStringLiteral("/kalvory/sounds/") + Q(name);
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
        return file;
    }

private:
    static void Restore(const char* name, const QByteArray& value) {
        // qgetenv gives a null array for a variable that was not set; it is removed again instead
        // of being left behind as an empty one.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QByteArray m_home;
    QByteArray m_dirs;

public:
    const QString user;
};

TEST(SoundPlayerTest, TheFourDefaultSoundsAreShortPlayableWaveFiles) {
    const SoundFolders folders;
    for (const char* name : {"ToDo.WAV", "Appoint.WAV", "Task.WAV", "Reminder.WAV"}) {
        const QString file = QStringLiteral(KALVORY_BUILD_SOUNDS "/") + Q(name);
        // The user's folder is still empty here, so the bare name has to lead to the installed
        // file.
        CSoundPlayer::Play(Q(name));
        EXPECT_EQ(CSoundPlayer::CurrentFile(), file) << name;

        QSoundEffect effect;
        effect.setSource(QUrl::fromLocalFile(file));
        // Loading runs in the background. Waiting for either outcome ends the wait early on an
        // error, and the next check then tells which one it was.
        EXPECT_TRUE(GuiTest::WaitFor([&] {
            return effect.status() == QSoundEffect::Ready || effect.status() == QSoundEffect::Error;
        })) << name;
        EXPECT_EQ(effect.status(), QSoundEffect::Ready) << name;

        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray header = f.read(44);
        EXPECT_TRUE(header.startsWith("RIFF") && header.mid(8, 8) == "WAVEfmt ") << name;
        // 16-bit mono at 22050 Hz: 44100 bytes a second; each sound lasts less than 1.5 s.
        EXPECT_GT(f.size(), 44 + 44100 / 20) << name;
        // With a 44-byte header the size must lie between 2249 and 66194 bytes, or about 0.05 to
        // 1.5 seconds of sound.
        EXPECT_LT(f.size(), 44 + 44100 * 3 / 2) << name;
    }
}

TEST(SoundPlayerTest, TheUsersSoundWinsAndWhatCannotBePlayedPlaysNothing) {
    const SoundFolders folders;
    QFile shipped(QStringLiteral(KALVORY_BUILD_SOUNDS "/Task.WAV"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray wave = shipped.readAll();
    // A copy of another shipped sound under the name of a default one: the path reported by
    // CurrentFile() shows which folder was searched first.
    const QString own = folders.UserSound("ToDo.WAV", wave);
    CSoundPlayer::Play(Q("ToDo.WAV"));
    EXPECT_EQ(CSoundPlayer::CurrentFile(), own);

    struct Case {
        const char* name;
        QString sound;
    };
    const Case cases[] = {
        {"missing", Q("Missing.WAV")},
        {"not a sound", folders.UserSound("Text.WAV", "not a sound at all")},
        {"empty file", folders.UserSound("Empty.WAV", QByteArray())},
        {"cut short", folders.UserSound("Cut.WAV", wave.left(wave.size() / 2))},
        {"a folder", folders.user},
        {"empty", QString()},
    };
    for (const Case& c : cases) {
        // A working sound goes first, so an empty CurrentFile() afterwards shows that the failed
        // call also ended the sound before it.
        CSoundPlayer::Play(Q("Task.WAV"));
        ASSERT_FALSE(CSoundPlayer::CurrentFile().isEmpty()) << c.name;
        CSoundPlayer::Play(c.sound);
        EXPECT_TRUE(CSoundPlayer::CurrentFile().isEmpty()) << c.name;
    }
    CSoundPlayer::Play(Q("Task.WAV"));
    CSoundPlayer::Stop();
    EXPECT_TRUE(CSoundPlayer::CurrentFile().isEmpty());
    // None of the failures may open a window.
    EXPECT_TRUE(GuiTest::ShownPopups().isEmpty());
}

} // namespace
