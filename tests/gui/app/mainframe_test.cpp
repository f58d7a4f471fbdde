// The main window and the start-up steps run in this process: the lists of the last run, the
// placement written while maximised, the tray icon's state, closing while paging, and the
// switches of the command line.
#include "guitestsupport.h"
#include "settings/profilefile.h"
#include "testenv.h"

#include "app/commands.h"
#include "app/kalvoryapp.h"
#include "app/keywordfile.h"
#include "app/mainframe.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "view/splashwnd.h"
#include "view/todochildframe.h"
#include "view/todoview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using GuiTest::WaitFor;

// Saves an empty list under the temporary folder and returns its full path. A file left by an
// earlier test is removed first, so each caller starts from a fresh one. A failed save is
// recorded, but the path is still returned.
QString MakeList(const QString& name) {
    const QString path = TestEnv::TempDir() + u'/' + name;
    QFile::remove(path);
    CToDoDoc list;
    EXPECT_TRUE(list.DoSave(path));
    return path;
}

// The tests share the one application object behind TestEnv::App(), so whatever a start or a close
// sets there would reach the next test. TearDown also runs after a failed ASSERT, which makes it
// the right place to reset these fields.
class MainFrameTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Later tests count the entries in TestEnv::UI().messages, so the shared application must
        // report to that interface again.
        TestEnv::App().SetUserInterface(&TestEnv::UI());
        TestEnv::App().m_bPaging = false;
        TestEnv::App().m_bItemsPending = false;
        TestEnv::App().m_bRecordOpenLists = false;
        TestEnv::App().m_nLastOpenDoc = 0;
    }
};

// Follows one whole round: the stored numbers become windows at the start, and closing turns the
// windows back into numbers.
TEST_F(MainFrameTest, LastOpenFilesStopAtTheGapAndActivateByPosition) {
    const QString one = MakeList(QStringLiteral("one.td2"));
    const QString two = MakeList(QStringLiteral("two.td2"));
    const QString four = MakeList(QStringLiteral("four.td2"));
    // The settings must be written before InitInstance, which opens the lists they name.
    TestEnv::WriteSettings(
        QStringLiteral("[Last Open Files]\nDoc1=%1\nDoc2=%2{RO}\nDoc4=%3\nActiveNum=1\n")
            .arg(one, two, four)
            .toUtf8());

    CKalvoryApp app({QStringLiteral("/NoSplash")}, &TestEnv::App());
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    // Frames come in the order of their Doc numbers, so index 0 stands for Doc1 and index 1 for
    // Doc2.
    const auto frames = frame->Frames();
    ASSERT_EQ(frames.size(), 2u); // Doc4 lies beyond the gap
    EXPECT_EQ(frames[0]->Document()->GetPathName(), one);
    EXPECT_EQ(frames[1]->Document()->GetPathName(), two);
    // The path compared above carries no {RO}, so the mark was cut off the name and turned into
    // these two states.
    EXPECT_TRUE(frames[1]->Document()->IsReadOnly());
    EXPECT_TRUE(frames[1]->Document()->m_fReadOnlyRequested);
    EXPECT_FALSE(frames[0]->Document()->IsReadOnly());
    EXPECT_FALSE(app.IsFirstStart());
    // ActiveNum 1 is posted: the first window comes to the front once the loop runs.
    EXPECT_TRUE(WaitFor([&] { return frame->ActiveFrame() == frames[0]; }));

    // Closing records both again, the read-only one with its mark, the first one as active.
    frame->close();
    // The frame is still used after close(), so closing must not destroy it at once.
    EXPECT_TRUE(frame->IsClosing());
    CProfileFile& ini = TestEnv::App().Settings();
    EXPECT_EQ(ini.GetString(QStringLiteral("Last Open Files"), QStringLiteral("Doc1"), QString()),
              one);
    EXPECT_EQ(ini.GetString(QStringLiteral("Last Open Files"), QStringLiteral("Doc2"), QString()),
              two + QStringLiteral("{RO}"));
    // Asking with the default "gone" shows that the key is absent: the old Doc4 entry was erased
    // by the close, not left behind the two lists just recorded.
    EXPECT_EQ(ini.GetString(QStringLiteral("Last Open Files"), QStringLiteral("Doc4"),
                            QStringLiteral("gone")),
              QStringLiteral("gone"));
    // ActiveNum counts from 1, so frames[0] is written as 1. The default 0 would show up if
    // nothing had been written.
    EXPECT_EQ(ini.GetInt(QStringLiteral("Last Open Files"), QStringLiteral("ActiveNum"), 0), 1);
    app.ExitInstance();
}

// ActiveNum=2 with Doc2 missing tells two ways of counting apart. By Doc number it would name the
// file that failed; by windows opened it names the second window, which shows Doc3. The missing
// file also doesn't end the reading, as a gap in the numbers does.
TEST_F(MainFrameTest, MissingListIsReportedAndActiveNumCountsWindowsOpened) {
    const QString one = MakeList(QStringLiteral("a.td2"));
    const QString three = MakeList(QStringLiteral("c.td2"));
    const QString missing = TestEnv::TempDir() + QStringLiteral("/gone.td2");
    TestEnv::WriteSettings(
        QStringLiteral("[Last Open Files]\nDoc1=%1\nDoc2=%2\nDoc3=%3\nActiveNum=2\n")
            .arg(one, missing, three)
            .toUtf8());
    // Has to exist before InitInstance, so that it is in place when the message about gone.td2
    // appears.
    GuiTest::MessageAnswerer answerer;
    // The switch is in lower case here and in mixed case elsewhere, since switches are matched
    // without regard to case.
    CKalvoryApp app({QStringLiteral("/nosplash")}, &TestEnv::App());
    ASSERT_TRUE(app.InitInstance());
    const auto frames = app.MainFrame()->Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1]->Document()->GetPathName(), three);
    // The file error reached the person through the message box.
    EXPECT_TRUE(WaitFor([&] { return !answerer.texts.isEmpty(); }));
    EXPECT_TRUE(answerer.texts.join(u'\n').contains(QStringLiteral("gone.td2")));
    // The activation is posted during the start, so it can only be seen after the event loop has
    // run.
    EXPECT_TRUE(WaitFor([&] { return app.MainFrame()->ActiveFrame() == frames[1]; }));
    app.MainFrame()->close();
    app.ExitInstance();
}

// Two claims to the front compete here: ActiveNum=1 asks for x.td2, while the command line names
// another list. The command line has to win. Its path holds a blank and ends in {RO}, so both must
// survive the way through the command line.
TEST_F(MainFrameTest, CommandLineListIsOpenedReadOnlyAndStaysActive) {
    const QString one = MakeList(QStringLiteral("x.td2"));
    const QString work = MakeList(QStringLiteral("Work list.td2"));
    TestEnv::WriteSettings(
        QStringLiteral("[Last Open Files]\nDoc1=%1\nActiveNum=1\n").arg(one).toUtf8());
    CKalvoryApp app({QStringLiteral("/NoSplash"), work + QStringLiteral("{RO}")}, &TestEnv::App());
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_EQ(frame->Frames().size(), 2u);
    // Lets a posted activation run before the check. Without this the command line's window could
    // be in front merely because the stored one had not had its turn yet.
    QApplication::processEvents();
    ASSERT_NE(frame->ActiveFrame(), nullptr);
    EXPECT_EQ(frame->ActiveFrame()->Document()->GetPathName(), work);
    EXPECT_TRUE(frame->ActiveFrame()->Document()->IsReadOnly());
    frame->close();
    app.ExitInstance();
}

// While maximised, the window's own geometry is that of the screen. Writing that would lose the
// size to go back to, so the normal rectangle has to be written instead.
TEST_F(MainFrameTest, UpdateIniFileWhileMaximisedWritesTheNormalRectangle) {
    TestEnv::WriteSettings("[Main Window]\nx=120\ny=90\nwidth=500\nheight=400\n");
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    EXPECT_TRUE(frame.IsTimerRunning());
    frame.show();
    EXPECT_EQ(frame.NormalPlacement(), QRect(120, 90, 500, 400));
    frame.showMaximized();
    // Maximising can take effect some time after the call. Waiting for the width to leave 500 as
    // well as for the state makes sure that the 500 read below comes from the remembered
    // rectangle, not from a window that has yet to grow.
    ASSERT_TRUE(WaitFor([&] { return frame.isMaximized() && frame.width() != 500; }));
    frame.UpdateINIFile();
    // UpdateINIFile does more than write: it stops the timer and, as checked at the end, sets
    // m_bRecordOpenLists. Other tests use both as signs of whether it ran.
    EXPECT_FALSE(frame.IsTimerRunning());
    CProfileFile& ini = TestEnv::App().Settings();
    EXPECT_EQ(ini.GetInt(QStringLiteral("Main Window"), QStringLiteral("x"), -1), 120);
    EXPECT_EQ(ini.GetInt(QStringLiteral("Main Window"), QStringLiteral("y"), -1), 90);
    EXPECT_EQ(ini.GetInt(QStringLiteral("Main Window"), QStringLiteral("width"), -1), 500);
    EXPECT_EQ(ini.GetInt(QStringLiteral("Main Window"), QStringLiteral("height"), -1), 400);
    EXPECT_TRUE(TestEnv::App().m_bRecordOpenLists);
}

// No placement stored (a first start): both toolbars whole, and a list window that never had
// one fills the main window and shows a week of day texts whole.
TEST_F(MainFrameTest, AFirstStartShowsTheToolbarsAndAWeekOfDaysWhole) {
    // Empty settings hold no [Main Window] section, which is what makes this count as a start
    // without a placement.
    TestEnv::WriteSettings("");
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    frame.show();
    QApplication::processEvents();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = frame.NormalPlacement();
    EXPECT_TRUE(area.contains(placed));
    // Centres are whole pixels, so halving an odd size can shift them by one in each direction;
    // the sum of both shifts may therefore reach 2.
    EXPECT_LE((placed.center() - area.center()).manhattanLength(), 2);
    // At least two thirds of the free screen area each way: with 1920 by 1080 available, that is
    // 1280 by 720.
    EXPECT_GE(placed.width(), area.width() * 2 / 3);
    EXPECT_GE(placed.height(), area.height() * 2 / 3);
    const auto bars = frame.findChildren<QToolBar*>();
    ASSERT_EQ(bars.size(), 2);
    for (QToolBar* bar : bars) {
        EXPECT_TRUE(bar->isVisible()) << bar->objectName().toStdString();
        // A toolbar narrower than its size hint hides its last buttons behind an extension arrow,
        // so being visible alone does not prove that it is whole.
        EXPECT_GE(bar->width(), bar->sizeHint().width()) << bar->objectName().toStdString();
    }

    const QString path = TestEnv::TempDir() + QStringLiteral("/week.td2");
    QFile::remove(path);
    {
        // One item for each of the offsets 0 to 6 gives seven different days, so every weekday's
        // text is among the rows measured. The block ends the document's life before the frame
        // opens the same file.
        CToDoDoc list;
        for (int day = 0; day < 7; ++day)
            list.AddItem(GuiTest::MakeItem(ITEM_TODO, day, QStringLiteral("x")), false);
        ASSERT_TRUE(list.DoSave(path));
    }
    CToDoChildFrame* child = frame.OpenDocumentFile(path);
    ASSERT_NE(child, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(child->geometry(), QRect(QPoint(0, 0), frame.MdiArea()->viewport()->size()));
    CToDoView* view = child->View();
    // Rows under a collapsed parent are not laid out and would be left out of the width measured
    // below.
    view->expandAll();
    QApplication::processEvents();
    // The widest row the tree draws, with its indentation (public on the base class).
    const int widest = static_cast<QAbstractItemView*>(view)->sizeHintForColumn(0);
    // A view with nothing to measure gives no positive width and would pass the next check without
    // showing anything.
    EXPECT_GT(widest, 0);
    EXPECT_LE(widest, view->viewport()->width());
}

// A stored placement is taken exactly as it stands, however small.
TEST_F(MainFrameTest, AStoredPlacementIsTakenAsItIs) {
    // This size is far below what a first start would choose, so a minimum or a correction applied
    // to stored values would show.
    TestEnv::WriteSettings("[Main Window]\nx=30\ny=40\nwidth=264\nheight=288\n");
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    EXPECT_EQ(frame.NormalPlacement(), QRect(30, 40, 264, 288));
    frame.show();
    // Writing after show() proves that showing the window did not change the values, so they don't
    // drift from one run to the next.
    frame.UpdateINIFile();
    CProfileFile& ini = TestEnv::App().Settings();
    EXPECT_EQ(ini.GetInt(QStringLiteral("Main Window"), QStringLiteral("width"), -1), 264);
    EXPECT_EQ(ini.GetInt(QStringLiteral("Main Window"), QStringLiteral("height"), -1), 288);
    EXPECT_EQ(ini.GetInt(QStringLiteral("Main Window"), QStringLiteral("x"), -1), 30);
}

// The splash opens above the main window: shown after it, owned by it.
TEST_F(MainFrameTest, TheSplashShowsAboveTheMainWindow) {
    TestEnv::WriteSettings("");
    // An event filter that notes each top-level window when it is shown or restacked. It returns
    // false so that the events still reach their receivers.
    struct Order : QObject {
        QList<QObject*> shown; // windows shown or raised, in order
        bool eventFilter(QObject* watched, QEvent* event) override {
            if ((event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange) &&
                watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                shown.append(watched);
            return false;
        }
    } order;
    // Installed on the application object, the filter sees the events of all widgets. It goes in
    // before the start and comes out right after it, so only the start-up steps are recorded.
    qApp->installEventFilter(&order);
    // No /NoSplash among the arguments, so the splash is created.
    CKalvoryApp app({}, &TestEnv::App());
    ASSERT_TRUE(app.InitInstance());
    qApp->removeEventFilter(&order);
    CSplashWnd* splash = app.Splash();
    ASSERT_NE(splash, nullptr);
    CMainFrame* frame = app.MainFrame();
    EXPECT_TRUE(splash->isVisible());
    ASSERT_NE(splash->windowHandle(), nullptr);
    EXPECT_EQ(splash->windowHandle()->transientParent(), frame->windowHandle());
    // Needed before the comparison: indexOf gives -1 for a frame that was never recorded, and any
    // position of the splash would then be greater. With frame at 0 and splash at 1, the check
    // below compares 1 with 0.
    ASSERT_TRUE(order.shown.contains(frame));
    EXPECT_GT(order.shown.lastIndexOf(splash), order.shown.indexOf(frame));
    frame->close();
    app.ExitInstance();
}

TEST_F(MainFrameTest, ToolbarsAndStatusBarComeBackAsTheyWereLeft) {
    // Without stored settings the bars start visible, so each trigger() below hides one.
    TestEnv::WriteSettings("");
    {
        // The block destroys the first window before the second is created, so the second can
        // learn the state only from what UpdateINIFile stored.
        CMainFrame frame;
        ASSERT_TRUE(frame.Create());
        frame.show();
        frame.Command(ID_VIEW_ITEM_TOOLBAR)->trigger();
        frame.Command(ID_VIEW_STATUS_BAR)->trigger();
        frame.UpdateINIFile();
    }
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    frame.show();
    // The bars are found by object name. Only the item toolbar was hidden; the other one must stay
    // visible, which shows that the states are stored separately.
    auto* item = frame.findChild<QToolBar*>(QStringLiteral("Toolbar59399"));
    auto* main = frame.findChild<QToolBar*>(QStringLiteral("Toolbar59392"));
    ASSERT_TRUE(item && main);
    EXPECT_FALSE(item->isVisible());
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(frame.statusBar()->isVisible());
    // The menu command has to agree with the restored bar, or its next use would go the wrong way.
    EXPECT_FALSE(frame.Command(ID_VIEW_ITEM_TOOLBAR)->isChecked());
}

// Changing m_bItemsPending does nothing to the icon by itself; UpdateTrayState() carries the flag
// over to the animation and the tooltip, in both directions.
TEST_F(MainFrameTest, TrayIconFollowsThePendingFlag) {
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    CTrayNotifyIcon& tray = frame.Tray();
    EXPECT_TRUE(tray.IsHidden());
    EXPECT_FALSE(tray.IsAnimating());
    EXPECT_EQ(tray.Tooltip(), QStringLiteral("Kalvory: No pending items"));

    TestEnv::App().m_bItemsPending = true;
    frame.UpdateTrayState();
    EXPECT_TRUE(tray.IsAnimating());
    EXPECT_EQ(tray.Tooltip(), QStringLiteral("Kalvory: Items pending"));
    // The starting frame is read first, then any other number within three seconds counts, so the
    // test does not depend on the speed or length of the animation.
    const int shown = tray.AnimationFrame();
    EXPECT_TRUE(WaitFor([&] { return tray.AnimationFrame() != shown; }, 3000)); // it steps on

    TestEnv::App().m_bItemsPending = false;
    frame.UpdateTrayState();
    EXPECT_FALSE(tray.IsAnimating());
    EXPECT_EQ(tray.IconKey(), 2009);
    EXPECT_EQ(tray.Tooltip(), QStringLiteral("Kalvory: No pending items"));
}

// close() returns false when the window refuses the close event. The refusal must come before
// UpdateINIFile, because that would stop the timer of a window that stays open.
TEST_F(MainFrameTest, ClosingWhilePagingOnlyBeeps) {
    TestEnv::WriteSettings("");
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    frame.show();
    TestEnv::App().m_bPaging = true;
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(frame.IsTimerRunning()); // UpdateINIFile did not run
    EXPECT_FALSE(TestEnv::App().m_bRecordOpenLists);
    TestEnv::App().m_bPaging = false;
    // With the flag down the same window closes, so the refusal left nothing behind.
    EXPECT_TRUE(frame.close());
}

TEST_F(MainFrameTest, ClockPaneShowsTheTimeWithSecondsAfterTheFirstTick) {
    // The separator and the leading zero come from these settings: hour 9 has to appear as 09.
    TestEnv::WriteSettings("[intl]\niTime=1\nsTime=:\niTLZero=1\n");
    TestEnv::SetLocalNow(2026, 12, 18, 9, 7, 3);
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    // Before the first tick the pane holds five blanks, not a time. OnTimer() is then called
    // directly, so no real second has to pass.
    EXPECT_EQ(frame.ClockText(), QStringLiteral("     "));
    frame.OnTimer();
    EXPECT_EQ(frame.ClockText(), QStringLiteral("09:07:03"));
    TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
}

// A switch is a whole word, never a part of a path; the first occurrence only is removed.
TEST(CommandLine, ParseOptionRemovesTheFirstOccurrenceOnly) {
    // ParseOption changes its text in place: found is its return value, rest is what must remain
    // in the text.
    struct Case {
        const char* text;
        const char* name;
        bool found;
        const char* rest;
    };
    // Only the switch itself is cut out, so blanks around it stay: "/Debug -Debug" becomes "
    // -Debug". A switch must begin the text or follow white space, and must end as a word, which
    // rules out "/Debugger" and "/x/NoSplash". Without a match the text stays unchanged.
    const Case cases[] = {
        {"/NoSplash C:\\Lists\\Work.td2{RO}", "NoSplash", true, " C:\\Lists\\Work.td2{RO}"},
        {"-debug", "Debug", true, ""},
        {"/DEBUG", "Debug", true, ""},
        {"/Debugger", "Debug", false, "/Debugger"},
        {"/x/Debug/list.td2", "Debug", false, "/x/Debug/list.td2"},
        {"/x/NoSplash", "NoSplash", false, "/x/NoSplash"},
        {"\"/home/a b/-embedding\"", "Embedding", false, "\"/home/a b/-embedding\""},
        {"/home/list.td2\t/Debug", "Debug", true, "/home/list.td2\t"},
        {"/Debug -Debug", "Debug", true, " -Debug"},
        {"Debug", "Debug", false, "Debug"},
        {"/Deb", "Debug", false, "/Deb"},
        {"list.td2 /Embedding", "Embedding", true, "list.td2 "},
        {"a-b/c", "Debug", false, "a-b/c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(CKalvoryApp::ParseOption(text, QString::fromLatin1(c.name)), c.found);
        EXPECT_EQ(text, QString::fromLatin1(c.rest));
    }
    // Arguments are joined with one blank, and one that contains a blank is put in quotes, so it
    // can be told apart from two arguments later.
    EXPECT_EQ(CKalvoryApp::CommandLineText(
                  {QStringLiteral("/NoSplash"), QStringLiteral("/home/a b/Work.td2")}),
              QStringLiteral("/NoSplash \"/home/a b/Work.td2\""));
}

TEST(Keywords, BlankLinesAreDroppedAndAnEmptyListLeavesTheFile) {
    const QString path = TestEnv::TempDir() + QStringLiteral("/keywords.lst");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Mixes both kinds of line ending, has blank lines of each kind and leaves the last line open.
    // The repeated Home must survive, since duplicates are kept.
    f.write("Home\r\n\r\nWork\r\nHome\r\n\nFamily");
    f.close();
    QStringList keywords;
    LoadKeywords(path, keywords);
    EXPECT_EQ(keywords, (QStringList{QStringLiteral("Home"), QStringLiteral("Work"),
                                     QStringLiteral("Home"), QStringLiteral("Family")}));
    // A blank keyword in the list itself must not become a blank line: saving drops it and ends
    // each line with CR LF, the last one included.
    keywords.insert(1, QString());
    ASSERT_TRUE(SaveKeywords(path, keywords));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Home\r\nWork\r\nHome\r\nFamily\r\n"));
    f.close();
    QStringList none;
    // A file that does not exist simply gives no keywords.
    LoadKeywords(TestEnv::TempDir() + QStringLiteral("/no-such.lst"), none);
    EXPECT_TRUE(none.isEmpty());
}

// An empty list alone can't tell whether the keywords were removed on purpose, so
// m_bKeywordsEdited decides. Not edited, the file keeps "Home"; edited, it becomes empty. A list
// with keywords is written either way.
TEST(Keywords, AtExitAnUntouchedEmptyListLeavesTheFileAndAnEmptiedOneEmptiesIt) {
    CToDoApp& app = TestEnv::App();
    app.m_strKeywordFile = TestEnv::TempDir() + QStringLiteral("/exit-keywords.lst");
    // The QFile is local, so it is closed and its data written out before SaveKeywordsAtExit looks
    // at the file.
    const auto write = [&](const QByteArray& data) {
        QFile f(app.m_strKeywordFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    };
    // Returning "missing" keeps a deleted file apart from an emptied one.
    const auto read = [&] {
        QFile f(app.m_strKeywordFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    };
    struct Case {
        const char* name;
        QStringList keywords;
        bool edited;
        QByteArray after;
    };
    const Case cases[] = {
        {"untouched empty list", {}, false, "Home\r\n"},
        {"emptied by the preferences", {}, true, ""},
        {"keywords", {QStringLiteral("Bank"), QStringLiteral("Work")}, false, "Bank\r\nWork\r\n"},
    };
    for (const Case& c : cases) {
        write("Home\r\n");
        app.m_Keywords = c.keywords;
        app.m_bKeywordsEdited = c.edited;
        SaveKeywordsAtExit(app);
        EXPECT_EQ(read(), c.after) << c.name;
    }
    // The application object is shared, so the keywords of the last case must not stay in it.
    app.m_Keywords.clear();
    app.m_bKeywordsEdited = false;
}

// A FIFO, an endless device or a huge file as the keyword file: reported, nothing loaded, and
// the start never waits for a writer.
TEST(Keywords, ASpecialOrHugeKeywordFileIsReportedWithoutBlocking) {
    const QString fifo = TestEnv::TempDir() + QStringLiteral("/fifo.lst");
    // Opening a FIFO for reading normally blocks until somebody opens it for writing. Nobody does
    // so here, so a plain open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = TestEnv::TempDir() + QStringLiteral("/huge.lst");
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte above the limit, reached by resizing, so no data has to be written.
    ASSERT_TRUE(f.resize(CProfileFile::kMaxSettingsFileSize + 1));
    f.close();
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), huge}) {
        SCOPED_TRACE(path.toStdString());
        // Cleared for each path, so that the count of one below belongs to this file alone.
        TestEnv::UI().messages.clear();
        QStringList keywords;
        LoadKeywords(path, keywords);
        EXPECT_TRUE(keywords.isEmpty());
        EXPECT_EQ(TestEnv::UI().messages.size(), 1u);
    }
}

} // namespace
