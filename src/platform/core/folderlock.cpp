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
// server only then); -1 with errno where it cannot be made or opened so (a
// folder or a file this person may not write), and for a link (ELOOP) or
// anything but a regular file (EINVAL; a folder: EISDIR) in its place.
int openLockFile(int folder)
{
    const int fd = ::openat(folder, FolderLock::kLockFileName,
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat st {};
    const int why = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (why == 0)
        return fd;
    ::close(fd);
    errno = why;
    return -1;
}

// Where others may write the folder (one shared through a group, or through
// an ACL, whose mask shows as the group's bits), those of them may lock the
// file too, whatever umask made it, and nobody else may write it: a file
// anyone may write anyone can fill, at its owner's cost. Only its owner sets
// that, and never on a file with a second name, which could be any file of
// theirs. In a folder that only its owner may write, the file stays as the
// umask made it.
void openToThoseWhoMayWriteTheFolder(int folder, int file)
{
    struct stat in {}, st {};
    if (::fstat(folder, &in) != 0 || !(in.st_mode & (S_IWGRP | S_IWOTH)) || ::fstat(file, &st) != 0 ||
        st.st_uid != ::geteuid() || st.st_nlink != 1)
        return;
    mode_t mode = (st.st_mode & 0777 & ~(S_IWGRP | S_IWOTH)) | S_IRUSR | S_IWUSR;
    if (in.st_mode & S_IWGRP)
        mode |= S_IRGRP | S_IWGRP;
    if (in.st_mode & S_IWOTH)
        mode |= S_IROTH | S_IWOTH;
    if (mode != (st.st_mode & 0777))
        ::fchmod(file, mode);   // not a reason to fail: the owner's copies lock it all the same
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
        if (file_ < 0) {
            fileError_ = errno;
            struct stat st {};
            fileMissing_ = ::fstatat(folder_, kLockFileName, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
        } else {
            openToThoseWhoMayWriteTheFolder(folder_, file_);
        }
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
