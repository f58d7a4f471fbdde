#pragma once

#include "dialogs/dialogbase.h"

// moc cannot read the C++20 standard headers behind the core's time values.
#ifndef Q_MOC_RUN
#include "app/userinterface.h"
#endif

#include <QAbstractSpinBox>
#include <QPointer>

#include <cstdint>

class CToDoItem;
class CToDoDoc;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The number field of "Remind again in" with its spin arrows: any text may be typed (a text
// that is not an unsigned number counts as 0); the arrows step between 0 and a maximum.
class CReminderNumberBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit CReminderNumberBox(QWidget* parent = nullptr);
    void SetMaximum(int64_t maximum);
    int64_t Maximum() const { return m_maximum; }
    unsigned Number() const;
    void SetNumber(unsigned number);
    void stepBy(int steps) override;
    // Wide enough for the largest number the arrows reach (at least three digits).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int64_t m_maximum = 0;
};

// The reminder window of one item (dialog template 102): modeless and a top-level window of its
// own, so that it shows while the main window lives in the tray. The windows stand in a cascade.
// The window never changes its item until OK; OK and Cancel (Esc, the close box) close it
// through the item's AcknowledgeReminder, which destroys it. Owned by nobody: it deletes itself
// once destroyed.
class CReminderDlg : public CDialogBase, public CReminderWindow {
    Q_OBJECT
public:
    CReminderDlg(CToDoItem& item, CToDoDoc* list);
    ~CReminderDlg() override;

    // Hides the window and deletes it from the event loop; the item no longer refers to it.
    void DestroyWindow() override;

    CToDoItem* Item() const { return m_item; }
    QCheckBox* RemindAgainBox() const { return m_remindAgain; }
    CReminderNumberBox* NumberBox() const { return m_number; }
    QLabel* UnitLabel() const { return m_unit; }
    QCheckBox* MarkDoneBox() const { return m_markDone; }
    QCheckBox* PageAgainBox() const { return m_pageAgain; }
    QPushButton* OkButton() const { return m_ok; }

    // The answers of the desktop notification, each as OK would give it: remind again in the
    // number the window proposed, or mark done where the window allows it (else nothing).
    void AnswerRemindAgain();
    void AnswerMarkDone();
    // Shows the window above the others and gives it the keyboard.
    void BringForward();

    // The distance between two windows of the cascade: four caption heights.
    static int CascadeStep();

public slots:
    void accept() override; // OK
    void reject() override; // Cancel

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setupControls();
    void setupLayout();
    void setupItem();
    void ApplyRemindAgainRule();
    void OnMarkDoneClicked();
    void Place();
    void PlaySound();

    CToDoItem* m_item;
    QLabel* m_icon = nullptr;
    QLabel* m_kind = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_when = nullptr;
    QPlainTextEdit* m_details = nullptr;
    QCheckBox* m_remindAgain = nullptr;
    CReminderNumberBox* m_number = nullptr;
    QLabel* m_unit = nullptr;
    QCheckBox* m_markDone = nullptr;
    QCheckBox* m_pageAgain = nullptr;
    QPushButton* m_ok = nullptr;
    unsigned m_proposed = 0;
    bool m_placed = false;
    bool m_destroyed = false;
};
