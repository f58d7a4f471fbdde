// The page status window: started by the tick, a call against the simulated modem and paging
// terminal, its Cancel button, and the main window refusing to close while it pages.
#include "guitestsupport.h"
#include "pagingtest.h"
#include "simulator.h"
#include "testenv.h"

#include "app/helpsystem.h"
#include "app/kalvoryapp.h"
#include "app/mainframe.h"
#include "app/paths.h"
#include "notify/pagestatusdlg.h"
#include "schedule/scheduler.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using GuiTest::WaitFor;

// UseDevice appends a ComDevice line to this text, so it must end in a line break and with [Pager
// Preferences] as its last section.
const QByteArray kSettings = QByteArrayLiteral(
    "[Pager Preferences]\r\nEnabled=1\r\nComPort=1\r\nBaudRate=1200\r\nAccessNumber=5550100\r\n"
    "PagerNumber=1234567\r\nTapT1=100\r\nTapT2=20\r\nTapT3=1000\r\nTapT5=500\r\n"
    "ModemTimeout=1000\r\nInitPause=10\r\n");

// A test that pages registers the status object of its window as the application's page caller,
// fills the queue, and starts the call by a tick or by StartCall. The registration is shared state
// and can outlive the window.
class PageStatusDlgTest : public CPagingTest {
protected:
    PageStatusDlgTest() : CPagingTest(kSettings) {}
    // The windows are locals of the test bodies and gone by now, so the pointer to their status is
    // cleared before the base class cleans up and before another test can tick.
    void TearDown() override {
        TestEnv::App().SetUserInterface(&TestEnv::UI());
        TestEnv::App().m_pPageCaller = nullptr;
        CPagingTest::TearDown();
    }
    // The modem of the preferences.
    static void UseDevice(const QString& device) {
        // Writes the whole settings anew, so a second use replaces the earlier device. It has to
        // come before the call starts.
        TestEnv::WriteSettings(kSettings + "ComDevice=" + device.toUtf8() + "\r\n");
    }
};

TEST_F(PageStatusDlgTest, TheTickStartsTheCallTheWindowShowsItAndClosesAfterwards) {
    CSimulator sim;
    ASSERT_FALSE(sim.Device().isEmpty());
    CKalvoryApp app({QStringLiteral("/NoSplash")}, &TestEnv::App());
    ASSERT_TRUE(app.InitInstance());
    CPageStatusDlg* dlg = app.PageStatus();
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->isVisible()) << "hidden at start-up";
    // The tick below is given no window; it reaches this one through the registered page caller.
    EXPECT_EQ(TestEnv::App().m_pPageCaller, &dlg->Status());
    UseDevice(sim.Device());

    // Entries go in pairs, message then pager number, so these four strings are two pages. The
    // first page leaves its number empty.
    Queue() = {QStringLiteral("KLV ToDo: Call the bank"), QString(),
               QStringLiteral("KLV Appt: Dentist - 14:30"), QStringLiteral("7654321")};
    ProcessTick(ID_TICK_NEWMINUTE, nullptr);
    EXPECT_TRUE(Paging());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Kalvory Page Status"));
    // Once the second page is accepted the fields show the second pair, hence 7654321 and the
    // dentist message below.
    ASSERT_TRUE(WaitFor([&] { return sim.Accepted().size() == 2; }));
    EXPECT_EQ(dlg->FieldText(CPageStatus::IDC_SERVICE), QStringLiteral("5550100"));
    EXPECT_EQ(dlg->FieldText(CPageStatus::IDC_PAGER_ID), QStringLiteral("7654321"));
    EXPECT_EQ(dlg->FieldText(CPageStatus::IDC_MESSAGE),
              QStringLiteral("KLV Appt: Dentist - 14:30"));
    EXPECT_TRUE(dlg->CancelButton()->isEnabled());

    // The main window refuses to close while the window pages.
    EXPECT_FALSE(app.MainFrame()->close());
    EXPECT_TRUE(app.MainFrame()->isVisible());

    ASSERT_TRUE(WaitFor([&] { return !Paging(); }, 15000));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(Queue().isEmpty());
    EXPECT_EQ(GuiTest::LogLines(LogFilePath()).count(QStringLiteral("Page Message Accepted")), 2)
        << "in the program's log";
    EXPECT_EQ(dlg->FieldText(CPageStatus::IDC_STATUS), QStringLiteral("Call ended"));
}

TEST_F(PageStatusDlgTest, CancelEndsTheCallAndTheNextCallCanBeCancelledAgain) {
    CPageStatusDlg dlg;
    // No CKalvoryApp is built here, so the test registers the window itself; the tick further down
    // needs it to start the second call.
    TestEnv::App().m_pPageCaller = &dlg.Status();
    QPushButton* cancel = dlg.CancelButton();
    {
        // The connect delay holds the call up before a page is accepted, so Cancel meets a page
        // that is still waiting.
        CSimulator slow({QStringLiteral("--connect-delay=60")});
        UseDevice(slow.Device());
        Queue() = {QStringLiteral("a"), QString()};
        dlg.Status().StartCall();
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel Page"));
        EXPECT_FALSE(cancel->isEnabled());
        // The button is disabled right after the start and Qt ignores clicks on a disabled button,
        // so the click has to wait.
        ASSERT_TRUE(WaitFor([&] { return cancel->isEnabled(); }));
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_EQ(cancel->text(), QStringLiteral("Canceling..."));
        EXPECT_FALSE(cancel->isEnabled());
        ASSERT_TRUE(WaitFor([&] { return !Paging(); }, 15000));
        EXPECT_FALSE(dlg.isVisible());
        // Cancelling gives the page up: the queue is emptied although the terminal accepted
        // nothing.
        EXPECT_TRUE(Queue().isEmpty());
        EXPECT_TRUE(slow.Accepted().isEmpty());
    }
    CSimulator sim;
    UseDevice(sim.Device());
    Queue() = {QStringLiteral("b"), QString()};
    ProcessTick(ID_TICK_NEWMINUTE, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel Page"));
    ASSERT_TRUE(WaitFor([&] { return cancel->isEnabled(); }));
    QTest::keyClick(&dlg, Qt::Key_Escape); // the window's Cancel command
    EXPECT_EQ(cancel->text(), QStringLiteral("Canceling..."));
    EXPECT_TRUE(dlg.isVisible()) << "only the timer closes the window";
    ASSERT_TRUE(WaitFor([&] { return !Paging(); }, 15000));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(Queue().isEmpty());
}

TEST_F(PageStatusDlgTest, EveryFieldAndTheWindowHaveTheirHelp) {
    CPageStatusDlg dlg;
    dlg.show();
    for (int id : {int(CPageStatus::IDC_SERVICE), int(CPageStatus::IDC_PAGER_ID),
                   int(CPageStatus::IDC_MESSAGE), int(CPageStatus::IDC_STATUS)}) {
        SCOPED_TRACE(id);
        QWidget* field = nullptr;
        for (QWidget* w : dlg.findChildren<QWidget*>())
            if (ControlId(w) == id)
                field = w;
        ASSERT_NE(field, nullptr);
        // Emptied for each field, so that the count of 1 belongs to this F1 press and not to an
        // earlier one.
        GuiTest::ShownPopups().clear();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_F1);
        ASSERT_EQ(GuiTest::ShownPopups().size(), 1);
        EXPECT_FALSE(GuiTest::ShownPopups().first().isEmpty());
    }
    GuiTest::OpenedUrls().clear();
    dlg.OnHelp();
    ASSERT_EQ(GuiTest::OpenedUrls().size(), 1u);
    EXPECT_EQ(GuiTest::OpenedUrls().front().fragment(), QStringLiteral("h20068"));
    EXPECT_FALSE(Help::PopupText(0x8000089D).isEmpty());
}

} // namespace
