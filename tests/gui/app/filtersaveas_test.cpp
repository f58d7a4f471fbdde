// The Filter dialog and Save As from the main window: the dialog's rules, the filtered title as
// the window manager sees it, the types of Save As and what each leaves of the list.
#include "guitestsupport.h"
#include "testenv.h"

#include "app/commands.h"
#include "app/mainframe.h"
#include "app/widgetuserinterface.h"
#include "dialogs/filterfiledialog.h"
#include "dialogs/imagebutton.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "view/calendardlg.h"
#include "view/filterdlg.h"
#include "view/todochildframe.h"
#include "view/todoview.h"
#include "view/viewfilter.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QRadioButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

using GuiTest::DialogDriver;
using GuiTest::MakeItem;

// Fixture with a real main frame and the widget user interface, so that commands open real dialogs
// which the tests then work. Each test starts on 18 December 2026 with the same three application
// keywords and a log of its own.
class FilterSaveAsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
        // This date format is the one the dialog's day fields show and read, which is why the
        // tests type and expect days such as 12/31/26.
        TestEnv::WriteSettings("[intl]\niTime=1\niTLZero=1\nsTime=:\nsShortDate=MM/dd/yy\n");
        TestEnv::UI().messages.clear();
        TestEnv::UI().answers.clear();
        // These are not in sorted order, but the dialog is expected to list Home, Work, Workshop.
        // The order matters for the lookup by prefix: taken as given here, "work" would find
        // Workshop first.
        TestEnv::App().m_Keywords = {QStringLiteral("Workshop"), QStringLiteral("Home"),
                                     QStringLiteral("Work")};
        ASSERT_TRUE(frame.Create());
        frame.show();
        ui.SetMainFrame(&frame);
        // From here on the application holds a pointer to a member of this fixture, so TearDown()
        // has to put the shared interface back before the fixture goes.
        TestEnv::App().SetUserInterface(&ui);
        m_logPath = Path(QStringLiteral("filter.log"));
        ASSERT_TRUE(TestEnv::App().Log().Open(m_logPath, false));
    }
    void TearDown() override {
        // This comes before the frame closes, so a question asked on closing goes to the recording
        // interface and not to a dialog that nobody answers.
        TestEnv::App().SetUserInterface(&TestEnv::UI());
        frame.close();
        TestEnv::App().m_Keywords.clear();
        TestEnv::App().Log().Close();
    }

    // A list file `name` holding a ToDo Item today ("Call the garage", keyword Work) and one
    // tomorrow ("Tidy up"), opened in a window.
    CToDoChildFrame* OpenList(const QString& name) {
        const QString path = Path(name);
        QFile::remove(path);
        {
            // The document that writes the file lives in a block of its own and is gone before the
            // frame opens the same path. The window therefore shows items read from the file, not
            // the ones made here.
            CToDoDoc list;
            auto garage = MakeItem(ITEM_TODO, 0, QStringLiteral("Call the garage"));
            garage->m_Keywords << QStringLiteral("Work");
            list.AddItem(std::move(garage), false);
            list.AddItem(MakeItem(ITEM_TODO, 1, QStringLiteral("Tidy up")), false);
            // EXPECT is used because the ASSERT macros return without a value and so cannot stand
            // in a function that returns a pointer.
            EXPECT_TRUE(list.DoSave(path));
        }
        return frame.OpenDocumentFile(path);
    }
    // Types `name` into the file dialog's name field as a person would (a typed name takes the
    // place of the file selected in the folder).
    static void TypeName(CFilterFileDialog& dlg, const QString& name) {
        // "fileNameEdit" and "listView" are the object names Qt gives these parts of its own file
        // dialog. A failed ASSERT leaves this helper only, and the caller goes on.
        auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        // The name field has the focus while one types: what it then selects in the folder
        // replaces the file selected before.
        if (auto* files = dlg.findChild<QListView*>(QStringLiteral("listView")))
            files->clearSelection();
        // With the whole text selected, the first key typed replaces the proposed name instead of
        // adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, name);
    }
    static QString Path(const QString& name) { return TestEnv::TempDir() + u'/' + name; }
    // Gives the items' texts in tree order without the dates: the model has the dates as its top
    // level and the items of each date one level below.
    static QStringList TreeTexts(CToDoView* view) {
        QStringList out;
        const CDateTreeModel& model = *view->Model();
        for (int row = 0; row < model.rowCount(); ++row)
            for (int r = 0; r < model.rowCount(model.DateIndex(row)); ++r)
                out << model.index(r, 0, model.DateIndex(row)).data().toString();
        return out;
    }
    // A control of another class gives null, and the callers use the result unchecked, so T has to
    // match the class of the control with that number.
    template <class T> static T* Get(CFilterDlg& dlg, int id) {
        return qobject_cast<T*>(dlg.Control(id));
    }
    QStringList LogLines() const { return GuiTest::LogLines(m_logPath); }

    // Members are destroyed in reverse order, so ui, which is given a pointer to the frame, goes
    // before the frame does.
    CMainFrame frame;
    CWidgetUserInterface ui;
    QString m_logPath;
};

TEST_F(FilterSaveAsTest, OkStoresTheRecordByTheDialogsRules) {
    CToDoDoc list;
    // Each case gets a fresh record and dialog: act works the controls, accept() stores the
    // answers, and check looks at the record afterwards.
    const struct Case {
        const char* name;
        std::function<void(CFilterDlg&)> act;
        std::function<void(const CViewFilter&)> check;
    } cases[] = {
        {"reversed days are swapped",
         [](CFilterDlg& dlg) {
             // click() also emits clicked(), as a user's click does; setChecked() would not. It
             // unticks the default range, which is on in a new record.
             Get<QCheckBox>(dlg, 1404)->click(); // off: the days can be typed
             Get<QLineEdit>(dlg, 1406)->setText(QStringLiteral("12/31/26"));
             Get<QLineEdit>(dlg, 1409)->setText(QStringLiteral("12/20/26"));
         },
         [](const CViewFilter& f) {
             EXPECT_EQ(f.m_FromDate, CTimeStamp(2026, 12, 20, 12, 0, 0));
             EXPECT_EQ(f.m_ToDate, CTimeStamp(2026, 12, 31, 12, 0, 0));
             EXPECT_EQ(f.m_fDefaultRange, 0);
             EXPECT_EQ(f.m_fContentFilter, 0);
         }},
        {"a string filter without a string is off",
         [](CFilterDlg& dlg) { Get<QCheckBox>(dlg, 1411)->setChecked(true); },
         [](const CViewFilter& f) {
             EXPECT_EQ(f.m_fByString, 0);
             EXPECT_TRUE(f.m_szString.isEmpty());
             EXPECT_EQ(f.m_fContentFilter, 0);
         }},
        {"a keyword filter without a ticked keyword is off",
         [](CFilterDlg& dlg) { Get<QCheckBox>(dlg, 1413)->setChecked(true); },
         [](const CViewFilter& f) {
             EXPECT_EQ(f.m_fByKeywords, 0);
             EXPECT_TRUE(f.m_Keywords.isEmpty());
             EXPECT_EQ(f.m_fContentFilter, 0);
         }},
        {"a ticked keyword and a typed string are stored",
         [](CFilterDlg& dlg) {
             Get<QCheckBox>(dlg, 1413)->setChecked(true);
             auto* keywords = Get<QListWidget>(dlg, 1414);
             // An exact match is needed because Workshop contains Work too. constFirst() requires
             // a match, which the keywords set in SetUp() provide.
             keywords->findItems(QStringLiteral("Work"), Qt::MatchExactly)
                 .constFirst()
                 ->setCheckState(Qt::Checked);
             QLineEdit* text = Get<QLineEdit>(dlg, 1412);
             text->setFocus();
             // Control 1411 is not ticked here, yet m_fByString is expected to be on. insert()
             // counts as an edit of the field, which setText() does not.
             text->insert(QStringLiteral("garage")); // typing ticks the string filter
         },
         [](const CViewFilter& f) {
             EXPECT_EQ(f.m_fByKeywords, 1);
             EXPECT_EQ(f.m_Keywords, QStringList{QStringLiteral("Work")});
             EXPECT_EQ(f.m_fByString, 1);
             EXPECT_EQ(f.m_szString, QStringLiteral("garage"));
             EXPECT_EQ(f.m_fContentFilter, 1);
         }},
        {"the whole list", [](CFilterDlg& dlg) { Get<QRadioButton>(dlg, 1403)->click(); },
         [](const CViewFilter& f) { EXPECT_EQ(f.m_fEntireDatabase, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CViewFilter record;
        // The dialog writes its answers into record, so record is declared first and outlives it.
        // accept() is called directly, with no exec(), so no event loop is needed.
        CFilterDlg dlg(record, list, QStringLiteral("ToDo"));
        c.act(dlg);
        dlg.accept();
        c.check(record);
    }
}

TEST_F(FilterSaveAsTest, OpeningTicksStoredKeywordsByPrefixAndAppliesTheEnablingRules) {
    CToDoDoc list;
    CViewFilter record;
    record.m_fByKeywords = 1;
    // Neither is an entry as it stands. "work" begins both Work and Workshop in any case, and only
    // the first of them is ticked; "Garden" begins none and is passed over.
    record.m_Keywords = {QStringLiteral("work"), QStringLiteral("Garden")};
    CFilterDlg dlg(record, list, QStringLiteral("ToDo [*]"));
    auto* keywords = Get<QListWidget>(dlg, 1414);
    QStringList shown, ticked;
    for (int i = 0; i < keywords->count(); ++i) {
        shown << keywords->item(i)->text();
        if (keywords->item(i)->checkState() == Qt::Checked)
            ticked << keywords->item(i)->text();
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Home"), QStringLiteral("Work"),
                                  QStringLiteral("Workshop")}));
    EXPECT_EQ(ticked, QStringList{QStringLiteral("Work")}); // the first entry that begins so
    EXPECT_TRUE(Get<QCheckBox>(dlg, 1413)->isChecked());

    // The default range: the days shown and not editable.
    EXPECT_TRUE(Get<QCheckBox>(dlg, 1404)->isChecked());
    EXPECT_EQ(Get<QLineEdit>(dlg, 1406)->text(), QStringLiteral("12/18/26"));
    // Seven days with today counted run from the 18th to 18 + 7 - 1 = 24 December.
    EXPECT_EQ(Get<QLineEdit>(dlg, 1409)->text(), QStringLiteral("12/24/26"));
    for (int id : {1405, 1406, 1407, 1408, 1409, 1410})
        EXPECT_FALSE(dlg.Control(id)->isEnabled()) << id;
    // The whole list needs no days, so this choice also disables 1404, the tick for the default
    // range, which was still enabled before.
    Get<QRadioButton>(dlg, 1403)->click();
    for (int id : {1404, 1405, 1406, 1407, 1408, 1409, 1410})
        EXPECT_FALSE(dlg.Control(id)->isEnabled()) << id;
    // The image button has a state letter beside isEnabled(), and the two must change together:
    // 'X' while it is disabled, 'U' once it can be pressed again.
    EXPECT_EQ(qobject_cast<CImageButton*>(dlg.Control(1407))->State(), 'X');
    // It takes two steps to make the days editable: 1402 goes back from the whole list to a range
    // of days, and 1404 then drops the default range.
    Get<QRadioButton>(dlg, 1402)->click();
    Get<QCheckBox>(dlg, 1404)->click();
    for (int id : {1404, 1405, 1406, 1407, 1408, 1409, 1410})
        EXPECT_TRUE(dlg.Control(id)->isEnabled()) << id;
    EXPECT_EQ(qobject_cast<CImageButton*>(dlg.Control(1407))->State(), 'U');

    // Reset: the record as new, the controls from it.
    dlg.Control(1401)->setFocus();
    qobject_cast<QAbstractButton*>(dlg.Control(1401))->click();
    EXPECT_TRUE(Get<QCheckBox>(dlg, 1404)->isChecked());
    // The keyword filter and its ticks came from the stored record, so finding them gone shows
    // that the controls were filled again after the reset.
    EXPECT_FALSE(Get<QCheckBox>(dlg, 1413)->isChecked());
    for (int i = 0; i < keywords->count(); ++i)
        EXPECT_EQ(keywords->item(i)->checkState(), Qt::Unchecked);
}

TEST_F(FilterSaveAsTest, CalendarButtonOpensOnTheFieldsDayAndPutsTheChosenDayThere) {
    CToDoDoc list;
    CViewFilter record;
    record.m_fDefaultRange = 0;
    record.m_FromDate = CTimeStamp(2026, 12, 1, 12, 0, 0);
    CFilterDlg dlg(record, list, QStringLiteral("ToDo"));
    QDate opened;
    // The calendar opens and closes inside the click() below, so the driver must be in place
    // before it. The callback runs while the calendar is open, and Done() tells whether that
    // happened.
    DialogDriver<CCalendarDlg> driver([&](CCalendarDlg& cal) {
        // This is read before the new day is set; afterwards it would show 5 December and no
        // longer the day the calendar opened on.
        opened = cal.Calendar()->selectedDate();
        cal.Calendar()->setSelectedDate(QDate(2026, 12, 5));
        cal.accept();
    });
    qobject_cast<QAbstractButton*>(dlg.Control(1407))->click();
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(opened, QDate(2026, 12, 1));
    // The chosen day comes back as text in the format of the settings, and accept() then reads it
    // into the record as noon of that day.
    EXPECT_EQ(Get<QLineEdit>(dlg, 1406)->text(), QStringLiteral("12/05/26"));
    EXPECT_TRUE(Get<QRadioButton>(dlg, 1402)->isChecked());
    dlg.accept();
    EXPECT_EQ(record.m_FromDate, CTimeStamp(2026, 12, 5, 12, 0, 0));
}

TEST_F(FilterSaveAsTest, FilterCommandSwitchesTheEditedFilterOnAndTheTitleShowsTheMark) {
    CToDoChildFrame* child = OpenList(QStringLiteral("errands.td2"));
    ASSERT_NE(child, nullptr);
    QAction* filter = frame.Command(ID_FILTER);
    ASSERT_TRUE(filter->isEnabled());
    QString caption;
    DialogDriver<CFilterDlg> driver([&](CFilterDlg& dlg) {
        caption = dlg.windowTitle();
        // The text is in capitals while the item is "Call the garage", so the tree check below
        // also shows that case does not matter. "Tidy up" does not contain it and drops out.
        qobject_cast<QLineEdit*>(dlg.Control(1412))->setText(QStringLiteral("GARAGE"));
        qobject_cast<QCheckBox*>(dlg.Control(1411))->setChecked(true);
        dlg.accept();
    });
    filter->trigger();
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(caption, QStringLiteral("errands"));
    CToDoDoc* list = child->Document();
    EXPECT_TRUE(list->IsFiltered());
    // Editing the filter counts as a change to the list, although no item was touched.
    EXPECT_TRUE(list->IsModified());
    EXPECT_EQ(list->UserFilter().m_szString, QStringLiteral("GARAGE"));
    EXPECT_EQ(TreeTexts(child->View()), QStringList{QStringLiteral("Call the garage")});
    // What the window manager shows, and the list window's own caption.
    ASSERT_TRUE(GuiTest::WaitFor([&] { return frame.windowHandle() != nullptr; }));
    EXPECT_EQ(frame.windowHandle()->title(), QStringLiteral("Kalvory - errands [*]"));
    // Qt takes a single "[*]" in a widget's title as the place for its modified mark. Written
    // twice it stands for a literal "[*]", so the child's title carries the doubled form, while
    // the native window's title above already has the finished text.
    EXPECT_EQ(child->windowTitle(), QStringLiteral("errands [*][*]"));
    EXPECT_TRUE(frame.Command(ID_FILTERED_LIST)->isChecked());

    frame.Command(ID_FILTERED_LIST)->trigger();
    // The title has to lose the mark at once, as nothing runs the event loop between the command
    // and this check.
    EXPECT_EQ(frame.windowHandle()->title(), QStringLiteral("Kalvory - errands"));
}

TEST_F(FilterSaveAsTest, SaveAsTextWithoutExtensionWritesTxtAndLeavesTheList) {
    CToDoChildFrame* child = OpenList(QStringLiteral("ToDo.td2"));
    ASSERT_NE(child, nullptr);
    // With an old result removed, finding the file later proves that this run wrote it.
    QFile::remove(Path(QStringLiteral("Work.txt")));
    QString proposed;
    DialogDriver<CFilterFileDialog> driver([&](CFilterFileDialog& dlg) {
        proposed = dlg.FileNameText();
        // Types count from 1, and 2 is the text form here. The typed name has no extension, so
        // ".txt" has to be added, and a file named just "Work" must not appear.
        dlg.SelectType(2);
        TypeName(dlg, QStringLiteral("Work"));
        // QFileDialog declares accept() protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(&dlg, "accept");
    });
    frame.Command(ID_FILE_SAVE_AS)->trigger();
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(proposed, QStringLiteral("ToDo.td2"));
    CToDoDoc* list = child->Document();
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("Work.txt"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("Work"))));
    EXPECT_EQ(GuiTest::ReadLines(Path(QStringLiteral("Work.txt"))).value(0),
              QStringLiteral("ToDo Item:  Call the garage"));
    EXPECT_EQ(list->GetPathName(), Path(QStringLiteral("ToDo.td2")));
    EXPECT_EQ(list->GetTitle(), QStringLiteral("ToDo"));
    EXPECT_EQ(list->m_nSaveType, 1);
    EXPECT_TRUE(LogLines().contains(QStringLiteral("Warning: File save-as failed.")));
}

TEST_F(FilterSaveAsTest, SaveAsListFileMakesTheListThatFileAndTheWindowMenuSaysSo) {
    CToDoChildFrame* child = OpenList(QStringLiteral("ToDo.td2"));
    ASSERT_NE(child, nullptr);
    QFile::remove(Path(QStringLiteral("Work.td2")));
    DialogDriver<CFilterFileDialog> driver([&](CFilterFileDialog& dlg) {
        // No type is selected here, so the one the dialog starts with stands, and the name gets
        // the list file's extension.
        TypeName(dlg, QStringLiteral("Work"));
        QMetaObject::invokeMethod(&dlg, "accept");
    });
    frame.Command(ID_FILE_SAVE_AS)->trigger();
    ASSERT_TRUE(driver.Done());
    CToDoDoc* list = child->Document();
    EXPECT_EQ(list->GetPathName(), Path(QStringLiteral("Work.td2")));
    EXPECT_EQ(list->GetTitle(), QStringLiteral("Work"));
    EXPECT_EQ(child->windowTitle(), QStringLiteral("Work"));
    // Reading the file into a new document shows that both items were really written and that not
    // just the path and title changed.
    CToDoDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(Path(QStringLiteral("Work.td2"))));
    EXPECT_EQ(reread.GetCount(), 2);
}

TEST_F(FilterSaveAsTest, FilteredOnlySaveAsTextKeepsTheFullListAndSwitchesTheFilterOff) {
    CToDoChildFrame* child = OpenList(QStringLiteral("ToDo.td2"));
    ASSERT_NE(child, nullptr);
    CToDoDoc* list = child->Document();
    // Filling in the record does not filter anything yet; the command below switches the filter
    // on.
    list->UserFilter().m_fByString = 1;
    list->UserFilter().m_szString = QStringLiteral("garage");
    frame.Command(ID_FILTERED_LIST)->trigger();
    ASSERT_TRUE(list->IsFiltered());
    // The count is taken before the export and compared after it, to show that items left out of
    // the csv file are not taken out of the document.
    const int count = list->GetCount();
    QFile::remove(Path(QStringLiteral("garage.csv")));
    QString proposed;
    // The question comes before the file dialog, and both run inside the one trigger() below, so
    // the answerer and the driver must both exist before it.
    GuiTest::MessageAnswerer yes(IDYES);
    DialogDriver<CFilterFileDialog> driver([&](CFilterFileDialog& dlg) {
        proposed = dlg.FileNameText();
        dlg.SelectType(3);
        TypeName(dlg, QStringLiteral("garage"));
        QMetaObject::invokeMethod(&dlg, "accept");
    });
    frame.Command(ID_FILE_SAVE_AS)->trigger();
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(
        yes.texts.value(0),
        QStringLiteral("A View Filter is Active.\nDo you wish to save only the filtered list?"));
    EXPECT_EQ(proposed, QStringLiteral("ToDo.td2"));
    const QStringList csv = GuiTest::ReadLines(Path(QStringLiteral("garage.csv")));
    ASSERT_EQ(csv.size(), 2); // the header and the one item the filter shows
    EXPECT_TRUE(csv[1].contains(QStringLiteral("Call the garage")));
    EXPECT_EQ(list->GetCount(), count);
    EXPECT_FALSE(list->IsFiltered());
    EXPECT_EQ(list->GetPathName(), Path(QStringLiteral("ToDo.td2")));
    EXPECT_EQ(frame.windowHandle()->title(), QStringLiteral("Kalvory - ToDo"));
}

TEST_F(FilterSaveAsTest, TheFileDialogsHelpButtonShowsTheTopicOfSaveAs) {
    // The filter text is made of pairs of a description and a pattern, divided by bars and ended
    // by a double bar. The second pair is the text type.
    CFilterFileDialog dlg(false, QStringLiteral("ToDo Files (*.td2)|*.td2|Text (*.txt)|*.txt||"));
    dlg.SetFileNameText(QStringLiteral("budget.td2"));
    dlg.SelectType(2);
    EXPECT_EQ(dlg.FilterIndex(), 2);
    // Selecting a type also changes the extension of the name already in the field, here from
    // budget.td2 to budget.txt.
    EXPECT_EQ(dlg.FileNameText(), QStringLiteral("budget.txt"));
    ASSERT_NE(dlg.HelpButton(), nullptr);
    // The record of opened addresses is shared between tests, so it is emptied for the count below
    // to be exactly 1.
    GuiTest::OpenedUrls().clear();
    dlg.HelpButton()->click();
    ASSERT_EQ(GuiTest::OpenedUrls().size(), 1u);
    // Only the fragment is compared, so the check does not depend on where the help pages are.
    EXPECT_EQ(GuiTest::OpenedUrls()[0].fragment(), QStringLiteral("h27005"));
}

TEST_F(FilterSaveAsTest, ArrangeIconsMovesOnlyTheMinimisedWindows) {
    CToDoChildFrame* first = OpenList(QStringLiteral("one.td2"));
    CToDoChildFrame* second = OpenList(QStringLiteral("two.td2"));
    ASSERT_TRUE(first && second);
    // The window is put in its normal state first, so that the geometry set next is the one
    // arranging must leave alone.
    first->showNormal();
    first->setGeometry(40, 30, 200, 150);
    second->showMinimized();
    // Moved off its place so that the command has work to do: from (100, 10) it must go to the
    // left edge and down to the bottom.
    second->move(100, 10);
    frame.Command(ID_WINDOW_ARRANGE)->trigger();
    EXPECT_EQ(first->geometry(), QRect(40, 30, 200, 150));
    const QRect area = frame.MdiArea()->viewport()->rect();
    EXPECT_EQ(second->x(), 0);
    // bottom() is the last row inside a rectangle, y + height - 1, on both sides, so the two
    // values can be compared without a correction.
    EXPECT_EQ(second->geometry().bottom(), area.bottom());
}

} // namespace
