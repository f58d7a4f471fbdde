/*
 * Edits the keyword list in a list widget and copies it back to the application on OK. OnInitPage
 * fills the list from m_Keywords, OnAdd and OnRemove change just the widget, and OnOK stores its
 * rows, so leaving the sheet without OK drops the edits. The rules for words and their order come
 * from CheckKeyword, KeywordInsertPosition and SortedKeywords.
 */
#include "dialogs/keywordspage.h"

#include "app/todoapp.h"
#include "app/userinterface.h"
#include "dialogs/edititempage_p.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

using namespace PreferencesEdit;
using EditItemPages::Control;

namespace {

constexpr unsigned IDS_BAD_KEYWORD = 62270;

} // namespace

CKeywordsPage::CKeywordsPage()
    : CPreferencesPage(147), m_word(Control(new QLineEdit, 1902)),
      m_add(Control(new QPushButton(tr("&Add ->")), 1903)),
      m_remove(Control(new QPushButton(tr("<- &Remove")), 1904)),
      m_list(Control(new QListWidget, 1901)) {
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Keeps the button from becoming the dialog's default button when it gets the focus, as
    // auto-default buttons in a QDialog do.
    m_add->setAutoDefault(false);
    m_remove->setAutoDefault(false);
    m_add->setEnabled(false);
    m_remove->setEnabled(false);
    setupLayout();
    connect(m_word, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_add->setEnabled(!text.isEmpty()); });
    connect(m_word, &QLineEdit::returnPressed, this, &CKeywordsPage::OnAdd);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_remove->setEnabled(!m_list->selectedItems().isEmpty()); });
    connect(m_add, &QPushButton::clicked, this, &CKeywordsPage::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &CKeywordsPage::OnRemove);
}

void CKeywordsPage::setupLayout() {
    auto* layout = new QGridLayout(this);
    auto* label = new QLabel(tr("New &word:"));
    label->setBuddy(m_word);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_word, 1, 0);
    layout->addWidget(m_add, 2, 0);
    layout->addWidget(m_remove, 3, 0);
    layout->setRowStretch(4, 1);
    layout->addWidget(m_list, 0, 1, 5, 1);
    layout->setColumnStretch(1, 1);
}

QStringList CKeywordsPage::Entries() const {
    QStringList entries;
    for (int i = 0; i < m_list->count(); ++i)
        entries << m_list->item(i)->text();
    return entries;
}

void CKeywordsPage::OnInitPage() {
    m_list->clear();
    m_list->addItems(SortedKeywords(TheApp().m_Keywords));
    m_add->setEnabled(!m_word->text().isEmpty());
    m_remove->setEnabled(false);
}

void CKeywordsPage::OnAdd() {
    const QString word = m_word->text();
    const QStringList entries = Entries();
    switch (CheckKeyword(entries, word)) {
    // `entries` was taken from the rows just before, so the position found in it is also the row
    // to insert at.
    case KeywordCheck::Accepted:
        m_list->insertItem(int(KeywordInsertPosition(entries, word)), word);
        break;
    case KeywordCheck::BadCharacter:
        ShowMessageId(IDS_BAD_KEYWORD, MB_OK | MB_ICONEXCLAMATION);
        break;
    // Enter in the word field gets here even while Add is disabled, so an empty word has to be
    // handled; like a taken one, it is dropped without a message.
    case KeywordCheck::Empty:
    case KeywordCheck::Taken:
        break;
    }
    m_word->clear();
    m_word->setFocus(Qt::OtherFocusReason);
}

void CKeywordsPage::OnRemove() {
    QList<int> rows;
    for (const QListWidgetItem* item : m_list->selectedItems())
        rows << m_list->row(item);
    // Highest row first, so that a removal does not shift the rows still to go: with rows 1 and 3,
    // taking 1 first would turn 3 into 2. takeItem hands the item to the caller, hence the delete.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        delete m_list->takeItem(row);
    m_remove->setEnabled(!m_list->selectedItems().isEmpty());
}

void CKeywordsPage::OnOK() {
    CToDoApp& app = TheApp();
    app.m_Keywords = SortedKeywords(Entries());
    // Set even when the words are unchanged.
    app.m_bKeywordsEdited = true;
}
