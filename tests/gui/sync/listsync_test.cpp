// The desktop side of calendar sync against a real CalDAV server (a Radicale of the tests' own,
// on a free local port): the setup dialog's search, test and certificate pinning, the sync a
// little after a save, the back-off on a server that does not answer, and two lists on one
// calendar seeing each other's changes. Passwords go to an in-memory store: no secret service
// runs here.
#include "guitestsupport.h"
#include "radicale.h"
#include "testenv.h"

#include "app/commands.h"
#include "app/mainframe.h"
#include "app/widgetuserinterface.h"
#include "davclient.h"
#include "dialogs/syncsetupdlg.h"
#include "document/listview.h"
#include "document/tododoc.h"
#include "listsync.h"
#include "model/todoitem.h"
#include "multistatus.h"
#include "secretstore.h"
#include "syncsettings.h"
#include "syncstate.h"
#include "view/todochildframe.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSslCertificate>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using GuiTest::WaitFor;

// An item with a creation time (its key on the calendar) of its own, as one made by a person.
std::unique_ptr<CToDoItem> MakeItem(uint16_t type, int dayOffset, const QString& text) {
    static int32_t serial = 0;
    auto item = GuiTest::MakeItem(type, dayOffset, text);
    item->m_CreationDateTime = CTimeStamp(1790000000 + 10 * ++serial);
    return item;
}

std::string S(const QString& s) {
    return s.toStdString();
}

// The 12-hour clock for the times of the status texts while it lives; the settings file's forms
// again after.
struct TwelveHourClock {
    TwelveHourClock() {
        CIntlSettings& intl = TestEnv::App().Intl();
        intl.m_iTime = 0;
        intl.m_iTLZero = 0;
        intl.m_s1159 = QStringLiteral("AM");
        intl.m_s2359 = QStringLiteral("PM");
    }
    ~TwelveHourClock() { TestEnv::App().Intl().Load(TestEnv::App().Settings()); }
};

// Whether `text` ends in a time of the 12-hour clock, with or without seconds.
bool EndsInTwelveHourTime(const QString& text, bool withSeconds) {
    const QRegularExpression time(withSeconds ? QStringLiteral(" ([1-9]|1[0-2]):[0-5][0-9]:[0-5][0-9] [AP]M$")
                                              : QStringLiteral(" ([1-9]|1[0-2]):[0-5][0-9] [AP]M$"));
    return time.match(text).hasMatch();
}

// The passwords the program stored, by "user@url".
std::map<QString, QString>& Secrets() {
    static std::map<QString, QString> secrets;
    return secrets;
}

void UseMemorySecrets() {
    Secrets().clear();
    SecretStore::SetStore(
        {[](const QString& url, const QString& user, SecretStore::ReadDone done) {
             const auto it = Secrets().find(user + u'@' + url);
             QTimer::singleShot(0, [done, found = it != Secrets().end(),
                                    password = it == Secrets().end() ? QString() : it->second] {
                 done(password, found ? QString() : QStringLiteral("no such entry"));
             });
         },
         [](const QString& url, const QString& user, const QString& password,
            SecretStore::WriteDone done) {
             Secrets()[user + u'@' + url] = password;
             QTimer::singleShot(0, [done] { done(QString()); });
         }});
}

CDavReply Send(const QByteArray& verb, const QUrl& url) {
    CDavClient client;
    client.SetCredentials(QStringLiteral("alice"), QStringLiteral("secret"));
    return SendAndWait(client, verb, url);
}

// The resources of the calendar at `url`.
int ResourcesIn(const QUrl& url) {
    CDavClient client;
    client.SetCredentials(QStringLiteral("alice"), QStringLiteral("secret"));
    const CDavReply answer =
        SendAndWait(client, "PROPFIND", url,
                    "<?xml version=\"1.0\"?><d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/>"
                    "<d:resourcetype/></d:prop></d:propfind>",
                    {{"Depth", "1"}});
    CMultistatus ms;
    QString error;
    if (!answer.Ok() || !ParseMultistatus(answer.body, ms, error))
        return -1;
    int n = 0;
    for (const CDavResponse& r : ms.responses)
        n += r.isCollection ? 0 : 1;
    return n;
}

int CountOf(const CToDoDoc& list, const QString& text) {
    int n = 0;
    for (int i = 0; i < list.GetCount(); ++i)
        n += list.GetItem(i)->m_szDescription == text && !list.GetItem(i)->IsDeleted();
    return n;
}

CRadicale* g_server = nullptr;

class ListSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_server = new CRadicale;
        ASSERT_TRUE(g_server->Start()) << "Radicale did not start";
    }
    static void TearDownTestSuite() {
        delete g_server;
        g_server = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(g_server, nullptr);
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
        TestEnv::WriteSettings("");
        UseMemorySecrets();
        ASSERT_TRUE(frame.Create());
        frame.resize(700, 600);
        frame.show();
        ui.SetMainFrame(&frame);
        TestEnv::App().SetUserInterface(&ui);
    }
    void TearDown() override {
        TestEnv::App().SetUserInterface(&TestEnv::UI());
        frame.close();
        SecretStore::SetStore({});
    }

    // A calendar of this test's own.
    static QUrl NewCalendar() {
        static int serial = 0;
        const QUrl url = g_server->Url(QStringLiteral("/alice/gui%1/").arg(++serial));
        EXPECT_EQ(Send("MKCALENDAR", url).status, 201);
        return url;
    }
    // A list file `name` holding one item, set up to sync with `calendar` (the password in the
    // store); not open.
    static QString ListFor(const QString& name, const QUrl& calendar, const QString& text) {
        const QString path = TestEnv::TempDir() + u'/' + name;
        QFile::remove(path);
        QFile::remove(CSyncState::PathFor(path));
        CToDoDoc list;
        list.AddItem(MakeItem(ITEM_TODO, 0, text), false);
        EXPECT_TRUE(list.DoSave(path));
        if (calendar.isValid()) {
            CSyncSettings account{calendar.toString(), QStringLiteral("alice"), QString()};
            EXPECT_TRUE(account.Write(TestEnv::App().Settings(), path));
            Secrets()[QStringLiteral("alice@") + calendar.toString()] = QStringLiteral("secret");
        }
        return path;
    }
    static CListSync::CTimings Quick() {
        CListSync::CTimings t;
        t.afterSave = 300;
        t.period = 60 * 60 * 1000;
        t.firstRetry = 400;
        t.longestRetry = 1600;
        t.afterResume = 100;
        return t;
    }
    static bool Synced(CToDoChildFrame* f, int attempts) {
        return f->Sync()->Status().attempts >= attempts &&
               f->Sync()->Status().phase == CListSyncStatus::synced;
    }
    // Adds an item as the item commands do: the change, then the save they post.
    static void AddAndSave(CToDoChildFrame* f, const QString& text) {
        f->Document()->AddItem(MakeItem(ITEM_TODO, 1, text), true);
        f->Document()->SetModifiedFlag();
        f->Document()->GetView()->PostSave();
    }
    QString SyncPaneText() {
        auto* pane = frame.statusBar()->findChild<QLabel*>(QStringLiteral("SyncPane"));
        return pane && pane->isVisible() ? pane->text() : QString();
    }

    CMainFrame frame;
    CWidgetUserInterface ui;
};

// ---- The setup dialog ----

TEST_F(ListSyncTest, TheDialogFindsTheCalendarsTestsTheOneChosenAndStoresTheAccount) {
    const TwelveHourClock clock;
    const QUrl first = NewCalendar();
    const QUrl second = NewCalendar();
    const QString path = ListFor(QStringLiteral("setup.td2"), QUrl(), QStringLiteral("Milk"));
    CToDoChildFrame* child = frame.OpenDocumentFile(path);
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(frame.Command(ID_SYNC_NOW)->isEnabled()) << "no calendar is set up yet";
    EXPECT_TRUE(frame.Command(ID_SYNC_SETUP)->isEnabled());

    CSyncSetupDlg dlg(*child->Document(), &frame);
    dlg.AddressField()->setText(g_server->Url(QStringLiteral("/")).toString());
    dlg.UserField()->setText(QStringLiteral("alice"));
    dlg.PasswordField()->setText(QStringLiteral("secret"));
    dlg.FindButton()->click();
    EXPECT_TRUE(dlg.IsBusy());
    ASSERT_TRUE(WaitFor([&] { return !dlg.IsBusy(); }));
    QStringList found;
    for (int i = 0; i < dlg.Calendars()->count(); ++i)
        found << dlg.Calendars()->itemData(i).toString();
    EXPECT_TRUE(found.contains(first.toString())) << S(found.join(u' '));
    EXPECT_TRUE(found.contains(second.toString())) << S(found.join(u' '));
    EXPECT_TRUE(dlg.ResultLabel()->text().contains(QStringLiteral("calendars found")))
        << S(dlg.ResultLabel()->text());

    // Test Connection: the chosen calendar, with the password given, or the server's root.
    const struct {
        const char* name;
        QString password;
        QString chosen;
        const char* expected;
    } cases[] = {
        {"the chosen calendar", QStringLiteral("secret"), second.toString(),
         "The connection works: the calendar"},
        {"a wrong password", QStringLiteral("wrong"), second.toString(), "401"},
        {"an address that is no calendar", QStringLiteral("secret"), QString(),
         "is not a calendar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.PasswordField()->setText(c.password);
        if (c.chosen.isEmpty())
            dlg.Calendars()->setCurrentIndex(-1);
        else
            dlg.Calendars()->setCurrentIndex(dlg.Calendars()->findData(c.chosen));
        dlg.TestButton()->click();
        ASSERT_TRUE(WaitFor([&] { return !dlg.IsBusy(); }));
        EXPECT_TRUE(dlg.ResultLabel()->text().contains(QString::fromUtf8(c.expected)))
            << S(dlg.ResultLabel()->text());
    }

    // OK: the address and the user in the settings, the password in the secret store only.
    dlg.PasswordField()->setText(QStringLiteral("secret"));
    dlg.Calendars()->setCurrentIndex(dlg.Calendars()->findData(second.toString()));
    dlg.OkButton()->click();
    ASSERT_TRUE(WaitFor([&] { return dlg.result() == QDialog::Accepted; }));
    const CSyncSettings stored = CSyncSettings::Read(TestEnv::App().Settings(), path);
    EXPECT_EQ(stored.url, second.toString());
    EXPECT_EQ(stored.user, QStringLiteral("alice"));
    EXPECT_TRUE(stored.certificate.isEmpty());
    EXPECT_EQ(Secrets()[QStringLiteral("alice@") + second.toString()], QStringLiteral("secret"));
    QFile ini(TestEnv::App().Settings().Path());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("secret")) << "the password went into the settings";

    // The list syncs with it from now on.
    child->Sync()->SetTimings(Quick());
    child->StartSync();
    ASSERT_TRUE(WaitFor([&] { return Synced(child, 1); }, 20000))
        << S(child->Sync()->Status().error);
    EXPECT_EQ(ResourcesIn(second), 1);
    EXPECT_TRUE(SyncPaneText().startsWith(QStringLiteral("In sync with 127.0.0.1 since ")))
        << S(SyncPaneText());
    // The time in the regional form.
    EXPECT_TRUE(EndsInTwelveHourTime(SyncPaneText(), false)) << S(SyncPaneText());
}

// A server whose certificate does not verify is refused with the reason; the person may trust
// that one certificate, and no other is accepted with it.
TEST_F(ListSyncTest, AnUnverifiedCertificateIsRefusedUntilThatOneIsPinned) {
    QTemporaryDir keys;
    ASSERT_TRUE(keys.isValid());
    const auto makeCertificate = [&](const QString& name) {
        QProcess openssl;
        openssl.start(QStringLiteral(KALVORY_OPENSSL),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), keys.filePath(name + QStringLiteral(".key")),
                       QStringLiteral("-out"), keys.filePath(name + QStringLiteral(".pem")),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
    };
    ASSERT_TRUE(makeCertificate(QStringLiteral("one")));
    ASSERT_TRUE(makeCertificate(QStringLiteral("two")));
    const auto tlsConfig = [&](const QString& name) {
        return QStringLiteral("[server]\nssl = True\ncertificate = %1\nkey = %2\n")
            .arg(keys.filePath(name + QStringLiteral(".pem")),
                 keys.filePath(name + QStringLiteral(".key")))
            .toUtf8();
    };
    CRadicale one, two;
    one.scheme = two.scheme = QStringLiteral("https");
    ASSERT_TRUE(one.Start(tlsConfig(QStringLiteral("one"))));
    ASSERT_TRUE(two.Start(tlsConfig(QStringLiteral("two"))));

    const QString path = ListFor(QStringLiteral("pinned.td2"), QUrl(), QStringLiteral("Milk"));
    CToDoChildFrame* child = frame.OpenDocumentFile(path);
    ASSERT_NE(child, nullptr);
    CSyncSetupDlg dlg(*child->Document(), &frame);
    const auto find = [&](const CRadicale& server) {
        dlg.AddressField()->setText(server.Url(QStringLiteral("/")).toString());
        dlg.FindButton()->click();
        return WaitFor([&] { return !dlg.IsBusy(); }, 20000);
    };
    dlg.UserField()->setText(QStringLiteral("alice"));
    dlg.PasswordField()->setText(QStringLiteral("secret"));

    ASSERT_TRUE(find(one));
    EXPECT_TRUE(dlg.ResultLabel()->text().contains(QStringLiteral("does not verify")))
        << S(dlg.ResultLabel()->text());
    EXPECT_EQ(dlg.Calendars()->count(), 0);
    EXPECT_FALSE(dlg.TrustBox()->isHidden());
    EXPECT_FALSE(dlg.TrustBox()->isChecked());
    EXPECT_TRUE(dlg.CertificateLabel()->text().contains(QStringLiteral("SHA-256")));

    // Trusted, the server answers: it has no calendar yet.
    dlg.TrustBox()->setChecked(true);
    ASSERT_TRUE(find(one));
    EXPECT_TRUE(dlg.ResultLabel()->text().contains(QStringLiteral("holds no calendar")))
        << S(dlg.ResultLabel()->text());

    // The other server's certificate is not the one pinned (the address was typed anew, so the
    // box is cleared; ticking it again would pin the second certificate instead).
    QFile pem(keys.filePath(QStringLiteral("one.pem")));
    ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
    const QString pinned =
        CDavClient::CertificateDigest(QSslCertificate(pem.readAll(), QSsl::Pem).toDer());
    CDavClient client;
    client.SetCredentials(QStringLiteral("alice"), QStringLiteral("secret"));
    client.SetPinnedCertificate(pinned);
    CDavReply answer =
        SendAndWait(client, "PROPFIND", two.Url(QStringLiteral("/alice/")), {}, {{"Depth", "0"}});
    EXPECT_EQ(answer.status, 0);
    EXPECT_TRUE(answer.error.contains(QStringLiteral("does not verify"))) << S(answer.error);
    EXPECT_NE(answer.untrustedDigest, pinned);
    // The pinned one is: a calendar made on it is found.
    answer = SendAndWait(client, "MKCALENDAR", one.Url(QStringLiteral("/alice/work/")));
    EXPECT_EQ(answer.status, 201) << S(answer.error);

    // OK stores the pin with the list's account.
    ASSERT_TRUE(find(one));
    EXPECT_EQ(dlg.ResultLabel()->text(), QStringLiteral("1 calendar found."));
    ASSERT_EQ(dlg.Calendars()->count(), 1);
    dlg.OkButton()->click();
    ASSERT_TRUE(WaitFor([&] { return dlg.result() == QDialog::Accepted; }));
    EXPECT_EQ(CSyncSettings::Read(TestEnv::App().Settings(), path).certificate, pinned);
}

// ---- When the list syncs ----

TEST_F(ListSyncTest, ABurstOfSavesIsSyncedOnceShortlyAfterTheLast) {
    const QUrl calendar = NewCalendar();
    const QString path = ListFor(QStringLiteral("saves.td2"), calendar, QStringLiteral("Milk"));
    CToDoChildFrame* child = frame.OpenDocumentFile(path);
    ASSERT_NE(child, nullptr);
    child->Sync()->SetTimings(Quick());
    ASSERT_TRUE(WaitFor([&] { return Synced(child, 1); }, 20000))
        << S(child->Sync()->Status().error);
    EXPECT_EQ(child->Sync()->Status().attempts, 1) << "the opening syncs once";
    EXPECT_TRUE(frame.Command(ID_SYNC_NOW)->isEnabled());

    for (const char* text : {"Bread", "Butter", "Cheese"}) {
        AddAndSave(child, QString::fromUtf8(text));
        QApplication::processEvents(); // the posted save
        EXPECT_FALSE(child->Document()->IsModified());
    }
    // Nothing goes before the saves paused.
    EXPECT_EQ(child->Sync()->Status().attempts, 1);
    ASSERT_TRUE(WaitFor([&] { return Synced(child, 2); }, 20000))
        << S(child->Sync()->Status().error);
    EXPECT_EQ(ResourcesIn(calendar), 4);
    EXPECT_EQ(child->Sync()->Status().report.uploaded, 3);
    // No more syncs follow on their own.
    QTest::qWait(700);
    EXPECT_EQ(child->Sync()->Status().attempts, 2);

    // Sync now: at once.
    frame.Command(ID_SYNC_NOW)->trigger();
    EXPECT_EQ(child->Sync()->Status().phase, CListSyncStatus::running);
    ASSERT_TRUE(WaitFor([&] { return Synced(child, 3); }, 20000));
    EXPECT_EQ(child->Sync()->Status().report.uploaded, 0);
}

TEST_F(ListSyncTest, AServerThatDoesNotAnswerIsTriedAgainLaterAndTheStatusBarSaysSo) {
    const TwelveHourClock clock;
    const QUrl dead(
        QStringLiteral("http://127.0.0.1:%1/alice/cal/").arg(radicale_detail::FreePort()));
    GuiTest::MessageAnswerer answerer;
    const QString path = ListFor(QStringLiteral("dead.td2"), dead, QStringLiteral("Milk"));
    CToDoChildFrame* child = frame.OpenDocumentFile(path);
    ASSERT_NE(child, nullptr);
    child->Sync()->SetTimings(Quick());
    ASSERT_TRUE(WaitFor([&] { return child->Sync()->Status().failures >= 1; }));
    const CListSyncStatus first = child->Sync()->Status();
    EXPECT_EQ(first.phase, CListSyncStatus::failed);
    EXPECT_FALSE(first.error.isEmpty());
    EXPECT_TRUE(
        SyncPaneText().startsWith(QStringLiteral("Sync with 127.0.0.1 failed; trying again at ")))
        << S(SyncPaneText());
    EXPECT_TRUE(EndsInTwelveHourTime(SyncPaneText(), true)) << S(SyncPaneText());

    // Each failure waits twice as long as the one before, up to the longest wait.
    qint64 previous = 0;
    for (int failures = 2; failures <= 4; ++failures) {
        SCOPED_TRACE(failures);
        ASSERT_TRUE(WaitFor([&] { return child->Sync()->Status().failures >= failures; }));
        const CListSyncStatus s = child->Sync()->Status();
        const qint64 wait = QDateTime::currentDateTime().msecsTo(s.retryAt);
        const qint64 expected = std::min<qint64>(400LL << (failures - 1), 1600);
        EXPECT_LE(wait, expected);
        EXPECT_GT(wait, expected - 300);
        EXPECT_GE(wait, previous - 300);
        previous = wait;
    }
    // The list stays as it was; the person saw no message box.
    EXPECT_TRUE(answerer.texts.isEmpty()) << S(answerer.texts.join(u' '));
    EXPECT_EQ(CountOf(*child->Document(), QStringLiteral("Milk")), 1);
}

TEST_F(ListSyncTest, TwoListsOnOneCalendarSeeEachOthersChangesAndKeepUnsavedEdits) {
    const QUrl calendar = NewCalendar();
    CToDoChildFrame* a =
        frame.OpenDocumentFile(ListFor(QStringLiteral("a.td2"), calendar, QStringLiteral("Milk")));
    ASSERT_NE(a, nullptr);
    a->Sync()->SetTimings(Quick());
    ASSERT_TRUE(WaitFor([&] { return Synced(a, 1); }, 20000)) << S(a->Sync()->Status().error);
    CToDoChildFrame* b =
        frame.OpenDocumentFile(ListFor(QStringLiteral("b.td2"), calendar, QStringLiteral("Eggs")));
    ASSERT_NE(b, nullptr);
    b->Sync()->SetTimings(Quick());
    ASSERT_TRUE(WaitFor([&] { return Synced(b, 1); }, 20000)) << S(b->Sync()->Status().error);
    // B took A's item and gave its own.
    EXPECT_EQ(CountOf(*b->Document(), QStringLiteral("Milk")), 1);
    a->Sync()->SyncNow();
    ASSERT_TRUE(WaitFor([&] { return Synced(a, 2); }, 20000));
    EXPECT_EQ(CountOf(*a->Document(), QStringLiteral("Eggs")), 1);

    // A change in A reaches B, whose own edit not yet saved stays and goes up.
    AddAndSave(a, QStringLiteral("Bread"));
    ASSERT_TRUE(WaitFor([&] { return Synced(a, 3); }, 20000));
    const int eggs = [&] {
        for (int i = 0; i < b->Document()->GetCount(); ++i)
            if (b->Document()->GetItem(i)->m_szDescription == QStringLiteral("Eggs"))
                return i;
        return -1;
    }();
    ASSERT_GE(eggs, 0);
    b->Document()->GetItem(eggs)->m_szDescription = QStringLiteral("Free-range eggs");
    b->Document()->SetModifiedFlag();
    b->Sync()->SyncNow();
    ASSERT_TRUE(WaitFor([&] { return Synced(b, 2); }, 20000)) << S(b->Sync()->Status().error);
    EXPECT_EQ(CountOf(*b->Document(), QStringLiteral("Bread")), 1);
    EXPECT_EQ(CountOf(*b->Document(), QStringLiteral("Free-range eggs")), 1);
    EXPECT_EQ(CountOf(*b->Document(), QStringLiteral("Eggs")), 0);
    // What came down is in B's file, and B's window shows it.
    {
        CToDoDoc onDisk;
        ASSERT_TRUE(onDisk.OnOpenDocument(b->Document()->GetPathName()));
        EXPECT_EQ(CountOf(onDisk, QStringLiteral("Bread")), 1);
        EXPECT_EQ(CountOf(onDisk, QStringLiteral("Free-range eggs")), 1);
    }
    a->Sync()->SyncNow();
    ASSERT_TRUE(WaitFor([&] { return Synced(a, 4); }, 20000));
    EXPECT_EQ(CountOf(*a->Document(), QStringLiteral("Free-range eggs")), 1);
    EXPECT_EQ(CountOf(*a->Document(), QStringLiteral("Eggs")), 0);
    EXPECT_EQ(ResourcesIn(calendar), 3);
}

} // namespace
