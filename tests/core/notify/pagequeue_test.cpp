/*
 * Checks how a list item becomes pager text and how that text enters the application's page queue.
 * Each test builds items with a due time, then either compares the text from ComposePageMessage or
 * passes the item to QueuePage and looks at the queue. The queue is one flat string list in which
 * a page takes two neighbouring entries, its text and then its pager id. It belongs to the shared
 * application object, so the fixture empties it before and after each test.
 */
#include "notify/pagequeue.h"

#include "app/todoapp.h"
#include "model/todoitem.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

// A 24-hour regional format with leading zeros.
class PageQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected times, such as "14:30" and "09:05", depend on this format, so it is written
        // before an item is composed.
        TestEnv::WriteSettings(QByteArrayLiteral("[intl]\r\niTime=1\r\niTLZero=1\r\nsTime=:\r\n"));
        TestEnv::App().m_PageQueue.clear();
    }
    void TearDown() override {
        TestEnv::App().m_PageQueue.clear();
        TestEnv::WriteSettings(QByteArray());
    }
    static CToDoItem Item(uint16_t kind, const char* description, int hour, int minute,
                          const char* details = "") {
        CToDoItem item;
        item.m_wType = kind;
        item.m_szDescription = QString::fromUtf8(description);
        item.m_DueTime = CTimeInterval(0, hour, minute, 0);
        item.m_szDetails = QString::fromUtf8(details);
        return item;
    }
    static QStringList& Queue() { return TestEnv::App().m_PageQueue; }
};

TEST_F(PageQueueTest, ThePageTextNamesKindDescriptionTimeAndNotes) {
    const struct {
        const char* name;
        uint16_t kind;
        const char* description;
        int hour, minute;
        const char* details;
        const char* text;
    } cases[] = {
        {"appointment with notes", ITEM_APPOINTMENT, "Dentist", 14, 30, "Bring card",
         "KLV Appt: Dentist - 14:30 - Bring card"},
        {"ToDo Item: no time part", ITEM_TODO, "Call the bank", 14, 30, "",
         "KLV ToDo: Call the bank"},
        {"application: its command line and time", ITEM_APPLICATION, "/usr/bin/backup --all", 9, 5,
         "", "KLV Task: /usr/bin/backup --all - 09:05"},
        {"reminder: notes as they stand", ITEM_REMINDER, "Birthday", 8, 0, "Card\r\nFlowers",
         "KLV Remd: Birthday - Card\r\nFlowers"},
        {"ToDo Item with notes", ITEM_TODO, "Taxes", 8, 0, "form B", "KLV ToDo: Taxes - form B"},
        {"empty description", ITEM_APPOINTMENT, "", 0, 0, "", "KLV Appt:  - 00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComposePageMessage(Item(c.kind, c.description, c.hour, c.minute, c.details)),
                  QString::fromUtf8(c.text));
    }
}

TEST_F(PageQueueTest, APageIsQueuedOnceAsTextAndPagerId) {
    CToDoItem dentist = Item(ITEM_APPOINTMENT, "Dentist", 14, 30);
    dentist.SetPagerID(QStringLiteral("555-0100"));
    CToDoItem bank = Item(ITEM_TODO, "Call the bank", 9, 0);
    EXPECT_TRUE(QueuePage(dentist));
    EXPECT_FALSE(QueuePage(dentist)) << "the same text again";
    CToDoItem twin = dentist;
    twin.SetPagerID(QStringLiteral("other"));
    EXPECT_FALSE(QueuePage(twin)) << "an equal text, whoever it pages";
    EXPECT_TRUE(QueuePage(bank));
    // Four calls leave two pages, so four strings. A missing pager id is stored as an empty
    // string, which keeps the text and id pairs aligned.
    EXPECT_EQ(Queue(),
              (QStringList{QStringLiteral("KLV Appt: Dentist - 14:30"), QStringLiteral("555-0100"),
                           QStringLiteral("KLV ToDo: Call the bank"), QString()}));
}

TEST_F(PageQueueTest, TheTextIsComparedExactlyWithEveryQueuedString) {
    CToDoItem item = Item(ITEM_TODO, "x", 0, 0);
    const struct {
        const char* name;
        QStringList queue;
        bool queued;
    } cases[] = {
        {"an equal pager id in the queue",
         {QStringLiteral("msg"), QStringLiteral("KLV ToDo: x")},
         false},
        {"differs only in case", {QStringLiteral("KLV TODO: X"), QString()}, true},
        {"a longer text that contains it",
         {QStringLiteral("KLV ToDo: x - notes"), QString()},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Queue() = c.queue;
        EXPECT_EQ(QueuePage(item), c.queued);
        // An accepted page adds two strings, 2 to 4 here; a refused one leaves the queue's length
        // alone.
        EXPECT_EQ(Queue().size(), c.queue.size() + (c.queued ? 2 : 0));
    }
}

} // namespace
