/*
 * Declares the page for an item's recurrence rule and its range of dates. Each frequency except
 * Once has a panel widget holding its fields, and OnFrequency shows the one that matches.
 * OnKillActive applies the fields to the sheet's copy, and OnOK then updates the item from it.
 */
#pragma once

#include "dialogs/edititempage.h"

#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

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
    // `weekday` indexes the array directly and has to be 0 to 6.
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
        // The limit used for stepping, for the check on losing the focus and in the message that
        // reports a number out of range.
        unsigned max;
    };
    // `arrows` receives the new arrows; the field is the return value.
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
    // The index is also the bit of the day in the rule's weekday mask.
    QCheckBox* m_weekdays[7];
    QRadioButton* m_monthlyOnDay;
    QRadioButton* m_monthlyOnThe;
    QLineEdit* m_monthlyDay;
    // The count for "On day"; m_monthlyMonths2 is the one for "On the".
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
