#pragma once

#include "dialogs/edititempage.h"

#include <QPlainTextEdit>

class QListWidget;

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
