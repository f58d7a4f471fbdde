/*
 * Runs the commands on list items (new, edit, delete, done, calendar, font) against a list, with
 * the dialogs replaced by a scripted ui. A test sets the clock, fills the list, lays out the
 * answers in ui.editor, ui.answers, ui.calendarChoice or ui.fontChoice, and then runs the command,
 * either through RunCommand or by calling its function. What happened is read from the list's
 * items, its current item and day, the saves counted by its view, the messages shown and the log.
 * The answers have to be in place before the command runs, because the dialogs reply from them at
 * once.
 */
#include "schedtest.h"

#include "schedule/itemcommands.h"
#include "schedule/scheduler.h"

#include <set>

namespace {

using namespace schedtest;

// The value is 0x20, which the log line of a new recurring item shows as "recurring 0020".
constexpr uint16_t kEveryDay = 1 << 5; // a daily rule word, every 1 day

// Asked in two situations: when an edit turns a recurring item into a single one, and as the
// second question when a recurring item is deleted.
const QString kDeleteAll =
    QStringLiteral("This was a recurring item. Delete all pending occurances?");
// Asked when an edited item is still recurring after the edit.
const QString kChangeAll =
    QStringLiteral("This is a recurring item. Change all pending occurances?");

// Adds two helpers to the scheduler fixture: a ready-made chain of occurrences, and an editor that
// confirms and remembers the values proposed to it.
class ItemCommandTest : public SchedulerTest {
protected:
    // A chain of ToDo Items on three days with one key, and an unrelated item.
    std::vector<CToDoItem*> Chain(CToDoDoc& list, const char* text = "water plants") {
        std::vector<CToDoItem*> chain;
        for (int day = 0; day < 3; ++day) {
            auto item = Item(ITEM_TODO, Noon(2026, 12, 18) + Days(day), CTimeInterval(0), text);
            item->m_fRecurring = 1;
            item->m_RecurringLayout = kEveryDay;
            // A fixed key, unlike the current time that an edited item receives, lets a test tell
            // the occurrences left in the chain from the edited ones.
            item->m_CreationDateTime = CTimeStamp(1790000000);
            item->m_wChainID = static_cast<uint16_t>(day + 1);
            chain.push_back(Add(list, std::move(item)));
        }
        return chain;
    }
    // The editor answers OK after `edit`, noting what it was shown.
    void EditorOk(std::function<void(CToDoItem&, bool&)> edit = {}) {
        // The proposal is noted before the edit changes the item. The function is captured by
        // copy, so a temporary lambda can be passed in; an empty one confirms the item as
        // proposed. Tests stand for Cancel by setting ui.editor to {} instead.
        ui.editor = [this, edit](CToDoItem& item, CToDoDoc&, bool& dateChanged) {
            shownTime = item.m_DueTime;
            shownDuration = item.m_Duration;
            shownDay = item.m_DueDate;
            if (edit)
                edit(item, dateChanged);
            return true;
        };
    }
    // No case expects -7, so a test that expects a time of 0 fails if the editor was never opened.
    CTimeInterval shownTime{-7}, shownDuration{-7};
    CTimeStamp shownDay;
};

TEST_F(ItemCommandTest, NewItemsProposeTheNextFullHourForTimedKinds) {
    const struct {
        const char* name;
        unsigned command;
        int hour, minute;
        CTimeInterval time, duration;
    } cases[] = {
        {"Appointment at 14:20", ItemCommand::NewAppointment, 14, 20, Hm(15, 0), Hm(1, 0)},
        {"Appointment at 23:40", ItemCommand::NewAppointment, 23, 40, Hm(24, 0), Hm(1, 0)},
        {"Application at 00:00", ItemCommand::NewApplication, 0, 0, Hm(1, 0), Hm(1, 0)},
        {"ToDo Item", ItemCommand::NewToDo, 14, 20, Hm(0, 0), Hm(0, 0)},
        {"Reminder", ItemCommand::NewReminder, 14, 20, Hm(0, 0), Hm(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CToDoDoc list;
        TestEnv::SetLocalNow(2026, 12, 18, c.hour, c.minute);
        ui.editor = {};
        EditorOk();
        ASSERT_TRUE(RunCommand(list, c.command));
        EXPECT_EQ(shownTime, c.time);
        EXPECT_EQ(shownDuration, c.duration);
    }
}

// A current item decides first, then the list's current day, then today. An overdue item counts
// for the day it is shown under, which is its own day plus its overdue days: -3 + 3 = 0, today.
TEST_F(ItemCommandTest, ANewItemIsProposedOnTheSelectedDay) {
    const struct {
        const char* name;
        int currentOffset; // the current item's day from today; no current item when 99
        int overdueDays;
        int currentDayOffset; // the list's current day; 0 stamp when 99
        int proposed;
    } cases[] = {
        {"an overdue item of three days ago, shown under today", -3, 3, 99, 0},
        {"an item of tomorrow", 1, 0, 99, 1},
        {"no current item: the current day", 99, 0, 7, 7},
        {"neither: today", 99, 0, 99, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CToDoDoc list;
        // A stamp of 0 means that the list has no current day.
        list.SetCurrentDay(c.currentDayOffset == 99 ? CTimeStamp(0)
                                                    : Today() + Days(c.currentDayOffset));
        if (c.currentOffset != 99) {
            CToDoItem* current = Add(list, Item(ITEM_TODO, Today() + Days(c.currentOffset),
                                                CTimeInterval(0), "current"));
            // The overdue days are set by hand here, because no day processing runs in this test
            // to count them.
            current->m_wOverdueDays = static_cast<uint16_t>(c.overdueDays);
            list.SetCurrentItem(current);
        }
        EditorOk();
        NewItem(list, ITEM_TODO);
        EXPECT_EQ(LocalDayKey(shownDay), LocalDayKey(Today() + Days(c.proposed)));
    }
}

// Confirming adds the item, makes it current, selects it in the view and saves the list once.
// Cancelling leaves only a log line behind.
TEST_F(ItemCommandTest, NewItemAddsWhatTheEditorConfirmsAndLogsTheLine) {
    CToDoDoc& list = OpenList();
    TestEnv::SetLocalNow(2026, 12, 18, 14, 20);
    EditorOk([](CToDoItem& item, bool&) { item.m_szDescription = QStringLiteral("Dentist"); });
    ASSERT_TRUE(RunCommand(list, ItemCommand::NewAppointment));
    ASSERT_EQ(Items(list).size(), 1u);
    CToDoItem* added = Items(list).front();
    EXPECT_EQ(added->m_szDescription, QStringLiteral("Dentist"));
    EXPECT_EQ(list.GetCurrentItem(), added);
    EXPECT_EQ(ViewOf(list).saves, 1);
    EXPECT_EQ(ViewOf(list).selected, added);
    EXPECT_TRUE(list.IsModified());
    // The log shows the due moment as a 32-bit number in eight upper-case hex digits, padded with
    // zeros, next to the creation time in decimal.
    const QString hex = QStringLiteral("%1")
                            .arg(uint32_t(added->GetDueMoment().GetTime()), 8, 16, QLatin1Char('0'))
                            .toUpper();
    EXPECT_EQ(LogLines(), QStringList{QStringLiteral("Adding new Appointment: (%1) (%2) Dentist")
                                          .arg(added->m_CreationDateTime.GetTime())
                                          .arg(hex)});

    // RunCommand returns true after a Cancel too: the result says that the command was handled,
    // not that something was added.
    ui.editor = {}; // Cancel
    ASSERT_TRUE(RunCommand(list, ItemCommand::NewReminder));
    EXPECT_EQ(Items(list).size(), 1u);
    EXPECT_EQ(LogLines().back(), QStringLiteral("Adding new Reminder: Aborted"));
    EXPECT_EQ(ViewOf(list).saves, 1);
}

// The creation time is also the key that holds a chain together. Two items with the same key would
// look like occurrences of one chain, so a new item needs a key that is still free, even when the
// clock has not moved on.
TEST_F(ItemCommandTest, ItemsMadeWithinOneSecondNeverShareAChainKey) {
    CToDoDoc& list = OpenList();
    const std::vector<CToDoItem*> chain = Chain(list);
    EditorOk([](CToDoItem& item, bool&) { item.m_szDescription = QStringLiteral("new"); });
    // The clock stands still: every new item would be made at the same second.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(RunCommand(list, ItemCommand::NewToDo));
    // A set drops duplicates, so three new items give three entries only if their keys all differ.
    std::set<int32_t> keys;
    for (CToDoItem* item : Items(list))
        if (item->m_szDescription == QStringLiteral("new"))
            keys.insert(item->m_CreationDateTime.GetTime());
    EXPECT_EQ(keys.size(), 3u);
    EXPECT_FALSE(keys.count(chain.front()->m_CreationDateTime.GetTime()));
}

TEST_F(ItemCommandTest, TheEditorOfAReadOnlyListWarnsOnce) {
    // The constructor sets the flag, so the list is read-only before the first command runs.
    class ReadOnlyList : public CToDoDoc {
    public:
        ReadOnlyList() { m_fReadOnly = true; }
    } list;
    const QString warning = QStringLiteral("File is marked read-only, or is in use by another "
                                           "process or user. Changes will not be saved.");
    EditorOk();
    NewItem(list, ITEM_TODO);
    list.SetCurrentItem(Items(list).front());
    EditCurrentItem(list);
    // The new item and the edit both open the editor, but the warning comes only with the first of
    // them.
    EXPECT_EQ(ui.CountMessages(warning), 1);
    EXPECT_EQ(ui.edited.size(), 2u) << "editing goes on";
}

// Both ends of the range count: daily from 20 to 23 December gives four items. The item that was
// shown in the editor serves only as their pattern.
TEST_F(ItemCommandTest, ANewRecurringItemIsExpandedAndItsTemplateDropped) {
    CToDoDoc list;
    EditorOk([](CToDoItem& item, bool&) {
        item.m_szDescription = QStringLiteral("stretch");
        item.m_fRecurring = 1;
        item.m_RecurringLayout = kEveryDay;
        item.m_StartRecurringDate = Noon(2026, 12, 20);
        item.m_EndRecurringDate = Noon(2026, 12, 23);
    });
    ASSERT_TRUE(RunCommand(list, ItemCommand::NewToDo));
    const std::vector<CToDoItem*> items = Items(list);
    ASSERT_EQ(items.size(), 4u);
    // Only addresses are compared. The template is not looked into, as it may no longer exist.
    for (const CToDoItem* item : items)
        EXPECT_NE(item, ui.edited.front()) << "the template is not kept";
    EXPECT_TRUE(LogLines().front().contains(QStringLiteral(" stretch (recurring 0020)")))
        << qPrintable(LogLines().front());
}

TEST_F(ItemCommandTest, EditingReplacesTheCurrentItemByItsEditedCopy) {
    CToDoDoc& list = OpenList();
    CToDoItem* original =
        Add(list, Reminded(ITEM_APPOINTMENT, Noon(2026, 12, 18), Hm(10, 5), 10, "standup"));
    list.SetCurrentItem(original);
    // The minute tick opens the reminder window of the item, so that the edit below has a window
    // to close.
    ProcessTick(ID_TICK_NEWMINUTE);
    ASSERT_NE(original->m_pReminderWnd, nullptr);

    // After a Cancel the list still holds the very same object, not an equal copy.
    ui.editor = {}; // Cancel: nothing changes
    EditCurrentItem(list);
    EXPECT_EQ(Items(list), std::vector<CToDoItem*>{original});

    EditorOk([](CToDoItem& item, bool& dateChanged) {
        item.m_szDescription = QStringLiteral("standup moved");
        item.m_DueDate = Noon(2026, 12, 21);
        // Tells the command that the day was changed; afterwards the list's current day is the
        // item's new day.
        dateChanged = true;
    });
    EditCurrentItem(list);
    // The items are fetched again because the edit put a copy in place of the original, whose
    // pointer must not be followed any more.
    const std::vector<CToDoItem*> items = Items(list);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->m_szDescription, QStringLiteral("standup moved"));
    EXPECT_EQ(list.GetCurrentItem(), items[0]);
    EXPECT_EQ(list.GetCurrentDay(), Noon(2026, 12, 21));
    // The comparison with Now() can be exact because the test clock stands still.
    EXPECT_EQ(items[0]->m_CreationDateTime, CTimeStamp::Now()) << "an identity of the moment";
    EXPECT_EQ(ui.destroyed, 1) << "the replaced item's window closed";
    EXPECT_EQ(App().m_nReminderWindows, 0u);
    EXPECT_TRUE(list.IsModified());
    EXPECT_GT(ViewOf(list).saves, 0) << "the minute processing saves it";
}

// A ToDo Item that is undated and shown under another day than today is carried on as a copy
// by the day processing of its own addition.
TEST_F(ItemCommandTest, EditingAnUndatedItemToAnotherDayKeepsTheCarriedCopyCurrent) {
    // The edit dates the item 24 December, yet the one item left is dated today. The copy made
    // along the way has replaced the edited item, and the current item has to follow it, or it
    // would point at an item that is gone.
    CToDoDoc& list = OpenList();
    auto owned = Item(ITEM_TODO, Noon(2026, 12, 18), CTimeInterval(0), "someday");
    owned->SetUndated(1);
    list.SetCurrentItem(Add(list, std::move(owned)));
    EditorOk([](CToDoItem& item, bool& dateChanged) {
        item.m_DueDate = Noon(2026, 12, 24);
        dateChanged = true;
    });
    EditCurrentItem(list);
    const std::vector<CToDoItem*> items = Items(list);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(SameDay(items[0]->GetNoonDate(), Today()));
    EXPECT_EQ(list.GetCurrentItem(), items[0]);
}

// The state of the recurring flag after the edit picks the question, and the answer decides what
// becomes of the other two occurrences. With No, the edited item leaves the chain as a single item
// even if its flag was still set. With Yes, the others go; a still recurring item is then expanded
// into a new chain.
TEST_F(ItemCommandTest, EditingARecurringItem) {
    const struct {
        const char* name;
        bool staysRecurring;
        int answer;
        const QString* question;
        int othersLeft;       // of the two other occurrences
        bool editedRecurring; // the edited item (or its occurrences) recurring afterwards
    } cases[] = {
        {"into a single item, Yes: the rest of the chain goes", false, IDYES, &kDeleteAll, 0,
         false},
        {"into a single item, No: the chain stays, the item leaves it", false, IDNO, &kDeleteAll, 2,
         false},
        {"still recurring, No: this occurrence alone becomes single", true, IDNO, &kChangeAll, 2,
         false},
        {"still recurring, Yes: the chain is made anew", true, IDYES, &kChangeAll, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CToDoDoc list;
        const std::vector<CToDoItem*> chain = Chain(list);
        CToDoItem* unrelated =
            Add(list, Item(ITEM_TODO, Noon(2026, 12, 19), CTimeInterval(0), "unrelated"));
        // The middle occurrence is edited, so the chain has one before it and one after it.
        list.SetCurrentItem(chain[1]);
        ui.messages.clear();
        ui.answers = {c.answer};
        EditorOk([&c](CToDoItem& item, bool&) {
            item.m_szDescription = QStringLiteral("edited");
            item.m_fRecurring = c.staysRecurring;
            // Two days, 28 and 29 December, so the chain made anew has two occurrences. In the
            // other cases the range has no effect and one edited item is found.
            item.m_StartRecurringDate = Noon(2026, 12, 28);
            item.m_EndRecurringDate = Noon(2026, 12, 29);
        });
        EditCurrentItem(list);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, *c.question);
        int others = 0, edited = 0;
        // Occurrences the edit did not touch are known by their old description, and they must
        // also have kept the old key.
        for (const CToDoItem* item : Items(list)) {
            if (item->m_szDescription == QStringLiteral("water plants")) {
                ++others;
                EXPECT_EQ(item->m_CreationDateTime, CTimeStamp(1790000000));
            } else if (item->m_szDescription == QStringLiteral("edited")) {
                ++edited;
                EXPECT_EQ(bool(item->m_fRecurring), c.editedRecurring);
                EXPECT_EQ(item->m_CreationDateTime, CTimeStamp::Now());
            }
        }
        EXPECT_EQ(others, c.othersLeft);
        EXPECT_EQ(edited, c.editedRecurring ? 2 : 1);
        // The same object has to be found, so an item outside the chain is neither removed nor
        // replaced.
        EXPECT_EQ(Find(list, QStringLiteral("unrelated")), unrelated);
    }
}

// The first question is whether to delete at all, and No ends the command there. For a recurring
// item the second asks about the rest of the chain. Without the prompt neither is asked, and only
// the current occurrence goes.
TEST_F(ItemCommandTest, DeletingAsksOnceOrForARecurringItemTwice) {
    const struct {
        const char* name;
        bool recurring;
        bool prompt;
        // Used up in order, one for each question.
        std::deque<int> answers;
        int questions;
        int left; // of the chain (or the single item)
        // Null means that nothing is deleted, so neither a log line nor a save is expected. An
        // empty text means a log line without an ending, as for a single item.
        const char* logEnd;
    } cases[] = {
        {"single, Yes", false, true, {IDYES}, 1, 0, ""},
        {"single, No", false, true, {IDNO}, 1, 1, nullptr},
        {"recurring, Yes and No: only this occurrence",
         true,
         true,
         {IDYES, IDNO},
         2,
         2,
         " but not recurring"},
        {"recurring, Yes and Yes: the whole chain",
         true,
         true,
         {IDYES, IDYES},
         2,
         0,
         " and all recurring"},
        {"recurring, No", true, true, {IDNO}, 1, 3, nullptr},
        {"recurring without prompt (a drag): this one alone",
         true,
         false,
         {},
         0,
         2,
         " but not recurring"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened anew for each case, so the log holds only what this case wrote; the cases that
        // delete nothing expect it to be empty.
        ASSERT_TRUE(App().Log().Open(logPath, false));
        CToDoDoc& list = OpenList();
        std::vector<CToDoItem*> targets;
        if (c.recurring)
            targets = Chain(list);
        else
            targets.push_back(
                Add(list, Item(ITEM_TODO, Noon(2026, 12, 19), CTimeInterval(0), "water plants")));
        CToDoItem* keep = Add(list, Item(ITEM_TODO, Noon(2026, 12, 19), CTimeInterval(0), "keep"));
        CToDoItem* victim = targets.size() > 1 ? targets[1] : targets[0];
        list.SetCurrentItem(victim);
        // Built before the command runs, since the item cannot be read once it has been deleted.
        const QString identity = QStringLiteral("DeleteSelectedItem - (%1) water plants")
                                     .arg(victim->m_CreationDateTime.GetTime());
        ui.messages.clear();
        ui.answers = c.answers;
        DeleteSelectedItem(list, nullptr, c.prompt, true);
        ASSERT_EQ(int(ui.messages.size()), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(ui.messages[0].text,
                      QStringLiteral("Permanently delete the item:\nwater plants?"));
        }
        if (c.questions > 1) {
            EXPECT_EQ(ui.messages[1].text, kDeleteAll);
        }
        for (const auto& m : ui.messages)
            EXPECT_TRUE(IsQuestionStyle(m.style));
        int left = 0;
        // The comparison adds 1 for each match. The item "keep" has another description and is
        // checked by itself below.
        for (const CToDoItem* item : Items(list))
            left += item->m_szDescription == QStringLiteral("water plants");
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(Find(list, QStringLiteral("keep")), keep);
        const QStringList log = LogLines();
        if (c.logEnd) {
            EXPECT_EQ(log.value(0), identity + QString::fromUtf8(c.logEnd));
        } else {
            EXPECT_TRUE(log.isEmpty());
        }
        EXPECT_EQ(ViewOf(list).saves, c.logEnd ? 1 : 0);
        if (c.logEnd) {
            // Compares the address only; the deleted item is not read.
            EXPECT_NE(list.GetCurrentItem(), victim);
        }
    }
}

TEST_F(ItemCommandTest, DoneTogglesTheFlagAndTheDoneDateOnly) {
    const struct {
        const char* name;
        uint16_t kind;
        bool doneDateSet;
    } cases[] = {{"ToDo Item", ITEM_TODO, true}, {"Appointment", ITEM_APPOINTMENT, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(App().Log().Open(logPath, false));
        CToDoDoc& list = OpenList();
        CToDoItem* item = Add(list, Reminded(c.kind, Noon(2026, 12, 18), Hm(11, 0), 10, "task"));
        item->m_DoneDate = Noon(2026, 1, 1);
        list.SetCurrentItem(item);
        EXPECT_TRUE(QueryCommand(list, ItemCommand::Done).enabled);
        EXPECT_FALSE(QueryCommand(list, ItemCommand::Done).checked);
        ASSERT_TRUE(RunCommand(list, ItemCommand::Done));
        EXPECT_TRUE(item->IsDone());
        EXPECT_EQ(item->m_DoneDate, c.doneDateSet ? Today() : CTimeStamp(0));
        EXPECT_EQ(item->m_fRemind, 1) << "the reminder stays";
        EXPECT_TRUE(QueryCommand(list, ItemCommand::Done).checked);
        ASSERT_TRUE(RunCommand(list, ItemCommand::Done));
        EXPECT_FALSE(item->IsDone());
        EXPECT_EQ(item->m_DoneDate, CTimeStamp(0));
        // Setting and clearing the flag log the same text, so the line is expected twice.
        const QString line = Line("Marking Item Done - (%1) %2", *item);
        EXPECT_EQ(LogLines(), (QStringList{line, line}));
        EXPECT_EQ(ViewOf(list).saves, 2);
    }
}

// Edit and Delete need a current item that is not a placeholder. Done also needs one of a kind
// that can be done, which leaves out Applications and Reminders.
TEST_F(ItemCommandTest, EnableAndCheckRules) {
    CToDoDoc list;
    CToDoItem* todo = Add(list, Item(ITEM_TODO, Noon(2026, 12, 22), CTimeInterval(0), "todo"));
    CToDoItem* appointment =
        Add(list, Item(ITEM_APPOINTMENT, Noon(2026, 12, 23), Hm(9, 0), "appointment"));
    CToDoItem* application =
        Add(list, Item(ITEM_APPLICATION, Noon(2026, 12, 23), Hm(9, 0), "application"));
    CToDoItem* reminder =
        Add(list, Item(ITEM_REMINDER, Noon(2026, 12, 24), CTimeInterval(0), "reminder"));
    CToDoItem* placeholder = Add(list, Item(ITEM_PSEUDO, Noon(2026, 12, 25), CTimeInterval(0), ""));
    const struct {
        const char* name;
        CToDoItem* current;
        bool edit, done, del;
    } cases[] = {
        {"no current item", nullptr, false, false, false},
        {"ToDo Item", todo, true, true, true},
        {"Appointment", appointment, true, true, true},
        {"Application", application, true, false, true},
        {"Reminder", reminder, true, false, true},
        {"placeholder", placeholder, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list.SetCurrentItem(c.current);
        EXPECT_EQ(QueryCommand(list, ItemCommand::Edit).enabled, c.edit);
        EXPECT_EQ(QueryCommand(list, ItemCommand::Done).enabled, c.done);
        EXPECT_EQ(QueryCommand(list, ItemCommand::Delete).enabled, c.del);
        // These do not depend on the current item and are enabled even when there is none.
        for (unsigned always :
             {ItemCommand::NewToDo, ItemCommand::NewAppointment, ItemCommand::NewApplication,
              ItemCommand::NewReminder, ItemCommand::Calendar, ItemCommand::Font,
              ItemCommand::ExpandCollapse})
            EXPECT_TRUE(QueryCommand(list, always).enabled) << always;
    }
    EXPECT_TRUE(QueryCommand(list, ItemCommand::PurgeNow).enabled);
    // An id that is not an item command comes back as not handled, which differs from a known
    // command that is disabled.
    EXPECT_FALSE(QueryCommand(list, 57603).handled);

    // Asking for Delete moves the current day to the current item's day.
    list.SetCurrentItem(todo);
    list.SetCurrentDay(Noon(2026, 12, 1));
    // Done is asked first to show that this query leaves the current day alone; only the one for
    // Delete moves it.
    QueryCommand(list, ItemCommand::Done);
    EXPECT_EQ(list.GetCurrentDay(), Noon(2026, 12, 1));
    QueryCommand(list, ItemCommand::Delete);
    EXPECT_EQ(list.GetCurrentDay(), Noon(2026, 12, 22));

    // Disabled commands do nothing when run anyway.
    list.SetCurrentItem(application);
    // The result is true although nothing is done, since the command was still recognised.
    ASSERT_TRUE(RunCommand(list, ItemCommand::Done));
    EXPECT_FALSE(application->IsDone());
}

// A day outside the range widens it on that side by one day more than needed: 30 December moves
// the end to the 31st, and the 10th moves the start to the 9th. The opposite end stays. Choosing
// today runs the day processing, which the view's expands count shows.
TEST_F(ItemCommandTest, TheCalendarMovesTheCurrentDayAndTheRange) {
    const CTimeStamp today = Noon(2026, 12, 18); // the default range: 18 to 24 December
    const struct {
        const char* name;
        // Empty stands for Cancel. The current day is still 22 December afterwards, the day of the
        // current item, and no window is restored.
        std::optional<CTimeStamp> chosen;
        CTimeStamp from, to, currentDay;
        int dayProcessing;
    } cases[] = {
        {"today: the day processing", today, today, Noon(2026, 12, 24), today, 1},
        {"inside the range", Noon(2026, 12, 20), today, Noon(2026, 12, 24), Noon(2026, 12, 20), 0},
        {"after the range: its end moves to the day after", Noon(2026, 12, 30), today,
         Noon(2026, 12, 31), Noon(2026, 12, 30), 0},
        {"before the range: its start moves to the day before", Noon(2026, 12, 10),
         Noon(2026, 12, 9), Noon(2026, 12, 24), Noon(2026, 12, 10), 0},
        {"Cancel", std::nullopt, today, Noon(2026, 12, 24), Noon(2026, 12, 22), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CToDoDoc& list = OpenList();
        CToDoItem* item = Add(list, Item(ITEM_TODO, Noon(2026, 12, 22), CTimeInterval(0), "item"));
        list.SetCurrentItem(item);
        ui.calendarChoice = c.chosen;
        // The ui is shared by all cases, so its records are cleared here, while the list is opened
        // anew for each case.
        ui.calendarStarts.clear();
        ui.restored = 0;
        OnCalendar(list);
        EXPECT_EQ(ui.calendarStarts, std::vector<CTimeStamp>{Noon(2026, 12, 22)})
            << "it starts on the current item's day";
        EXPECT_EQ(list.DefaultFilter().m_FromDate, c.from);
        EXPECT_EQ(list.DefaultFilter().m_ToDate, c.to);
        EXPECT_EQ(list.GetCurrentDay(), c.currentDay);
        EXPECT_EQ(ViewOf(list).expands, c.dayProcessing);
        EXPECT_EQ(ui.restored, c.chosen ? 1 : 0);
    }
}

TEST_F(ItemCommandTest, FromTheTrayTheCalendarStartsOnToday) {
    CToDoDoc list;
    list.SetCurrentItem(Add(list, Item(ITEM_TODO, Noon(2026, 12, 22), CTimeInterval(0), "item")));
    // The same current item of 22 December would set the starting day if the window were open;
    // minimized, it is passed over.
    ui.minimized = true;
    OnCalendar(list);
    EXPECT_EQ(ui.calendarStarts, std::vector<CTimeStamp>{Today()});
}

TEST_F(ItemCommandTest, TheFontCommandReplacesTheFontOnOkAndSavesEitherWay) {
    CToDoDoc& list = OpenList();
    const CListFont before = list.GetFont();
    // No font is chosen yet, so the dialog counts as cancelled: the list keeps its font and the
    // view is not given one, but the list is saved all the same.
    ASSERT_TRUE(RunCommand(list, ItemCommand::Font));
    EXPECT_EQ(list.GetFont(), before);
    EXPECT_TRUE(ViewOf(list).fonts.empty());
    EXPECT_EQ(ViewOf(list).saves, 1);

    CListFont chosen;
    chosen.SetFaceName(QStringLiteral("DejaVu Serif"));
    chosen.height = -20;
    ui.fontChoice = chosen;
    // With a font chosen, the list and the view both receive it, and the second save brings the
    // count to 2.
    ASSERT_TRUE(RunCommand(list, ItemCommand::Font));
    EXPECT_EQ(list.GetFont(), chosen);
    EXPECT_EQ(ViewOf(list).fonts, std::vector<CListFont>{chosen});
    EXPECT_EQ(ViewOf(list).saves, 2);
    EXPECT_EQ(ui.fontDialogs, 2);
}

} // namespace
