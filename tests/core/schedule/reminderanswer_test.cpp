// What a reminder window offers when it opens and what its OK does to the item.
#include "schedtest.h"

#include "schedule/reminderanswer.h"
#include "schedule/scheduler.h"

namespace {

using namespace schedtest;

// Brings an item into the state from which AnswerReminder starts: in an open list, with its
// reminder window showing. The list owns the item and the fixture owns the list, so the returned
// pointer stays usable in the test as long as the item is not removed.
class ReminderAnswerTest : public SchedulerTest {
protected:
    // An item of a list whose reminder window is open.
    CToDoItem* Popped(uint16_t kind, CTimeStamp day, CTimeInterval time, const char* text) {
        CToDoDoc& list = OpenList();
        CToDoItem* item = Add(list, Reminded(kind, day, time, 0, text));
        // Opens the window directly, without waiting for the timer, so the due day need not have
        // come. The window is a fake that deletes itself in DestroyWindow and counts that in
        // ui.destroyed.
        EXPECT_TRUE(item->PopupReminder(&list));
        EXPECT_NE(item->m_pReminderWnd, nullptr);
        return item;
    }
};

TEST_F(ReminderAnswerTest, OfferByKindAndClock) {
    // In these rows the proposal is half the time left, rounded down: 60 minutes give 30, 10 give
    // 5, 3 give 1. An appointment with a duration can be put off until its end, 60 + 30 = 90
    // minutes; without one the maximum is 960, however near the start is. Timed kinds count in
    // minutes, the others in days.
    const struct {
        const char* name;
        uint16_t kind;
        CTimeStamp due;
        CTimeInterval time, duration;
        CTimeStamp now;
        int64_t maximum;
        unsigned proposed;
        unsigned unit;
        bool markDone;
        const char* when;
    } cases[] = {
        {"appointment of 30 minutes at 16:00, at 15:00", ITEM_APPOINTMENT, Noon(2026, 12, 18),
         Hm(16, 0), Hm(0, 30), At(2026, 12, 18, 15, 0), 90, 30, 35155, true, "scheduled at 16:00"},
        {"the same without a duration", ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(16, 0), Hm(0, 0),
         At(2026, 12, 18, 15, 0), 960, 30, 35155, true, "scheduled at 16:00"},
        {"appointment 10 minutes ahead", ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(15, 10), Hm(0, 0),
         At(2026, 12, 18, 15, 0), 960, 5, 35155, true, "scheduled at 15:10"},
        {"application 3 minutes ahead", ITEM_APPLICATION, Noon(2026, 12, 18), Hm(15, 3), Hm(0, 0),
         At(2026, 12, 18, 15, 0), 3, 1, 35155, false, "scheduled at 15:03"},
        {"todo due today", ITEM_TODO, Noon(2026, 12, 18), Hm(0, 0), Hm(0, 0),
         At(2026, 12, 18, 10, 0), 365, 0, 35156, true, "on Friday, December 18, 2026"},
        {"todo due in three days", ITEM_TODO, Noon(2026, 12, 21), Hm(0, 0), Hm(0, 0),
         At(2026, 12, 18, 10, 0), 3, 1, 35156, true, "on Monday, December 21, 2026"},
        {"reminder due today", ITEM_REMINDER, Noon(2026, 12, 18), Hm(0, 0), Hm(0, 0),
         At(2026, 12, 18, 10, 0), 0, 0, 35156, false, "on Friday, December 18, 2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The offer is measured from the present moment, so the clock must be set before
        // OfferReminderAgain runs.
        CClock::SetFixed(c.now.GetTime());
        auto item = Item(c.kind, c.due, c.time, "x");
        item->m_Duration = c.duration;
        const CReminderOffer offer = OfferReminderAgain(*item);
        EXPECT_EQ(offer.maximum, c.maximum);
        EXPECT_EQ(offer.proposed, c.proposed);
        EXPECT_EQ(offer.unitId, c.unit);
        EXPECT_EQ(offer.markDoneAllowed, c.markDone);
        // Icon and label are found by adding the kind to a base number, so renumbering the ITEM_
        // constants would shift both.
        EXPECT_EQ(offer.iconId, 2003u + c.kind);
        EXPECT_EQ(offer.kindLabelId, 35200u + c.kind);
        EXPECT_EQ(offer.whenText, QString::fromUtf8(c.when));
    }
}

TEST_F(ReminderAnswerTest, NumberFieldAndArrows) {
    // Blanks around the number are ignored, but the rest must be a whole number without a sign.
    // "4x" gives 0 and not 4.
    EXPECT_EQ(ReadReminderNumber(QStringLiteral("12")), 12u);
    EXPECT_EQ(ReadReminderNumber(QStringLiteral(" 7 ")), 7u);
    for (const char* text : {"", "abc", "-3", "4x", "1.5"})
        EXPECT_EQ(ReadReminderNumber(QString::fromUtf8(text)), 0u) << text;
    // The arguments are the present number, the step and the maximum.
    EXPECT_EQ(StepReminderNumber(89, 1, 90), 90u);
    EXPECT_EQ(StepReminderNumber(90, 1, 90), 90u);   // the up arrow stops at the maximum
    EXPECT_EQ(StepReminderNumber(500, 1, 90), 500u); // a typed number is not limited, nor raised
    EXPECT_EQ(StepReminderNumber(500, -1, 90), 499u);
    EXPECT_EQ(StepReminderNumber(0, -1, 90), 0u);
    EXPECT_EQ(StepReminderNumber(0, 1, 0), 0u); // a Reminder due today cannot be raised
    // A negative maximum acts like zero. Taken as unsigned, -4 would become a huge limit and the
    // arrow would raise the number.
    EXPECT_EQ(StepReminderNumber(0, 1, -4), 0u);
}

TEST_F(ReminderAnswerTest, PageAgainNeedsThePagerAndTheItemsFlag) {
    auto item = Item(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(16, 0), "x");
    item->m_fRemindByPage = 1;
    Prefs().Enabled = 0;
    EXPECT_FALSE(PageAgainOffered(*item));
    Prefs().Enabled = 1;
    EXPECT_TRUE(PageAgainOffered(*item));
    item->m_fRemindByPage = 0;
    EXPECT_FALSE(PageAgainOffered(*item));
    // The preferences belong to the shared application and not to this fixture, so the pager is
    // switched off again here.
    Prefs().Enabled = 0;
}

TEST_F(ReminderAnswerTest, RemindAgainInMinutesKeepsThePageChoiceAndClosesTheWindow) {
    CClock::SetFixed(At(2026, 12, 18, 15, 0).GetTime());
    CToDoItem* item = Popped(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(16, 0), "Dentist");
    // Cleared first, so that the 1 found afterwards can only come from the answer.
    item->m_fRemindByPage = 0;
    // The answer holds Mark Done, Remind Again, the number and the page choice, in this order. The
    // 10 minutes run from the present moment, 15:00, which gives 15:10; they are not counted back
    // from the appointment at 16:00.
    AnswerReminder(*item, {false, true, 10, true});
    EXPECT_EQ(item->m_fRemind, 1);
    EXPECT_EQ(item->GetReminderDay(), Noon(2026, 12, 18));
    EXPECT_EQ(item->m_RemindTime, Hm(15, 10));
    EXPECT_EQ(item->m_fRemindByPage, 1);
    EXPECT_FALSE(item->IsDone());
    EXPECT_EQ(item->m_pReminderWnd, nullptr);
    EXPECT_EQ(ui.destroyed, 1);
    EXPECT_EQ(App().m_nReminderWindows, 0u);
    EXPECT_TRUE(item->m_pDoc->IsModified());
    EXPECT_EQ(ViewOf(*item->m_pDoc).fills, 0); // no refresh without Mark Done
}

TEST_F(ReminderAnswerTest, RemindAgainZeroDaysPopsUpAtTheNextDayProcessing) {
    CToDoItem* item = Popped(ITEM_TODO, Noon(2026, 12, 18), Hm(0, 0), "Taxes");
    AnswerReminder(*item, {false, true, 0, false});
    EXPECT_EQ(item->m_fRemind, 1);
    EXPECT_EQ(item->GetReminderDay(), Noon(2026, 12, 18));
    EXPECT_EQ(item->m_pReminderWnd, nullptr);
    // Opening the window in Popped has already recorded this item. Without clearing, the size
    // would be 2 and the check could not tell the new window from the old one.
    ui.opened.clear();
    NewDay(*item->m_pDoc);
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0], item);
}

TEST_F(ReminderAnswerTest, MarkDoneWinsAndRefreshes) {
    CToDoItem* item = Popped(ITEM_TODO, Noon(2026, 12, 18), Hm(0, 0), "Taxes");
    item->m_fRemindByPage = 1;
    // Taken before the answer, so that only a refresh caused by the answer raises the count.
    const int fills = ViewOf(*item->m_pDoc).fills;
    // Both boxes are ticked, and Mark Done decides: the number 3 is not used, and the page flag
    // ends at 0 although the answer asks for a page.
    AnswerReminder(*item, {true, true, 3, true});
    EXPECT_TRUE(item->IsDone());
    EXPECT_EQ(item->m_fRemindByPage, 0);
    EXPECT_EQ(item->m_pReminderWnd, nullptr);
    EXPECT_GT(ViewOf(*item->m_pDoc).fills, fills);
    // The view records the item passed to its last FillTree, so this shows that the refresh
    // selects the answered item.
    EXPECT_EQ(ViewOf(*item->m_pDoc).selected, item);
}

TEST_F(ReminderAnswerTest, NeitherBoxSwitchesTheReminderOff) {
    CToDoItem* item = Popped(ITEM_REMINDER, Noon(2026, 12, 20), Hm(0, 0), "Birthday");
    item->m_fRemindByPage = 1;
    // With both boxes empty, the number 5 and the page choice have no effect. The page flag was
    // set to 1 above, so the 0 below shows that the answer clears it, and the window closes all
    // the same.
    AnswerReminder(*item, {false, false, 5, true});
    EXPECT_EQ(item->m_fRemind, 0);
    // GetReminder needs a variable for the lead, but the test looks only at the returned state,
    // where 0 means that no reminder is set.
    unsigned lead = 99;
    EXPECT_EQ(item->GetReminder(lead), 0);
    EXPECT_EQ(item->m_fRemindByPage, 0);
    EXPECT_FALSE(item->IsDone());
    EXPECT_EQ(item->m_pReminderWnd, nullptr);
}

} // namespace
