#include "app/startuptrace.h"

#include <QByteArray>
#include <QList>

#include <cstring>
#include <ctime>

Q_LOGGING_CATEGORY(lcStartup, "kalvory.startup", QtWarningMsg)

void StartupTrace::Mark(const char* moment) {
    if (!lcStartup().isDebugEnabled())
        return;
    static QList<QByteArray> marked;
    const QByteArray name(moment);
    if (marked.contains(name))
        return;
    marked.append(name);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    qCDebug(lcStartup, "%s %lld.%03ld", moment,
            static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000,
            (now.tv_nsec / 1000) % 1000);
}
