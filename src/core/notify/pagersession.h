#pragma once

#include "notify/pagerlink.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class CProfileFile;

// The protocol's timers (milliseconds) and counts, and the modem's own waits.
struct CPagerTimings {
    int t1 = 2000;      // between the CRs that ask the terminal for "ID="
    int t2 = 1000;      // the silence before and after "+++"
    int t3 = 10000;     // the terminal's answer to a logon or a block
    int t4 = 4000;      // the longest wait between an answer and the next transaction
    int t5 = 8000;      // the terminal's goodbye after EOT
    int n1 = 3;         // CRs sent for "ID="
    int n2 = 3;         // a block sent again after NAK or silence
    int n3 = 3;         // a logon sent again after NAK or silence
    int dial = 60000;   // from the dial command to the modem's answer
    int command = 5000; // a modem command's OK
    int pause = 500;    // a '~' in the modem's initialisation string

    // The values of the keys TapT1..TapT5, TapN1..TapN3, DialTimeout, ModemTimeout and
    // InitPause of section "Pager Preferences"; a missing or negative value keeps its default.
    static CPagerTimings Load(const CProfileFile& settings);
};

// One page: the pager id and the message text.
struct CPageMessage {
    QString pagerId;
    QString text;
};

// What the session tells its owner.
class CPagerSessionClient {
public:
    virtual ~CPagerSessionClient() = default;
    // Every change of the call's status: negative codes are errors (see the README's table).
    virtual void OnStatus(int code, const QString& text) = 0;
    // The session can take a page: the next one, or nothing to end the call.
    virtual std::optional<CPageMessage> NextMessage() = 0;
    // The call is over and the line closed.
    virtual void OnCallEnded() = 0;
};

// What one call needs to know.
struct CPagerCallSetup {
    QString device;
    int baudRate = 1200;
    QString modemInit;
    QString dialPrefix;
    QString accessNumber;
    bool hangUp = true; // hang the modem up ("+++", "ATH0") after the terminal's goodbye
    CPagerTimings timings;
};

// One page call as a state machine over a byte link: modem initialisation, dialling, the
// terminal's log-on, one transaction per page, log-off and hang-up. It never waits: it acts on
// Start(), Abort(), the bytes received and its timer, and answers at once.
class CPagerSession {
public:
    CPagerSession(CPagerLink& link, CPagerSessionClient& client);

    // Begins a call (the line is opened from the timer, right after this returns). Ignored
    // while a call runs.
    void Start(const CPagerCallSetup& setup);
    // Gives the call up: an online line is hung up, a modem that dials is stopped. Ignored
    // while idle or hanging up.
    void Abort();
    bool IsRunning() const { return m_state != State::Idle; }

    // From the link: bytes received (any; the top bit is dropped), its timer, a line failure.
    void Receive(const QByteArray& bytes);
    void Timeout();
    void LineError(const QString& text);

private:
    enum class State {
        Idle,
        Opening,
        InitCommand,
        InitPause,
        Dialing,
        WaitId,
        Logon,
        WaitGoAhead,
        Block,
        Logoff,
        HangGuard,
        HangEscape,
        HangCommand,
    };

    // Answers whether the session is still in the state it was in (the client may abort).
    bool Report(int code, const QString& text);
    void Enter(State state, int timeoutMs);
    void Send(const QByteArray& bytes);

    void OpenLine();
    void NextInitStep();
    void Dial();
    void AskForId();
    void SendLogon();
    void NextTransaction();
    void SendBlock();
    void Logoff();
    void HangUp(bool online);
    void SendHangUpCommand();
    void End();
    // An error that ends the call: hang up first, then report (a client that aborts from the
    // report finds the session hanging up already).
    void Fail(int code, const QString& text);

    void OnLine(const QByteArray& line);
    void OnModemLine(const QByteArray& line);
    void OnIdPrompt();
    void OnAnswer(char answer);
    void OnGoAhead();
    void OnGoodbye();

    CPagerLink& m_link;
    CPagerSessionClient& m_client;
    CPagerCallSetup m_setup;
    State m_state = State::Idle;
    bool m_online = false;         // connected: the line must be hung up with "+++"
    QList<QByteArray> m_initSteps; // commands, and empty entries for the pauses
    QByteArray m_line;             // the received line so far
    bool m_afterEsc = false;
    bool m_afterEscBracket = false;
    int m_tries = 0;   // of the current ID request, logon or block
    QString m_command; // the modem command waiting for its OK
    CPageMessage m_message;
    QList<QByteArray> m_blocks;
    qsizetype m_blockIndex = 0;
};
