#pragma once

#include "dialogs/dialogbase.h"

#include <QString>
#include <QUrl>

#include <memory>

class CCalDavDiscovery;
class CDavClient;
class CToDoDoc;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Calendar Sync: the calendar a list syncs with. The server's address (or a calendar's own),
// the user and the password; Find Calendars lists the calendars behind the address, Test
// Connection asks the chosen one. A server whose certificate does not verify is refused with
// the reason, and its certificate is shown: ticking "Trust this certificate" accepts that one
// certificate (its SHA-256 is stored with the list's account), no other. OK stores the address
// and the user in the settings and the password in the desktop's secret store; an empty address
// turns sync off for the list. Every request runs in the background: the dialog never waits.
class CSyncSetupDlg : public CDialogBase {
    Q_OBJECT
public:
    explicit CSyncSetupDlg(CToDoDoc& list, QWidget* parent = nullptr);
    ~CSyncSetupDlg() override;

    QLineEdit* AddressField() const { return m_address; }
    QLineEdit* UserField() const { return m_user; }
    QLineEdit* PasswordField() const { return m_password; }
    QPushButton* FindButton() const { return m_find; }
    QComboBox* Calendars() const { return m_calendars; }
    QPushButton* TestButton() const { return m_test; }
    QLabel* ResultLabel() const { return m_result; }
    QLabel* CertificateLabel() const { return m_certificate; }
    QCheckBox* TrustBox() const { return m_trust; }
    QPushButton* OkButton() const { return m_ok; }
    // Whether a request (find, test, storing the password) is under way.
    bool IsBusy() const { return m_busy; }

    // The calendar OK would store: the one chosen, else the address typed.
    QString ChosenUrl() const;

public slots:
    void accept() override;

private:
    void SetupFields();
    void SetupButtons();
    void LoadAccount();
    void OnFind();
    void OnTest();
    // A client with the fields' user, password and (when ticked) the pinned certificate.
    CDavClient& FreshClient();
    void SetBusy(bool busy);
    void ShowResult(const QString& text);
    // After a request: the certificate row when the server's certificate did not verify.
    void ShowCertificate(const QByteArray& der);

    CToDoDoc& m_list;
    std::unique_ptr<CDavClient> m_client;
    std::unique_ptr<CCalDavDiscovery> m_discovery;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_find = nullptr;
    QComboBox* m_calendars = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_result = nullptr;
    QLabel* m_certificate = nullptr;
    QCheckBox* m_trust = nullptr;
    QPushButton* m_ok = nullptr;
    QString m_digest; // SHA-256 of the certificate shown in the row
    bool m_busy = false;
};
