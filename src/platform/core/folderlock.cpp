#include "folderlock.h"

#include "mounts.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sharedrights.h"

namespace {
Locker folderLocker = nullptr;
Locker fileLocker = nullptr;
Locker holderAsker = nullptr;
Locker releaser = nullptr;

FolderLock::SystemFileReader& systemFileReader()
{
    static FolderLock::SystemFileReader read = Mounts::ReadSystemText;
    return read;
}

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

FolderLock::Mount FolderLock::MountOf(dev_t device, ino_t inode, const SystemFileReader& read, int mountId)
{
    Mount mount;
    const Mounts::Line line = Mounts::LineOf(read("/proc/self/mountinfo"), mountId, device);
    mount.type = line.type;
    mount.drive = Mounts::DriveName(line);
    const bool nfs = mount.type == "nfs" || mount.type == "nfs4", smb = mount.type == "cifs" || mount.type == "smb3";
    for (const char* option : {"nolock", "local_lock=all", "local_lock=posix"})
        if (nfs && mount.option.empty() && Mounts::HasOption(line.options, option))
            mount.option = option;
    if (smb && Mounts::HasOption(line.options, "nobrl"))
        mount.option = "nobrl";
    if (!mount.option.empty())
        mount.reach = Reach::ThisComputer;
    // The kernel names a kept lock by the filesystem's device, which the
    // mount's line gives (a file may show another).
    if (Mounts::IsFuse(mount.type) && Mounts::KernelKeepsALockOn(read("/proc/locks"), line.device, inode))
        mount.reach = Reach::ThisMount;
    return mount;
}

void FolderLock::SetLockers(Locker folder, Locker file, Locker asker, Locker release)
{
    folderLocker = folder;
    fileLocker = file;
    holderAsker = asker;
    releaser = release;
}

void FolderLock::SetSystemFileReader(SystemFileReader read)
{
    systemFileReader() = read ? std::move(read) : SystemFileReader(Mounts::ReadSystemText);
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
            // Whoever may write the folder may lock it, whatever umask made it.
            SharedRights::Give(folder_, file_, SharedRights::Kind::LockFile);
            fileLocked = LockFileAtOnce(file_, fileLocker, Refusal::HolderAskedFor, holderAsker) == 0;
            heldElsewhere = !fileLocked && errno == EWOULDBLOCK;
            if (!fileLocked && !heldElsewhere)
                lockError_ = errno;
        }
    }
    if (!heldElsewhere && (folderLocked || fileLocked)) {
        // The folder's lock alone may be this computer's only.
        outcome_ = fileLocked ? Outcome::Taken : Outcome::TakenOnThisComputer;
        removeFormerLockFile(folder_, formerLockFile);
        // Read for the mount the file (or the folder) is on: a drive mounted
        // over another is the one its files are reached through.
        const int locked = fileLocked ? file_ : folder_;
        const SystemFileReader& read = systemFileReader();
        struct stat st {};
        if (::fstat(locked, &st) == 0)
            mount_ = MountOf(st.st_dev, st.st_ino, read, Mounts::MountIdOf(locked, read));
        // The kernel keeps a FUSE folder's lock for its mount alone.
        if (!fileLocked)
            mount_ = {Mounts::IsFuse(mount_.type) ? Reach::ThisMount : Reach::ThisComputer, mount_.type, "",
                      mount_.drive};
        if (!fileLocked)
            closeIfOpen(file_);
        return;
    }
    outcome_ = heldElsewhere ? Outcome::HeldElsewhere : Outcome::NotPossible;
    if (heldElsewhere)
        lockError_ = 0;
    closeIfOpen(file_);
    closeIfOpen(folder_);
}

FolderLock::~FolderLock()
{
    // Only where this copy holds it: a file never locked has nothing to free.
    if (outcome_ == Outcome::Taken && file_ >= 0)
        ReleaseFileLock(file_, releaser);
    closeIfOpen(file_);
    closeIfOpen(folder_);
}

std::vector<std::string> FolderLock::WhatItMisses(const std::string& path) const
{
    std::vector<std::string> lines;
    const std::string folder = "the data folder \"" + path + "\"";
    const std::string lockFile = "its lock file \"" + path + "/" + kLockFileName + "\"";
    std::string because;
    if (const int error = fileError_)
        because = ", because " + lockFile + " cannot be " + (fileMissing_ ? "made" : "opened for writing") + " (" +
                  std::strerror(error) + ")";
    else if (const int error = lockError_)
        because = ", because " + lockFile + " cannot be locked (" + std::strerror(error) + ")";
    const bool thisMount = mount_.reach == Reach::ThisMount;
    const std::string only = folder + " can be locked " + (thisMount ? "through this mount only" : "on this computer only");
    const std::string keepOut = thisMount ? "; make sure that no copy of Kavora uses it through another mount or from "
                                            "another computer at the same time."
                                          : "; make sure that no copy of Kavora on another computer uses it at the "
                                            "same time.";
    switch (outcome_) {
    case Outcome::Taken:
        if (thisMount)
            lines.push_back(only + ", because its FUSE drive (" + mount_.drive + ") does not lock files itself" +
                            keepOut);
        if (mount_.reach == Reach::ThisComputer)
            lines.push_back(only + ", because it is mounted with \"" + mount_.option + "\" (" + mount_.drive +
                            ")" + keepOut);
        break;
    case Outcome::TakenOnThisComputer:
        lines.push_back(only + because + keepOut);
        break;
    case Outcome::NotPossible:
        lines.push_back(folder + " cannot be locked here" + because +
                        "; make sure that no other copy of Kavora uses it at the same time.");
        break;
    case Outcome::HeldElsewhere:
        break;
    }
    return lines;
}
