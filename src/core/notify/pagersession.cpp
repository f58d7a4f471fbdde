/*
 * Runs a page call as a state machine over a modem link, driven by received bytes and one timer,
 * and tells the client how it goes. A call passes from Opening through the modem's initialisation
 * and dialling to the log-on; NextTransaction then takes pages from the client one at a time until
 * it has none, and log-off and hang-up follow. Receive turns bytes into lines, prompts and control
 * answers, while Timeout handles silence in the same states. Client callbacks may abort the call,
 * so after a Report that answers false the caller must send nothing more.
 */
#include "notify/pagersession.h"

#include "notify/pagerstatus.h"
#include "notify/tapprotocol.h"
#include "resources/stringtable.h"
#include "settings/profilefile.h"

namespace {

constexpr unsigned IDS_PAGER_PREFERENCES = 32772;
// The longest line kept from the terminal; a longer run without a line end keeps its tail.
constexpr qsizetype kMaxLine = 256;

// The string of each status code.
struct StatusString {
    int code;
    unsigned id;
};
// PagerStatusText searches this table; a status code without a row here is shown as its bare
// number.
constexpr StatusString kStatusStrings[] = {
    {PAGER_CALLING, 35600},        {PAGER_INITIALIZING, 35601},    {PAGER_DIALING, 35602},
    {PAGER_CONNECTED, 35603},      {PAGER_LOGGING_ON, 35604},      {PAGER_LOGGED_ON, 35605},
    {PAGER_SENDING, 35606},        {PAGER_ACCEPTED, 35607},        {PAGER_SERVICE_LINE, 35608},
    {PAGER_SENT_AGAIN, 35609},     {PAGER_LOGGING_OFF, 35610},     {PAGER_HANGING_UP, 35611},
    {PAGER_CALL_ENDED, 35612},     {PAGER_NO_PORT, 35620},         {PAGER_NO_DEVICE, 35621},
    {PAGER_NO_PERMISSION, 35622},  {PAGER_DEVICE_BUSY, 35623},     {PAGER_OPEN_FAILED, 35624},
    {PAGER_LINE_FAILED, 35625},    {PAGER_MODEM_SILENT, 35626},    {PAGER_MODEM_REFUSED, 35627},
    {PAGER_BUSY, 35628},           {PAGER_NO_CARRIER, 35629},      {PAGER_NO_DIALTONE, 35630},
    {PAGER_NO_ANSWER, 35631},      {PAGER_DIAL_FAILED, 35632},     {PAGER_NO_CONNECTION, 35633},
    {PAGER_SERVICE_SILENT, 35634}, {PAGER_LOGON_REFUSED, 35635},   {PAGER_NO_GO_AHEAD, 35636},
    {PAGER_PAGE_REFUSED, 35637},   {PAGER_CHECKSUM_ERRORS, 35638}, {PAGER_PAGE_UNANSWERED, 35639},
    {PAGER_LINE_DROPPED, 35640},   {PAGER_ABORTED, 35641},         {PAGER_SERVICE_ENDED, 35642},
};

// The modem's answers to a dial command that end it without a connection.
struct DialResult {
    const char* word;
    int code;
};
// The words are compared with the whole trimmed line and with case. An answer not listed here,
// such as "RINGING", is passed over and the dial timer runs on.
constexpr DialResult kDialFailures[] = {
    {"BUSY", PAGER_BUSY},
    {"NO CARRIER", PAGER_NO_CARRIER},
    {"NO DIALTONE", PAGER_NO_DIALTONE},
    {"NO DIAL TONE", PAGER_NO_DIALTONE},
    {"NO ANSWER", PAGER_NO_ANSWER},
    {"ERROR", PAGER_DIAL_FAILED},
};

QByteArray Ascii(const QString& text) {
    return text.toLatin1();
}

} // namespace

QString PagerStatusText(int code, const QString& arg1, const QString& arg2) {
    for (const StatusString& s : kStatusStrings) {
        if (s.code != code)
            continue;
        QString text = LoadString(s.id);
        if (text.contains(QStringLiteral("%1")))
            text = text.arg(arg1);
        if (text.contains(QStringLiteral("%2")))
            text = text.arg(arg2);
        return text;
    }
    return QString::number(code);
}

CPagerTimings CPagerTimings::Load(const CProfileFile& settings) {
    CPagerTimings t;
    const QString section = LoadString(IDS_PAGER_PREFERENCES);
    const struct {
        const char* key;
        int CPagerTimings::*field;
    } keys[] = {
        {"TapT1", &CPagerTimings::t1},         {"TapT2", &CPagerTimings::t2},
        {"TapT3", &CPagerTimings::t3},         {"TapT4", &CPagerTimings::t4},
        {"TapT5", &CPagerTimings::t5},         {"TapN1", &CPagerTimings::n1},
        {"TapN2", &CPagerTimings::n2},         {"TapN3", &CPagerTimings::n3},
        {"DialTimeout", &CPagerTimings::dial}, {"ModemTimeout", &CPagerTimings::command},
        {"InitPause", &CPagerTimings::pause},
    };
    for (const auto& k : keys) {
        // The default already in `t` is the fallback, so a missing key changes nothing. Zero is
        // accepted: with TapN1 at 0 AskForId still sends one CR, because Timeout tests the count
        // only afterwards.
        const int value = settings.GetInt(section, QString::fromLatin1(k.key), t.*k.field);
        if (value >= 0)
            t.*k.field = value;
    }
    return t;
}

CPagerSession::CPagerSession(CPagerLink& link, CPagerSessionClient& client)
    : m_link(link), m_client(client) {}

// Callers go on only when this answers true: a client that calls Abort from OnStatus moves
// m_state, and a further send would then disturb the hang-up.
bool CPagerSession::Report(int code, const QString& text) {
    const State before = m_state;
    m_client.OnStatus(code, text);
    return m_state == before;
}

// StartTimer replaces a running timer, so the one timer belongs to the state just entered and
// Timeout can act on m_state alone.
void CPagerSession::Enter(State state, int timeoutMs) {
    m_state = state;
    m_link.StartTimer(timeoutMs);
}

void CPagerSession::Send(const QByteArray& bytes) {
    m_link.Write(bytes);
}

// ---- The call's course ----

void CPagerSession::Start(const CPagerCallSetup& setup) {
    if (IsRunning())
        return;
    m_setup = setup;
    m_online = false;
    m_line.clear();
    m_afterEsc = m_afterEscBracket = false;
    // Start makes no client call itself. The zero timer brings Timeout to OpenLine, so a failed
    // open is reported after Start has returned.
    Enter(State::Opening, 0);
}

void CPagerSession::OpenLine() {
    int code = PAGER_NO_PORT;
    QString text = PagerStatusText(PAGER_NO_PORT);
    if (m_setup.device.isEmpty() || !m_link.Open(m_setup.device, m_setup.baudRate, code, text)) {
        m_state = State::Idle;
        m_link.StopTimer();
        Report(code, text);
        m_client.OnCallEnded();
        return;
    }
    // The steps of the initialisation: each command waits for its OK, each '~' half a second.
    m_initSteps.clear();
    QByteArray command;
    // "ATZ~~ATX3" becomes "ATZ", two empty entries and "ATX3"; with the default pause of 500 ms
    // the modem rests one second after its OK before ATX3 is sent.
    for (QChar c : m_setup.modemInit) {
        if (c == u'~') {
            if (!command.isEmpty())
                m_initSteps.append(command);
            m_initSteps.append(QByteArray());
            command.clear();
        } else {
            command.append(char(c.unicode() & 0x7F));
        }
    }
    if (!command.trimmed().isEmpty())
        m_initSteps.append(command);
    m_state = State::InitPause; // the line is open: an abort hangs up
    if (Report(PAGER_CALLING, PagerStatusText(PAGER_CALLING, m_setup.device)) &&
        Report(PAGER_INITIALIZING, PagerStatusText(PAGER_INITIALIZING)))
        NextInitStep();
}

void CPagerSession::NextInitStep() {
    if (m_initSteps.isEmpty()) {
        Dial();
        return;
    }
    const QByteArray step = m_initSteps.takeFirst();
    if (step.isEmpty()) {
        Enter(State::InitPause, m_setup.timings.pause);
        return;
    }
    m_command = QString::fromLatin1(step);
    Send(step + Tap::CR);
    Enter(State::InitCommand, m_setup.timings.command);
}

void CPagerSession::Dial() {
    // The report comes first, so that a client that aborts on it stops the call before a number is
    // dialled.
    if (!Report(PAGER_DIALING, PagerStatusText(PAGER_DIALING, m_setup.accessNumber)))
        return;
    Send(Ascii(m_setup.dialPrefix + m_setup.accessNumber) + Tap::CR);
    Enter(State::Dialing, m_setup.timings.dial);
}

void CPagerSession::AskForId() {
    ++m_tries;
    Send(QByteArray(1, Tap::CR));
    Enter(State::WaitId, m_setup.timings.t1);
}

void CPagerSession::SendLogon() {
    ++m_tries;
    Send(Tap::Chars({Tap::ESC, 'P', 'G', '1', Tap::CR}));
    Enter(State::Logon, m_setup.timings.t3);
}

void CPagerSession::NextTransaction() {
    const State before = m_state;
    const std::optional<CPageMessage> next = m_client.NextMessage();
    if (m_state != before)
        return; // the client gave the call up while it was asked
    // m_message stays as it was, so OnAnswer can still name the last page if RS arrives during the
    // log-off.
    if (!next) {
        Logoff();
        return;
    }
    m_message = *next;
    m_blocks = Tap::Blocks(m_message.pagerId, m_message.text);
    m_blockIndex = 0;
    m_tries = 0;
    if (Report(PAGER_SENDING, PagerStatusText(PAGER_SENDING, m_message.pagerId)))
        SendBlock();
}

void CPagerSession::SendBlock() {
    ++m_tries;
    Send(m_blocks.at(m_blockIndex));
    Enter(State::Block, m_setup.timings.t3);
}

void CPagerSession::Logoff() {
    if (!Report(PAGER_LOGGING_OFF, PagerStatusText(PAGER_LOGGING_OFF)))
        return;
    Send(Tap::Chars({Tap::EOT, Tap::CR}));
    Enter(State::Logoff, m_setup.timings.t5);
}

// `online` chooses the way: a connected modem passes on what it gets as data, so it needs silence,
// "+++" and silence again before ATH0, while an unconnected one gets ATH0 at once. Without hangUp
// the line is just closed.
void CPagerSession::HangUp(bool online) {
    if (!m_setup.hangUp) {
        End();
        return;
    }
    m_state = State::HangGuard;
    Report(PAGER_HANGING_UP, PagerStatusText(PAGER_HANGING_UP));
    if (online)
        Enter(State::HangGuard, m_setup.timings.t2);
    else
        SendHangUpCommand();
}

void CPagerSession::SendHangUpCommand() {
    Send(QByteArrayLiteral("ATH0\r"));
    Enter(State::HangCommand, m_setup.timings.command);
}

void CPagerSession::End() {
    // The line is closed and the state is Idle before the client hears of it, so an Abort from
    // these last callbacks is ignored.
    m_link.StopTimer();
    m_link.Close();
    m_state = State::Idle;
    m_online = false;
    Report(PAGER_CALL_ENDED, PagerStatusText(PAGER_CALL_ENDED));
    m_client.OnCallEnded();
}

void CPagerSession::Fail(int code, const QString& text) {
    const bool online = m_online;
    // Moving to HangGuard first makes an Abort from the report do nothing. A LineError during the
    // report ends the call itself, and the state test below then prevents a second End.
    m_state = State::HangGuard; // no longer taking answers
    m_link.StopTimer();
    Report(code, text);
    if (m_state == State::HangGuard)
        HangUp(online);
}

void CPagerSession::Abort() {
    // This test and the ranges in OnLine and OnGoodbye rely on the order of State, so a new state
    // must go in at its place in the call.
    if (m_state == State::Idle || m_state >= State::HangGuard)
        return;
    if (m_state == State::Opening) {
        m_state = State::Idle;
        m_link.StopTimer();
        Report(PAGER_ABORTED, PagerStatusText(PAGER_ABORTED));
        m_client.OnCallEnded();
        return;
    }
    if (m_state == State::Dialing)
        Send(QByteArray(1, Tap::CR)); // any character stops the dialling
    Fail(PAGER_ABORTED, PagerStatusText(PAGER_ABORTED));
}

void CPagerSession::LineError(const QString& text) {
    if (m_state == State::Idle)
        return;
    m_link.StopTimer();
    m_setup.hangUp = false; // nothing can be said to the modem any more
    Report(PAGER_LINE_FAILED, PagerStatusText(PAGER_LINE_FAILED, text));
    // If the client aborted from the report, the call has already ended, and OnCallEnded must not
    // come twice.
    if (m_state != State::Idle)
        End();
}

// ---- The timer ----

void CPagerSession::Timeout() {
    const CPagerTimings& t = m_setup.timings;
    switch (m_state) {
    case State::Idle:
        break;
    case State::Opening:
        OpenLine();
        break;
    case State::InitCommand:
        Fail(PAGER_MODEM_SILENT, PagerStatusText(PAGER_MODEM_SILENT));
        break;
    case State::InitPause:
        NextInitStep();
        break;
    case State::Dialing:
        Send(QByteArray(1, Tap::CR));
        Fail(PAGER_NO_CONNECTION, PagerStatusText(PAGER_NO_CONNECTION));
        break;
    case State::WaitId:
        // The first CR counts as a try: with n1 = 3, silence after tries 1 and 2 brings another
        // CR, and silence after the third fails the call.
        if (m_tries < t.n1)
            AskForId();
        else
            Fail(PAGER_SERVICE_SILENT, PagerStatusText(PAGER_SERVICE_SILENT));
        break;
    case State::Logon:
        // n3 counts repeats, hence `<=`: with n3 = 3 the logon goes out four times, as tries 1 to
        // 4, before silence fails the call.
        if (m_tries <= t.n3)
            SendLogon();
        else
            Fail(PAGER_LOGON_REFUSED, PagerStatusText(PAGER_LOGON_REFUSED));
        break;
    case State::WaitGoAhead:
        Fail(PAGER_NO_GO_AHEAD, PagerStatusText(PAGER_NO_GO_AHEAD));
        break;
    case State::Block:
        // Silence through all the repeats ends the call, unlike repeated NAKs in OnAnswer, which
        // give up only this page.
        if (m_tries <= t.n2) {
            if (Report(PAGER_SENT_AGAIN, PagerStatusText(PAGER_SENT_AGAIN)))
                SendBlock();
        } else {
            Fail(PAGER_PAGE_UNANSWERED, PagerStatusText(PAGER_PAGE_UNANSWERED, m_message.pagerId));
        }
        break;
    case State::Logoff:
        HangUp(m_online);
        break;
    case State::HangGuard:
        Send(QByteArrayLiteral("+++"));
        // The wait covers the silence the modem needs after "+++" and its time to answer, 1000 +
        // 5000 = 6000 ms by default. ATH0 follows even if no OK comes.
        Enter(State::HangEscape, t.t2 + t.command);
        break;
    case State::HangEscape:
        SendHangUpCommand();
        break;
    case State::HangCommand:
        End();
        break;
    }
}

// ---- Received bytes ----

void CPagerSession::Receive(const QByteArray& bytes) {
    for (char raw : bytes) {
        // Checked for each byte, since an earlier byte of the same chunk may have ended the call.
        if (m_state == State::Idle || m_state == State::Opening)
            return;
        const char c = char(raw & 0x7F);
        // The two flags follow ESC [ p and ESC EOT even when the bytes arrive in separate calls. A
        // byte that does not continue the sequence falls through and is read as an ordinary one,
        // so ESC ESC [ p still counts.
        if (m_afterEscBracket) {
            m_afterEscBracket = false;
            if (c == 'p' || c == 'P') {
                OnGoAhead();
                continue;
            }
        }
        if (m_afterEsc) {
            m_afterEsc = false;
            if (c == Tap::EOT) {
                OnGoodbye();
                continue;
            }
            if (c == '[') {
                m_afterEscBracket = true;
                continue;
            }
        }
        switch (c) {
        case Tap::ESC:
            m_afterEsc = true;
            break;
        case Tap::ACK:
        case Tap::NAK:
        case Tap::RS:
            OnAnswer(c);
            break;
        case Tap::CR:
        case Tap::LF:
            if (!m_line.isEmpty()) {
                const QByteArray line = m_line;
                m_line.clear();
                OnLine(line);
            }
            break;
        default:
            if (c < 0x20 || c == 0x7F)
                break;
            m_line.append(c);
            if (m_line.size() > kMaxLine)
                m_line.remove(0, m_line.size() - kMaxLine);
            // The prompt is looked for after each character kept, without waiting for a line end,
            // and need not start the line.
            if (m_state == State::WaitId && m_line.endsWith("ID=")) {
                m_line.clear();
                OnIdPrompt();
            }
            break;
        }
    }
}

void CPagerSession::OnLine(const QByteArray& raw) {
    const QByteArray line = raw.trimmed();
    switch (m_state) {
    case State::InitCommand:
    case State::Dialing:
    case State::HangEscape:
    case State::HangCommand:
        OnModemLine(line);
        return;
    default:
        break;
    }
    // In these states NO CARRIER means the connection is gone and the modem takes commands again.
    // In HangGuard that makes "+++" needless, in Logoff it leads to the normal hang-up, and
    // elsewhere it is an error.
    if (line == "NO CARRIER") {
        m_online = false;
        if (m_state == State::HangGuard)
            SendHangUpCommand();
        else if (m_state == State::Logoff)
            HangUp(false);
        else if (m_state != State::HangCommand)
            Fail(PAGER_LINE_DROPPED, PagerStatusText(PAGER_LINE_DROPPED));
        return;
    }
    if (m_state >= State::WaitId && m_state <= State::Logoff) {
        if (const auto message = Tap::ParseMessageLine(line))
            Report(PAGER_SERVICE_LINE,
                   PagerStatusText(PAGER_SERVICE_LINE, QString::fromLatin1(line)));
    }
}

void CPagerSession::OnModemLine(const QByteArray& line) {
    if (line.isEmpty() || line.toUpper().startsWith("AT") || line == "+++")
        return; // the modem's echo
    switch (m_state) {
    case State::InitCommand:
        if (line == "OK")
            NextInitStep();
        else if (line == "ERROR")
            Fail(PAGER_MODEM_REFUSED, PagerStatusText(PAGER_MODEM_REFUSED, m_command));
        return;
    case State::Dialing:
        // A speed may follow, as in "CONNECT 1200", so only the start is compared. m_online is set
        // before the reports so that an abort from them hangs up with "+++".
        if (line.startsWith("CONNECT")) {
            m_online = true;
            m_tries = 0;
            if (Report(PAGER_CONNECTED,
                       PagerStatusText(PAGER_CONNECTED, QString::fromLatin1(line))) &&
                Report(PAGER_LOGGING_ON, PagerStatusText(PAGER_LOGGING_ON)))
                AskForId();
            return;
        }
        for (const DialResult& r : kDialFailures) {
            if (line == r.word) {
                Fail(r.code, PagerStatusText(r.code));
                return;
            }
        }
        return;
    case State::HangEscape:
        if (line == "OK" || line == "NO CARRIER")
            SendHangUpCommand();
        return;
    case State::HangCommand:
        if (line == "OK" || line == "NO CARRIER" || line == "ERROR")
            End();
        return;
    default:
        return;
    }
}

void CPagerSession::OnIdPrompt() {
    m_tries = 0;
    SendLogon();
}

void CPagerSession::OnAnswer(char answer) {
    const CPagerTimings& t = m_setup.timings;
    if (m_state == State::Logon) {
        if (answer == Tap::ACK)
            Enter(State::WaitGoAhead, t.t3);
        else if (answer == Tap::NAK && m_tries <= t.n3)
            SendLogon();
        else
            Fail(PAGER_LOGON_REFUSED, PagerStatusText(PAGER_LOGON_REFUSED));
        return;
    }
    if (m_state == State::Logoff && answer == Tap::RS) {
        // A late refusal of the last page.
        Report(PAGER_PAGE_REFUSED, PagerStatusText(PAGER_PAGE_REFUSED, m_message.pagerId));
        return;
    }
    if (m_state != State::Block)
        return;
    switch (answer) {
    case Tap::ACK:
        // Each block has its own count of tries, and the page is reported accepted only after the
        // last block's ACK. With three blocks, two ACKs move the index to 1 and 2, and the third
        // ends the page.
        if (++m_blockIndex < m_blocks.size()) {
            m_tries = 0;
            SendBlock();
        } else if (Report(PAGER_ACCEPTED, PagerStatusText(PAGER_ACCEPTED))) {
            NextTransaction();
        }
        break;
    case Tap::NAK:
        // A NAK after the last repeat drops this page only; the next one is asked for on the same
        // call.
        if (m_tries <= t.n2) {
            if (Report(PAGER_SENT_AGAIN, PagerStatusText(PAGER_SENT_AGAIN)))
                SendBlock();
        } else if (Report(PAGER_CHECKSUM_ERRORS,
                          PagerStatusText(PAGER_CHECKSUM_ERRORS, m_message.pagerId))) {
            NextTransaction();
        }
        break;
    case Tap::RS:
        if (Report(PAGER_PAGE_REFUSED, PagerStatusText(PAGER_PAGE_REFUSED, m_message.pagerId)))
            NextTransaction();
        break;
    default:
        break;
    }
}

void CPagerSession::OnGoAhead() {
    // Logon is accepted too, for a terminal whose go-ahead arrives without an ACK before it.
    if ((m_state == State::Logon || m_state == State::WaitGoAhead) &&
        Report(PAGER_LOGGED_ON, PagerStatusText(PAGER_LOGGED_ON)))
        NextTransaction();
}

void CPagerSession::OnGoodbye() {
    if (m_state == State::Logoff) {
        HangUp(m_online);
        return;
    }
    // A goodbye during the logon counts as a refusal; in WaitId, WaitGoAhead or Block it means the
    // service ended the call early. During the hang-up it is ignored.
    if (m_state == State::Logon)
        Fail(PAGER_LOGON_REFUSED, PagerStatusText(PAGER_LOGON_REFUSED));
    else if (m_state >= State::WaitId && m_state < State::Logoff)
        Fail(PAGER_SERVICE_ENDED, PagerStatusText(PAGER_SERVICE_ENDED));
}
