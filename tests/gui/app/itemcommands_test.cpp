// The item commands in the main window: their states as the list's rules give them for the
// active list, Done and the tree, the clipboard between two lists, and the purge and font
// dialogs behind their menu entries.
#include "guitestsupport.h"
#include "testenv.h"

#include "app/commands.h"
#include "app/mainframe.h"
#include "app/widgetuserinterface.h"
#include "document/itemclipboard.h"
#include "document/itempayload.h"
#include "document/listfont.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "view/purgedlg.h"
#include "view/todochildframe.h"
#include "view/todoview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace {

using GuiTest::DialogDriver;
using GuiTest::MakeItem;
using GuiTest::WaitFor;

// Fixture with a real main frame but the recording user interface: messages are collected in
// TestEnv::UI() and answered from its queue. Tests that need the widget interface put one of their
// own in its place.
class ItemCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
        TestEnv::WriteSettings("");
        TestEnv::UI().messages.clear();
        TestEnv::UI().answers.clear();
        // The clipboard is shared by the whole process. An item left there by an earlier test
        // would enable Paste where these tests expect it to be off.
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(frame.Create());
        frame.show();
    }
    void TearDown() override {
        frame.close();
        TestEnv::App().SetUserInterface(&TestEnv::UI());
        // These flags belong to the application object and would otherwise carry over into the
        // next test.
        TestEnv::App().m_bOpenReadOnly = false;
        TestEnv::App().m_bRecordOpenLists = false;
    }

    // A list file holding `items`, opened in a window of the main window.
    CToDoChildFrame* Open(const QString& name, std::vector<std::unique_ptr<CToDoItem>> items) {
        // Takes over the items, writes them to a new file through a document of its own, and opens
        // that file in the frame. The window then holds items read from the file, so a pointer to
        // an item passed in must not be used afterwards.
        const QString path = TestEnv::TempDir() + u'/' + name;
        QFile::remove(path);
        {
            CToDoDoc list;
            for (auto& item : items)
                list.AddItem(std::move(item), false);
            EXPECT_TRUE(list.DoSave(path));
        }
        return frame.OpenDocumentFile(path);
    }
    // Takes ownership of the raw pointers. The elements of an initializer_list are const, so
    // unique_ptrs could not be moved out of one; callers release() their items and they are
    // wrapped again here.
    static std::vector<std::unique_ptr<CToDoItem>> Items(std::initializer_list<CToDoItem*> raw) {
        std::vector<std::unique_ptr<CToDoItem>> out;
        for (CToDoItem* item : raw)
            out.emplace_back(item);
        return out;
    }
    // The tree node of the item described `text` (carried or under its own day).
    static QModelIndex NodeOf(CToDoView* view, const QString& text) {
        const CDateTreeModel& model = *view->Model();
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex day = model.DateIndex(row);
            for (int r = 0; r < model.rowCount(day); ++r) {
                const QModelIndex node = model.index(r, 0, day);
                const CToDoItem* item = model.NodeItem(node);
                // The first match in tree order wins, so a test that looks an item up gives it a
                // text no other item in that list has.
                if (item && item->m_szDescription == text)
                    return node;
            }
        }
        // An invalid index means the item is not in the tree. Select() fails on it, and other
        // tests use it to show that an item is gone.
        return {};
    }
    static void Select(CToDoView* view, const QModelIndex& node) {
        ASSERT_TRUE(node.isValid());
        // The document's current item follows the view's current index, and the item commands act
        // on that item. This must therefore come before such a command is triggered.
        view->setCurrentIndex(node);
    }
    // Counts in the document and not in the tree, so that together with NodeOf() a test can see
    // whether the two agree.
    static int CountNamed(const CToDoDoc& list, const QString& text) {
        int n = 0;
        for (int i = 0; i < list.GetCount(); ++i)
            n += list.GetItem(i)->m_szDescription == text ? 1 : 0;
        return n;
    }
    bool Enabled(int id) const { return frame.Command(id)->isEnabled(); }

    CMainFrame frame;
};

TEST_F(ItemCommandsTest, DoneFromTheMenuTogglesTheCurrentItemAndTheTreeShowsIt) {
    CToDoChildFrame* child =
        Open(QStringLiteral("done.td2"),
             Items({MakeItem(ITEM_TODO, 0, QStringLiteral("Call the garage")).release()}));
    ASSERT_NE(child, nullptr);
    CToDoView* view = child->View();
    Select(view, NodeOf(view, QStringLiteral("Call the garage")));
    // The pointer is kept over both Done commands because they change the item in place and do not
    // replace it.
    CToDoItem* item = child->Document()->GetCurrentItem();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(Enabled(ID_DONE));
    EXPECT_FALSE(frame.Command(ID_DONE)->isChecked());

    frame.Command(ID_DONE)->trigger();
    EXPECT_TRUE(item->IsDone());
    EXPECT_EQ(item->m_DoneDate, Today());
    // The node is looked up again after each command, because a model index should not be kept
    // across a change of the model.
    const QModelIndex node = NodeOf(view, QStringLiteral("Call the garage"));
    EXPECT_EQ(view->Model()->data(node, CDateTreeModel::StateRole).toInt(), 1); // the Done mark
    EXPECT_TRUE(frame.Command(ID_DONE)->isChecked());
    // The posted Save writes the change.
    EXPECT_TRUE(WaitFor([&] { return !child->Document()->IsModified(); }));

    frame.Command(ID_DONE)->trigger();
    EXPECT_FALSE(item->IsDone());
    // Only the Done mark is ruled out, since an item that is not done may be shown in some other
    // state.
    EXPECT_NE(view->Model()
                  ->data(NodeOf(view, QStringLiteral("Call the garage")), CDateTreeModel::StateRole)
                  .toInt(),
              1);
    EXPECT_FALSE(frame.Command(ID_DONE)->isChecked());
}

TEST_F(ItemCommandsTest, StatesFollowTheRulesOfTheActiveList) {
    CToDoChildFrame* writable =
        Open(QStringLiteral("rules.td2"),
             Items({MakeItem(ITEM_REMINDER, 0, QStringLiteral("Birthday")).release()}));
    ASSERT_NE(writable, nullptr);
    CToDoView* view = writable->View();

    // A day selected: no current item.
    Select(view, view->Model()->DateIndex(0));
    ASSERT_FALSE(writable->Document()->HasCurrentItem());
    // Paste is off for a different reason from the others: it depends on the clipboard, which
    // SetUp() emptied. The next loop holds commands that act on the list and need no item.
    for (int id : {ID_DONE, ID_DELETE, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {ID_CALENDAR, ID_VIEW_FONT, ID_PURGE_NOW, ID_FILTERED_LIST, ID_FILE_SAVE})
        EXPECT_TRUE(Enabled(id)) << id;
    // New items can be added on a day; Edit needs an item.
    EXPECT_FALSE(Enabled(ID_EDIT_ITEM));
    for (int id : {ID_NEW_TODO, ID_NEW_APPOINTMENT, ID_NEW_APPLICATION, ID_NEW_REMINDER})
        EXPECT_TRUE(Enabled(id)) << id;

    // A Reminder cannot be Done, but it can be deleted and copied.
    Select(view, NodeOf(view, QStringLiteral("Birthday")));
    EXPECT_TRUE(Enabled(ID_EDIT_ITEM));
    EXPECT_FALSE(Enabled(ID_DONE));
    EXPECT_TRUE(Enabled(ID_DELETE));
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    EXPECT_TRUE(Enabled(ID_EDIT_CUT));

    // A read-only list in front: no Purge now; back to the writable one: Purge now again.
    const QString roPath = TestEnv::TempDir() + QStringLiteral("/readonly.td2");
    QFile::remove(roPath);
    {
        // An empty list will do, as only the way it is opened makes it read-only. It is written
        // first, while the flag is still off.
        CToDoDoc list;
        ASSERT_TRUE(list.DoSave(roPath));
    }
    // The flag applies to lists opened while it is set, so it is on for this one call only.
    TestEnv::App().m_bOpenReadOnly = true;
    CToDoChildFrame* readOnly = frame.OpenDocumentFile(roPath);
    TestEnv::App().m_bOpenReadOnly = false;
    ASSERT_NE(readOnly, nullptr);
    ASSERT_TRUE(readOnly->Document()->IsReadOnly());
    // Opening a list brings it to the front, and the command states belong to the list in front.
    // Without this the Purge check below could be looking at the writable one.
    ASSERT_EQ(frame.ActiveFrame(), readOnly);
    EXPECT_FALSE(Enabled(ID_PURGE_NOW));
    // The states must follow the switch at once, as nothing runs the event loop before the check.
    frame.MdiArea()->setActiveSubWindow(writable);
    EXPECT_TRUE(Enabled(ID_PURGE_NOW));

    // Filtered List shows the list's state.
    frame.Command(ID_FILTERED_LIST)->trigger();
    EXPECT_TRUE(writable->Document()->IsFiltered());
    EXPECT_TRUE(frame.Command(ID_FILTERED_LIST)->isChecked());
    // The caption in the form Qt shows as " [*]" (a bare "[*]" is its modified-mark place).
    EXPECT_TRUE(writable->windowTitle().endsWith(QStringLiteral(" [*][*]")));
    frame.Command(ID_FILTERED_LIST)->trigger();
    EXPECT_FALSE(writable->Document()->IsFiltered());
    EXPECT_FALSE(frame.Command(ID_FILTERED_LIST)->isChecked());
}

TEST_F(ItemCommandsTest, CopyThenPasteIntoAnotherListAndCutWithoutAsking) {
    auto dentist = MakeItem(ITEM_APPOINTMENT, 2, QStringLiteral("Dentist"));
    dentist->m_DueTime = CTimeInterval(0, 9, 5, 0);
    // Read while dentist still owns the item, because release() on the next line leaves it null.
    // The item is due two days after the fixed date, on 20 December.
    const CTimeStamp day = dentist->m_DueDate;
    CToDoChildFrame* source = Open(QStringLiteral("source.td2"), Items({dentist.release()}));
    CToDoChildFrame* target = Open(QStringLiteral("target.td2"), {});
    ASSERT_TRUE(source && target);

    frame.MdiArea()->setActiveSubWindow(source);
    source->View()->ExpandAll();
    Select(source->View(), NodeOf(source->View(), QStringLiteral("Dentist")));
    ASSERT_TRUE(Enabled(ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
    frame.Command(ID_EDIT_COPY)->trigger();

    // The private form and the text form without its zero byte.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("application/x-kalvory-item")));
    const QByteArray text = ItemPlainText(*source->Document()->GetCurrentItem());
    ASSERT_TRUE(text.endsWith('\0'));
    EXPECT_EQ(data->text(), QString::fromUtf8(text.chopped(1)));
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));

    frame.MdiArea()->setActiveSubWindow(target);
    // Paste goes to the active list, so a failed switch would put the item back into its source.
    // This is ruled out first.
    ASSERT_EQ(frame.ActiveDocument(), target->Document());
    frame.Command(ID_EDIT_PASTE)->trigger();
    CToDoDoc& pasted = *target->Document();
    ASSERT_EQ(CountNamed(pasted, QStringLiteral("Dentist")), 1);
    // Another list keeps the item's day; the tree shows it.
    const QModelIndex node = NodeOf(target->View(), QStringLiteral("Dentist"));
    ASSERT_TRUE(node.isValid());
    // The item's own day and the date row above it are checked separately, because an item with
    // the right day could still sit under the wrong row.
    EXPECT_EQ(target->View()->NodeItem(node)->GetNoonDate(), day);
    EXPECT_EQ(target->View()->NodeDate(node.parent()), day);

    // Cut takes the item away without a question; the clipboard still holds it.
    frame.MdiArea()->setActiveSubWindow(source);
    Select(source->View(), NodeOf(source->View(), QStringLiteral("Dentist")));
    frame.Command(ID_EDIT_CUT)->trigger();
    EXPECT_TRUE(TestEnv::UI().messages.empty());
    // The item must leave both the document and the tree, so each is checked.
    EXPECT_EQ(CountNamed(*source->Document(), QStringLiteral("Dentist")), 0);
    EXPECT_FALSE(NodeOf(source->View(), QStringLiteral("Dentist")).isValid());
    EXPECT_TRUE(ItemClipboard::OffersItem());

    frame.MdiArea()->setActiveSubWindow(target);
    // The original no longer exists, so this paste works only if the clipboard holds a copy of its
    // own. It adds a second item and does not replace the first, hence 2.
    frame.Command(ID_EDIT_PASTE)->trigger();
    EXPECT_EQ(CountNamed(pasted, QStringLiteral("Dentist")), 2);
}

TEST_F(ItemCommandsTest, DeleteAsksAndNoKeepsTheItem) {
    CToDoChildFrame* child =
        Open(QStringLiteral("delete.td2"),
             Items({MakeItem(ITEM_TODO, 0, QStringLiteral("Tidy up")).release()}));
    ASSERT_NE(child, nullptr);
    Select(child->View(), NodeOf(child->View(), QStringLiteral("Tidy up")));
    frame.Command(ID_DELETE)->trigger(); // the recording interface answers No
    ASSERT_EQ(TestEnv::UI().messages.size(), 1u);
    EXPECT_EQ(TestEnv::UI().messages[0].text,
              QStringLiteral("Permanently delete the item:\nTidy up?"));
    EXPECT_EQ(CountNamed(*child->Document(), QStringLiteral("Tidy up")), 1);

    // A queued answer is used before the default No, so the same command on the same item now goes
    // through.
    TestEnv::UI().answers.push_back(IDYES);
    frame.Command(ID_DELETE)->trigger();
    EXPECT_EQ(CountNamed(*child->Document(), QStringLiteral("Tidy up")), 0);
    EXPECT_FALSE(NodeOf(child->View(), QStringLiteral("Tidy up")).isValid());
    // With the only item deleted no item is current, and Delete must switch itself off.
    EXPECT_FALSE(Enabled(ID_DELETE));
}

TEST_F(ItemCommandsTest, PurgeNowShowsTheCountAndRemovesOldDoneItems) {
    // Purging needs an item to be both done and older than the limit. Against 60 days, the first
    // is done and 90 days old and goes; the second is done but only 10 days old; the third is 90
    // days old but still open. That makes the count 1.
    auto oldDone = MakeItem(ITEM_APPOINTMENT, -90, QStringLiteral("Old meeting"));
    oldDone->m_Status = STATUS_DONE;
    auto recentDone = MakeItem(ITEM_APPOINTMENT, -10, QStringLiteral("Recent meeting"));
    recentDone->m_Status = STATUS_DONE;
    auto oldOpen = MakeItem(ITEM_TODO, -90, QStringLiteral("Old task"));
    CToDoChildFrame* child =
        Open(QStringLiteral("purge.td2"),
             Items({oldDone.release(), recentDone.release(), oldOpen.release()}));
    ASSERT_NE(child, nullptr);

    CWidgetUserInterface ui;
    ui.SetMainFrame(&frame);
    // The command opens its dialog through the application's user interface, so the widget one
    // must be in place before the trigger.
    TestEnv::App().SetUserInterface(&ui);
    QString countText, caption;
    DialogDriver<CPurgeDlg> driver([&](CPurgeDlg& dlg) {
        // The texts are copied out while the dialog is open, since it may be gone once the command
        // has returned.
        countText = dlg.CountLabel()->text();
        caption = dlg.windowTitle();
        dlg.PurgeButton()->click();
    });
    frame.Command(ID_PURGE_NOW)->trigger();
    // Put back before the first ASSERT: a failing one returns at once, and the application would
    // be left with a pointer to the local ui.
    TestEnv::App().SetUserInterface(&TestEnv::UI());
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(countText, QStringLiteral("1 items older than")); // 60 days by default
    EXPECT_EQ(caption, child->Document()->GetTitle());
    EXPECT_EQ(CountNamed(*child->Document(), QStringLiteral("Old meeting")), 0);
    EXPECT_EQ(CountNamed(*child->Document(), QStringLiteral("Recent meeting")), 1);
    EXPECT_EQ(CountNamed(*child->Document(), QStringLiteral("Old task")), 1);
}

TEST_F(ItemCommandsTest, FontDialogChoiceReachesTheListAndTheTree) {
    CToDoChildFrame* child = Open(QStringLiteral("font.td2"), {});
    ASSERT_NE(child, nullptr);
    CToDoDoc& list = *child->Document();
    // A copy and not a reference, so that it keeps the old font when the list's font changes.
    const CListFont before = list.GetFont();

    CWidgetUserInterface ui;
    ui.SetMainFrame(&frame);
    TestEnv::App().SetUserInterface(&ui);
    {
        // OK on the font as it was: the stored form stays byte for byte.
        DialogDriver<QFontDialog> driver([](QFontDialog& dlg) { dlg.accept(); });
        frame.Command(ID_VIEW_FONT)->trigger();
        ASSERT_TRUE(driver.Done());
        EXPECT_EQ(list.GetFont(), before);
    }
    {
        DialogDriver<QFontDialog> driver([](QFontDialog& dlg) {
            // Starting from the font the dialog shows leaves the family and weight alone and
            // changes just the slant and the size.
            QFont f = dlg.currentFont();
            f.setItalic(true);
            f.setPixelSize(21);
            dlg.setCurrentFont(f);
            dlg.accept();
        });
        frame.Command(ID_VIEW_FONT)->trigger();
        ASSERT_TRUE(driver.Done());
    }
    TestEnv::App().SetUserInterface(&TestEnv::UI());
    // The stored slant is a number, so it is compared with 1. The height is only required to
    // differ, which keeps the test free of how pixels are converted.
    EXPECT_EQ(list.GetFont().italic, 1);
    EXPECT_NE(list.GetFont().height, before.height);
    EXPECT_TRUE(child->View()->font().italic());
    EXPECT_TRUE(WaitFor([&] { return !list.IsModified(); })); // the posted Save wrote it
}

} // namespace

// The fixture is in the unnamed namespace that ends above, but its name can still be used to the
// end of this file.
TEST_F(ItemCommandsTest, SendMailWaitsForTheTransportWithTheWindowsClosedToInput) {
    const QString dir = TestEnv::TempDir() + QStringLiteral("/mail");
    // An "input" file left by an earlier run would let the check at the end pass without a mail
    // being sent.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString transport = dir + QStringLiteral("/sendmail");
    {
        QFile f(transport);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script copies its standard input, the message, to a file beside itself and then
        // stays for 0.3 seconds, long enough to look at the frame while sending is under way.
        f.write("#!/bin/sh\ncat > \"$(dirname \"$0\")/input\"\nsleep 0.3\n");
    }
    // The shell opens the script itself, so it needs permission to be read as well as to be run.
    // The block above has closed the file by now, so its text is complete.
    QFile::setPermissions(transport, QFile::ReadOwner | QFile::ExeOwner);
    TestEnv::App().MailSystem() = CMailSystem({transport});
    TestEnv::App().Preferences().EMailAddress = QStringLiteral("me@example.org");
    // Called last, when both the transport and the address are set, so that the mail state is
    // worked out from the new values.
    TestEnv::App().Preferences().UpdateEMailEnabled();

    CToDoChildFrame* child =
        Open(QStringLiteral("mail.td2"),
             Items({MakeItem(ITEM_TODO, 0, QStringLiteral("Renew the passport")).release()}));
    ASSERT_NE(child, nullptr);
    Select(child->View(), NodeOf(child->View(), QStringLiteral("Renew the passport")));
    // The state is waited for and not read once, as it may change only after the event loop has
    // run.
    ASSERT_TRUE(WaitFor([&] { return Enabled(ID_SEND_MAIL); }));

    CWidgetUserInterface ui;
    ui.SetMainFrame(&frame);
    TestEnv::App().SetUserInterface(&ui);
    // Starts as true, so the test also fails if the timer does not fire before the command
    // returns.
    bool enabledWhileSending = true;
    // Fires after 100 ms, while the script still has most of its 300 ms to go. That works only
    // because waiting for the transport keeps the event loop running; a blocking wait would hold
    // the timer back until after the command.
    QTimer::singleShot(100, [&] { enabledWhileSending = frame.isEnabled(); });
    frame.Command(ID_SEND_MAIL)->trigger();

    EXPECT_FALSE(enabledWhileSending);
    // The frame must take input again as soon as the command has returned.
    EXPECT_TRUE(frame.isEnabled());
    QFile input(dir + QStringLiteral("/input"));
    // The command returns only after the script has ended, so the file is complete and can be read
    // without waiting.
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    EXPECT_TRUE(input.readAll().contains("Subject: Renew the passport\n"));
    // The mail system belongs to the application object, so without this later tests would go on
    // using the script.
    TestEnv::App().MailSystem() = CMailSystem();
}
