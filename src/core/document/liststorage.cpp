#include "document/liststorage.h"

#include "app/savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <cstring>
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

bool CListStorage::TakeLock(const QString& path, std::unique_ptr<QLockFile>& lock) const {
    if (m_lock && QFileInfo(path).absoluteFilePath() == QFileInfo(m_path).absoluteFilePath()) {
        return true; // already ours
    }
    auto candidate = std::make_unique<QLockFile>(LockPathFor(path));
    candidate->setStaleLockTime(0); // stale only when its process is gone
    if (!candidate->tryLock(0))
        return false;
    lock = std::move(candidate);
    return true;
}

bool ReadWholeFile(const QString& path, QByteArray& bytes, CFileError& error) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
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
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = CFileError{CFileError::generic, file.errorString()};
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = CFileError{CFileError::generic, file.errorString()};
        return false;
    }
    return true;
}

bool CListStorage::Open(const QString& path, QByteArray& bytes, CFileError& error) {
    Release();
    if (!ReadWholeFile(path, bytes, error))
        return false;
    const QByteArray name = QFile::encodeName(path);
    m_path = path;
    std::unique_ptr<QLockFile> lock;
    const bool writable = IsWritableFile(name) && QFileInfo(QFileInfo(path).absolutePath()).isWritable();
    m_readOnly = !(writable && TakeLock(path, lock));
    m_lock = std::move(lock);
    return true;
}

void CListStorage::Release() {
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_readOnly = true;
    m_path.clear();
}

bool CListStorage::Write(const QString& path, const QByteArray& bytes, CFileError& error) {
    std::unique_ptr<QLockFile> lock;
    if (!TakeLock(path, lock)) {
        error = CFileError{CFileError::sharingViolation, QStringLiteral("the list is open in another program")};
        return false;
    }
    if (!ReplaceWholeFile(path, bytes, error))
        return false;
    if (lock) { // a new path: its lock replaces the old one
        if (m_lock)
            m_lock->unlock();
        m_lock = std::move(lock);
    }
    m_path = path;
    m_readOnly = false;
    return true;
}
