/*
 * Collects items whose time passed unseen and reports them as one set. A scoped watch raises the
 * depth of the application's collector, NoteSilentlyDone adds items while that depth is above
 * zero, and the destructor of the outermost watch takes the set, logs it and passes it to the user
 * interface. Each Begin needs exactly one End, which the watch class provides.
 */
#include "schedule/misseditems.h"

#include "app/diagnosticlog.h"
#include "app/todoapp.h"
#include "app/userinterface.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "resources/stringtable.h"

namespace {

constexpr unsigned IDS_MISSED_ITEMS = 35710; // "%1 items passed while Kalvory was not running"
constexpr unsigned IDS_MISSED_ITEM = 35711;  // "1 item passed while Kalvory was not running"

} // namespace

std::vector<CMissedItem> CMissedItems::End() {
    // An End without a Begin stops at the first test, so the depth cannot fall below zero. With
    // two watches open, the inner End lowers it from 2 to 1 and leaves the items for the outer
    // one.
    if (m_depth == 0 || --m_depth > 0)
        return {};
    return std::exchange(m_items, {});
}

void CMissedItems::NoteSilentlyDone(const CToDoItem& item, const CToDoDoc& list) {
    if (!IsWatching() || list.IsReadOnly())
        return;
    if (item.m_wType == ITEM_APPOINTMENT) {
        // Only a reminder that was still to show was missed; one that stands open was seen.
        int since = 0;
        if (!item.MinutesSinceReminder(since) || item.m_pReminderWnd)
            return;
    } else if (item.m_wType != ITEM_APPLICATION) {
        return;
    }
    m_items.push_back(CMissedItem{long(item.m_CreationDateTime.GetTime()), item.m_wType,
                                  item.m_szDescription, list.GetTitle(), item.GetDueMoment()});
}

CMissedItemsWatch::CMissedItemsWatch() {
    if (CToDoApp* app = CToDoApp::Instance()) {
        app->MissedItems().Begin();
        m_active = true;
    }
}

CMissedItemsWatch::~CMissedItemsWatch() {
    CToDoApp* app = CToDoApp::Instance();
    // m_active is set only after Begin was called, so a watch built without an application never
    // ends somebody else's.
    if (!m_active || !app)
        return;
    const std::vector<CMissedItem> items = app->MissedItems().End();
    if (items.empty())
        return;
    WriteLog("%s\n", LogText(MissedItemsText(items.size())).constData());
    for (const CMissedItem& item : items)
        WriteLog("Missed - %s - %s - (%ld) %s\n", LogText(item.list).constData(),
                 LogText(MissedItemTime(item)).constData(), item.identity,
                 LogText(item.description).constData());
    app->UserInterface().ShowMissedItems(items);
}

QString MissedItemsText(size_t count) {
    if (count == 1)
        return LoadString(IDS_MISSED_ITEM);
    return LoadString(IDS_MISSED_ITEMS).arg(count);
}

QString MissedItemTime(const CMissedItem& item) {
    const CIntlSettings& intl = TheApp().Intl();
    return intl.FormatShortDate(item.due) + u' ' + intl.FormatTime(TimeOfDay(item.due), false);
}
