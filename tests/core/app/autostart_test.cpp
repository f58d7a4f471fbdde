// The autostart entry: written into the autostart folder (made when missing), removed again,
// and a folder that cannot be written reported with the entry left as it was.
#include "app/autostart.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Gives an empty array for a file that cannot be opened, the same as for an empty file.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class AutostartTest : public ::testing::Test {
protected:
    // Removes the folder itself, not just the entry, so that the first test also covers creating
    // it.
    void SetUp() override {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 QStringLiteral("/autostart");
        QDir(folder).removeRecursively();
    }
    void TearDown() override {
        // A test may have left the folder read-only. Its contents can be deleted only with write
        // and enter permission on the folder, so these come back first.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(folder).removeRecursively();
    }
    QString folder;
};

TEST_F(AutostartTest, TheEntryIsWrittenIntoTheConfigFoldersAutostartAndRemovedAgain) {
    EXPECT_EQ(Autostart::EntryPath(), folder + QStringLiteral("/kalvory.desktop"));
    EXPECT_FALSE(Autostart::IsEnabled());
    QString error;
    ASSERT_TRUE(Autostart::SetEnabled(true, &error)) << error.toStdString();
    EXPECT_TRUE(Autostart::IsEnabled());
    // Kept to compare byte for byte with the file after the second SetEnabled(true).
    const QByteArray entry = ReadAll(Autostart::EntryPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nExec=kalvory -Tray\n")) << "minimised into the tray";
    EXPECT_EQ(ReadAll(Autostart::EntryPath()).count("[Desktop Entry]"), 1);

    ASSERT_TRUE(Autostart::SetEnabled(true, &error)); // again: still one entry
    EXPECT_EQ(ReadAll(Autostart::EntryPath()), entry);
    ASSERT_TRUE(Autostart::SetEnabled(false, &error));
    EXPECT_FALSE(Autostart::IsEnabled());
    EXPECT_TRUE(Autostart::SetEnabled(false, &error)) << "nothing to remove is no failure";
}

TEST_F(AutostartTest, AFolderThatCannotBeWrittenIsReportedAndLeavesNoEntry) {
    // Permission bits do not stop root, so SetEnabled would succeed and the test would fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into any folder";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Read and enter stay allowed and only writing is denied, so IsEnabled can still look into the
    // folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    QString error;
    EXPECT_FALSE(Autostart::SetEnabled(true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(Autostart::IsEnabled());
}

TEST_F(AutostartTest, AFileWhereTheFolderShouldBeIsReported) {
    // Works for the superuser too: no folder can be made where a file stands.
    QDir().mkpath(QFileInfo(folder).path());
    // The file takes the very name the folder needs.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(Autostart::SetEnabled(true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(Autostart::IsEnabled());
    // removeRecursively does nothing for a path that is a plain file, so neither TearDown nor the
    // next SetUp would clear it away.
    QFile::remove(folder);
}

} // namespace
