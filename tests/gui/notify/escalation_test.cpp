// A reminder window that nobody answers, in the running program: after the set minutes its item
// is paged through the simulated modem and paging terminal and mailed through a transport of
// the test's own, once for the window.
#include "guitestsupport.h"
#include "pagingtest.h"
#include "simulator.h"
#include "testenv.h"

#include "app/kalvoryapp.h"
#include "app/mainframe.h"
#include "app/paths.h"
#include "document/tododoc.h"
#include "model/clock.h"
#include "model/todoitem.h"
#include "notify/mailsystem.h"
#include "schedule/scheduler.h"
#include "view/todochildframe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using GuiTest::WaitFor;

// Runs the program inside the test process and moves its time by hand: Start saves a one-item list
// and opens it, and TickAt sets the clock and processes a single minute tick. What was sent is
// judged from outside the program, by the files the transport script appends to, the pages the
// simulator accepted and the lines of the log. The transport has to be in place before the mail
// falls due, and TearDown ends the program before it changes the shared application object back.
const QByteArray kSettings = QByteArrayLiteral(
    "[intl]\r\niTime=1\r\niTLZero=1\r\nsTime=:\r\n"
    "[Pager Preferences]\r\nEnabled=1\r\nComPort=1\r\nBaudRate=1200\r\nAccessNumber=5550100\r\n"
    "PagerNumber=1234567\r\nTapT1=100\r\nTapT2=20\r\nTapT3=1000\r\nTapT5=500\r\n"
    "ModemTimeout=1000\r\nInitPause=10\r\nEMailAddress=me@example.org\r\n");

class EscalationTest : public CPagingTest {
protected:
    EscalationTest() : CPagingTest(kSettings) {}
    void SetUp() override {
        CPagingTest::SetUp();
        m_dir = TestEnv::TempDir() + QStringLiteral("/escalation");
        // The transport appends to its files, so a directory left by an earlier test would pass
        // that test's mail off as this one's.
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        Transport();
    }
    // A transport that records the message and its recipient, then does `then`.
    void Transport(const char* then = "") {
        const QString transport = m_dir + QStringLiteral("/sendmail");
        QFile f(transport);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The message comes on standard input and the recipient as the third argument. Both are
        // appended, the recipient on a line of its own, so a second mail would show; `then` runs
        // when they are already on record.
        f.write("#!/bin/sh\ncat >> \"$(dirname \"$0\")/mail\"\necho \"$3\" >> "
                "\"$(dirname \"$0\")/sent\"\n");
        f.write(then);
        f.close();
        QFile::setPermissions(transport, QFile::ReadOwner | QFile::ExeOwner);
        TestEnv::App().MailSystem() = CMailSystem({transport});
    }
    static bool MailUnderway() { return TestEnv::App().MailSystem().Underway() > 0; }
    void TearDown() override {
        // The program goes first: its exit settles the mail still underway, so the mail system may
        // be replaced only afterwards.
        m_app.reset();
        // SetUp empties the directory and nothing here creates this name, so later mail cannot
        // reach the script.
        TestEnv::App().MailSystem() = CMailSystem({m_dir + QStringLiteral("/none")});
        TestEnv::App().SetUserInterface(&TestEnv::UI());
        TestEnv::App().m_pPageCaller = nullptr;
        CPagingTest::TearDown();
        TestEnv::App().Preferences().Load(TestEnv::App().Settings());
    }
    // A missing file reads as empty, so an empty "sent" means that the transport has recorded no
    // mail.
    QByteArray Read(const char* name) const {
        QFile f(m_dir + u'/' + QString::fromLatin1(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Starts the program at 10:40 on a list with an Appointment at 11:00 whose reminder comes
    // at 10:45, with the settings and `desktop` (the Desktop Preferences).
    CToDoItem* Start(const QString& device, const QByteArray& desktop) {
        // kSettings ends inside [Pager Preferences], so ComDevice lands in that section; it must
        // stay ahead of the next header.
        TestEnv::WriteSettings(kSettings + "ComDevice=" + device.toUtf8() +
                               "\r\n[Desktop Preferences]\r\n" + desktop);
        TestEnv::SetLocalNow(2026, 12, 18, 10, 40);
        const QString path = m_dir + QStringLiteral("/Work.td2");
        {
            // The block ends the document that wrote the file before the program opens the same
            // path.
            CToDoDoc list;
            auto meeting = GuiTest::MakeItem(ITEM_APPOINTMENT, 0, QStringLiteral("Meeting"));
            meeting->m_DueTime = CTimeInterval(0, 11, 0, 0);
            meeting->m_Duration = CTimeInterval(0, 1, 0, 0);
            // Differs from the PagerNumber 1234567 in the settings, so the accepted page tells
            // which of the two was used.
            meeting->SetPagerID(QStringLiteral("7654321"));
            meeting->SetReminder(1, 15);
            list.AddItem(std::move(meeting), false);
            EXPECT_TRUE(list.DoSave(path));
        }
        m_app = std::make_unique<CKalvoryApp>(QStringList{QStringLiteral("/NoSplash"), path},
                                              &TestEnv::App());
        EXPECT_TRUE(m_app->InitInstance());
        const auto& lists = TestEnv::App().OpenLists();
        // The open list owns the item, so the pointer must not be used once that list is closed.
        // Null means that no list was opened.
        return lists.empty() ? nullptr : lists.front()->GetItem(0);
    }
    // Minutes skipped between two calls get no tick of their own.
    static void TickAt(int hour, int minute) {
        TestEnv::SetLocalNow(2026, 12, 18, hour, minute);
        ProcessTick(ID_TICK_NEWMINUTE, nullptr);
    }

    QString m_dir;
    std::unique_ptr<CKalvoryApp> m_app;
};

// The window opens at 10:45 and EscalateAfter is 2, so nothing may go at 10:46 and both messages
// are due at 10:47.
TEST_F(EscalationTest, AnUnansweredWindowPagesAndMailsItsItemOnceAfterTheSetMinutes) {
    CSimulator sim;
    ASSERT_FALSE(sim.Device().isEmpty());
    CToDoItem* item =
        Start(sim.Device(), "EscalateByPage=1\r\nEscalateByMail=1\r\nEscalateAfter=2\r\n");
    ASSERT_NE(item, nullptr);
    TickAt(10, 45);
    ASSERT_NE(item->m_pReminderWnd, nullptr) << "the reminder window is open";
    TickAt(10, 46);
    EXPECT_FALSE(Paging());
    EXPECT_TRUE(Read("sent").isEmpty());

    TickAt(10, 47);
    // With no mail underway the script has ended, so its files are complete when they are read.
    ASSERT_TRUE(WaitFor([] { return !MailUnderway(); }));
    EXPECT_EQ(Read("sent"), QByteArray("me@example.org\n"));
    EXPECT_TRUE(Read("mail").contains("Subject: Meeting"));
    ASSERT_TRUE(WaitFor([&] { return sim.Accepted().size() == 1; }, 15000));
    EXPECT_EQ(sim.Accepted(), QStringList{QStringLiteral("7654321|KLV Appt: Meeting - 11:00")});
    // The first call has to be over here, or the check for a second one below would find it still
    // running.
    ASSERT_TRUE(WaitFor([&] { return !Paging(); }, 15000));

    TickAt(10, 50);
    TickAt(10, 55);
    EXPECT_FALSE(Paging()) << "no second call for the same window";
    EXPECT_EQ(sim.Accepted().size(), 1);
    EXPECT_EQ(Read("sent"), QByteArray("me@example.org\n"));
    EXPECT_NE(item->m_pReminderWnd, nullptr) << "the window stays for the person";
    const QStringList log = GuiTest::LogLines(LogFilePath());
    EXPECT_EQ(log.filter(QStringLiteral("Escalate - Page - ")).size(), 1);
    EXPECT_EQ(log.filter(QStringLiteral("Escalate - Mail - ")).size(), 1);
}

TEST_F(EscalationTest, OffByDefaultTheWindowSendsNothing) {
    CSimulator sim;
    CToDoItem* item = Start(sim.Device(), QByteArray());
    ASSERT_NE(item, nullptr);
    TickAt(10, 45);
    ASSERT_NE(item->m_pReminderWnd, nullptr);
    // Ticks at one to fourteen minutes after the opening, well past the two minutes the other
    // tests set.
    for (int minute = 46; minute <= 59; ++minute)
        TickAt(10, minute);
    EXPECT_FALSE(Paging());
    EXPECT_TRUE(Queue().isEmpty());
    EXPECT_TRUE(Read("sent").isEmpty());
    EXPECT_TRUE(GuiTest::LogLines(LogFilePath()).filter(QStringLiteral("Escalate")).isEmpty());
}

// The mail is on its way while the program goes on: the list is closed meanwhile, and the
// program ends before the transport does; the exit waits a little for it, then stops it.
TEST_F(EscalationTest, AMailUnderwayOutlivesItsListAndIsSettledAtTheExit) {
    const struct {
        const char* name;
        bool ends; // the transport ends while the exit waits
        const char* logged;
    } cases[] = {
        {"ends during the exit", true, "Escalate - Mail - (%1) Meeting"},
        {"outlasts the exit's wait", false, "Escalate - Mail failed - (%1) Meeting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString gate = m_dir + QStringLiteral("/gate");
        // A gate left by the first case would let the second case's transport end at once.
        QFile::remove(gate);
        Transport("while [ ! -e \"$(dirname \"$0\")/gate\" ]; do sleep 0.05; done\n");
        CToDoItem* item =
            Start(QStringLiteral("/dev/null"), "EscalateByMail=1\r\nEscalateAfter=2\r\n");
        ASSERT_NE(item, nullptr);
        // Built now, because the item and its creation time are gone once the list closes.
        const QString line = QString::fromUtf8(c.logged).arg(item->m_CreationDateTime.GetTime());
        TickAt(10, 45);
        ASSERT_NE(item->m_pReminderWnd, nullptr);
        TickAt(10, 47);
        ASSERT_TRUE(MailUnderway());
        TickAt(10, 48); // the ticks go on

        const std::vector<CToDoChildFrame*> frames = m_app->MainFrame()->Frames();
        ASSERT_EQ(frames.size(), 1u);
        frames.front()->close();
        // The closed frame is deleted through a posted event, and no event loop runs here to
        // deliver it, so it is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(TestEnv::App().OpenLists().empty()) << "the list is gone";
        ASSERT_TRUE(MailUnderway());

        // The script only asks whether the gate exists, so an empty file is enough. Without it the
        // transport keeps waiting, and the exit has to stop it.
        if (c.ends) {
            QFile f(gate);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // Ending the program runs its exit within this call, so the mail must be settled when it
        // returns.
        m_app.reset();
        EXPECT_FALSE(MailUnderway());
        const QStringList log = GuiTest::LogLines(LogFilePath());
        // The last closing line is that of the run just ended, even if the log still holds the
        // earlier case. A missing line gives -1, which the next check stops before it is used as
        // an index.
        const qsizetype closing = log.lastIndexOf(QStringLiteral("Kalvory Log Closing"));
        ASSERT_GT(closing, 0);
        EXPECT_EQ(log[closing - 1], line) << "settled before the log closes";
        EXPECT_EQ(log.count(line), 1);
    }
}

} // namespace
