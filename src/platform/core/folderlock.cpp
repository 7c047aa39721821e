#include "folderlock.h"

#include "mounts.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// The locks this process holds, the data folder's first: it is taken once,
// at the start.
std::vector<FolderLock*>& heldLocks()
{
    static std::vector<FolderLock*> locks;
    return locks;
}

// What identifies a file here: its device and inode, and the mount it is
// reached through where the kernel says (a drive mounted again may give its
// files the device and inodes they had).
bool identityOf(int at, const char* path, int flags, FolderLock::Identity& identity)
{
    struct statx sx {};
    if (::statx(at, path, flags | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_MNT_ID, &sx) != 0)
        return false;
    identity = {makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino,
                (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0};
    return true;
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

FolderLock::FolderLock(const FolderItem& folder, const std::string& formerLockFile) : path_(folder.NativePath())
{
    if (take(formerLockFile) && outcome_ != Outcome::HeldElsewhere)
        heldLocks().push_back(this);
}

bool FolderLock::take(const std::string& formerLockFile)
{
    folder_ = file_ = -1;
    fileError_ = lockError_ = 0;
    fileMissing_ = heldForReading_ = false;
    mount_ = {};
    outcome_ = Outcome::NotPossible;
    // Read-only is enough for the folder's lock; no descriptor is handed to
    // programs this one starts, which would otherwise keep the lock.
    const QByteArray path = QFile::encodeName(path_);
    folder_ = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder_ < 0)
        return false;
    const bool folderLocked = LockFolderAtOnce(folder_, folderLocker) == 0;
    // Anyone who may read the folder can take its lock: held, it keeps this
    // copy out only where the file cannot tell whether a copy holds it.
    const bool folderHeld = !folderLocked && errno == EWOULDBLOCK;
    bool heldElsewhere = false, fileLocked = false;
    file_ = openLockFile(folder_);
    if (file_ < 0) {
        fileError_ = errno;
        struct stat st {};
        fileMissing_ = ::fstatat(folder_, kLockFileName, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
        heldElsewhere = folderHeld;
    } else {
        // Whoever may write the folder may lock it, whatever umask made it.
        SharedRights::Give(folder_, file_, SharedRights::Kind::LockFile);
        fileLocked = LockFileAtOnce(file_, fileLocker, Refusal::HolderAskedFor, holderAsker) == 0;
        const bool fileHeld = !fileLocked && errno == EWOULDBLOCK;
        if (!fileLocked && !fileHeld)
            lockError_ = errno;
        // A copy locks the file for writing: a read lock is anyone's who may
        // read it, and keeps no copy out.
        heldForReading_ = fileHeld && FileLockHolderSeen(file_, holderAsker) == 2;
        heldElsewhere = (fileHeld && !heldForReading_) || (folderHeld && lockError_ != 0);
    }
    if (!heldElsewhere) {
        // Where neither lock is had, the copy goes on as where there is none.
        outcome_ = fileLocked ? Outcome::Taken : folderLocked ? Outcome::TakenOnThisComputer : Outcome::NotPossible;
        if (fileLocked || folderLocked)
            removeFormerLockFile(folder_, formerLockFile);
        // Read for the mount the file (or the folder) is on: a drive mounted
        // over another is the one its files are reached through.
        const int locked = fileLocked ? file_ : folder_;
        const SystemFileReader& read = systemFileReader();
        struct stat st {};
        if ((fileLocked || folderLocked) && ::fstat(locked, &st) == 0)
            mount_ = MountOf(st.st_dev, st.st_ino, read, Mounts::MountIdOf(locked, read));
        // The kernel keeps a FUSE folder's lock for its mount alone.
        if (!fileLocked && folderLocked)
            mount_ = {Mounts::IsFuse(mount_.type) ? Reach::ThisMount : Reach::ThisComputer, mount_.type, "",
                      mount_.drive};
        // What the path must still lead to for the folder to be this one:
        // the lock file where it is there, else the folder.
        checksFile_ = identityOf(folder_, kLockFileName, 0, identity_);
        if (!checksFile_)
            identityOf(folder_, "", AT_EMPTY_PATH, identity_);
        if (!fileLocked)
            closeIfOpen(file_);
        if (outcome_ == Outcome::NotPossible)
            closeIfOpen(folder_);
        return true;
    }
    outcome_ = Outcome::HeldElsewhere;
    fileError_ = lockError_ = 0;
    fileMissing_ = heldForReading_ = false;
    closeIfOpen(file_);
    closeIfOpen(folder_);
    return true;
}

void FolderLock::letGo()
{
    // Only where this copy holds it: a file never locked has nothing to free.
    if (outcome_ == Outcome::Taken && file_ >= 0)
        ReleaseFileLock(file_, releaser);
    closeIfOpen(file_);
    closeIfOpen(folder_);
}

FolderLock::~FolderLock()
{
    letGo();
    std::erase(heldLocks(), this);
}

FolderLock* FolderLock::Held() { return heldLocks().empty() ? nullptr : heldLocks().front(); }

FolderLock::Presence FolderLock::StillHere()
{
    const QByteArray path = QFile::encodeName(checksFile_ ? path_ + "/" + kLockFileName : path_);
    Identity now;
    const bool found = identityOf(AT_FDCWD, path.constData(), 0, now);
    if (found && !lost_ && now.same(identity_))
        return Presence::Here;
    // A folder with no lock file is known by its device and inode alone: on
    // another mount with those (a drive plugged in again), it is back.
    if (!found || !(checksFile_ || now.sameFile(identity_))) {
        lost_ = true;
        return Presence::Gone;
    }
    // Back, through another mount, or with a lock file made anew: the locks
    // held were on what went, and are let go before this copy takes them
    // again there.
    letGo();
    const bool opened = take({});
    lost_ = !opened || outcome_ == Outcome::HeldElsewhere;
    return !opened ? Presence::Gone : lost_ ? Presence::HeldElsewhere : Presence::Here;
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
    else if (heldForReading_)
        because = ", because " + lockFile + " is locked for reading by a program that is no copy of Kavora";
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
