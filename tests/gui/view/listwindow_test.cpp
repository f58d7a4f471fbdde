// The list window at work in the main window: the context menus, the mouse and the keys, tips,
// context help, and drops through the view's own drop handler.
#include "guitestsupport.h"
#include "testenv.h"

#include "app/commands.h"
#include "app/contextmenus.h"
#include "app/helpsystem.h"
#include "app/mainframe.h"
#include "app/widgetuserinterface.h"
#include "dialogs/edititemsheet.h"
#include "document/itemclipboard.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "view/messagedlg.h"
#include "view/todochildframe.h"
#include "view/todoview.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using GuiTest::DialogDriver;
using GuiTest::MakeItem;

// Runs the real main frame with the widget user interface, so menus, sheets and message boxes
// truly open and have to be answered by a timer-driven helper that exists before the action. Lists
// are written to a temporary file and opened through the frame. Mouse positions come from the
// rectangles of the view's nodes, which is why the windows are shown and the days expanded.
class ListWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Today is 18 December 2026, hence the day numbers 18, 19 and 20 expected for offsets 0, 1
        // and 2.
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
        TestEnv::WriteSettings("");
        TestEnv::UI().messages.clear();
        TestEnv::UI().answers.clear();
        ASSERT_TRUE(frame.Create());
        frame.resize(700, 600);
        frame.show();
        ui.SetMainFrame(&frame);
        TestEnv::App().SetUserInterface(&ui);
    }
    void TearDown() override {
        // The application keeps a pointer to the user interface. `ui` dies with this fixture, so
        // the shared one goes back in before the frame closes.
        TestEnv::App().SetUserInterface(&TestEnv::UI());
        frame.close();
        // The preferences belong to the application and outlive the test; a test that turned the
        // tips on must not pass that to the next.
        TestEnv::App().Preferences().BubbleDetailsFlag = 0;
    }

    // A list file `name` with "Call the garage" today, "Tidy up" tomorrow and "Pay rent" in
    // two days, opened in a window; every day expanded.
    CToDoChildFrame* OpenList(const QString& name, int recurring = 0) {
        const QString path = TestEnv::TempDir() + u'/' + name;
        QFile::remove(path);
        {
            // The inner block destroys this writing document before the frame opens the same file.
            CToDoDoc list;
            list.AddItem(MakeItem(ITEM_TODO, 0, QStringLiteral("Call the garage")), false);
            list.AddItem(MakeItem(ITEM_TODO, 1, QStringLiteral("Tidy up")), false);
            list.AddItem(MakeItem(ITEM_APPOINTMENT, 2, QStringLiteral("Pay rent")), false);
            // Gives one item per day, alike in text and creation time but with chain numbers
            // counting from 1. With `recurring` 2 that is number 1 on the 18th and number 2 on the
            // 19th.
            for (int day = 0; day < recurring; ++day) {
                auto item = MakeItem(ITEM_TODO, day, QStringLiteral("Water plants"));
                item->m_fRecurring = 1;
                item->m_CreationDateTime = CTimeStamp(1790000000);
                item->m_wChainID = static_cast<uint16_t>(day + 1);
                list.AddItem(std::move(item), false);
            }
            EXPECT_TRUE(list.DoSave(path));
        }
        CToDoChildFrame* child = frame.OpenDocumentFile(path);
        // A failed opening gives null, which the callers check with ASSERT_NE before using the
        // window.
        if (child) {
            child->showMaximized();
            QApplication::processEvents(); // the Expand All the opening posted
            // Items under a collapsed day have an empty visual rectangle, so Center() would give
            // no usable point for them.
            child->View()->ExpandAll();
        }
        return child;
    }
    // Walks the two levels of the model, days and then the items of each day, and answers the
    // first match; with equal texts that is the one in the topmost day. An invalid index means no
    // match. Look a node up again after the list has changed, since an index does not outlive a
    // rebuilt model.
    static QModelIndex NodeOf(CToDoView* view, const QString& text) {
        const CDateTreeModel& model = *view->Model();
        for (int row = 0; row < model.rowCount(); ++row)
            for (int r = 0; r < model.rowCount(model.DateIndex(row)); ++r) {
                const QModelIndex node = model.ItemIndex(row, r);
                if (model.NodeItem(node)->m_szDescription == text)
                    return node;
            }
        return {};
    }
    static QPoint Center(CToDoView* view, const QModelIndex& node) {
        return view->visualRect(node).center();
    }
    // Counts only items not marked deleted, so a moved item counts once even if its source is
    // still in the list.
    static int Count(const CToDoDoc& list, const QString& text) {
        int n = 0;
        for (int i = 0; i < list.GetCount(); ++i)
            n += list.GetItem(i)->m_szDescription == text && !list.GetItem(i)->IsDeleted();
        return n;
    }
    // Unlike Count, this does not skip deleted items. After a move the source's day can still
    // appear, so tests of moves count one day in the result instead of comparing the whole list.
    static QStringList DaysOf(const CToDoDoc& list, const QString& text) {
        QStringList days;
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i)->m_szDescription == text)
                days << QString::number(list.GetItem(i)->GetNoonDate().GetDay());
        return days;
    }
    // What the menu that opens after a right click at `pos` holds: "text|enabled" per entry,
    // "-" for a separator; empty when no menu opened.
    QStringList MenuAt(CToDoView* view, const QPoint& pos) {
        QStringList entries;
        // Created before the event is sent, because the menu may block in its own loop until
        // closed. The driver reads the entries from inside that loop and then closes the menu.
        DialogDriver<QMenu> driver([&](QMenu& menu) {
            // An enabled entry ends in a bare "|" and a disabled one in "|off", so
            // "&Paste\tCtrl+V|off" is a greyed Paste.
            for (QAction* a : menu.actions())
                entries << (a->isSeparator()
                                ? QStringLiteral("-")
                                : a->text() +
                                      (a->isEnabled() ? u'|' + QString() : QStringLiteral("|off")));
            menu.close();
        });
        // `pos` is in viewport coordinates; the event also needs the matching screen position.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(view->viewport(), &event);
        QApplication::processEvents();
        return entries;
    }
    // A drop of `data` at `pos` of `view`'s viewport through its drop handler; answers the
    // effect it reported (IgnoreAction when refused).
    static Qt::DropAction DropAt(CToDoView* view, const QMimeData& data, const QPoint& pos,
                                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return view->Drop(&data, pos, modifiers);
    }
    // A whole drag of the node of `text` inside `view`, dropped at `target`.
    static Qt::DropAction DragInside(CToDoView* view, const QString& text, const QPoint& target,
                                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QModelIndex node = NodeOf(view, text);
        EXPECT_TRUE(view->BeginDrag(node));
        // The data is made from the node before the drop, because the drop changes the list and
        // the index may no longer point to the item.
        std::unique_ptr<QMimeData> data(
            ItemClipboard::MakeMimeData(*view->NodeItem(node), *view->Document()));
        const Qt::DropAction effect = DropAt(view, *data, target, modifiers);
        // The drop only adds the copy. It is EndDrag that deletes the source when the effect is
        // MoveAction, so the effect has to be passed on unchanged.
        view->EndDrag(effect);
        return effect;
    }

    // Declared before `ui`, which holds a pointer to it: members are destroyed in reverse order,
    // so `ui` goes first.
    CMainFrame frame;
    CWidgetUserInterface ui;
};

TEST_F(ListWindowTest, ContextMenusOverAnItemADateAndEmptySpace) {
    CToDoChildFrame* child = OpenList(QStringLiteral("menus.td2"));
    ASSERT_NE(child, nullptr);
    CToDoView* view = child->View();
    // With an empty clipboard Paste is off in both menus, whatever an earlier test had copied.
    QGuiApplication::clipboard()->clear();

    const QStringList itemMenu =
        MenuAt(view, Center(view, NodeOf(view, QStringLiteral("Tidy up"))));
    EXPECT_EQ(itemMenu,
              (QStringList{QStringLiteral("E&xit Menu\tEsc|"), QStringLiteral("-"),
                           QStringLiteral("New ToDo &Item...\tShift+I|"),
                           QStringLiteral("New &Appointment...\tShift+A|"),
                           QStringLiteral("New App&lication...\tShift+L|"),
                           QStringLiteral("New &Reminder...\tShift+R|"), QStringLiteral("-"),
                           QStringLiteral("&Edit...\tEnter|"), QStringLiteral("Do&ne\tShift+N|"),
                           QStringLiteral("&Delete\tDel|"), QStringLiteral("Send &Mail...|off"),
                           QStringLiteral("-"), QStringLiteral("Cu&t\tCtrl+X|"),
                           QStringLiteral("&Copy\tCtrl+C|"), QStringLiteral("&Paste\tCtrl+V|off"),
                           QStringLiteral("-"), QStringLiteral("&Calendar...\tShift+C|")}));
    // The right button selected the node first.
    EXPECT_EQ(child->Document()->GetCurrentItem()->m_szDescription, QStringLiteral("Tidy up"));

    // Taken while "Tidy up" is still current, because the right click on the date node below
    // leaves no current item to ask for its day.
    const QModelIndex day = view->FindDateNode(child->Document()->GetCurrentItem()->GetNoonDate());
    const QStringList dateMenu = MenuAt(view, Center(view, day));
    EXPECT_EQ(
        dateMenu,
        (QStringList{QStringLiteral("E&xit Menu\tEsc|"), QStringLiteral("-"),
                     QStringLiteral("&Expand/Collapse|"), QStringLiteral("-"),
                     QStringLiteral("New ToDo &Item...|"), QStringLiteral("New &Appointment...|"),
                     QStringLiteral("New App&lication...|"), QStringLiteral("New &Reminder...|"),
                     QStringLiteral("-"), QStringLiteral("&Paste\tCtrl+V|off"), QStringLiteral("-"),
                     QStringLiteral("&Calendar...|")}));
    EXPECT_EQ(child->Document()->GetCurrentItem(), nullptr);

    // A point just above the bottom edge, below the few rows of the list. The assertion makes sure
    // that no row reaches it.
    const QPoint empty(10, view->viewport()->height() - 5);
    ASSERT_FALSE(view->indexAt(empty).isValid());
    EXPECT_TRUE(MenuAt(view, empty).isEmpty());

    // Expand/Collapse from menu 9 reaches the view through its command.
    ASSERT_TRUE(view->isExpanded(day));
    // Entry 2 is Expand/Collapse, after Exit Menu (0) and the separator (1), as in the list above.
    // It is triggered without opening the menu.
    frame.ContextMenus()->Menu(CContextMenus::kDateMenu)->actions().at(2)->trigger();
    EXPECT_FALSE(view->isExpanded(day));
}

TEST_F(ListWindowTest, EnterTogglesADateNodeAndDoubleClickEditsAnItem) {
    CToDoChildFrame* child = OpenList(QStringLiteral("keys.td2"));
    ASSERT_NE(child, nullptr);
    CToDoView* view = child->View();
    view->setFocus();
    const QModelIndex garage = NodeOf(view, QStringLiteral("Call the garage"));
    const QModelIndex day = garage.parent();
    view->setCurrentIndex(day);
    ASSERT_TRUE(view->isExpanded(day));
    {
        // Should Enter open the editor by mistake, this closes it again, so the test fails at
        // Done() instead of hanging.
        DialogDriver<CEditItemSheet> editor([](CEditItemSheet& sheet) { sheet.reject(); });
        QTest::keyClick(view, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(view->isExpanded(day));
        QTest::keyClick(view, Qt::Key_Return);
        EXPECT_TRUE(view->isExpanded(day));
        EXPECT_FALSE(editor.Done()); // Enter on a date node never edits
    }
    {
        QString edited;
        // The current item is read while the sheet is open, which shows that the double click
        // selected the item it then edits.
        DialogDriver<CEditItemSheet> editor([&](CEditItemSheet& sheet) {
            edited = child->Document()->GetCurrentItem()->m_szDescription;
            sheet.reject();
        });
        const QModelIndex tidy = NodeOf(view, QStringLiteral("Tidy up"));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, Center(view, tidy));
        // The sheet may open only after the click has returned, so the test gives it up to three
        // seconds.
        ASSERT_TRUE(GuiTest::WaitFor([&] { return editor.Done(); }, 3000));
        EXPECT_EQ(edited, QStringLiteral("Tidy up"));
    }
}

TEST_F(ListWindowTest, DragFlagsHelpNumbersByNodeAndTipsOnlyWhenAskedForAtCreation) {
    // Set before the list is opened, because the view takes the preference when it is created.
    TestEnv::App().Preferences().BubbleDetailsFlag = 1;
    CToDoChildFrame* child = OpenList(QStringLiteral("tips.td2"));
    ASSERT_NE(child, nullptr);
    CToDoView* view = child->View();
    const QModelIndex garage = NodeOf(view, QStringLiteral("Call the garage"));
    const QModelIndex rent = NodeOf(view, QStringLiteral("Pay rent"));
    // Only item nodes can be dragged (the tree starts a drag only from such a node).
    EXPECT_TRUE(view->Model()->flags(garage) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(view->Model()->flags(garage.parent()) & Qt::ItemIsDragEnabled);
    // The number follows the node under the point: a to-do item, an appointment, a date node and
    // empty space each give their own.
    EXPECT_EQ(view->HelpContextAt(Center(view, garage)), 190242u);
    EXPECT_EQ(view->HelpContextAt(Center(view, rent)), 190243u);
    EXPECT_EQ(view->HelpContextAt(Center(view, garage.parent())), 190241u);
    EXPECT_EQ(view->HelpContextAt(QPoint(10, view->viewport()->height() - 5)), 190240u);

    QString text;
    view->NodeItem(garage)->GetText(text);
    // The tip is the item's own text without the white space around it, and a date node has none.
    EXPECT_EQ(view->TipText(garage), text.trimmed());
    EXPECT_FALSE(view->TipText(garage).isEmpty());
    EXPECT_TRUE(view->TipText(garage.parent()).isEmpty());
    ASSERT_TRUE(view->BeginDrag(garage));
    EXPECT_TRUE(view->TipText(garage).isEmpty()); // none while dragging
    view->EndDrag(Qt::IgnoreAction);

    // A view made while the preference is off never shows tips.
    TestEnv::App().Preferences().BubbleDetailsFlag = 0;
    CToDoView plain;
    plain.SetDocument(child->Document());
    // Fills the second view, so that NodeOf can find the item in it; an invalid index would make
    // the empty tip prove nothing about the preference.
    child->Document()->RefreshView();
    EXPECT_TRUE(plain.TipText(NodeOf(&plain, QStringLiteral("Call the garage"))).isEmpty());
    // `plain` lets go of the document before it is destroyed at the end of the test, and the
    // window's own view then takes the document back.
    plain.SetDocument(nullptr);
    child->View()->SetDocument(child->Document());
}

TEST_F(ListWindowTest, ADragInsideTheViewCopiesOntoItsOwnDayAndMovesOntoAnother) {
    CToDoChildFrame* child = OpenList(QStringLiteral("drag.td2"));
    ASSERT_NE(child, nullptr);
    CToDoView* view = child->View();
    CToDoDoc& list = *child->Document();
    const QString tidy = QStringLiteral("Tidy up");

    // Onto its own day: a copy.
    const QModelIndex ownDay = NodeOf(view, tidy).parent();
    // "Tidy up" is due on the 19th and is dropped on the 19th. A move would change nothing there,
    // so the effect is a copy and the 19th holds two.
    EXPECT_EQ(DragInside(view, tidy, Center(view, ownDay)), Qt::CopyAction);
    EXPECT_EQ(Count(list, tidy), 2);
    EXPECT_EQ(DaysOf(list, tidy), (QStringList{QStringLiteral("19"), QStringLiteral("19")}));

    // Onto another day's item: a move there; the source is gone, the copy holds the day.
    const QModelIndex rent = NodeOf(view, QStringLiteral("Pay rent"));
    // Of the two items on the 19th the first is dragged. The drop makes three, and EndDrag deletes
    // the source, leaving two: one on the 19th and one on the 20th.
    EXPECT_EQ(DragInside(view, tidy, Center(view, rent)), Qt::MoveAction);
    EXPECT_EQ(Count(list, tidy), 2);
    EXPECT_EQ(DaysOf(list, tidy).count(QStringLiteral("20")), 1);

    // With Ctrl onto another day: a copy on that day.
    EXPECT_EQ(DragInside(view, QStringLiteral("Call the garage"),
                         Center(view, NodeOf(view, QStringLiteral("Pay rent")).parent()),
                         Qt::ControlModifier),
              Qt::CopyAction);
    // Without Ctrl this would be a move, as above. The item of the 18th stays and a second one
    // appears on the 20th.
    EXPECT_EQ(DaysOf(list, QStringLiteral("Call the garage")),
              (QStringList{QStringLiteral("18"), QStringLiteral("20")}));

    // Onto empty space or onto itself: refused, nothing changes.
    const int count = list.GetCount();
    EXPECT_EQ(
        DragInside(view, QStringLiteral("Pay rent"), QPoint(10, view->viewport()->height() - 5)),
        Qt::IgnoreAction);
    // The 20th is also this item's own day, yet no copy is made: dropping on the dragged node
    // itself is refused, unlike dropping on its date node.
    EXPECT_EQ(DragInside(view, QStringLiteral("Pay rent"),
                         Center(view, NodeOf(view, QStringLiteral("Pay rent")))),
              Qt::IgnoreAction);
    EXPECT_EQ(list.GetCount(), count);
}

TEST_F(ListWindowTest, AMovedRecurringItemAsksTheDeleteQuestionsAndKeepsTheOthers) {
    CToDoChildFrame* child = OpenList(QStringLiteral("recurring.td2"), 2);
    ASSERT_NE(child, nullptr);
    CToDoView* view = child->View();
    CToDoDoc& list = *child->Document();
    const QString plants = QStringLiteral("Water plants");
    ASSERT_EQ(Count(list, plants), 2);
    // Yes to "Permanently delete", then No to "all pending": only the moved one goes.
    QStringList asked;
    // MessageAnswerer gives every box the same button, while the two questions here need different
    // ones.
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<CMessageDlg*>(w);
            if (!box || !box->isVisible() || !box->IsModalBox())
                continue;
            // The text is added before the size is tested, so a size of 1 means the first box,
            // which gets Yes; later ones get No.
            asked << box->Text();
            (asked.size() == 1 ? box->YesButton() : box->NoButton())->click();
        }
    });
    answer.start();
    const QModelIndex rent = NodeOf(view, QStringLiteral("Pay rent"));
    // The first match is the occurrence on the 18th; the one on the 19th must survive the move.
    const QModelIndex first = NodeOf(view, plants);
    // The steps of DragInside are written out here so that `asked` can be checked between the drop
    // and EndDrag.
    ASSERT_TRUE(view->BeginDrag(first));
    std::unique_ptr<QMimeData> data(ItemClipboard::MakeMimeData(*view->NodeItem(first), list));
    ASSERT_EQ(DropAt(view, *data, Center(view, rent)), Qt::MoveAction);
    EXPECT_TRUE(asked.isEmpty()); // nothing asked before the target holds the copy
    view->EndDrag(Qt::MoveAction);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Permanently delete the item:\nWater plants?"),
                                  QStringLiteral("This was a recurring item. Delete all pending "
                                                 "occurances?")}));
    // The copy on the 20th is a single item; one occurrence of the chain stays.
    EXPECT_EQ(Count(list, plants), 2);
    // Two occurrences became three with the drop, and Yes followed by No removed only the source,
    // so two remain, one of them on the 20th.
    EXPECT_EQ(DaysOf(list, plants).count(QStringLiteral("20")), 1);
}

TEST_F(ListWindowTest, DropsOfForeignTextDamagedDataAndIntoAReadOnlyListAreRefused) {
    CToDoChildFrame* child = OpenList(QStringLiteral("refuse.td2"));
    ASSERT_NE(child, nullptr);
    CToDoView* view = child->View();
    CToDoDoc& list = *child->Document();
    const int count = list.GetCount();
    const QPoint onRent = Center(view, NodeOf(view, QStringLiteral("Pay rent")));

    QMimeData text;
    // The text resembles an item but comes as plain text, not under the clipboard's own type, and
    // that alone has to be enough to refuse it.
    text.setText(QStringLiteral("ToDo Item:  from another program"));
    EXPECT_EQ(DropAt(view, text, onRent), Qt::IgnoreAction);

    QMimeData damaged;
    // Right type, unusable content. The length is given because the bytes contain zeros, at which
    // a plain C string would end.
    damaged.setData(ItemClipboard::MimeType(), QByteArray("\x33\x75\x00\x00\x01\x02", 6));
    EXPECT_EQ(DropAt(view, damaged, onRent), Qt::IgnoreAction);
    EXPECT_EQ(list.GetCount(), count);

    // An item of another list is copied, keeping its day.
    CToDoDoc other;
    auto foreign = MakeItem(ITEM_REMINDER, 5, QStringLiteral("Birthday"));
    // Made from a different document with no BeginDrag on this view, so the rules for a drag
    // inside the view do not apply.
    std::unique_ptr<QMimeData> data(ItemClipboard::MakeMimeData(*foreign, other));
    // DropEffect only answers what a drop would do, so it can be asked with several keys before
    // the real drop.
    EXPECT_EQ(view->DropEffect(NodeOf(view, QStringLiteral("Pay rent")), Qt::NoModifier),
              Qt::CopyAction);
    EXPECT_EQ(view->DropEffect(NodeOf(view, QStringLiteral("Pay rent")), Qt::ShiftModifier),
              Qt::MoveAction);
    EXPECT_EQ(DropAt(view, *data, onRent), Qt::CopyAction);
    // Five days from the 18th is the 23rd. The item was dropped on the 20th, which therefore chose
    // the list but not the day.
    EXPECT_EQ(DaysOf(list, QStringLiteral("Birthday")), QStringList{QStringLiteral("23")});

    // A list open read-only takes nothing.
    TestEnv::App().m_bOpenReadOnly = true;
    CToDoChildFrame* readOnly = OpenList(QStringLiteral("readonly.td2"));
    // The flag belongs to the shared application, so it is cleared at once, before a failing
    // assertion could end the test with it still set.
    TestEnv::App().m_bOpenReadOnly = false;
    ASSERT_NE(readOnly, nullptr);
    ASSERT_TRUE(readOnly->Document()->IsReadOnly());
    CToDoView* roView = readOnly->View();
    const QModelIndex roRent = NodeOf(roView, QStringLiteral("Pay rent"));
    EXPECT_EQ(roView->DropEffect(roRent, Qt::NoModifier), Qt::IgnoreAction);
    // The same data was accepted by the writable list above, so only the read-only state can be
    // the reason for the refusal.
    EXPECT_EQ(DropAt(roView, *data, Center(roView, roRent)), Qt::IgnoreAction);
    EXPECT_EQ(Count(*readOnly->Document(), QStringLiteral("Birthday")), 0);
}

} // namespace
