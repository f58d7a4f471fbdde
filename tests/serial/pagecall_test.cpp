#include "simulator.h"

#include "serialpager.h"
#include "serialpagerlink.h"

#include "app/todoapp.h"
#include "notify/pagerstatus.h"
#include "notify/pagestatus.h"
#include "pagingtest.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace {

// A "second" of the status window's timer, in milliseconds: the window's time-out of 60 s for
// one page passes in 2.4 s.
constexpr int kSecondMs = 40;

// The status window without a window: its timer and posted step run in the event loop.
class LoopView : public CPageStatusView {
public:
    LoopView() {
        timer.setInterval(kSecondMs);
        // onTick runs before OnTimer(), so a test that cancels at a tick does so before the status
        // object handles that same tick.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            ++ticks;
            if (onTick)
                onTick(ticks);
            status->OnTimer();
        });
    }
    void SetField(int, const QString&) override {}
    void SetCancelButton(const QString&, bool) override {}
    void EnableCancelButton() override {}
    void ShowCentered() override {}
    void Hide() override {}
    // The zero timer puts BeginCall() off to a later turn of the event loop instead of nesting it
    // in the caller. With the timer member as context, the step is dropped if the view is gone by
    // then.
    void PostBeginCall() override {
        QTimer::singleShot(0, &timer, [this] { status->BeginCall(); });
    }
    void StartTimer() override { timer.start(); }
    void StopTimer() override { timer.stop(); }

    CPageStatus* status = nullptr;
    QTimer timer;
    // Counts over the view's whole life; StartTimer() does not reset it, so a given tick number
    // comes up once per test.
    int ticks = 0;
    std::function<void(int)> onTick;
};

// Call() appends the ComDevice line to this text, so it must end with a line break and inside the
// pager section. DialTimeout is long enough for the silent-dial case to reach the window's
// time-out first.
const QByteArray kSettings = QByteArrayLiteral(
    "[Pager Preferences]\r\nEnabled=1\r\nComPort=1\r\nBaudRate=1200\r\nModemInit=ATZ~ATE1~\r\n"
    "AccessNumber=5550100\r\nPagerNumber=1234567\r\nTapT1=100\r\nTapT2=20\r\nTapT3=1000\r\n"
    "TapT5=500\r\nModemTimeout=1000\r\nInitPause=10\r\nDialTimeout=60000\r\n");

class PageCallTest : public CPagingTest {
protected:
    // The view and the status object refer to each other: status takes the view by reference when
    // it is built, and the pointer back can be set once both exist.
    PageCallTest() : CPagingTest(kSettings) { view.status = &status; }
    void SetUp() override {
        CPagingTest::SetUp();
        // The queue is a flat list of pairs, message first and pager id second. It is filled after
        // the base SetUp(), which clears it.
        Queue() = {QStringLiteral("KLV ToDo: one"),   QStringLiteral("111"),
                   QStringLiteral("KLV ToDo: two"),   QStringLiteral("222"),
                   QStringLiteral("KLV ToDo: three"), QStringLiteral("333")};
    }

    // Runs a whole call through the status window's rules until the window closes.
    void Call(const QString& device) {
        // Must come before StartCall(): writing the settings also reloads the preferences, which
        // is how the new device name reaches the application.
        TestEnv::WriteSettings(kSettings + "ComDevice=" + device.toUtf8() + "\r\n");
        status.StartCall();
        // A call that hangs fails the assertion below after 20 seconds instead of blocking the
        // test program.
        const QDeadlineTimer deadline(20000);
        while (TestEnv::App().m_bPaging && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // A fatal assertion returns from this helper but not from the test that called it, so the
        // test's own checks still run.
        ASSERT_FALSE(TestEnv::App().m_bPaging) << "the window closed";
    }
    QString Log() const { return LogLines().join(u'\n'); }

    CSerialPager serial;
    LoopView view;
    // Declared last because it is built from serial and view, and so it is also destroyed before
    // them.
    CPageStatus status{serial.Pager(), view};
};

// The simulator's record puts the pager id before the message, the reverse of the queue's order.
const QStringList kAll{QStringLiteral("111|KLV ToDo: one"), QStringLiteral("222|KLV ToDo: two"),
                       QStringLiteral("333|KLV ToDo: three")};

TEST_F(PageCallTest, ThreePagesAreDeliveredInOneCall) {
    CSimulator sim;
    ASSERT_FALSE(sim.Device().isEmpty());
    Call(sim.Device());
    EXPECT_EQ(sim.Accepted(), kAll);
    EXPECT_TRUE(Queue().isEmpty());
    EXPECT_EQ(Log().count(QStringLiteral("Page Message Accepted")), 3);
    EXPECT_FALSE(Log().contains(QStringLiteral("Kalvory Pager Error!"))) << qPrintable(Log());
}

TEST_F(PageCallTest, WhatTheTerminalAndTheModemDoDecidesTheOutcome) {
    const struct {
        const char* name;
        QStringList arguments;
        QStringList accepted;
        // In these cases the queue survives exactly when no page was accepted. After one delivery
        // the rest is given up too: with the line dropped after page 111, the queue is emptied and
        // page three is logged as not sent.
        bool queueKept;
        const char* logged;
    } cases[] = {
        {"a bad checksum is answered NAK, then accepted",
         {QStringLiteral("--nak-first=1")},
         kAll,
         false,
         "Page status: 255 - Block sent again"},
        {"an unknown pager id is refused, the rest delivered",
         {QStringLiteral("--unknown=222")},
         {kAll[0], kAll[2]},
         false,
         "Page error: -140 - The paging service refused the page to 222"},
        {"a NAK loop gives each page up after its repeats",
         {QStringLiteral("--nak-loop")},
         {},
         true,
         "Page error: -141 - Too many checksum errors on the page to 333"},
        {"a busy line",
         {QStringLiteral("--dial=busy")},
         {},
         true,
         "Kalvory Pager Error!\n(-120) The line is busy"},
        {"a silent terminal",
         {QStringLiteral("--terminal=silent")},
         {},
         true,
         "(-130) The paging service does not answer"},
        {"a terminal that sends garbage",
         {QStringLiteral("--terminal=garbage")},
         {},
         true,
         "(-130) The paging service does not answer"},
        {"answers with the top bit set",
         {QStringLiteral("--eight-bit")},
         kAll,
         false,
         "Page Message Accepted"},
        {"a line dropped after the first page",
         {QStringLiteral("--drop-after=1")},
         {kAll[0]},
         false,
         "Page not sent: KLV ToDo: three"},
        {"a modem that never answers the dial: the window's time-out",
         {QStringLiteral("--dial=silent")},
         {},
         true,
         "Page Timeout! Aborting."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Queue() returns a reference to the application's list, so a copy is needed to refill it
        // for the next case after a call that empties it.
        const QStringList queue = Queue();
        CSimulator sim(c.arguments);
        ASSERT_FALSE(sim.Device().isEmpty());
        Call(sim.Device());
        EXPECT_EQ(sim.Accepted(), c.accepted);
        EXPECT_EQ(Queue().isEmpty(), !c.queueKept);
        EXPECT_TRUE(Log().contains(QString::fromUtf8(c.logged))) << qPrintable(Log());
        Queue() = queue;
        TestEnv::App().Log().Open(logPath, false);
    }
}

TEST_F(PageCallTest, ACallCancelledByTheUserEndsAndTheNextOneWorks) {
    {
        // The connection is delayed so that the cancel arrives while the call is still waiting.
        // The block's end stops this simulator before the next one starts.
        CSimulator slow({QStringLiteral("--connect-delay=30")});
        ASSERT_FALSE(slow.Device().isEmpty());
        view.onTick = [this](int tick) {
            // The third tick comes about 3 * 40 = 120 ms after the timer starts.
            if (tick == 3)
                status.OnCancel();
        };
        Call(slow.Device());
        EXPECT_TRUE(slow.Accepted().isEmpty());
        // Unlike a failed call, a cancelled one empties the queue even though nothing was
        // delivered.
        EXPECT_TRUE(Queue().isEmpty());
        EXPECT_TRUE(Log().contains(QStringLiteral("Page status: -160 - Call aborted")));
        EXPECT_FALSE(Log().contains(QStringLiteral("Kalvory Pager Error!")));
    }
    view.onTick = nullptr;
    // An empty pager id falls back to PagerNumber from the settings, hence 1234567 in the expected
    // page.
    Queue() = {QStringLiteral("again"), QString()};
    CSimulator sim;
    Call(sim.Device());
    EXPECT_EQ(sim.Accepted(), QStringList{QStringLiteral("1234567|again")});
}

TEST_F(PageCallTest, ADeviceThatCannotBeOpenedSaysWhy) {
    CSimulator sim;
    ASSERT_FALSE(sim.Device().isEmpty());
    // Keeps the simulator's device open to the end of the test, so that the second attempt to open
    // it is answered with PAGER_DEVICE_BUSY.
    CSerialPagerLink holder;
    int code = 0;
    QString text;
    ASSERT_TRUE(holder.Open(sim.Device(), 1200, code, text));

    const QString missing = TestEnv::TempDir() + QStringLiteral("/no-such-tty");
    const struct {
        const char* name;
        QString device;
        int code;
    } cases[] = {
        {"missing", missing, PAGER_NO_DEVICE},
        {"held by another program", sim.Device(), PAGER_DEVICE_BUSY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSerialPagerLink link;
        EXPECT_FALSE(link.Open(c.device, 1200, code, text));
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(text.contains(c.device)) << qPrintable(text);
    }
    // Through the window: the queue stays for the next call.
    const QStringList queue = Queue();
    Call(missing);
    EXPECT_EQ(Queue(), queue);
    EXPECT_TRUE(Log().contains(QStringLiteral("(-101) Cannot open ") + missing));
}

TEST_F(PageCallTest, ADeviceWithoutPermissionNamesTheDialoutGroup) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not hold for root";
    // An ordinary file is enough here, because opening it already fails on its permissions.
    const QString path = TestEnv::TempDir() + QStringLiteral("/locked-tty");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // An empty permission set takes read and write access from the owner as well; it is applied
    // after the file has been created and closed.
    file.setPermissions(QFileDevice::Permissions());
    CSerialPagerLink link;
    int code = 0;
    QString text;
    EXPECT_FALSE(link.Open(path, 1200, code, text));
    EXPECT_EQ(code, PAGER_NO_PERMISSION);
    EXPECT_TRUE(text.contains(QStringLiteral("dialout")));
}

} // namespace
