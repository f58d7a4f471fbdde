/*
 * Tests how a to-do item becomes a mail message and how that message reaches an external transport
 * program. A shell script in a temporary directory stands in for the transport and writes its
 * arguments and standard input to files beside itself, which the tests read back. Small parsers
 * undo header folding, encoded words and quoted-printable, so that the message can be compared
 * with the item's own text. The mail system belongs to the shared application object, so a test
 * installs its script there before it sends. A delivery that starts a program reports through a
 * callback from the event loop, and those tests let the loop run before they judge the result.
 */
#include "notify/mailmessage.h"
#include "notify/mailsystem.h"

#include "app/todoapp.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "schedule/itemcommands.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::string S(const QString& s) {
    return s.toStdString();
}

// A file that cannot be opened reads as empty, so a missing record and an empty one look alike.
// The tests that poll for a process id rely on this.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The second line of the details begins with "From ", which gives the mbox check on the composed
// message something to find. The CR LF between the lines is the item's own line ending, not the
// message's.
std::unique_ptr<CToDoItem> Appointment(const QString& description) {
    auto item = std::make_unique<CToDoItem>();
    item->m_wType = ITEM_APPOINTMENT;
    item->m_DueDate = CTimeStamp(2026, 12, 21, 12, 0, 0);
    item->m_DueTime = CTimeInterval(0, 9, 0, 0);
    item->m_Duration = CTimeInterval(0, 1, 30, 0);
    item->m_szDescription = description;
    item->m_szDetails = QStringLiteral("Bring the card.\r\nFrom the side door.");
    return item;
}

// The decoded parts of a message: its header fields (continuations unfolded) and its body.
struct Parsed {
    // Names are kept in order of appearance, and a repeated header is listed twice here although
    // the map keeps just its last value.
    QStringList names;
    QMap<QString, QByteArray> fields;
    QByteArray body;
};

// The first empty line ends the headers. The checks inside are EXPECT and not ASSERT, because
// ASSERT can only be used in a function that returns void.
Parsed Parse(const QByteArray& message) {
    Parsed p;
    const qsizetype split = message.indexOf("\n\n");
    EXPECT_GT(split, 0);
    QByteArray last;
    for (const QByteArray& line : message.left(split).split('\n')) {
        if (line.startsWith(' ')) {
            // A continuation keeps its leading blank, so two folded encoded words end up as one
            // value with a blank between them.
            p.fields[QString::fromLatin1(last)] += line;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        EXPECT_GT(colon, 0) << line.toStdString();
        last = line.left(colon);
        p.names << QString::fromLatin1(last);
        p.fields[QString::fromLatin1(last)] = line.mid(colon + 1).trimmed();
    }
    p.body = message.mid(split + 2);
    return p;
}

// The bytes of all encoded words are joined before the UTF-8 is decoded, so a character split over
// two words still comes out whole. Text between the words is dropped; a value without encoded
// words is returned as it stands.
QString DecodeWords(const QByteArray& value) {
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    QByteArray utf8;
    const QString text = QString::fromLatin1(value);
    bool any = false;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        utf8 += QByteArray::fromBase64(it.next().captured(1).toLatin1());
        any = true;
    }
    return any ? QString::fromUtf8(utf8) : text;
}

QByteArray DecodeQuotedPrintable(const QByteArray& body) {
    QByteArray out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] != '=') {
            out += body[i];
        } else if (i + 1 < body.size() && body[i + 1] == '\n') {
            // An equals sign at the end of a line is a soft break: it and the line feed vanish,
            // and the two pieces of the line join.
            ++i;
        } else {
            // The two characters after the equals sign are a byte in hexadecimal: "a=3Db" gives
            // 0x3D, which is 61 or "=", so the result is "a=b". Moving on by two here and by one
            // in the loop header lands on the "b".
            out += char(body.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        }
    }
    return out;
}

using Result = CMailSystem::Result;

// The message without its Message-ID line, which differs from one message to the next.
QByteArray WithoutMessageId(QByteArray message) {
    // The match includes the line feed before the header, and the removal stops short of the one
    // after it. One line feed therefore remains between the neighbouring lines.
    const qsizetype at = message.indexOf("\nMessage-ID: ");
    return at < 0 ? message : message.remove(at, message.indexOf('\n', at + 1) - at);
}

class MailTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnv::ResetApp();
        m_dir = TestEnv::TempDir() + QStringLiteral("/mail");
        // Files such as "args" or "child" left by an earlier test would satisfy the checks of the
        // next one, so the directory starts out empty.
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        m_list = std::make_unique<CToDoDoc>();
        m_list->AddItem(Appointment(QStringLiteral("Dentist")), true);
    }

    // A transport that records its arguments and its input, then does `then` (a shell line).
    QString FakeSendmail(const char* then = "exit 0", bool executable = true) {
        const QString path = m_dir + QStringLiteral("/sendmail");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The files go to the script's own directory, whatever the working directory is. Each
        // argument gets a line of its own, and cat reads the input to its end before the line in
        // `then` runs, so even a failing transport has taken the whole message.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
                "cat > \"$(dirname \"$0\")/input\"\n");
        f.write(then);
        f.write("\n");
        f.close();
        QFile::setPermissions(path, executable ? QFile::ReadOwner | QFile::ExeOwner
                                               : QFile::ReadOwner | QFile::WriteOwner);
        // The mail system does not notice a transport that appears after it has looked for one, so
        // a new one is put in place once the script is written.
        TestEnv::App().MailSystem() = CMailSystem({path});
        return path;
    }
    void SetAddress(const QString& address) {
        TestEnv::App().Preferences().EMailAddress = address;
        TestEnv::App().Preferences().UpdateEMailEnabled();
    }
    QStringList Messages() {
        QStringList texts;
        for (const auto& m : TestEnv::UI().messages)
            texts << m.text;
        return texts;
    }
    QString Args() { return QString::fromUtf8(ReadAll(m_dir + QStringLiteral("/args"))); }
    // A transport for which a recipient starting with "slow" starts a child and never ends
    // (their ids in "slow" and "child"); it hands the others over after a moment.
    void SlowForSomeSendmail() {
        // The recipient is the third argument because "-i" and "--" come before it. The shell
        // waits for its sleeping child, so both processes last 60 seconds unless they are stopped,
        // far longer than the time the tests allow.
        FakeSendmail("case \"$3\" in slow*)\n"
                     "  echo $$ > \"$(dirname \"$0\")/slow\"\n"
                     "  sleep 60 &\n  echo $! > \"$(dirname \"$0\")/child\"\n  wait ;;\n"
                     "*) sleep 0.1 ;;\nesac");
    }

    QString m_dir;
    std::unique_ptr<CToDoDoc> m_list;
};

TEST_F(MailTest, TheMessageCarriesTheItemAndNoItemTextBecomesAHeader) {
    const QString description =
        QStringLiteral("Zahnarzt bei Dr. Müller\r\nBcc: victim@example.org");
    auto item = Appointment(description);
    const QByteArray message = ComposeMailMessage(*item, QStringLiteral("me@example.org"),
                                                  1797000000, QStringLiteral("box"));
    const Parsed p = Parse(message);

    // The whole list is compared, in order, so a "Bcc" header made from the description's second
    // line would show up as an extra name.
    EXPECT_EQ(p.names, (QStringList{QStringLiteral("To"), QStringLiteral("Subject"),
                                    QStringLiteral("Date"), QStringLiteral("Message-ID"),
                                    QStringLiteral("MIME-Version"), QStringLiteral("Content-Type"),
                                    QStringLiteral("Content-Transfer-Encoding")}));
    EXPECT_EQ(p.fields.value(QStringLiteral("To")), QByteArray("me@example.org"));
    // The CR and the LF each become a blank, hence the two blanks before "Bcc".
    EXPECT_EQ(S(DecodeWords(p.fields.value(QStringLiteral("Subject")))),
              "Zahnarzt bei Dr. Müller  Bcc: victim@example.org");
    EXPECT_TRUE(p.fields.value(QStringLiteral("Message-ID")).endsWith("@box>"));
    // 1797000000 seconds after the start of 1970 is 11 December 2026, far enough from the new year
    // for the year to hold in every time zone.
    EXPECT_TRUE(p.fields.value(QStringLiteral("Date")).contains("2026"));
    EXPECT_EQ(p.fields.value(QStringLiteral("Content-Type")), "text/plain; charset=UTF-8");

    QString text;
    item->GetText(text);
    // The item's text has CR LF line ends while the message has bare line feeds, so they are made
    // equal before the comparison.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(S(QString::fromUtf8(DecodeQuotedPrintable(p.body))), S(text));
    for (const QByteArray& line : message.split('\n')) {
        EXPECT_LE(line.size(), 78) << line.toStdString();
        EXPECT_FALSE(line.contains('\r'));
        EXPECT_FALSE(line.startsWith("From ")) << "an mbox reader would split the message here";
    }
}

TEST_F(MailTest, SubjectsStayOnWellFormedLines) {
    // Text that already looks like an encoded word has to be encoded itself, or a mail reader
    // would decode it and show something else. DecodeWords takes off one layer and gives the
    // literal text back.
    const struct {
        const char* name;
        QString text;
        bool encoded;
    } cases[] = {
        {"plain ASCII as it stands", QStringLiteral("Call the bank"), false},
        {"a tab becomes a blank", QStringLiteral("a\tb"), false},
        {"non-ASCII is encoded", QStringLiteral("Café"), true},
        {"a very long line is folded", QString(3000, u'x'), true},
        {"text that looks encoded is encoded", QStringLiteral("=?UTF-8?B?QQ==?="), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray header = SubjectHeader(c.text);
        ASSERT_TRUE(header.startsWith("Subject:"));
        EXPECT_EQ(header.contains("=?UTF-8?B?"), c.encoded);
        // Encoded subjects are folded to 78 characters; a plain one only has to stay within 998,
        // the longest line the mail standard allows.
        for (const QByteArray& line : header.split('\n'))
            EXPECT_LE(line.size(), c.encoded ? 78 : 998);
        QString expected = c.text;
        expected.replace(u'\t', u' ');
        // "Subject: " is nine characters long. Removing each line feed with its blank joins the
        // folded pieces again.
        EXPECT_EQ(S(DecodeWords(header.mid(9).replace("\n ", ""))), S(expected));
    }
}

TEST_F(MailTest, OnlyASingleAddressIsARecipient) {
    // A comma or a line feed could turn one recipient into several or into a header, and a leading
    // dash could be read as an option. A bare local name such as "alice" is accepted.
    const struct {
        const char* address;
        bool accepted;
    } cases[] = {
        {"me@example.org", true},
        {"first.last+tag@mail.example.co.uk", true},
        {"alice", true},
        {"", false},
        {"a@x, b@y", false},
        {"a@x\nBcc: b@y", false},
        {"-oQ/tmp@x", false},
        {"me @example.org", false},
        {"\"quoted\"@example.org", false},
        {"<me@example.org>", false},
        {"me@example..org", false},
        {"me@-example.org", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsMailRecipient(QString::fromUtf8(c.address)), c.accepted) << c.address;
}

TEST_F(MailTest, SendMailHandsTheMessageToTheTransport) {
    FakeSendmail();
    SetAddress(QStringLiteral("me@example.org"));
    ASSERT_TRUE(QueryCommand(*m_list, ItemCommand::SendMail).enabled);
    ASSERT_TRUE(RunCommand(*m_list, ItemCommand::SendMail));

    // "-i" keeps a line with a single dot from ending the message, and "--" ends the options, so
    // the address can only be taken as a recipient.
    EXPECT_EQ(S(Args()), "-i\n--\nme@example.org\n");
    const Parsed p = Parse(ReadAll(m_dir + QStringLiteral("/input")));
    EXPECT_EQ(p.fields.value(QStringLiteral("Subject")), QByteArray("Dentist"));
    EXPECT_TRUE(Messages().isEmpty()) << S(Messages().join(u'|'));
}

TEST_F(MailTest, EachFailureHasItsMessage) {
    const struct {
        const char* name;
        const char* then;
        bool executable;
        bool present;
        const char* message;
    } cases[] = {
        {"no transport", "exit 0", true, false, "Unable to load mail system support."},
        {"a transport that cannot run", "exit 0", false, true, "Mail system DLL is invalid."},
        {"a transport that fails", "exit 1", true, true, "Send Mail failed to send message."},
        {"a transport killed", "kill -9 $$", true, true, "Send Mail failed to send message."},
    };
    SetAddress(QStringLiteral("me@example.org"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv::UI().messages.clear();
        // The script is written even for the case without a transport; the mail system is then
        // pointed at a name that does not exist.
        const QString path = FakeSendmail(c.then, c.executable);
        if (!c.present)
            TestEnv::App().MailSystem() = CMailSystem({path + QStringLiteral(".missing")});
        SendCurrentItemByMail(*m_list);
        EXPECT_EQ(Messages(), QStringList{QString::fromUtf8(c.message)});
    }
}

TEST_F(MailTest, ATransportThatNeverEndsIsStoppedWithWhatItStarted) {
    // Endless output and no end: the output is thrown away and the call ends at its time limit;
    // the programs it started end with it.
    FakeSendmail("sleep 60 &\necho $! > \"$(dirname \"$0\")/child\"\nyes");
    EXPECT_EQ(TestEnv::App().MailSystem().Send(QStringLiteral("me@example.org"), "x\n", 500),
              CMailSystem::Result::Failed);
    const QString child = m_dir + QStringLiteral("/child");
    // Without a recorded process id the check below would prove nothing, so the test stops here if
    // the child never started.
    ASSERT_FALSE(ReadAll(child).trimmed().isEmpty());
    EXPECT_FALSE(TestEnv::ProcessOutlives(child))
        << "the transport's child " << ReadAll(child).toStdString() << " lives on";
}

TEST_F(MailTest, DeliverHandsOverTheMessageOfSendWithoutWaiting) {
    FakeSendmail();
    SetAddress(QStringLiteral("me@example.org"));
    const QString input = m_dir + QStringLiteral("/input");
    ASSERT_EQ(SendItemByMail(*m_list->GetItem(0)), Result::Sent);
    const QByteArray sent = ReadAll(input);
    // The first message is removed so that the comparison at the end cannot succeed on the file
    // the earlier send left behind.
    QFile::remove(input);

    std::vector<Result> results;
    DeliverItemByMail(*m_list->GetItem(0), [&](Result r) { results.push_back(r); });
    EXPECT_TRUE(results.empty()) << "told only from the event loop";
    EXPECT_EQ(TestEnv::App().MailSystem().Underway(), 1);
    ASSERT_TRUE(TestEnv::WaitForMail());
    EXPECT_EQ(results, std::vector<Result>{Result::Sent});
    EXPECT_EQ(S(Args()), "-i\n--\nme@example.org\n");
    // Makes sure a real message was recorded, since two empty ones would also compare equal.
    ASSERT_TRUE(sent.contains("Subject: Dentist"));
    EXPECT_EQ(WithoutMessageId(ReadAll(input)), WithoutMessageId(sent));
}

TEST_F(MailTest, DeliverTellsHowEachMessageFaredOnce) {
    const struct {
        const char* name;
        const char* then;
        bool executable;
        bool present;
        const char* address;
        Result result;
        bool atOnce; // told before Deliver returns
    } cases[] = {
        {"sent", "exit 0", true, true, "me@example.org", Result::Sent, false},
        {"no transport", "exit 0", true, false, "me@example.org", Result::NoMailSystem, true},
        {"a transport that cannot run", "exit 0", false, true, "me@example.org", Result::CannotRun,
         true},
        {"a refused recipient", "exit 0", true, true, "a@x, b@y", Result::Failed, true},
        {"a transport that fails", "exit 1", true, true, "me@example.org", Result::Failed, false},
        {"a transport killed", "kill -9 $$", true, true, "me@example.org", Result::Failed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = FakeSendmail(c.then, c.executable);
        if (!c.present)
            TestEnv::App().MailSystem() = CMailSystem({path + QStringLiteral(".missing")});
        std::vector<Result> results;
        TestEnv::App().MailSystem().Deliver(QString::fromUtf8(c.address), "x\n",
                                            [&](Result r) { results.push_back(r); });
        // A missing or unusable transport and a refused recipient are known before any program
        // runs, so the callback comes inside Deliver. The other outcomes depend on how the program
        // ends and must not be told yet.
        EXPECT_EQ(results.size(), c.atOnce ? 1u : 0u);
        // The wait also follows the cases told at once, so a second call of the callback would
        // make the list below too long.
        ASSERT_TRUE(TestEnv::WaitForMail());
        EXPECT_EQ(results, std::vector<Result>{c.result});
    }
}

TEST_F(MailTest, AtTheEndMailGetsAShortWhileAndWhatOutlastsItIsStopped) {
    SlowForSomeSendmail();
    CMailSystem& mail = TestEnv::App().MailSystem();
    std::vector<QString> told;
    for (const char* to : {"slow@example.org", "quick@example.org"})
        mail.Deliver(QString::fromUtf8(to), "x\n", [&told, to](Result r) {
            told.push_back(QString::fromUtf8(to) + (r == Result::Sent ? u'+' : u'-'));
        });
    ASSERT_EQ(mail.Underway(), 2);
    // The quick transport needs about 0.1 seconds and finishes within the 1500 ms. The slow one
    // would take 60 seconds, so it is stopped and reported as not sent, after the quick one
    // although it was handed over first.
    mail.FinishDeliveries(1500);
    EXPECT_EQ(mail.Underway(), 0);
    EXPECT_EQ(told, (std::vector<QString>{QStringLiteral("quick@example.org+"),
                                          QStringLiteral("slow@example.org-")}));
    ASSERT_FALSE(ReadAll(m_dir + QStringLiteral("/child")).isEmpty());
    EXPECT_FALSE(TestEnv::ProcessOutlives(m_dir + QStringLiteral("/slow")));
    EXPECT_FALSE(TestEnv::ProcessOutlives(m_dir + QStringLiteral("/child")));
}

TEST_F(MailTest, AMailSystemReplacedStopsItsDeliveriesWithoutAWord) {
    SlowForSomeSendmail();
    int told = 0;
    TestEnv::App().MailSystem().Deliver(QStringLiteral("slow@example.org"), "x\n",
                                        [&told](Result) { ++told; });
    const QString child = m_dir + QStringLiteral("/child");
    const QDeadlineTimer deadline(10000);
    // The child must be running before the mail system is replaced, or there would be nothing to
    // stop. Events are processed meanwhile, for ten seconds at most.
    while (ReadAll(child).isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_FALSE(ReadAll(child).isEmpty()) << "the transport started its child";
    TestEnv::App().MailSystem() = CMailSystem({m_dir + QStringLiteral("/none")});
    // Gives a callback still waiting in the event loop its chance to run, so that the count of
    // zero means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 0);
    EXPECT_FALSE(TestEnv::ProcessOutlives(m_dir + QStringLiteral("/slow")));
    EXPECT_FALSE(TestEnv::ProcessOutlives(m_dir + QStringLiteral("/child")));
}

TEST_F(MailTest, ARefusedRecipientRunsNothing) {
    FakeSendmail();
    SetAddress(QStringLiteral("a@example.org, b@example.org"));
    SendCurrentItemByMail(*m_list);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Send Mail failed to send message.")});
    // The script writes "args" as its first act, so the missing file shows that it was never
    // started.
    EXPECT_FALSE(QFile::exists(m_dir + QStringLiteral("/args")));
}

TEST_F(MailTest, SendMailNeedsAnAddressARealItemAndATransport) {
    const QString transport = FakeSendmail();
    SetAddress(QString());
    EXPECT_FALSE(QueryCommand(*m_list, ItemCommand::SendMail).enabled) << "no address";

    SetAddress(QStringLiteral("me@example.org"));
    EXPECT_TRUE(QueryCommand(*m_list, ItemCommand::SendMail).enabled);

    TestEnv::App().MailSystem() = CMailSystem({m_dir + QStringLiteral("/none")});
    EXPECT_FALSE(QueryCommand(*m_list, ItemCommand::SendMail).enabled) << "no transport";

    // Address and transport are both in order again, so only the pseudo item can disable the
    // command below.
    TestEnv::App().MailSystem() = CMailSystem({transport});
    auto pseudo = std::make_unique<CToDoItem>();
    pseudo->m_wType = ITEM_PSEUDO;
    pseudo->m_DueDate = CTimeStamp(2026, 12, 25, 12, 0, 0);
    m_list->AddItem(std::move(pseudo), true);
    EXPECT_FALSE(QueryCommand(*m_list, ItemCommand::SendMail).enabled) << "an empty day";
}

TEST_F(MailTest, TheTransportIsLookedForOnce) {
    const QString path = m_dir + QStringLiteral("/sendmail");
    CMailSystem mail({path});
    EXPECT_FALSE(mail.IsAvailable());
    // This also replaces the application's mail system, but the local `mail` is a separate object
    // and keeps its earlier answer.
    FakeSendmail();
    EXPECT_FALSE(mail.IsAvailable()) << "a transport installed while the program runs counts "
                                        "from the next run";
}

} // namespace
