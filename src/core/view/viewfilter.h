#pragma once

#include "model/timestamp.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class CArchiveReader;
class CArchiveWriter;

// Which items of a list its window shows: a date range (the default one follows the calendar),
// optionally narrowed to items that carry some keyword or contain some text. Each list has a
// default filter and a user filter; the user filter is stored in the list file.
class CViewFilter {
public:
    CViewFilter(); // reset
    virtual ~CViewFilter() = default;
    CViewFilter(const CViewFilter&) = delete;
    CViewFilter& operator=(const CViewFilter&) = delete;

    void Reset();
    // Today up to the noon of today + (DaysDisplayed - 1) days; reads the preference each time.
    void SetDefaultRange();
    // Copies every field; the other's non-empty keywords are appended to this record's list.
    void CopyFrom(const CViewFilter& other);

    void Serialize(CArchiveWriter& ar) const;
    // Throws CArchiveException when the data ends early. Keywords read are appended.
    void Serialize(CArchiveReader& ar);

    int32_t m_fContentFilter = 0;
    int32_t m_fEntireDatabase = 0;
    int32_t m_fByKeywords = 0;
    QStringList m_Keywords;
    int32_t m_fByString = 0;
    QString m_szString;
    int32_t m_fDefaultRange = 1;
    CTimeStamp m_FromDate;
    CTimeStamp m_ToDate;
};
