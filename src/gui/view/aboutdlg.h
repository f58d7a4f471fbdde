#pragma once

#include "dialogs/dialogbase.h"

class CHyperLink;
class QLabel;

// The About box: the program's version and file date, and links to the maker's web site and
// mail address.
class CAboutDlg : public CDialogBase {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    CHyperLink* WebLink() const { return m_web; }
    CHyperLink* MailLink() const { return m_mail; }
    QString VersionText() const;
    QString DateText() const;

private:
    QLabel* m_version = nullptr;
    QLabel* m_date = nullptr;
    CHyperLink* m_web = nullptr;
    CHyperLink* m_mail = nullptr;
};
