// The reminder window: opened by the scheduler's minute processing through the widget user
// interface, answered with OK, Mark Done, Esc and the close box, closed by the scheduler, and
// placed in a cascade that starts anew once every window is gone.
#include "guitestsupport.h"
#include "testenv.h"

#include "app/soundplayer.h"
#include "app/widgetuserinterface.h"
#include "document/tododoc.h"
#include "model/clock.h"
#include "model/todoitem.h"
#include "schedule/reminderdlg.h"
#include "schedule/scheduler.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Puts each moment on the day that SetUp chooses, so times in the tests differ by hour and minute
// alone and "today" stays the same throughout a test.
CTimeStamp At(int h, int m) {
    return CTimeStamp(2026, 12, 18, h, m, 0);
}

// Runs the real widget user interface against a fixed clock. An item added to the list is opened
// by Tick or directly by PopupReminder, found again through WindowOf, and answered by simulated
// input. Closing a window detaches it from its item at once, but the object lives on until
// DeleteClosed runs.
class ReminderDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnv::WriteSettings(QByteArrayLiteral("[intl]\r\niTime=1\r\niTLZero=1\r\nsTime=:\r\n"));
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0);
        App().SetUserInterface(&ui);
        // The cascade places windows from shared application state, so a test has to begin with no
        // windows counted for the first one to stand at the top.
        App().m_nReminderWindows = 0;
        list = std::make_unique<CToDoDoc>();
        list->SetTitle(QStringLiteral("Errands"));
        App().AddOpenList(list.get());
    }
    // The order matters. Destroying the list closes what is still open, DeleteClosed then frees
    // those windows, and only after that can the checks expect none. The shared user interface is
    // put back last, because ui is a member of the fixture and is destroyed with it.
    void TearDown() override {
        list.reset(); // its items close their windows
        DeleteClosed();
        EXPECT_TRUE(Windows().isEmpty());
        EXPECT_EQ(App().m_nReminderWindows, 0u);
        App().Preferences().Enabled = 0;
        App().SetUserInterface(&TestEnv::UI());
    }

    static CToDoApp& App() { return TestEnv::App(); }
    static void SetNow(CTimeStamp t) { CClock::SetFixed(t.GetTime()); }
    // The clock is set before the minute is processed, since the scheduler compares reminder times
    // with the current time. Minutes may be skipped: a jump from 10:45 to 11:30 is a single tick.
    static void Tick(CTimeStamp t) {
        SetNow(t);
        ProcessTick(ID_TICK_NEWMINUTE);
    }
    // Closed windows are waiting for a deferred delete, and no event loop runs in a test body to
    // carry it out. Delivering just those events frees the windows without processing other input.
    static void DeleteClosed() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The reminder windows that exist, visible or not.
    static QList<CReminderDlg*> Windows() {
        QList<CReminderDlg*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<CReminderDlg*>(w))
                out << dlg;
        return out;
    }

    // An Appointment today at `due` whose reminder comes `lead` minutes before.
    CToDoItem* Appointment(const char* text, CTimeInterval due, unsigned lead,
                           CTimeInterval duration = CTimeInterval(0, 0, 30, 0)) {
        auto item = GuiTest::MakeItem(ITEM_APPOINTMENT, 0, QString::fromUtf8(text));
        item->m_DueTime = due;
        item->m_Duration = duration;
        item->m_CreationDateTime = CTimeStamp(1700000000 + ++serial);
        item->SetReminder(1, lead);
        CToDoItem* raw = item.get();
        list->AddItem(std::move(item), false);
        return raw;
    }
    // Gives null when the item has no window, because a dynamic_cast of a null pointer is null.
    // Tests check the result before using it.
    CReminderDlg* WindowOf(CToDoItem* item) {
        return dynamic_cast<CReminderDlg*>(item->m_pReminderWnd);
    }
    // Selecting the old text first makes the typed digits replace it instead of joining it. A
    // failed ASSERT leaves just this helper; the calling test goes on.
    static void TypeNumber(CReminderDlg* dlg, const QString& text) {
        QLineEdit* edit = dlg->NumberBox()->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Declared before the list so that it is destroyed after it: items that close their windows
    // during destruction still find the user interface alive.
    CWidgetUserInterface ui;
    std::unique_ptr<CToDoDoc> list;
    int serial = 0;
};

TEST_F(ReminderDlgTest, MinuteTickOpensTheWindowAndOkRemindsAgainLater) {
    // Due at 11:00 with a lead of 15 minutes, the reminder falls at 10:45. The ticks at 10:44 and
    // 10:45 check both sides of that minute.
    CToDoItem* item = Appointment("Dentist", CTimeInterval(0, 11, 0, 0), 15);
    Tick(At(10, 44));
    EXPECT_TRUE(Windows().isEmpty());
    Tick(At(10, 45));
    ASSERT_EQ(Windows().size(), 1);
    // A QPointer turns null when the window is deleted, which lets the end of the test tell a
    // closed window from a freed one.
    QPointer<CReminderDlg> dlg = WindowOf(item);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(Windows().constFirst(), dlg.data());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->isModal());
    EXPECT_EQ(dlg->parentWidget(), nullptr);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Kalvory Reminder - [Errands]"));
    EXPECT_EQ(App().m_nReminderWindows, 1u);
    EXPECT_EQ(dlg->UnitLabel()->text(), QStringLiteral("min."));
    EXPECT_TRUE(dlg->RemindAgainBox()->isChecked());
    EXPECT_EQ(dlg->NumberBox()->text(), QStringLiteral("5")); // 15 minutes left
    EXPECT_EQ(dlg->NumberBox()->Maximum(), 45);               // and 30 of duration
    EXPECT_EQ(dlg->focusWidget(), dlg->findChild<QPlainTextEdit*>());

    // The next minute finds the window open and opens no other.
    Tick(At(10, 46));
    EXPECT_EQ(Windows().size(), 1);
    EXPECT_EQ(App().m_nReminderWindows, 1u);
    EXPECT_EQ(item->m_RemindTime, CTimeInterval(0, 10, 45, 0)); // the open window changes nothing

    TypeNumber(dlg, QStringLiteral("10"));
    // The new time counts from the moment of the answer, not from the old reminder: 10:46 plus 10
    // minutes gives 10:56, on the same day.
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_EQ(item->m_pReminderWnd, nullptr);
    EXPECT_EQ(App().m_nReminderWindows, 0u);
    EXPECT_EQ(item->m_fRemind, 1);
    EXPECT_EQ(item->GetReminderDay(), DateAtNoon(At(10, 46)));
    EXPECT_EQ(item->m_RemindTime, CTimeInterval(0, 10, 56, 0));
    EXPECT_FALSE(item->IsDone());
    EXPECT_TRUE(list->IsModified());
    DeleteClosed();
    EXPECT_TRUE(dlg.isNull());

    // The moved reminder is tried on both sides again: nothing at 10:55, a new window at 10:56.
    Tick(At(10, 55));
    EXPECT_TRUE(Windows().isEmpty());
    Tick(At(10, 56));
    EXPECT_EQ(Windows().size(), 1);
    EXPECT_NE(item->m_pReminderWnd, nullptr);
}

TEST_F(ReminderDlgTest, MarkDoneMarksTheItemDone) {
    CToDoItem* item = Appointment("Dentist", CTimeInterval(0, 11, 0, 0), 15);
    Tick(At(10, 45));
    CReminderDlg* dlg = WindowOf(item);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->MarkDoneBox()->isEnabled());
    QTest::mouseClick(dlg->MarkDoneBox(), Qt::LeftButton);
    EXPECT_FALSE(dlg->RemindAgainBox()->isEnabled());
    EXPECT_FALSE(dlg->NumberBox()->isEnabled());
    QTest::mouseClick(dlg->MarkDoneBox(), Qt::LeftButton); // and back
    EXPECT_TRUE(dlg->RemindAgainBox()->isEnabled());
    EXPECT_TRUE(dlg->NumberBox()->isEnabled());
    // The third click leaves the box checked, after the first two have shown that it switches the
    // remind-again controls off and on.
    QTest::mouseClick(dlg->MarkDoneBox(), Qt::LeftButton);
    // Return anywhere in the dialog acts as OK, and with Mark Done checked that finishes the item.
    QTest::keyClick(dlg, Qt::Key_Return);
    EXPECT_TRUE(item->IsDone());
    EXPECT_EQ(item->m_pReminderWnd, nullptr);
    EXPECT_EQ(App().m_nReminderWindows, 0u);
    DeleteClosed();
    EXPECT_TRUE(Windows().isEmpty());
}

TEST_F(ReminderDlgTest, EscapeAndTheCloseBoxLeaveTheReminderAsItWas) {
    CToDoItem* item = Appointment("Dentist", CTimeInterval(0, 11, 0, 0), 15);
    Tick(At(10, 45));
    CReminderDlg* dlg = WindowOf(item);
    ASSERT_NE(dlg, nullptr);
    // Both the number and the box are changed first, so that Esc has something to discard; the
    // reminder must still be on and still at 10:45 afterwards.
    TypeNumber(dlg, QStringLiteral("10"));
    QTest::mouseClick(dlg->RemindAgainBox(), Qt::LeftButton); // unchecked: OK would switch off
    QTest::keyClick(dlg, Qt::Key_Escape);
    EXPECT_EQ(item->m_pReminderWnd, nullptr);
    EXPECT_EQ(App().m_nReminderWindows, 0u);
    EXPECT_EQ(item->m_fRemind, 1);
    EXPECT_EQ(item->m_RemindTime, CTimeInterval(0, 10, 45, 0));
    EXPECT_FALSE(item->IsDone());
    DeleteClosed();
    EXPECT_TRUE(Windows().isEmpty());

    // It comes again at the next minute; the close box does the same as Esc.
    Tick(At(10, 46));
    dlg = WindowOf(item);
    ASSERT_NE(dlg, nullptr);
    dlg->close();
    EXPECT_EQ(item->m_pReminderWnd, nullptr);
    EXPECT_EQ(App().m_nReminderWindows, 0u);
    EXPECT_EQ(item->m_fRemind, 1);
    EXPECT_EQ(item->m_RemindTime, CTimeInterval(0, 10, 45, 0));
    DeleteClosed();
    EXPECT_TRUE(Windows().isEmpty());
}

TEST_F(ReminderDlgTest, TheWindowClosesWhenTheSchedulerMarksTheItemDone) {
    CToDoItem* item = Appointment("Dentist", CTimeInterval(0, 11, 0, 0), 15);
    Tick(At(10, 45));
    QPointer<CReminderDlg> dlg = WindowOf(item);
    ASSERT_TRUE(dlg);
    // The appointment runs from 11:00 for the default 30 minutes, so it ends at 11:30. That tick
    // marks it done and closes the window nobody answered.
    Tick(At(11, 30)); // the appointment is over
    EXPECT_TRUE(item->IsDone());
    EXPECT_EQ(item->m_pReminderWnd, nullptr);
    EXPECT_EQ(App().m_nReminderWindows, 0u);
    // The pointer may still be used here because the closed window is not deleted before
    // DeleteClosed.
    EXPECT_FALSE(dlg->isVisible());
    DeleteClosed();
    EXPECT_TRUE(dlg.isNull());
}

TEST_F(ReminderDlgTest, WindowsStandInACascadeThatStartsAnewWhenAllAreClosed) {
    CToDoItem* items[] = {Appointment("one", CTimeInterval(0, 11, 0, 0), 15),
                          Appointment("two", CTimeInterval(0, 11, 0, 0), 15),
                          Appointment("three", CTimeInterval(0, 11, 0, 0), 15)};
    Tick(At(10, 45));
    ASSERT_EQ(Windows().size(), 3);
    EXPECT_EQ(App().m_nReminderWindows, 3u);
    // The step is asked for at run time. It must be above 0, or windows on top of each other would
    // pass the position checks.
    const int step = CReminderDlg::CascadeStep();
    ASSERT_GT(step, 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(WindowOf(items[i]), nullptr);
        // The column keeps one x, the step, while y grows by one step per window: 0, step, 2 *
        // step.
        EXPECT_EQ(WindowOf(items[i])->pos(), QPoint(step, i * step)) << i;
    }
    // Closing one keeps the column going; closing all starts it again at the top.
    QTest::keyClick(WindowOf(items[1]), Qt::Key_Escape);
    Tick(At(10, 46));
    ASSERT_NE(WindowOf(items[1]), nullptr);
    EXPECT_EQ(WindowOf(items[1])->pos(), QPoint(step, 3 * step));
    for (CToDoItem* item : items)
        QTest::keyClick(WindowOf(item), Qt::Key_Escape);
    EXPECT_EQ(App().m_nReminderWindows, 0u);
    DeleteClosed();
    Tick(At(10, 47)); // all three come again, in the list's order
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(WindowOf(items[i]), nullptr);
        EXPECT_EQ(WindowOf(items[i])->pos(), QPoint(step, i * step)) << i;
    }
}

TEST_F(ReminderDlgTest, PageAgainFollowsThePagerSwitchAndTheRemindAgainBox) {
    // Paging again is offered when the pager is enabled and the item itself pages; each of the
    // last two rows takes away one of these conditions.
    const struct {
        const char* name;
        int pager;
        int itemPages;
        bool offered;
    } cases[] = {
        {"pager on, item pages", 1, 1, true},
        {"pager off, item pages", 0, 1, false},
        {"pager on, item does not page", 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App().Preferences().Enabled = c.pager;
        CToDoItem* item = Appointment("Dentist", CTimeInterval(0, 11, 0, 0), 15);
        item->m_fRemindByPage = static_cast<int16_t>(c.itemPages);
        // Opens the window directly, without waiting for the reminder time; the clock still stands
        // at 10:00 from SetUp.
        ASSERT_TRUE(item->PopupReminder(list.get()));
        CReminderDlg* dlg = WindowOf(item);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->PageAgainBox()->isEnabled(), c.offered);
        EXPECT_EQ(dlg->PageAgainBox()->isChecked(), c.offered);
        // Remind Again starts checked, so this click clears it and takes Page Again with it. The
        // second click must bring back the earlier state, not simply check the box.
        QTest::mouseClick(dlg->RemindAgainBox(), Qt::LeftButton);
        EXPECT_FALSE(dlg->PageAgainBox()->isEnabled());
        EXPECT_FALSE(dlg->PageAgainBox()->isChecked());
        QTest::mouseClick(dlg->RemindAgainBox(), Qt::LeftButton);
        EXPECT_EQ(dlg->PageAgainBox()->isChecked(), c.offered);
        QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        // OK stores what the box shows. With the pager off, an item that paged before goes from 1
        // to 0.
        EXPECT_EQ(item->m_fRemindByPage, c.offered ? 1 : 0);
        DeleteClosed();
    }
}

TEST_F(ReminderDlgTest, SpinArrowsStopAtTheMaximumAndTypedNumbersAreKept) {
    SetNow(At(15, 0));
    // At 15:00 there are 60 minutes left, and 30 of duration make the maximum 90. From a typed 89,
    // Up reaches 90 and a second Up stays there.
    CToDoItem* item = Appointment("Meeting", CTimeInterval(0, 16, 0, 0), 60);
    ASSERT_TRUE(item->PopupReminder(list.get()));
    CReminderDlg* dlg = WindowOf(item);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->NumberBox()->text(), QStringLiteral("30"));
    TypeNumber(dlg, QStringLiteral("89"));
    QTest::keyClick(dlg->NumberBox(), Qt::Key_Up);
    EXPECT_EQ(dlg->NumberBox()->text(), QStringLiteral("90"));
    QTest::keyClick(dlg->NumberBox(), Qt::Key_Up);
    EXPECT_EQ(dlg->NumberBox()->text(), QStringLiteral("90"));
    // The maximum binds the arrows but not the keyboard: 500 is kept, and OK adds it to the
    // current time.
    TypeNumber(dlg, QStringLiteral("500"));
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_EQ(item->GetReminderDay(), DateAtNoon(At(15, 0)));
    EXPECT_EQ(item->m_RemindTime, CTimeInterval(0, 23, 20, 0)); // 15:00 + 8 h 20 min
}

TEST_F(ReminderDlgTest, AReminderDueTodayCannotBeRaisedNorMarkedDone) {
    auto owned = GuiTest::MakeItem(ITEM_REMINDER, 0, QStringLiteral("Birthday"));
    // With a lead of 0 days there is no room to move the reminder, so the field shows 0 and Up
    // leaves it there.
    owned->SetReminder(1, 0);
    CToDoItem* item = owned.get();
    list->AddItem(std::move(owned), false);
    ASSERT_TRUE(item->PopupReminder(list.get()));
    CReminderDlg* dlg = WindowOf(item);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->UnitLabel()->text(), QStringLiteral("days"));
    EXPECT_FALSE(dlg->MarkDoneBox()->isEnabled());
    EXPECT_EQ(dlg->NumberBox()->text(), QStringLiteral("0"));
    QTest::keyClick(dlg->NumberBox(), Qt::Key_Up);
    EXPECT_EQ(dlg->NumberBox()->text(), QStringLiteral("0"));
}

TEST_F(ReminderDlgTest, TheWindowPlaysItsKindsSoundThroughTheSharedPlayer) {
    const QString sound = QStringLiteral(KALVORY_BUILD_SOUNDS "/Reminder.WAV");
    App().Preferences().SetSound(ITEM_REMINDER, sound);
    App().Preferences().SetSound(ITEM_TODO, QString());
    // Clears what an earlier test may have left playing, so the file seen below comes from this
    // window.
    CSoundPlayer::Stop();
    auto owned = GuiTest::MakeItem(ITEM_REMINDER, 0, QStringLiteral("Birthday"));
    owned->SetReminder(1, 0);
    CToDoItem* reminder = owned.get();
    list->AddItem(std::move(owned), false);
    ASSERT_TRUE(reminder->PopupReminder(list.get()));
    EXPECT_EQ(CSoundPlayer::CurrentFile(), sound);

    // A kind without a sound leaves the one playing alone.
    owned = GuiTest::MakeItem(ITEM_TODO, 0, QStringLiteral("Call"));
    owned->SetReminder(1, 0);
    CToDoItem* todo = owned.get();
    list->AddItem(std::move(owned), false);
    ASSERT_TRUE(todo->PopupReminder(list.get()));
    EXPECT_EQ(CSoundPlayer::CurrentFile(), sound);
    CSoundPlayer::Stop();
    // The sounds were changed in the shared preferences only; loading them from the settings again
    // undoes that for later tests.
    App().Preferences().Load(App().Settings());
}

// Counts the times each reminder window is brought to the front (a raise sends ZOrderChange).
class RaiseCounter : public QObject {
public:
    RaiseCounter() { qApp->installEventFilter(this); }
    ~RaiseCounter() override { qApp->removeEventFilter(this); }
    int Count() const { return m_count; }
    void Reset() { m_count = 0; }

protected:
    // Events are counted and passed on, never swallowed, so watching does not change how the
    // windows behave. The cast leaves out raises of other widgets.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange && qobject_cast<CReminderDlg*>(watched))
            ++m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_count = 0;
};

// The window comes to the front when it opens, and asks the window system to show it without
// activation, so that the keyboard stays with the window the person is typing in. (The
// offscreen platform of the tests activates every window it shows; the walk on a real display
// showed the keyboard staying where it was.)
TEST_F(ReminderDlgTest, TheWindowComesToTheFrontWithoutTakingTheKeyboard) {
    // Has to exist before the tick, because the raise to be counted happens while the window
    // opens.
    RaiseCounter raises;
    CToDoItem* item = Appointment("Dentist", CTimeInterval(0, 11, 0, 0), 15);
    Tick(At(10, 45));
    CReminderDlg* dlg = WindowOf(item);
    ASSERT_NE(dlg, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_GE(raises.Count(), 1) << "in front when it opens";
    EXPECT_TRUE(dlg->testAttribute(Qt::WA_ShowWithoutActivating));
    // The native window exists once the widget has been shown; Qt passes the attribute on to it as
    // the dynamic property read below.
    ASSERT_NE(dlg->windowHandle(), nullptr);
    EXPECT_TRUE(dlg->windowHandle()->property("_q_showWithoutActivating").toBool());
}

// The item editor (or a message) was open when the reminder came due; once that modal dialog
// closes, the reminder window comes to the front again. Other windows closing change nothing.
TEST_F(ReminderDlgTest, TheWindowComesBackToTheFrontWhenAModalDialogCloses) {
    CToDoItem* item = Appointment("Dentist", CTimeInterval(0, 11, 0, 0), 15);
    Tick(At(10, 45));
    CReminderDlg* dlg = WindowOf(item);
    ASSERT_NE(dlg, nullptr);
    QApplication::processEvents();
    // Created after the opening has settled, so that the opening raise is not counted and the
    // count starts from 0.
    RaiseCounter raises;

    QWidget plain;
    plain.show();
    QApplication::processEvents();
    plain.hide();
    QApplication::processEvents();
    EXPECT_EQ(raises.Count(), 0) << "a window that is not modal";

    QDialog modal;
    // Modality has to be set before the dialog is shown, since Qt applies it on showing.
    modal.setModal(true);
    modal.show();
    QApplication::processEvents();
    EXPECT_EQ(raises.Count(), 0);
    modal.accept();
    QApplication::processEvents();
    EXPECT_GE(raises.Count(), 1) << "the modal dialog closed";
    EXPECT_TRUE(dlg->isVisible());
}

// The number field shows the largest number its arrows reach whole (and three digits at least).
TEST_F(ReminderDlgTest, TheNumberFieldIsWideEnoughForItsLargestNumber) {
    const struct {
        const char* name;
        CTimeInterval duration;
        unsigned lead;
        int64_t maximum;
    } cases[] = {
        {"an hour before, 30 minutes long", CTimeInterval(0, 0, 30, 0), 60, 90},
        {"no duration", CTimeInterval(0), 60, 960},
        {"a minute before", CTimeInterval(0), 1, 960},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is set back from 16:00 by the lead, so the minutes left equal it: 60 left and
        // 30 of duration give the 90 of the first row.
        SetNow(At(16, 0) - CTimeInterval(0, 0, int(c.lead), 0));
        CToDoItem* item = Appointment("Meeting", CTimeInterval(0, 16, 0, 0), c.lead, c.duration);
        ASSERT_TRUE(item->PopupReminder(list.get()));
        CReminderDlg* dlg = WindowOf(item);
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->NumberBox()->Maximum(), c.maximum);
        QApplication::processEvents();
        QLineEdit* edit = dlg->NumberBox()->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // The rows stop at 960, so in each of them the larger value is 999 and three digits are
        // measured.
        const QString widest = QString::number(std::max<int64_t>(c.maximum, 999));
        // The text area less the line edit's own margins of two pixels each side.
        EXPECT_GE(edit->width() - 4, edit->fontMetrics().horizontalAdvance(widest))
            << "field " << edit->width() << " px";
        // Ends this row's reminder, so that its window is freed before the next row opens one.
        item->AcknowledgeReminder(false);
        DeleteClosed();
    }
}

} // namespace
