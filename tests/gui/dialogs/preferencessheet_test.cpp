// The preferences editor: seven pages opened at General, OK steps of the pages that were shown,
// Cancel that changes nothing, the keyword list, the pager's port and speed, the item defaults
// with their sounds, and the command that applies a new number of days at once.
#include "guitestsupport.h"
#include "testenv.h"

#include "app/autostart.h"
#include "app/commands.h"
#include "app/helpsystem.h"
#include "app/mainframe.h"
#include "app/soundplayer.h"
#include "app/widgetuserinterface.h"
#include "dialogs/edititempage.h"
#include "dialogs/generalpage.h"
#include "dialogs/itemdefaultspage.h"
#include "dialogs/keywordspage.h"
#include "dialogs/pagerpage.h"
#include "dialogs/preferencessheet.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "resources/stringtable.h"
#include "settings/preferences.h"
#include "view/datetreemodel.h"
#include "view/todochildframe.h"
#include "view/todoview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Works the preferences sheet as a person would, by typing, clicking and pressing OK or Cancel,
// and then looks at what reached the application: the preference record, the keyword list, the
// settings file, the autostart entry or an open list window. Application, record and keywords are
// shared by the tests, so the fixture resets them and some tests put their changes back. Message
// boxes are caught by a GuiTest::MessageAnswerer, which must exist before the click that raises
// them. The command's test runs the sheet from the main window with a driver prepared beforehand.
QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the field's text by key strokes. The window is activated first because a field gets the
// focus only in the active window. Taking the focus also makes the field left behind check its
// number; the field typed into keeps its raw text until the focus moves on or OK is pressed.
void Type(QLineEdit* field, const QString& text) {
    QApplication::setActiveWindow(field->window());
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

class PreferencesSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnv::WriteSettings(QByteArray());
        App().m_Keywords.clear();
        App().m_bKeywordsEdited = false;
        // The application keeps a pointer to a member of this fixture, so TearDown has to put the
        // shared interface back before the fixture is destroyed.
        App().SetUserInterface(&ui);
        m_presentDevices = CPagerPage::PresentDevices;
        CPagerPage::PresentDevices = [] { return QStringList{Q("/dev/ttyUSB0")}; };
    }
    // Runs after a failed assertion too, so neither the replaced device search nor a playing sound
    // reaches the next test.
    void TearDown() override {
        CPagerPage::PresentDevices = m_presentDevices;
        CSoundPlayer::Stop();
        App().SetUserInterface(&TestEnv::UI());
    }
    static CToDoApp& App() { return TestEnv::App(); }
    static CPreferences& Prefs() { return App().Preferences(); }
    // A sheet on the screen, as the person sees it.
    std::unique_ptr<CPreferencesSheet> Open() {
        // Shown with show(), which returns at once, so the test can go on to work the controls.
        auto sheet = std::make_unique<CPreferencesSheet>();
        sheet->show();
        return sheet;
    }

    CWidgetUserInterface ui;
    QStringList (*m_presentDevices)() = nullptr;
};

TEST_F(PreferencesSheetTest, SevenPagesInOrderAndGeneralFirst) {
    auto sheet = Open();
    EXPECT_EQ(sheet->windowTitle(), Q("Preferences"));
    QStringList captions;
    for (int i = 0; i < sheet->Tabs()->count(); ++i)
        captions << sheet->Tabs()->tabText(i);
    EXPECT_EQ(captions, (QStringList{Q("General"), Q("Pager"), Q("Keywords"), Q("ToDo Item:"),
                                     Q("Appointment:"), Q("Application:"), Q("Reminder:")}));
    EXPECT_EQ(sheet->Tabs()->currentIndex(), 0);
    EXPECT_TRUE(sheet->GeneralPage()->WasShown());
    EXPECT_FALSE(sheet->PagerPage()->WasShown());
    EXPECT_EQ(sheet->GeneralPage()->DaysDisplayed()->text(), Q("7"));
    // Leaves another page in front before closing, to prove that the next sheet does not open
    // where the last one was left.
    sheet->ShowPage(5);
    sheet->reject();

    // The new sheet is built and shown before the assignment destroys the old one, so pointers to
    // the old sheet's pages are invalid from here on.
    sheet = Open();
    EXPECT_EQ(sheet->Tabs()->currentIndex(), 0);
}

TEST_F(PreferencesSheetTest, BubbleMessageOnlyWhenTheSettingReallyChanges) {
    ASSERT_EQ(Prefs().BubbleDetailsFlag, 1);
    {
        GuiTest::MessageAnswerer answerer;
        auto sheet = Open();
        sheet->GeneralPage()->Bubbles()->click();
        // The second click restores the first state. OK compares with the stored value, not with
        // whether the box was touched, so no message appears.
        sheet->GeneralPage()->Bubbles()->click();
        sheet->OkButton()->click();
        EXPECT_TRUE(answerer.texts.isEmpty());
        EXPECT_EQ(Prefs().BubbleDetailsFlag, 1);
    }
    GuiTest::MessageAnswerer answerer;
    auto sheet = Open();
    sheet->GeneralPage()->Bubbles()->click();
    sheet->OkButton()->click();
    EXPECT_EQ(answerer.texts, QStringList{LoadString(62221)});
    EXPECT_EQ(Prefs().BubbleDetailsFlag, 0);
}

TEST_F(PreferencesSheetTest, GeneralPageHoldsNumbersToTheirLimitsAndSetsTheAddress) {
    GuiTest::MessageAnswerer answerer;
    auto sheet = Open();
    CGeneralPage* page = sheet->GeneralPage();
    // The limit is 31, but 45 stays in the field until the next line moves the focus to the purge
    // days.
    Type(page->DaysDisplayed(), Q("45"));
    Type(page->AutoPurgeDays(), Q("0"));
    EXPECT_EQ(page->DaysDisplayed()->text(), Q("31")); // held when the focus left it
    // The arrow stops at the upper limit as well: 31 stays 31, and one step down gives 30.
    page->DaysArrows()->Up()->click();
    EXPECT_EQ(page->DaysDisplayed()->text(), Q("31"));
    page->DaysArrows()->Down()->click();
    EXPECT_EQ(page->DaysDisplayed()->text(), Q("30"));
    page->AutoPurge()->click();
    Type(page->EMailAddress(), Q("me@example.org"));
    sheet->OkButton()->click();
    EXPECT_EQ(Prefs().DaysDisplayed, 30);
    EXPECT_EQ(Prefs().AutoPurgeFlag, 1);
    // The 0 typed above was raised to the lower limit of 1.
    EXPECT_EQ(Prefs().AutoPurgeDays, 1);
    EXPECT_EQ(Prefs().EMailAddress, Q("me@example.org"));
    EXPECT_EQ(Prefs().EMailEnabled, 0); // from the next start on
    EXPECT_EQ(answerer.texts, QStringList{LoadString(62271)});
}

TEST_F(PreferencesSheetTest, PagerSupportWithoutAPortIsStoredOff) {
    auto sheet = Open();
    sheet->ShowPage(1);
    CPagerPage* page = sheet->PagerPage();
    EXPECT_EQ(page->Port()->currentText(), QString());
    page->Enabled()->click();
    Type(page->AccessNumber(), Q("5551234"));
    Type(page->PagerNumber(), Q("42"));
    sheet->OkButton()->click();
    // The box was ticked, but without a port the support is stored as off. The numbers typed
    // beside it are kept all the same.
    EXPECT_EQ(Prefs().Enabled, 0);
    EXPECT_EQ(Prefs().AccessNumber, Q("5551234"));

    sheet = Open();
    sheet->ShowPage(1);
    EXPECT_FALSE(sheet->PagerPage()->Enabled()->isChecked());
    sheet->PagerPage()->Enabled()->click();
    // The list starts with port 1, so index 1 is port 2. A numbered port leaves the device path
    // empty.
    sheet->PagerPage()->Port()->setCurrentIndex(1);
    sheet->OkButton()->click();
    EXPECT_EQ(Prefs().Enabled, 1);
    EXPECT_EQ(Prefs().ComPort, 2);
    EXPECT_TRUE(Prefs().ComDevice.isEmpty());
}

TEST_F(PreferencesSheetTest, BaudRate4800ShowsAndSavesAs1200OnlyWhenThePageWasShown) {
    TestEnv::WriteSettings("[Pager Preferences]\nBaudRate=4800\n");
    auto sheet = Open();
    // The pager page was not shown, so OK does not take over its controls and the 4800, which its
    // list cannot offer, survives.
    sheet->OkButton()->click();
    EXPECT_EQ(Prefs().BaudRate, 4800);

    sheet = Open();
    sheet->ShowPage(1);
    QStringList rates;
    for (int i = 0; i < sheet->PagerPage()->BaudRate()->count(); ++i)
        rates << sheet->PagerPage()->BaudRate()->itemText(i);
    EXPECT_EQ(rates, (QStringList{Q("300"), Q("1200"), Q("2400"), Q("9600")}));
    // Once the page is shown, a speed outside the list appears as 1200, and OK then stores what
    // the box shows.
    EXPECT_EQ(sheet->PagerPage()->BaudRate()->currentText(), Q("1200"));
    sheet->OkButton()->click();
    EXPECT_EQ(Prefs().BaudRate, 1200);
}

TEST_F(PreferencesSheetTest, AUsbModemIsStoredBesideTheOldComPort) {
    TestEnv::WriteSettings("[Pager Preferences]\r\nEnabled=1\r\nComPort=3\r\nAccessNumber=555\r\n"
                           "PagerNumber=42\r\n");
    auto sheet = Open();
    sheet->ShowPage(1);
    QComboBox* port = sheet->PagerPage()->Port();
    // Port numbers start at 1 and device names at 0, so ComPort 3 is /dev/ttyS2.
    EXPECT_EQ(port->currentText(), Q("/dev/ttyS2"));
    // Eight numbered ports at indexes 0 to 7, then the one device the fixture reports at index 8.
    ASSERT_EQ(port->count(), 9);
    EXPECT_EQ(port->itemText(8), Q("/dev/ttyUSB0"));
    port->setCurrentIndex(8);
    sheet->OkButton()->click();
    // Choosing a device path leaves the old port number as it was; the path is stored beside it.
    EXPECT_EQ(Prefs().ComPort, 3);
    EXPECT_EQ(Prefs().ComDevice, Q("/dev/ttyUSB0"));
    EXPECT_EQ(Prefs().Enabled, 1);

    // Goes through the settings and into a second record, to show that both values are written and
    // that the path still wins over the number when read back.
    Prefs().Save(App().Settings());
    CPreferences reread;
    reread.Load(App().Settings());
    EXPECT_EQ(reread.SerialDevice(), Q("/dev/ttyUSB0"));
    EXPECT_EQ(reread.ComPort, 3);

    // A typed path, and a typed COM name.
    sheet = Open();
    sheet->ShowPage(1);
    EXPECT_EQ(sheet->PagerPage()->Port()->currentText(), Q("/dev/ttyUSB0"));
    // This path is not in the list; the box can be edited and takes it as typed.
    sheet->PagerPage()->Port()->setEditText(Q("/dev/ttyACM1"));
    sheet->OkButton()->click();
    EXPECT_EQ(Prefs().SerialDevice(), Q("/dev/ttyACM1"));
    sheet = Open();
    sheet->ShowPage(1);
    // A typed COM name is turned into its number. The device path has to be emptied with it, or it
    // would go on winning over port 4.
    sheet->PagerPage()->Port()->setEditText(Q("COM4"));
    sheet->OkButton()->click();
    EXPECT_EQ(Prefs().ComPort, 4);
    EXPECT_TRUE(Prefs().ComDevice.isEmpty());
}

TEST_F(PreferencesSheetTest, KeywordsAreAddedByTheRuleAndRemovedBySelection) {
    // Deliberately unsorted: the page sorts the words itself and without regard to case, which is
    // why "garden" later lands between "Doctor" and "Home".
    App().m_Keywords = {Q("Workshop"), Q("Home"), Q("Bank"), Q("Car"), Q("Doctor")};
    auto sheet = Open();
    sheet->ShowPage(2);
    CKeywordsPage* page = sheet->KeywordsPage();
    EXPECT_EQ(page->Entries(),
              (QStringList{Q("Bank"), Q("Car"), Q("Doctor"), Q("Home"), Q("Workshop")}));
    EXPECT_FALSE(page->AddButton()->isEnabled());
    EXPECT_FALSE(page->RemoveButton()->isEnabled());

    // "home" differs from an entry in case alone, and "Work" is the beginning of "Workshop";
    // neither is added. The field is emptied even so, which disables the button again.
    for (const char* refused : {"home", "Work"}) {
        Type(page->NewWord(), Q(refused));
        EXPECT_TRUE(page->AddButton()->isEnabled());
        page->AddButton()->click();
        EXPECT_TRUE(page->NewWord()->text().isEmpty()) << refused;
        EXPECT_FALSE(page->AddButton()->isEnabled());
        EXPECT_EQ(page->List()->count(), 5) << refused;
    }
    Type(page->NewWord(), Q("garden"));
    page->AddButton()->click();
    EXPECT_EQ(page->Entries(), (QStringList{Q("Bank"), Q("Car"), Q("Doctor"), Q("garden"),
                                            Q("Home"), Q("Workshop")}));

    // Of the six sorted words these rows are Bank, Doctor and Home. They are selected together and
    // removed by one click, so the row numbers need no adjusting in between.
    for (int row : {0, 2, 4})
        page->List()->item(row)->setSelected(true);
    EXPECT_TRUE(page->RemoveButton()->isEnabled());
    page->RemoveButton()->click();
    EXPECT_EQ(page->Entries(), (QStringList{Q("Car"), Q("garden"), Q("Workshop")}));
    EXPECT_FALSE(page->RemoveButton()->isEnabled());

    sheet->OkButton()->click();
    EXPECT_EQ(App().m_Keywords, (QStringList{Q("Car"), Q("garden"), Q("Workshop")}));
    // OK also sets the mark that the keywords were edited, which SetUp cleared.
    EXPECT_TRUE(App().m_bKeywordsEdited);
}

TEST_F(PreferencesSheetTest, AKeywordTheFileCannotHoldIsRefusedWithAMessage) {
    GuiTest::MessageAnswerer answerer;
    auto sheet = Open();
    sheet->ShowPage(2);
    CKeywordsPage* page = sheet->KeywordsPage();
    // Set directly, because a tab sent as a key stroke would move the focus instead of entering
    // the text.
    page->NewWord()->setText(Q("two\tparts"));
    page->AddButton()->click();
    EXPECT_EQ(page->List()->count(), 0);
    EXPECT_EQ(answerer.texts, QStringList{LoadString(62270)});
}

TEST_F(PreferencesSheetTest, CancelChangesNothingAndTheSheetWritesNoFile) {
    App().m_Keywords = {Q("Home")};
    const QByteArray before = ReadAll(App().Settings().Path());
    auto sheet = Open();
    // OK takes over the pages that were shown. Showing all seven makes sure that it is Cancel, and
    // not an unseen page, that keeps the values.
    for (int i = 0; i < 7; ++i)
        sheet->ShowPage(i);
    CItemDefaultsPage* appointment = sheet->ItemDefaultsPage(1);
    Type(appointment->Lead(), Q("45"));
    appointment->Remind()->click();
    Type(sheet->GeneralPage()->DaysDisplayed(), Q("3"));
    sheet->KeywordsPage()->List()->item(0)->setSelected(true);
    sheet->KeywordsPage()->RemoveButton()->click();
    sheet->CancelButton()->click();
    EXPECT_EQ(Prefs().DefaultAppointmentRemindLead, 15);
    EXPECT_EQ(Prefs().DefaultAppointmentRemindFlag, 0);
    EXPECT_EQ(Prefs().DaysDisplayed, 7);
    EXPECT_EQ(App().m_Keywords, QStringList{Q("Home")});

    // OK changes the record only; the settings file stays as it was.
    sheet = Open();
    sheet->ShowPage(4);
    // The defaults pages follow the three general ones, so kind 1 is on page 3 + 1 = 4.
    Type(sheet->ItemDefaultsPage(1)->Lead(), Q("45"));
    sheet->OkButton()->click();
    EXPECT_EQ(Prefs().DefaultAppointmentRemindLead, 45);
    EXPECT_EQ(ReadAll(App().Settings().Path()), before);
}

TEST_F(PreferencesSheetTest, ItemDefaultsPagesShowTheirKindAndPlayItsSound) {
    const QString bell = QStringLiteral(KALVORY_BUILD_SOUNDS "/Reminder.WAV");
    // Kind 2 is the application kind; its sound is read back below as ApplicationSound.
    Prefs().SetSound(2, bell);
    Prefs().DefaultToDoPriority = 3;
    auto sheet = Open();
    const char* units[] = {"days beforehand", "min. beforehand", "min. beforehand",
                           "days beforehand"};
    for (unsigned kind = 0; kind < 4; ++kind) {
        // The page must be in front, since isVisible is false for controls on a hidden tab even
        // where the kind has them.
        sheet->ShowPage(3 + int(kind));
        CItemDefaultsPage* page = sheet->ItemDefaultsPage(kind);
        EXPECT_EQ(page->Unit()->text(), Q(units[kind])) << kind;
        EXPECT_EQ(page->Priority()->isVisible(), kind == 0) << kind;
        EXPECT_EQ(page->Priority()->isEnabled(), kind == 0) << kind;
        EXPECT_EQ(page->PriorityLabel()->isVisible(), kind == 0) << kind;
        EXPECT_EQ(page->PlayButton()->accessibleName(), Q("PLAYSND"));
        EXPECT_EQ(page->StopButton()->accessibleName(), Q("STOPSND"));
    }
    CItemDefaultsPage* todo = sheet->ItemDefaultsPage(0);
    // The priority is the index in the list: 3 shows as "High", and index 4 chosen below is stored
    // as 4.
    EXPECT_EQ(todo->Priority()->currentText(), Q("High"));
    EXPECT_EQ(todo->Sound()->text(), Q("ToDo.WAV"));
    todo->LeadArrows()->Up()->click();
    EXPECT_EQ(todo->Lead()->text(), Q("6"));

    CItemDefaultsPage* application = sheet->ItemDefaultsPage(2);
    EXPECT_EQ(application->Sound()->text(), bell);
    application->PlayButton()->click();
    EXPECT_EQ(CSoundPlayer::CurrentFile(), bell);
    application->StopButton()->click();
    EXPECT_TRUE(CSoundPlayer::CurrentFile().isEmpty());
    // A missing file plays nothing.
    application->Sound()->setText(Q("/no/such/sound.wav"));
    application->PlayButton()->click();
    EXPECT_TRUE(CSoundPlayer::CurrentFile().isEmpty());

    todo->Priority()->setCurrentIndex(4);
    sheet->OkButton()->click();
    EXPECT_EQ(Prefs().DefaultToDoPriority, 4);
    EXPECT_EQ(Prefs().DefaultToDoRemindLead, 6);
    // A sound file that does not exist plays nothing but is still stored as entered.
    EXPECT_EQ(Prefs().ApplicationSound, Q("/no/such/sound.wav"));
    EXPECT_EQ(CItemDefaultsPage::BrowseFolder(bell), Q(KALVORY_BUILD_SOUNDS));
}

TEST_F(PreferencesSheetTest, HelpShowsThePageInFrontAndEveryControlHasAPopup) {
    auto sheet = Open();
    const char* pages[] = {"prefgeneral.html", "prefpager.html", "prefkeywords.html",
                           "prefitems.html",   "prefitems.html", "prefitems.html",
                           "prefitems.html"};
    // The four defaults pages share one help page and one anchor, whatever kind they show.
    const char* anchors[] = {"h2008C", "h20092", "h20093", "h2008D", "h2008D", "h2008D", "h2008D"};
    for (int i = 0; i < 7; ++i) {
        sheet->ShowPage(i);
        GuiTest::OpenedUrls().clear();
        sheet->OnHelp();
        ASSERT_EQ(GuiTest::OpenedUrls().size(), 1u) << i;
        EXPECT_EQ(GuiTest::OpenedUrls().front().fileName(), Q(pages[i])) << i;
        EXPECT_EQ(GuiTest::OpenedUrls().front().fragment(), Q(anchors[i])) << i;
        for (QWidget* control : sheet->Tabs()->widget(i)->findChildren<QWidget*>()) {
            // An identifier of 0 means the control has none, and such controls need no popup.
            if (const int id = ControlId(control))
                EXPECT_FALSE(Help::PopupText(0x80000000u + unsigned(id)).isEmpty())
                    << "page " << i << " control " << id;
        }
    }
}

using SheetDriver = GuiTest::DialogDriver<CPreferencesSheet>;

TEST_F(PreferencesSheetTest, TheCommandAppliesANewNumberOfDaysAtOnce) {
    CMainFrame frame;
    ui.SetMainFrame(&frame);
    ASSERT_TRUE(frame.Create());
    frame.show();
    const QString path = TestEnv::TempDir() + QStringLiteral("/days.td2");
    // Removes what an earlier run may have left, so the list holds just the ten items added below.
    QFile::remove(path);
    {
        CToDoDoc list;
        // One item for each of ten successive days. With 7 days displayed the window has 7 rows,
        // with 3 days it has 3.
        for (int day = 0; day < 10; ++day)
            list.AddItem(GuiTest::MakeItem(ITEM_TODO, day, QStringLiteral("Day %1").arg(day)),
                         false);
        ASSERT_TRUE(list.DoSave(path));
    }
    CToDoChildFrame* child = frame.OpenDocumentFile(path);
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(frame.Command(ID_PREFERENCES)->isEnabled());
    EXPECT_EQ(frame.Command(ID_PREFERENCES)->text(), Q("Pre&ferences..."));
    EXPECT_EQ(child->View()->Model()->rowCount(), 7);

    // Must be set up before the command is triggered: the command does not return until its sheet
    // is closed, and the driver is what fills it in and closes it.
    SheetDriver driver([](CPreferencesSheet& sheet) {
        Type(sheet.GeneralPage()->DaysDisplayed(), Q("3"));
        sheet.OkButton()->click();
    });
    frame.Command(ID_PREFERENCES)->trigger();
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(Prefs().DaysDisplayed, 3);
    // The open window follows the new number without being reopened.
    EXPECT_EQ(child->View()->Model()->rowCount(), 3);

    SheetDriver cancel([](CPreferencesSheet& sheet) {
        Type(sheet.GeneralPage()->DaysDisplayed(), Q("5"));
        sheet.CancelButton()->click();
    });
    frame.Command(ID_PREFERENCES)->trigger();
    ASSERT_TRUE(cancel.Done());
    // Cancel leaves the 3 rows in place although 5 was typed.
    EXPECT_EQ(child->View()->Model()->rowCount(), 3);
    frame.close();
}

TEST_F(PreferencesSheetTest, GeneralPageSwitchesTheDesktopNotifications) {
    ASSERT_EQ(Prefs().DesktopNotifications, 1);
    auto sheet = Open();
    QCheckBox* box = sheet->GeneralPage()->DesktopNotifications();
    EXPECT_TRUE(box->isChecked());
    box->click();
    sheet->OkButton()->click();
    EXPECT_EQ(Prefs().DesktopNotifications, 0);

    sheet = Open();
    EXPECT_FALSE(sheet->GeneralPage()->DesktopNotifications()->isChecked());
    sheet->GeneralPage()->DesktopNotifications()->click();
    sheet->reject();
    EXPECT_EQ(Prefs().DesktopNotifications, 0) << "Cancel changes nothing";
    // Put back because the record belongs to the application and outlives this test.
    Prefs().DesktopNotifications = 1;
}

TEST_F(PreferencesSheetTest, GeneralPageSetsTheEscalationOfUnansweredReminders) {
    ASSERT_EQ(Prefs().EscalateByPage, 0);
    ASSERT_EQ(Prefs().EscalateByMail, 0);
    auto sheet = Open();
    CGeneralPage* page = sheet->GeneralPage();
    EXPECT_FALSE(page->EscalateByPage()->isChecked()) << "off at first";
    EXPECT_FALSE(page->EscalateByMail()->isChecked());
    EXPECT_EQ(page->EscalateAfter()->text(), Q("10"));
    EXPECT_FALSE(page->EscalateAfter()->isEnabled()) << "the minutes count only with a box";
    page->EscalateByMail()->click();
    // Ticking one of the two boxes is enough to enable the minutes and their arrows.
    EXPECT_TRUE(page->EscalateAfter()->isEnabled());
    EXPECT_TRUE(page->EscalateArrows()->isEnabled());
    Type(page->EscalateAfter(), Q("2000"));
    page->EscalateByPage()->setFocus(); // the field holds its number when the focus leaves
    // The limit is 1440 minutes, one day: 2000 is cut to it, and one step down gives the 1439
    // stored below.
    EXPECT_EQ(page->EscalateAfter()->text(), Q("1440"));
    page->EscalateArrows()->Down()->click();
    sheet->OkButton()->click();
    EXPECT_EQ(Prefs().EscalateByPage, 0);
    EXPECT_EQ(Prefs().EscalateByMail, 1);
    EXPECT_EQ(Prefs().EscalateAfter, 1439);

    sheet = Open();
    page = sheet->GeneralPage();
    EXPECT_TRUE(page->EscalateByMail()->isChecked());
    EXPECT_EQ(page->EscalateAfter()->text(), Q("1439"));
    // Swaps the two boxes, so that a Cancel which stored anything would show in both values.
    page->EscalateByMail()->click();
    page->EscalateByPage()->click();
    sheet->reject();
    EXPECT_EQ(Prefs().EscalateByPage, 0) << "Cancel changes nothing";
    EXPECT_EQ(Prefs().EscalateByMail, 1);
    Prefs().EscalateByMail = 0;
    Prefs().EscalateAfter = 10;
}

TEST_F(PreferencesSheetTest, StartAtLogInWritesOrRemovesTheAutostartEntry) {
    const QString entry = Autostart::EntryPath();
    const QString folder = QFileInfo(entry).path();
    // Starts without the entry and its folder, so the first OK also has to create the folder.
    QDir(folder).removeRecursively();
    {
        auto sheet = Open();
        EXPECT_FALSE(sheet->GeneralPage()->StartAtLogIn()->isChecked());
        sheet->GeneralPage()->StartAtLogIn()->click();
        sheet->OkButton()->click();
        EXPECT_TRUE(QFileInfo::exists(entry));
    }
    {
        auto sheet = Open();
        // A new sheet ticks the box from the entry on disk, and clearing it deletes the file.
        EXPECT_TRUE(sheet->GeneralPage()->StartAtLogIn()->isChecked());
        sheet->GeneralPage()->StartAtLogIn()->click();
        sheet->OkButton()->click();
        EXPECT_FALSE(QFileInfo::exists(entry));
    }
    // A file where the folder should be: the message, and the box stays off.
    QDir(folder).removeRecursively();
    // With a plain file in the folder's place the entry cannot be created. Opening it for writing
    // is enough to put it on disk.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    GuiTest::MessageAnswerer answerer;
    auto sheet = Open();
    sheet->GeneralPage()->StartAtLogIn()->click();
    sheet->OkButton()->click();
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts.constFirst().startsWith(Q("Kalvory cannot write ") + entry));
    EXPECT_FALSE(QFileInfo::exists(entry));
    sheet = Open();
    EXPECT_FALSE(sheet->GeneralPage()->StartAtLogIn()->isChecked());
    sheet->reject();
    // Clears the blocking file away, so the folder can be made again later.
    QFile::remove(folder);
}

} // namespace
