#include "folderlock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
FolderLock::FolderLocker folderLocker = nullptr;

// The lock file, opened for writing (NFS and SMB take an exclusive lock on
// the server only then); -1 where it cannot be made or opened so (a folder
// that cannot be written), and for a link or anything but a regular file in
// its place.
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

void closeIfOpen(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void removeFormerLockFile(int folder, const std::string& name)
{
    struct stat st {};
    if (!name.empty() && name.find('/') == std::string::npos && name != FolderLock::kLockFileName &&
        ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        ::unlinkat(folder, name.c_str(), 0);
}
}

void FolderLock::SetFolderLocker(FolderLocker locker) { folderLocker = locker; }

FolderLock::FolderLock(const FolderItem& folder, const std::string& formerLockFile)
{
    // Read-only is enough for the folder's lock; no descriptor is handed to
    // programs this one starts, which would otherwise keep the lock.
    const QByteArray path = QFile::encodeName(folder.NativePath());
    folder_ = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder_ < 0)
        return;
    const bool folderLocked = LockAtOnce(folder_, folderLocker) == 0;
    bool heldElsewhere = !folderLocked && errno == EWOULDBLOCK;
    bool fileLocked = false;
    if (!heldElsewhere) {
        file_ = openLockFile(folder_);
        fileLocked = file_ >= 0 && LockAtOnce(file_) == 0;
        heldElsewhere = file_ >= 0 && !fileLocked && errno == EWOULDBLOCK;
    }
    if (!heldElsewhere && (folderLocked || fileLocked)) {
        outcome_ = Outcome::Taken;
        removeFormerLockFile(folder_, formerLockFile);
        if (!fileLocked)
            closeIfOpen(file_);
        return;
    }
    outcome_ = heldElsewhere ? Outcome::HeldElsewhere : Outcome::NotPossible;
    closeIfOpen(file_);
    closeIfOpen(folder_);
}

FolderLock::~FolderLock()
{
    closeIfOpen(file_);
    closeIfOpen(folder_);
}
