/*
 * Replaces a file as a whole: the data goes into a hidden temporary beside the target, is flushed,
 * and is then renamed over it, so readers find either the old contents or the new. A crash in
 * between can leave a temporary behind; RemoveStaleTemporaries finds such leftovers by the name
 * pattern that the write uses. FileStamp condenses a file's identity, size and times into bytes
 * that can be compared to notice a change.
 */
#include "app/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kTemporaryInfix = QStringLiteral(".tmp-");
// Must equal the number of X in the mkostemp template below, or leftovers are no longer
// recognised.
constexpr int kRandomLength = 6;

// For "list.txt" this gives ".list.txt.tmp-", and a finished name looks like
// ".list.txt.tmp-aB3x9Z".
QString TemporaryPrefix(const QString& targetName) {
    return u'.' + targetName + kTemporaryInfix;
}

// The file that a write of `path` replaces: the target of a link, else `path` itself.
QString FinalPath(const QString& path) {
    const QFileInfo info(path);
    // Renaming over a link would put a regular file in the link's place and leave its target
    // unchanged.
    if (!info.isSymLink())
        return path;
    const QString target = info.symLinkTarget();
    return target.isEmpty() ? path : target;
}

// `cause` comes by value because clean-up and building the text may change errno; it is put back
// last, for callers that pass no `error`.
bool Fail(QString* error, int cause, const QString& what) {
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(cause));
    errno = cause;
    return false;
}

// One write may take just part of the data, so the loop goes on from where it stopped; empty data
// succeeds at once.
bool WriteAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Flushes the folder's entries, so that a rename done in it is on disk.
bool SyncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL; // some file systems cannot sync folders
    ::close(fd);
    return ok;
}

} // namespace

bool IsTemporaryNameFor(const QString& name, const QString& targetName) {
    const QString prefix = TemporaryPrefix(targetName);
    if (name.size() != prefix.size() + kRandomLength || !name.startsWith(prefix))
        return false;
    // isLetterOrNumber also accepts letters beyond ASCII, which mkostemp does not produce, hence
    // the second test.
    for (qsizetype i = prefix.size(); i < name.size(); ++i)
        if (!name.at(i).isLetterOrNumber() || name.at(i).unicode() > 0x7F)
            return false;
    return true;
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error,
                         unsigned newFileMode) {
    const QFileInfo target(FinalPath(path));
    const QString folder = target.absolutePath();
    const QByteArray finalName = QFile::encodeName(target.absoluteFilePath());

    struct stat old {};
    const bool exists = ::stat(finalName.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return Fail(error, EISDIR, QStringLiteral("not a regular file"));

    // The temporary shares the target's folder because rename cannot cross file systems.
    QByteArray tempName =
        QFile::encodeName(folder + u'/' + TemporaryPrefix(target.fileName())) + "XXXXXX";
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail(error, errno, QStringLiteral("cannot create a temporary file"));
    // mkostemp creates the file with mode 0600, so the permissions are set explicitly: those of
    // the file being replaced, or `newFileMode` less the umask, where 0666 under 022 gives 0644.
    const mode_t mode = exists ? (old.st_mode & 07777) : [newFileMode] {
        // The umask can be read only by setting it, so the next call puts it back.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(newFileMode & ~mask);
    }();
    auto discard = [&](int cause, const QString& what) {
        ::close(fd);
        ::unlink(tempName.constData());
        return Fail(error, cause, what);
    };
    if (::fchmod(fd, mode) != 0)
        return discard(errno, QStringLiteral("cannot set the permissions"));
    if (!WriteAll(fd, data))
        return discard(errno ? errno : EIO, QStringLiteral("cannot write"));
    // Flushed before the rename, or a power loss could leave the final name on incomplete data.
    if (::fsync(fd) != 0)
        return discard(errno, QStringLiteral("cannot flush"));
    // The descriptor is gone even when close fails on Linux, so `discard`, which would close it
    // again, is not used from here on.
    if (::close(fd) != 0) {
        const int cause = errno;
        ::unlink(tempName.constData());
        return Fail(error, cause, QStringLiteral("cannot write"));
    }
    if (::rename(tempName.constData(), finalName.constData()) != 0) {
        const int cause = errno;
        ::unlink(tempName.constData());
        return Fail(error, cause, QStringLiteral("cannot replace the file"));
    }
    // The new contents are already in place here: false then means that the rename may not outlast
    // a power loss, not that the old file remains.
    if (!SyncFolder(folder))
        return Fail(error, errno, QStringLiteral("cannot flush the folder"));
    return true;
}

// Call this while no write of the same path is under way, since its temporary would match too.
int RemoveStaleTemporaries(const QString& path) {
    const QFileInfo target(FinalPath(path));
    const QDir folder(target.absolutePath());
    int removed = 0;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!IsTemporaryNameFor(name, target.fileName()))
            continue;
        const QByteArray full = QFile::encodeName(folder.filePath(name));
        struct stat st {};
        // lstat does not follow links, so just regular files owned by the effective user are
        // removed.
        if (::lstat(full.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::unlink(full.constData()) == 0)
            ++removed;
    }
    return removed;
}

// Empty when the file cannot be examined. Replacing a file by rename changes its inode, so the
// stamp differs even at equal size and modification time.
QByteArray FileStamp(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArray();
    QByteArray stamp;
    for (const long long v : {(long long)st.st_dev, (long long)st.st_ino, (long long)st.st_size,
                              (long long)st.st_mtim.tv_sec, (long long)st.st_mtim.tv_nsec,
                              (long long)st.st_ctim.tv_sec, (long long)st.st_ctim.tv_nsec})
        stamp += QByteArray::number(v) + ',';
    return stamp;
}
