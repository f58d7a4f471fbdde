#pragma once

#include "testenv.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// A test of page calls: kalvory3.ini holds the settings given, the page queue is empty, no call
// runs, and the log goes to a file of the test. Everything is put back afterwards.
class CPagingTest : public ::testing::Test {
protected:
    explicit CPagingTest(QByteArray settings) : m_settings(std::move(settings)) {}

    void SetUp() override {
        TestEnv::WriteSettings(m_settings);
        CToDoApp& app = TestEnv::App();
        app.m_PageQueue.clear();
        app.m_bPaging = false;
        logPath = TestEnv::TempDir() + QStringLiteral("/paging.log");
        ASSERT_TRUE(app.Log().Open(logPath, false));
    }
    void TearDown() override {
        CToDoApp& app = TestEnv::App();
        app.Log().Close();
        app.m_PageQueue.clear();
        app.m_bPaging = false;
        TestEnv::WriteSettings(QByteArray());
    }

    static QStringList& Queue() { return TestEnv::App().m_PageQueue; }
    static bool Paging() { return TestEnv::App().m_bPaging; }
    QStringList LogLines() const { return TestEnv::LogLines(logPath); }

    QString logPath;

private:
    QByteArray m_settings;
};
