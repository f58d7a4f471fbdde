// The main() of the desktop program's tests: a QApplication on the offscreen platform, the
// shared test world of the core's tests, and no browser or mail program ever started.
#include "guitestsupport.h"
#include "testenv.h"

#include "app/helpsystem.h"
#include "view/hyperlink.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace TestEnv {
void Init();
void Shutdown();
} // namespace TestEnv

namespace {
// Every test starts from a clean application state, whatever the tests before it left behind.
class CleanApplicationState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { TestEnv::ResetApp(); }
};
} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TestEnv::Init();
    // A private channel for the single-instance tests, and a cache of this test program.
    const QByteArray root = QFile::encodeName(TestEnv::TempDir());
    QDir().mkpath(TestEnv::TempDir() + QStringLiteral("/run"));
    QFile::setPermissions(TestEnv::TempDir() + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", (root + "/run").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    Help::SetOpener([](const QUrl& url) {
        GuiTest::OpenedUrls().push_back(url);
        return true;
    });
    Help::SetPopupShower([](const QString& text, QWidget*) { GuiTest::ShownPopups() << text; });
    CHyperLink::SetOpener([](const QUrl& url) {
        GuiTest::OpenedUrls().push_back(url);
        return 33;
    });
    ::testing::UnitTest::GetInstance()->listeners().Append(new CleanApplicationState);
    const int result = RUN_ALL_TESTS();
    TestEnv::Shutdown();
    return result;
}
