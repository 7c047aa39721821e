#include "folderlock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FolderLock::FolderLock(const FolderItem& folder, const std::string& formerLockFile)
{
    // Read-only is enough for the lock; the descriptor is not handed to
    // programs this one starts, which would otherwise keep the lock.
    const QByteArray path = QFile::encodeName(folder.NativePath());
    fd_ = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0)
        return;
    int taken;
    while ((taken = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (taken == 0) {
        outcome_ = Outcome::Taken;
        struct stat st {};
        if (!formerLockFile.empty() && formerLockFile.find('/') == std::string::npos &&
            ::fstatat(fd_, formerLockFile.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(fd_, formerLockFile.c_str(), 0);
        return;
    }
    if (errno == EWOULDBLOCK)
        outcome_ = Outcome::HeldElsewhere;
    ::close(fd_);
    fd_ = -1;
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}
