#include "folderlock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
Locker folderLocker = nullptr;
Locker fileLocker = nullptr;

// The lock file, opened for writing (NFS and SMB take a write lock on the
// server only then); -1 where it cannot be made or opened so (a folder that
// cannot be written), and for a link or anything but a regular file in its
// place. Where others may write the folder (a folder shared through a group),
// they must be able to lock the file too, whatever umask made it: its owner
// opens it to them. Never a file with a second name, which could be any file.
int openLockFile(int folder)
{
    const int fd = ::openat(folder, FolderLock::kLockFileName,
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    struct stat st {}, in {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    constexpr mode_t kEveryone = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    if (fd >= 0 && ::fstat(folder, &in) == 0 && (in.st_mode & (S_IWGRP | S_IWOTH)) &&
        (st.st_mode & kEveryone) != kEveryone && st.st_uid == ::geteuid() && st.st_nlink == 1)
        ::fchmod(fd, kEveryone);   // not a reason to fail: the owner's copies lock it all the same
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

void FolderLock::SetLockers(Locker folder, Locker file)
{
    folderLocker = folder;
    fileLocker = file;
}

FolderLock::FolderLock(const FolderItem& folder, const std::string& formerLockFile)
{
    // Read-only is enough for the folder's lock; no descriptor is handed to
    // programs this one starts, which would otherwise keep the lock.
    const QByteArray path = QFile::encodeName(folder.NativePath());
    folder_ = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder_ < 0)
        return;
    const bool folderLocked = LockFolderAtOnce(folder_, folderLocker) == 0;
    bool heldElsewhere = !folderLocked && errno == EWOULDBLOCK;
    bool fileLocked = false;
    if (!heldElsewhere) {
        file_ = openLockFile(folder_);
        fileLocked = file_ >= 0 && LockFileAtOnce(file_, fileLocker) == 0;
        heldElsewhere = file_ >= 0 && !fileLocked && errno == EWOULDBLOCK;
    }
    if (!heldElsewhere && (folderLocked || fileLocked)) {
        // The folder's lock alone may be this computer's only.
        outcome_ = fileLocked ? Outcome::Taken : Outcome::TakenOnThisComputer;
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
