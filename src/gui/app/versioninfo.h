#pragma once

#include <QString>

// The program's version information: the version of this build ("3.0.0") and the date of the
// program file. Answers 1 when the value exists and is not empty, else 0.
class CVersionInfo {
public:
    // `programFile` empty: the running program's file.
    explicit CVersionInfo(QString programFile = QString());

    int GetFileVersion(QString& out) const;
    // The modification date of the program file, "%Y-%m-%d".
    int GetFileDate(QString& out) const;

    const QString& ProgramFile() const { return m_programFile; }

private:
    QString m_programFile;
};
