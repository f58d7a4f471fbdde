// Writes a generated list of COUNT items (the benchmarks' mix, around 18 December 2026) to
// OUT.td2, for the whole-process measurements of bench/whole_process.sh.
#include "benchsupport.h"

#include "document/tododoc.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fputs("usage: kalvory_genlist COUNT OUT.td2 [SEED]\n", stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int count = std::atoi(argv[1]);
    const unsigned seed = argc == 4 ? unsigned(std::strtoul(argv[3], nullptr, 10)) : 1u;
    return MakeList(count, seed)->OnSaveDocument(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
