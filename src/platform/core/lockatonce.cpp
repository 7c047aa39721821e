#include "lockatonce.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace {
int flockNow(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }

// The whole file, however far it grows; `type` F_UNLCK to let go, F_RDLCK
// for a read lock, otherwise a write lock where the file is open for writing
// and a read lock where it is open only for reading.
int wholeFile(int fd, int command, short type, struct flock& range)
{
    if (type == F_WRLCK) {
        const int mode = ::fcntl(fd, F_GETFL);
        if (mode < 0)
            return -1;
        type = (mode & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
    }
    range = {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 0;
    return ::fcntl(fd, command, &range);
}

int wholeFileNow(int fd)
{
    struct flock range {};
    return wholeFile(fd, F_OFD_SETLK, F_WRLCK, range);
}

int holderNow(int fd)
{
    struct flock range {};
    if (wholeFile(fd, F_OFD_GETLK, F_WRLCK, range) != 0)
        return -1;
    return range.l_type == F_UNLCK ? 0 : range.l_type == F_RDLCK ? 2 : 1;
}

int shareNow(int fd)
{
    struct flock range {};
    return wholeFile(fd, F_OFD_SETLK, F_RDLCK, range);
}

int releaseNow(int fd)
{
    struct flock range {};
    return wholeFile(fd, F_OFD_SETLK, F_UNLCK, range);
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

int ReleaseFileLock(int fd, Locker releaser) { return retried(fd, releaser ? releaser : releaseNow); }
