/*
 * Drives a pager session against a fake line and checks the outcome from both ends: what the line
 * received and what the client was told. Start begins a call, then the line's Run hands the
 * session pending answers or fires its timer until the session stops. The client supplies pages
 * when asked and records the statuses. Everything happens in one thread with virtual time, so long
 * waits cost nothing and the order of events is fixed.
 */
#include "fakeline.h"

#include "notify/pagersession.h"
#include "notify/pagerstatus.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

// Hands the session the pages of its list and records every status.
class Client : public CPagerSessionClient {
public:
    // The status is recorded before the hook runs, so a hook that aborts the call finds its own
    // trigger in the record ahead of whatever the abort reports.
    void OnStatus(int code, const QString& text) override {
        codes.push_back(code);
        texts << text;
        if (onStatus)
            onStatus(code);
    }
    // Removes the page it hands out, so a page comes up once; an empty list answers with no
    // message. The request is counted either way.
    std::optional<CPageMessage> NextMessage() override {
        ++asked;
        if (pages.empty())
            return std::nullopt;
        CPageMessage m = pages.front();
        pages.pop_front();
        return m;
    }
    // Counted rather than flagged, so the tests can require exactly one end for a call.
    void OnCallEnded() override { ++ended; }

    bool Saw(int code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
    // Negative codes are the failures; they are returned in the order reported, with repeats.
    std::vector<int> Errors() const {
        std::vector<int> e;
        for (int c : codes)
            if (c < 0)
                e.push_back(c);
        return e;
    }

    std::deque<CPageMessage> pages;
    std::vector<int> codes;
    QStringList texts;
    int asked = 0;
    int ended = 0;
    // Empty by default; a test sets it to act from inside a status report.
    std::function<void(int)> onStatus;
};

class PagerSessionTest : public ::testing::Test {
protected:
    PagerSessionTest() : session(line, client) {}

    CPagerCallSetup Setup() const {
        CPagerCallSetup s;
        s.device = QStringLiteral("/dev/ttyS0");
        s.baudRate = 2400;
        // The line receives this as two commands, ATZ and ATE1.
        s.modemInit = QStringLiteral("ATZ~ATE1~");
        s.dialPrefix = QStringLiteral("ATDT");
        s.accessNumber = QStringLiteral("5550100");
        return s;
    }
    // Takes text and pager id in turn, the order of the page queue, while a CPageMessage is built
    // with the id first, hence the swapped indexes. A last text without an id is ignored.
    void Call(const QStringList& pages, const CPagerCallSetup& setup) {
        for (qsizetype i = 0; i + 1 < pages.size(); i += 2)
            client.pages.push_back({pages[i + 1], pages[i]});
        session.Start(setup);
        line.Run(session);
    }
    void Call(const QStringList& pages) { Call(pages, Setup()); }

    // The line and the client must stay declared before the session: members are constructed in
    // declaration order, and the session's constructor is given both.
    FakeLine line;
    Client client;
    CPagerSession session;
};

// The full course of a good call. The second text ends in blanks to show that they are trimmed
// before sending.
TEST_F(PagerSessionTest, ACallInitialisesDialsLogsOnSendsEveryPageAndHangsUp) {
    Call({QStringLiteral("Call home"), QStringLiteral("1234567"), QStringLiteral("Dentist  "),
          QStringLiteral("7654321")});
    EXPECT_FALSE(session.IsRunning());
    EXPECT_EQ(client.ended, 1);
    EXPECT_FALSE(line.open);
    EXPECT_EQ(line.device, QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(line.baudRate, 2400);
    // The escape +++ is missing here because the fake line handles it apart from commands ended by
    // a carriage return; it is checked in the raw bytes below.
    EXPECT_EQ(line.commands, (QStringList{QStringLiteral("ATZ"), QStringLiteral("ATE1"),
                                          QStringLiteral("ATDT5550100"), QStringLiteral("ATH0")}));
    EXPECT_EQ(line.accepted, (QStringList{QStringLiteral("1234567|Call home"),
                                          QStringLiteral("7654321|Dentist")}));
    EXPECT_TRUE(line.written.contains(QByteArray("\x04\r"))) << "EOT after the last page";
    EXPECT_TRUE(line.written.contains(QByteArray("+++")));
    EXPECT_TRUE(client.Errors().empty());
    EXPECT_EQ(std::count(client.codes.begin(), client.codes.end(), int(PAGER_ACCEPTED)), 2);
    EXPECT_EQ(client.codes.front(), int(PAGER_CALLING));
    EXPECT_EQ(client.codes.back(), int(PAGER_CALL_ENDED));
    EXPECT_TRUE(client.texts.contains(QStringLiteral("Paging service: 211 Page sent")));
    EXPECT_GE(line.virtualMs, 1000) << "the init string's pauses and the hang-up's silences";
}

// Three pages go into each call, so a case can tell a fault that costs one page from a fault that
// ends the whole call. With four NAKs the first page uses up its first sending and three repeats,
// and the second page then meets a terminal that accepts. A hang-up at block 1 hits the second
// page, since blocks count from 0.
TEST_F(PagerSessionTest, TheTerminalsAnswersDecideWhatHappensToEachPage) {
    const QStringList pages{QStringLiteral("one"), QStringLiteral("111"),   QStringLiteral("two"),
                            QStringLiteral("222"), QStringLiteral("three"), QStringLiteral("333")};
    const struct {
        const char* name;
        // Applied to the line before the session starts, because the opening of the device may be
        // what fails.
        std::function<void(FakeLine&)> arrange;
        QStringList accepted;
        // The exact list of failures in order; empty means that repeats which succeed in the end
        // are not reported as errors.
        std::vector<int> errors;
    } cases[] = {
        {"a bad checksum is answered NAK, the block sent again is accepted",
         [](FakeLine& l) { l.corruptFirstBlock = true; },
         {QStringLiteral("111|one"), QStringLiteral("222|two"), QStringLiteral("333|three")},
         {}},
        {"an unknown pager id is refused (RS), the rest delivered",
         [](FakeLine& l) { l.unknownIds = {QStringLiteral("222")}; },
         {QStringLiteral("111|one"), QStringLiteral("333|three")},
         {PAGER_PAGE_REFUSED}},
        {"a NAK loop gives the page up after three repeats",
         [](FakeLine& l) { l.blockNaks = 4; },
         {QStringLiteral("222|two"), QStringLiteral("333|three")},
         {PAGER_CHECKSUM_ERRORS}},
        {"a logon answered NAK is sent again",
         [](FakeLine& l) { l.logonNaks = 2; },
         {QStringLiteral("111|one"), QStringLiteral("222|two"), QStringLiteral("333|three")},
         {}},
        {"a logon refused four times ends the call",
         [](FakeLine& l) { l.logonNaks = 9; },
         {},
         {PAGER_LOGON_REFUSED}},
        {"the terminal hangs up in the middle",
         [](FakeLine& l) { l.hangUpAtBlock = 1; },
         {QStringLiteral("111|one")},
         {PAGER_SERVICE_ENDED}},
        {"garbage and 8-bit answers are read through",
         [](FakeLine& l) {
             // The line puts these bytes before each answer, then sets the top bit of characters
             // with an odd number of one bits. The C of CONNECT, 0x43 with three ones, arrives as
             // 0xC3, so the session must drop that bit to recognise it.
             l.garbage = QByteArray("\xff\x80zz\x01", 5);
             l.eightBit = true;
         },
         {QStringLiteral("111|one"), QStringLiteral("222|two"), QStringLiteral("333|three")},
         {}},
        {"a busy line", [](FakeLine& l) { l.dialAnswer = "BUSY"; }, {}, {PAGER_BUSY}},
        {"no carrier", [](FakeLine& l) { l.dialAnswer = "NO CARRIER"; }, {}, {PAGER_NO_CARRIER}},
        {"no dial tone",
         [](FakeLine& l) { l.dialAnswer = "NO DIALTONE"; },
         {},
         {PAGER_NO_DIALTONE}},
        {"a dial the modem never answers",
         [](FakeLine& l) { l.dialAnswer = "RINGING"; },
         {},
         {PAGER_NO_CONNECTION}},
        {"a silent terminal",
         [](FakeLine& l) { l.terminalSilent = true; },
         {},
         {PAGER_SERVICE_SILENT}},
        {"a device that cannot be opened",
         [](FakeLine& l) { l.openCode = PAGER_NO_PERMISSION; },
         {},
         {PAGER_NO_PERMISSION}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own line and client, since NAK counters, block numbers and recorded
        // codes carry over from call to call.
        FakeLine l;
        Client cl;
        CPagerSession s(l, cl);
        c.arrange(l);
        for (qsizetype i = 0; i + 1 < pages.size(); i += 2)
            cl.pages.push_back({pages[i + 1], pages[i]});
        s.Start(Setup());
        l.Run(s);
        EXPECT_FALSE(s.IsRunning());
        // The end is reported once in each case, even when the device could not be opened.
        EXPECT_EQ(cl.ended, 1);
        EXPECT_FALSE(l.open);
        EXPECT_EQ(l.accepted, c.accepted);
        EXPECT_EQ(cl.Errors(), c.errors);
    }
}

// The silent terminal makes the session use up its attempts to get "ID=", so both their number and
// their spacing can be measured.
TEST_F(PagerSessionTest, TheTimersAndCountsAreTheSettingsGiven) {
    line.terminalSilent = true;
    CPagerCallSetup setup = Setup();
    // Without init commands, the dial and ATH0 are the only other senders of a carriage return,
    // and the count below can subtract exactly two.
    setup.modemInit.clear();
    setup.timings.t1 = 700;
    setup.timings.n1 = 5;
    // With this and the command time at zero, the other waits add nothing to the virtual clock.
    setup.timings.t2 = 0;
    setup.timings.command = 0;
    Call({QStringLiteral("x"), QStringLiteral("1")}, setup);
    EXPECT_EQ(line.written.count('\r') - 2 /* dial, ATH0 */, 5) << "five CRs for ID=";
    // Five waits of 700 ms make 3500 ms.
    EXPECT_EQ(line.virtualMs, 5 * 700);
}

// The abort arrives while the session is still inside its own status callback, so the session must
// cope with being stopped from there.
TEST_F(PagerSessionTest, AnAbortHangsUpAndEndsTheCall) {
    // Aborted from a status report, as the status window does for -203.
    client.onStatus = [this](int code) {
        // Logged on is reported before the first page is requested, which is why no page may have
        // been asked for afterwards.
        if (code == PAGER_LOGGED_ON)
            session.Abort();
    };
    Call({QStringLiteral("x"), QStringLiteral("1")});
    EXPECT_FALSE(session.IsRunning());
    EXPECT_TRUE(line.accepted.isEmpty());
    EXPECT_EQ(client.Errors(), std::vector<int>{PAGER_ABORTED});
    EXPECT_EQ(line.commands.back(), QStringLiteral("ATH0"));
    EXPECT_EQ(client.asked, 0) << "no page is asked for after the abort";
}

// The page is still delivered; what is left out is the modem's escape sequence and the ATH0
// command.
TEST_F(PagerSessionTest, WithoutHangUpTheCallEndsAtTheTerminalsGoodbye) {
    CPagerCallSetup setup = Setup();
    setup.hangUp = false;
    Call({QStringLiteral("x"), QStringLiteral("1")}, setup);
    EXPECT_EQ(line.accepted, QStringList{QStringLiteral("1|x")});
    EXPECT_FALSE(line.written.contains("+++"));
    EXPECT_FALSE(line.commands.contains(QStringLiteral("ATH0")));
}

// Data keeps arriving but never completes a line, so it must neither count as an answer nor stop
// the session's timer from ending the wait.
TEST_F(PagerSessionTest, EndlessDataWithoutALineEndNeitherBlocksNorGrows) {
    line.silent = true;
    session.Start(Setup());
    // No answer is pending on a silent line, so this single step fires the session's timer once.
    line.Run(session, 1); // the line is open
    // About four megabytes without a line end, far more than any modem answer.
    for (int i = 0; i < 1000 && session.IsRunning(); ++i)
        session.Receive(QByteArray(4096, 'x'));
    EXPECT_TRUE(session.IsRunning()) << "waiting for the modem's OK with its timer";
    // From here only the timer can act, and it must end the call as it would with no data
    // received.
    line.Run(session);
    EXPECT_FALSE(session.IsRunning());
    EXPECT_EQ(client.Errors(), std::vector<int>{PAGER_MODEM_SILENT});
}

// A text equal to the bare number would tell the user nothing, so that is what the loop rules out.
TEST_F(PagerSessionTest, EveryStatusCodeHasItsText) {
    for (int code : {PAGER_CALLING, PAGER_CALL_ENDED, PAGER_NO_PORT, PAGER_SERVICE_ENDED,
                     PAGER_ABORTED, PAGER_PAGE_REFUSED}) {
        SCOPED_TRACE(code);
        EXPECT_NE(PagerStatusText(code, QStringLiteral("X")), QString::number(code));
    }
    // The second argument fills in the device and the third the reason.
    EXPECT_EQ(PagerStatusText(PAGER_OPEN_FAILED, QStringLiteral("/dev/x"), QStringLiteral("why")),
              QStringLiteral("Cannot open /dev/x: why"));
}

} // namespace
