/*
 * Drives the logic of the paging status window through whole calls, with a scripted modem line
 * below it and a recording view above it, so neither a modem nor a window is needed. Queue() holds
 * two entries per page, the message and then the pager id. A test fills it, calls StartCall and
 * then BeginCall, lets line.Run play the modem's side, and ticks the timer until the window
 * closes. The outcome is read from the pages the line accepted, the view's recorded state, the
 * log, the entries left in the queue and the application's m_bPaging flag.
 */
#include "fakeline.h"

#include "app/todoapp.h"
#include "notify/alphapage.h"
#include "notify/pagerstatus.h"
#include "notify/pagestatus.h"
#include "pagingtest.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Keeps the latest state of the window only, except for moreAtSend, which gathers one value for
// each "Sending" status.
class FakeView : public CPageStatusView {
public:
    void SetField(int id, const QString& text) override {
        fields[id] = text;
        // The property has to be read at this moment: it changes from page to page, and after the
        // call only its last value would be left.
        if (id == CPageStatus::IDC_STATUS && text.startsWith(QStringLiteral("Sending")) && pager)
            moreAtSend.push_back(pager->Property(CAlphaPage::DISPID_MORE_MESSAGES).toBool());
    }
    void SetCancelButton(const QString& text, bool enabled) override {
        buttonText = text;
        buttonEnabled = enabled;
    }
    void EnableCancelButton() override { buttonEnabled = true; }
    void ShowCentered() override { shown = true; }
    void Hide() override { shown = false; }
    // Counts the request without calling BeginCall, so a test can look at the state between the
    // two steps.
    void PostBeginCall() override { ++posted; }
    void StartTimer() override { timer = true; }
    void StopTimer() override { timer = false; }

    std::map<int, QString> fields;
    QString buttonText;
    // Starts as true, so a test that finds it false knows that the status object disabled the
    // button.
    bool buttonEnabled = true;
    bool shown = false;
    int posted = 0;
    bool timer = false;
    CAlphaPage* pager = nullptr;
    std::vector<bool> moreAtSend;
};

// The preferences of a configured pager; the pager component on the scripted line.
class PageStatusTest : public CPagingTest {
protected:
    // Port 2 and 2400 baud come back in the first test as /dev/ttyS1 and "2400,E,7,1". The pager
    // number serves pages with an empty id as long as no earlier page has named another.
    PageStatusTest()
        : CPagingTest(
              QByteArrayLiteral("[intl]\r\niTime=1\r\niTLZero=1\r\nsTime=:\r\n"
                                "[Pager Preferences]\r\nEnabled=1\r\nComPort=2\r\nBaudRate=2400\r\n"
                                "AccessNumber=5550100\r\nPagerNumber=1234567\r\n")) {
        view.pager = &pager;
    }
    QStringList Log() const { return LogLines(); }

    // Starts a call, runs the line to its end, and ticks the window's timer `ticks` times.
    void Call(int ticks) {
        status.StartCall();
        if (view.posted)
            status.BeginCall();
        // The line finishes before the first tick, so the ticks measure only how long the window
        // stays open after the call.
        line.Run(pager.Session());
        Tick(ticks);
    }
    // One page; the modem never answers "ATZ" and would wait for an hour.
    void StartCallToASilentModem() {
        line.silent = true;
        TestEnv::WriteSettings(QByteArrayLiteral("[Pager Preferences]\r\nComPort=1\r\n"
                                                 "AccessNumber=1\r\nPagerNumber=42\r\n"
                                                 "ModemTimeout=3600000\r\n"));
        Queue() = {QStringLiteral("a"), QString()};
        status.StartCall();
        status.BeginCall();
        // One step only: the hour of ModemTimeout still lies ahead, which the virtual clock at 0
        // confirms. What the tests see next therefore comes from the window's timer and not from
        // the modem's time-out.
        line.Run(pager.Session(), 1); // the line opened, "ATZ" sent
        EXPECT_EQ(line.virtualMs, 0);
        // ASSERT_EQ returns from this helper alone; the calling test goes on after a failure here.
        ASSERT_EQ(pager.Property(CAlphaPage::DISPID_CALL_STATE).toInt(), 1);
    }
    void Tick(int ticks) {
        // Ends early once the status object has stopped the timer, so a larger count than needed
        // causes no further OnTimer calls.
        for (int i = 0; i < ticks && view.timer; ++i)
            status.OnTimer();
    }

    // The order of these members matters: they are constructed from top to bottom, the pager on
    // the line and the status object on the pager and the view.
    FakeLine line;
    CAlphaPage pager{line};
    FakeView view;
    CPageStatus status{pager, view};
};

TEST_F(PageStatusTest, ThreePagesAreSentInOneCallAndTheWindowClosesAfterwards) {
    Queue() = {QStringLiteral("KLV ToDo: one"),   QString(),
               QStringLiteral("KLV ToDo: two"),   QStringLiteral("7654321"),
               QStringLiteral("KLV ToDo: three"), QString()};
    status.StartCall();
    EXPECT_TRUE(TestEnv::App().m_bPaging);
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.posted, 1);
    status.BeginCall();
    // Three pages give 80 seconds, while the single page of the silent modem tests runs out after
    // 60.
    EXPECT_EQ(status.Timeout(), 80);
    EXPECT_EQ(view.fields[CPageStatus::IDC_SERVICE], QStringLiteral("5550100"));
    EXPECT_EQ(pager.Property(CAlphaPage::DISPID_PORT_SETTINGS), QStringLiteral("2400,E,7,1"));
    EXPECT_EQ(pager.Property(CAlphaPage::DISPID_CALL_STATE).toInt(), 1);
    line.Run(pager.Session());
    EXPECT_EQ(line.device, QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(line.accepted, (QStringList{QStringLiteral("1234567|KLV ToDo: one"),
                                          QStringLiteral("7654321|KLV ToDo: two"),
                                          QStringLiteral("7654321|KLV ToDo: three")}))
        << "an empty pager id keeps the one before";
    // The flag is true as long as another page follows in the same call, so three pages give true,
    // true, false.
    EXPECT_EQ(view.moreAtSend, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(pager.Property(CAlphaPage::DISPID_CALL_STATE).toInt(), 0);
    EXPECT_TRUE(view.buttonEnabled) << "enabled by the call's first status";

    Tick(5);
    EXPECT_TRUE(view.shown) << "open for five seconds";
    // The sixth tick closes the window, which is why other tests use Call(6) to see a call through
    // to its end.
    Tick(1);
    EXPECT_FALSE(view.shown);
    EXPECT_FALSE(view.timer);
    EXPECT_FALSE(TestEnv::App().m_bPaging);
    EXPECT_TRUE(Queue().isEmpty());
    const QStringList log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("Page Message: KLV ToDo: two")));
    EXPECT_TRUE(log.contains(QStringLiteral("Pager ID: 7654321")));
    EXPECT_EQ(log.count(QStringLiteral("Page Message Accepted")), 3);
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("Kalvory Pager Error!")));
}

TEST_F(PageStatusTest, TheModemIsTheDeviceOfThePreferences) {
    // Port n is the device /dev/ttyS(n-1), so 8 gives ttyS7. A ComDevice path wins over ComPort
    // when both are set.
    const struct {
        const char* name;
        QByteArray settings;
        const char* device;
    } cases[] = {
        {"COM1", "ComPort=1\r\n", "/dev/ttyS0"},
        {"COM8", "ComPort=8\r\n", "/dev/ttyS7"},
        {"a device path", "ComPort=1\r\nComDevice=/dev/ttyUSB0\r\n", "/dev/ttyUSB0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings change while the same pager and status objects stay in use, which shows
        // that each call takes up the current preferences.
        TestEnv::WriteSettings("[Pager Preferences]\r\nAccessNumber=1\r\nPagerNumber=42\r\n" +
                               c.settings);
        Queue() = {QStringLiteral("a"), QString()};
        Call(6);
        EXPECT_EQ(line.device, QString::fromLatin1(c.device));
        EXPECT_FALSE(TestEnv::App().m_bPaging);
    }
}

TEST_F(PageStatusTest, AMessageIsCutToTheMaximumLengthAndSentWithoutTrailingBlanks) {
    TestEnv::WriteSettings(QByteArrayLiteral(
        "[Pager "
        "Preferences]\r\nComPort=1\r\nAccessNumber=1\r\nPagerNumber=42\r\nMaxMsgSize=20\r\n"));
    Queue() = {QStringLiteral("KLV Appt: Dentist - 14:30 - Bring card"), QString()};
    Call(6);
    // The first 20 characters end in the blank after the dash. The window and the pager's property
    // keep that blank; the line gets the 19 characters before it.
    EXPECT_EQ(view.fields[CPageStatus::IDC_MESSAGE], QStringLiteral("KLV Appt: Dentist - "));
    EXPECT_EQ(pager.Property(CAlphaPage::DISPID_MESSAGE), QStringLiteral("KLV Appt: Dentist - "));
    EXPECT_EQ(line.accepted, QStringList{QStringLiteral("42|KLV Appt: Dentist -")});
}

// A rate outside the four offered, such as 4800 or 0, leaves the place before the first comma
// empty; it is not rounded to a neighbouring rate.
TEST_F(PageStatusTest, TheSettingsTextNamesOnlyTheRatesOffered) {
    const struct {
        int rate;
        const char* text;
    } cases[] = {{300, "300,E,7,1"},   {1200, "1200,E,7,1"}, {2400, "2400,E,7,1"},
                 {9600, "9600,E,7,1"}, {4800, ",E,7,1"},     {0, ",E,7,1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(CPageStatus::PortSettings(c.rate), QString::fromLatin1(c.text));
    }
    pager.SetProperty(CAlphaPage::DISPID_PORT_SETTINGS, CPageStatus::PortSettings(4800));
    EXPECT_EQ(pager.BaudRate(), 1200) << "a text without a rate";
}

TEST_F(PageStatusTest, AFailedCallKeepsTheQueueAndLogsTheLastError) {
    line.dialAnswer = "BUSY";
    const QStringList pages{QStringLiteral("KLV ToDo: one"), QString()};
    Queue() = pages;
    Call(6);
    EXPECT_FALSE(view.shown);
    EXPECT_FALSE(TestEnv::App().m_bPaging);
    EXPECT_EQ(Queue(), pages) << "tried again at the next call";
    EXPECT_EQ(status.ErrorCode(), PAGER_BUSY);
    // One expected entry has a line break inside, so the log lines are joined with line breaks
    // before the search.
    const QString log = Log().join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("Page error: -120 - The line is busy")));
    EXPECT_TRUE(log.contains(QStringLiteral("Kalvory Pager Error!\n(-120) The line is busy")));
}

TEST_F(PageStatusTest, ARefusedPageIsLoggedAndTheOthersDelivered) {
    // The line refuses "a" for 999 and accepts "b" for 5. One accepted page is enough to empty the
    // queue, so "a" is not kept for another call.
    line.unknownIds = {QStringLiteral("999")};
    Queue() = {QStringLiteral("a"), QStringLiteral("999"), QStringLiteral("b"),
               QStringLiteral("5")};
    Call(6);
    EXPECT_EQ(line.accepted, QStringList{QStringLiteral("5|b")});
    EXPECT_TRUE(Log().contains(
        QStringLiteral("Page error: -140 - The paging service refused the page to 999")));
    EXPECT_TRUE(Queue().isEmpty()) << "a page was accepted";
}

TEST_F(PageStatusTest, ASilentModemIsAbortedAfterTheTimeOut) {
    StartCallToASilentModem();
    // The seconds have to exceed the time-out: tick 60 does nothing yet, and tick 61 logs the
    // abort.
    Tick(60);
    EXPECT_FALSE(Log().contains(QStringLiteral("Page Timeout! Aborting.")));
    Tick(1);
    EXPECT_TRUE(Log().contains(QStringLiteral("Page Timeout! Aborting.")));
    // After the abort is logged the line still has to run to its end. The modem's hour passes in
    // virtual time here, and the call then ends with -160.
    line.Run(pager.Session());
    EXPECT_GE(line.virtualMs, 3600 * 1000) << "the modem's time-out of kalvory3.ini";
    Tick(1);
    EXPECT_FALSE(TestEnv::App().m_bPaging);
    EXPECT_EQ(Queue().size(), 2) << "not sent, kept";
    EXPECT_TRUE(Log().join(u'\n').contains(QStringLiteral("(-160) Call aborted")));
}

TEST_F(PageStatusTest, TheServiceEndingTheCallAbortsIt) {
    // The service hangs up at block 0, the first, so no page is accepted and both queue entries of
    // the single page remain.
    line.hangUpAtBlock = 0;
    Queue() = {QStringLiteral("a"), QString()};
    Call(6);
    EXPECT_FALSE(TestEnv::App().m_bPaging);
    EXPECT_EQ(status.ErrorCode(), PAGER_SERVICE_ENDED);
    EXPECT_EQ(Queue().size(), 2);
}

TEST_F(PageStatusTest, CancelWhileIdleClosesOneSecondLaterAndEmptiesTheQueue) {
    line.openCode = PAGER_NO_DEVICE; // the call is over at once
    Queue() = {QStringLiteral("a"), QString(), QStringLiteral("b"), QString()};
    status.StartCall();
    status.BeginCall();
    line.Run(pager.Session());
    // No call is running any more, so the cancel has nothing to wait for and one tick closes the
    // window. Unlike a failed call, a cancel discards the queued pages.
    status.OnCancel();
    EXPECT_EQ(view.buttonText, QStringLiteral("Canceling..."));
    EXPECT_FALSE(view.buttonEnabled);
    EXPECT_TRUE(view.shown);
    Tick(1);
    EXPECT_FALSE(view.shown);
    EXPECT_FALSE(TestEnv::App().m_bPaging);
    EXPECT_TRUE(Queue().isEmpty());
    EXPECT_TRUE(Log().contains(QStringLiteral("Page not sent: b")));
}

TEST_F(PageStatusTest, ACallCancelledBeforeItsTimerRanStillClosesAndTheNextCallCanCancel) {
    // None of these queues holds a page that can be sent, so BeginCall requests the cancel by
    // itself, without OnCancel. The last one has a single entry where a page takes two.
    const struct {
        const char* name;
        QStringList queue;
    } cases[] = {
        {"an empty queue", {}},
        {"an empty message", {QString(), QString()}},
        {"a message without its pager id", {QStringLiteral("a")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Queue() = c.queue;
        status.StartCall();
        status.BeginCall();
        EXPECT_TRUE(status.CancelRequested());
        EXPECT_TRUE(view.timer) << "the timer is what closes the window";
        Tick(1);
        EXPECT_FALSE(view.shown);
        EXPECT_FALSE(TestEnv::App().m_bPaging);
        EXPECT_TRUE(Queue().isEmpty());
    }
    // The next call begins with the button as at the first.
    Queue() = {QStringLiteral("a"), QString()};
    // StartCall also has to clear the cancel request left by the last case, or the page would not
    // be accepted below.
    status.StartCall();
    EXPECT_EQ(view.buttonText, QStringLiteral("Cancel Page"));
    EXPECT_FALSE(view.buttonEnabled);
    status.BeginCall();
    line.Run(pager.Session());
    EXPECT_TRUE(view.buttonEnabled);
    Tick(6);
    EXPECT_EQ(line.accepted.size(), 1);
    EXPECT_FALSE(TestEnv::App().m_bPaging);
}

TEST_F(PageStatusTest, ACancelDuringTheCallAbortsItOnceTheSecondsPassTheTimeOut) {
    StartCallToASilentModem();
    status.OnCancel();
    // The cancel moves the seconds to 58, two short of the time-out of 60. Two ticks make 60,
    // which does not exceed it; the third makes 61 and aborts the call.
    EXPECT_EQ(status.Seconds(), 58);
    Tick(2);
    EXPECT_EQ(pager.Property(CAlphaPage::DISPID_CALL_STATE).toInt(), 1) << "60: not yet";
    Tick(1);
    line.Run(pager.Session());
    Tick(1);
    EXPECT_FALSE(TestEnv::App().m_bPaging);
    // The time-out test ends in the same kind of abort but keeps its queue; here the cancel is
    // what empties it.
    EXPECT_TRUE(Queue().isEmpty());
    EXPECT_EQ(status.ErrorCode(), 0) << "after a cancel, errors are not recorded";
}

} // namespace
