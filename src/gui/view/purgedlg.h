#pragma once

#include "dialogs/dialogbase.h"

class CToDoDoc;
class QLabel;
class QPushButton;
class QSpinBox;

// The purge dialog: how many days old a Done item must be to go, and how many items that are.
// Purge (OK) is offered only while the count is not 0.
class CPurgeDlg : public CDialogBase {
    Q_OBJECT
public:
    // `days` is the age to start with (1..365).
    CPurgeDlg(int days, CToDoDoc& list, QWidget* parent = nullptr);

    // The age chosen, 1..365.
    int Days() const;

    QSpinBox* DaysField() const { return m_days; }
    QLabel* CountLabel() const { return m_count; }
    QPushButton* PurgeButton() const { return m_purge; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateCount();

    CToDoDoc& m_list;
    QLabel* m_count = nullptr;
    QSpinBox* m_days = nullptr;
    QPushButton* m_purge = nullptr;
    bool m_sounded = false;
};
