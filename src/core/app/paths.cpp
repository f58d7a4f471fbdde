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

QString KalvoryConfigDir() { return Ensure(XdgDir("XDG_CONFIG_HOME", QStringLiteral(".config")) + u"/kalvory"); }

QString KalvoryStateDir() { return Ensure(XdgDir("XDG_STATE_HOME", QStringLiteral(".local/state")) + u"/kalvory"); }

QString SettingsFilePath() { return KalvoryConfigDir() + u"/kalvory3.ini"; }

QString KeywordFilePath() { return KalvoryConfigDir() + u"/keywords.lst"; }

QString LogFilePath() { return KalvoryStateDir() + u"/kalvory3.log"; }
