/*
 * Answers the version from a build-time macro and the date from the program file's modification
 * time, so only the date depends on the path.
 */
#include "app/versioninfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

CVersionInfo::CVersionInfo(QString programFile) : m_programFile(std::move(programFile)) {
    // Without an application object the path stays empty, and GetFileDate then answers 0.
    if (m_programFile.isEmpty() && QCoreApplication::instance())
        m_programFile = QCoreApplication::applicationFilePath();
}

int CVersionInfo::GetFileVersion(QString& out) const {
    out = QStringLiteral(KALVORY_VERSION);
    return out.isEmpty() ? 0 : 1;
}

int CVersionInfo::GetFileDate(QString& out) const {
    out.clear();
    const QFileInfo info(m_programFile);
    if (info.exists())
        out = info.lastModified().toString(QStringLiteral("yyyy-MM-dd"));
    return out.isEmpty() ? 0 : 1;
}
