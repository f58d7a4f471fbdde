// The system's message box: the picture and buttons a style gives, and the answers.
#include "guitestsupport.h"
#include "testenv.h"

#include "app/userinterface.h"
#include "view/messagedlg.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Picture = CMessageDlg::Picture;

// Builds message boxes from style values and checks their picture, their buttons and the number
// they answer. The style table asks a box that is never shown, while the answer test goes through
// Answer, which queues a click or key press and then enters the modal loop. The last test covers
// the wait window, which is on screen without being modal, stays open against Escape and close(),
// and takes new text and a new picture meanwhile.
TEST(MessageBox, PictureAndButtonsByStyle) {
    struct Case {
        const char* name;
        unsigned style;
        Picture picture;
        bool question;
    };
    // A named icon outranks the button group: MB_ICONSTOP | MB_YESNO loses Yes and No, and
    // MB_ICONQUESTION | MB_OK gains them. Only without an icon do the buttons choose the picture.
    const Case cases[] = {
        {"OK names no icon: exclamation", MB_OK, Picture::Exclamation, false},
        {"OK-Cancel: exclamation, OK only", MB_OKCANCEL, Picture::Exclamation, false},
        {"Yes-No: question", MB_YESNO, Picture::Question, true},
        {"Yes-No-Cancel: question", MB_YESNOCANCEL, Picture::Question, true},
        {"Abort-Retry-Ignore: no icon, the application's", MB_ABORTRETRYIGNORE,
         Picture::Application, false},
        {"Retry-Cancel: the application's", MB_RETRYCANCEL, Picture::Application, false},
        {"stop icon with Yes-No: only OK", MB_ICONSTOP | MB_YESNO, Picture::Stop, false},
        {"question icon with OK: Yes and No", MB_ICONQUESTION | MB_OK, Picture::Question, true},
        {"information", MB_ICONINFORMATION, Picture::Information, false},
        {"exclamation", MB_ICONEXCLAMATION | MB_YESNO, Picture::Exclamation, false},
        {"unknown icon group", 0x50, Picture::Application, false},
        {"high bits are not read", 0x1000u | MB_YESNO, Picture::Question, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMessageDlg::PictureForStyle(c.style), c.picture);
        CMessageDlg dlg(QStringLiteral("Text & more"), c.style, nullptr);
        EXPECT_EQ(dlg.IsQuestion(), c.question);
        // The box is not on screen here, so isVisible() would be false for any button;
        // isVisibleTo() tells whether it would show along with the box.
        EXPECT_EQ(dlg.YesButton()->isVisibleTo(&dlg), c.question);
        EXPECT_EQ(dlg.NoButton()->isVisibleTo(&dlg), c.question);
        EXPECT_EQ(dlg.OkButton()->isVisibleTo(&dlg), !c.question);
        EXPECT_EQ(dlg.Text(), QStringLiteral("Text & more")); // ampersands as they are
        // The core's view of a question agrees with the box.
        EXPECT_EQ(IsQuestionStyle(c.style), c.question);
    }
}

// Opens the box modally and presses `key` (or clicks `button`) once it shows.
int Answer(unsigned style, const std::function<void(CMessageDlg&)>& act) {
    CMessageDlg dlg(QStringLiteral("Question?"), style, nullptr);
    // A zero timer fires only once an event loop turns, which here is the one inside Run(), so the
    // action meets an open box. It may hold `act` by reference because Answer does not return
    // before Run() does.
    QTimer::singleShot(0, &dlg, [&dlg, &act] { act(dlg); });
    return dlg.Run();
}

TEST(MessageBox, AnswersOneSixSevenAndTwo) {
    EXPECT_EQ(Answer(MB_YESNO, [](CMessageDlg& d) { d.YesButton()->click(); }), IDYES);
    EXPECT_EQ(Answer(MB_YESNO, [](CMessageDlg& d) { d.NoButton()->click(); }), IDNO);
    EXPECT_EQ(Answer(MB_OK, [](CMessageDlg& d) { d.OkButton()->click(); }), IDOK);
    // Escape answers IDCANCEL even though neither MB_OK nor MB_YESNO offers a Cancel button, so a
    // caller that asks Yes or No has a third answer to handle.
    EXPECT_EQ(Answer(MB_OK, [](CMessageDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }), IDCANCEL);
    EXPECT_EQ(Answer(MB_YESNO, [](CMessageDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }),
              IDCANCEL);
    // Enter takes the default: Yes for a question.
    EXPECT_EQ(Answer(MB_YESNO, [](CMessageDlg& d) { QTest::keyClick(&d, Qt::Key_Return); }), IDYES);
}

TEST(MessageBox, WaitWindowCannotBeClosedAndTakesNewText) {
    std::unique_ptr<CMessageDlg> wait(CMessageDlg::CreateWaitWindow(
        QStringLiteral("Please wait...\nCalculated 0 Recurring Items."), 2004, nullptr));
    ASSERT_TRUE(wait->isVisible());
    EXPECT_FALSE(wait->isModal());
    EXPECT_FALSE(wait->YesButton()->isVisibleTo(wait.get()));
    EXPECT_FALSE(wait->NoButton()->isVisibleTo(wait.get()));
    EXPECT_TRUE(wait->OkButton()->isVisibleTo(wait.get()));
    EXPECT_FALSE(wait->OkButton()->isEnabled());
    EXPECT_EQ(wait->GetPicture(), Picture::Kind);
    // Two separate ways out are tried, the key and close(); the window must still be visible after
    // both.
    QTest::keyClick(wait.get(), Qt::Key_Escape);
    wait->close();
    EXPECT_TRUE(wait->isVisible());
    wait->SetText(QStringLiteral("Please wait...\nCalculated 12 Recurring Items."));
    EXPECT_EQ(wait->Text(), QStringLiteral("Please wait...\nCalculated 12 Recurring Items."));
    wait->SetIcon(0);
    EXPECT_EQ(wait->GetPicture(), Picture::Information);
}

} // namespace
