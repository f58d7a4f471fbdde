#pragma once

#include "settings/preferences.h"

#include <QString>
#include <QStringList>

#include <array>

// The rules of the preferences editor's pages: what a field reads as, the limits of the
// numbers, the keyword list's add rule, and what each page's OK step writes.
namespace PreferencesEdit {

// The limits of a number field, which its spin arrows do not pass.
struct Range {
    unsigned min;
    unsigned max;
};
constexpr Range kDaysDisplayed{1, 31};
constexpr Range kAutoPurgeDays{1, 365};
constexpr Range kRemindLead{0, 365};
constexpr Range kMaxMsgSize{1, 9999};
constexpr Range kEscalateAfter{unsigned(CPreferences::kMinEscalateAfter),
                               unsigned(CPreferences::kMaxEscalateAfter)};
constexpr int kMaxMsgSizeDigits = 4;

// The field's unsigned decimal number held within the range; text that is not a number (also a
// negative one) reads as the lowest value.
unsigned ReadNumber(const QString& text, Range range);
// One step of the spin arrows from the field's number: up adds 1 and down subtracts 1, never
// past the range.
unsigned StepNumber(const QString& text, bool up, Range range);

// The Pager page's baud rates, in list order; any other stored rate shows as 1200.
constexpr std::array<int, 4> kBaudRates{300, 1200, 2400, 9600};
int ShownBaudRate(int stored);

// The Pager page's port list: COM1 to COM8 as /dev/ttyS0 to /dev/ttyS7, then the serial
// devices present on the machine that are not among them, in the order given.
QStringList PortList(const QStringList& presentDevices);
// The port the page shows: the chosen device for a ComPort of 1 to 8 or with a ComDevice;
// nothing for no port or a ComPort beyond COM8 alone.
QString ShownPort(const CPreferences& prefs);
// The device a typed port names: blanks around it dropped; COM1 to COM8 (any case) are
// /dev/ttyS0 to /dev/ttyS7; a name without a folder is taken from /dev.
QString PortFromText(const QString& text);

// Whether `word` may join the keyword list, and why not.
enum class KeywordCheck {
    Accepted,
    Empty,        // nothing typed
    Taken,        // an entry begins with the word, whatever its case
    BadCharacter, // a line break, a control character or half a character pair
};
KeywordCheck CheckKeyword(const QStringList& list, const QString& word);
// The position that keeps `list` in the editor's order (case-blind, by the locale) after
// inserting `word`.
qsizetype KeywordInsertPosition(const QStringList& list, const QString& word);
// `keywords` in the editor's order, empty entries dropped.
QStringList SortedKeywords(const QStringList& keywords);

// What the General page holds at OK.
struct GeneralFields {
    QString daysDisplayed;
    bool autoPurge = false;
    QString autoPurgeDays;
    bool bubbles = false;
    QString eMailAddress;
    bool desktopNotifications = true;
    // An unanswered reminder window pages and mails its item after `escalateAfter` minutes.
    bool escalateByPage = false;
    bool escalateByMail = false;
    QString escalateAfter = QStringLiteral("10");
};
// Whether OK changes the bubble setting (the page tells the person, who must restart).
bool BubbleSettingChanges(const CPreferences& prefs, bool checked);
// Whether OK switches mail on or off (the address takes effect as such at the next start).
bool MailSwitchChanges(const CPreferences& prefs, const QString& address);
void ApplyGeneralPage(CPreferences& prefs, const GeneralFields& fields);

// What the Pager page holds at OK.
struct PagerFields {
    bool requested = false;
    QString port; // as typed or chosen; empty for none
    int baudIndex = -1;
    QString modemInit;
    QString dialPrefix;
    QString accessNumber;
    QString pagerNumber;
    QString maxMsgSize;
};
// Ends with SetPagerEnabled: support stays off without a port and both numbers.
void ApplyPagerPage(CPreferences& prefs, const PagerFields& fields);

// What one Item defaults page holds at OK.
struct ItemDefaultsFields {
    unsigned kind = 0;
    int priority = 0; // ToDo Items only
    bool remind = false;
    QString lead;
    QString sound;
};
void ApplyItemDefaultsPage(CPreferences& prefs, const ItemDefaultsFields& fields);

} // namespace PreferencesEdit
