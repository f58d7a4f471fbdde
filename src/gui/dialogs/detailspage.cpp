/*
 * Shows an item's notes and keywords for editing. The controls are filled from the sheet's working
 * copy when the page first comes to the front, and on OK their contents go to ApplyDetailsPage
 * together with the edited item itself. The notes field deals with plain Esc and the select-all
 * key before the text editor sees them.
 */
#include "dialogs/detailspage.h"

#include "app/todoapp.h"
#include "dialogs/edititempage_p.h"
#include "dialogs/edititemsheet.h"
#include "model/itemeditrules.h"
#include "model/todoitem.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>

using namespace ItemEdit;
using namespace EditItemPages;

// ---- CNotesEdit ----

void CNotesEdit::keyPressEvent(QKeyEvent* event) {
    // Esc is used up here even when the window is no dialog. The queued call lets this handler
    // return before the sheet is rejected. Esc with a modifier goes on to the text editor.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (QDialog* sheet = qobject_cast<QDialog*>(window()))
            QMetaObject::invokeMethod(sheet, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// ---- CDetailsPage ----

CDetailsPage::CDetailsPage(CEditItemSheet& sheet)
    : CEditItemPage(sheet, 116), m_notes(Control(new CNotesEdit, 1202)),
      m_keywords(Control(new QListWidget, 1210)) {
    auto* layout = new QGridLayout(this);
    auto* notesLabel = new QLabel(tr("&Notes:"));
    notesLabel->setBuddy(m_notes);
    auto* keywordsLabel = new QLabel(tr("&Keywords"));
    keywordsLabel->setBuddy(m_keywords);
    layout->addWidget(notesLabel, 0, 0);
    layout->addWidget(m_notes, 1, 0);
    layout->addWidget(keywordsLabel, 0, 1);
    layout->addWidget(m_keywords, 1, 1);
    // Tab moves on to the next control instead of putting a tab character into the notes.
    m_notes->setTabChangesFocus(true);
}

void CDetailsPage::OnInitPage() {
    const CToDoItem& copy = m_sheet.Copy();
    m_notes->setPlainText(copy.m_szDetails);
    QStringList offered;
    for (const QString& keyword : TheApp().m_Keywords)
        if (!keyword.isEmpty())
            offered.append(keyword);
    offered.sort(Qt::CaseInsensitive);
    // Rows come from the program's keyword list alone, so a keyword that only the item has gets no
    // row and cannot reach the list OnOK collects.
    const QStringList checked = CheckedKeywords(offered, copy.m_Keywords);
    for (const QString& keyword : offered) {
        auto* entry = new QListWidgetItem(keyword, m_keywords);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(checked.contains(keyword) ? Qt::Checked : Qt::Unchecked);
    }
}

void CDetailsPage::OnOK() {
    QStringList checked;
    for (int row = 0; row < m_keywords->count(); ++row) {
        const QListWidgetItem* entry = m_keywords->item(row);
        if (entry->checkState() == Qt::Checked)
            checked.append(entry->text());
    }
    ApplyDetailsPage(m_sheet.Item(), m_notes->toPlainText(), checked);
}
