/*
 * Resets, copies and stores the settings that choose what a list's window shows. Construction runs
 * Reset, which takes its dates from SetDefaultRange. CopyFrom and the reading Serialize both add
 * to the keywords already held, so a reused filter needs Reset first to match its source.
 */
#include "view/viewfilter.h"

#include "app/todoapp.h"
#include "document/archive.h"

CViewFilter::CViewFilter() { Reset(); }

void CViewFilter::Reset() {
    m_fContentFilter = 0;
    m_fEntireDatabase = 0;
    m_fByKeywords = 0;
    m_Keywords.clear();
    m_fByString = 0;
    m_szString.clear();
    m_fDefaultRange = 1;
    SetDefaultRange();
}

// Sets only the two dates; m_fDefaultRange stays as it was.
void CViewFilter::SetDefaultRange() {
    m_FromDate = Today();
    // Without an application object 7 days are used: the offset is 6, so the range ends six days
    // after today.
    const int days = CToDoApp::Instance() ? TheApp().Preferences().DaysDisplayed : 7;
    // Whole days on, then back to noon: across a change of daylight saving time the days are not
    // all 24 hours long, and the last day must still reach up to its own noon.
    m_ToDate = DateAtNoon(m_FromDate + CTimeInterval(days - 1, 0, 0, 0));
}

void CViewFilter::CopyFrom(const CViewFilter& other) {
    m_fContentFilter = other.m_fContentFilter;
    m_fEntireDatabase = other.m_fEntireDatabase;
    m_fByKeywords = other.m_fByKeywords;
    for (const QString& keyword : other.m_Keywords)
        if (!keyword.isEmpty())
            m_Keywords.append(keyword);
    m_fByString = other.m_fByString;
    m_szString = other.m_szString;
    m_fDefaultRange = other.m_fDefaultRange;
    m_FromDate = other.m_FromDate;
    m_ToDate = other.m_ToDate;
}

void CViewFilter::Serialize(CArchiveWriter& ar) const {
    // This order is the stored layout; the reading Serialize must take the fields in the same
    // order.
    ar.WriteI32(m_fContentFilter);
    ar.WriteI32(m_fEntireDatabase);
    ar.WriteI32(m_fByKeywords);
    ar.WriteCount(static_cast<uint32_t>(m_Keywords.size()));
    for (const QString& keyword : m_Keywords)
        ar.WriteString(keyword);
    ar.WriteI32(m_fByString);
    ar.WriteString(m_szString);
    ar.WriteI32(m_fDefaultRange);
    ar.WriteTime(m_FromDate);
    ar.WriteTime(m_ToDate);
}

void CViewFilter::Serialize(CArchiveReader& ar) {
    // Fields are replaced as they are read, so an exception midway leaves the filter partly
    // changed.
    m_fContentFilter = ar.ReadI32();
    m_fEntireDatabase = ar.ReadI32();
    m_fByKeywords = ar.ReadI32();
    const uint32_t count = ar.ReadCount();
    for (uint32_t i = 0; i < count; ++i)
        m_Keywords.append(ar.ReadString());
    m_fByString = ar.ReadI32();
    m_szString = ar.ReadString();
    m_fDefaultRange = ar.ReadI32();
    m_FromDate = ar.ReadTimeStamp();
    m_ToDate = ar.ReadTimeStamp();
}
