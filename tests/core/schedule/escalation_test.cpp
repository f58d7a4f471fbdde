// A reminder window left unanswered: after the preferences' minutes its item is paged and/or
// mailed, once per pop-up, logged; nothing happens while escalation is off (the default). The
// mail is not waited for: it is logged when its transport ends.
#include "schedtest.h"

#include "notify/mailsystem.h"
#include "schedule/escalation.h"
#include "schedule/scheduler.h"

#include <QDir>
#include <QFile>

namespace {

using namespace schedtest;

// Adds to the scheduler fixture a directory with a shell script that acts as the mail transport. A
// test installs the script, sets the preferences, adds a meeting and moves the clock to the minute
// of interest. The mail runs in a process of its own, so WaitForMail has to come before a test
// reads the recipients or expects the mail's log entry.
class EscalationTest : public SchedulerTest {
protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        m_dir = TestEnv::TempDir() + QStringLiteral("/escalation");
        // Files from an earlier test would mislead this one: an old "sent" adds recipients to the
        // count, and an old "gate" lets a gated transport end at once.
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        Prefs().EMailAddress.clear();
        Prefs().UpdateEMailEnabled();
    }
    void TearDown() override {
        // The preferences belong to the shared application, so escalation, paging and the address
        // are switched off again for the tests that follow.
        Prefs().EscalateByPage = Prefs().EscalateByMail = 0;
        Prefs().EscalateAfter = 10;
        Prefs().Enabled = 0;
        Prefs().EMailAddress.clear();
        Prefs().UpdateEMailEnabled();
        // Points the mail system at a path where these tests put no program, so that a later test
        // cannot run this fixture's script.
        App().MailSystem() = CMailSystem({m_dir + QStringLiteral("/none")});
        SchedulerTest::TearDown();
    }
    // A transport that appends each recipient to "sent" and then does `then`.
    void FakeSendmail(const char* then = "exit 0") {
        const QString path = m_dir + QStringLiteral("/sendmail");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The message on standard input is read to its end before the recipient, the third
        // argument, is recorded. Recording comes before `then`, so a transport that goes on to
        // fail still leaves its recipient in "sent".
        f.write("#!/bin/sh\ncat > /dev/null\necho \"$3\" >> \"$(dirname \"$0\")/sent\"\n");
        f.write(then);
        f.write("\n");
        f.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        App().MailSystem() = CMailSystem({path});
    }
    // A transport that, after the recording, waits until the test opens the gate (ten seconds
    // at most) and then exits with `code`.
    void GatedSendmail(int code) {
        QFile::remove(m_dir + QStringLiteral("/gate"));
        // The script writes its process id to "pid" so that a test can check whether it is still
        // running. The loop is bounded, 200 rounds of 0.05 seconds, so a script whose gate stays
        // shut still ends by itself.
        const QByteArray then = "echo $$ > \"$(dirname \"$0\")/pid\"\ni=0\n"
                                "while [ ! -e \"$(dirname \"$0\")/gate\" ] && [ $i -lt 200 ]; do\n"
                                "  sleep 0.05; i=$((i+1))\ndone\nexit " +
                                QByteArray::number(code);
        FakeSendmail(then.constData());
    }
    // The script looks only for the file's existence, so creating it empty is enough.
    void OpenGate() const {
        QFile f(m_dir + QStringLiteral("/gate"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    static void WaitForMail() { ASSERT_TRUE(TestEnv::WaitForMail()) << "the mail never ended"; }
    // A missing file means that no mail was sent and gives an empty list. Skipping empty parts
    // drops the piece after the last newline, so two recorded lines give two entries, not three.
    QStringList Sent() const {
        QFile f(m_dir + QStringLiteral("/sent"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // An Appointment at 11:00 whose reminder pops up at 10:45 and stays unanswered.
    CToDoItem* Meeting(CToDoDoc& list) {
        auto owned = Reminded(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(11, 0), 15, "Meeting");
        // One hour keeps the meeting going until 12:00, later than the clock runs in these tests
        // (11:30 at most).
        owned->m_Duration = Hm(1, 0);
        owned->SetPagerID(QStringLiteral("4711"));
        return Add(list, std::move(owned));
    }
    // The preferences of escalation (paging is switched by the test).
    static void Escalate(bool byPage, bool byMail, int minutes, const char* address) {
        // A way that is not chosen takes its value from fresh preferences instead of a plain 0, so
        // the rows with it off also prove that the default is off.
        const CPreferences defaults;
        Prefs().EscalateByPage = byPage ? 1 : defaults.EscalateByPage;
        Prefs().EscalateByMail = byMail ? 1 : defaults.EscalateByMail;
        Prefs().EscalateAfter = minutes;
        Prefs().EMailAddress = QString::fromUtf8(address);
        // Called after each change of the address, as in SetUp and TearDown, so that the mail
        // state follows the new address.
        Prefs().UpdateEMailEnabled();
    }
    int Escalations(const char* format, const CToDoItem& item) const {
        return CountLog(Line(format, item));
    }

    QString m_dir;
};

// The window opens at 10:45 and the limit is five minutes, so 10:49 must be quiet and 10:50 must
// escalate. In the last two rows a way is chosen but its means are missing: nothing is sent and
// neither success entry is logged.
TEST_F(EscalationTest, AfterTheSetMinutesTheItemIsPagedAndMailedAsChosen) {
    const struct {
        const char* name;
        bool byPage, byMail, pagerEnabled;
        const char* address;
        bool paged, mailed;
    } cases[] = {
        {"off (the default)", false, false, true, "me@example.org", false, false},
        {"page", true, false, true, "me@example.org", true, false},
        {"mail", false, true, true, "me@example.org", false, true},
        {"both", true, true, true, "me@example.org", true, true},
        {"page without paging enabled", true, false, false, "", false, false},
        {"mail without an address", false, true, true, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSendmail();
        QFile::remove(m_dir + QStringLiteral("/sent"));
        App().m_PageQueue.clear();
        // A set flag stands for a running call and holds the escalation back, so one left over
        // from the row before would silence this row.
        App().m_bPaging = false;
        pager.calls = 0;
        // A fresh driver lets the clock start at 10:40 again after the row before ran it to 11:30.
        driver = CTickDriver();
        started = false;
        Escalate(c.byPage, c.byMail, 5, c.address);
        Prefs().Enabled = c.pagerEnabled ? 1 : 0;
        CToDoDoc& list = OpenList();
        CToDoItem* item = Meeting(list);

        StartClockAt(At(2026, 12, 18, 10, 40));
        RunUntil(At(2026, 12, 18, 10, 49));
        ASSERT_NE(item->m_pReminderWnd, nullptr);
        EXPECT_TRUE(App().m_PageQueue.isEmpty()) << "four minutes are not five";
        EXPECT_TRUE(Sent().isEmpty());

        RunUntil(At(2026, 12, 18, 10, 50));
        WaitForMail();
        const QStringList page{QStringLiteral("KLV Appt: Meeting - 11:00"), QStringLiteral("4711")};
        EXPECT_EQ(App().m_PageQueue, c.paged ? page : QStringList());
        EXPECT_EQ(pager.calls, c.paged ? 1 : 0) << "the call starts after the lists";
        EXPECT_EQ(Escalations("Escalate - Page - (%1) %2", *item), c.paged ? 1 : 0);
        EXPECT_EQ(Sent(), c.mailed ? QStringList(QString::fromUtf8(c.address)) : QStringList());
        EXPECT_EQ(Escalations("Escalate - Mail - (%1) %2", *item), c.mailed ? 1 : 0);

        // Once per pop-up: the window standing on sends nothing more.
        App().m_PageQueue.clear();
        // With the flag left set, the silence that follows could be due to a running call instead
        // of the once-per-window rule. The next 40 minutes would have room for eight more
        // five-minute limits.
        App().m_bPaging = false;
        RunUntil(At(2026, 12, 18, 11, 30));
        WaitForMail();
        EXPECT_TRUE(App().m_PageQueue.isEmpty());
        EXPECT_EQ(Sent().size(), c.mailed ? 1 : 0);
        EXPECT_EQ(ui.opened.size(), 1u) << "still the one window";
        lists.clear();
        ui.opened.clear();
        ASSERT_TRUE(App().Log().Open(logPath, false));
    }
}

// Each new window starts its own count of three minutes. The windows open at 10:45, 10:48 and
// 10:52; the first is closed before its limit, and the other two escalate at 10:51 and 10:55,
// which makes two mails from three windows.
TEST_F(EscalationTest, EachPopUpEscalatesOnceAndAnAnswerInTimeSendsNothing) {
    FakeSendmail();
    Escalate(false, true, 3, "me@example.org");
    CToDoDoc& list = OpenList();
    CToDoItem* item = Meeting(list);
    StartClockAt(At(2026, 12, 18, 10, 44));
    RunUntil(At(2026, 12, 18, 10, 47));
    ASSERT_NE(item->m_pReminderWnd, nullptr);
    item->AcknowledgeReminder(false); // closed at 10:47: it pops up again at the next minute
    RunUntil(At(2026, 12, 18, 10, 50));
    EXPECT_TRUE(Sent().isEmpty()) << "the second window stands for two minutes only";
    RunUntil(At(2026, 12, 18, 10, 51));
    WaitForMail();
    EXPECT_EQ(Sent().size(), 1);
    item->AcknowledgeReminder(false);
    RunUntil(At(2026, 12, 18, 10, 56));
    WaitForMail();
    EXPECT_EQ(Sent().size(), 2) << "the third pop-up escalates on its own";
    EXPECT_EQ(ui.opened.size(), 3u);
    EXPECT_EQ(Escalations("Escalate - Mail - (%1) %2", *item), 2);
}

// The window opens at 10:45 with a limit of one minute, so it is due at 10:46. The running call
// holds it back at 10:46 and 10:47, and the first tick after the call, 10:48, sends both. The
// escalation is postponed, not dropped.
TEST_F(EscalationTest, AFailedMailIsLoggedAndAPageWaitsWhileACallRuns) {
    FakeSendmail("exit 75");
    Escalate(true, true, 1, "me@example.org");
    Prefs().Enabled = 1;
    CToDoDoc& list = OpenList();
    CToDoItem* item = Meeting(list);
    StartClockAt(At(2026, 12, 18, 10, 44));
    RunUntil(At(2026, 12, 18, 10, 45));
    App().m_bPaging = true; // another call runs
    RunUntil(At(2026, 12, 18, 10, 47));
    WaitForMail();
    EXPECT_TRUE(App().m_PageQueue.isEmpty());
    EXPECT_TRUE(Sent().isEmpty()) << "the whole escalation waits for the call";
    App().m_bPaging = false;
    RunUntil(At(2026, 12, 18, 10, 48));
    WaitForMail();
    EXPECT_EQ(App().m_PageQueue.size(), 2);
    // The script records the recipient before it exits with 75, so one entry here goes together
    // with a failed mail in the log.
    EXPECT_EQ(Sent().size(), 1);
    EXPECT_EQ(Escalations("Escalate - Mail failed - (%1) %2", *item), 1);
    EXPECT_TRUE(ui.messages.empty()) << "nobody is asked";
}

// Both meetings open their windows at 10:45 and escalate at 10:50. The shut gate keeps both
// transports running over the tick of 10:51, which must still launch the application due then.
// Only after the gate opens may the log show a result, and the script's exit code decides which.
TEST_F(EscalationTest, TheTicksGoOnWhileMailsAreUnderwayAndEachIsLoggedWhenItEnds) {
    const struct {
        const char* name;
        int code;
        const char* logged;
        const char* notLogged;
    } cases[] = {
        {"sent", 0, "Escalate - Mail - (%1) %2", "Escalate - Mail failed - (%1) %2"},
        {"failed", 75, "Escalate - Mail failed - (%1) %2", "Escalate - Mail - (%1) %2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GatedSendmail(c.code);
        QFile::remove(m_dir + QStringLiteral("/sent"));
        driver = CTickDriver();
        launcher.launched.clear();
        Escalate(false, true, 5, "me@example.org");
        CToDoDoc& list = OpenList();
        // Two windows that escalate in the same minute, and an Application due meanwhile.
        const CToDoItem* meeting = Meeting(list);
        const CToDoItem* call = Meeting(list);
        auto backup = Item(ITEM_APPLICATION, Noon(2026, 12, 18), Hm(10, 51), "backup");
        backup->m_Duration = Hm(0, 1);
        backup->SetReminder(0, 0);
        Add(list, std::move(backup));

        StartClockAt(At(2026, 12, 18, 10, 40));
        RunUntil(At(2026, 12, 18, 10, 50));
        EXPECT_EQ(App().MailSystem().Underway(), 2) << "both mails are on their way at once";
        RunUntil(At(2026, 12, 18, 10, 51));
        EXPECT_EQ(launcher.launched, QStringList{QStringLiteral("backup")});
        EXPECT_EQ(App().MailSystem().Underway(), 2);
        EXPECT_EQ(ui.processWaits, 0) << "the tick waits for no transport";
        EXPECT_EQ(Escalations("Escalate - Mail - (%1) %2", *meeting) +
                      Escalations("Escalate - Mail failed - (%1) %2", *meeting),
                  0)
            << "nothing is logged before the transport ends";

        OpenGate();
        WaitForMail();
        EXPECT_EQ(Sent().size(), 2);
        // The two meetings share a description, so a count of one for each also shows that their
        // log lines can be told apart.
        for (const CToDoItem* item : {meeting, call}) {
            EXPECT_EQ(Escalations(c.logged, *item), 1);
            EXPECT_EQ(Escalations(c.notLogged, *item), 0);
        }
        lists.clear();
        // The recorded windows point to items of the lists just closed, so both are cleared
        // together.
        ui.opened.clear();
        ASSERT_TRUE(App().Log().Open(logPath, false));
    }
}

TEST_F(EscalationTest, AnItemGoneWhileItsMailIsUnderwayIsLoggedAsItWas) {
    const struct {
        const char* name;
        bool closeList; // else the item is deleted
    } cases[] = {{"the item deleted", false}, {"the list closed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GatedSendmail(0);
        driver = CTickDriver();
        Escalate(false, true, 5, "me@example.org");
        CToDoDoc& list = OpenList();
        CToDoItem* item = Meeting(list);
        // Built while the item still exists, because the entry is looked for after the item is
        // gone.
        const QString line = Line("Escalate - Mail - (%1) %2", *item);
        const auto goAway = [&] {
            if (c.closeList)
                lists.clear();
            else
                list.RemoveItem(item);
            item = nullptr;
        };
        // The person may act while anything waits through the windows.
        ui.duringProcessWait = goAway;
        StartClockAt(At(2026, 12, 18, 10, 40));
        RunUntil(At(2026, 12, 18, 10, 50));
        // Unhooked before the wait for the mail below, so that the removal cannot run a second
        // time on an item or list already gone.
        ui.duringProcessWait = nullptr;
        ASSERT_EQ(App().MailSystem().Underway(), 1);
        // The item is still set when no wait ran the hook during the ticks; it is then removed
        // here, with its mail underway. Otherwise the hook has already done so and set it to null.
        if (item)
            goAway();

        OpenGate();
        WaitForMail();
        EXPECT_EQ(CountLog(line), 1);
        lists.clear();
        ASSERT_TRUE(App().Log().Open(logPath, false));
    }
}

// Left to itself the script would end after ten seconds with code 0 and count as sent. The failed
// entry, together with the process being gone, shows that it was stopped before that.
TEST_F(EscalationTest, ATransportThatOutlastsTheLimitIsStoppedAndItsMailFailed) {
    GatedSendmail(0); // the gate stays shut
    CToDoDoc& list = OpenList();
    const CToDoItem* item = Meeting(list);
    StartClockAt(At(2026, 12, 18, 10, 40));
    RunUntil(At(2026, 12, 18, 10, 50)); // escalation off: the window just stands
    Escalate(false, true, 5, "me@example.org");
    // Called directly instead of by a tick, on a window that has stood for the full five minutes,
    // from 10:45 to 10:50.
    EscalateReminders(list, 300);
    ASSERT_EQ(App().MailSystem().Underway(), 1);
    WaitForMail();
    EXPECT_EQ(Escalations("Escalate - Mail failed - (%1) %2", *item), 1);
    EXPECT_EQ(Escalations("Escalate - Mail - (%1) %2", *item), 0);
    EXPECT_FALSE(TestEnv::ProcessOutlives(m_dir + QStringLiteral("/pid")));
}

} // namespace
