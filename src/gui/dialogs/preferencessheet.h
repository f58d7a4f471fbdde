#pragma once

#include "dialogs/dialogbase.h"

#include <array>

class CGeneralPage;
class CItemDefaultsPage;
class CKeywordsPage;
class CPagerPage;
class CPreferencesPage;
class QDialogButtonBox;
class QPushButton;

// The preferences editor: one modal sheet of seven pages over the preferences and the keyword
// list. It changes them in memory only, on OK; the settings file is written when the main window
// saves the preferences.
class CPreferencesSheet : public CPropertySheetBase {
    Q_OBJECT
public:
    explicit CPreferencesSheet(QWidget* parent = nullptr);

    CGeneralPage* GeneralPage() const { return m_general; }
    CPagerPage* PagerPage() const { return m_pager; }
    CKeywordsPage* KeywordsPage() const { return m_keywords; }
    // By item kind: 0 ToDo Item, 1 Appointment, 2 Application, 3 Reminder.
    CItemDefaultsPage* ItemDefaultsPage(unsigned kind) const { return m_defaults.at(kind); }
    QPushButton* OkButton() const;
    QPushButton* CancelButton() const;
    // Brings page `index` (0 General .. 6 Reminder) to the front.
    void ShowPage(int index);

public slots:
    // Runs the OK step of every page that was shown, in tab order.
    void accept() override;

private:
    void OnPageChange(int index);
    CPreferencesPage* Page(int index) const;

    CGeneralPage* m_general;
    CPagerPage* m_pager;
    CKeywordsPage* m_keywords;
    std::array<CItemDefaultsPage*, 4> m_defaults{};
    QDialogButtonBox* m_buttons;
};

// The Preferences command: shows the sheet at its General page and answers whether the person
// left it with OK.
bool EditPreferences(QWidget* parent);
