#include "document/liststorage.h"

#include "app/savefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CFileError CFileError::FromErrno(int error) {
    CFileError e;
    e.description = QString::fromLocal8Bit(std::strerror(error));
    switch (error) {
    case ENOENT:
        e.cause = fileNotFound;
        break;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        e.cause = badPath;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        e.cause = accessDenied;
        break;
    case ENOSPC:
    case EDQUOT:
        e.cause = diskFull;
        break;
    default:
        e.cause = generic;
        break;
    }
    return e;
}

namespace {

// A lock file younger than this may still be getting its holder written.
constexpr time_t kUnreadableLockAgeSeconds = 5;

// A lock file whose holder cannot be read (empty, as a kill between creating it and writing the
// process id leaves it, or garbage) and that is older than a few seconds. A lock whose holder
// can be read is judged by QLockFile (stale when that process is gone).
bool IsUnreadableStaleLock(const QString& lockPath) {
    const int fd = ::open(QFile::encodeName(lockPath).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    char head[64] = {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t n = regular ? ::read(fd, head, sizeof head - 1) : -1;
    ::close(fd);
    if (!regular || n < 0)
        return false;
    const QByteArray firstLine = QByteArray(head, n).split('\n').first();
    bool number = false;
    const qint64 pid = firstLine.toLongLong(&number);
    if (number && pid > 0)
        return false;
    return std::time(nullptr) - st.st_mtime > kUnreadableLockAgeSeconds;
}

// Removes `lockPath` when its holder cannot be read and it is old; under the same guard file
// that QLockFile takes when it removes a stale lock, so that two takers never remove each
// other's fresh lock.
void RemoveUnreadableStaleLock(const QString& lockPath) {
    if (!IsUnreadableStaleLock(lockPath))
        return;
    const QString guardPath = lockPath + QStringLiteral(".rmlock");
    QLockFile guard(guardPath);
    guard.setStaleLockTime(0);
    if (guard.tryLock(0) && IsUnreadableStaleLock(lockPath))
        QFile::remove(lockPath);
}

// The guards of stale-lock removals above `lockPath` (QLockFile guards its own removal of a
// stale lock with one, and the removal of a stale guard with another): an old one without a
// readable holder was left by a kill, and would hold up every later take-over.
void RemoveOldUnreadableGuards(const QString& lockPath) {
    QString guardPath = lockPath + QStringLiteral(".rmlock");
    for (int depth = 0; depth < 8 && QFileInfo::exists(guardPath); ++depth) {
        if (IsUnreadableStaleLock(guardPath))
            QFile::remove(guardPath);
        guardPath += QStringLiteral(".rmlock");
    }
}

// Takes `lock` without waiting; a lock of a process that is gone, or an old lock without a
// readable holder, is taken over.
bool TryTakeLock(QLockFile& lock, const QString& lockPath) {
    lock.setStaleLockTime(0); // stale only when its process is gone
    RemoveOldUnreadableGuards(lockPath);
    RemoveUnreadableStaleLock(lockPath);
    return lock.tryLock(0);
}

// Why `lock` could not be taken. QLockFile names only a lock held by someone else and a folder
// we may not write in; when creating or writing the lock file failed for another reason (a full
// disk), an unnamed file written in the same folder gives the system's cause.
CFileError WhyNotLocked(const QLockFile& lock, const QString& lockPath) {
    switch (lock.error()) {
    case QLockFile::LockFailedError:
        return CFileError{CFileError::sharingViolation,
                          QStringLiteral("the list is open in another program")};
    case QLockFile::PermissionError:
        return CFileError{CFileError::accessDenied,
                          QStringLiteral("the lock file cannot be created in the folder")};
    default:
        break;
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(lockPath).absolutePath());
    int cause = 0;
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        cause = errno;
    } else {
        const QByteArray probe = QByteArray::number(qint64(::getpid())) + '\n';
        errno = 0;
        if (::write(fd, probe.constData(), size_t(probe.size())) != probe.size())
            cause = errno ? errno : ENOSPC;
        ::close(fd); // unnamed: nothing is left behind
    }
    // A file system without unnamed files tells nothing: the lock failed all the same.
    if (cause != 0 && cause != EOPNOTSUPP && cause != EISDIR && cause != EINVAL)
        return CFileError::FromErrno(cause);
    return CFileError{CFileError::generic, QStringLiteral("the lock file cannot be written")};
}

// What a killed writer of `path` may have left: its temporary files, and the guard file of a
// stale-lock removal. Only called while the list's lock is ours.
void RemoveStaleLeftovers(const QString& path) {
    RemoveStaleTemporaries(path);
    // The guards of stale-lock removals (QLockFile guards its own removals the same way, so a
    // kill can leave guards of guards): none is needed while we hold the list's lock.
    const QFileInfo lock(CListStorage::LockPathFor(path));
    const QString prefix = lock.fileName() + QStringLiteral(".rmlock");
    const QStringList names = lock.dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || name.mid(lock.fileName().size()).remove(QStringLiteral(".rmlock")).size() != 0)
            continue;
        const QString guardPath = lock.dir().filePath(name);
        if (IsUnreadableStaleLock(guardPath)) {
            QFile::remove(guardPath);
            continue;
        }
        QLockFile guard(guardPath);
        guard.setStaleLockTime(0);
        if (guard.tryLock(0))
            guard.unlock(); // its holder is gone: this removes it
    }
}

// Writable by us, and not write-protected (also when we run with the rights to ignore that).
bool IsWritableFile(const QByteArray& name) {
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return false;
    return ::access(name.constData(), W_OK) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

} // namespace

bool ReplaceWholeFile(const QString& path, const QByteArray& bytes, CFileError& error) {
    const QByteArray name = QFile::encodeName(path);
    if (::access(name.constData(), F_OK) == 0 && !IsWritableFile(name)) {
        error = CFileError::FromErrno(EACCES);
        return false;
    }
    QString message;
    errno = 0;
    if (!WriteFileAtomically(path, bytes, &message)) {
        const int saved = errno;
        error = CFileError::FromErrno(saved ? saved : EIO);
        error.description = message;
        return false;
    }
    return true;
}

CListStorage::CListStorage() = default;

CListStorage::~CListStorage() { Release(); }

QString CListStorage::LockPathFor(const QString& path) {
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

bool CListStorage::IsHeldByAnyone(const QString& path) {
    const QString lockPath = LockPathFor(path);
    if (!QFileInfo::exists(lockPath))
        return false;
    QLockFile probe(lockPath);
    if (!TryTakeLock(probe, lockPath))
        return true;
    probe.unlock();
    return false;
}

bool CListStorage::TakeLock(const QString& path, std::unique_ptr<QLockFile>& lock,
                            CFileError& error) const {
    if (IsHeldFor(path))
        return true; // already ours
    const QString lockPath = LockPathFor(path);
    auto candidate = std::make_unique<QLockFile>(lockPath);
    if (!TryTakeLock(*candidate, lockPath)) {
        error = WhyNotLocked(*candidate, lockPath);
        return false;
    }
    RemoveStaleLeftovers(path);
    lock = std::move(candidate);
    return true;
}

QByteArray ListFileSignature() {
    return QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

bool ReadWholeFile(const QString& path, QByteArray& bytes, CFileError& error, qint64 maxSize,
                   const QByteArray& requiredStart) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = CFileError::FromErrno(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = CFileError{CFileError::generic, QStringLiteral("not a regular file")};
        return false;
    }
    if (st.st_size > maxSize) {
        ::close(fd);
        error = CFileError{CFileError::generic,
                           QStringLiteral("%1 bytes, more than the %2 such a file can hold")
                               .arg(qint64(st.st_size))
                               .arg(maxSize)};
        return false;
    }
    if (!requiredStart.isEmpty() && st.st_size >= requiredStart.size()) {
        QByteArray head(requiredStart.size(), '\0');
        const ssize_t n = ::pread(fd, head.data(), size_t(head.size()), 0);
        if (n == head.size() && head != requiredStart) {
            ::close(fd);
            bytes = head;
            return true;
        }
    }
    // Straight into a buffer of the file's size; a file that grows while it is read goes on in
    // chunks, never beyond the limit.
    bytes = QByteArray(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    char chunk[65536];
    for (;;) {
        const bool inBuffer = filled < bytes.size();
        const ssize_t n = inBuffer ? ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled))
                                   : ::read(fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0) {
            error = CFileError::FromErrno(errno);
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        if (filled + n > maxSize) {
            ::close(fd);
            bytes.clear();
            error = CFileError{CFileError::generic, QStringLiteral("the file grew beyond its limit")};
            return false;
        }
        if (!inBuffer)
            bytes.append(chunk, n);
        filled += n;
    }
    bytes.truncate(filled); // a file that shrank while it was read
    ::close(fd);
    return true;
}

bool CListStorage::Open(const QString& path, QByteArray& bytes, CFileError& error) {
    // The lock first, then the read: what a writer reads is what the last writer left.
    std::unique_ptr<QLockFile> lock;
    CFileError lockError;
    if (!IsHeldFor(path)) {
        Release();
        const bool writable = IsWritableFile(QFile::encodeName(path)) &&
                              QFileInfo(QFileInfo(path).absolutePath()).isWritable();
        if (!writable)
            lockError = CFileError{CFileError::accessDenied,
                                   QStringLiteral("the file or its folder is write-protected")};
        else
            TakeLock(path, lock, lockError);
    }
    if (!ReadWholeFile(path, bytes, error, kMaxListFileSize, ListFileSignature())) {
        Release();
        return false;
    }
    if (lock)
        m_lock = std::move(lock);
    m_path = path;
    m_readOnly = !m_lock;
    m_lockError = m_readOnly ? lockError : CFileError();
    return true;
}

bool CListStorage::Claim(const QString& path) {
    if (IsHeldFor(path))
        return true;
    std::unique_ptr<QLockFile> lock;
    CFileError lockError;
    if (!TakeLock(path, lock, lockError)) {
        m_lockError = lockError;
        return false;
    }
    Release();
    m_lock = std::move(lock);
    m_path = path;
    m_readOnly = false;
    return true;
}

bool CListStorage::IsHeldFor(const QString& path) const {
    return m_lock && QFileInfo(path).absoluteFilePath() == QFileInfo(m_path).absoluteFilePath();
}

void CListStorage::Release() {
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_readOnly = true;
    m_path.clear();
    m_lockError = CFileError();
}

bool CListStorage::Write(const QString& path, const QByteArray& bytes, CFileError& error) {
    std::unique_ptr<QLockFile> lock;
    if (!TakeLock(path, lock, error))
        return false;
    if (!ReplaceWholeFile(path, bytes, error))
        return false;
    if (lock) { // a new path: its lock replaces the old one
        if (m_lock)
            m_lock->unlock();
        m_lock = std::move(lock);
    }
    m_path = path;
    m_readOnly = false;
    m_lockError = CFileError();
    return true;
}
