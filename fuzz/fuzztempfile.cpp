/*
 * Gives path-based readers a real file to open, in one folder shared by the whole process. The
 * folder is created on first use and removed by a static destructor at normal exit.
 */
#include "fuzztempfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

// The folder, removed with everything in it when the process ends.
struct CFuzzFolder {
    CFuzzFolder() {
        const char* tmp = std::getenv("TMPDIR");
        QByteArray pattern = QByteArray(tmp && *tmp ? tmp : "/tmp") + "/kalvory-fuzz.XXXXXX";
        // mkdtemp replaces the X characters in place, so `pattern` holds the real path afterwards.
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~CFuzzFolder() { QDir(QString::fromLocal8Bit(path)).removeRecursively(); }
    QByteArray path;
};

const QByteArray& FuzzFolder() {
    static const CFuzzFolder folder;
    return folder.path;
}

} // namespace

CFuzzTempFile::CFuzzTempFile(const char* name)
    : m_path(QString::fromLocal8Bit(FuzzFolder() + '/' + name)) {}

void CFuzzTempFile::Write(const QByteArray& bytes) const {
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}
