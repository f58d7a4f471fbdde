#pragma once

#include "model/timestamp.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class CToDoDoc;
class CReminderWindow;
class CArchiveReader;
class CArchiveWriter;

// Item kinds (m_wType).
enum : uint16_t {
    ITEM_TODO = 0,
    ITEM_APPOINTMENT = 1,
    ITEM_APPLICATION = 2,
    ITEM_REMINDER = 3,
    ITEM_PSEUDO = 255, // a placeholder for a day in a view list, never a real entry
};

// Status bits (m_Status).
enum : int16_t {
    STATUS_UPCOMING = 0x01,
    STATUS_OVERDUE = 0x02,
    STATUS_UNDATED = 0x08,
    STATUS_DONE = 0x10,
    STATUS_DELETED = 0x20,
    STATUS_KEPT_ON_LOAD = STATUS_UNDATED | STATUS_DONE,
};

// One entry of a to-do list. The fields are the record; the operations below keep its rules.
class CToDoItem {
public:
    // Every field as for a new item; the priority and remind flag from the preferences now.
    CToDoItem();
    // An item read from `ar` (as Serialize reads it). Only the fields an older record leaves out
    // take the defaults of a new item: a record of today's layout pays for none of them.
    explicit CToDoItem(CArchiveReader& ar);
    // Copies every field but the list and the reminder window; empty keywords are left out.
    CToDoItem(const CToDoItem& other);
    CToDoItem& operator=(const CToDoItem&) = delete;
    // Closes the item's reminder window, if one is open, without refreshing any list.
    ~CToDoItem();

    bool IsPseudo() const { return m_wType == ITEM_PSEUDO; }
    bool IsUpcoming() const { return m_Status & STATUS_UPCOMING; }
    void SetUpcoming() { m_Status |= STATUS_UPCOMING; }
    bool IsOverdue() const { return m_Status & STATUS_OVERDUE; }
    void SetOverdue() { m_Status |= STATUS_OVERDUE; }
    bool IsUndated() const { return m_Status & STATUS_UNDATED; }
    void SetUndated(int flag);
    bool IsDone() const { return m_Status & STATUS_DONE; }
    bool IsDeleted() const { return m_Status & STATUS_DELETED; }
    void ClearStatus() { m_Status = 0; }
    void MarkDone();

    // Date and reminder operations (a stamp of 0 means the item's own date or time).
    CTimeStamp GetNoonDate(CTimeStamp t = CTimeStamp(0)) const {
        if (t == CTimeStamp(0))
            t = m_DueDate;
        return t == CTimeStamp(0) ? CTimeStamp(0) : DateAtNoon(t);
    }
    CTimeInterval GetTimeOfDay(CTimeStamp t = CTimeStamp(0)) const;
    CTimeStamp GetDueMoment() const;
    CTimeStamp GetReminderDay() const;
    bool IsPendingOn(CTimeStamp day = CTimeStamp(0)) const;
    bool WasDoneOn(CTimeStamp day = CTimeStamp(0)) const;
    // The reminder switch, and the lead (days or minutes by kind) that the reminder stands for.
    int GetReminder(unsigned& lead);
    void SetReminder(int on, unsigned lead);
    void SetReminderAt(int on, CTimeStamp moment);
    // Whole minutes from the reminder moment to now; false (minutes untouched) when none is set.
    bool MinutesSinceReminder(int& minutes) const;

    // Text forms; each answers whether it produced text.
    bool GetStatusText(QString& out, bool withPrefix) const;
    int GetText(QString& out) const;
    int GetDelimitedLine(QString& out) const;
    QString GetRecurrenceText() const;
    // The same into `out`; answers whether it is non-empty (0 for an item that does not recur).
    int GetRecurrenceText(QString& out) const;

    // Recurrence. This item is the template (or a member of a chain).
    // Adds one occurrence per day of the rule within the range to `list`; answers their number.
    int GenerateOccurrences(CToDoDoc& list);
    // Sets m_Status of every item of the chain in `list` (this one included); answers their number.
    int MarkChain(CToDoDoc& list, int16_t status);
    // Destroys every other item of the chain in `list`; answers their number plus one.
    int DeleteChain(CToDoDoc& list);
    // Leaves the chain: not recurring, a chain key of its own. Answers 1.
    int Detach();
    void Dump() const; // to the diagnostic log

    // The stored form: always the current layout when writing; reading follows the reader's
    // document version and throws CArchiveException when the data ends early.
    void Serialize(CArchiveWriter& ar) const;
    void Serialize(CArchiveReader& ar);

    // The item's reminder window (Part of the reminder subsystem): opens it through the user
    // interface, answering false when one is already open; closes it, marking the list modified.
    // The application's m_nReminderWindows is kept here and only here: raised when the user
    // interface answers a window, lowered just before AcknowledgeReminder destroys it (so the
    // window's own clean-up already sees the new count). At ReminderLimit open windows no window
    // is asked for; message 62217 is shown once, and again only after a window could open again.
    bool PopupReminder(CToDoDoc* list);
    void AcknowledgeReminder(bool refresh);

    // Where a page or an e-mail about the item goes: the pager's access number, the pager ID and
    // the e-mail recipient (each empty when the item names none). Few items name any, so the
    // three are kept apart: an item that names none holds no memory for them.
    const QString& PagerAccess() const { return Address(&CAddresses::pagerAccess); }
    const QString& PagerID() const { return Address(&CAddresses::pagerID); }
    const QString& EmailTo() const { return Address(&CAddresses::emailTo); }
    void SetPagerAccess(QString text) { SetAddress(&CAddresses::pagerAccess, std::move(text)); }
    void SetPagerID(QString text) { SetAddress(&CAddresses::pagerID, std::move(text)); }
    void SetEmailTo(QString text) { SetAddress(&CAddresses::emailTo, std::move(text)); }

private:
    struct CAddresses {
        QString pagerAccess;
        QString pagerID;
        QString emailTo;
    };
    const QString& Address(QString CAddresses::*field) const;
    void SetAddress(QString CAddresses::*field, QString text);

public:
    // The fields in an order without padding: the pointers, the 32-bit values, the 16-bit ones,
    // then the texts.
    CToDoDoc* m_pDoc = nullptr;                  // the list that holds the item (not owned)
    CReminderWindow* m_pReminderWnd = nullptr;   // the open reminder window (not owned)
    CTimeStamp m_DueDate;                        // date value; 0 = no date
    CTimeInterval m_DueTime;                     // time of day
    CTimeStamp m_DoneDate;
    CTimeInterval m_Duration;
    CTimeStamp m_RemindDate;
    CTimeInterval m_RemindTime{-1};              // -1: never set
    CTimeStamp m_StartRecurringDate;
    CTimeStamp m_EndRecurringDate;
    CTimeStamp m_CreationDateTime;               // identity and chain key
    uint16_t m_wType = ITEM_TODO;
    uint16_t m_wOverdueDays = 0;                 // not stored
    int16_t m_fRemind = 0;
    int16_t m_fRemindByPage = 0;
    int16_t m_fRecurring = 0;
    uint16_t m_RecurringLayout = 0;
    uint16_t m_wChainID = 0;
    int16_t m_Status = 0;
    uint16_t m_wPriority = 0;
    QString m_szDescription;                     // an Application's command line
    QString m_szDetails;
    QStringList m_Keywords;

private:
    std::unique_ptr<CAddresses> m_pAddresses; // null while all three are empty

    // The due moment an hour from now, the priority and remind flag from the preferences.
    void SetNewItemDefaults();
    // Documents before 20009 kept one reminder lead (days or minutes by kind) instead of a moment.
    void ApplyOldReminder(int32_t lead);
};

// The caption of a reminder window for an item of `list`: string 35113 with the list's title.
QString ReminderWindowCaption(const CToDoDoc* list);
