/*
 * Runs the Google Test suites inside a QCoreApplication, with the test world built before and
 * removed after.
 */
#include "testenv.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace TestEnv {
void Init();
void Shutdown();
} // namespace TestEnv

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    TestEnv::Init();
    const int result = RUN_ALL_TESTS();
    TestEnv::Shutdown();
    return result;
}
