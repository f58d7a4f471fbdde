/*
 * Checks the two helpers behind the Filter command without opening a window: one looks up a
 * keyword in a list of entries, the other turns a set of dialog answers into a CViewFilter record.
 * The second test stores three sets of answers in the same record, so each later set must also
 * replace what the one before it left.
 */
#include "testenv.h"
#include "view/filtercommand.h"
#include "view/viewfilter.h"

#include <gtest/gtest.h>

namespace {

TEST(FilterCommandTest, KeywordsAreFoundByTheFirstEntryThatBeginsWithThemInAnyCase) {
    const QStringList entries = {QStringLiteral("Home"), QStringLiteral("Work"),
                                 QStringLiteral("Workshop")};
    const struct {
        const char* keyword;
        // -1 means that no entry begins with the keyword. "Homes" is longer than "Home" and finds
        // nothing, while "WORKS" passes over "Work" and reaches "Workshop" at 2.
        int index;
    } cases[] = {{"Work", 1}, {"work", 1}, {"WORKS", 2}, {"Ho", 0}, {"Garden", -1}, {"Homes", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(FindKeywordEntry(entries, QString::fromUtf8(c.keyword)), c.index) << c.keyword;
}

TEST(FilterCommandTest, AnswersAreStoredWithTheirRules) {
    TestEnv::SetLocalNow(2026, 12, 18, 10, 0);
    const CTimeStamp early(2026, 12, 1, 12, 0, 0), late(2026, 12, 31, 12, 0, 0);
    CFilterAnswers reversed;
    reversed.from = late;
    reversed.to = early;
    reversed.byString = false;
    reversed.string = QStringLiteral("left over");
    CViewFilter f;
    f.m_szString = QStringLiteral("old");
    f.m_Keywords << QStringLiteral("old");
    StoreFilterAnswers(f, reversed);
    EXPECT_EQ(f.m_FromDate, early);
    EXPECT_EQ(f.m_ToDate, late);
    EXPECT_TRUE(f.m_szString.isEmpty()); // not ticked: the string goes
    EXPECT_TRUE(f.m_Keywords.isEmpty());
    EXPECT_EQ(f.m_fContentFilter, 0);

    CFilterAnswers content;
    content.byString = true;
    content.string = QStringLiteral("garage");
    content.byKeywords = true;
    content.checkedKeywords = {QString(), QStringLiteral("Work")};
    StoreFilterAnswers(f, content);
    EXPECT_EQ(f.m_fByString, 1);
    EXPECT_EQ(f.m_fByKeywords, 1);
    EXPECT_EQ(f.m_Keywords, QStringList{QStringLiteral("Work")});
    EXPECT_EQ(f.m_fContentFilter, 1);

    // An empty keyword is not stored. Ticking that one alone leaves nothing to match, so the
    // keyword filter goes off.
    CFilterAnswers onlyEmptyKeywords;
    onlyEmptyKeywords.byKeywords = true;
    onlyEmptyKeywords.checkedKeywords = {QString()};
    StoreFilterAnswers(f, onlyEmptyKeywords);
    EXPECT_EQ(f.m_fByKeywords, 0);
    EXPECT_EQ(f.m_fContentFilter, 0);
}

} // namespace
