/*
 * Takes out Done items whose due day lies before a cutoff day counted back from today. Counting
 * and removing share one test, so both judge an item alike for a given age. An automatic purge
 * counts once before the dialog, to stay silent when nothing is old enough, and every purge counts
 * again with the age the dialog leaves.
 */
#include "schedule/purge.h"

#include "app/todoapp.h"
#include "app/userinterface.h"
#include "document/listview.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "resources/stringtable.h"

namespace {

constexpr unsigned IDS_PURGE_WAIT = 62219; // "Auto-Purge in process. Please wait..."

int32_t CutoffKey(int days) {
    return LocalDayKey(Today() - CTimeInterval(days, 0, 0, 0));
}

// The comparison is strict: an item due on the cutoff day itself stays.
bool IsPurgeable(const CToDoItem& item, int32_t cutoffKey) {
    return item.IsDone() && LocalDayKey(item.GetNoonDate()) < cutoffKey;
}

} // namespace

int CountOlder(const CToDoDoc& list, int days) {
    const int32_t cutoff = CutoffKey(days);
    int count = 0;
    for (int i = 0; i < list.GetCount(); ++i)
        count += IsPurgeable(*list.GetItem(i), cutoff) ? 1 : 0;
    return count;
}

void Purge(CToDoDoc& list, bool automatic) {
    CToDoApp* app = CToDoApp::Instance();
    if (!app || (automatic && app->Preferences().AutoPurgeFlag == 0))
        return;
    int age = app->Preferences().AutoPurgeDays;
    if (automatic && CountOlder(list, age) == 0)
        return;
    CUserInterface& ui = app->UserInterface();
    if (!ui.RunPurgeDialog(list, age) || CountOlder(list, age) == 0)
        return;

    const int32_t cutoff = CutoffKey(age);
    CWaitWindow wait(LoadString(IDS_PURGE_WAIT), 0);
    if (!list.TakeItemsIf([cutoff](const CToDoItem& item) { return IsPurgeable(item, cutoff); })
             .empty())
        list.SetModifiedFlag();
    // Save is posted even when the list came back empty-handed.
    if (list.GetView())
        list.GetView()->PostSave();
    wait.Close();
    list.RefreshView();
}
