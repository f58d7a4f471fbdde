/*
 * Pins down the archive's byte format: values go through CArchiveWriter, its bytes are compared
 * with bytes written out by hand, and CArchiveReader reads them back. The reader moves forward
 * through its data, so reads must follow the order of the writes, and a final AtEnd shows that no
 * byte was left over. The Windows-1252 conversion is tested by itself as well as through
 * WriteString, because a text that it cannot encode takes the longer 16-bit form. Cut or damaged
 * input goes through ExpectEndOfFile, which accepts a single exception cause.
 */
#include "document/archive.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <initializer_list>

namespace {

// Takes int so that values such as 0xAB and characters can stand in one list; the cast keeps the
// low eight bits.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// `read` is a plain function pointer, so only lambdas without captures can be passed. A read that
// returns normally is a failure, and an exception of another type is not caught here.
void ExpectEndOfFile(const QByteArray& data, void (*read)(CArchiveReader&), const char* what) {
    CArchiveReader reader(data);
    try {
        read(reader);
        ADD_FAILURE() << what << ": no error";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << what;
    }
}

TEST(ArchiveTest, IntegersAreLittleEndianAndReadBack) {
    CArchiveWriter w;
    w.WriteU8(0xAB);
    w.WriteU16(0x1234);
    w.WriteU32(0x89ABCDEF);
    w.WriteI16(-2);
    w.WriteI32(-3);
    w.WriteTime(CTimeStamp(0x01020304));
    w.WriteTime(CTimeInterval(-60));
    // Low byte first: 0x1234 gives 34 12, and negative numbers are in two's complement, so -2
    // gives FE FF. Both time types take four bytes; the interval of -60 is 0xFFFFFFC4 and gives C4
    // FF FF FF.
    EXPECT_EQ(w.Data(), Bytes({0xAB, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFD, 0xFF,
                               0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xC4, 0xFF, 0xFF, 0xFF}));

    CArchiveReader r(w.Data());
    EXPECT_EQ(r.ReadU8(), 0xAB);
    EXPECT_EQ(r.ReadU16(), 0x1234);
    EXPECT_EQ(r.ReadU32(), 0x89ABCDEFu);
    EXPECT_EQ(r.ReadI16(), -2);
    EXPECT_EQ(r.ReadI32(), -3);
    EXPECT_EQ(r.ReadTimeStamp(), CTimeStamp(0x01020304));
    EXPECT_EQ(r.ReadInterval(), CTimeInterval(-60));
    EXPECT_TRUE(r.AtEnd());
}

TEST(ArchiveTest, StringLengthFormsAtEveryBoundary) {
    struct Case {
        uint32_t length;
        QByteArray prefix;
    };
    // Up to 254 the length is one byte; FF announces a 16-bit length, and FF FF FF a 32-bit one.
    // 0xFFFE must already take the 32-bit form, because in the 16-bit form it would be FF FE FF,
    // the mark of a 16-bit string.
    const Case cases[] = {
        {0, Bytes({0x00})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {0xFFFD, Bytes({0xFF, 0xFD, 0xFF})},
        {0xFFFE, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {0x10000, Bytes({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        const QString text(static_cast<qsizetype>(c.length), u'x');
        CArchiveWriter w;
        w.WriteString(text);
        EXPECT_EQ(w.Data().left(c.prefix.size()), c.prefix) << c.length;
        // One byte for each character after the prefix shows that plain text stays in the 8-bit
        // form at all these lengths.
        EXPECT_EQ(w.Data().size(), c.prefix.size() + qsizetype(c.length)) << c.length;
        CArchiveReader r(w.Data());
        EXPECT_EQ(r.ReadString(), text) << c.length;
        EXPECT_TRUE(r.AtEnd()) << c.length;
    }
}

TEST(ArchiveTest, CountFormsAtEveryBoundary) {
    struct Case {
        uint32_t count;
        QByteArray bytes;
    };
    // A count starts with 16 bits, where 0xFFFF is the escape to a 32-bit value. So 0xFFFE is the
    // last short count, and 0xFFFF itself needs the long form.
    const Case cases[] = {
        {0, Bytes({0x00, 0x00})},
        {0xFFFE, Bytes({0xFE, 0xFF})},
        {0xFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {0x12345, Bytes({0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        CArchiveWriter w;
        w.WriteCount(c.count);
        EXPECT_EQ(w.Data(), c.bytes) << c.count;
        // ReadCount(1) refuses a count for which too few bytes follow at one byte per element, so
        // the written count gets that many zero bytes behind it.
        CArchiveReader r(w.Data() + QByteArray(qsizetype(c.count), '\0'));
        EXPECT_EQ(r.ReadCount(1), c.count) << c.count;
    }
}

TEST(ArchiveTest, Windows1252TextIsWrittenInEightBitsByteForByte) {
    CArchiveWriter w;
    w.WriteString(Utf8("Caf\u00e9 \u20ac5 \u201cq\u201d \u0178"));
    // The length 13 counts characters, not UTF-8 bytes. The euro sign, the curly quotes and U+0178
    // take their code page bytes 80, 93, 94 and 9F, while U+00E9 keeps its own number.
    EXPECT_EQ(w.Data(),
              Bytes({13, 'C', 'a', 'f', 0xE9, ' ', 0x80, '5', ' ', 0x93, 'q', 0x94, ' ', 0x9F}));
    CArchiveReader r(w.Data());
    EXPECT_EQ(r.ReadString(), Utf8("Caf\u00e9 \u20ac5 \u201cq\u201d \u0178"));
}

// Text without the row 0x80..0x9F is decoded as Latin-1 eight bytes at a time: a byte of the
// row must be found wherever it stands, beside the bytes next to the row.
TEST(ArchiveTest, AByteOfTheHighRowDecodesWhereverItStands) {
    const std::pair<uint8_t, char16_t> row[] = {{0x80, 0x20AC}, {0x85, 0x2026}, {0x9F, 0x0178}};
    // 0x7F and 0xA0 are the direct neighbours of the row on either side, so a range test that is
    // off by one shows up. All four fillers decode to the character of their own number.
    for (const uint8_t filler : {uint8_t('A'), uint8_t(0x7F), uint8_t(0xA0), uint8_t(0xFF)}) {
        // The lengths cover texts shorter than one block of eight, exact blocks at 8 and 16, and
        // blocks with a remainder, such as 20 = 8 + 8 + 4.
        for (int length = 1; length <= 20; ++length) {
            const QByteArray plain(length, static_cast<char>(filler));
            EXPECT_EQ(DecodeWindows1252(plain), QString(length, QChar(char16_t(filler)))) << length;
            for (int at = 0; at < length; ++at) {
                for (const auto& [byte, character] : row) {
                    QByteArray bytes = plain;
                    bytes[at] = static_cast<char>(byte);
                    QString expected(length, QChar(char16_t(filler)));
                    expected[at] = QChar(character);
                    EXPECT_EQ(DecodeWindows1252(bytes), expected)
                        << "filler " << int(filler) << ", byte " << int(byte) << " at " << at
                        << " of " << length;
                }
            }
        }
    }
    EXPECT_TRUE(DecodeWindows1252(QByteArray()).isEmpty());
}

TEST(ArchiveTest, EveryByteDecodesAndEncodesBackToItself) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = DecodeWindows1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x9F], QChar(0x0178));
    EXPECT_EQ(text[0xE9], QChar(0x00E9));
    // These five bytes have no character in the code page. They decode to the control character of
    // the same number, which is what lets all 256 bytes survive the way back.
    for (int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(text[undefined], QChar(undefined)) << undefined;
    QByteArray back;
    ASSERT_TRUE(EncodeWindows1252(text, back));
    EXPECT_EQ(back, all);
}

TEST(ArchiveTest, TextOutsideWindows1252UsesTheSixteenBitFormAndReadsBackWhole) {
    // U+0080 is a control character whose byte 0x80 means the euro sign: it has no 8-bit form.
    const QString cases[] = {
        Utf8("\u042f"),
        Utf8("\u041f\u0440\u0438\u0432\u0435\u0442, caf\u00e9 \u20ac"),
        Utf8("party \U0001F389"),
        QString(QChar(0x0080)),
        QString(300, QChar(0x4E2D)),
    };
    // One character without an 8-bit form is enough to put the whole text in the 16-bit form,
    // including the letters beside it that would fit in a byte.
    for (const QString& text : cases) {
        QByteArray eightBit;
        EXPECT_FALSE(EncodeWindows1252(text, eightBit));
        CArchiveWriter w;
        w.WriteString(text);
        EXPECT_EQ(w.Data().left(3), Bytes({0xFF, 0xFE, 0xFF}));
        CArchiveReader r(w.Data());
        EXPECT_EQ(r.ReadString(), text);
        EXPECT_TRUE(r.AtEnd());
    }
    CArchiveWriter w;
    w.WriteString(Utf8("\u042f"));
    // After the mark come the length 1 and the character 0x042F, low byte first.
    EXPECT_EQ(w.Data(), Bytes({0xFF, 0xFE, 0xFF, 0x01, 0x2F, 0x04}));
    CArchiveWriter longer;
    longer.WriteString(QString(300, QChar(0x4E2D)));
    // 300 is 0x012C and above 254, so the length after the mark takes the FF form: FF 2C 01. The
    // length counts characters, hence 600 bytes of text behind the six.
    EXPECT_EQ(longer.Data().left(6), Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}));
    EXPECT_EQ(longer.Data().size(), 6 + 600);
}

TEST(ArchiveTest, ShortOrDamagedDataFailsWithEndOfFileBeforeAllocating) {
    struct Case {
        const char* what;
        QByteArray data;
        void (*read)(CArchiveReader&);
    };
    // The cases lack data by one byte or by a huge amount. Lengths are weighed in bytes: the
    // 16-bit string of 2 characters needs four bytes and has three, and the count of 3 elements of
    // width 2 needs six and has five.
    const Case cases[] = {
        {"u8 of nothing", QByteArray(), [](CArchiveReader& r) { r.ReadU8(); }},
        {"u16 of one byte", Bytes({1}), [](CArchiveReader& r) { r.ReadU16(); }},
        {"u32 of three bytes", Bytes({1, 2, 3}), [](CArchiveReader& r) { r.ReadU32(); }},
        {"bytes past the end", Bytes({1, 2}), [](CArchiveReader& r) { r.ReadBytes(3); }},
        {"negative byte count", Bytes({1, 2}), [](CArchiveReader& r) { r.ReadBytes(-1); }},
        {"skip past the end", Bytes({1}), [](CArchiveReader& r) { r.Skip(2); }},
        {"string one byte short", Bytes({3, 'a', 'b'}), [](CArchiveReader& r) { r.ReadString(); }},
        {"string length cut", Bytes({0xFF, 0x10}), [](CArchiveReader& r) { r.ReadString(); }},
        {"absurd 8-bit length", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}),
         [](CArchiveReader& r) { r.ReadString(); }},
        {"absurd 16-bit length",
         Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}),
         [](CArchiveReader& r) { r.ReadString(); }},
        {"16-bit string odd bytes", Bytes({0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b'}),
         [](CArchiveReader& r) { r.ReadString(); }},
        {"absurd count", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 1}),
         [](CArchiveReader& r) { r.ReadCount(1); }},
        {"count of wider elements", Bytes({0x03, 0x00, 1, 2, 3, 4, 5}),
         [](CArchiveReader& r) { r.ReadCount(2); }},
    };
    for (const Case& c : cases)
        ExpectEndOfFile(c.data, c.read, c.what);
}

TEST(ArchiveTest, WideMarkerAfterTheMarkerIsAPlainLength) {
    // After FF FE FF the length FF FE FF reads as 0xFFFE characters, not as a second marker.
    QByteArray data = Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF});
    // Two bytes for each of the 0xFFFE characters, so two 'a' bytes (0x61) make up the character
    // 0x6161. If the length were taken for a second mark, the size and AtEnd would not fit.
    data.append(QByteArray(0xFFFE * 2, 'a'));
    CArchiveReader r(data);
    const QString text = r.ReadString();
    EXPECT_EQ(text.size(), 0xFFFE);
    EXPECT_EQ(text[0], QChar(0x6161));
    EXPECT_TRUE(r.AtEnd());
}

} // namespace

namespace {

// ReadSharedString must give the same texts as were written and, for the repeats checked here,
// hand out the same string data. ReadKeywords does the same for whole lists.
TEST(ArchiveTest, EqualSharedTextsShareOneStringAndEveryLengthFormReads) {
    CArchiveWriter w;
    w.WriteString(Utf8("Home"));
    w.WriteString(Utf8("Work"));
    w.WriteString(Utf8("Home"));
    w.WriteString(QString());
    w.WriteString(Utf8("Caf\u00e9 \u20ac")); // the high row of the code page
    w.WriteString(Utf8("\u4e2d\u6587"));     // the 16-bit form
    w.WriteString(QString(70, u'k'));        // longer than any keyword kept
    QByteArray data = w.TakeData();
    // "Home" once more with its length in the long form, which the writer never uses.
    data += Bytes({0xFF, 4, 0}) + QByteArray("Home");
    CArchiveReader r(data);
    const QStringList expected = {Utf8("Home"), Utf8("Work"), Utf8("Home"), QString(),
                                  Utf8("Caf\u00e9 \u20ac"), Utf8("\u4e2d\u6587"), QString(70, u'k'),
                                  Utf8("Home")};
    QStringList read;
    for (qsizetype i = 0; i < expected.size(); ++i)
        read << r.ReadSharedString();
    EXPECT_EQ(read, expected);
    EXPECT_TRUE(r.AtEnd());
    // Equal text would not prove sharing, so the addresses are compared. constData does not detach
    // a QString, so looking at the address leaves the sharing as it is.
    EXPECT_EQ(read[0].constData(), read[2].constData()) << "the second Home shares the first's text";
    EXPECT_NE(read[0].constData(), read[1].constData());
    ExpectEndOfFile(Bytes({5, 'H', 'o'}), [](CArchiveReader& a) { a.ReadSharedString(); }, "cut text");

    // Many texts of one length meet at the same places: each still reads as written, and one
    // read again right after shares the string just read.
    CArchiveWriter many;
    // The texts run from "note 0000" to "note 2999", all nine characters long, and each is written
    // twice in a row.
    for (int i = 0; i < 3000; ++i) {
        many.WriteString(QStringLiteral("note %1").arg(i, 4, 10, QChar(u'0')));
        many.WriteString(QStringLiteral("note %1").arg(i, 4, 10, QChar(u'0')));
    }
    CArchiveReader m(many.TakeData());
    for (int i = 0; i < 3000; ++i) {
        // The declarators are evaluated from left to right, so `text` is the first copy and
        // `again` the second. Sharing is asked for only between such neighbours.
        const QString text = m.ReadSharedString(), again = m.ReadSharedString();
        ASSERT_EQ(text, QStringLiteral("note %1").arg(i, 4, 10, QChar(u'0')));
        ASSERT_EQ(again, text);
        ASSERT_EQ(again.constData(), text.constData()) << i;
    }

    // Whole lists: equal ones share one list, and none is no list at all.
    CArchiveWriter lists;
    for (const char* text : {"Home", "Work", "Work", "Home", "Work"})
        lists.WriteString(Utf8(text));
    CArchiveReader l(lists.TakeData());
    // The three calls take 2, 1 and 2 strings in that order, which uses up the five written. The
    // first and third lists are equal but come from different places in the data.
    const QStringList first = l.ReadKeywords(2), second = l.ReadKeywords(1), third = l.ReadKeywords(2);
    EXPECT_EQ(first, (QStringList{Utf8("Home"), Utf8("Work")}));
    EXPECT_EQ(second, (QStringList{Utf8("Work")}));
    EXPECT_EQ(third, (QStringList{Utf8("Home"), Utf8("Work")})) << "the bytes after the first list";
    EXPECT_TRUE(l.AtEnd());
    EXPECT_EQ(first.constData(), third.constData()) << "equal lists share one";
    // The data is used up here, so asking for no keywords has to succeed without reading a string.
    EXPECT_TRUE(l.ReadKeywords(0).isEmpty());
}

} // namespace
