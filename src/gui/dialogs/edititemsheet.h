#pragma once

#include "dialogs/dialogbase.h"
#include "model/timestamp.h"

#include <QPlainTextEdit>

#include <memory>
#include <vector>

class CToDoItem;
class CToDoDoc;
class CEditItemSheet;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

// The small up and down arrows beside a numeric field. They never take the focus.
class CSpinArrows : public QWidget {
    Q_OBJECT
public:
    explicit CSpinArrows(int id, QWidget* parent = nullptr);
    QToolButton* Up() const { return m_up; }
    QToolButton* Down() const { return m_down; }
signals:
    void stepped(bool up);

private:
    QToolButton* m_up;
    QToolButton* m_down;
};

// A page of the item editor. The sheet calls the steps below; a page that was never shown
// writes nothing on OK.
class CEditItemPage : public CPropertyPageBase {
    Q_OBJECT
public:
    CEditItemPage(CEditItemSheet& sheet, unsigned templateId);
    bool WasShown() const { return m_shown; }
    // The page comes to the front; the first time, it reads its fields from the working copy.
    void Activate();
    virtual void OnKillActive() {}
    // Writes the page's fields into the edited item.
    virtual void OnOK() = 0;

protected:
    virtual void OnInitPage() = 0;
    virtual void OnSetActive() {}
    CEditItemSheet& m_sheet;

private:
    bool m_shown = false;
};

// Item (115): kind, date, times, priority, description.
class CItemPage : public CEditItemPage {
    Q_OBJECT
public:
    explicit CItemPage(CEditItemSheet& sheet);
    void OnKillActive() override;
    void OnOK() override;

    // The start entered in the start fields.
    CTimeInterval EnteredStart() const;
    bool DateValid() const { return m_dateValid; }
    bool DateChanged() const { return m_dateChanged; }

    // The controls, for the tests.
    QRadioButton* KindButton(int kind) const;
    QLineEdit* DateField() const { return m_date; }
    QLabel* DayNameText() const { return m_dayName; }
    QLabel* DateStateText() const { return m_dateText; }
    QLabel* PatternText() const { return m_pattern; }
    QLineEdit* StartHours() const { return m_startH; }
    QLineEdit* StartMinutes() const { return m_startM; }
    QLineEdit* EndHours() const { return m_endH; }
    QLineEdit* EndMinutes() const { return m_endM; }
    QLineEdit* DurationHours() const { return m_durH; }
    QLineEdit* DurationMinutes() const { return m_durM; }
    QComboBox* Priority() const { return m_priority; }
    QLineEdit* Description() const { return m_description; }
    QLabel* DescriptionLabel() const { return m_descriptionLabel; }
    QPushButton* BrowseButton() const { return m_browse; }
    CSpinArrows* DateArrows() const { return m_dateArrows; }
    CSpinArrows* StartArrows() const { return m_startArrows; }
    CSpinArrows* EndArrows() const { return m_endArrows; }
    CSpinArrows* DurationArrows() const { return m_durArrows; }

    // Reads the date field into the working copy and updates the texts beside it.
    void ReadDateField();
    void UpdateEnd();
    void UpdateDuration();

protected:
    void OnInitPage() override;
    void OnSetActive() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupControls();
    void OnKindChange(int kind);
    void ShowDueDate(CTimeStamp date);
    void UpdateOkButton();
    void StepTimeRow(QLineEdit* hours, QLineEdit* minutes, bool up, bool wrapHours);
    void OnDateArrows(bool up);
    void OnCalendar();
    void OnBrowse();
    CTimeInterval FieldTime(const QLineEdit* hours, const QLineEdit* minutes) const;

    QButtonGroup* m_kinds = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLineEdit* m_date = nullptr;
    CSpinArrows* m_dateArrows = nullptr;
    QToolButton* m_calendar = nullptr;
    QLabel* m_dayName = nullptr;
    QLabel* m_dateText = nullptr;
    QLabel* m_pattern = nullptr;
    QWidget* m_startRow = nullptr;
    QWidget* m_endRow = nullptr;
    QWidget* m_durRow = nullptr;
    QLineEdit* m_startH = nullptr;
    QLineEdit* m_startM = nullptr;
    QLineEdit* m_endH = nullptr;
    QLineEdit* m_endM = nullptr;
    QLineEdit* m_durH = nullptr;
    QLineEdit* m_durM = nullptr;
    CSpinArrows* m_startArrows = nullptr;
    CSpinArrows* m_endArrows = nullptr;
    CSpinArrows* m_durArrows = nullptr;
    QWidget* m_priorityRow = nullptr;
    QComboBox* m_priority = nullptr;
    QLabel* m_descriptionLabel = nullptr;
    QLineEdit* m_description = nullptr;
    QPushButton* m_browse = nullptr;
    bool m_hasDescription = false;
    bool m_dateValid = false;
    bool m_dateChanged = false;
};

// The notes field: Ctrl+A selects all, Esc cancels the whole sheet.
class CNotesEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Details (116): notes and keywords.
class CDetailsPage : public CEditItemPage {
    Q_OBJECT
public:
    explicit CDetailsPage(CEditItemSheet& sheet);
    void OnOK() override;
    CNotesEdit* Notes() const { return m_notes; }
    QListWidget* Keywords() const { return m_keywords; }

protected:
    void OnInitPage() override;

private:
    CNotesEdit* m_notes;
    QListWidget* m_keywords;
};

// Remind (117): the popup reminder with its lead, and the pager.
class CRemindPage : public CEditItemPage {
    Q_OBJECT
public:
    explicit CRemindPage(CEditItemSheet& sheet);
    void OnOK() override;
    QCheckBox* Remind() const { return m_remind; }
    QLineEdit* Lead() const { return m_lead; }
    QLabel* Unit() const { return m_unit; }
    QCheckBox* ByPage() const { return m_byPage; }
    QCheckBox* DefaultPager() const { return m_defaultPager; }
    QLineEdit* PagerId() const { return m_pagerId; }

protected:
    void OnInitPage() override;
    void OnSetActive() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateEnabling();

    QCheckBox* m_remind;
    QLineEdit* m_lead;
    CSpinArrows* m_leadArrows;
    QLabel* m_unit;
    QCheckBox* m_byPage;
    QCheckBox* m_defaultPager;
    QLineEdit* m_pagerId;
};

// Recurring (118): the rule and its range.
class CRecurringPage : public CEditItemPage {
    Q_OBJECT
public:
    explicit CRecurringPage(CEditItemSheet& sheet);
    void OnKillActive() override;
    void OnOK() override;

    QRadioButton* FrequencyButton(int frequency) const; // 0 Once .. 4 Yearly
    QCheckBox* NoSetDate() const { return m_noSetDate; }
    QLineEdit* DailyCount() const { return m_dailyCount; }
    QLineEdit* WeeklyCount() const { return m_weeklyCount; }
    QCheckBox* WeekdayBox(int weekday) const { return m_weekdays[weekday]; }
    QRadioButton* MonthlyOnTheButton() const { return m_monthlyOnThe; }
    QComboBox* MonthlyOrdinal() const { return m_monthlyOrdinal; }
    QComboBox* MonthlyWeekday() const { return m_monthlyWeekday; }
    QLineEdit* MonthlyWeekdayMonths() const { return m_monthlyMonths2; }
    QLineEdit* StartField() const { return m_start; }
    QLineEdit* EndField() const { return m_end; }

protected:
    void OnInitPage() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct NumberField {
        QLineEdit* field;
        unsigned max;
    };
    QLineEdit* AddNumber(QWidget* parent, int id, int arrowsId, unsigned max, CSpinArrows** arrows);
    void OnFrequency();
    int Frequency() const;
    void OnCalendar(QLineEdit* field);

    QButtonGroup* m_frequency;
    QCheckBox* m_noSetDate;
    QWidget* m_daily;
    QWidget* m_weekly;
    QWidget* m_monthly;
    QWidget* m_yearly;
    QLineEdit* m_dailyCount;
    QLineEdit* m_weeklyCount;
    QCheckBox* m_weekdays[7];
    QRadioButton* m_monthlyOnDay;
    QRadioButton* m_monthlyOnThe;
    QLineEdit* m_monthlyDay;
    QLineEdit* m_monthlyMonths1;
    QComboBox* m_monthlyOrdinal;
    QComboBox* m_monthlyWeekday;
    QLineEdit* m_monthlyMonths2;
    QRadioButton* m_yearlyOn;
    QRadioButton* m_yearlyOnThe;
    QComboBox* m_yearlyMonth1;
    QLineEdit* m_yearlyDay;
    QComboBox* m_yearlyOrdinal;
    QComboBox* m_yearlyWeekday;
    QComboBox* m_yearlyMonth2;
    QLineEdit* m_start;
    QLineEdit* m_end;
    std::vector<NumberField> m_numbers;
};

// The item editor: one modal sheet of four pages on an item of a list. The pages read from a
// working copy and write into the item only on OK.
class CEditItemSheet : public CPropertySheetBase {
    Q_OBJECT
public:
    // `item` and `list` are the caller's and must outlive the sheet.
    CEditItemSheet(CToDoItem& item, CToDoDoc& list, QWidget* parent = nullptr);
    ~CEditItemSheet() override;

    CToDoItem& Item() { return m_item; }
    CToDoItem& Copy() { return *m_copy; }
    CToDoDoc& List() { return m_list; }
    bool DateChanged() const;

    CItemPage* ItemPage() const { return m_itemPage; }
    CDetailsPage* DetailsPage() const { return m_detailsPage; }
    CRemindPage* RemindPage() const { return m_remindPage; }
    CRecurringPage* RecurringPage() const { return m_recurringPage; }
    QPushButton* OkButton() const;
    QPushButton* CancelButton() const;

    // Brings page `index` (0 Item .. 3 Recurring) to the front.
    void ShowPage(int index);

    // The past-date check before a page's OK step: answers false when the person said No.
    bool PastDateCheck();

public slots:
    void accept() override;

private:
    void OnPageChange(int index);

    CToDoItem& m_item;
    std::unique_ptr<CToDoItem> m_copy;
    CToDoDoc& m_list;
    bool m_bPastDateAccepted = false;
    CItemPage* m_itemPage;
    CDetailsPage* m_detailsPage;
    CRemindPage* m_remindPage;
    CRecurringPage* m_recurringPage;
    QDialogButtonBox* m_buttons;
    int m_current = -1;
};
