/*
 * Logs one line per distinct moment name; a moment passed while the category is off is not
 * remembered and can still be logged later.
 */
#include "app/startuptrace.h"

#include <QByteArray>
#include <QList>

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
    const auto ms = [](const timespec& t) {
        // For example, 12 s and 345678000 ns give 12000 + 345.678, printed as "12345.678".
        return QByteArray::number(double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6, 'f', 3);
    };
    timespec now{}, cpu{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    qCDebug(lcStartup, "%s %s cpu %s", moment, ms(now).constData(), ms(cpu).constData());
}
