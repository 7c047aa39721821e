#include "folderlock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
FolderLock::FolderLocker folderLocker = nullptr;

int tryLock(int fd, FolderLock::FolderLocker locker)
{
    int taken;
    while ((taken = (locker ? locker : ::flock)(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return taken;
}

// The lock file, opened for writing (NFS takes an exclusive lock on nothing
// else); -1 for a link or anything but a regular file in its place.
int openLockFile(int folder)
{
    const int fd = ::openat(folder, FolderLock::kLockFileName,
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}
}

void FolderLock::SetFolderLocker(FolderLocker locker) { folderLocker = locker; }

FolderLock::FolderLock(const FolderItem& folder, const std::string& formerLockFile)
{
    // Read-only is enough for the folder's lock; no descriptor is handed to
    // programs this one starts, which would otherwise keep the lock.
    const QByteArray path = QFile::encodeName(folder.NativePath());
    const int dir = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return;
    fd_ = dir;
    int taken = tryLock(dir, folderLocker);
    if (taken != 0 && errno != EWOULDBLOCK) {
        fd_ = openLockFile(dir);
        taken = fd_ < 0 ? -1 : tryLock(fd_, nullptr);
        if (fd_ < 0)
            errno = ENOLCK;
    }
    const int why = errno;
    if (taken == 0) {
        outcome_ = Outcome::Taken;
        struct stat st {};
        if (!formerLockFile.empty() && formerLockFile.find('/') == std::string::npos &&
            formerLockFile != kLockFileName &&
            ::fstatat(dir, formerLockFile.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(dir, formerLockFile.c_str(), 0);
        if (fd_ != dir)
            ::close(dir);
        return;
    }
    if (why == EWOULDBLOCK)
        outcome_ = Outcome::HeldElsewhere;
    if (fd_ >= 0 && fd_ != dir)
        ::close(fd_);
    ::close(dir);
    fd_ = -1;
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}
