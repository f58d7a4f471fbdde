/*
 * Turns what a person typed or chose on the preferences pages into stored settings, and stored
 * settings back into what the pages show. Numbers arrive as text and are brought into a range
 * before they are stored, so odd input gives a limit instead of an error. The page steps at the
 * end write into the CPreferences passed in and leave saving to the caller. The functions that
 * tell whether a setting changes compare against that record, so they must run before the page's
 * values are applied.
 */
#include "settings/preferencesedit.h"

#include "settings/preferences.h"

#include <QCollator>

#include <algorithm>

namespace PreferencesEdit {

namespace {

// Ports count from 1 but device names from 0: port 8 is /dev/ttyS7. The list, the shown port and
// the typed COM names share this limit, which must match the range SetSerialDevice stores as a
// plain ComPort.
constexpr int kNamedPorts = 8;

QString NamedPortDevice(int index) {
    return QStringLiteral("/dev/ttyS") + QString::number(index);
}

// A surrogate half is good only beside its partner. At either end of the word the caller passes a
// null QChar as neighbour, which is no surrogate, so a lone half there is rejected too.
bool IsBadKeywordCharacter(QChar c, QChar next, QChar previous) {
    if (c.isHighSurrogate())
        return !next.isLowSurrogate();
    if (c.isLowSurrogate())
        return !previous.isHighSurrogate();
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

const QCollator& KeywordCollator() {
    // Built once, at the first comparison, so sorting and inserting use the same order.
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

bool KeywordBefore(const QString& a, const QString& b) {
    return KeywordCollator().compare(a, b) < 0;
}

} // namespace

// Only ASCII digits count, so "-5" and "3.5" give range.min. With 1 to 31, "007" gives 7 and "40"
// gives 31.
unsigned ReadNumber(const QString& text, Range range) {
    const QString digits = text.trimmed();
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return range.min;
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 10);
    if (!ok) // more digits than any number holds
        return range.max;
    if (value < range.min)
        return range.min;
    return value > range.max ? range.max : unsigned(value);
}

// The text is clamped before the step: with 1 to 31, "40" reads as 31, so up stays at 31 and down
// gives 30.
unsigned StepNumber(const QString& text, bool up, Range range) {
    const unsigned value = ReadNumber(text, range);
    if (up)
        return value < range.max ? value + 1 : value;
    return value > range.min ? value - 1 : value;
}

int ShownBaudRate(int stored) {
    return std::find(kBaudRates.begin(), kBaudRates.end(), stored) != kBaudRates.end() ? stored
                                                                                       : 1200;
}

QStringList PortList(const QStringList& presentDevices) {
    QStringList ports;
    for (int i = 0; i < kNamedPorts; ++i)
        ports << NamedPortDevice(i);
    for (const QString& device : presentDevices) {
        // Checking the growing list also drops a device that is given twice.
        if (!device.isEmpty() && !ports.contains(device))
            ports << device;
    }
    return ports;
}

QString ShownPort(const CPreferences& prefs) {
    // SerialDevice would turn ComPort 9 into /dev/ttyS8, which is not among the named ports.
    if (prefs.ComPort > kNamedPorts && prefs.ComDevice.isEmpty())
        return {};
    return prefs.SerialDevice();
}

QString PortFromText(const QString& text) {
    const QString port = text.trimmed();
    if (port.isEmpty())
        return {};
    if (port.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int number = port.mid(3).toInt(&ok);
        // Comparing with the number written back admits only the plain form: "com3" becomes
        // /dev/ttyS2, while "COM03" and "COM9" fall through and become /dev/COM03 and /dev/COM9.
        if (ok && number >= 1 && number <= kNamedPorts && port.mid(3) == QString::number(number))
            return NamedPortDevice(number - 1);
    }
    if (!port.contains(u'/'))
        return QStringLiteral("/dev/") + port;
    return port;
}

KeywordCheck CheckKeyword(const QStringList& list, const QString& word) {
    if (word.isEmpty())
        return KeywordCheck::Empty;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar next = i + 1 < word.size() ? word[i + 1] : QChar();
        const QChar previous = i > 0 ? word[i - 1] : QChar();
        if (IsBadKeywordCharacter(word[i], next, previous))
            return KeywordCheck::BadCharacter;
    }
    for (const QString& entry : list) {
        // The test runs one way: with "Meeting" in the list, "meet" is taken but "Meeting room" is
        // accepted.
        if (entry.startsWith(word, Qt::CaseInsensitive))
            return KeywordCheck::Taken;
    }
    return KeywordCheck::Accepted;
}

qsizetype KeywordInsertPosition(const QStringList& list, const QString& word) {
    // The binary search needs a list already in KeywordBefore order, as SortedKeywords returns it.
    // A word that compares equal to entries goes after them.
    return std::upper_bound(list.begin(), list.end(), word, KeywordBefore) - list.begin();
}

QStringList SortedKeywords(const QStringList& keywords) {
    QStringList sorted;
    for (const QString& k : keywords) {
        if (!k.isEmpty())
            sorted << k;
    }
    std::stable_sort(sorted.begin(), sorted.end(), KeywordBefore);
    return sorted;
}

bool BubbleSettingChanges(const CPreferences& prefs, bool checked) {
    return (prefs.BubbleDetailsFlag != 0) != checked;
}

bool MailSwitchChanges(const CPreferences& prefs, const QString& address) {
    // Blanks alone count as no address, matching the trimming in ApplyGeneralPage.
    return (prefs.EMailEnabled != 0) != !address.trimmed().isEmpty();
}

void ApplyGeneralPage(CPreferences& prefs, const GeneralFields& fields) {
    prefs.DaysDisplayed = int(ReadNumber(fields.daysDisplayed, kDaysDisplayed));
    prefs.AutoPurgeFlag = fields.autoPurge ? 1 : 0;
    prefs.AutoPurgeDays = int(ReadNumber(fields.autoPurgeDays, kAutoPurgeDays));
    prefs.BubbleDetailsFlag = fields.bubbles ? 1 : 0;
    prefs.SetEMailAddress(fields.eMailAddress.trimmed());
    prefs.DesktopNotifications = fields.desktopNotifications ? 1 : 0;
    prefs.EscalateByPage = fields.escalateByPage ? 1 : 0;
    prefs.EscalateByMail = fields.escalateByMail ? 1 : 0;
    prefs.EscalateAfter = int(ReadNumber(fields.escalateAfter, kEscalateAfter));
}

void ApplyPagerPage(CPreferences& prefs, const PagerFields& fields) {
    prefs.SetSerialDevice(PortFromText(fields.port));
    // An index outside the list, such as -1 for no selection, stores 1200, the rate ShownBaudRate
    // also falls back to.
    prefs.BaudRate = fields.baudIndex >= 0 && fields.baudIndex < int(kBaudRates.size())
                         ? kBaudRates[size_t(fields.baudIndex)]
                         : 1200;
    prefs.ModemInit = fields.modemInit;
    prefs.DialPrefix = fields.dialPrefix;
    prefs.AccessNumber = fields.accessNumber;
    prefs.PagerNumber = fields.pagerNumber;
    prefs.MaxMsgSize = int(ReadNumber(fields.maxMsgSize, kMaxMsgSize));
    // Must stay last: it checks the port and both numbers as just stored above.
    prefs.SetPagerEnabled(fields.requested ? 1 : 0);
}

void ApplyItemDefaultsPage(CPreferences& prefs, const ItemDefaultsFields& fields) {
    if (fields.kind == 0)
        prefs.DefaultToDoPriority = fields.priority;
    prefs.SetRemind(fields.kind, fields.remind ? 1 : 0, int(ReadNumber(fields.lead, kRemindLead)));
    prefs.SetSound(fields.kind, fields.sound);
}

} // namespace PreferencesEdit
