/*
 * Sets up the calendar account of one list: address, user, password, calendar and, if wanted, a
 * certificate to trust. LoadAccount fills the fields from the settings and later the password from
 * the secret store. Find and Test each start a request with a client made by FreshClient, and
 * their answers arrive in callbacks that end the busy state, show any untrusted certificate and
 * report a result. On OK, accept checks the address, writes the settings under the list's path,
 * stores the password, and closes the dialog once that has succeeded.
 */
#include "dialogs/syncsetupdlg.h"

#include "app/todoapp.h"
#include "davclient.h"
#include "discovery.h"
#include "document/tododoc.h"
#include "multistatus.h"
#include "secretstore.h"
#include "syncsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSslCertificate>
#include <QVBoxLayout>

namespace {

constexpr unsigned kTemplateId = 170;
enum : int {
    kAddressId = 3001,
    kUserId = 3002,
    kPasswordId = 3003,
    kFindId = 3004,
    kCalendarsId = 3005,
    kTestId = 3006,
    kResultId = 3007,
    kCertificateId = 3008,
    kTrustId = 3009,
};

// Asks for what OnTest evaluates: the resource type tells a calendar from other collections and
// from items, and the display name serves its message.
const QByteArray kCalendarProbe = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/><d:displayname/><d:getetag/>"
    "</d:prop></d:propfind>");

// The digest in pairs of hex digits, as certificate viewers show it.
QString Grouped(const QString& hex) {
    // For example "ab12cd" becomes "AB:12:CD". This form is for display; m_digest keeps the
    // ungrouped digest for comparing, pinning and storing.
    QStringList pairs;
    for (int i = 0; i + 1 < hex.size(); i += 2)
        pairs << hex.mid(i, 2).toUpper();
    return pairs.join(QLatin1Char(':'));
}

} // namespace

CSyncSetupDlg::CSyncSetupDlg(CToDoDoc& list, QWidget* parent)
    : CDialogBase(kTemplateId, parent), m_list(list) {
    // The dialog keeps a reference to the list, which must therefore outlive it. The three steps
    // below run in this order because the buttons go into the layout SetupFields makes, and
    // LoadAccount fills its controls.
    setWindowTitle(tr("Calendar Sync - %1").arg(list.GetTitle()));
    SetupFields();
    SetupButtons();
    LoadAccount();
}

CSyncSetupDlg::~CSyncSetupDlg() {
    // The discovery's answers go through the client: both end here, the discovery first.
    m_discovery.reset();
    m_client.reset();
}

void CSyncSetupDlg::SetupFields() {
    m_address = new QLineEdit(this);
    SetControlId(m_address, kAddressId);
    m_address->setPlaceholderText(tr("https://dav.example.org/"));
    m_user = new QLineEdit(this);
    SetControlId(m_user, kUserId);
    m_password = new QLineEdit(this);
    SetControlId(m_password, kPasswordId);
    m_password->setEchoMode(QLineEdit::Password);
    m_find = new QPushButton(tr("&Find Calendars"), this);
    SetControlId(m_find, kFindId);
    m_calendars = new QComboBox(this);
    SetControlId(m_calendars, kCalendarsId);
    m_calendars->setMinimumContentsLength(40);
    // The width follows the 40 characters above instead of the longest entry, so a long calendar
    // address does not stretch the dialog.
    m_calendars->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_test = new QPushButton(tr("&Test Connection"), this);
    SetControlId(m_test, kTestId);
    m_result = new QLabel(this);
    SetControlId(m_result, kResultId);
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_certificate = new QLabel(this);
    SetControlId(m_certificate, kCertificateId);
    m_certificate->setWordWrap(true);
    m_certificate->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_trust = new QCheckBox(tr("T&rust this certificate for this calendar"), this);
    SetControlId(m_trust, kTrustId);
    // Both stay hidden until there is a certificate to show, from the stored account or from a
    // server's answer.
    m_certificate->hide();
    m_trust->hide();

    auto* form = new QFormLayout;
    auto* addressLabel = new QLabel(tr("&Address:"), this);
    addressLabel->setBuddy(m_address);
    form->addRow(addressLabel, m_address);
    auto* userLabel = new QLabel(tr("&User:"), this);
    userLabel->setBuddy(m_user);
    form->addRow(userLabel, m_user);
    auto* passwordLabel = new QLabel(tr("&Password:"), this);
    passwordLabel->setBuddy(m_password);
    form->addRow(passwordLabel, m_password);
    auto* calendarRow = new QHBoxLayout;
    calendarRow->addWidget(m_calendars, 1);
    calendarRow->addWidget(m_find);
    auto* calendarLabel = new QLabel(tr("&Calendar:"), this);
    calendarLabel->setBuddy(m_calendars);
    form->addRow(calendarLabel, calendarRow);
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(m_test);
    testRow->addStretch(1);
    form->addRow(QString(), testRow);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_result);
    layout->addWidget(m_certificate);
    layout->addWidget(m_trust);

    connect(m_find, &QPushButton::clicked, this, &CSyncSetupDlg::OnFind);
    connect(m_test, &QPushButton::clicked, this, &CSyncSetupDlg::OnTest);
    // Another address is another server: its certificate is not the one shown.
    connect(m_address, &QLineEdit::textEdited, this, [this] {
        // This runs on typing, not on the setText in LoadAccount. With the calendars gone,
        // ChosenUrl falls back to the address typed, and with the box cleared the next client gets
        // no pinned certificate.
        m_calendars->clear();
        m_digest.clear();
        m_trust->setChecked(false);
        m_certificate->hide();
        m_trust->hide();
    });
}

void CSyncSetupDlg::SetupButtons() {
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(tr("&Help"), QDialogButtonBox::HelpRole);
    SetControlId(m_ok, 1);
    SetControlId(cancel, 2);
    AddHelpButton(help);
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSyncSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    qobject_cast<QVBoxLayout*>(layout())->addWidget(buttons);
}

void CSyncSetupDlg::LoadAccount() {
    // The account is kept under the list's path, so a list without one starts with empty fields.
    if (!CToDoApp::Instance() || m_list.GetPathName().isEmpty())
        return;
    const CSyncSettings account = CSyncSettings::Read(TheApp().Settings(), m_list.GetPathName());
    m_address->setText(account.url);
    m_user->setText(account.user);
    if (!account.certificate.isEmpty()) {
        m_digest = account.certificate;
        m_certificate->setText(tr("Trusted certificate, SHA-256 %1").arg(Grouped(m_digest)));
        m_certificate->show();
        m_trust->show();
        m_trust->setChecked(true);
    }
    // The stored calendar becomes the one entry, so Test and OK work on it without a search first.
    if (!account.url.isEmpty())
        m_calendars->addItem(account.url, account.url);
    if (account.url.isEmpty() || account.user.isEmpty())
        return;
    // The stored password, once the secret store answers (the field may have been typed in
    // meanwhile: that wins).
    QPointer<CSyncSetupDlg> self(this);
    // The answer may come after the dialog is gone; the guarded pointer is then null and the
    // callback does nothing. An error is passed over silently, and the field just stays empty.
    SecretStore::ReadPassword(
        account.url, account.user, [self](const QString& password, const QString& error) {
            if (!self || !error.isEmpty() || !self->m_password->text().isEmpty())
                return;
            self->m_password->setText(password);
        });
}

QString CSyncSetupDlg::ChosenUrl() const {
    // An entry's data holds its address, while its text may also hold a name. An empty list has no
    // data, and the typed address is used.
    const QString chosen = m_calendars->currentData().toString();
    return chosen.isEmpty() ? m_address->text().trimmed() : chosen;
}

CDavClient& CSyncSetupDlg::FreshClient() {
    // The discovery works through the old client, so it must go before that client is replaced.
    // The reference returned is good until the next call or the end of the dialog.
    m_discovery.reset();
    m_client = std::make_unique<CDavClient>();
    m_client->SetTimeout(15000);
    m_client->SetCredentials(m_user->text(), m_password->text());
    // A digest that is merely shown is not pinned: the user must have checked the box.
    if (m_trust->isChecked())
        m_client->SetPinnedCertificate(m_digest);
    return *m_client;
}

void CSyncSetupDlg::SetBusy(bool busy) {
    // Cancel stays usable during a request. The flag is kept besides the disabled buttons because
    // accept can be reached without a click on OK.
    m_busy = busy;
    for (QWidget* w : {static_cast<QWidget*>(m_find), static_cast<QWidget*>(m_test),
                       static_cast<QWidget*>(m_ok)})
        w->setEnabled(!busy);
}

void CSyncSetupDlg::ShowResult(const QString& text) {
    m_result->setText(text);
}

void CSyncSetupDlg::ShowCertificate(const QByteArray& der) {
    // With no untrusted certificate reported, the text and the check shown so far are left alone.
    if (der.isEmpty())
        return;
    const QString digest = CDavClient::CertificateDigest(der);
    // Consent belongs to one certificate: a different digest clears the check, while the same one
    // keeps it.
    if (digest != m_digest) {
        m_digest = digest;
        m_trust->setChecked(false);
    }
    const QSslCertificate cert(der, QSsl::Der);
    const QString subject = cert.subjectDisplayName();
    const QString issuer = cert.issuerDisplayName();
    m_certificate->setText(tr("The server's certificate: %1, issued by %2, valid until %3.\n"
                              "SHA-256 %4")
                               .arg(subject.isEmpty() ? tr("(no name)") : subject,
                                    issuer.isEmpty() ? tr("(no name)") : issuer,
                                    cert.expiryDate().toString(Qt::ISODate), Grouped(digest)));
    m_certificate->show();
    m_trust->show();
}

void CSyncSetupDlg::OnFind() {
    const QUrl address(m_address->text().trimmed(), QUrl::StrictMode);
    CDavClient& client = FreshClient();
    // FreshClient has already ended any earlier discovery, and the new one uses the client just
    // made.
    m_discovery = std::make_unique<CCalDavDiscovery>(client);
    SetBusy(true);
    ShowResult(tr("Looking for calendars..."));
    m_discovery->Find(address, [this](const std::vector<CCalendarInfo>& found,
                                      const QString& error) {
        SetBusy(false);
        // Shown before the result is judged, so that after a search refused for its certificate
        // the user can check the box and search again with it pinned.
        ShowCertificate(m_client->LastUntrustedCertificate());
        if (found.empty()) {
            ShowResult(tr("No calendar found: %1").arg(error));
            return;
        }
        // The first entry added to an empty box becomes the current one, so ChosenUrl answers with
        // a found calendar even if the user picks none.
        m_calendars->clear();
        for (const CCalendarInfo& c : found) {
            // User information is taken out of the address, since accept refuses an address that
            // contains it.
            const QString url = c.url.toString(QUrl::RemoveUserInfo);
            m_calendars->addItem(
                c.displayName.isEmpty() ? url : QStringLiteral("%1 (%2)").arg(c.displayName, url),
                url);
        }
        ShowResult(found.size() == 1 ? tr("1 calendar found.")
                                     : tr("%1 calendars found: choose one.").arg(found.size()));
    });
}

void CSyncSetupDlg::OnTest() {
    const QUrl calendar(ChosenUrl(), QUrl::StrictMode);
    // Checked before FreshClient, so an unusable address, an empty one included, starts no
    // request.
    if (!calendar.isValid() || (calendar.scheme() != QLatin1String("https") &&
                                calendar.scheme() != QLatin1String("http"))) {
        ShowResult(tr("The connection failed: %1 is not an http or https address")
                       .arg(calendar.toDisplayString(QUrl::RemoveUserInfo)));
        return;
    }
    CDavClient& client = FreshClient();
    SetBusy(true);
    ShowResult(tr("Testing the connection..."));
    // Depth 1 asks for the calendar itself and its direct members, which is what the count below
    // needs.
    client.Propfind(calendar, 1, kCalendarProbe, [this, calendar](const CDavReply& r) {
        SetBusy(false);
        ShowCertificate(r.untrustedCertificate);
        CMultistatus ms;
        QString error = r.error;
        // A reply can fail in three ways: the request, the parsing, or an answer without
        // responses. The error starts as the reply's own, and the parser can replace it.
        if (!r.Ok() || !ParseMultistatus(r.body, ms, error) || ms.responses.empty()) {
            ShowResult(tr("The connection failed: %1").arg(error));
            return;
        }
        // Paths are compared decoded, so "/my%20cal/" and "/my cal/" count as the same.
        const QString self = calendar.path(QUrl::FullyDecoded);
        int resources = 0;
        bool isCalendar = false;
        QString name;
        for (const CDavResponse& c : ms.responses) {
            const QString path =
                calendar.resolved(QUrl(c.href, QUrl::StrictMode)).path(QUrl::FullyDecoded);
            // Servers may name the collection with or without the final slash, so "/work" matches
            // "/work/". That response describes the calendar itself and is not counted; answers
            // for "/work/", "/work/a.ics" and "/work/b.ics" give 2 items.
            if (path == self || path + QLatin1Char('/') == self ||
                path == self + QLatin1Char('/')) {
                isCalendar = c.isCalendar;
                name = c.displayName;
            } else if (!c.isCollection) {
                ++resources;
            }
        }
        if (!isCalendar) {
            ShowResult(tr("The connection works, but %1 is not a calendar: find the calendars "
                          "and choose one.")
                           .arg(calendar.toDisplayString(QUrl::RemoveUserInfo)));
            return;
        }
        ShowResult(tr("The connection works: the calendar %1 holds %2 item(s).")
                       .arg(name.isEmpty() ? calendar.toDisplayString(QUrl::RemoveUserInfo) : name)
                       .arg(resources));
    });
}

void CSyncSetupDlg::accept() {
    if (m_busy || !CToDoApp::Instance())
        return;
    if (m_list.GetPathName().isEmpty()) {
        ShowResult(tr("Save the list under a name first."));
        return;
    }
    CSyncSettings account;
    // An empty address is allowed: the account is then written with user and certificate empty as
    // well, and no password is stored.
    account.url = ChosenUrl();
    if (!account.url.isEmpty()) {
        const QUrl url(account.url, QUrl::StrictMode);
        if (!url.isValid() ||
            (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
            !url.userInfo().isEmpty()) {
            ShowResult(tr("%1 is not an http or https address (give the user and the password "
                          "in their own fields).")
                           .arg(account.url));
            return;
        }
        account.user = m_user->text();
        // Without the check an empty digest is written, so the next LoadAccount shows no trusted
        // certificate.
        account.certificate = m_trust->isChecked() ? m_digest : QString();
    }
    if (!account.Write(TheApp().Settings(), m_list.GetPathName())) {
        ShowResult(tr("The settings could not be written."));
        return;
    }
    // The password is stored under address and user, so without either there is nothing left to
    // do.
    if (account.url.isEmpty() || account.user.isEmpty())
        return QDialog::accept();
    SetBusy(true);
    ShowResult(tr("Storing the password in the secret store..."));
    QPointer<CSyncSetupDlg> self(this);
    SecretStore::WritePassword(
        account.url, account.user, m_password->text(), [self](const QString& error) {
            if (!self)
                return;
            // Ends the busy state first, so that after a failure the user can press OK again. The
            // settings are already written by then, and a new try writes them once more.
            self->SetBusy(false);
            if (!error.isEmpty()) {
                self->ShowResult(tr("The password could not be stored in the secret "
                                    "store: %1")
                                     .arg(error));
                return;
            }
            // Calls the base class directly, because this class's own accept would write and store
            // everything again.
            self->QDialog::accept();
        });
}
