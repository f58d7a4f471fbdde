// The save that opening a list makes necessary (its new overdue marks): the list's window is
// drawn first and the save follows right after; a close before that saves the list, and a
// window that is never drawn saves it all the same.
#include "guitestsupport.h"
#include "testenv.h"

#include "app/kalvoryapp.h"
#include "app/mainframe.h"
#include "app/widgetuserinterface.h"
#include "document/listreader.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "schedule/misseditemsdlg.h"
#include "view/todochildframe.h"
#include "view/todoview.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

using GuiTest::MakeItem;
using GuiTest::WaitFor;

const QString kLate = QStringLiteral("Pay the bill");

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The "Contents" stream of the list file `bytes` (empty when it does not read).
QByteArray ContentsOf(const QString& path, const QByteArray& bytes) {
    CListFileData data;
    CListReadError error;
    return ReadListFile(path, bytes, data, error) ? data.contentsBytes : QByteArray();
}

// Whether the items of the list on disk at `path` were saved since it held `before`. The marks
// of opening live in the stored status words, which a reader drops (they are made again on every
// opening): the stored items are what shows them, not the header that a close rewrites.
bool SavedSince(const QString& path, const QByteArray& before) {
    const QByteArray now = ContentsOf(path, FileBytes(path));
    return !now.isEmpty() && now != ContentsOf(path, before);
}

// Watches the first drawing of a list window's tree: whether it came, and whether the list on
// disk was still the one from before the opening at that moment.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(const QString& path, QByteArray before) : m_path(path), m_before(before) {
        qApp->installEventFilter(this);
    }
    ~FirstPaintWatch() override { qApp->removeEventFilter(this); }
    bool painted = false;
    bool fileUnchangedThen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted && event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && qobject_cast<CToDoView*>(widget->parentWidget())) {
                painted = true;
                fileUnchangedThen = FileBytes(m_path) == m_before;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_path;
    QByteArray m_before;
};

class OpeningSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
        TestEnv::WriteSettings("");
        ASSERT_TRUE(frame.Create());
        frame.resize(700, 600);
        ui.SetMainFrame(&frame);
        TestEnv::App().SetUserInterface(&ui);
        // A list whose task of two days ago is not marked overdue yet: opening marks it.
        path = TestEnv::TempDir() + QStringLiteral("/late.td2");
        QFile::remove(path);
        {
            CToDoDoc list;
            list.AddItem(MakeItem(ITEM_TODO, -2, kLate), false);
            list.AddItem(MakeItem(ITEM_TODO, 1, QStringLiteral("Tidy up")), false);
            ASSERT_TRUE(list.DoSave(path));
        }
        before = FileBytes(path);
    }
    void TearDown() override {
        TestEnv::App().SetUserInterface(&TestEnv::UI());
        frame.close();
    }

    // A change after the opening's save: its save is queued and runs as soon as the loop does.
    void ExpectALaterSaveToRunAtOnce(CToDoChildFrame& child) {
        CToDoDoc& list = *child.Document();
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i)->m_szDescription == QStringLiteral("Tidy up"))
                list.GetItem(i)->m_szDescription = QStringLiteral("Tidy up the cellar");
        list.SetModifiedFlag();
        child.View()->PostSave();
        EXPECT_FALSE(child.View()->HasPendingSave());
        QApplication::processEvents();
        EXPECT_FALSE(list.IsModified());
        EXPECT_NE(FileBytes(path).indexOf("Tidy up the cellar"), -1);
    }

    CMainFrame frame;
    CWidgetUserInterface ui;
    QString path;
    QByteArray before;
};

TEST_F(OpeningSaveTest, TheWindowIsDrawnFirstAndTheMarksAreSavedRightAfter) {
    frame.show();
    FirstPaintWatch watch(path, before);
    QPointer<CToDoChildFrame> child = frame.OpenDocumentFile(path);
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->Document()->GetItem(0)->IsOverdue());
    // Opened, marked, not saved yet: the save waits for the drawing.
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_TRUE(child->View()->HasPendingSave());

    ASSERT_TRUE(WaitFor([&] { return !child->View()->HasPendingSave(); }));
    EXPECT_TRUE(watch.painted);
    EXPECT_TRUE(watch.fileUnchangedThen);
    EXPECT_TRUE(SavedSince(path, before));
    EXPECT_FALSE(child->Document()->IsModified());

    // Once drawn, a change's save is queued as usual.
    ExpectALaterSaveToRunAtOnce(*child);
}

// Closing before the save ran, by each way a list is closed: its window, the main window, the
// orderly close of a SIGTERM.
TEST_F(OpeningSaveTest, AClosingBeforeTheSaveSavesTheMarks) {
    struct Case {
        const char* name;
        std::function<void(CToDoChildFrame&)> close;
    };
    CMainFrame* main = &frame;
    const Case cases[] = {
        {"list window", [](CToDoChildFrame& child) { child.close(); }},
        {"main window", [main](CToDoChildFrame&) { main->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(path); // the list as it was before the opening
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(before), before.size());
        }
        frame.show();
        QPointer<CToDoChildFrame> child = frame.OpenDocumentFile(path);
        ASSERT_TRUE(child);
        ASSERT_TRUE(child->View()->HasPendingSave());
        ASSERT_EQ(FileBytes(path), before);
        QPointer<CToDoView> view = child->View();
        c.close(*child);
        EXPECT_TRUE(SavedSince(path, before));
        // The save that was waiting finds nothing left to save.
        const QByteArray saved = FileBytes(path);
        EXPECT_TRUE(WaitFor([&] { return !view || !view->HasPendingSave(); }));
        EXPECT_EQ(FileBytes(path), saved);
    }
}

// A start into the notification area draws no list window, so the save waits its longest: a
// SIGTERM meanwhile closes the program in order, and the list is saved on the way out.
TEST_F(OpeningSaveTest, SigtermBeforeTheSaveSavesTheMarks) {
    FirstPaintWatch watch(path, before);
    CKalvoryApp app({QStringLiteral("/NoSplash"), QStringLiteral("/Tray"), path}, &TestEnv::App());
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(app.MainFrame()->Frames().size(), 1u);
    ASSERT_TRUE(app.MainFrame()->Frames()[0]->View()->HasPendingSave());
    ASSERT_EQ(FileBytes(path), before);
    ::raise(SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return app.MainFrame()->IsClosing(); }));
    EXPECT_FALSE(watch.painted);
    EXPECT_TRUE(SavedSince(path, before));
    app.ExitInstance();
}

TEST_F(OpeningSaveTest, AWindowThatIsNeverDrawnSavesTheMarksAllTheSame) {
    // The main window is not shown: its list window is never drawn.
    FirstPaintWatch watch(path, before);
    QPointer<CToDoChildFrame> child = frame.OpenDocumentFile(path);
    ASSERT_TRUE(child);
    EXPECT_EQ(FileBytes(path), before);
    ASSERT_TRUE(WaitFor([&] { return SavedSince(path, before); }, 5000));
    EXPECT_FALSE(watch.painted);
    EXPECT_FALSE(child->View()->HasPendingSave());
    EXPECT_FALSE(child->Document()->IsModified());

    // Only the opening's save waits: a later change's save is queued, drawn or not.
    ExpectALaterSaveToRunAtOnce(*child);
}

// What the start's opening marked done without a word shows in its own window (notifications
// off) once the list's window has been drawn.
TEST_F(OpeningSaveTest, TheMissedItemsWindowFollowsTheFirstDrawing) {
    {
        CToDoDoc list;
        auto backup = MakeItem(ITEM_APPLICATION, -3, QStringLiteral("backup.sh"));
        backup->m_DueTime = CTimeInterval(0, 8, 0, 0);
        list.AddItem(std::move(backup), false);
        ASSERT_TRUE(list.DoSave(path));
    }
    before = FileBytes(path);
    TestEnv::WriteSettings("[Desktop Preferences]\r\nNotifications=0\r\n");
    const auto missedWindow = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<CMissedItemsDlg*>(w); dlg && dlg->isVisible())
                return dlg;
        return static_cast<CMissedItemsDlg*>(nullptr);
    };
    FirstPaintWatch watch(path, before);
    CKalvoryApp app({QStringLiteral("/NoSplash"), path}, &TestEnv::App());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(missedWindow(), nullptr);
    bool paintedFirst = false;
    ASSERT_TRUE(WaitFor([&] {
        paintedFirst = watch.painted;
        return missedWindow() != nullptr;
    }));
    EXPECT_TRUE(paintedFirst);
    EXPECT_EQ(missedWindow()->List()->topLevelItemCount(), 1);
    missedWindow()->close();
    app.MainFrame()->close();
    app.ExitInstance();
}

// A list window that is never drawn holds a task half a second at the most; a task whose
// context went meanwhile does not run.
TEST(AfterFirstDrawing, AWindowNeverDrawnHoldsTheTaskHalfASecondAndAGoneContextDropsIt) {
    CToDoView hidden;
    int ran = 0, dropped = 0;
    QObject keeps;
    auto goes = std::make_unique<QObject>();
    CToDoView::AfterFirstDrawing(&keeps, [&] { ++ran; });
    CToDoView::AfterFirstDrawing(goes.get(), [&] { ++dropped; });
    goes.reset();
    QApplication::processEvents();
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(WaitFor([&] { return ran == 1; }, 5000));
    QApplication::processEvents();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(dropped, 0);
}

} // namespace
