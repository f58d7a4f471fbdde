#pragma once

#include "dialogs/dialogbase.h"

#include <QPointer>

class QLabel;
class QPushButton;

// The system's message box, and the "please wait" window of long operations.
class CMessageDlg : public CDialogBase {
    Q_OBJECT
public:
    // The pictures of the message box.
    enum class Picture { Application, Stop, Question, Exclamation, Information, Kind };

    // The picture that `style` asks for: the icon group (bits 4 to 7), or when it names none,
    // exclamation for the OK and OK-Cancel groups, question for Yes-No-Cancel and Yes-No.
    static Picture PictureForStyle(unsigned style);

    // A modal message box; Run() shows it and answers IDOK, IDYES, IDNO or IDCANCEL (Esc).
    CMessageDlg(const QString& text, unsigned style, QWidget* owner);
    int Run();

    // A modeless "please wait" window over `owner` (the main window when null or gone), with
    // the icon of an item kind (2003..2006) or, for 0, the information icon. The caller
    // destroys it (deleteLater or delete) when the work is done.
    static CMessageDlg* CreateWaitWindow(const QString& text, unsigned iconId, QWidget* owner);
    void SetText(const QString& text);
    void SetIcon(unsigned iconId);

    bool IsQuestion() const { return m_ask; }
    bool IsModalBox() const { return m_modal; }
    Picture GetPicture() const { return m_picture; }
    QString Text() const;
    QPushButton* YesButton() const { return m_yes; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* NoButton() const { return m_no; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    CMessageDlg(QWidget* owner, bool modal);
    void SetupControls();
    void SetPicture(Picture picture, unsigned kindIcon = 0);
    void ArrangeButtons();

    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_yes = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_no = nullptr;
    Picture m_picture = Picture::Application;
    bool m_ask = false;
    bool m_modal = true;
    bool m_sounded = false;
};
