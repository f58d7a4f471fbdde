// The settings file (kalvory3.ini) as anyone may have edited it: the preferences are loaded from
// it, then a key is written. The written value must read back, and the values read before must
// be unchanged by the write.
#include "fuzztempfile.h"
#include "settings/preferences.h"
#include "settings/profilefile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Key {
    QString section;
    QString key;
};

const Key kSample[] = {
    {QStringLiteral("General Preferences"), QStringLiteral("DaysDisplayed")},
    {QStringLiteral("Pager Preferences"), QStringLiteral("ModemInit")},
    {QStringLiteral("Item Preferences"), QStringLiteral("ToDoSound")},
    {QStringLiteral("Last Open Files"), QStringLiteral("Doc1")},
    {QStringLiteral("Fuzz Check"), QStringLiteral("Other")},
};

const QString kMissing = QStringLiteral("\x01missing");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const CFuzzTempFile ini("kalvory3.ini");
    ini.Write(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    CProfileFile settings(ini.Path());
    CPreferences prefs;
    prefs.Load(settings);

    QString before[std::size(kSample)];
    for (size_t i = 0; i < std::size(kSample); ++i)
        before[i] = settings.GetString(kSample[i].section, kSample[i].key, kMissing);

    const QString section = QStringLiteral("Fuzz Check");
    const QString key = QStringLiteral("Written");
    const QString value = QStringLiteral("a value");
    if (!settings.WriteString(section, key, value))
        std::abort();
    if (settings.GetString(section, key, kMissing) != value)
        std::abort();
    for (size_t i = 0; i < std::size(kSample); ++i)
        if (settings.GetString(kSample[i].section, kSample[i].key, kMissing) != before[i])
            std::abort();
    return 0;
}
