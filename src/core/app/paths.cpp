#include "app/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

QString XdgDir(const char* variable, const QString& fallbackUnderHome) {
    const QString value = qEnvironmentVariable(variable);
    // Relative values are invalid by the XDG rules and are ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + u'/' + fallbackUnderHome;
}

// Our own folder is made enterable by its owner only (the log and the settings hold every
// item's text); folders above it are made as usual.
QString Ensure(const QString& dir) {
    if (!QFileInfo::exists(dir)) {
        QDir().mkpath(QFileInfo(dir).absolutePath());
        ::mkdir(QFile::encodeName(dir).constData(), 0700);
    }
    return dir;
}

} // namespace

QString KalvoryConfigDir() {
    return Ensure(XdgDir("XDG_CONFIG_HOME", QStringLiteral(".config")) +
                  QStringLiteral("/kalvory"));
}

QString KalvoryStateDir() {
    return Ensure(XdgDir("XDG_STATE_HOME", QStringLiteral(".local/state")) +
                  QStringLiteral("/kalvory"));
}

QString SettingsFilePath() {
    return KalvoryConfigDir() + QStringLiteral("/kalvory3.ini");
}

QString KeywordFilePath() {
    return KalvoryConfigDir() + QStringLiteral("/keywords.lst");
}

QString LogFilePath() {
    return KalvoryStateDir() + QStringLiteral("/kalvory3.log");
}
