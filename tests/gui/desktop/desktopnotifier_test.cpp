// The desktop notification beside the reminder window, against a notification service of the
// test's own on the private session bus the test runs in: what it shows for each kind, its
// actions answering the window, the window withdrawing it, and services that misbehave.
#include "guitestsupport.h"
#include "testenv.h"

#include "app/kalvoryapp.h"
#include "app/paths.h"
#include "app/widgetuserinterface.h"
#include "dialogs/dialogbase.h"
#include "document/tododoc.h"
#include "model/clock.h"
#include "model/todoitem.h"
#include "schedule/desktopnotifier.h"
#include "schedule/misseditemsdlg.h"
#include "schedule/reminderdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Serves both as the bus name that the fake claims and as the interface name of the signals it
// emits.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// One Notify call as the service received it.
struct NotifyCall {
    QString appName;
    QString icon;
    QString summary;
    QString body;
    // A flat list of key, label, key, label; ActionsOf turns it into pairs.
    QStringList actions;
    QVariantMap hints;
    // Starts at -1 so that an unset value differs from the 0 the tests expect, which asks the
    // service not to let the notification expire.
    int timeout = -1;
    uint id = 0;
};

// A notification service on a connection of its own: records Notify and CloseNotification,
// and emits ActionInvoked and NotificationClosed when the test says so.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Opens a connection by name, apart from QDBusConnection::sessionBus(), so the fake has its
    // own address on the bus. While that name is in use, connecting under it again yields the same
    // connection, which matters where a test replaces one fake by another.
    FakeNotificationService()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("fake-notifications"))) {}
    ~FakeNotificationService() override {
        Stop();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
    }
    // The object is registered before the bus name, so a call sent as soon as the name appears
    // already finds its slots. False means no bus, or a path or name that is already taken.
    bool Start() {
        return m_bus.isConnected() &&
               m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
               m_bus.registerService(kService);
    }
    // Runs a second time from the destructor when a test has already stopped the service; by then
    // there is nothing left to unregister.
    void Stop() {
        m_bus.unregisterService(kService);
        m_bus.unregisterObject(kPath);
    }
    // Sends a broadcast signal whose D-Bus types follow from the variants in `arguments`. Nothing
    // checks them here, so a test can also send a malformed signal, such as text where the id
    // belongs.
    void Emit(const QString& name, const QVariantList& arguments) {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, name);
        signal.setArguments(arguments);
        m_bus.send(signal);
    }
    void InvokeAction(uint id, const QString& action) {
        Emit(QStringLiteral("ActionInvoked"), {id, action});
    }
    // Reason 2 is the notification standard's code for a dismissal by the person. The cast
    // matters: a plain 2 would travel as a signed integer and no longer fit the signal's
    // signature.
    void CloseByUser(uint id) { Emit(QStringLiteral("NotificationClosed"), {id, uint(2)}); }

    // Tests change this before they open a reminder. "actions" is in the default because the
    // notifier shows nothing on a service that lacks it.
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    bool refuseNotify = false;
    QList<NotifyCall> calls;
    QList<uint> closed;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    // The last parameter is no part of the D-Bus signature: QtDBus fills it with the incoming
    // message, which the error reply needs. The unnamed second argument, the id of a notification
    // to replace, is ignored, so a request that is accepted gets a new id.
    uint Notify(const QString& appName, uint, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout, const QDBusMessage& message) {
        if (refuseNotify) {
            // The refusal is sent by hand as a D-Bus error and the request is not recorded, so
            // `calls` stays empty for a service that refuses.
            m_bus.send(message.createErrorReply(QDBusError::Failed, QStringLiteral("refused")));
            return 0;
        }
        // The counter is raised before use, so the first id is 101, the next 102. The same number
        // goes into the record and back to the caller, which lets a test address the notification
        // later.
        calls.append({appName, icon, summary, body, actions, hints, timeout, ++m_lastId});
        return m_lastId;
    }
    // Records the request and emits no NotificationClosed in return, so `closed` holds just what
    // the program withdrew, in order of arrival. CloseByUser leaves it untouched.
    void CloseNotification(uint id) { closed.append(id); }
    QStringList GetServerInformation(QString& vendor, QString& version, QString& protocolVersion) {
        vendor = version = protocolVersion = QString();
        return {};
    }

private:
    QDBusConnection m_bus;
    uint m_lastId = 100;
};

// The text of the window's "scheduled at" / "on" line (control 2103).
QString WhenText(CReminderDlg* dlg) {
    // Finds the label by its control number, so the lookup does not depend on its wording or its
    // place in the layout.
    for (QLabel* label : dlg->findChildren<QLabel*>())
        if (ControlId(label) == 2103)
            return label->text();
    // A text that matches no expected body, so a missing label shows up readably in the failed
    // comparison.
    return QStringLiteral("(no such control)");
}

// The actions of a call as key -> label.
QMap<QString, QString> ActionsOf(const NotifyCall& call) {
    // Takes the list two at a time: "default", "Open" becomes one entry. The bound i + 1 < size
    // drops a last key without a label instead of reading past the end. The map sorts by key, so
    // the order of the buttons is lost.
    QMap<QString, QString> out;
    for (qsizetype i = 0; i + 1 < call.actions.size(); i += 2)
        out.insert(call.actions[i], call.actions[i + 1]);
    return out;
}

// Lets the bus carry what is under way in both directions.
void Settle() {
    // Runs the event loop for at least 5 x 20 = 100 ms. Several rounds are needed because one
    // message can lead to another, such as a Notify answer followed by a CloseNotification. Meant
    // for checks that nothing happened, where there is no condition to wait for.
    for (int i = 0; i < 5; ++i)
        QTest::qWait(20);
}

// Fixture for one reminder window and its notification. A test adds an item with Add, opens its
// window with Open, waits for the Notify call and then plays the service's part through `service`.
// The fake lives in the same thread as the windows, so its slots run only while the event loop
// does.
class DesktopNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "the test runs inside its own session bus (dbus-run-session)";
        // Fixes the time format to 24 hours with a leading zero and a colon, so texts such as
        // "scheduled at 11:00" do not vary with the machine. It must be written before Intl().Load
        // reads it below.
        TestEnv::WriteSettings(QByteArrayLiteral("[intl]\r\niTime=1\r\niTLZero=1\r\nsTime=:\r\n"));
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0);
        TestEnv::App().Intl().Load(TestEnv::App().Settings());
        // Installs the widget interface, so that PopupReminder opens real windows. The application
        // keeps a pointer to this fixture's member, which is why TearDown has to put the shared
        // one back.
        TestEnv::App().SetUserInterface(&ui);
        // The application object outlives a single test, so the count is reset for the later check
        // that it is back at 0.
        TestEnv::App().m_nReminderWindows = 0;
        service = std::make_unique<FakeNotificationService>();
        ASSERT_TRUE(service->Start());
        list = std::make_unique<CToDoDoc>();
        list->SetTitle(QStringLiteral("Errands"));
        TestEnv::App().AddOpenList(list.get());
    }
    // The order matters. The list goes first, while the service can still take withdrawals;
    // pending deletions and bus messages are then worked off before the service goes. The shared
    // interface is restored last, before `ui` is destroyed with the fixture.
    void TearDown() override {
        list.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settle();
        service.reset();
        TestEnv::App().SetUserInterface(&TestEnv::UI());
    }

    // Waits for a total, not for new calls: a test that already has one call and expects another
    // must ask for 2, or clear `calls` first. False after five seconds.
    bool WaitForCalls(qsizetype count) {
        return QTest::qWaitFor([&] { return service->calls.size() >= count; }, 5000);
    }

    // Adds an item due today with its reminder switched on. The two kinds with a time are due at
    // 11:00 for 30 minutes, an hour after the clock set in SetUp; the reminder time is then 11:00
    // as well, the value the tests look for when nothing may have changed.
    CToDoItem* Add(uint16_t kind, const char* text) {
        auto owned = GuiTest::MakeItem(kind, 0, QString::fromUtf8(text));
        if (kind == ITEM_APPOINTMENT || kind == ITEM_APPLICATION) {
            owned->m_DueTime = CTimeInterval(0, 11, 0, 0);
            owned->m_Duration = CTimeInterval(0, 0, 30, 0);
        }
        owned->SetReminder(1, 0);
        // The plain pointer is taken before the move. From AddItem on the list owns the item, so
        // the pointer is good while the list keeps it.
        CToDoItem* item = owned.get();
        list->AddItem(std::move(owned), false);
        return item;
    }
    // Opens the window directly instead of waiting for the clock, which stands at 10:00. The
    // result is null if there is no window or one of another class. m_pReminderWnd goes back to
    // null once the window is answered, and the tests take that as the sign of it.
    CReminderDlg* Open(CToDoItem* item) {
        EXPECT_TRUE(item->PopupReminder(list.get()));
        return dynamic_cast<CReminderDlg*>(item->m_pReminderWnd);
    }

    CWidgetUserInterface ui;
    std::unique_ptr<FakeNotificationService> service;
    std::unique_ptr<CToDoDoc> list;
};

TEST_F(DesktopNotifierTest, EachKindShowsItsTextIconAndActions) {
    struct Case {
        const char* name;
        uint16_t kind;
        const char* summary;
        // Kinds with a time of day propose minutes here, those with a date alone propose days.
        const char* remindAgain; // the label of the Remind again action
        bool markDone;
    } cases[] = {
        {"ToDo Item", ITEM_TODO, "ToDo Item: Call the bank", "Remind again in 0 days", true},
        {"Appointment", ITEM_APPOINTMENT, "Appointment: Call the bank", "Remind again in 30 min.",
         true},
        {"Application", ITEM_APPLICATION, "Application: Call the bank", "Remind again in 30 min.",
         false},
        {"Reminder", ITEM_REMINDER, "Reminder: Call the bank", "Remind again in 0 days", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, constFirst() below would return the call of the previous kind.
        service->calls.clear();
        CToDoItem* item = Add(c.kind, "Call the bank");
        CReminderDlg* dlg = Open(item);
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(WaitForCalls(1));
        const NotifyCall& call = service->calls.constFirst();
        EXPECT_EQ(call.appName, QStringLiteral("Kalvory"));
        EXPECT_EQ(call.summary, QString::fromUtf8(c.summary));
        EXPECT_EQ(call.body, WhenText(dlg)); // the window's own line of time
        EXPECT_EQ(call.timeout, 0);
        const QMap<QString, QString> actions = ActionsOf(call);
        // value() gives an empty string for a missing key, so comparing the label also proves that
        // the action was offered.
        EXPECT_EQ(actions.value(QStringLiteral("remind-again")), QString::fromUtf8(c.remindAgain));
        EXPECT_TRUE(actions.contains(QStringLiteral("default")));
        EXPECT_EQ(actions.contains(QStringLiteral("mark-done")), c.markDone);
        // Ties the action to the window: it may be offered exactly where the window's own box can
        // be ticked.
        EXPECT_EQ(actions.contains(QStringLiteral("mark-done")), dlg->MarkDoneBox()->isEnabled());
        // The kind's icon travels as image data 48 pixels wide.
        ASSERT_TRUE(call.hints.contains(QStringLiteral("image-data")));
        // QtDBus hands over a structure nested in a variant map as a raw QDBusArgument, so it has
        // to be taken apart by hand.
        const QDBusArgument image =
            call.hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
        int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
        bool alpha = false;
        QByteArray data;
        image.beginStructure();
        // The fields must be read in the order and with the types in which they were sent; a D-Bus
        // structure carries no field names to go by.
        image >> width >> height >> stride >> alpha >> bits >> channels >> data;
        image.endStructure();
        EXPECT_EQ(width, 48);
        EXPECT_GT(height, 0);
        EXPECT_LE(height, 48);
        EXPECT_EQ(channels, 4);
        EXPECT_EQ(bits, 8);
        // Rows may be padded, so the size follows from the stride and not from the width. A row of
        // 48 pixels with 4 channels of 8 bits needs 192 bytes; unpadded and 48 rows high, the data
        // is 192 x 48 = 9216 bytes.
        EXPECT_EQ(data.size(), qsizetype(stride) * height);
        // Closes this kind's window before the next one opens.
        item->AcknowledgeReminder(false);
    }
}

TEST_F(DesktopNotifierTest, TheTimeOfAnAppointmentIsTheBody) {
    CToDoItem* item = Add(ITEM_APPOINTMENT, "Dentist");
    Open(item);
    ASSERT_TRUE(WaitForCalls(1));
    // The body gives the time the item is due, not the 10:00 at which the reminder was shown.
    EXPECT_EQ(service->calls.constFirst().body, QStringLiteral("scheduled at 11:00"));
}

TEST_F(DesktopNotifierTest, BodyIsEscapedWhereTheServiceReadsMarkup) {
    // Has to come before the window opens, as the notification is composed then.
    service->capabilities << QStringLiteral("body-markup");
    TestEnv::App().Intl().Load(TestEnv::App().Settings());
    CToDoItem* item = Add(ITEM_APPOINTMENT, "<b>Dentist</b>");
    Open(item);
    ASSERT_TRUE(WaitForCalls(1));
    // The notification standard allows markup in the body but not in the summary, so the title
    // keeps its angle brackets as typed.
    EXPECT_EQ(service->calls.constFirst().summary, QStringLiteral("Appointment: <b>Dentist</b>"));
    EXPECT_FALSE(service->calls.constFirst().body.contains(u'<'));
}

TEST_F(DesktopNotifierTest, RemindAgainAnswersTheWindowAsItsOkWould) {
    CToDoItem* item = Add(ITEM_APPOINTMENT, "Dentist");
    QPointer<CReminderDlg> dlg = Open(item);
    ASSERT_TRUE(WaitForCalls(1));
    service->InvokeAction(service->calls.constFirst().id, QStringLiteral("remind-again"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->m_pReminderWnd == nullptr; }, 5000));
    EXPECT_EQ(item->m_fRemind, 1);
    EXPECT_EQ(item->m_RemindTime, CTimeInterval(0, 10, 30, 0)); // 10:00 plus the proposed 30
    EXPECT_FALSE(item->IsDone());
    EXPECT_EQ(TestEnv::App().m_nReminderWindows, 0u);
    // Closing the window withdrew the notification.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->closed.isEmpty(); }, 5000));
    // Comparing the whole list also rules out a second withdrawal of the same notification.
    EXPECT_EQ(service->closed, QList<uint>{service->calls.constFirst().id});
}

TEST_F(DesktopNotifierTest, MarkDoneMarksTheItemDoneWhereTheWindowAllowsIt) {
    CToDoItem* appointment = Add(ITEM_APPOINTMENT, "Dentist");
    Open(appointment);
    ASSERT_TRUE(WaitForCalls(1));
    service->InvokeAction(service->calls.constFirst().id, QStringLiteral("mark-done"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return appointment->m_pReminderWnd == nullptr; }, 5000));
    EXPECT_TRUE(appointment->IsDone());

    // A Reminder never offered it: an action of that name sent anyway changes nothing.
    CToDoItem* reminder = Add(ITEM_REMINDER, "Birthday");
    Open(reminder);
    // The first call is still recorded, so the Reminder's is the second one, at index 1.
    ASSERT_TRUE(WaitForCalls(2));
    service->InvokeAction(service->calls.at(1).id, QStringLiteral("mark-done"));
    Settle();
    EXPECT_NE(reminder->m_pReminderWnd, nullptr);
    EXPECT_FALSE(reminder->IsDone());
}

// Three signals that must have no effect: a known id with a key that was not offered, an offered
// key with an id that was not handed out, and an argument of the wrong type with the key missing.
TEST_F(DesktopNotifierTest, ActionsNeverOfferedAndUnknownIdsAreIgnored) {
    CToDoItem* item = Add(ITEM_APPOINTMENT, "Dentist");
    Open(item);
    ASSERT_TRUE(WaitForCalls(1));
    const uint id = service->calls.constFirst().id;
    service->InvokeAction(id, QStringLiteral("format-disk"));
    service->InvokeAction(id + 50, QStringLiteral("mark-done"));
    service->Emit(QStringLiteral("ActionInvoked"), {QStringLiteral("not a number")});
    Settle();
    EXPECT_NE(item->m_pReminderWnd, nullptr);
    EXPECT_FALSE(item->IsDone());
    EXPECT_EQ(item->m_RemindTime, CTimeInterval(0, 11, 0, 0));
}

TEST_F(DesktopNotifierTest, TheDefaultActionBringsTheWindowForwardAndAnswersNothing) {
    CToDoItem* item = Add(ITEM_APPOINTMENT, "Dentist");
    QPointer<CReminderDlg> dlg = Open(item);
    ASSERT_TRUE(WaitForCalls(1));
    // Hidden first, so that being visible again can be credited to the action.
    dlg->hide();
    service->InvokeAction(service->calls.constFirst().id, QStringLiteral("default"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg && dlg->isVisible(); }, 5000));
    // The same window as before, still waiting for its answer, and not a newly opened one.
    EXPECT_EQ(item->m_pReminderWnd, dlg.data());
    EXPECT_EQ(item->m_RemindTime, CTimeInterval(0, 11, 0, 0));
}

TEST_F(DesktopNotifierTest, ANotificationClosedByThePersonChangesNothing) {
    CToDoItem* item = Add(ITEM_APPOINTMENT, "Dentist");
    Open(item);
    ASSERT_TRUE(WaitForCalls(1));
    const uint id = service->calls.constFirst().id;
    service->CloseByUser(id);
    Settle();
    EXPECT_NE(item->m_pReminderWnd, nullptr);
    // Its id means nothing any more, and the window closing withdraws nothing.
    service->InvokeAction(id, QStringLiteral("mark-done"));
    Settle();
    EXPECT_FALSE(item->IsDone());
    item->AcknowledgeReminder(false);
    Settle();
    // Stays empty although the window has closed: the service had already reported the
    // notification gone, so there was no id left to withdraw.
    EXPECT_TRUE(service->closed.isEmpty());
}

TEST_F(DesktopNotifierTest, AWindowClosedBeforeTheServiceAnswersWithdrawsItsNotification) {
    CToDoItem* item = Add(ITEM_APPOINTMENT, "Dentist");
    Open(item);
    // The test runs no event loop since Open, so the id from the service cannot have been
    // delivered yet. The withdrawal has to be made up for once the late answer arrives, and Settle
    // gives time for both.
    item->AcknowledgeReminder(false); // before any answer came back
    Settle();
    // Either nothing was shown, or what was shown is gone again.
    for (const NotifyCall& call : service->calls)
        EXPECT_TRUE(service->closed.contains(call.id));
}

TEST_F(DesktopNotifierTest, NoNotificationWithoutActionsWhenSwitchedOffOrWithoutAService) {
    struct Case {
        const char* name;
        void (*prepare)(FakeNotificationService&);
    } cases[] = {
        {"no actions",
         [](FakeNotificationService& s) { s.capabilities = {QStringLiteral("body")}; }},
        {"switched off",
         [](FakeNotificationService&) { TestEnv::App().Preferences().DesktopNotifications = 0; }},
        {"no service", [](FakeNotificationService& s) { s.Stop(); }},
        {"refuses", [](FakeNotificationService& s) { s.refuseNotify = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The new fake is built before the assignment destroys the old one, so for a moment both
        // use the same named connection. Start must therefore follow the assignment: the old
        // destructor unregisters the service name and path, and would undo an earlier
        // registration.
        service = std::make_unique<FakeNotificationService>();
        ASSERT_TRUE(service->Start());
        // Applied after Start, because the "no service" case has to take back what Start
        // registered.
        c.prepare(*service);
        CToDoItem* item = Add(ITEM_APPOINTMENT, "Dentist");
        QPointer<CReminderDlg> dlg = Open(item);
        Settle();
        EXPECT_TRUE(service->calls.isEmpty());
        // The window alone works as before.
        ASSERT_TRUE(dlg);
        EXPECT_TRUE(dlg->isVisible());
        QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        EXPECT_EQ(item->m_pReminderWnd, nullptr);
        // The preferences belong to the shared application object, so the switch is put back
        // before the next case or test.
        TestEnv::App().Preferences().DesktopNotifications = 1;
    }
}

TEST_F(DesktopNotifierTest, AServiceThatLeavesMidRunLeavesTheWindowsWorking) {
    CToDoItem* item = Add(ITEM_APPOINTMENT, "Dentist");
    QPointer<CReminderDlg> dlg = Open(item);
    ASSERT_TRUE(WaitForCalls(1));
    // Takes the service off the bus while its notification is still open, so closing the window
    // below has nobody to withdraw it from. `service` is null until the new fake is set, so
    // WaitForCalls must not be used in between.
    service.reset();
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_EQ(item->m_pReminderWnd, nullptr);
    Settle();
    service = std::make_unique<FakeNotificationService>();
    ASSERT_TRUE(service->Start());
}

// ---- Missed items: the start of the program after their time ----

// The start's list at 10:00 on 18 December: two Appointments whose reminders never showed and
// an Application three days past, in a list file named on the command line.
class MissedAtStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        service = std::make_unique<FakeNotificationService>();
        ASSERT_TRUE(service->Start());
    }
    // close() does not delete a window on the spot, so the posted deletions are carried out before
    // the service goes. Empty settings are then written and loaded, in that order, so that a
    // test's "Notifications=0" does not reach the next one.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<CMissedItemsDlg*>(w))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        service.reset();
        TestEnv::WriteSettings(QByteArray());
        TestEnv::App().Preferences().Load(TestEnv::App().Settings());
        TestEnv::App().SetUserInterface(&TestEnv::UI());
    }
    // Writes the list with `count` of the three missed items (and one still to come) and
    // starts the program on it with `settings`.
    void Start(int count, const QByteArray& settings = QByteArray()) {
        // `settings` is appended to the fixed formats as text, so it must bring its own section
        // heading and line ends.
        TestEnv::WriteSettings(QByteArrayLiteral("[intl]\r\niTime=1\r\niTLZero=1\r\nsTime=:\r\n"
                                                 "sShortDate=dd.MM.yyyy\r\n") +
                               settings);
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0);
        path = TestEnv::TempDir() + QStringLiteral("/Errands.td2");
        // The cases of one test use the same path, so the list of an earlier round is removed
        // first.
        QFile::remove(path);
        {
            // The inner scope ends this document before the program starts; the items then reach
            // it through the saved file alone.
            CToDoDoc list;
            auto dentist = GuiTest::MakeItem(ITEM_APPOINTMENT, -3, QStringLiteral("Dentist"));
            dentist->m_DueTime = CTimeInterval(0, 14, 0, 0);
            dentist->SetReminder(1, 15);
            // Due today from 09:00 for 30 minutes, so it was over at 09:30, half an hour before
            // the start at 10:00.
            auto standUp = GuiTest::MakeItem(ITEM_APPOINTMENT, 0, QStringLiteral("Stand-up"));
            standUp->m_DueTime = CTimeInterval(0, 9, 0, 0);
            standUp->m_Duration = CTimeInterval(0, 0, 30, 0);
            standUp->SetReminder(1, 15);
            // Has no reminder set: it counts as missed because it was not launched, which the
            // window reports in its last column.
            auto backup = GuiTest::MakeItem(ITEM_APPLICATION, -3, QStringLiteral("backup.sh"));
            backup->m_DueTime = CTimeInterval(0, 8, 0, 0);
            // Due tomorrow at 09:00, so it must appear in neither the count nor the rows.
            auto later = GuiTest::MakeItem(ITEM_APPOINTMENT, 1, QStringLiteral("Tomorrow"));
            later->m_DueTime = CTimeInterval(0, 9, 0, 0);
            later->SetReminder(1, 15);
            std::unique_ptr<CToDoItem> items[] = {std::move(dentist), std::move(standUp),
                                                  std::move(backup)};
            // Takes items from the front: 1 gives the Dentist alone, 3 gives all. `count` must not
            // exceed 3, the length of the array.
            for (int i = 0; i < count; ++i)
                list.AddItem(std::move(items[i]), false);
            list.AddItem(std::move(later), false);
            ASSERT_TRUE(list.DoSave(path));
        }
        app = std::make_unique<CKalvoryApp>(QStringList{QStringLiteral("/NoSplash"), path},
                                            &TestEnv::App());
        ASSERT_TRUE(app->InitInstance());
    }
    // Hidden windows of the class do not count, so null means that the person sees none.
    static CMissedItemsDlg* Window() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<CMissedItemsDlg*>(w); dlg && dlg->isVisible())
                return dlg;
        return nullptr;
    }
    // topLevelItem gives null for a row that does not exist; the loop then does not run and the
    // empty result fails the comparison instead of crashing.
    static QStringList Row(CMissedItemsDlg* dlg, int row) {
        QStringList texts;
        const QTreeWidgetItem* item = dlg->List()->topLevelItem(row);
        for (int column = 0; item && column < CMissedItemsDlg::ColumnCount; ++column)
            texts << item->text(column);
        return texts;
    }

    std::unique_ptr<FakeNotificationService> service;
    std::unique_ptr<CKalvoryApp> app;
    QString path;
};

TEST_F(MissedAtStartTest, OneNotificationWhoseDefaultActionOpensTheWindowOfTheItems) {
    Start(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->calls.isEmpty(); }, 5000));
    // Leaves time for a surplus notification to arrive before they are counted.
    Settle();
    ASSERT_EQ(service->calls.size(), 1) << "one notification for all of them";
    const NotifyCall call = service->calls.constFirst();
    EXPECT_EQ(call.appName, QStringLiteral("Kalvory"));
    EXPECT_EQ(call.summary, QStringLiteral("3 items passed while Kalvory was not running"));
    // Ordered by due time, not by place in the file, where the Dentist comes first and the backup
    // last: 15 December 08:00, then 14:00, then the 18th at 09:00.
    EXPECT_EQ(call.body, QStringLiteral("15.12.26 08:00 backup.sh (Errands)\n"
                                        "15.12.26 14:00 Dentist (Errands)\n"
                                        "18.12.26 09:00 Stand-up (Errands)"));
    // Compares the complete map, so a further action such as mark-done would fail here.
    EXPECT_EQ(ActionsOf(call), (QMap<QString, QString>{{QStringLiteral("default"),
                                                         QStringLiteral("Open")}}));
    EXPECT_EQ(call.timeout, 0) << "it waits for the person";
    EXPECT_EQ(Window(), nullptr) << "the window waits for the notification";
    const QStringList log = GuiTest::LogLines(LogFilePath());
    EXPECT_EQ(log.count(QStringLiteral("3 items passed while Kalvory was not running")), 1);
    EXPECT_EQ(log.filter(QStringLiteral("Missed - Errands - ")).size(), 3);

    service->InvokeAction(call.id + 7, QStringLiteral("default")); // not ours: nothing
    service->InvokeAction(call.id, QStringLiteral("mark-done"));   // never offered: nothing
    Settle();
    EXPECT_EQ(Window(), nullptr);
    service->InvokeAction(call.id, QStringLiteral("default"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window() != nullptr; }, 5000));
    CMissedItemsDlg* dlg = Window();
    EXPECT_EQ(dlg->Heading()->text(), QStringLiteral("3 items passed while Kalvory was not running"));
    ASSERT_EQ(dlg->List()->topLevelItemCount(), 3);
    EXPECT_EQ(Row(dlg, 0), (QStringList{QStringLiteral("backup.sh"), QStringLiteral("Errands"),
                                        QStringLiteral("15.12.26 08:00"),
                                        QStringLiteral("Not launched")}));
    EXPECT_EQ(Row(dlg, 1), (QStringList{QStringLiteral("Dentist"), QStringLiteral("Errands"),
                                        QStringLiteral("15.12.26 14:00"),
                                        QStringLiteral("Reminder not shown")}));
    EXPECT_EQ(Row(dlg, 2), (QStringList{QStringLiteral("Stand-up"), QStringLiteral("Errands"),
                                        QStringLiteral("18.12.26 09:00"),
                                        QStringLiteral("Reminder not shown")}));
    Settle();
    EXPECT_TRUE(service->closed.contains(call.id)) << "the notification is used up";

    // A second click finds nothing more to open.
    QPointer<CMissedItemsDlg> first = dlg;
    QTest::mouseClick(dlg->CloseButton(), Qt::LeftButton);
    // The deletion is merely posted when the window closes; carrying it out here lets the QPointer
    // show whether the window is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the window goes away when closed";
    service->InvokeAction(call.id, QStringLiteral("default"));
    Settle();
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(MissedAtStartTest, OneItemIsNamedInTheSingular) {
    Start(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->calls.isEmpty(); }, 5000));
    EXPECT_EQ(service->calls.constFirst().summary,
              QStringLiteral("1 item passed while Kalvory was not running"));
}

// Where no notification can carry the action, the window shows by itself.
TEST_F(MissedAtStartTest, WithoutANotificationTheWindowOpensAtOnce) {
    const struct {
        const char* name;
        QByteArray settings;
        std::function<void(FakeNotificationService&)> service;
    } cases[] = {
        {"notifications switched off", QByteArrayLiteral("[Desktop Preferences]\r\nNotifications=0\r\n"),
         [](FakeNotificationService&) {}},
        {"no service", QByteArray(), [](FakeNotificationService& s) { s.Stop(); }},
        {"a service without actions", QByteArray(),
         [](FakeNotificationService& s) { s.capabilities = {QStringLiteral("body")}; }},
        {"a service that refuses", QByteArray(),
         [](FakeNotificationService& s) { s.refuseNotify = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service = std::make_unique<FakeNotificationService>();
        ASSERT_TRUE(service->Start());
        // The service must be in its final state before Start, since the notification is attempted
        // as part of the program's start.
        c.service(*service);
        // The preference goes in through the settings text here, because the program reads its
        // settings as it starts.
        Start(3, c.settings);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window() != nullptr; }, 5000));
        EXPECT_EQ(Window()->List()->topLevelItemCount(), 3);
        Window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Ends this program before the next round. Otherwise Start would construct the new one
        // while the old still exists, since make_unique runs ahead of the assignment.
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

#include "desktopnotifier_test.moc"
