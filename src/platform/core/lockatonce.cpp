#include "lockatonce.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace {
int flockNow(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }

// The range from `start`, `length` bytes long (0: however far the file
// grows); `type` F_UNLCK to let go, F_RDLCK for a read lock, otherwise a
// write lock where the file is open for writing and a read lock where it is
// open only for reading.
int range(int fd, int command, short type, off_t start, off_t length, struct flock& lock)
{
    if (type == F_WRLCK) {
        const int mode = ::fcntl(fd, F_GETFL);
        if (mode < 0)
            return -1;
        type = (mode & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
    }
    lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return ::fcntl(fd, command, &lock);
}

int wholeFile(int fd, int command, short type, struct flock& lock) { return range(fd, command, type, 0, 0, lock); }

int wholeFileNow(int fd)
{
    struct flock lock {};
    return wholeFile(fd, F_OFD_SETLK, F_WRLCK, lock);
}

// 1 for a write lock, 2 for a read lock, 0 for none, of what GETLK found.
int heldAs(const struct flock& lock) { return lock.l_type == F_UNLCK ? 0 : lock.l_type == F_RDLCK ? 2 : 1; }

int holderNow(int fd)
{
    struct flock lock {};
    return wholeFile(fd, F_OFD_GETLK, F_WRLCK, lock) == 0 ? heldAs(lock) : -1;
}

int readerNow(int fd)
{
    struct flock lock {};
    return range(fd, F_OFD_GETLK, F_WRLCK, kLeftOutByte, 1, lock) == 0 ? heldAs(lock) != 0 : -1;
}

int shareNow(int fd)
{
    struct flock lock {};
    if (range(fd, F_OFD_SETLK, F_RDLCK, 0, kLeftOutByte, lock) != 0)
        return -1;
    if (range(fd, F_OFD_SETLK, F_RDLCK, kLeftOutByte + 1, 0, lock) == 0)
        return 0;
    const int why = errno;
    range(fd, F_OFD_SETLK, F_UNLCK, 0, 0, lock);
    errno = why;
    return -1;
}

int releaseNow(int fd)
{
    struct flock lock {};
    return wholeFile(fd, F_OFD_SETLK, F_UNLCK, lock);
}

int retried(int fd, Locker call)
{
    int result;
    while ((result = call(fd)) < 0 && errno == EINTR) {
    }
    return result;
}
}

int LockFolderAtOnce(int fd, Locker locker) { return retried(fd, locker ? locker : flockNow); }

int LockFileAtOnce(int fd, Locker locker, Refusal refusal, Locker asker)
{
    if (retried(fd, locker ? locker : wholeFileNow) == 0)
        return 0;
    if (errno != EACCES)
        return -1;
    // A refusal, unless someone is there to refuse it for.
    const bool held = refusal == Refusal::IsAHolder || FileLockHolderSeen(fd, asker) > 0;
    errno = held ? EWOULDBLOCK : EACCES;
    return -1;
}

int ShareFileLockAtOnce(int fd)
{
    if (retried(fd, shareNow) == 0)
        return 0;
    // fcntl answers a conflicting range with EACCES too.
    if (errno == EACCES)
        errno = EWOULDBLOCK;
    return -1;
}

int FileLockHolderSeen(int fd, Locker asker) { return retried(fd, asker ? asker : holderNow); }

int FileReaderSeen(int fd, Locker asker) { return retried(fd, asker ? asker : readerNow); }

int ReleaseFileLock(int fd, Locker releaser) { return retried(fd, releaser ? releaser : releaseNow); }
