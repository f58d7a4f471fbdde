/*
 * Reduces messages to single lines on standard error and answers the application's questions and
 * item editor from settings made beforehand, without asking a person.
 */
#include "cliui.h"

#include <cstdio>

QString OneLine(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\t' || c == u' ') {
            // A blank is held back until a visible character follows, which drops leading and
            // trailing ones: " a \n b " becomes "a b".
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += u' ';
        blank = false;
        out += c;
    }
    return out;
}

void PrintError(const QString& text) {
    std::fprintf(stderr, "kalvory-cli: %s\n", qUtf8Printable(OneLine(text)));
    std::fflush(stderr);
}

int CCliUserInterface::ShowMessage(const QString& text, unsigned style) {
    PrintError(text);
    if (!IsQuestionStyle(style))
        return IDOK;
    if (m_answerYes)
        return IDYES;
    ++m_refused;
    m_lastRefused = OneLine(text);
    return IDNO;
}

bool CCliUserInterface::EditItem(CToDoItem& item, CToDoDoc& list, bool& dateChanged) {
    dateChanged = false;
    return m_filler ? m_filler(item, list, dateChanged) : false;
}
