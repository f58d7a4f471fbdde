/*
 * Turns one-second timer messages into tick processing when the day or minute changes or the clock
 * leaps ahead, and answers the clock text. The last seen day, minute and time are updated before
 * ProcessTick runs, so the next message compares against this one.
 */
#include "schedule/tickdriver.h"

#include "app/todoapp.h"
#include "model/timestamp.h"
#include "schedule/misseditems.h"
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
    const bool jumped = !first && now.GetTime() - m_lastTime >= kJumpSeconds;
    m_lastTime = now.GetTime();
    // What a tick after the machine slept or the clock jumped passes over was missed.
    std::optional<CMissedItemsWatch> watch;
    // The watch has to outlive the ProcessTick calls below; its destructor reports on return.
    if (jumped)
        watch.emplace();
    const int day = local.year * 10000 + local.month * 100 + local.day;
    if (local.day != m_nLastDay) {
        m_nLastDay = local.day;
        m_nLastMinute = local.minute;
        // Asked before the insert, which also records the first tick's day although no processing
        // runs for it.
        const bool processed = m_processedDays.contains(day);
        m_processedDays.insert(day);
        if (!first)
            ProcessTick(processed ? ID_TICK_NEWMINUTE : ID_TICK_NEWDAY, nullptr);
    } else if (local.minute != m_nLastMinute || jumped) {
        m_nLastMinute = local.minute;
        if (!first)
            ProcessTick(ID_TICK_NEWMINUTE, nullptr);
    }
    return clock;
}
