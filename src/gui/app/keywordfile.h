#pragma once

#include <QString>
#include <QStringList>

// The keyword file (keywords.lst): one keyword a line, UTF-8, each line ended by CR LF.

// Appends every non-empty line of `path` to `keywords` in file order (duplicates kept). A file
// that cannot be opened adds nothing and says nothing; a read error is reported as a file
// error and ends the reading, keeping what was read.
void LoadKeywords(const QString& path, QStringList& keywords);
// Writes every non-empty keyword in order, replacing the file atomically. A failure is reported
// as a file error; the old file is then unchanged. Answers whether the file was written.
bool SaveKeywords(const QString& path, const QStringList& keywords);

class CToDoApp;
// The keyword list at the end of a run: written when it holds keywords or the preferences
// changed it (so that removing the last keyword sticks); an untouched empty list leaves the file
// as it was.
void SaveKeywordsAtExit(const CToDoApp& app);
