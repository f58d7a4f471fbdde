/*
 * Turns times and dates into regional text, and typed dates back into time values, in the region's
 * own order and separators. Load takes each of six values from the settings file, or from the
 * QLocale where the key is missing, cuts the texts to fixed lengths and ends with Derive, which
 * works out field order, separator and pattern. The date formats and ParseDate use those derived
 * members, so a change to m_sShortDate alone has no effect on them until Derive runs again.
 * ParseDate hands its numbers to MakeDate, which picks the century, clamps and builds the value.
 */
#include "model/intlsettings.h"

#include <algorithm>

#include "app/todoapp.h"
#include "app/userinterface.h"
#include "resources/stringtable.h"
#include "settings/profilefile.h"

#include <cstdint>

namespace {

const QString kSection = QStringLiteral("intl");

// The values in force when neither the settings file nor the locale supplies them.
constexpr int kDefTime = 1;
constexpr int kDefTLZero = 1;
const char* const kDef1159 = "AM";
const char* const kDef2359 = "";
const char* const kDefSTime = ":";
const char* const kDefShortDate = "MM/dd/yyyy";

// Longest texts kept for the regional values (the room of their fixed buffers, less the zero).
constexpr int kMaxDesignator = 2;
constexpr int kMaxTimeSep = 1;
constexpr int kMaxShortDate = 31;
// Longest texts of the formatted forms.
constexpr int kMaxTimeText = 15;
constexpr int kMaxDateText = 31;
// A typed date is read from at most this many characters.
constexpr int kMaxParsed = 15;

// Appends `v` as printf's "%02i" writes it: two digits with a leading zero from 0 to 99, every
// other value in full (with its sign).
void AppendNum2(QString& out, int v) {
    if (v >= 0 && v < 100) {
        const QChar digits[2] = {QChar(u'0' + v / 10), QChar(u'0' + v % 10)};
        out.append(digits, 2);
    } else if (v > -10 && v < 0) {
        // Here v is -9 to -1, so '0' - v is its digit: -5 gives '0' + 5 and the text -5, without a
        // leading zero.
        const QChar digits[2] = {u'-', QChar(u'0' - v)};
        out.append(digits, 2);
    } else {
        out += QString::number(v);
    }
}

// A time or date text built on the stack and made a QString once, cut to its longest length
// as the whole text would be.
class CShortText {
public:
    void Char(char16_t c) {
        // Characters past the room are dropped, so a long text cannot write beyond m_text.
        if (m_size < kRoom)
            m_text[m_size++] = c;
    }
    void Append(QStringView text) {
        for (const QChar c : text)
            Char(c.unicode());
    }
    // As AppendNum2 does.
    void Num2(int v) {
        if (v >= 0 && v < 100) {
            Char(char16_t(u'0' + v / 10));
            Char(char16_t(u'0' + v % 10));
        } else if (v > -10 && v < 0) {
            Char(u'-');
            Char(char16_t(u'0' - v));
        } else {
            Append(QString::number(v));
        }
    }
    // As QString::number does.
    void Number(int v) {
        // The tens digit is written here and the units digit below: 42 passes both tests, 7 only
        // the second.
        if (v >= 10 && v < 100)
            Char(char16_t(u'0' + v / 10));
        if (v >= 0 && v < 100)
            Char(char16_t(u'0' + v % 10));
        else
            Append(QString::number(v));
    }
    // The characters on the stack have no terminating zero, so the length goes to QString along
    // with them.
    QString Text(qsizetype longest) const {
        return QString(reinterpret_cast<const QChar*>(m_text), std::min(m_size, longest));
    }

private:
    static constexpr qsizetype kRoom = 64; // more than any text is cut to
    char16_t m_text[kRoom];
    qsizetype m_size = 0;
};

QString Num2(int v) {
    QString out;
    AppendNum2(out, v);
    return out;
}

// The six values as a QLocale offers them.
struct LocaleValues {
    int iTime = kDefTime;
    int iTLZero = kDefTLZero;
    QString s1159 = QString::fromLatin1(kDef1159);
    QString s2359 = QString::fromLatin1(kDef2359);
    QString sTime = QString::fromLatin1(kDefSTime);
    QString sShortDate = QString::fromLatin1(kDefShortDate);
};

// One character of a Qt date/time format with its kind: a format letter, or literal text
// (quoted text, '' as a quote, and every other non-letter character).
struct FormatChar {
    QChar ch;
    bool literal;
};

// Reads the format once from left to right. A single quote switches quoting on or off and is not
// kept; two in a row give one literal quote, inside or outside quoted text. In h 'o''clock' the
// letters of o'clock come out as literal, so only the h counts as a format letter.
QList<FormatChar> SplitFormat(const QString& format) {
    QList<FormatChar> out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            if (i + 1 < format.size() && format.at(i + 1) == u'\'') {
                out.append({c, true});
                ++i;
            } else {
                quoted = !quoted;
            }
            continue;
        }
        out.append({c, quoted || !c.isLetter()});
    }
    return out;
}

// Reads the clock values off the short time format: h:mm AP has a designator and a single h,
// giving iTime 0, iTLZero 0 and ':', while HH.mm gives 1, 1 and '.'. The C locale keeps the
// defaults.
LocaleValues FromLocale(const QLocale& locale) {
    LocaleValues v;
    if (locale.language() == QLocale::C)
        return v;

    const QList<FormatChar> time = SplitFormat(locale.timeFormat(QLocale::ShortFormat));
    bool designator = false;
    qsizetype hourAt = -1;
    for (qsizetype i = 0; i < time.size(); ++i) {
        const FormatChar& f = time.at(i);
        if (f.literal)
            continue;
        if (f.ch == u'a' || f.ch == u'A')
            designator = true;
        // Only the first hour letter counts; the length of its run decides the leading zero below.
        if (hourAt < 0 && (f.ch == u'h' || f.ch == u'H'))
            hourAt = i;
    }
    v.iTime = designator ? 0 : 1;
    if (hourAt >= 0) {
        qsizetype end = hourAt;
        while (end < time.size() && !time.at(end).literal && time.at(end).ch == time.at(hourAt).ch)
            ++end;
        v.iTLZero = end - hourAt >= 2 ? 1 : 0;
        for (qsizetype i = end; i < time.size(); ++i) {
            // Quoted letters are passed over, so HH'h'mm finds no separator and sTime keeps its
            // default.
            if (time.at(i).literal && !time.at(i).ch.isLetter()) {
                v.sTime = QString(time.at(i).ch);
                break;
            }
        }
    }
    v.s1159 = locale.amText();
    v.s2359 = locale.pmText();
    v.sShortDate = locale.dateFormat(QLocale::ShortFormat);
    return v;
}

// The leading decimal digits of a token (none read as 0). A token has at most 15 characters,
// so the value fits.
int64_t LeadingNumber(QStringView token) {
    int64_t n = 0;
    for (const QChar c : token) {
        // Stops at the first other character: 12th gives 12, March gives 0.
        if (c < u'0' || c > u'9')
            break;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// The low 8 bits as a signed value.
int LowSigned8(int64_t v) { return static_cast<int8_t>(static_cast<uint8_t>(v & 0xFF)); }

} // namespace

// Derive sets the date order, separator and pattern from the default short date, so the order and
// separator given in the list last only until it runs.
CIntlSettings::CIntlSettings()
    : m_iTime(kDefTime), m_iTLZero(kDefTLZero), m_s1159(QString::fromLatin1(kDef1159)),
      m_s2359(QString::fromLatin1(kDef2359)), m_sTime(QString::fromLatin1(kDefSTime)),
      m_sShortDate(QString::fromLatin1(kDefShortDate)), m_nDateOrder(0), m_chDateSep(u'/'),
      m_MonthNames(LoadStringList(35000)), m_DayNames(LoadStringList(35002)) {
    Derive();
}

// The locale's values are the fallbacks of the key lookups. Each text is cut after that choice, so
// a long one is shortened whichever source it came from.
void CIntlSettings::Load(const CProfileFile& settings, const QLocale& locale) {
    const LocaleValues loc = FromLocale(locale);
    m_iTime = settings.GetInt(kSection, QStringLiteral("iTime"), loc.iTime);
    m_iTLZero = settings.GetInt(kSection, QStringLiteral("iTLZero"), loc.iTLZero);
    m_s1159 = settings.GetString(kSection, QStringLiteral("s1159"), loc.s1159).left(kMaxDesignator);
    m_s2359 = settings.GetString(kSection, QStringLiteral("s2359"), loc.s2359).left(kMaxDesignator);
    m_sTime = settings.GetString(kSection, QStringLiteral("sTime"), loc.sTime).left(kMaxTimeSep);
    m_sShortDate = settings.GetString(kSection, QStringLiteral("sShortDate"), loc.sShortDate).left(kMaxShortDate);
    m_MonthNames = LoadStringList(35000);
    m_DayNames = LoadStringList(35002);
    // Must follow the reading of m_sShortDate; otherwise order, separator and pattern would still
    // belong to the earlier value.
    Derive();
}

void CIntlSettings::Load() {
    if (CToDoApp* app = CToDoApp::Instance())
        Load(app->Settings());
    else
        Load(CProfileFile(QString()));
}

// Looks at m_sShortDate alone: MM/dd/yyyy gives order 0, '/' and mm/dd/yy; dd.MM.yyyy gives order
// 1, '.' and dd.mm.yy.
void CIntlSettings::Derive() {
    // The separator is the first character after the leading one that differs from it; a pattern
    // made of one letter only (or none) separates with '/'.
    const QChar first = m_sShortDate.isEmpty() ? QChar() : m_sShortDate.at(0);
    m_chDateSep = u'/';
    for (qsizetype i = 1; i < m_sShortDate.size(); ++i) {
        if (m_sShortDate.at(i) != first) {
            m_chDateSep = m_sShortDate.at(i);
            break;
        }
    }
    // A zero character inside the pattern ends it, as it would a zero-terminated buffer.
    if (m_chDateSep.isNull())
        m_chDateSep = u'/';

    const QString sep(m_chDateSep);
    if (first == u'M') {
        m_nDateOrder = 0;
        m_szDatePattern = QStringLiteral("mm") + sep + QStringLiteral("dd") + sep + QStringLiteral("yy");
    } else if (first == u'y') {
        m_nDateOrder = 2;
        m_szDatePattern = QStringLiteral("yy") + sep + QStringLiteral("mm") + sep + QStringLiteral("dd");
    } else {
        // Besides patterns starting with d, this takes an empty pattern and one starting with some
        // other character, such as a quote.
        m_nDateOrder = 1;
        m_szDatePattern = QStringLiteral("dd") + sep + QStringLiteral("mm") + sep + QStringLiteral("yy");
    }
}

// The size test covers a loaded list with fewer than 13 entries; at() must not be called outside
// the list.
QString CIntlSettings::GetMonthName(int i) const {
    if (i < 0 || i > 12 || i >= m_MonthNames.size())
        return QString();
    return m_MonthNames.at(i);
}

QString CIntlSettings::GetDayName(int i) const {
    if (i < 0 || i > 7 || i >= m_DayNames.size())
        return QString();
    return m_DayNames.at(i);
}

QString CIntlSettings::FormatTime(CTimeInterval t, bool withSeconds) const {
    int h = t.GetHours();
    const int m = t.GetMinutes();
    const int s = t.GetSeconds();

    const bool twelveHour = m_iTime == 0;
    bool afterNoon = false;
    if (twelveHour) {
        // On the 12-hour clock 13 to 23 lose 12 and count as after noon, 12 stays 12 but is after
        // noon too, and 0 shows as 12 before noon.
        if (h > 12) {
            h -= 12;
            afterNoon = true;
        } else if (h == 12) {
            afterNoon = true;
        } else if (h == 0) {
            h = 12;
        }
    }

    CShortText out;
    // The leading zero is a choice for the hour only; minutes and seconds have two digits in
    // either case, so 9:05 can become 09:05 but not 9:5.
    if (m_iTLZero)
        out.Num2(h);
    else
        out.Number(h);
    out.Append(m_sTime);
    out.Num2(m);
    if (withSeconds) {
        out.Append(m_sTime);
        out.Num2(s);
    }
    if (twelveHour) {
        out.Char(u' ');
        out.Append(afterNoon ? m_s2359 : m_s1159);
    }
    return out.Text(kMaxTimeText);
}

QString CIntlSettings::FormatTimeHMS(int hours, int minutes, int seconds, bool withSeconds) const {
    return FormatTime(CTimeInterval(0, hours, minutes, seconds), withSeconds);
}

QString CIntlSettings::FormatDayName(CTimeStamp t) const {
    if (t.GetTime() == 0)
        return QString();
    return GetDayName(t.GetDayOfWeek());
}

QString CIntlSettings::FormatShortDate(CTimeStamp t) const {
    // The moment comes from CTimeStamp::Now(), so the text follows a clock fixed through CClock.
    if (t.GetTime() == 0)
        t = CTimeStamp::Now();
    // These start values are Thursday, 1 January 1970 (5, counting from 1 = Sunday), so l has
    // defined contents whatever GetLocal answers.
    CTimeStamp::Local l{1970, 1, 1, 0, 0, 0, 5};
    t.GetLocal(l);
    // 1999 gives 99 and 2005 gives 5, written as 05. ParseDate and MakeDate turn both back into
    // the same years.
    const int yy = l.year <= 1999 ? l.year - 1900 : l.year - 2000;
    // a, b and c are the fields in output order, starting as day-month-year; the other orders swap
    // what differs. With '/', 4 July 2005 reads 07/04/05 for order 0 and 05/07/04 for order 2.
    int a = l.day, b = l.month, c = yy;
    if (m_nDateOrder == 0) {
        a = l.month;
        b = l.day;
    } else if (m_nDateOrder == 2) {
        a = yy;
        c = l.day;
    }
    CShortText out;
    out.Num2(a);
    out.Char(m_chDateSep.unicode());
    out.Num2(b);
    out.Char(m_chDateSep.unicode());
    out.Num2(c);
    return out.Text(kMaxDateText);
}

// Uses the month's name and the full year: 4 July 2005 reads July 04, 2005 for order 0, 2005 July
// 04 for order 2 and 04 July, 2005 for order 1.
QString CIntlSettings::FormatDate(CTimeStamp t) const {
    if (t.GetTime() == 0)
        return QStringLiteral("No set date.");
    CTimeStamp::Local l{1970, 1, 1, 0, 0, 0, 5};
    t.GetLocal(l);
    const QString month = GetMonthName(l.month);
    const QString year = QString::number(l.year);
    QString out;
    switch (m_nDateOrder) {
    case 0:
        out = month + u' ' + Num2(l.day) + QStringLiteral(", ") + year;
        break;
    case 2:
        out = year + u' ' + month + u' ' + Num2(l.day);
        break;
    default:
        out = Num2(l.day) + u' ' + month + QStringLiteral(", ") + year;
        break;
    }
    return out.left(kMaxDateText);
}

QString CIntlSettings::FormatLongDate(CTimeStamp t) const {
    if (t.GetTime() == 0)
        return QStringLiteral("No set date.");
    CTimeStamp::Local l{1970, 1, 1, 0, 0, 0, 5};
    t.GetLocal(l);
    const QString month = GetMonthName(l.month);
    const QString weekday = GetDayName(l.dayOfWeek);
    const QString year = QString::number(l.year);
    QString out;
    switch (m_nDateOrder) {
    case 0:
        out = weekday + QStringLiteral(", ") + month + u' ' + Num2(l.day) + QStringLiteral(", ") + year;
        break;
    case 2:
        out = year + u' ' + month + u' ' + Num2(l.day) + QStringLiteral(" (") + weekday + u')';
        break;
    default:
        out = weekday + QStringLiteral(", ") + Num2(l.day) + u' ' + month + QStringLiteral(", ") + year;
        break;
    }
    // Wednesday, September 14, 2005 has 29 characters and fits; longer names from the string table
    // cost the end of the text.
    return out.left(kMaxDateText);
}

QString CIntlSettings::FormatDateTime(CTimeStamp t) const {
    CTimeStamp::Local l{1970, 1, 1, 0, 0, 0, 5};
    t.GetLocal(l);
    const QString date = FormatShortDate(t), time = FormatTimeHMS(l.hour, l.minute, l.second, true);
    // The room is not filled beforehand, so the copies below must write exactly this many
    // characters: the date, one space and the time.
    QString out(date.size() + 1 + time.size(), Qt::Uninitialized);
    QChar* to = std::copy(date.begin(), date.end(), out.data());
    *to++ = u' ';
    std::copy(time.begin(), time.end(), to);
    return out;
}

// Splits the text into at most three tokens and assigns them by m_nDateOrder: in month-day-year
// order 3/14/05 gives 3, 14 and 5, hence 14 March 2005. What follows the third token is ignored. A
// month typed as a name reads as 0 and ends as January after the clamp in MakeDate.
CTimeStamp CIntlSettings::ParseDate(const QString& text) const {
    if (text.isEmpty())
        return CTimeStamp(0);

    // Characters past the first 15 are not looked at.
    const QStringView view = QStringView(text).left(kMaxParsed);
    // Space, '-' and '/' separate in every region; another character, such as '.', does so only
    // when it is m_chDateSep.
    const auto isSeparator = [this](QChar c) {
        return c == m_chDateSep || c == u' ' || c == u'-' || c == u'/';
    };
    QStringView tokens[3];
    int count = 0;
    qsizetype i = 0;
    while (count < 3) {
        // Skipping the whole run of separators means that no empty token arises from 3//14 or a
        // leading space.
        while (i < view.size() && isSeparator(view.at(i)))
            ++i;
        if (i >= view.size())
            break;
        const qsizetype start = i;
        while (i < view.size() && !isSeparator(view.at(i)))
            ++i;
        tokens[count++] = view.mid(start, i - start);
    }
    if (count < 2)
        return CTimeStamp(0);

    // A missing third token counts as 0: in month-day-year order 3/14 is 14 March 2000, and in
    // year-month-day order the day is raised to 1.
    const int64_t n[3] = {LeadingNumber(tokens[0]), LeadingNumber(tokens[1]),
                          count > 2 ? LeadingNumber(tokens[2]) : 0};
    int64_t year, month, day;
    switch (m_nDateOrder) {
    case 0:
        month = n[0], day = n[1], year = n[2];
        break;
    case 2:
        year = n[0], month = n[1], day = n[2];
        break;
    default:
        day = n[0], month = n[1], year = n[2];
        break;
    }
    // Keeps the last two digits: 2005 becomes 5, which MakeDate turns back into 2005. 100 itself
    // stays and becomes 2000 there.
    if (year > 100)
        year %= 100;
    // Month and day count by their low 8 bits with sign before MakeDate clamps them: month 13 is
    // lowered to 12, but 200 becomes -56 and is raised to 1.
    return MakeDate(static_cast<int>(year), LowSigned8(month), LowSigned8(day));
}

// The order of steps matters: the century comes first and the month next, because the day's limit
// depends on both. 31 April becomes 30 April rather than an error.
CTimeStamp CIntlSettings::MakeDate(int year, int month, int day, int* weekday, int* daysInMonth) const {
    // 0 to 69 fall in the 2000s and 70 to 99 in the 1900s: 69 gives 2069, 70 gives 1970. Full
    // years from 1900 on stay as they are.
    if (year < 1900)
        year += year < 70 ? 2000 : 1900;
    if (month < 1)
        month = 1;
    else if (month > 12)
        month = 12;
    const int dim = ::DaysInMonth(year, month);
    if (day < 1)
        day = 1;
    else if (day > dim)
        day = dim;
    // The day was fitted to the year as given, not to the clamped one: 29 February 2040 passes
    // with dim 29, becomes 29 February 2037 here and is answered with -1 below.
    if (year < 1970 || year > 2037) {
        ShowMessageId(62215, MB_ICONEXCLAMATION);
        year = year < 1970 ? 1970 : 2037;
    }

    const CTimeStamp t(year, month, day, 12, 0, 0);
    // Both optional results are written before the check below, so they are set even when the
    // answer is -1.
    if (weekday)
        *weekday = t.GetDayOfWeek();
    if (daysInMonth)
        *daysInMonth = dim;

    CTimeStamp::Local l;
    // Reads the value back into local fields; a date that did not come out as asked is refused
    // instead of silently becoming another day.
    if (!t.GetLocal(l) || l.year != year || l.month != month || l.day != day)
        return CTimeStamp(-1);
    return t;
}
