#pragma once

#include "dialogs/dialogbase.h"

#ifndef Q_MOC_RUN
#include "notify/pagestatus.h"
#include "serialpager.h"
#endif

#include <QTimer>

#include <map>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Kalvory Page Status" (template 104): the modeless window that shows a page call. Created
// hidden at start-up and kept until the program ends; its rules are the core's CPageStatus,
// its pager the serial line's. It is the application's page caller.
class CPageStatusDlg : public CDialogBase, private CPageStatusView {
    Q_OBJECT
public:
    CPageStatusDlg();
    ~CPageStatusDlg() override;

    CPageStatus& Status() { return m_status; }
    CAlphaPage& Pager() { return m_serial.Pager(); }
    QPushButton* CancelButton() const { return m_cancel; }
    QString FieldText(int id) const;

    // The dialog's OK and Cancel commands (Escape, Enter, the title bar's close) cancel.
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupControls();
    void setupLayout();

    void SetField(int id, const QString& text) override;
    void SetCancelButton(const QString& text, bool enabled) override;
    void EnableCancelButton() override;
    void ShowCentered() override;
    void Hide() override;
    void PostBeginCall() override;
    void StartTimer() override;
    void StopTimer() override;

    CSerialPager m_serial;
    CPageStatus m_status{m_serial.Pager(), *this};
    QTimer m_timer;
    std::map<int, QLineEdit*> m_fields;
    QPlainTextEdit* m_message = nullptr;
    QPushButton* m_cancel = nullptr;
};
