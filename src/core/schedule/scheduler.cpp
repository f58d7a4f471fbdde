#include "schedule/scheduler.h"

#include "app/diagnosticlog.h"
#include "app/todoapp.h"
#include "app/userinterface.h"
#include "document/listview.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "notify/pagecaller.h"
#include "notify/pagequeue.h"
#include "resources/stringtable.h"
#include "schedule/escalation.h"
#include "schedule/programlauncher.h"

#include <memory>

namespace {

constexpr unsigned IDS_EXECUTED = 35109;     // "Successfully executed at %1\r\n"
constexpr unsigned IDS_EXEC_FAILURE = 35110; // "WinExec failure: %1 at %2\r\n"

constexpr CTimeInterval kHalfDay(43200);

long Identity(const CToDoItem& item) {
    return long(item.m_CreationDateTime.GetTime());
}

// A shown reminder is paged when the pager is on, the item asks for it and no call runs.
void PageIfWanted(const CToDoItem& item, bool shown) {
    CToDoApp& app = TheApp();
    if (shown && app.Preferences().Enabled == 1 && item.m_fRemindByPage && !app.m_bPaging)
        QueuePage(item);
}

// The reminder window, and the page after it; only the program that holds the list for writing
// reminds, so that a second, read-only copy of the list does not remind a second time.
void RemindIfWriter(CToDoDoc& list, CToDoItem& item) {
    if (!list.IsReadOnly())
        PageIfWanted(item, item.PopupReminder(&list));
}

// Every scheduled transition to Done: the reminder goes off and its window closes.
void FinishItem(CToDoDoc& list, CToDoItem& item) {
    item.MarkDone();
    list.SetModifiedFlag();
    item.AcknowledgeReminder(false);
    item.SetReminder(0, 0);
}

// Only the program that holds the list for writing launches; a read-only copy shows the item
// as it stands (upcoming).
void LaunchApplication(CToDoDoc& list, CToDoItem& item, CTimeInterval now) {
    if (list.IsReadOnly())
        return;
    WriteItemLog("NewMinute - Executing App", Identity(item), item.m_szDescription);
    FinishItem(list, item);
    CToDoApp& app = TheApp();
    app.UserInterface().Beep();
    const int result = ProgramLauncher().Launch(item.m_szDescription);
    const QString time = app.Intl().FormatTime(now, true);
    if (result > 32)
        item.m_szDetails += LoadString(IDS_EXECUTED).arg(time);
    else
        item.m_szDetails += LoadString(IDS_EXEC_FAILURE).arg(QString::number(result), time);
}

void MinuteOfTimedItem(CToDoDoc& list, CToDoItem& item, CTimeStamp today, CTimeInterval now,
                       bool& changed) {
    const CTimeInterval untilDue = (item.GetNoonDate() - today) + (item.m_DueTime - now);
    const int32_t days = untilDue.GetDays();
    if (days > 1)
        item.m_Status = static_cast<int16_t>(item.m_Status &
                                             ~STATUS_DONE); // moved into the future: active again
    if (item.IsDone() || item.IsDeleted() || days > 1)
        return;
    if (days < -1) {
        WriteItemLog("NewMinute - MarkDone", Identity(item), item.m_szDescription);
        TheApp().MissedItems().NoteSilentlyDone(item, list);
        FinishItem(list, item);
        return;
    }
    const int32_t minutes = untilDue.GetTotalMinutes();
    const int32_t duration = item.m_Duration.GetTotalMinutes();
    // An Application runs when its due moment itself is reached (to the second, not the
    // truncated minute), whether or not a reminder announced it.
    const bool launchDue = item.m_wType == ITEM_APPLICATION && untilDue.GetTotalSeconds() <= 0;
    int since = -1;
    const bool hasReminder = item.MinutesSinceReminder(since);
    const bool reminderReached = since >= 0;
    if (!reminderReached && !launchDue)
        return;
    if (duration != 0 && minutes + duration <= 0) {
        WriteItemLog("NewMinute - MarkDone", Identity(item), item.m_szDescription);
        TheApp().MissedItems().NoteSilentlyDone(item, list);
        FinishItem(list, item);
        return;
    }
    if (!item.IsUpcoming())
        WriteItemLog("NewMinute - MarkUpcoming", Identity(item), item.m_szDescription);
    item.SetUpcoming();
    TheApp().m_bItemsPending = true;
    changed = true;
    if (hasReminder && reminderReached)
        RemindIfWriter(list, item);
    if (launchDue)
        LaunchApplication(list, item, now);
}

// Every undated ToDo Item that is not on today moves to today, as a copy in its new place, and
// the last copy becomes the current item. The items are taken out in one pass and the copies
// merged in at once; an addition with the make-current option would run the day processing
// anew for every item, one inside the other. The steps after the carry give the list the day
// states that those runs would leave.
void CarryUndatedItems(CToDoDoc& list, CTimeStamp today) {
    std::vector<std::unique_ptr<CToDoItem>> originals =
        list.TakeItemsIf([today](const CToDoItem& item) {
            return item.m_wType == ITEM_TODO && !item.IsDone() && !item.IsDeleted() &&
                   item.IsUndated() && !item.IsPendingOn(today);
        });
    if (originals.empty())
        return;
    std::vector<std::unique_ptr<CToDoItem>> copies;
    copies.reserve(originals.size());
    for (auto& original : originals) {
        copies.push_back(std::make_unique<CToDoItem>(*original));
        copies.back()->m_DueDate = list.GetCurrentDay();
        original.reset();
    }
    CToDoItem* last = copies.back().get();
    list.AddItems(std::move(copies));
    list.SetCurrentItem(last);
    list.SetModifiedFlag();
}

void DayStates(CToDoDoc& list, CTimeStamp today) {
    const int32_t todayKey = LocalDayKey(today);
    for (int i = 0; i < list.GetCount(); ++i) {
        CToDoItem& item = *list.GetItem(i);
        if (item.IsDone() || item.IsDeleted())
            continue;
        const CTimeStamp due = item.GetNoonDate();
        const CTimeStamp reminderDay = item.GetReminderDay();
        unsigned lead = 0;
        const int remind = item.GetReminder(lead);
        bool reminderDue = false;
        switch (item.m_wType) {
        case ITEM_TODO:
            if (!item.IsUndated() && LocalDayKey(due) < todayKey) {
                WriteItemLog("NewDay - MarkOverdue", Identity(item), item.m_szDescription);
                item.SetOverdue();
                item.m_wOverdueDays = static_cast<uint16_t>(((today + kHalfDay) - due).GetDays());
                list.SetModifiedFlag();
            }
            reminderDue = todayKey >= LocalDayKey(reminderDay);
            break;
        case ITEM_REMINDER:
            if (LocalDayKey(due) < todayKey) {
                WriteItemLog("NewDay - MarkDone", Identity(item), item.m_szDescription);
                FinishItem(list, item);
            } else {
                reminderDue = todayKey >= LocalDayKey(reminderDay);
            }
            break;
        default: // the minute processing handles the timed kinds
            break;
        }
        if (!reminderDue)
            continue;
        WriteItemLog("NewDay - Due", Identity(item), item.m_szDescription);
        if (remind)
            RemindIfWriter(list, item);
    }
}

} // namespace

void ProcessTick(unsigned hint, CToDoDoc* list) {
    CToDoApp* app = CToDoApp::Instance();
    if (!app)
        return;
    const bool outerTick = app->m_bInTick;
    app->m_bInTick = true;
    app->m_bItemsPending = false;
    const std::vector<CToDoDoc*>& lists = app->OpenLists();
    for (size_t i = 0; i < lists.size(); ++i) {
        CToDoDoc& doc = *lists[i];
        if (hint == ID_TICK_NEWDAY && (!list || list == &doc))
            NewDay(doc);
        NewMinute(doc);
        EscalateReminders(doc);
    }
    if (!app->m_PageQueue.isEmpty() && !app->m_bPaging && app->m_pPageCaller)
        app->m_pPageCaller->StartCall();
    app->UserInterface().UpdateTrayState(app->m_bItemsPending);
    app->m_bInTick = outerTick;
}

void NewMinute(CToDoDoc& list) {
    if (list.GetCount() == 0 || !CToDoApp::Instance())
        return;
    CToDoApp& app = TheApp();
    const CTimeStamp today = Today();
    const CTimeInterval now = NowTimeOfDay();
    bool changed = false;
    for (int i = 0; i < list.GetCount(); ++i) {
        CToDoItem& item = *list.GetItem(i);
        if (item.m_wType == ITEM_APPOINTMENT || item.m_wType == ITEM_APPLICATION)
            MinuteOfTimedItem(list, item, today, now, changed);
        else if (!item.IsDone() && !item.IsDeleted() && item.IsPendingOn(today))
            app.m_bItemsPending = true;
    }
    if (list.IsModified() || changed)
        list.RefreshView();
    if (list.IsModified() && list.GetView())
        list.GetView()->PostSave();
}

void NewDay(CToDoDoc& list) {
    if (list.GetCount() == 0 || !CToDoApp::Instance())
        return;
    const CTimeStamp today = Today();
    list.SetCurrentDay(today);
    list.DefaultFilter().Reset();
    if (list.UserFilter().m_fDefaultRange)
        list.UserFilter().SetDefaultRange();
    list.SetPathName(QString(), false);
    CarryUndatedItems(list, today);
    DayStates(list, today);
    list.RefreshView();
    if (list.GetView())
        list.GetView()->PostExpandAll();
}
