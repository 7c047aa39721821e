#include "lockatonce.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace {
int flockNow(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }

int wholeFileNow(int fd)
{
    const int mode = ::fcntl(fd, F_GETFL);
    if (mode < 0)
        return -1;
    struct flock range {};
    range.l_type = (mode & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 0;   // to the end, however far the file grows
    return ::fcntl(fd, F_OFD_SETLK, &range);
}

// `refusalIsHeld`: EACCES means another holds the lock too. So fcntl answers
// for a conflicting range (as EAGAIN), and the SMB client for a range the
// server refused; flock never does for a held lock: there it comes from a
// security module (SELinux, AppArmor) or a FUSE daemon refusing the call.
int atOnce(int fd, Locker call, bool refusalIsHeld)
{
    int taken;
    while ((taken = call(fd)) != 0 && errno == EINTR) {
    }
    if (taken != 0 && refusalIsHeld && errno == EACCES)
        errno = EWOULDBLOCK;
    return taken;
}
}

int LockFolderAtOnce(int fd, Locker locker) { return atOnce(fd, locker ? locker : flockNow, false); }

int LockFileAtOnce(int fd, Locker locker) { return atOnce(fd, locker ? locker : wholeFileNow, true); }
