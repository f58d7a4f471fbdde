// The keyword file (keywords.lst) as anyone may have edited it. What is read holds no empty
// keyword and no line break, and saving it and reading it again gives the same list.
#include "app/keywordfile.h"
#include "fuzzsupport.h"
#include "fuzztempfile.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureFuzzApp();
    static const CFuzzTempFile file("keywords.lst");
    file.Write(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    QStringList keywords;
    LoadKeywords(file.Path(), keywords);
    for (const QString& keyword : keywords)
        if (keyword.isEmpty() || keyword.contains(u'\n'))
            std::abort();
    if (!SaveKeywords(file.Path(), keywords))
        std::abort();
    QStringList again;
    LoadKeywords(file.Path(), again);
    if (again != keywords)
        std::abort();
    return 0;
}
