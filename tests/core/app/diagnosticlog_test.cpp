/*
 * Checks the exact bytes that log calls leave in a file or a capture stream, and holds the
 * escaping and formatting helpers against simple reference versions. The fixture opens a file on
 * the application's own log, the one WriteLog and CloseLog act on, and fixes the local clock so
 * that the expected stamps can be written out. The tests read the file back while the log is still
 * open, so they rely on a piece being in the file when the write call returns. The tests of
 * LogText, PutLogText and LogFormat need no open log: they compare results with EscapedUtf8 and
 * vsnprintf. Regional settings, time zone and umask belong to the whole process, so tests that
 * change them put them back.
 */
#include "app/diagnosticlog.h"
#include "app/paths.h"
#include "app/todoapp.h"
#include "model/intlsettings.h"
#include "model/timestamp.h"
#include "model/todoitem.h"
#include "settings/profilefile.h"
#include "testenv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Gives an empty array both for an empty file and for one that cannot be opened, so a comparison
// with an empty array does not tell the two apart.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tests share one path. Opening it without append empties it, so a test does not see the lines
// of the one before. With the clock fixed here a line begins with "01/12/99 14:05:09 : " unless
// the test changes the time or the forms.
class DiagnosticLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = TestEnv::TempDir() + QStringLiteral("/test.log");
        ASSERT_TRUE(log().Open(path, false));
        TestEnv::SetLocalNow(1999, 1, 12, 14, 5, 9);
    }
    // Also runs after tests that have closed the log themselves, so closing twice must do no harm.
    void TearDown() override { CloseLog(); }
    CDiagnosticLog& log() { return TestEnv::App().Log(); }
    QString path;
};

// The returned count covers the text alone: "A " gives 2 although 20 bytes of stamp go into the
// file before it. The line stays open until a piece ends in a line break, and the next piece then
// starts with a new stamp.
TEST_F(DiagnosticLogTest, PiecesOfOneLineShareOneTimeStamp) {
    EXPECT_EQ(WriteLog("A "), 2);
    EXPECT_EQ(WriteLog("B\n"), 2);
    WriteLog("C%d\n", 3);
    EXPECT_EQ(ReadAll(path), QByteArray("01/12/99 14:05:09 : A B\n01/12/99 14:05:09 : C3\n"));
}

// The stamp is remembered within a second: each line must still show the clock, the regional
// forms and the time zone in force when it began.
TEST_F(DiagnosticLogTest, EachLineStampsTheClockAndFormsInForceWhenItBegins) {
    CIntlSettings& intl = TestEnv::App().Intl();
    // The settings belong to the application and outlive the test, so a copy is kept and put back.
    const CIntlSettings saved = intl;
    WriteLog("a\n");
    // Leaves the line open across the change of the clock. The line keeps the stamp of its
    // beginning, 14:05:09, and "c" is the first to show 14:05:10.
    WriteLog("b ");
    TestEnv::SetLocalNow(1999, 1, 12, 14, 5, 10);
    WriteLog("still b\n");
    WriteLog("c\n");
    // Twelve-hour time without a leading zero: 14:05:10 becomes 2:05:10 followed by the afternoon
    // text.
    intl.m_iTime = 0;
    intl.m_iTLZero = 0;
    intl.m_s2359 = QStringLiteral("PM");
    WriteLog("d\n");
    intl.m_sTime = QStringLiteral(".");
    WriteLog("e\n");
    // Puts the day before the month, so 01/12/99 becomes 12-01-99 with the new separator.
    intl.m_nDateOrder = 1;
    intl.m_chDateSep = u'-';
    WriteLog("f\n");
    intl = saved;
    const QByteArray zone = qgetenv("TZ"); // Europe/Berlin: UTC+1 in January
    // The instant is the same and only the zone differs: 14:05:10 becomes 13:05:10. A stamp
    // remembered by its second alone would still show 14.
    TestEnv::SetTimeZone("UTC");
    WriteLog("g\n");
    TestEnv::SetTimeZone(zone.constData());
    WriteLog("h\n");
    EXPECT_EQ(ReadAll(path).toStdString(), std::string("01/12/99 14:05:09 : a\n"
                                                       "01/12/99 14:05:09 : b still b\n"
                                                       "01/12/99 14:05:10 : c\n"
                                                       "01/12/99 2:05:10 PM : d\n"
                                                       "01/12/99 2.05.10 PM : e\n"
                                                       "12-01-99 2.05.10 PM : f\n"
                                                       "01/12/99 13:05:10 : g\n"
                                                       "01/12/99 14:05:10 : h\n"));
}

// The stamp may go out only together with real text; written earlier, it would leave a line with
// nothing behind it.
TEST_F(DiagnosticLogTest, EmptyTextWritesNothingNotEvenAStamp) {
    EXPECT_EQ(WriteLog("%s", ""), 0);
    EXPECT_EQ(ReadAll(path), QByteArray());
}

TEST_F(DiagnosticLogTest, TextLongerThanTheOldBufferIsWrittenWhole) {
    // The check below looks at the end of the file because the stamp stands before the text.
    const QByteArray description(5000, 'x');
    WriteLog("m_szDescription = %s\n", description.constData());
    const QByteArray content = ReadAll(path);
    EXPECT_TRUE(content.endsWith("m_szDescription = " + description + '\n'));
}

TEST_F(DiagnosticLogTest, FormatCharactersInArgumentsAreWrittenAsText) {
    // The argument holds conversions of its own. If the finished text were used as a format once
    // more, its %s and %n would reach for arguments that do not exist.
    WriteLog("(%ld) %s\n", 42L, "100% %s %n done");
    EXPECT_TRUE(ReadAll(path).endsWith("(42) 100% %s %n done\n"));
}

TEST_F(DiagnosticLogTest, OpenWithoutAppendStartsAfreshAndAppendKeepsTheOldRun) {
    WriteLog("first run\n");
    // Opens the log again without closing it first; Open has to cope with a log that is already
    // open.
    ASSERT_TRUE(log().Open(path, true));
    WriteLog("second run\n");
    EXPECT_TRUE(ReadAll(path).contains("first run"));
    ASSERT_TRUE(log().Open(path, false));
    WriteLog("third run\n");
    EXPECT_FALSE(ReadAll(path).contains("first run"));
    EXPECT_TRUE(ReadAll(path).contains("third run"));
}

// WriteLog reaches only the application's log. This passes a format and its arguments to any log
// object, through the va_list form.
int WriteTo(CDiagnosticLog& log, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = log.WriteV(format, args);
    va_end(args);
    return written;
}

// The desktop program cuts the log at its start; the command line appends to it meanwhile.
TEST_F(DiagnosticLogTest, EveryWriterAppendsAfterWhatOthersWroteMeanwhile) {
    // Two log objects have the same file open and write in turn. A writer that kept its own
    // position from its last write would put its next line on top of what the other had added, so
    // each write has to go to the current end of the file.
    WriteLog("Kalvory () Log Opened\n");
    CDiagnosticLog other;
    ASSERT_TRUE(other.Open(path, true));
    WriteTo(other, "Attempting to open '%s'\n", "a.td2");
    WriteLog("ReadHeader: appVersion = 3.0, docVersion = 30003, enFileType = 0\n");
    WriteTo(other, "Serialized %u entries\n", 2u);
    WriteLog("Kalvory Log Closing\n");
    // The expected lines carry no stamps, since LogLines is compared on the texts alone.
    EXPECT_EQ(TestEnv::LogLines(path),
              (QStringList{QStringLiteral("Kalvory () Log Opened"),
                           QStringLiteral("Attempting to open 'a.td2'"),
                           QStringLiteral("ReadHeader: appVersion = 3.0, docVersion = 30003, "
                                          "enFileType = 0"),
                           QStringLiteral("Serialized 2 entries"),
                           QStringLiteral("Kalvory Log Closing")}));
}

// What the log's capture takes while `write` runs.
template <typename Write>
QByteArray Captured(CDiagnosticLog& log, Write write) {
    // Returning a text on failure makes the caller's comparison fail with a readable reason.
    std::FILE* stream = std::tmpfile();
    if (!stream)
        return "no temporary file";
    log.SetCapture(stream);
    write();
    // The capture ends before the stream is closed; otherwise the log would go on writing to a
    // closed stream.
    log.SetCapture(nullptr);
    // C requires a reposition between writing to a stream and reading from it, and the reading has
    // to start at the beginning.
    std::rewind(stream);
    // Holds up to 127 bytes of the captured text, so what `write` puts out has to stay short;
    // anything longer is cut.
    char captured[128] = {};
    const size_t read = std::fread(captured, 1, sizeof captured - 1, stream);
    std::fclose(stream);
    return QByteArray(captured, qsizetype(read));
}

// The capture works apart from the file: it goes on taking text after CloseLog, while the file
// stays empty. Once it ends, the log is still closed, so the last write returns 0.
TEST_F(DiagnosticLogTest, ACaptureTakesThePiecesWithoutStampsAndTheFileGetsNone) {
    EXPECT_EQ(Captured(log(),
                       [] {
                           WriteLog("(%ld) %s\n", 7L, "dumped");
                           CloseLog();
                           WriteLog("also while closed\n");
                       }),
              QByteArray("(7) dumped\nalso while closed\n"));
    EXPECT_EQ(ReadAll(path), QByteArray());
    EXPECT_EQ(WriteLog("after the capture\n"), 0);
}

TEST_F(DiagnosticLogTest, ClosedOrUnopenableLogWritesNothing) {
    CloseLog();
    EXPECT_EQ(WriteLog("after close\n"), 0);
    // The folder does not exist, so Open fails, and the log must then behave like a closed one.
    EXPECT_FALSE(log().Open(TestEnv::TempDir() + QStringLiteral("/no/such/folder/x.log"), false));
    EXPECT_EQ(WriteLog("nowhere\n"), 0);
    EXPECT_FALSE(ReadAll(path).contains("after close"));
}

// An item's text with a line break would forge a log line of its own: control characters go
// in escaped, the log's own line ends stay.
TEST_F(DiagnosticLogTest, ItemTextsCannotStartALineOfTheirOwn) {
    CToDoItem item;
    item.m_wType = ITEM_TODO;
    item.m_CreationDateTime = CTimeStamp(1700000000);
    item.m_szDescription = QStringLiteral(
        "Pay\n01/12/99 14:05:09 : NewMinute - Executing App - (1) rm\r\t\x01\x7F\u00e9");
    // The details are a text of several lines, so their line breaks stay while other control
    // characters are still escaped: the escape character 0x1B becomes \x1B.
    item.m_szDetails = QStringLiteral("two\r\nlines\x1B");
    item.Dump();
    const QList<QByteArray> lines = ReadAll(path).split('\n');
    EXPECT_TRUE(ReadAll(path).contains("m_szDescription = Pay\\n01/12/99 14:05:09 : NewMinute - "
                                       "Executing App - (1) rm\\r\\t\\x01\\x7F\xC3\xA9\n"))
        << ReadAll(path).constData();
    EXPECT_TRUE(ReadAll(path).contains("m_szDetails = \ntwo\r\nlines\\x1B\n"))
        << ReadAll(path).constData();
    // Genuine lines begin with the same stamp, so the stamp together with the forged text is
    // looked for.
    for (const QByteArray& line : lines)
        EXPECT_FALSE(line.startsWith("01/12/99 14:05:09 : NewMinute")) << line.constData();
}

// The reference form of a log text: QString's own UTF-8, each control byte escaped.
QByteArray EscapedUtf8(const QString& text, bool keepLineBreaks) {
    // With keepLineBreaks, \n and \r pass unchanged but a tab is still escaped. Control bytes
    // without a short form become two upper-case hex digits: 0x1B gives \x1B and 0x01 gives \x01.
    QByteArray out;
    for (const char c : text.toUtf8()) {
        // Where char is signed, the bytes of characters outside ASCII are negative; compared as
        // they are, they would count as below 0x20 and be escaped.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 0x20 && u != 0x7F) || (keepLineBreaks && (c == '\n' || c == '\r')))
            out += c;
        else if (c == '\n' || c == '\r' || c == '\t')
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
        else
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
    }
    return out;
}

// Texts of every kind of UTF-16 unit: ASCII, control characters, two- and three-byte forms,
// pairs of surrogates and surrogates without their other half, and one longer than a line.
QList<QString> TextsOfEveryKind() {
    // The lone surrogates stand at the end, before a plain character and two in a row, so that the
    // search for a second half runs into each of these. The last text is 6001 bytes long in UTF-8,
    // since each é takes two.
    return {QString(),
            QStringLiteral("Call the dentist"),
            QStringLiteral("tab\there\r\nnext\x01\x1F\x7F end"),
            QStringLiteral("Caf\u00e9 \u00fcber \u6771\u4eac \u20ac"),
            QString::fromUtf16(u"pair \U0001F600 and \U00010437"),
            QString(QChar(0xD83D)),
            QString(QChar(0xD83D)) + QStringLiteral("x"),
            QStringLiteral("a") + QChar(0xDE00) + QStringLiteral("b") + QChar(0xD800) + QChar(0xD800),
            QString(3000, QChar(0x00e9)) + QStringLiteral("\n")};
}

TEST(LogTextTest, IsQStringsUtf8WithTheControlCharactersEscaped) {
    QList<QString> texts = TextsOfEveryKind();
    // The units at the edges of printable ASCII, at every place within a run of plain text.
    for (const char16_t edge : {0x00, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF, 0x100, 0x7FF, 0x800}) {
        // Nine places in a text of eleven characters, so the edge character is met at the start,
        // inside and just past a block of eight, with plain characters always behind it.
        for (int at = 0; at < 9; ++at) {
            QString text = QStringLiteral("abcdefghijk");
            text[at] = QChar(edge);
            texts << text;
        }
    }
    for (const QString& text : texts) {
        for (const bool keep : {false, true}) {
            EXPECT_EQ(LogText(text, keep), EscapedUtf8(text, keep)) << text.toStdString();
            // PutLogText is given no size, so the caller must provide room for the worst case. A
            // control character such as U+0001 grows from one unit to the four bytes \x01, so
            // kLogTextGrowth cannot be less than 4. The length comes from the returned end, so the
            // '#' filling shows up if the end is wrong.
            QByteArray room(text.size() * qsizetype(kLogTextGrowth) + 1, '#');
            const char* end = PutLogText(room.data(), text, keep);
            EXPECT_EQ(QByteArray(room.constData(), end - room.constData()), EscapedUtf8(text, keep));
        }
    }
}

// An item's line is written in one piece, as WriteLog would write it with LogText.
TEST_F(DiagnosticLogTest, AnItemLineHasTheBytesOfTheFormattedLine) {
    const long identities[] = {1797588000L, 0L, -42L, LONG_MIN};
    QByteArray expected;
    int i = 0;
    for (const QString& text : TextsOfEveryKind()) {
        // Goes round the four numbers: the fifth text gets the first one again. LONG_MIN is the
        // value whose sign cannot simply be turned.
        const long identity = identities[i++ % std::size(identities)];
        const QByteArray line = "NewDay - Due - (" + QByteArray::number(qint64(identity)) + ") " +
                                EscapedUtf8(text, false) + '\n';
        // As with WriteLog, the count leaves out the stamp that the file gets before the line.
        EXPECT_EQ(WriteItemLog("NewDay - Due", identity, text), line.size());
        expected += "01/12/99 14:05:09 : " + line;
    }
    // A piece that does not end its line: the item's line continues it, without a stamp.
    WriteLog("Escalate ");
    WriteItemLog("Page", 7, u"x");
    expected += "01/12/99 14:05:09 : Escalate Page - (7) x\n";
    EXPECT_EQ(ReadAll(path), expected);

    // The line break inside the text comes out escaped, and only the one that ends the line is
    // real.
    EXPECT_EQ(Captured(log(), [] { WriteItemLog("PopupReminder", 5, u"captured\n"); }),
              QByteArray("PopupReminder - (5) captured\\n\n"));
    // What went into the capture must not have reached the file.
    EXPECT_EQ(ReadAll(path), expected);
    CloseLog();
    EXPECT_EQ(WriteItemLog("After", 1, u"closed"), 0);
}

// The remembered stamp must notice a regional text changed where it stands, not only one
// replaced by another.
TEST_F(DiagnosticLogTest, TheStampFollowsRegionalTextsChangedInPlace) {
    CIntlSettings& intl = TestEnv::App().Intl();
    const CIntlSettings saved = intl;
    // The afternoon text appears only in the twelve-hour form, and at 14:05 it is m_s2359 that
    // shows, so changes to it can be seen in the stamp.
    intl.m_iTime = 0;
    intl.m_iTLZero = 0;
    intl.m_s1159 = QStringLiteral("AM");
    intl.m_s2359 = QStringLiteral("PM");
    intl.m_sTime = QStringLiteral(":");
    WriteLog("a\n");
    // The length stays the same and only the character differs, so a check of the lengths alone
    // would keep the old stamp.
    intl.m_sTime[0] = u'.';
    WriteLog("b\n");
    intl.m_s2359[1] = u'm';
    WriteLog("c\n");
    // Here the text grows, so the stamp becomes longer than the remembered one.
    intl.m_s2359.append(u'!');
    WriteLog("d\n");
    intl = saved;
    EXPECT_EQ(ReadAll(path).toStdString(), std::string("01/12/99 2:05:09 PM : a\n"
                                                       "01/12/99 2.05.09 PM : b\n"
                                                       "01/12/99 2.05.09 Pm : c\n"
                                                       "01/12/99 2.05.09 Pm! : d\n"));
}

// The log holds every description: created for its owner only, in a folder only the owner
// enters; the settings and keyword files the same.
TEST_F(DiagnosticLogTest, TheLogAndTheSettingsAreCreatedForTheOwnerOnly) {
    // Under a stricter umask such as 077 the files would come out private whatever mode they were
    // created with; 022 makes the checks below mean something.
    const mode_t old = ::umask(022);
    const QString fresh = TestEnv::TempDir() + QStringLiteral("/private.log");
    ASSERT_TRUE(log().Open(fresh, false));
    WriteLog("line\n");
    // The test creates neither of these two folders, so WriteInt has to make them before it can
    // write the file.
    const QString folder = TestEnv::TempDir() + QStringLiteral("/private-config/kalvory");
    CProfileFile ini(folder + QStringLiteral("/kalvory3.ini"));
    ASSERT_TRUE(
        ini.WriteInt(QStringLiteral("General Preferences"), QStringLiteral("DaysDisplayed"), 7));
    ::umask(old);
    const auto mode = [](const QString& p) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0) << p.toStdString();
        // Drops the file type and keeps the permission bits with the set-id and sticky bits, so
        // files and folders compare with plain octal numbers.
        return st.st_mode & 07777;
    };
    EXPECT_EQ(mode(fresh), 0600u);
    EXPECT_EQ(mode(folder + QStringLiteral("/kalvory3.ini")), 0600u);
    EXPECT_EQ(mode(folder), 0700u);
    // Only the absence of rights for group and others is checked here, not the owner's own bits.
    EXPECT_EQ(mode(KalvoryStateDir()) & 077, 0u);
    EXPECT_EQ(mode(KalvoryConfigDir()) & 077, 0u);
}

} // namespace

namespace {

// LogFormat and the C library's vsnprintf on the same format and arguments.
struct Formatted {
    // Negative when LogFormat declines the format or the text does not fit; `fast` is then left
    // empty.
    int fastLength;
    std::string fast, library;
};
// The attribute makes the compiler check the arguments against the format, the second parameter,
// with the values starting at the third. It stands on a declaration of its own because GCC does
// not accept it in this place on a definition.
Formatted FormatBoth(size_t size, const char* format, ...) __attribute__((format(printf, 2, 3)));
Formatted FormatBoth(size_t size, const char* format, ...) {
    // The fast buffer has just the size asked for, so the tests can set the limit; the library's
    // is large enough not to cut their texts.
    std::vector<char> fast(size), library(4096);
    va_list args, copy;
    va_start(args, format);
    // A va_list cannot be used again after a function has read from it, so each of the two
    // formatters gets its own.
    va_copy(copy, args);
    const int fastLength = LogFormat(fast.data(), size, format, copy);
    va_end(copy);
    std::vsnprintf(library.data(), library.size(), format, args);
    va_end(args);
    // The text is cut by the returned length and not at the terminator, so a wrong length shows up
    // as a different text.
    return {fastLength, fastLength >= 0 ? std::string(fast.data(), size_t(fastLength)) : std::string(),
            std::string(library.data())};
}

// The short conversions must narrow as the library does: 70000 comes out as 4464 with %hd, and 300
// as 44 with %hhd.
TEST(LogFormatTest, PrintsTheConversionsOfTheLogAsTheCLibraryDoes) {
    const Formatted cases[] = {
        FormatBoth(64, "NewDay - Due - (%ld) %s\n", 1797588000L, "Call item number 7"),
        FormatBoth(64, "%ld %ld %lld", LONG_MIN, 0L, LLONG_MIN),
        FormatBoth(64, "%u %lu %zu", 0u, ULONG_MAX, size_t(12345)),
        FormatBoth(64, "0x%04X 0x%08X 0x%04x %x", 0xABu, 0xFFFFFFFFu, 0x1Au, 0u),
        FormatBoth(64, "[%5d][%-5d][%05d][%05u]", -42, 42, -42, 7u),
        FormatBoth(64, "[%8s][%-8s][%2s]", "ab", "cd", "long text"),
        FormatBoth(64, "%d %i %hd %hhd %hu %hhu", INT_MIN, INT_MAX, 70000, 300, 70000, 300),
        FormatBoth(64, "%c%c %% %s", 'o', 'k', "!"),
        FormatBoth(64, "%s", ""),
    };
    for (const Formatted& c : cases) {
        // Checked apart from the text because a declined format leaves `fast` empty, which for the
        // case of the empty string would equal the library's result.
        EXPECT_GE(c.fastLength, 0) << c.library;
        EXPECT_EQ(c.fast, c.library);
    }
}

// Precision, floating point, pointers, a width taken from the arguments and the plus flag are all
// declined with -1 instead of being printed in part.
TEST(LogFormatTest, LeavesOtherFormatsAndTextsTooLongToTheCLibrary) {
    EXPECT_EQ(FormatBoth(64, "%.2s", "abc").fastLength, -1);
    EXPECT_EQ(FormatBoth(64, "%f", 1.5).fastLength, -1);
    EXPECT_EQ(FormatBoth(64, "%p", static_cast<void*>(nullptr)).fastLength, -1);
    EXPECT_EQ(FormatBoth(64, "%*d", 3, 4).fastLength, -1);
    EXPECT_EQ(FormatBoth(64, "%+d", 4).fastLength, -1);
    // Six bytes hold five characters and the terminator. The sixth character is one too many
    // whether it comes from an argument, from the format itself or from padding, as in "%6d".
    const Formatted fits = FormatBoth(6, "%s", "12345");
    EXPECT_EQ(fits.fast, "12345");
    EXPECT_EQ(FormatBoth(6, "%s", "123456").fastLength, -1);
    EXPECT_EQ(FormatBoth(6, "123456").fastLength, -1);
    EXPECT_EQ(FormatBoth(6, "%6d", 1).fastLength, -1);
}

} // namespace
