// The file dialog's type switch, the help filter and the control help of the dialog bases.
#include "guitestsupport.h"
#include "testenv.h"

#include "app/helpsystem.h"
#include "dialogs/dialogbase.h"
#include "dialogs/filterfiledialog.h"
#include "view/hyperlink.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Tests the pieces the dialogs are built from: the file dialog's extension handling, first through
// its static helpers and then through a dialog object, the mapping of help contexts to topics, F1
// in a dialog, centring and the hyperlink. Popups and opened addresses go into the lists
// GuiTest::ShownPopups and GuiTest::OpenedUrls instead of the screen and the browser. Those lists
// are shared, so a test clears them before the action whose result it counts.
TEST(FilterFileDialog, ExtensionFollowsTheChosenType) {
    struct Case {
        const char* typed;
        const char* pattern;
        const char* result;
    };
    // A dot counts as the start of an extension only in the last path part and not at its front:
    // "/lists.old/budget" and ".profile" gain an extension, while "budget.tar.txt" loses just
    // ".txt". The pattern "*.*" is taken literally and gives "budget.*".
    const Case cases[] = {
        {"budget.txt", "*.csv", "budget.csv"},
        {"/lists/budget", "*.csv", "/lists/budget.csv"},
        {"/lists.old/budget", "*.td2", "/lists.old/budget.td2"},
        {"budget.tar.txt", "*.td2", "budget.tar.td2"},
        {"budget.txt", "*.*", "budget.*"},
        {".profile", "*.txt", ".profile.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString ext = CFilterFileDialog::PatternExtension(QString::fromUtf8(c.pattern));
        EXPECT_EQ(CFilterFileDialog::ReplaceExtension(QString::fromUtf8(c.typed), ext),
                  QString::fromUtf8(c.result));
    }
    const QString saveFilter = QStringLiteral(
        "ToDo Files (*.td2)|*.td2|Text (*.txt)|*.txt|Delimited ASCII (*.csv)|*.csv||");
    EXPECT_EQ(
        CFilterFileDialog::Patterns(saveFilter),
        (QStringList{QStringLiteral("*.td2"), QStringLiteral("*.txt"), QStringLiteral("*.csv")}));
    EXPECT_EQ(CFilterFileDialog::NameFilters(saveFilter).value(0),
              QStringLiteral("ToDo Files (*.td2)"));
    // A caption that does not show its pattern gets it appended in brackets; one that already does
    // is left as it is.
    EXPECT_EQ(
        CFilterFileDialog::NameFilters(QStringLiteral("Kalvory Files|*.td2|All Files (*.*)|*.*||")),
        (QStringList{QStringLiteral("Kalvory Files (*.td2)"), QStringLiteral("All Files (*.*)")}));
}

TEST(FilterFileDialog, SwitchingTheTypeRewritesTheNameField) {
    CFilterFileDialog dlg(
        false, QStringLiteral(
                   "ToDo Files (*.td2)|*.td2|Text (*.txt)|*.txt|Delimited ASCII (*.csv)|*.csv||"));
    dlg.SetFileNameText(QStringLiteral("budget.txt"));
    // Types are counted from 1, so 3 is the CSV entry.
    dlg.OnTypeChange(3);
    EXPECT_EQ(dlg.FileNameText(), QStringLiteral("budget.csv"));
    dlg.OnTypeChange(7); // no such entry: unchanged
    EXPECT_EQ(dlg.FileNameText(), QStringLiteral("budget.csv"));
}

TEST(HelpFilter, MapsTopicsAndChoosesPopups) {
    struct Case {
        const char* name;
        uint32_t context;
        uint32_t shown;
        bool popup;
    };
    // Resources 2, 3 and 6 are redirected to topic 190240; the other contexts pass through
    // unchanged. The control and the command ask for a popup, the rest for a page.
    const Case cases[] = {
        {"the main window's resource", 0x20002, 190240, false},
        {"the list's resource", 0x20003, 190240, false},
        {"resource 6", 0x20006, 190240, false},
        {"another dialog", 0x20073, 0x20073, false},
        {"a control", 0x8000046C, 0x8000046C, true},
        {"a command", 0x1EA62, 0x1EA62, true},
        {"the date node topic", 190241, 190241, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Help::Request r = Help::Filter(c.context, false);
        EXPECT_EQ(r.context, c.shown);
        EXPECT_EQ(r.popup, c.popup);
    }
    EXPECT_TRUE(Help::TopicUrl(190242).toLocalFile().endsWith(QStringLiteral("/todoitem.html")));
    // The anchor is "h" and the context in upper-case hexadecimal: 190242 is 0x2E722.
    EXPECT_EQ(Help::TopicUrl(190242).fragment(), QStringLiteral("h2E722"));
    EXPECT_TRUE(QFile::exists(Help::TopicUrl(190242).toLocalFile()));
}

TEST(DialogBase, F1OverControlsShowsTheirPopupButNotForOkAndCancel) {
    // Template 115 is 0x73, which makes the dialog's own topic 0x20073, the anchor expected at the
    // end.
    CDialogBase dlg(115);
    auto* description = new QLineEdit(&dlg);
    // 1132 is 0x46C, so the control's help context is 0x80000000 + 0x46C = 0x8000046C.
    SetControlId(description, 1132);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dlg);
    SetControlId(ok, 1);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(description);
    layout->addWidget(ok);
    dlg.show();
    GuiTest::ShownPopups().clear();
    GuiTest::OpenedUrls().clear();

    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_F1);
    EXPECT_TRUE(GuiTest::ShownPopups().isEmpty());
    EXPECT_TRUE(GuiTest::OpenedUrls().empty());

    description->setFocus();
    QTest::keyClick(description, Qt::Key_F1);
    ASSERT_EQ(GuiTest::ShownPopups().size(), 1);
    EXPECT_EQ(GuiTest::ShownPopups().first(), Help::PopupText(0x8000046C));
    // Without this check the comparison above would also hold if both texts were empty.
    EXPECT_FALSE(GuiTest::ShownPopups().first().isEmpty());

    // The dialog's own help: its template's topic, in the browser.
    dlg.OnHelp();
    ASSERT_EQ(GuiTest::OpenedUrls().size(), 1u);
    EXPECT_EQ(GuiTest::OpenedUrls().front().fragment(), QStringLiteral("h20073"));
}

TEST(DialogBase, CentresOverTheMainWindowOrTheScreen) {
    QWidget over;
    over.setGeometry(100, 100, 600, 400);
    over.show();
    QWidget dialog;
    dialog.resize(200, 100);
    CenterOverMainWindow(&dialog, &over);
    // Division by ten allows a few pixels of difference: centres at 391 and 399 both give 39.
    EXPECT_EQ(dialog.frameGeometry().center().x() / 10, over.frameGeometry().center().x() / 10);
    EXPECT_EQ(dialog.frameGeometry().center().y() / 10, over.frameGeometry().center().y() / 10);
}

TEST(HyperLink, ColoursVisitedStateAndErrors) {
    CHyperLink link(QStringLiteral("https://example.org/"));
    EXPECT_EQ(link.URL(), QStringLiteral("https://example.org/"));
    EXPECT_EQ(link.toolTip(), QStringLiteral("https://example.org/"));
    EXPECT_EQ(link.LinkColour(), QColor(0, 0, 238));
    EXPECT_EQ(link.VisitedColour(), QColor(85, 26, 139));
    EXPECT_TRUE(link.IsUnderlined());
    GuiTest::OpenedUrls().clear();
    link.Click();
    EXPECT_TRUE(link.IsVisited());
    ASSERT_EQ(GuiTest::OpenedUrls().size(), 1u);
    EXPECT_EQ(GuiTest::OpenedUrls().front(), QUrl(QStringLiteral("https://example.org/")));

    // Code 31 has a sentence of its own; 99 has none and falls back to the general text with the
    // number in it.
    EXPECT_EQ(CHyperLink::ErrorText(31),
              QStringLiteral("Unable to open hyperlink:\n\nThere is no application "
                             "associated\nwith the given filename extension."));
    EXPECT_EQ(CHyperLink::ErrorText(99),
              QStringLiteral("Unable to open hyperlink:\n\nUnknown Error (99) occurred."));
}

} // namespace
