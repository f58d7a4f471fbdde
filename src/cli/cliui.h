#pragma once

#include "app/userinterface.h"

#include <functional>

// The command line's user interface: every message is one line on standard error, questions are
// answered No unless the person said --yes, dialogs answer Cancel, and the item editor is the
// command's own filler (the add command's options).
class CCliUserInterface : public CUserInterface {
public:
    int ShowMessage(const QString& text, unsigned style) override;

    // Answer Yes instead of No to questions.
    void SetAnswerYes(bool yes) { m_answerYes = yes; }

    // What the item editor does on this run: fills the item and answers true for OK; none
    // answers Cancel.
    using ItemFiller = std::function<bool(CToDoItem& item, CToDoDoc& list, bool& dateChanged)>;
    void SetItemFiller(ItemFiller filler) { m_filler = std::move(filler); }
    bool EditItem(CToDoItem& item, CToDoDoc& list, bool& dateChanged) override;

    // How many questions were answered No, and the last of them (for the command's summary).
    int QuestionsRefused() const { return m_refused; }
    const QString& LastRefusedQuestion() const { return m_lastRefused; }

private:
    bool m_answerYes = false;
    ItemFiller m_filler;
    int m_refused = 0;
    QString m_lastRefused;
};

// A message as one line: line breaks become blanks, runs of blanks one blank.
QString OneLine(const QString& text);

// One line on standard error, after the program's name: "kalvory-cli: text".
void PrintError(const QString& text);
