/*
 * Declares the preferences page for the keyword list; the accessors expose its live controls,
 * whose content reaches the application through OnOK.
 */
#pragma once

#include "dialogs/preferencespage.h"

class QLineEdit;
class QListWidget;
class QPushButton;

// Keywords (147): the keyword list that the item editor and the filter offer.
class CKeywordsPage : public CPreferencesPage {
    Q_OBJECT
public:
    CKeywordsPage();
    void OnOK() override;
    QLineEdit* NewWord() const { return m_word; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    QListWidget* List() const { return m_list; }
    // The texts of the rows from top to bottom, including changes that OnOK has not stored yet.
    QStringList Entries() const;

protected:
    void OnInitPage() override;

private:
    void setupLayout();
    void OnAdd();
    void OnRemove();

    QLineEdit* m_word;
    QPushButton* m_add;
    QPushButton* m_remove;
    QListWidget* m_list;
};
