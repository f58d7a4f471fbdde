#include "fuzztempfile.h"

#include <QByteArray>
#include <QFile>

#include <cstdlib>

namespace {

const QByteArray& FuzzFolder() {
    static const QByteArray folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        QByteArray pattern = QByteArray(tmp && *tmp ? tmp : "/tmp") + "/kalvory-fuzz.XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return folder;
}

} // namespace

CFuzzTempFile::CFuzzTempFile(const char* name)
    : m_path(QString::fromLocal8Bit(FuzzFolder() + '/' + name)) {}

void CFuzzTempFile::Write(const QByteArray& bytes) const {
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}
