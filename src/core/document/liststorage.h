#pragma once

#include "document/compoundfile.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QLockFile;

// Why a file could not be read or written.
struct CFileError {
    enum Cause { none, generic, fileNotFound, badPath, accessDenied, diskFull, sharingViolation, lockViolation };
    Cause cause = none;
    QString description; // the system's text, for the log

    static CFileError FromErrno(int error);
};

// The largest list file there can be: two streams of the container's largest size, with room
// for its allocation tables.
inline constexpr qint64 kMaxListFileSize = (qint64(1) << 31) + (qint64(1) << 25);

// Reads the whole regular file at `path` through one descriptor (what was checked is what is
// read). The file is opened without waiting (a FIFO never blocks) and checked before anything
// is read. Answers false with `error` for a missing or unreadable file, for anything but a
// regular file (a folder, a device, a FIFO) and for a file larger than `maxSize` bytes (nothing
// of it is read then).
// With `requiredStart`, a file that does not begin with those bytes is not read further: `bytes`
// gets its beginning only, for the reader to refuse (a huge file of another kind costs nothing).
bool ReadWholeFile(const QString& path, QByteArray& bytes, CFileError& error,
                   qint64 maxSize = kMaxListFileSize, const QByteArray& requiredStart = QByteArray());

// The signature every list file (a compound file) begins with.
QByteArray ListFileSignature();

// Replaces the whole content of the file at `path` (temporary file, flush, rename). A
// write-protected file is not replaced (a rename would ignore its protection). On failure the
// old file is intact and `error` says why.
bool ReplaceWholeFile(const QString& path, const QByteArray& bytes, CFileError& error);

// The file behind an open list. While a list is open for writing, the process holds an advisory
// lock beside the file, so that another process opening the same list opens it read-only; a
// lock left by a process that died, or an old lock file whose holder cannot be read, is taken
// over; taking a lock removes what a killed writer of the list left behind (its temporary files).
// Writes replace the whole file atomically.
class CListStorage {
public:
    CListStorage();
    ~CListStorage();
    CListStorage(const CListStorage&) = delete;
    CListStorage& operator=(const CListStorage&) = delete;

    // Reads the whole file at `path`. First takes the write lock when the file and its folder
    // are writable and no other process holds the lock (keeping it when it is already held for
    // `path`), then reads, so that a writable storage holds what the last writer saved;
    // otherwise the storage is read-only. Answers false with `error` when the file cannot be
    // read (the storage then holds nothing).
    bool Open(const QString& path, QByteArray& bytes, CFileError& error);
    // Takes the write lock of `path` before the file exists, so that a new list is created
    // under the lock; answers false when another process holds it. After a successful Claim,
    // Open of the same path keeps the lock.
    bool Claim(const QString& path);
    // Gives up the lock.
    void Release();

    bool IsReadOnly() const { return m_readOnly; }
    // Why the last Open left the storage read-only, or the last Claim failed: another program
    // holds the list (sharingViolation), the file or its folder is write-protected
    // (accessDenied), or the lock file could not be written (a full disk: diskFull). Cause none
    // while the storage is writable.
    const CFileError& LockError() const { return m_lockError; }
    const QString& Path() const { return m_path; }

    // Writes `bytes` as the whole file at `path` (temporary file, flush, rename). A path other
    // than the open one must not be locked by another process; on success its lock replaces
    // the old one. On failure the old file is intact.
    bool Write(const QString& path, const QByteArray& bytes, CFileError& error);

    // Whether a list holds `path` open for writing, in this process or another (a stale lock
    // does not count).
    static bool IsHeldByAnyone(const QString& path);

    // The lock file that guards `path`.
    static QString LockPathFor(const QString& path);

private:
    bool IsHeldFor(const QString& path) const;
    bool TakeLock(const QString& path, std::unique_ptr<QLockFile>& lock, CFileError& error) const;

    QString m_path;
    bool m_readOnly = true;
    CFileError m_lockError;
    std::unique_ptr<QLockFile> m_lock;
};
