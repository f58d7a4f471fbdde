/*
 * Checks the steps of the TAP paging protocol one by one: summing a block, escaping a field,
 * cutting a page into blocks and reading the service's numbered message lines. On the way out, the
 * pager id and the message become escaped fields, which are laid into blocks that each end in a
 * terminator, a checksum and a CR. The tests share no state and can run in any order.
 */
#include "notify/tapprotocol.h"

#include <gtest/gtest.h>

namespace {

// Literals passed in are split after an escape such as "\x02", because a hex escape takes in all
// hex digits that follow it: "\x02123" would not be STX and "123".
QByteArray Bytes(const char* text) {
    return QByteArray(text);
}

// The characters, STX and terminator included, are summed in seven bits; the low 12 bits of the
// sum go out as three characters of 0x30 plus four bits each. The first example sums to 379, or
// 0x17B: '1', '7' and 0x3B, the semicolon. Forty 'z' and an ETX make 0x1313, which leaves "313".
// The byte 0xb1 counts as 0x31, so that block sums to 0x36.
TEST(TapProtocol, TheChecksumOfTheWorkedExamples) {
    const struct {
        const char* name;
        QByteArray block;
        const char* checksum;
    } cases[] = {
        {"pager 123, ABC",
         Bytes("\x02"
               "123\rABC\r\x03"),
         "17;"},
        {"pager 1234567, Call home",
         Bytes("\x02"
               "1234567\rCall home\r\x03"),
         "4=0"},
        {"only the low 12 bits", QByteArray(40, 'z') + '\x03', "313"},
        {"the top bit is not counted", Bytes("\x02\xb1\x03"), "036"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tap::Checksum(c.block), QByteArray(c.checksum));
    }
}

// A control character is sent as SUB and the character plus 0x40: CR, 0x0d, becomes SUB and 'M',
// 0x4d. SUB is escaped as well, since a bare one would read as the start of such a pair.
TEST(TapProtocol, AFieldIsSentInSevenBitsWithControlCharactersEscaped) {
    const struct {
        const char* name;
        QString text;
        QByteArray field;
    } cases[] = {
        {"plain", QStringLiteral("Call home"), Bytes("Call home")},
        {"CR and LF", QStringLiteral("a\r\nb"),
         Bytes("a\x1aM\x1aJ"
               "b")},
        {"ESC, STX, ETX, EOT, ETB, US, SUB", QString::fromLatin1("\x1b\x02\x03\x04\x17\x1f\x1a"),
         Bytes("\x1a[\x1a"
               "B\x1a"
               "C\x1a"
               "D\x1aW\x1a_\x1aZ")},
        {"an accent is dropped", QStringLiteral("Caf\u00e9 \u00dcber"), Bytes("Cafe Uber")},
        {"what 7 bits cannot hold", QStringLiteral("5\u20ac \u65e5"), Bytes("5? ?")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tap::EncodeField(c.text), c.field);
    }
}

// The information characters of a block, without STX, terminator, checksum and CR.
QByteArray Info(const QByteArray& block) {
    // Six characters go: STX in front, and the terminator, three checksum characters and CR
    // behind. A block of 14 characters leaves the 8 of "123", CR, "ABC", CR.
    return block.mid(1, block.size() - 6);
}
char Terminator(const QByteArray& block) {
    return block.at(block.size() - 5);
}

TEST(TapProtocol, AShortPageIsOneBlockWithItsChecksum) {
    const QList<QByteArray> blocks = Tap::Blocks(QStringLiteral("123"), QStringLiteral("ABC  "));
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0], Bytes("\x02"
                               "123\rABC\r\x03"
                               "17;\r"))
        << "trailing blanks stripped";
}

TEST(TapProtocol, ALongPageIsSplitIntoBlocksOfAtMost250Characters) {
    // With this id of 7 characters, the fields take 7 + 1 + 241 + 1 = 250 places, exactly one
    // block. A message of 600 makes 609 and needs three. US ends a block cut inside a field, ETX
    // the last one.
    const QString id = QStringLiteral("5551234");
    const struct {
        const char* name;
        QString message;
        QByteArray terminators;
    } cases[] = {
        {"fits exactly: id, CR, 241 characters, CR", QString(241, u'x'), Bytes("\x03")},
        {"one more: the message is cut inside", QString(242, u'x'), Bytes("\x1f\x03")},
        {"a long message spans three blocks", QString(600, u'y'), Bytes("\x1f\x1f\x03")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QByteArray> blocks = Tap::Blocks(id, c.message);
        QByteArray terminators, joined;
        for (const QByteArray& b : blocks) {
            EXPECT_LE(Info(b).size(), Tap::kMaxBlockInfo);
            EXPECT_EQ(b.front(), Tap::STX);
            // The checksum covers all but the last four characters, which are the checksum itself
            // and the CR.
            EXPECT_EQ(b.right(4).left(3), Tap::Checksum(b.left(b.size() - 4)));
            terminators += Terminator(b);
            joined += Info(b);
        }
        EXPECT_EQ(terminators, c.terminators);
        // Joined again, the blocks give the two fields, so no character is lost or doubled at a
        // cut.
        EXPECT_EQ(joined, id.toLatin1() + '\r' + c.message.toLatin1() + '\r');
    }
}

TEST(TapProtocol, ABlockThatEndsAtAFieldEndEndsWithEtbAndNoEscapeIsSplit) {
    // A pager id of 249 characters and its CR fill the first block exactly.
    const QList<QByteArray> atFieldEnd = Tap::Blocks(QString(249, u'1'), QStringLiteral("hi"));
    ASSERT_EQ(atFieldEnd.size(), 2);
    EXPECT_EQ(Terminator(atFieldEnd[0]), Tap::ETB);
    EXPECT_EQ(Info(atFieldEnd[1]), Bytes("hi\r"));

    // 1 + CR + 247 characters leave one place: the escape pair of a CR moves on whole.
    const QList<QByteArray> escape =
        Tap::Blocks(QStringLiteral("1"), QString(247, u'a') + u'\n' + u'b');
    ASSERT_EQ(escape.size(), 2);
    // Filling the free place would put SUB at the end of one block and its letter at the start of
    // the next.
    EXPECT_EQ(Info(escape[0]).size(), 249);
    EXPECT_EQ(Info(escape[1]), Bytes("\x1aJ"
                                     "b\r"));
}

// Blanks aside, a message line starts with three digits followed by a blank or by the end. So
// "115" is one with an empty text, while "5111" and "51 x" are none.
TEST(TapProtocol, MessageLinesAreACodeABlankAndAText) {
    const struct {
        const char* name;
        QByteArray line;
        int code; // 0: not a message line
        const char* text;
    } cases[] = {
        {"version", Bytes("110 1.8"), 110, "1.8"},
        {"sent", Bytes("211 Page(s) Sent Successful"), 211, "Page(s) Sent Successful"},
        {"code alone", Bytes("115"), 115, ""},
        {"blanks around", Bytes("  511 unknown pager id  "), 511, "unknown pager id"},
        {"two digits", Bytes("51 x"), 0, ""},
        {"no blank after the code", Bytes("5111"), 0, ""},
        {"words", Bytes("ID="), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto line = Tap::ParseMessageLine(c.line);
        ASSERT_EQ(line.has_value(), c.code != 0);
        // Rejected lines have no value to look into.
        if (line) {
            EXPECT_EQ(line->code, c.code);
            EXPECT_EQ(line->text, QString::fromLatin1(c.text));
        }
    }
}

} // namespace
