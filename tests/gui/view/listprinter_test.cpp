// Print and Print Preview of a list window: the empty print list's message, the printer dialog
// before the job, the pages reaching the chosen printer, and the preview's window placement.
#include "guitestsupport.h"
#include "testenv.h"

#include "document/tododoc.h"
#include "model/todoitem.h"
#include "view/listprinter.h"
#include "view/todochildframe.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using GuiTest::MakeItem;

namespace {

// Compared for equality, so a single extra style bit on the message fails the test.
constexpr unsigned kOkOnly = 0x00;

// Puts one list window in an MDI area inside a plain main window, with no application frame around
// it. The printer dialog is replaced by a function the test installs, and messages are read from
// the shared test user interface. Each test adds items, installs its answers, and only then calls
// ListPrinter.
class ListPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixes today at 18 December 2026, so the day offsets given to MakeItem lead to the same
        // dates on every run.
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
        TestEnv::UI().messages.clear();
        main.setCentralWidget(mdi);
        main.resize(800, 600);
        frame = new CToDoChildFrame;
        mdi->addSubWindow(frame);
        Doc().SetTitle(QStringLiteral("Errands"));
        main.show();
        // Set before showing, so the window has a known normal rectangle that the placement test
        // can expect back.
        frame->setGeometry(10, 20, 300, 200);
        frame->show();
        ASSERT_TRUE(GuiTest::WaitFor([&] { return frame->isVisible(); }));
    }
    void TearDown() override {
        // The setup function is kept by ListPrinter beyond the test and captures this fixture.
        // Left installed, it would be called with a dangling `this` by a later test.
        ListPrinter::SetPrinterSetup(nullptr);
        TestEnv::UI().messages.clear();
    }

    CToDoDoc& Doc() { return *frame->Document(); }
    void AddItem(int dayOffset, const QString& text) {
        Doc().AddItem(MakeItem(ITEM_TODO, dayOffset, text), false);
        Doc().RefreshView();
    }
    QString PdfPath() const { return TestEnv::TempDir() + QStringLiteral("/printed.pdf"); }
    // The printer dialog answered as a person would who chose a PDF file, or Cancel.
    void AnswerPrinterDialog(bool accept) {
        // The PDF target is set even when the answer is Cancel. A file at PdfPath() afterwards
        // would therefore show that a job ran despite the refusal. `dialogs` counts how often
        // printing asked.
        ListPrinter::SetPrinterSetup([this, accept](QPrinter& printer, QWidget*) {
            ++dialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(PdfPath());
            return accept;
        });
    }
    // Runs `check` once the preview window shows, then closes it.
    void WhenPreviewShows(std::function<void(QPrintPreviewDialog&)> check) {
        // Must be armed before ListPrinter::Preview is called, because the preview is closed from
        // this timer while that call is still running. If no preview opens, the timer keeps
        // polling until `main`, its parent, is destroyed.
        auto* timer = new QTimer(&main);
        QObject::connect(timer, &QTimer::timeout, [timer, check] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
                if (preview && preview->isVisible()) {
                    // Stopped first, so that events processed inside `check` cannot start the
                    // check a second time.
                    timer->stop();
                    check(*preview);
                    // Closing the dialog is what lets the waiting Preview call return to the test.
                    preview->reject();
                    timer->deleteLater();
                    return;
                }
            }
        });
        timer->start(10);
    }

    QMainWindow main;
    // setCentralWidget() hands the area to `main`, and the area becomes parent of the list window,
    // so neither is deleted here.
    QMdiArea* mdi = new QMdiArea;
    CToDoChildFrame* frame = nullptr;
    int dialogs = 0;
};

// Runs the external pdftotext program, which must be on the PATH; the final "-" sends the text to
// standard output. If it cannot start or takes over 30 seconds, the expectation fails and the text
// returned is whatever had arrived, possibly none.
QString PdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(ListPrinterTest, NothingToPrintShowsTheMessageWithOnlyOkAndStartsNoJob) {
    // The document is not empty: its one item is due 17 January 2027, 30 days ahead, which lies
    // outside the days shown. It is the print list that has nothing in it.
    AddItem(30, QStringLiteral("Beyond the days shown"));
    AnswerPrinterDialog(true);
    int previews = 0;
    WhenPreviewShows([&](QPrintPreviewDialog&) { ++previews; });
    QFile::remove(PdfPath());

    ListPrinter::Print(*frame);
    ListPrinter::Preview(*frame, main);
    QApplication::processEvents();

    // One message comes from Print and one from Preview.
    ASSERT_EQ(TestEnv::UI().messages.size(), 2u);
    for (const auto& m : TestEnv::UI().messages) {
        EXPECT_EQ(m.text, QStringLiteral("No items for selected date to print."));
        EXPECT_EQ(m.style, kOkOnly);
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(main.isMaximized());
    EXPECT_FALSE(QFile::exists(PdfPath()));
    EXPECT_TRUE(Doc().GetPrintList().entries.empty());
}

TEST_F(ListPrinterTest, PrintAsksForThePrinterThenPrintsTheReportOnIt) {
    AddItem(0, QStringLiteral("Buy stamps"));
    AddItem(1, QStringLiteral("Post the letters"));
    const bool modifiedBefore = Doc().IsModified();

    AnswerPrinterDialog(false);
    // Removes a file left by an earlier test, so the existence check below speaks only for this
    // call.
    QFile::remove(PdfPath());
    ListPrinter::Print(*frame);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(QFile::exists(PdfPath())) << "cancelled: no job";

    AnswerPrinterDialog(true);
    ListPrinter::Print(*frame);
    const QString text = PdfText(PdfPath());
    EXPECT_TRUE(text.contains(QStringLiteral("Kalvory - Errands"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Buy stamps")));
    EXPECT_TRUE(text.contains(QStringLiteral("Post the letters")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1")));
    EXPECT_TRUE(TestEnv::UI().messages.empty());
    // The print list is built for the job and has to be empty again afterwards, and printing must
    // not mark the document as modified.
    EXPECT_TRUE(Doc().GetPrintList().entries.empty());
    EXPECT_EQ(Doc().IsModified(), modifiedBefore);
}

TEST_F(ListPrinterTest, APrinterThatCannotStartEndsTheJobWithTheMessage) {
    AddItem(0, QStringLiteral("Buy stamps"));
    const bool modifiedBefore = Doc().IsModified();
    const int itemsBefore = Doc().GetCount();
    // The dialog is accepted, but the folder of the output file does not exist, so the failure
    // comes when the job starts and not from a cancelled choice.
    ListPrinter::SetPrinterSetup([](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(TestEnv::TempDir() + QStringLiteral("/no/such/folder/x.pdf"));
        return true;
    });
    ListPrinter::Print(*frame);
    ASSERT_EQ(TestEnv::UI().messages.size(), 1u);
    EXPECT_EQ(TestEnv::UI().messages[0].text, QStringLiteral("Failed to start print job."));
    // A failed start has to leave the document as a finished job does: same items, same modified
    // state, no print list.
    EXPECT_EQ(Doc().IsModified(), modifiedBefore);
    EXPECT_EQ(Doc().GetCount(), itemsBefore);
    EXPECT_TRUE(Doc().GetPrintList().entries.empty());
}

// `name` also becomes the last part of the test's name, so it may hold only letters, digits and
// underscores.
struct PlacementCase {
    const char* name;
    Qt::WindowState before;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class PreviewPlacementTest : public ListPrinterTest,
                             public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PreviewPlacementTest, BothWindowsAreMaximisedDuringThePreviewAndPutBackAfterIt) {
    AddItem(0, QStringLiteral("Buy stamps"));
    // Read before the state changes, since geometry() of a maximised or minimised window is no
    // longer its normal rectangle.
    const QRect normal = frame->geometry();
    const Qt::WindowState before = GetParam().before;
    if (before == Qt::WindowMaximized)
        frame->showMaximized();
    else if (before == Qt::WindowMinimized)
        frame->showMinimized();
    QApplication::processEvents();

    bool mainMaximized = false, frameMaximized = false;
    int pages = 0;
    // The states are copied while the preview is open; once Preview returns, both windows have
    // been put back and could not show them.
    WhenPreviewShows([&](QPrintPreviewDialog& preview) {
        mainMaximized = main.isMaximized();
        frameMaximized = frame->isMaximized();
        if (auto* widget = preview.findChild<QPrintPreviewWidget*>())
            pages = widget->pageCount();
    });
    ListPrinter::Preview(*frame, main);

    EXPECT_TRUE(mainMaximized);
    EXPECT_TRUE(frameMaximized);
    EXPECT_EQ(pages, 1);
    EXPECT_FALSE(main.isMaximized()) << "the main window at its normal size again";
    EXPECT_EQ(frame->isMaximized(), before == Qt::WindowMaximized);
    EXPECT_EQ(frame->isMinimized(), before == Qt::WindowMinimized);
    // Only in the normal state does geometry() answer the normal rectangle. The other two cases
    // are covered by the stored placement below.
    if (before == Qt::WindowNoState) {
        EXPECT_EQ(frame->geometry(), normal);
    }
    bool storedMaximized = false, storedMinimized = false;
    // The document stores the normal rectangle apart from the two flags. In the Maximized case it
    // must hold `normal` with storedMaximized true, not the enlarged rectangle of the preview.
    EXPECT_EQ(Doc().GetWindowPlacement(&storedMaximized, &storedMinimized), normal);
    EXPECT_EQ(storedMaximized, before == Qt::WindowMaximized);
    EXPECT_EQ(storedMinimized, before == Qt::WindowMinimized);
    EXPECT_TRUE(Doc().GetPrintList().entries.empty());
}

INSTANTIATE_TEST_SUITE_P(Placements, PreviewPlacementTest,
                         ::testing::Values(PlacementCase{"Normal", Qt::WindowNoState},
                                           PlacementCase{"Maximized", Qt::WindowMaximized},
                                           PlacementCase{"Minimized", Qt::WindowMinimized}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
