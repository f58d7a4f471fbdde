#pragma once

#include "dialogs/dialogbase.h"

class CToDoDoc;
class CViewFilter;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class CImageButton;

// The Filter dialog (template 130) on a working record of a list's user filter: the date range
// (the default range, two days, or the whole list), a text and a set of keywords. OK fills the
// record; Cancel leaves it as it was.
class CFilterDlg : public CDialogBase {
    Q_OBJECT
public:
    // `caption` is the list window's title. The record must outlive the dialog.
    CFilterDlg(CViewFilter& filter, CToDoDoc& list, const QString& caption,
               QWidget* parent = nullptr);

    // The control with identifier `id` (1401 .. 1414, 1 OK, 2 Cancel), or null.
    QWidget* Control(int id) const;

    void accept() override;

private:
    void SetupRange();
    void SetupContent();
    void SetupButtons();
    // The controls from the working record, as at opening (also after Reset).
    void ShowRecord();
    // Entire Database disables the range; Date Range enables "Default, or" and then the default
    // rule decides.
    void ApplyEnabling();
    // "Default, or" ticked shows the default range and disables the days.
    void ApplyDefaultRule();
    void OnCalendar(QLineEdit* field, bool first);
    void OnReset();

    CViewFilter& m_filter;
    CToDoDoc& m_list;
    QRadioButton* m_dateRange = nullptr;
    QRadioButton* m_entire = nullptr;
    QCheckBox* m_default = nullptr;
    QLabel* m_fromLabel = nullptr;
    QLineEdit* m_from = nullptr;
    CImageButton* m_fromCalendar = nullptr;
    QLabel* m_toLabel = nullptr;
    QLineEdit* m_to = nullptr;
    CImageButton* m_toCalendar = nullptr;
    QPushButton* m_reset = nullptr;
    QCheckBox* m_byString = nullptr;
    QLineEdit* m_string = nullptr;
    QCheckBox* m_byKeywords = nullptr;
    QListWidget* m_keywords = nullptr;
};
