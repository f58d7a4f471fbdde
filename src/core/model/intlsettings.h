#pragma once

#include "model/timestamp.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <utility>

class CProfileFile;

// The one regional formatter and date parser: every date and time text of the program goes
// through it. Month and weekday names come from the string table (35000, 35002).
class CIntlSettings {
public:
    CIntlSettings(); // the defaults, as under the C locale with no [intl] section

    // Reads the six regional values: keys of the section [intl] of `settings` win, missing keys
    // come from `locale` (under the C/POSIX locale, the defaults). Can be run again at any time.
    void Load(const CProfileFile& settings, const QLocale& locale = QLocale::system());
    // The same from the application's settings file and the system locale; without an
    // application, from the system locale alone.
    void Load();

    QString GetDatePattern() const { return m_szDatePattern; }
    // Entry i of the name lists: 1..12 (1 = Sunday .. 7 for days), entry 0 is "0"; empty outside.
    QString GetMonthName(int i) const;
    QString GetDayName(int i) const;

    QString FormatTime(CTimeInterval t, bool withSeconds) const;
    QString FormatTimeHMS(int hours, int minutes, int seconds, bool withSeconds) const;
    QString FormatDayName(CTimeStamp t) const;    // empty for 0
    QString FormatShortDate(CTimeStamp t) const;  // 0 = the current date
    QString FormatDate(CTimeStamp t) const;       // "No set date." for 0
    QString FormatLongDate(CTimeStamp t) const;   // "No set date." for 0
    QString FormatDateTime(CTimeStamp t) const;

    // The same forms written into `out`; each answers the length of the text.
    int FormatTime(QString& out, CTimeInterval t, bool withSeconds) const {
        return Put(out, FormatTime(t, withSeconds));
    }
    int FormatTimeHMS(QString& out, int hours, int minutes, int seconds, bool withSeconds) const {
        return Put(out, FormatTimeHMS(hours, minutes, seconds, withSeconds));
    }
    int FormatDayName(QString& out, CTimeStamp t) const { return Put(out, FormatDayName(t)); }
    int FormatShortDate(QString& out, CTimeStamp t) const { return Put(out, FormatShortDate(t)); }
    int FormatDate(QString& out, CTimeStamp t) const { return Put(out, FormatDate(t)); }
    int FormatLongDate(QString& out, CTimeStamp t) const { return Put(out, FormatLongDate(t)); }
    int FormatDateTime(QString& out, CTimeStamp t) const { return Put(out, FormatDateTime(t)); }

    // The date value of a typed date; 0 for no date, -1 for a date that does not exist.
    CTimeStamp ParseDate(const QString& text) const;
    // A noon date value within 1970..2037 (a year outside shows message 62215 and is clamped),
    // or -1 when the clamped date does not exist.
    CTimeStamp MakeDate(int year, int month, int day, int* weekday = nullptr, int* daysInMonth = nullptr) const;
    CTimeStamp MakeDate(int year, int month, int day, int& weekday, int& daysInMonth) const {
        return MakeDate(year, month, day, &weekday, &daysInMonth);
    }

    // The calendar helpers of the time values, reached through the formatter too.
    static int DaysInMonth(int year, int month) { return ::DaysInMonth(year, month); }
    static bool SameDay(CTimeStamp a, CTimeStamp b) { return ::SameDay(a, b); }
    static bool SameTimeOfDay(CTimeInterval a, CTimeInterval b, bool withSeconds) {
        return ::SameTimeOfDay(a, b, withSeconds);
    }

    int m_iTime;           // 0: 12-hour clock, else 24-hour
    int m_iTLZero;         // nonzero: hours with a leading zero
    QString m_s1159;       // designator before noon (at most 2 characters)
    QString m_s2359;       // designator after noon (at most 2 characters)
    QString m_sTime;       // time separator (1 character)
    QString m_sShortDate;  // short date pattern (at most 31 characters)
    int m_nDateOrder;      // 0 month-day-year, 1 day-month-year, 2 year-month-day
    QChar m_chDateSep;
    QString m_szDatePattern;
    QStringList m_MonthNames;
    QStringList m_DayNames;

private:
    static int Put(QString& out, QString text) {
        out = std::move(text);
        return static_cast<int>(out.size());
    }
    void Derive(); // order, separator and pattern from m_sShortDate
};
