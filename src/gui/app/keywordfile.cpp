/*
 * Moves the keyword list between memory and its text file. Loading reads the whole file before it
 * touches the caller's list, so a failed read leaves that list as it was. Saving builds all lines
 * in memory and hands them over in one write; at exit this happens only for a filled or edited
 * list.
 */
#include "app/keywordfile.h"

#include "app/savefile.h"
#include "app/todoapp.h"
#include "document/liststorage.h"
#include "document/tododoc.h"
#include "settings/profilefile.h"


#include <cerrno>

namespace {

constexpr unsigned kFailedToOpen = 61697;
constexpr unsigned kFailedToSave = 61698;

} // namespace

void LoadKeywords(const QString& path, QStringList& keywords) {
    QByteArray bytes;
    CFileError error;
    if (!ReadWholeFile(path, bytes, error, CProfileFile::kMaxSettingsFileSize)) {
        // A missing file is no error; other failures are reported.
        if (error.cause != CFileError::fileNotFound)
            CToDoDoc::ReportFileException(path, error, false, kFailedToOpen);
        return;
    }
    CWaitCursor wait;
    for (const QByteArray& line : bytes.split('\n')) {
        QString keyword = QString::fromUtf8(line);
        // Lines end in CR LF, so "a\r\nb\r\n" splits into "a\r", "b\r" and an empty rest that is
        // skipped.
        while (keyword.endsWith(u'\r'))
            keyword.chop(1);
        if (!keyword.isEmpty())
            keywords << keyword;
    }
}

bool SaveKeywords(const QString& path, const QStringList& keywords) {
    CWaitCursor wait;
    QByteArray bytes;
    for (const QString& keyword : keywords)
        if (!keyword.isEmpty())
            bytes += keyword.toUtf8() + "\r\n";
    QString error;
    if (!WriteFileAtomically(path, bytes, &error, 0600)) {
        CToDoDoc::ReportFileException(path, CFileError{CFileError::generic, error}, true,
                                      kFailedToSave);
        return false;
    }
    return true;
}

void SaveKeywordsAtExit(const CToDoApp& app) {
    if (!app.m_Keywords.isEmpty() || app.m_bKeywordsEdited)
        SaveKeywords(app.m_strKeywordFile, app.m_Keywords);
}
