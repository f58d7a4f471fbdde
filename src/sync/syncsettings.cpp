#include "syncsettings.h"

#include "settings/profilefile.h"

#include <QFileInfo>

namespace {

QString SectionOf(const QString& listPath) {
    return QStringLiteral("Sync ") + QFileInfo(listPath).absoluteFilePath();
}

} // namespace

CSyncSettings CSyncSettings::Read(const CProfileFile& settings, const QString& listPath) {
    const QString section = SectionOf(listPath);
    return {settings.GetString(section, QStringLiteral("URL"), QString()),
            settings.GetString(section, QStringLiteral("User"), QString()),
            settings.GetString(section, QStringLiteral("Certificate"), QString())};
}

bool CSyncSettings::Write(CProfileFile& settings, const QString& listPath) const {
    const QString section = SectionOf(listPath);
    if (section.contains(QLatin1Char(']')))
        return false;
    return settings.WriteString(section, QStringLiteral("URL"), url) &&
           settings.WriteString(section, QStringLiteral("User"), user) &&
           settings.WriteString(section, QStringLiteral("Certificate"), certificate);
}
