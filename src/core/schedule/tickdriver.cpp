#include "schedule/tickdriver.h"

#include "app/todoapp.h"
#include "model/timestamp.h"
#include "schedule/scheduler.h"

std::optional<QString> CTickDriver::OnTimer(int timerId) {
    CToDoApp* app = CToDoApp::Instance();
    if (timerId != kTimerId || !app || app->m_bInTick || app->UserInterface().IsBusy())
        return std::nullopt;

    const CTimeStamp now = CTimeStamp::Now();
    const QString clock = app->Intl().FormatTime(TimeOfDay(now), true);
    CTimeStamp::Local local{};
    if (!now.GetLocal(local))
        return clock;
    const bool first = m_nLastDay == -1 || m_nLastMinute == -1;
    if (local.day != m_nLastDay) {
        m_nLastDay = local.day;
        m_nLastMinute = local.minute;
        if (!first)
            ProcessTick(ID_TICK_NEWDAY, nullptr);
    } else if (local.minute != m_nLastMinute) {
        m_nLastMinute = local.minute;
        if (!first)
            ProcessTick(ID_TICK_NEWMINUTE, nullptr);
    }
    return clock;
}
