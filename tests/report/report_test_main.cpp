// The main() of the report's tests: a QGuiApplication (fonts) on the offscreen platform and the
// shared test world of the core's tests.
#include "testenv.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace TestEnv {
void Init();
void Shutdown();
} // namespace TestEnv

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    TestEnv::Init();
    const int result = RUN_ALL_TESTS();
    TestEnv::Shutdown();
    return result;
}
