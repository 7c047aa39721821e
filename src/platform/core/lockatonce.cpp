#include "lockatonce.h"

#include <cerrno>
#include <sys/file.h>

int LockAtOnce(int fd, Locker locker)
{
    int taken;
    while ((taken = (locker ? locker : ::flock)(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return taken;
}
