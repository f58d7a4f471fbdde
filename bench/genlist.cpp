// Writes a generated list of COUNT items (the benchmarks' mix, around 18 December 2026) to
// OUT.td2, or the peers' iCalendar data set to OUT.ics, for the whole-process measurements of
// bench/whole_process.sh. DAY (YYYY-MM-DD) puts the year of items around another day, e.g.
// today's for the desktop program's start-up, whose marks depend on the real clock.
#include "benchsupport.h"

#include "document/tododoc.h"
#include "model/clock.h"
#include "model/timestamp.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--peers-ics") == 0) {
        QFile out(QString::fromLocal8Bit(argv[2]));
        const QByteArray text = PeersCalendar();
        return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() ? 0 : 1;
    }
    if (argc < 3 || argc > 5) {
        std::fputs("usage: kalvory_genlist COUNT OUT.td2 [SEED [DAY]]\n"
                   "       kalvory_genlist --peers-ics OUT.ics\n",
                   stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int count = std::atoi(argv[1]);
    const unsigned seed = argc >= 4 ? unsigned(std::strtoul(argv[3], nullptr, 10)) : 1u;
    if (argc == 5) {
        const QDate day = QDate::fromString(QString::fromLocal8Bit(argv[4]), Qt::ISODate);
        if (!day.isValid()) {
            std::fputs("kalvory_genlist: DAY must be YYYY-MM-DD\n", stderr);
            return 2;
        }
        EnsureBenchApp();
        CClock::SetFixed(CTimeStamp(day.year(), day.month(), day.day(), 10, 0, 0).GetTime());
    }
    return MakeList(count, seed)->OnSaveDocument(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
