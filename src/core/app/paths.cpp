#include "app/paths.h"

#include <QDir>

namespace {

QString XdgDir(const char* variable, const QString& fallbackUnderHome) {
    const QString value = qEnvironmentVariable(variable);
    // Relative values are invalid by the XDG rules and are ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + u'/' + fallbackUnderHome;
}

QString Ensure(const QString& dir) {
    QDir().mkpath(dir);
    return dir;
}

} // namespace

QString KalvoryConfigDir() { return Ensure(XdgDir("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/kalvory")); }

QString KalvoryStateDir() { return Ensure(XdgDir("XDG_STATE_HOME", QStringLiteral(".local/state")) + QStringLiteral("/kalvory")); }

QString SettingsFilePath() { return KalvoryConfigDir() + QStringLiteral("/kalvory3.ini"); }

QString KeywordFilePath() { return KalvoryConfigDir() + QStringLiteral("/keywords.lst"); }

QString LogFilePath() { return KalvoryStateDir() + QStringLiteral("/kalvory3.log"); }
