/*
 * Checks the date range, the stored form and the copying of a view filter. The range is worked out
 * from the test clock and the DaysDisplayed preference, so a test sets both before it creates or
 * resets a filter. One Serialize() writes and reads, depending on the archive it gets, and most
 * comparisons of whole filters go through the bytes it writes. Reading and copying both append
 * keywords to the list already there, so an exact copy needs a target without any.
 */
#include "document/archive.h"
#include "testenv.h"
#include "view/viewfilter.h"

#include <gtest/gtest.h>

namespace {

QByteArray Stored(const CViewFilter& f) {
    CArchiveWriter ar;
    f.Serialize(ar);
    return ar.Data();
}

// Every field away from its value after a reset.
void SetEveryField(CViewFilter& f) {
    // The flags become 1 except `m_fDefaultRange`, which a reset sets to 1 and which is therefore
    // 0 here. The keywords go beyond ASCII to put the text encoding to the test as well.
    f.m_fContentFilter = 1;
    f.m_fEntireDatabase = 1;
    f.m_fByKeywords = 1;
    f.m_Keywords = QStringList{QStringLiteral("Büro"), QStringLiteral("Дом")};
    f.m_fByString = 1;
    f.m_szString = QStringLiteral("dentist");
    f.m_fDefaultRange = 0;
    f.m_FromDate = CTimeStamp(2026, 3, 1, 12, 0, 0);
    f.m_ToDate = CTimeStamp(2026, 4, 1, 12, 0, 0);
}

class ViewFilterTest : public ::testing::Test {
protected:
    void SetUp() override { TestEnv::SetLocalNow(1999, 1, 12, 9, 30); }
    // The preferences belong to the application object that the tests share, so a changed number
    // of days would carry over to later tests.
    void TearDown() override { TestEnv::App().Preferences().DaysDisplayed = 7; }
};

TEST_F(ViewFilterTest, ResetGivesTodayAndTheFollowingDaysAndStoresIn31Bytes) {
    TestEnv::App().Preferences().DaysDisplayed = 7;
    CViewFilter f;
    f.m_fByString = 1;
    f.m_Keywords << QStringLiteral("Home");
    f.Reset();
    EXPECT_EQ(f.m_FromDate, CTimeStamp(1999, 1, 12, 12, 0, 0));
    // Today counts as one of the seven days, so the last one is 12 + 6 = 18 January.
    EXPECT_EQ(f.m_ToDate, CTimeStamp(1999, 1, 18, 12, 0, 0));
    EXPECT_EQ(f.m_fDefaultRange, 1);
    EXPECT_EQ(f.m_fByString, 0);
    EXPECT_TRUE(f.m_Keywords.isEmpty());

    QByteArray expected(12, '\0');        // three zero flags
    expected += QByteArray(2, '\0');      // no keywords
    expected += QByteArray(4, '\0');      // by string: no
    expected += '\0';                     // the empty string
    // `m_fDefaultRange` as a 32-bit 1, lowest byte first. The explicit length is needed because
    // the text would otherwise end at its first zero byte.
    expected += QByteArray("\x01\0\0\0", 4);
    const int32_t from = f.m_FromDate.GetTime(), to = f.m_ToDate.GetTime();
    for (int32_t v : {from, to})
        for (int i = 0; i < 4; ++i)
            expected += char((uint32_t(v) >> (8 * i)) & 0xFF);
    EXPECT_EQ(Stored(f), expected);
    EXPECT_EQ(Stored(f).size(), 31);
}

TEST_F(ViewFilterTest, DefaultRangeFollowsTheDaysDisplayedPreferenceEachTime) {
    CViewFilter f;
    TestEnv::App().Preferences().DaysDisplayed = 1;
    f.SetDefaultRange();
    EXPECT_EQ(f.m_ToDate, f.m_FromDate);
    TestEnv::App().Preferences().DaysDisplayed = 31;
    f.SetDefaultRange();
    EXPECT_EQ((f.m_ToDate - f.m_FromDate).GetDays(), 30);
}

// The range ends on the noon of its last day also when a change of daylight saving time lies
// inside it (the tests run in Europe/Berlin): an item due at noon on that day is in the range.
TEST_F(ViewFilterTest, DefaultRangeEndsAtNoonAcrossAClockChange) {
    // Six times 24 hours from noon on 22 October 2026 would end at 11:00 on the 28th and miss an
    // item due at noon; in spring the end would be 13:00.
    const struct {
        const char* name;
        int year, month, day, days;
        int lastYear, lastMonth, lastDay;
    } cases[] = {
        {"no change", 1999, 1, 12, 7, 1999, 1, 18},
        {"clocks go back", 2026, 10, 22, 7, 2026, 10, 28},
        {"clocks go forward", 2027, 3, 25, 7, 2027, 3, 31},
        {"one day on the change", 2026, 10, 25, 1, 2026, 10, 25},
        {"a month over both", 2026, 10, 1, 31, 2026, 10, 31},
    };
    for (const auto& c : cases) {
        TestEnv::SetLocalNow(c.year, c.month, c.day, 9, 30);
        TestEnv::App().Preferences().DaysDisplayed = c.days;
        // The constructor alone sets the default range, from the clock and preference set just
        // above.
        CViewFilter f;
        EXPECT_EQ(f.m_FromDate, CTimeStamp(c.year, c.month, c.day, 12, 0, 0)) << c.name;
        EXPECT_EQ(f.m_ToDate, CTimeStamp(c.lastYear, c.lastMonth, c.lastDay, 12, 0, 0)) << c.name;
    }
}

TEST_F(ViewFilterTest, CopyFromTakesEveryField) {
    CViewFilter source;
    SetEveryField(source);
    CViewFilter target;
    target.CopyFrom(source);
    EXPECT_EQ(Stored(target), Stored(source));
}

TEST_F(ViewFilterTest, KeywordsAreStoredAsCountAndStrings) {
    CViewFilter f;
    f.m_Keywords << QStringLiteral("Home") << QStringLiteral("Work");
    const QByteArray bytes = Stored(f);
    // Skips the three 4-byte flags. Then come a 2-byte count and, for each keyword, a length byte
    // and its text: 2 + 5 + 5 = 12 bytes.
    EXPECT_EQ(bytes.mid(12, 12), QByteArray("\x02\x00\x04Home\x04Work", 12));
}

TEST_F(ViewFilterTest, RoundTripKeepsEveryField) {
    CViewFilter f;
    SetEveryField(f);

    CViewFilter back;
    back.m_Keywords.clear();
    CArchiveReader reader(Stored(f), kCurrentDocVersion);
    back.Serialize(reader);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(Stored(back), Stored(f));
    // Compared directly as well, since text damaged in writing could still give equal bytes on
    // both sides.
    EXPECT_EQ(back.m_Keywords, f.m_Keywords);
    EXPECT_EQ(back.m_szString, f.m_szString);
}

TEST_F(ViewFilterTest, ReadingAppendsTheStoredKeywordsToThoseAlreadyThere) {
    CViewFilter stored;
    stored.m_Keywords << QStringLiteral("Home") << QStringLiteral("Work");
    CViewFilter back;
    back.m_Keywords << QStringLiteral("Old");
    CArchiveReader reader(Stored(stored), kCurrentDocVersion);
    back.Serialize(reader);
    EXPECT_EQ(back.m_Keywords, (QStringList{QStringLiteral("Old"), QStringLiteral("Home"),
                                            QStringLiteral("Work")}));
}

TEST_F(ViewFilterTest, TruncatedRecordFailsWithEndOfFile) {
    CViewFilter f;
    const QByteArray bytes = Stored(f);
    // 0 leaves nothing, 13 cuts the 2-byte keyword count in half, and the last cut takes one byte
    // off the end date.
    for (qsizetype cut : {qsizetype(0), qsizetype(13), bytes.size() - 1}) {
        CViewFilter back;
        CArchiveReader reader(bytes.left(cut), kCurrentDocVersion);
        try {
            back.Serialize(reader);
            ADD_FAILURE() << "no error for " << cut << " bytes";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
    }
}

// An empty keyword is dropped on the way, while the search string is replaced and not appended.
TEST_F(ViewFilterTest, CopyFromAppendsNonEmptyKeywordsToThoseAlreadyThere) {
    CViewFilter source;
    source.m_Keywords << QStringLiteral("Work") << QString() << QStringLiteral("Home");
    source.m_szString = QStringLiteral("x");
    CViewFilter target;
    target.m_Keywords << QStringLiteral("Old");
    target.CopyFrom(source);
    EXPECT_EQ(target.m_Keywords, (QStringList{QStringLiteral("Old"), QStringLiteral("Work"), QStringLiteral("Home")}));
    EXPECT_EQ(target.m_szString, QStringLiteral("x"));
}

} // namespace
