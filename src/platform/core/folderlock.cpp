#include "folderlock.h"

#include "mounts.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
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
// server only then), made where missing (`made` then true); -1 with errno
// where it cannot be made or opened so (a folder or a file this person may
// not write), and for a link (ELOOP) or anything but a regular file (EINVAL;
// a folder: EISDIR) in its place.
int openLockFile(int folder, bool& made)
{
    made = false;
    constexpr int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    // Made at once or found: whether this copy made it is part of the rule.
    for (int tries = 0; fd < 0 && tries < 3; ++tries) {
        fd = ::openat(folder, FolderLock::kLockFileName, flags);
        if (fd >= 0 || errno != ENOENT)
            break;
        // Nobody else may open it before its rights are given (see SharedRights).
        fd = ::openat(folder, FolderLock::kLockFileName, flags | O_CREAT | O_EXCL, 0600);
        made = fd >= 0;
        if (fd < 0 && errno != EEXIST)
            break;
    }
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

FolderLock::FileAnswer FolderLock::tryFile(bool folderHeld)
{
    // A file this copy opened earlier may have been removed since, or
    // another put in its place: the one the name leads to is the lock.
    Identity there;
    if (file_ >= 0 && !(identityOf(folder_, kLockFileName, 0, there) && there.same(fileId_))) {
        if (fileLock_ != FileLock::None)
            ReleaseFileLock(file_, releaser);
        closeIfOpen(file_);
        fileLock_ = FileLock::None;
        heldForReading_ = false;
    }
    if (fileLock_ == FileLock::Write)
        return FileAnswer::Written;
    if (file_ < 0) {
        bool made = false;
        file_ = openLockFile(folder_, made);
        if (file_ < 0) {
            fileError_ = errno;
            struct stat st {};
            fileMissing_ = ::fstatat(folder_, kLockFileName, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
            return FileAnswer::NoAnswer;
        }
        fileError_ = 0;
        fileMissing_ = false;
        // Whoever may write the folder may lock it, whatever umask made it.
        SharedRights::Give(folder_, file_, SharedRights::Kind::LockFile);
        identityOf(file_, "", AT_EMPTY_PATH, fileId_);
        // A copy that ran here made the file and never removes it: the folder's
        // holder is one that could not make it. Left for it to lock.
        if (made && folderHeld)
            return FileAnswer::MadeForAnother;
    }
    if (LockFileAtOnce(file_, fileLocker, Refusal::HolderAskedFor, holderAsker) == 0) {
        fileLock_ = FileLock::Write;
        lockError_ = 0;
        heldForReading_ = false;
        return FileAnswer::Written;
    }
    if (errno != EWOULDBLOCK) {
        lockError_ = errno;
        return FileAnswer::NoAnswer;
    }
    lockError_ = 0;
    // Held while this copy shares a read lock: by another reader.
    if (fileLock_ == FileLock::Read)
        return FileAnswer::Shared;
    // Only one who may write the diary can open the file to lock it for
    // reading: shared, the folder's lock decides.
    if (FileLockHolderSeen(file_, holderAsker) == 2 && ShareFileLockAtOnce(file_) == 0) {
        fileLock_ = FileLock::Read;
        heldForReading_ = true;
        return FileAnswer::Shared;
    }
    return FileAnswer::HeldByACopy;
}

void FolderLock::readMount()
{
    // Read for the mount the file (or the folder) is on: a drive mounted over
    // another is the one its files are reached through.
    const bool fileLocked = fileLock_ == FileLock::Write;
    const int locked = fileLocked ? file_ : folder_;
    const SystemFileReader& read = systemFileReader();
    struct stat st {};
    mount_ = {};
    if ((fileLocked || folderLocked_) && ::fstat(locked, &st) == 0)
        mount_ = MountOf(st.st_dev, st.st_ino, read, Mounts::MountIdOf(locked, read));
    // The kernel keeps a FUSE folder's lock for its mount alone.
    if (!fileLocked && folderLocked_)
        mount_ = {Mounts::IsFuse(mount_.type) ? Reach::ThisMount : Reach::ThisComputer, mount_.type, "", mount_.drive};
}

bool FolderLock::take(const std::string& formerLockFile)
{
    folder_ = file_ = -1;
    folderLocked_ = false;
    fileLock_ = FileLock::None;
    folderError_ = fileError_ = lockError_ = 0;
    fileMissing_ = heldForReading_ = false;
    mount_ = {};
    outcome_ = Outcome::NotPossible;
    // Read-only is enough for the folder's lock; no descriptor is handed to
    // programs this one starts, which would otherwise keep the lock.
    const QByteArray path = QFile::encodeName(path_);
    folder_ = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder_ < 0)
        return false;
    identityOf(folder_, "", AT_EMPTY_PATH, folderId_);
    folderLocked_ = LockFolderAtOnce(folder_, folderLocker) == 0;
    const bool folderHeld = !folderLocked_ && errno == EWOULDBLOCK;
    if (!folderLocked_ && !folderHeld)
        folderError_ = errno;
    const FileAnswer file = tryFile(folderHeld);
    const bool keptOut = file == FileAnswer::HeldByACopy || file == FileAnswer::MadeForAnother ||
                         (file != FileAnswer::Written && folderHeld) ||
                         (file == FileAnswer::Shared && !folderLocked_);
    if (keptOut) {
        // Kept only where nothing tells whether a copy runs (WhyKeptOut).
        const bool unsure = file == FileAnswer::Shared && !folderHeld;
        letGo();
        outcome_ = Outcome::HeldElsewhere;
        fileError_ = lockError_ = 0;
        fileMissing_ = false;
        heldForReading_ = unsure;
        if (!unsure)
            folderError_ = 0;
        return true;
    }
    // Where neither lock is had, the copy goes on as where there is none.
    outcome_ = file == FileAnswer::Written ? Outcome::Taken
               : folderLocked_              ? Outcome::TakenOnThisComputer
                                            : Outcome::NotPossible;
    if (file == FileAnswer::Written || folderLocked_)
        removeFormerLockFile(folder_, formerLockFile);
    readMount();
    return true;
}

void FolderLock::letGo()
{
    // Only where this copy holds it: a file never locked has nothing to free.
    if (fileLock_ != FileLock::None && file_ >= 0)
        ReleaseFileLock(file_, releaser);
    fileLock_ = FileLock::None;
    folderLocked_ = false;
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
    if (fileLock_ == FileLock::Write && lost_ == Presence::Here) {
        const QByteArray file = QFile::encodeName(path_ + "/" + kLockFileName);
        Identity now;
        if (identityOf(AT_FDCWD, file.constData(), 0, now) && now.same(fileId_))
            return Presence::Here;
    }
    const QByteArray path = QFile::encodeName(path_);
    Identity now;
    const bool found = identityOf(AT_FDCWD, path.constData(), 0, now);
    // Once gone, or lost to another copy, the lock is taken anew.
    const bool held = folder_ >= 0 && lost_ != Presence::Gone && lost_ != Presence::TakenWhileGone;
    if (found && held && now.same(folderId_))
        return keepHold();
    // Back, through another mount (a drive plugged in again, a mount over
    // it): the locks held were on what went, and are let go before this copy
    // takes them again there.
    if (found && now.sameFile(folderId_))
        return takeAgain();
    // A drive mounted again may give the folder another device and inode
    // (a FUSE drive does): a folder with a lock file where it was is taken
    // for it once the one held can no longer be reached.
    Identity file;
    const QByteArray lockFile = QFile::encodeName(path_ + "/" + kLockFileName);
    if (whereItWent() == Presence::Gone && found && identityOf(AT_FDCWD, lockFile.constData(), 0, file))
        return takeAgain();
    return lost_;
}

// The folder is the one locked: what this copy holds of the file's lock is
// made whole where it can be.
FolderLock::Presence FolderLock::keepHold()
{
    lost_ = Presence::Here;
    // Held by another at the start (one who may read the folder): had once
    // let go, it keeps out a copy that finds the lock file missing.
    if (!folderLocked_ && folderError_ == 0)
        folderLocked_ = LockFolderAtOnce(folder_, folderLocker) == 0;
    switch (tryFile(false)) {
    case FileAnswer::Written:
        if (outcome_ != Outcome::Taken) {
            outcome_ = Outcome::Taken;
            readMount();
        }
        return Presence::Here;
    case FileAnswer::HeldByACopy:
        // Started meanwhile where this copy's locks do not reach (another
        // computer), or while the file was missing.
        letGo();
        outcome_ = Outcome::HeldElsewhere;
        lost_ = Presence::TakenMeanwhile;
        return lost_;
    default:
        return Presence::Here;
    }
}

FolderLock::Presence FolderLock::takeAgain()
{
    const bool wasGone = lost_ == Presence::Gone || lost_ == Presence::TakenWhileGone;
    letGo();
    if (!take({})) {
        lost_ = Presence::Gone;
        return lost_;
    }
    if (outcome_ == Outcome::HeldElsewhere)
        lost_ = wasGone ? Presence::TakenWhileGone : Presence::TakenMeanwhile;
    else
        lost_ = Presence::Here;
    return lost_;
}

// The path leads elsewhere or to nothing: a folder above it renamed, the
// folder removed, or its drive gone (the folder held answers an error, or
// can no longer be reached by any path).
FolderLock::Presence FolderLock::whereItWent()
{
    struct stat st {};
    lost_ = Presence::Gone;
    if (folder_ < 0 || ::fstat(folder_, &st) != 0)
        return lost_;
    if (st.st_nlink == 0) {
        lost_ = Presence::Removed;
        return lost_;
    }
    char link[PATH_MAX + 1];
    const std::string self = "/proc/self/fd/" + std::to_string(folder_);
    const ssize_t n = ::readlink(self.c_str(), link, PATH_MAX);
    Identity there;
    if (n > 0 && link[0] == '/') {
        link[n] = '\0';
        if (identityOf(AT_FDCWD, link, 0, there) && there.same(folderId_)) {
            movedTo_ = link;
            lost_ = Presence::Moved;
        }
    }
    return lost_;
}

std::string FolderLock::WhyKeptOut(const std::string& path) const
{
    if (outcome_ != Outcome::HeldElsewhere || !heldForReading_)
        return {};
    return "its lock file \"" + path + "/" + kLockFileName +
           "\" is locked for reading by another program, and the data folder itself cannot be locked here (" +
           std::strerror(folderError_) + ")";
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
        because = ", because " + lockFile + " is locked for reading by another program";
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
