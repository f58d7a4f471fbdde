#pragma once

#include "model/timestamp.h"

#include <QLocale>
#include <QString>
#include <QStringList>

class CProfileFile;

// The one regional formatter and date parser: every date and time text of the program goes
// through it. Month and weekday names come from the string table (35000, 35002).
class CIntlSettings {
public:
    CIntlSettings(); // the defaults, as under the C locale with no [intl] section

    // Reads the six regional values: keys of the section [intl] of `settings` win, missing keys
    // come from `locale` (under the C/POSIX locale, the defaults). Can be run again at any time.
    void Load(const CProfileFile& settings, const QLocale& locale = QLocale::system());

    QString GetDatePattern() const { return m_szDatePattern; }
    QString GetMonthName(int i) const;  // 1..12; empty outside
    QString GetDayName(int i) const;    // 1 = Sunday .. 7; empty outside

    QString FormatTime(CTimeInterval t, bool withSeconds) const;
    QString FormatTimeHMS(int hours, int minutes, int seconds, bool withSeconds) const;
    QString FormatDayName(CTimeStamp t) const;    // empty for 0
    QString FormatShortDate(CTimeStamp t) const;  // 0 = the current date
    QString FormatDate(CTimeStamp t) const;       // "No set date." for 0
    QString FormatLongDate(CTimeStamp t) const;   // "No set date." for 0
    QString FormatDateTime(CTimeStamp t) const;

    // The date value of a typed date; 0 for no date, -1 for a date that does not exist.
    CTimeStamp ParseDate(const QString& text) const;
    // A noon date value within 1970..2037 (a year outside shows message 62215 and is clamped),
    // or -1 when the clamped date does not exist.
    CTimeStamp MakeDate(int year, int month, int day, int* weekday = nullptr, int* daysInMonth = nullptr) const;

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
    void Derive(); // order, separator and pattern from m_sShortDate
};
