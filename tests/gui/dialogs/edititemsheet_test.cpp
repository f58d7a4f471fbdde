// The item editor: a new item through the main window's command lands on its day, an impossible
// date keeps the sheet from closing, editing replaces the item, and the Remind and Recurring
// pages write what they show.
#include "guitestsupport.h"
#include "testenv.h"

#include "app/commands.h"
#include "app/mainframe.h"
#include "app/widgetuserinterface.h"
#include "dialogs/edititemsheet.h"
#include "document/tododoc.h"
#include "model/intlsettings.h"
#include "model/todoitem.h"
#include "schedule/itemcommands.h"
#include "view/todochildframe.h"
#include "view/todoview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using GuiTest::MakeItem;

using SheetDriver = GuiTest::DialogDriver<CEditItemSheet>;

// Goes through the application's own Intl settings, which SetUp fixes at M/d/yyyy, so 21 December
// 2026 becomes 12/21/2026. The tests type and compare dates in the pattern the page itself
// announces.
QString ShortDate(CTimeStamp t) {
    return TheApp().Intl().FormatShortDate(t);
}

// Focus changes need the window active (the offscreen platform does not activate it).
void Focus(QWidget* w) {
    QApplication::setActiveWindow(w->window());
    w->setFocus();
}

// Selects the old text first so that the keys replace it instead of being added to it. Taking the
// focus also makes the previously focused field lose it, which is when that field settles its
// value. The last field typed into therefore needs a Focus on some other widget before its result
// is checked.
void Type(QLineEdit* field, const QString& text) {
    Focus(field);
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Each test gets its own main window and user interface object, while the application object is
// shared by all tests. SetUp connects the two and TearDown separates them again.
class EditItemSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A Friday at 10:00. The expected start of 11:00 for a new appointment and the past time
        // 09:00 are both chosen against this moment, so changing it means changing them too.
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
        // The date and time formats are pinned because the tests type dates as month/day/year and
        // hours on a 24-hour clock, such as 14 and 15:45.
        TestEnv::WriteSettings("[intl]\nsShortDate=M/d/yyyy\niTime=1\n");
        ui.SetMainFrame(&frame);
        ASSERT_TRUE(frame.Create());
        TestEnv::App().SetUserInterface(&ui);
        frame.show();
    }
    void TearDown() override {
        frame.close();
        // The fixture's ui dies with the test, so the shared application must be handed back an
        // object that outlives it.
        TestEnv::App().SetUserInterface(&TestEnv::UI());
    }
    // Writes a list holding the item, or an empty one for null, and reopens it through the main
    // window, so the test works on a document in a real child window. The item moves into the
    // temporary list and comes back as a new object read from the file. A caller can't keep a
    // pointer to the original and has to look it up with Find.
    CToDoChildFrame* Open(const QString& name, std::unique_ptr<CToDoItem> item) {
        const QString path = TestEnv::TempDir() + u'/' + name;
        QFile::remove(path);
        {
            // The writing document is destroyed at the end of this block, before the frame opens
            // the same path.
            CToDoDoc list;
            if (item)
                list.AddItem(std::move(item), false);
            EXPECT_TRUE(list.DoSave(path));
        }
        return frame.OpenDocumentFile(path);
    }
    // Returns the first item whose description matches exactly, or null when none does. The edit
    // test relies on the null to show that the old text is gone.
    static CToDoItem* Find(CToDoDoc& list, const QString& text) {
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i)->m_szDescription == text)
                return list.GetItem(i);
        return nullptr;
    }

    CMainFrame frame;
    CWidgetUserInterface ui;
};

TEST_F(EditItemSheetTest, NewAppointmentLandsOnItsDayWithItsTime) {
    CToDoChildFrame* child = Open(QStringLiteral("new.td2"), nullptr);
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(frame.Command(ID_NEW_APPOINTMENT)->isEnabled());
    // Three days after the fixed today, so 21 December 2026 at noon. Due dates are compared by day
    // with SameDay, and the time of day is kept separately in m_DueTime.
    const CTimeStamp day = DateAtNoon(Today() + CTimeInterval(3, 0, 0, 0));

    QString caption, startShown, pattern;
    bool timesShown = false, priorityShown = true, okAtOpening = true;
    // The driver has to exist before the command is triggered, because it acts on the sheet that
    // command opens. The opening state is copied into locals first, since the typing further down
    // changes it.
    SheetDriver driver([&](CEditItemSheet& sheet) {
        caption = sheet.windowTitle();
        CItemPage* page = sheet.ItemPage();
        okAtOpening = sheet.OkButton()->isEnabled(); // no description yet
        startShown = page->StartHours()->text() + u':' + page->StartMinutes()->text();
        timesShown = page->StartHours()->isVisible() && page->DurationHours()->isVisible();
        priorityShown = page->Priority()->isVisible();
        pattern = page->PatternText()->text();
        Type(page->Description(), QStringLiteral("Dentist"));
        Type(page->DateField(), ShortDate(day));
        Type(page->StartHours(), QStringLiteral("14"));
        Type(page->StartMinutes(), QStringLiteral("30"));
        Type(page->DurationHours(), QStringLiteral("01"));
        Type(page->DurationMinutes(), QStringLiteral("15"));
        Focus(page->Description()); // the duration field loses the focus
        // The end follows from start plus duration: 14:30 and 1:15 give 15:45. Nothing is typed
        // into the end fields.
        EXPECT_EQ(page->EndHours()->text() + u':' + page->EndMinutes()->text(),
                  QStringLiteral("15:45"));
        EXPECT_EQ(page->DayNameText()->text(), TheApp().Intl().FormatDayName(day));
        // An ASSERT in here leaves only the lambda, so the test body still goes on to its own
        // checks after the command returns.
        ASSERT_TRUE(sheet.OkButton()->isEnabled());
        sheet.OkButton()->click();
    });
    frame.Command(ID_NEW_APPOINTMENT)->trigger();
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(caption, QStringLiteral("Edit Item"));
    EXPECT_FALSE(okAtOpening);
    EXPECT_EQ(startShown, QStringLiteral("11:00")); // the next full hour
    EXPECT_TRUE(timesShown);
    EXPECT_FALSE(priorityShown);
    EXPECT_EQ(pattern, TheApp().Intl().GetDatePattern());

    CToDoItem* added = Find(*child->Document(), QStringLiteral("Dentist"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_wType, ITEM_APPOINTMENT);
    EXPECT_TRUE(SameDay(added->m_DueDate, day));
    // The time of day is stored as an interval from midnight: 0 days, 14 hours, 30 minutes, 0
    // seconds.
    EXPECT_EQ(added->m_DueTime, CTimeInterval(0, 14, 30, 0));
    EXPECT_EQ(added->m_Duration, CTimeInterval(0, 1, 15, 0));
    // The tree shows it under its day.
    CToDoView* view = child->View();
    view->ExpandAll();
    // The model has two levels, dates at the top and items below them. The flag stays false both
    // when the item is in no date's rows and when it sits under a date other than the chosen one.
    bool underItsDay = false;
    const CDateTreeModel& model = *view->Model();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex date = model.DateIndex(row);
        for (int r = 0; r < model.rowCount(date); ++r)
            if (model.NodeItem(model.index(r, 0, date)) == added)
                underItsDay = SameDay(view->NodeDate(date), day);
    }
    EXPECT_TRUE(underItsDay);
}

// Text typed as soon as New opens the sheet goes into the description (for an Application, its
// command line).
TEST_F(EditItemSheetTest, AfterNewTheKeyboardIsInTheDescription) {
    CToDoChildFrame* child = Open(QStringLiteral("focus.td2"), nullptr);
    ASSERT_NE(child, nullptr);
    for (const int command :
         {ID_NEW_TODO, ID_NEW_APPOINTMENT, ID_NEW_APPLICATION, ID_NEW_REMINDER}) {
        SCOPED_TRACE(command);
        QWidget* focused = nullptr;
        QLineEdit* description = nullptr;
        // A fresh driver for each command, as each one deals with a single sheet. Only the two
        // widget addresses are compared after the sheet has closed; neither pointer is followed.
        SheetDriver driver([&](CEditItemSheet& sheet) {
            focused = sheet.focusWidget();
            description = sheet.ItemPage()->Description();
            sheet.reject();
        });
        frame.Command(command)->trigger();
        ASSERT_TRUE(driver.Done());
        EXPECT_EQ(focused, description);
    }
}

// The date field's arrows and calendar button keep their places when the weekday and the long
// date beside them change length, so that a second click hits the same arrow.
TEST_F(EditItemSheetTest, TheDateArrowsAndTheCalendarButtonStayInPlace) {
    CToDoChildFrame* child = Open(QStringLiteral("arrows.td2"), nullptr);
    ASSERT_NE(child, nullptr);
    auto item = MakeItem(ITEM_TODO, 0, QStringLiteral("Taxes"));
    item->m_DueDate = CTimeStamp(2026, 12, 18, 12, 0, 0); // a Friday
    CEditItemSheet sheet(*item, *child->Document(), &frame);
    sheet.show();
    QApplication::processEvents();
    CItemPage* page = sheet.ItemPage();
    // Pending events are processed first so that a layout change caused by new text has taken
    // effect before measuring. Positions are taken relative to the sheet, so a moved window makes
    // no difference.
    const auto places = [&] {
        QApplication::processEvents();
        return std::pair(page->DateArrows()->mapTo(&sheet, QPoint(0, 0)),
                         page->DateCalendarButton()->mapTo(&sheet, QPoint(0, 0)));
    };
    const auto before = places();
    // The long names vary most here: a September date, a short May date, then the starting date
    // again. Ending on 18 December gives the arrow click below a known value to step from, and one
    // day up is the 19th.
    for (const char* date : {"9/30/2026", "5/5/2027", "12/18/2026"}) {
        SCOPED_TRACE(date);
        Type(page->DateField(), QString::fromLatin1(date));
        Focus(page->Description());
        ASSERT_FALSE(page->DayNameText()->text().isEmpty());
        EXPECT_EQ(places(), before);
    }
    page->DateArrows()->findChild<QToolButton*>()->click(); // the upper arrow
    EXPECT_EQ(page->DateField()->text(), ShortDate(CTimeStamp(2026, 12, 19, 12, 0, 0)));
    EXPECT_EQ(places(), before);
    sheet.reject();
}

// The item is edited in place by a sheet opened with show instead of a command, so the test can go
// on step by step while the sheet is open and look at the item between steps.
TEST_F(EditItemSheetTest, UnreadableDateShowsInvalidDateAndKeepsTheSheetOpen) {
    CToDoChildFrame* child = Open(QStringLiteral("invalid.td2"), nullptr);
    ASSERT_NE(child, nullptr);
    auto item = MakeItem(ITEM_APPOINTMENT, 1, QStringLiteral("Taxes"));
    item->m_DueTime = CTimeInterval(0, 15, 0, 0);
    CEditItemSheet sheet(*item, *child->Document(), &frame);
    sheet.show();
    CItemPage* page = sheet.ItemPage();
    ASSERT_TRUE(sheet.OkButton()->isEnabled());

    // An Appointment needs a date.
    Type(page->DateField(), QStringLiteral("soon"));
    Focus(page->Description());
    EXPECT_EQ(page->DateStateText()->text(), QStringLiteral("Invalid Date"));
    EXPECT_TRUE(page->DayNameText()->text().isEmpty());
    EXPECT_FALSE(sheet.OkButton()->isEnabled());
    // Calls accept directly because the disabled button would swallow a click; the refusal must
    // hold on that path as well.
    sheet.accept(); // refused while the date is invalid
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(item->m_wType, ITEM_APPOINTMENT);

    // A ToDo Item may have no date: the kind change reads the field again.
    page->KindButton(ITEM_TODO)->click();
    EXPECT_FALSE(page->StartHours()->isVisible());
    EXPECT_TRUE(page->Priority()->isVisible());
    EXPECT_EQ(page->DateStateText()->text(), QStringLiteral("No Set Date"));
    ASSERT_TRUE(sheet.OkButton()->isEnabled());
    sheet.OkButton()->click();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(item->m_wType, ITEM_TODO);
    EXPECT_TRUE(item->IsUndated());
    // An undated item still carries values in its date fields: today, and noon in place of the
    // 15:00 it had before.
    EXPECT_EQ(item->m_DueDate, Today());
    EXPECT_EQ(item->m_DueTime, CTimeInterval(0, 12, 0, 0));
}

TEST_F(EditItemSheetTest, PastDateAsksOnceAndNoKeepsTheSheetOpen) {
    CToDoChildFrame* child = Open(QStringLiteral("past.td2"), nullptr);
    ASSERT_NE(child, nullptr);
    auto item = MakeItem(ITEM_APPOINTMENT, 0, QStringLiteral("Standup"));
    item->m_DueTime = CTimeInterval(0, 11, 0, 0);
    CEditItemSheet sheet(*item, *child->Document(), &frame);
    sheet.show();
    sheet.ShowPage(2); // the Remind page takes part in OK too
    sheet.ShowPage(0);
    // Only the hour changes, so the start becomes 09:00 today, one hour before the fixed clock.
    Type(sheet.ItemPage()->StartHours(), QStringLiteral("09")); // before 10:00, now
    {
        GuiTest::MessageAnswerer no(IDNO);
        sheet.OkButton()->click();
        EXPECT_EQ(no.texts, QStringList{QStringLiteral(
                                "This item has a Date or Time in the past. Add anyway?")});
    }
    EXPECT_TRUE(sheet.isVisible());
    // Answering No leaves the item untouched, with its 11:00. The new time is written only after
    // the question is answered with Yes.
    EXPECT_EQ(item->m_DueTime, CTimeInterval(0, 11, 0, 0));
    {
        GuiTest::MessageAnswerer yes(IDYES);
        sheet.OkButton()->click();
        EXPECT_EQ(yes.texts.size(), 1); // once for all pages
    }
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(item->m_DueTime, CTimeInterval(0, 9, 0, 0));
}

TEST_F(EditItemSheetTest, EditReplacesTheItemWithReminderAndRule) {
    auto original = MakeItem(ITEM_TODO, 2, QStringLiteral("Call the garage"));
    original->m_wPriority = 1;
    // The move empties original, so from here on the item is reached only through the opened
    // document.
    CToDoChildFrame* child = Open(QStringLiteral("edit.td2"), std::move(original));
    ASSERT_NE(child, nullptr);
    CToDoDoc& list = *child->Document();
    ASSERT_NE(Find(list, QStringLiteral("Call the garage")), nullptr);
    CToDoView* view = child->View();
    view->ExpandAll();
    const CDateTreeModel& model = *view->Model();
    // The Edit command works on the selected item, so its row has to be found in the tree and made
    // current before the command can be enabled.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex date = model.DateIndex(row);
        for (int r = 0; r < model.rowCount(date); ++r)
            if (model.NodeItem(model.index(r, 0, date)) ==
                Find(list, QStringLiteral("Call the garage")))
                view->setCurrentIndex(model.index(r, 0, date));
    }
    ASSERT_TRUE(QueryCommand(list, ItemCommand::Edit).enabled);
    ASSERT_TRUE(frame.Command(ID_EDIT_ITEM)->isEnabled());

    QString unit;
    SheetDriver driver([&](CEditItemSheet& sheet) {
        CItemPage* page = sheet.ItemPage();
        Type(page->Description(), QStringLiteral("Call the garage about the tyres"));
        page->Priority()->setCurrentIndex(4); // Urgent
        sheet.ShowPage(1);
        sheet.DetailsPage()->Notes()->setPlainText(QStringLiteral("Winter tyres"));
        sheet.ShowPage(2);
        CRemindPage* remind = sheet.RemindPage();
        unit = remind->Unit()->text();
        remind->Remind()->setChecked(true);
        remind->Lead()->setText(QStringLiteral("1"));
        sheet.ShowPage(3);
        CRecurringPage* recurring = sheet.RecurringPage();
        recurring->FrequencyButton(2)->click(); // Weekly
        recurring->WeeklyCount()->setText(QStringLiteral("2"));
        // The boxes count from Sunday as 0, so Monday is 1 and Friday is 5. GetDayOfWeek counts
        // from Sunday as 1, which is why the same days are expected as 2 and 6 below.
        for (int d = 0; d < 7; ++d)
            recurring->WeekdayBox(d)->setChecked(d == 1 || d == 5); // Monday, Friday
        sheet.OkButton()->click();
    });
    {
        GuiTest::MessageAnswerer yes(IDYES); // the chain question does not come: not recurring
        frame.Command(ID_EDIT_ITEM)->trigger();
    }
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(unit, QStringLiteral("days beforehand"));
    EXPECT_EQ(Find(list, QStringLiteral("Call the garage")), nullptr);
    // A recurring item becomes its occurrences.
    int occurrences = 0;
    // All occurrences share one description, so Find would return just the first. The loop checks
    // that each of them took over the priority, notes, rule and reminder.
    for (int i = 0; i < list.GetCount(); ++i) {
        const CToDoItem* item = list.GetItem(i);
        if (item->m_szDescription != QStringLiteral("Call the garage about the tyres"))
            continue;
        ++occurrences;
        EXPECT_EQ(item->m_wPriority, 4);
        EXPECT_EQ(item->m_szDetails, QStringLiteral("Winter tyres"));
        EXPECT_EQ(item->m_RecurringLayout, 0x4244);
        EXPECT_EQ(item->m_fRemind, 1);
        const int dow = item->m_DueDate.GetDayOfWeek();
        EXPECT_TRUE(dow == 2 || dow == 6) << dow;
    }
    // A lower bound only, because the exact number depends on how far ahead the rule is carried
    // out.
    EXPECT_GT(occurrences, 2);
}

} // namespace
