/*
 * Declares the item sheet's page for what an item is and when it takes place. Its state lies in
 * the sheet's working copy, in the controls and in three flags. Code that sets a field's text
 * moves no focus, so it must call ReadDateField, UpdateEnd or UpdateDuration itself to bring the
 * other fields into line.
 */
#pragma once

#include "dialogs/edititempage.h"
#include "model/timestamp.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Item (115): kind, date, times, priority, description.
class CItemPage : public CEditItemPage {
    Q_OBJECT
public:
    explicit CItemPage(CEditItemSheet& sheet);
    void OnKillActive() override;
    void OnOK() override;

    // The start entered in the start fields.
    CTimeInterval EnteredStart() const;
    // The result of the last ReadDateField; typing alone does not refresh it.
    bool DateValid() const { return m_dateValid; }
    // False until OnOK has run, then the result of ApplyItemPage.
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
    QToolButton* DateCalendarButton() const { return m_calendar; }
    CSpinArrows* StartArrows() const { return m_startArrows; }
    CSpinArrows* EndArrows() const { return m_endArrows; }
    CSpinArrows* DurationArrows() const { return m_durArrows; }

    // Reads the date field into the working copy and updates the texts beside it.
    void ReadDateField();
    // Works out the end fields from start and duration.
    void UpdateEnd();
    // Works out the duration fields from start and end.
    void UpdateDuration();

protected:
    void OnInitPage() override;
    void OnSetActive() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupControls();
    // Ignores values outside 0 to 3.
    void OnKindChange(int kind);
    // Changes only the field and the two texts beside it, not the copy.
    void ShowDueDate(CTimeStamp date);
    void UpdateOkButton();
    void StepTimeRow(QLineEdit* hours, QLineEdit* minutes, bool up, bool wrapHours);
    void OnDateArrows(bool up);
    void OnCalendar();
    void OnBrowse();
    CTimeInterval FieldTime(const QLineEdit* hours, const QLineEdit* minutes) const;

    // The ids are the item kinds, so checkedId gives the kind, or -1 if none is checked.
    QButtonGroup* m_kinds = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLineEdit* m_date = nullptr;
    CSpinArrows* m_dateArrows = nullptr;
    QToolButton* m_calendar = nullptr;
    QLabel* m_dayName = nullptr;
    QLabel* m_dateText = nullptr;
    QLabel* m_pattern = nullptr;
    // Each row is one widget, so a change of kind shows or hides caption, fields and arrows
    // together.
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
    // Tests for empty text without trimming, so a single blank counts as a description.
    bool m_hasDescription = false;
    bool m_dateValid = false;
    bool m_dateChanged = false;
};
