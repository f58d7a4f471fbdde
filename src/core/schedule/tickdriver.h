#pragma once

#include <QSet>
#include <QString>

#include <cstdint>

#include <optional>

// The logic of the main window's one-second timer: it notes the day of the month and the minute
// of each tick and runs the tick processing when either changes. The main window owns one and
// feeds it every timer message.
class CTickDriver {
public:
    static constexpr int kTimerId = 1;

    // One timer message. Ignored (nothing) for another timer, while the program is busy (wait
    // cursor) or while a tick runs. Otherwise answers the time of day with seconds, for the
    // status bar's clock pane. The first tick only notes the day and minute. A new day of the
    // month runs the day processing for every list; otherwise a new minute runs the minute
    // processing. A date that moved by whole months keeps its day of the month and is seen only
    // as a new minute. A clock that moved on by a minute or more since the last tick (the
    // machine slept, or the clock was set) runs the minute processing at once, even where the
    // minute shows the same number. A day that this driver has already processed (the clock was
    // set back) is seen only as a new minute. What the processing after such a jump marks done
    // without a word is collected and shown once (CMissedItemsWatch).
    std::optional<QString> OnTimer(int timerId);

    static constexpr int64_t kJumpSeconds = 60;

private:
    int m_nLastDay = -1;
    int m_nLastMinute = -1;
    int64_t m_lastTime = 0;
    QSet<int> m_processedDays; // year * 10000 + month * 100 + day
};
