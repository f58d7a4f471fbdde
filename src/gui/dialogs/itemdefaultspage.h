#pragma once

#include "dialogs/preferencespage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

// Item defaults (141), one page per item kind: the reminder a new item of the kind gets, the
// sound of its reminder, and for ToDo Items the priority.
class CItemDefaultsPage : public CPreferencesPage {
    Q_OBJECT
public:
    // `kind`: 0 ToDo Item, 1 Appointment, 2 Application, 3 Reminder.
    explicit CItemDefaultsPage(unsigned kind);
    void OnOK() override;
    unsigned Kind() const { return m_kind; }
    QCheckBox* Remind() const { return m_remind; }
    QLineEdit* Lead() const { return m_lead; }
    CSpinArrows* LeadArrows() const { return m_leadArrows; }
    QLabel* Unit() const { return m_unit; }
    QLabel* PriorityLabel() const { return m_priorityLabel; }
    QComboBox* Priority() const { return m_priority; }
    QLineEdit* Sound() const { return m_sound; }
    QToolButton* BrowseButton() const { return m_browse; }
    QToolButton* PlayButton() const { return m_play; }
    QToolButton* StopButton() const { return m_stop; }

    // The folder the sound dialog starts in for the sound field's text.
    static QString BrowseFolder(const QString& sound);

protected:
    void OnInitPage() override;

private:
    void setupLayout();
    void OnBrowse();

    unsigned m_kind;
    QCheckBox* m_remind;
    QLineEdit* m_lead;
    CSpinArrows* m_leadArrows;
    QLabel* m_unit;
    QLabel* m_priorityLabel;
    QComboBox* m_priority;
    QLineEdit* m_sound;
    QToolButton* m_browse;
    QToolButton* m_play;
    QToolButton* m_stop;
};
