#include "folderlock.h"

#include "mounts.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "sharedrights.h"
#include "text.h"

namespace {
Locker folderLocker = nullptr;
Locker fileLocker = nullptr;
Locker holderAsker = nullptr;
Locker releaser = nullptr;
Locker readerAsker = nullptr;
FolderLock::RightsGiver rightsGiver = SharedRights::Give;

FolderLock::SystemFileReader& systemFileReader()
{
    static FolderLock::SystemFileReader read = Mounts::ReadSystemText;
    return read;
}

FolderLock::IdentityReader& identityReader()
{
    static FolderLock::IdentityReader read = FolderLock::SystemIdentity;
    return read;
}

// The lock file, opened for writing (NFS and SMB take a write lock on the
// server only then), made where missing and `mayMake`; -1 with errno where it
// cannot be made or opened so (a folder or a file this person may not write;
// ENOENT where it is missing and not to be made), and for a link (ELOOP) or
// anything but a regular file (EINVAL; a folder: EISDIR) in its place.
int openLockFile(int folder, bool mayMake)
{
    constexpr int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 3; ++tries) {
        fd = ::openat(folder, FolderLock::kLockFileName, flags);
        if (fd >= 0 || errno != ENOENT || !mayMake)
            break;
        // Nobody else may open it before its rights are given (see SharedRights).
        fd = ::openat(folder, FolderLock::kLockFileName, flags | O_CREAT | O_EXCL, 0600);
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

// Numbers the takes of every lock in the process, so that a lock made anew
// never repeats one an earlier lock had.
uint64_t nextTake()
{
    static uint64_t takes = 0;
    return ++takes;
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

bool identityOf(int at, const char* path, int flags, FolderLock::Identity& identity)
{
    return identityReader()(at, path, flags, identity);
}

// The device the kernel's list of locks names the open file `fd` by: its
// filesystem's, from its line of the mount table (a file may show another).
dev_t listedDevice(int fd, dev_t shown, const FolderLock::SystemFileReader& read)
{
    const Mounts::Line line = Mounts::LineOf(read("/proc/self/mountinfo"), Mounts::MountIdOf(fd, read), shown);
    return line.found ? line.device : shown;
}

// The kernel's list of locks, as it stood at one moment. The kernel gives it
// a page per read, each page from the list as it is then: a lock taken or let
// go between two reads shows another's line twice or hides one (two copies
// counted where one runs). A list read the same twice running is whole.
std::string lockTable(const FolderLock::SystemFileReader& read)
{
    std::string last = read("/proc/locks");
    for (int tries = 0; tries < 32; ++tries) {
        std::string now = read("/proc/locks");
        if (now == last)
            break;
        last = std::move(now);
    }
    return last;
}

std::vector<Mounts::KernelLock> locksOn(int fd, const FolderLock::SystemFileReader& read)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    return Mounts::LocksOn(lockTable(read), listedDevice(fd, st.st_dev, read), st.st_ino);
}

// The rest of the first line of /proc/<pid>/<what> that begins with `key`;
// "" where none does.
std::string procField(int pid, const char* what, const std::string& key, const FolderLock::SystemFileReader& read)
{
    const std::string text = read(("/proc/" + std::to_string(pid) + "/" + what).c_str());
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, key.size(), key) == 0)
            return text.substr(at + key.size(), end - at - key.size());
        at = end + 1;
    }
    return {};
}

// A process as a person knows it: "tar (process 4242)"; "" where the
// kernel does not name it.
std::string programOf(int pid, const FolderLock::SystemFileReader& read)
{
    if (pid <= 0)
        return {};
    const std::string name = procField(pid, "comm", "", read);
    return name.empty() ? std::string() : Quoted(name) + " (process " + std::to_string(pid) + ")";
}

std::vector<unsigned long> numbersIn(const std::string& text)
{
    std::vector<unsigned long> numbers;
    const char* at = text.c_str();
    for (char* end = nullptr;; at = end) {
        while (*at == ' ' || *at == '\t')
            ++at;
        if (*at < '0' || *at > '9')
            break;
        numbers.push_back(std::strtoul(at, &end, 10));
    }
    return numbers;
}

// Whether the process `pid` may only read the folder `folder`, by the
// folder's mode and the ids the process reaches files with: false where
// that cannot be told (no such process to read, a folder with an ACL) or
// where it may write it (root may write any).
bool mayOnlyRead(int pid, int folder, const FolderLock::SystemFileReader& read)
{
    const std::vector<unsigned long> uids = numbersIn(procField(pid, "status", "Uid:", read)),
                                     gids = numbersIn(procField(pid, "status", "Gid:", read)),
                                     groups = numbersIn(procField(pid, "status", "Groups:", read));
    struct stat st {};
    if (pid <= 0 || uids.size() != 4 || gids.size() != 4 || ::fstat(folder, &st) != 0 ||
        ::fgetxattr(folder, "system.posix_acl_access", nullptr, 0) > 0)
        return false;
    // The filesystem's ids, the last of each line.
    const unsigned long uid = uids[3], gid = gids[3];
    if (uid == 0)
        return false;
    const bool inGroup = gid == st.st_gid || std::find(groups.begin(), groups.end(), st.st_gid) != groups.end();
    const mode_t write = uid == st.st_uid ? S_IWUSR : inGroup ? S_IWGRP : S_IWOTH;
    return (st.st_mode & write) == 0;
}

// What the kernel's list shows of the read locks on the lock file: how many
// copies share it (this one's included), and whether a reader holds it, with
// its process where the list names one.
struct Sharers {
    int copies = 0;
    bool reader = false;
    int readerPid = -1;
};

Sharers sharersOf(int file, const FolderLock::SystemFileReader& read)
{
    using Kind = Mounts::KernelLock::Kind;
    constexpr uint64_t leftOut = kLeftOutByte;
    Sharers sharers;
    for (const Mounts::KernelLock& lock : locksOn(file, read)) {
        if (lock.write || (lock.kind != Kind::Posix && lock.kind != Kind::OpenFile))
            continue;
        const bool below = lock.start == 0 && lock.end == leftOut - 1;
        const bool beyond = lock.start == leftOut + 1 && lock.end == UINT64_MAX;
        if (lock.kind == Kind::OpenFile && (below || beyond)) {
            sharers.copies += below;
            continue;
        }
        sharers.reader = true;
        if (sharers.readerPid <= 0)
            sharers.readerPid = lock.pid;
    }
    return sharers;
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
    if (Mounts::IsFuse(mount.type) && Mounts::KernelKeepsALockOn(lockTable(read), line.device, inode))
        mount.reach = Reach::ThisMount;
    return mount;
}

void FolderLock::SetLockers(Locker folder, Locker file, Locker asker, Locker release, Locker reader)
{
    folderLocker = folder;
    fileLocker = file;
    holderAsker = asker;
    releaser = release;
    readerAsker = reader;
}

void FolderLock::SetSystemFileReader(SystemFileReader read)
{
    systemFileReader() = read ? std::move(read) : SystemFileReader(Mounts::ReadSystemText);
}

void FolderLock::SetRightsGiver(RightsGiver give) { rightsGiver = give ? give : SharedRights::Give; }

void FolderLock::SetIdentityReader(IdentityReader read)
{
    identityReader() = read ? std::move(read) : IdentityReader(SystemIdentity);
}

// What identifies a file here: its device and inode, and the mount it is
// reached through where the kernel says (a drive mounted again may give its
// files the device and inodes they had).
bool FolderLock::SystemIdentity(int at, const char* path, int flags, Identity& identity)
{
    struct statx sx {};
    if (::statx(at, path, flags | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_MNT_ID, &sx) != 0)
        return false;
    identity = {makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino,
                (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0};
    return true;
}

namespace {
using File = FolderLock::FileAnswer;
using Folder = FolderLock::FolderAnswer;
using Decision = FolderLock::Decision;

constexpr unsigned bit(File answer) { return 1u << static_cast<unsigned>(answer); }
constexpr unsigned bit(Folder answer) { return 1u << static_cast<unsigned>(answer); }
template <typename... Answers>
constexpr unsigned of(Answers... answers)
{
    return (bit(answers) | ...);
}
constexpr unsigned kAny = ~0u;

constexpr Decision kTaken{FolderLock::Outcome::Taken}, kHere{FolderLock::Outcome::TakenOnThisComputer},
    kKeptOut{FolderLock::Outcome::HeldElsewhere}, kUnsure{FolderLock::Outcome::HeldElsewhere, true},
    kNone{FolderLock::Outcome::NotPossible};

struct Row {
    unsigned files, folders;
    Decision decision;
};

// The table in folderlock.h, row by row: the first that fits decides.
constexpr Row kRows[] = {
    {of(File::HeldForWriting), kAny, kKeptOut},
    {of(File::CopiesShare), kAny, kKeptOut},
    {of(File::SharedWithACopy), kAny, kKeptOut},
    {of(File::NoAnswer), of(Folder::HeldByAnother), kKeptOut},
    {of(File::Written, File::SharedAlone, File::SharedUntold), of(Folder::HeldByAnother), kUnsure},
    {of(File::LeftMissing), kAny, kUnsure},
    {of(File::Written), kAny, kTaken},
    {of(File::SharedAlone), kAny, kHere},
    {of(File::SharedUntold), of(Folder::Had), kHere},
    {of(File::SharedUntold), kAny, kUnsure},
    {of(File::NoAnswer), of(Folder::Had), kHere},
    {of(File::NoAnswer), of(Folder::HeldByAReader), kUnsure},
    {of(File::NoAnswer), of(Folder::NotToBeHad), kNone},
};
}

FolderLock::Decision FolderLock::Decide(FileAnswer file, FolderAnswer folder)
{
    for (const Row& row : kRows)
        if ((row.files & bit(file)) && (row.folders & bit(folder)))
            return row.decision;
    return kUnsure;   // never: every pair has a row
}

FolderLock::FolderLock(const FolderItem& folder, const std::string& formerLockFile) : path_(folder.NativePath())
{
    if (take(formerLockFile) && outcome_ != Outcome::HeldElsewhere)
        heldLocks().push_back(this);
}

FolderLock::FileAnswer FolderLock::tryFile(FolderAnswer folder, bool* broke)
{
    // A file this copy opened earlier may have been removed since, or
    // another put in its place: the one the name leads to is the lock, and
    // what this copy held of the one that went is a break in its hold.
    Identity there;
    if (file_ >= 0 && !(identityOf(folder_, kLockFileName, 0, there) && there.same(fileId_))) {
        if (broke)
            *broke = fileLock_ != FileLock::None;
        if (fileLock_ != FileLock::None)
            ReleaseFileLock(file_, releaser);
        closeIfOpen(file_);
        fileLock_ = FileLock::None;
        heldForReading_ = false;
    }
    if (fileLock_ == FileLock::Write)
        return FileAnswer::Written;
    if (file_ < 0) {
        // Where one who may write the folder holds it, that may be a copy
        // whose file went, or that could not make it: it makes the file at
        // its next check, so that no copy started meanwhile locks one there.
        const bool leftToTheHolder = folder == FolderAnswer::HeldByAnother;
        file_ = openLockFile(folder_, !leftToTheHolder);
        if (file_ < 0 && leftToTheHolder && errno == ENOENT) {
            fileError_ = 0;
            fileMissing_ = true;
            return FileAnswer::LeftMissing;
        }
        if (file_ < 0) {
            fileError_ = errno;
            struct stat st {};
            fileMissing_ = ::fstatat(folder_, kLockFileName, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
            return FileAnswer::NoAnswer;
        }
        fileError_ = 0;
        fileMissing_ = false;
        // Whoever may write the folder may lock it, whatever umask made it.
        shortfall_ = rightsGiver(folder_, file_, SharedRights::Kind::LockFile);
        identityOf(file_, "", AT_EMPTY_PATH, fileId_);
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
    // Only one who may write the diary can open the file to lock it for
    // reading: a copy, or a program of theirs.
    if (FileLockHolderSeen(file_, holderAsker) != 2)
        return FileAnswer::HeldForWriting;
    return shareOrNot(fileLock_ == FileLock::Read);
}

// The file held for reading: whether by a reader, which this copy shares it
// with (already, where `sharing`), or by copies alone.
FolderLock::FileAnswer FolderLock::shareOrNot(bool sharing)
{
    const SystemFileReader& read = systemFileReader();
    const auto readerThere = [&](const Sharers& listed) {
        return listed.reader || FileReaderSeen(file_, readerAsker ? readerAsker : holderAsker) != 0;
    };
    Sharers listed = sharersOf(file_, read);
    fileReader_ = programOf(listed.readerPid, read);
    if (sharing) {
        // Another share this copy's list shows is a copy starting here, which
        // sees this one's and lets go.
        if (readerThere(listed) || listed.copies > 1)
            return listed.copies > 0 ? FileAnswer::SharedAlone : FileAnswer::SharedUntold;
        return FileAnswer::CopiesShare;
    }
    if (!readerThere(listed))
        return FileAnswer::CopiesShare;
    if (ShareFileLockAtOnce(file_) != 0)
        return FileAnswer::HeldForWriting;
    fileLock_ = FileLock::Read;
    heldForReading_ = true;
    listed = sharersOf(file_, read);
    return listed.copies > 1 ? FileAnswer::SharedWithACopy
           : listed.copies   ? FileAnswer::SharedAlone
                             : FileAnswer::SharedUntold;
}

// The folder's lock not had, for `error`: who holds it, where the kernel's
// list names the process.
FolderLock::FolderAnswer FolderLock::folderAnswer(int error)
{
    if (error != EWOULDBLOCK) {
        folderError_ = error;
        return FolderAnswer::NotToBeHad;
    }
    const SystemFileReader& read = systemFileReader();
    int pid = -1;
    for (const Mounts::KernelLock& lock : locksOn(folder_, read))
        if (lock.kind == Mounts::KernelLock::Kind::Flock && pid <= 0)
            pid = lock.pid;
    folderHolder_ = programOf(pid, read);
    return mayOnlyRead(pid, folder_, read) ? FolderAnswer::HeldByAReader : FolderAnswer::HeldByAnother;
}

void FolderLock::readMount()
{
    // Read for the mount the file (or the folder) is on: a drive mounted over
    // another is the one its files are reached through.
    const bool fileLocked = fileLock_ == FileLock::Write, held = outcome_ != Outcome::NotPossible;
    const int locked = fileLocked ? file_ : folder_;
    const SystemFileReader& read = systemFileReader();
    struct stat st {};
    mount_ = {};
    if (held && ::fstat(locked, &st) == 0)
        mount_ = MountOf(st.st_dev, st.st_ino, read, Mounts::MountIdOf(locked, read));
    // The kernel keeps a FUSE folder's lock for its mount alone.
    if (!fileLocked && held)
        mount_ = {Mounts::IsFuse(mount_.type) ? Reach::ThisMount : Reach::ThisComputer, mount_.type, "", mount_.drive};
}

bool FolderLock::take(const std::string& formerLockFile, int opened)
{
    folder_ = file_ = -1;
    wentAway_ = false;
    folderLocked_ = false;
    fileLock_ = FileLock::None;
    folderError_ = fileError_ = lockError_ = 0;
    fileMissing_ = heldForReading_ = unsure_ = false;
    shortfall_ = {};
    fileReader_.clear();
    folderHolder_.clear();
    mount_ = {};
    outcome_ = Outcome::NotPossible;
    // Read-only is enough for the folder's lock; no descriptor is handed to
    // programs this one starts, which would otherwise keep the lock.
    const QByteArray path = QFile::encodeName(path_);
    folder_ = opened >= 0 ? opened : ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder_ < 0)
        return false;
    identityOf(folder_, "", AT_EMPTY_PATH, folderId_);
    folderLocked_ = LockFolderAtOnce(folder_, folderLocker) == 0;
    folderAnswer_ = folderLocked_ ? FolderAnswer::Had : folderAnswer(errno);
    fileAnswer_ = tryFile(folderAnswer_);
    const Decision decision = Decide(fileAnswer_, folderAnswer_);
    outcome_ = decision.outcome;
    unsure_ = decision.unsure;
    if (outcome_ == Outcome::HeldElsewhere) {
        letGo();
        // What a refusal names only where nothing tells whether a copy runs.
        if (!unsure_) {
            fileError_ = lockError_ = folderError_ = 0;
            fileMissing_ = false;
        }
        heldForReading_ = unsure_ && (fileAnswer_ == FileAnswer::SharedUntold || fileAnswer_ == FileAnswer::SharedAlone);
        return true;
    }
    takes_ = nextTake();
    // Where neither lock is had, the copy goes on as where there is none.
    if (outcome_ != Outcome::NotPossible)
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

bool FolderLock::Holds(int folder) const
{
    Identity open;
    return folder_ >= 0 && identityOf(folder, "", AT_EMPTY_PATH, open) && open.same(folderId_);
}

namespace {
bool onAnotherMount(const FolderLock::Identity& a, const FolderLock::Identity& b)
{
    return a.device != b.device || (a.mount && b.mount && a.mount != b.mount);
}

// The folder at `path`, opened, where it is still the one a look there found
// (`seen`): what is locked is what was looked at. -1 where it is not, or
// cannot be opened.
int openSeen(const QString& path, const FolderLock::Identity& seen)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    FolderLock::Identity opened;
    if (fd >= 0 && !(identityOf(fd, "", AT_EMPTY_PATH, opened) && opened.same(seen)))
        closeIfOpen(fd);
    return fd;
}
}

FolderLock::Presence FolderLock::KeepHold()
{
    if (lost_ == Presence::NotAlone)
        return lost_;
    const QByteArray path = QFile::encodeName(path_);
    Identity there;
    const bool found = identityOf(AT_FDCWD, path.constData(), 0, there);
    // Let go to another copy: taken again only on the folder held.
    if (folder_ < 0) {
        if (found && there.sameFile(folderId_))
            return takeAgain(openSeen(path_, there));
        if (lost_ == Presence::Here)
            lost_ = Presence::Gone;
        return lost_;
    }
    struct stat st {};
    const bool answers = ::fstat(folder_, &st) == 0;
    if (answers && found && there.same(folderId_))
        return wentAway_ ? takeAgain(openSeen(path_, there)) : mendHold();
    if (!answers || !stillMounted()) {
        wentAway_ = true;
        lost_ = Presence::Gone;
        // Mounted again: the diary, with its lock file, on another mount at
        // the path. A folder that merely stands there is not the one held.
        if (found && onAnotherMount(there, folderId_))
            return takeAgain(withLockFile(openSeen(path_, there)));
        return lost_;
    }
    // The folder held is there, wherever its path leads. The same folder
    // through another mount (one mounted over it): the locks held are on the other.
    if (found && there.sameFile(folderId_))
        return takeAgain(openSeen(path_, there));
    if (st.st_nlink == 0) {
        lost_ = Presence::Removed;
        return lost_;
    }
    movedTo_ = placeNow();
    // Back at its path since that was looked at.
    if (!movedTo_.empty() && movedTo_ == QFile::encodeName(QDir::cleanPath(path_)).toStdString())
        return wentAway_ ? takeAgain(openSeen(path_, folderId_)) : mendHold();
    lost_ = Presence::Moved;
    return lost_;
}

// The folder is the one locked: what this copy holds of the file's lock is
// made whole where it can be.
FolderLock::Presence FolderLock::mendHold()
{
    lost_ = Presence::Here;
    // Held by another at the start (one who may read the folder): had once
    // let go, it keeps out a copy that finds the lock file missing.
    if (!folderLocked_ && folderError_ == 0)
        folderLocked_ = LockFolderAtOnce(folder_, folderLocker) == 0;
    bool broke = false;
    const FileAnswer answer = tryFile(FolderAnswer::Had, &broke);
    switch (answer) {
    case FileAnswer::HeldForWriting:
    case FileAnswer::CopiesShare:
    case FileAnswer::SharedWithACopy:
        // Started meanwhile where this copy's locks do not reach (another
        // computer), or while the file was missing; or, where this copy
        // still shares a reader's lock that no reader holds now, sharing it
        // unseen since the reader held it: that copy takes the write lock
        // once this one lets go.
        lost_ = answer == FileAnswer::CopiesShare && fileLock_ == FileLock::Read ? Presence::NotAlone
                                                                                 : Presence::TakenMeanwhile;
        letGo();
        outcome_ = Outcome::HeldElsewhere;
        return lost_;
    default:
        break;
    }
    // What is held now: a file in the place of the one held may be one that
    // cannot be had, or that a reader holds.
    const Outcome was = outcome_;
    outcome_ = answer == FileAnswer::Written                      ? Outcome::Taken
               : folderLocked_ || fileLock_ == FileLock::Read ? Outcome::TakenOnThisComputer
                                                              : Outcome::NotPossible;
    if (outcome_ != was || broke)
        readMount();
    // Another copy may have written meanwhile: where the file held went, or
    // where copies elsewhere were not kept out till now.
    if (broke || (outcome_ == Outcome::Taken && was != Outcome::Taken))
        takes_ = nextTake();
    return Presence::Here;
}

// Taken anew on the folder `opened`, where it was opened; where it could not
// be (the path changed since the look), nothing is let go: asked again at
// the next check.
FolderLock::Presence FolderLock::takeAgain(int opened)
{
    if (opened < 0)
        return lost_;
    const bool wasGone = wentAway_ || lost_ == Presence::TakenWhileGone;
    letGo();
    take({}, opened);
    if (outcome_ == Outcome::HeldElsewhere)
        lost_ = wasGone ? Presence::TakenWhileGone : Presence::TakenMeanwhile;
    else
        lost_ = Presence::Here;
    return lost_;
}

// The open folder `opened`, where it holds a lock file: a diary, not an empty
// mount point; else closed, -1.
int FolderLock::withLockFile(int opened)
{
    struct stat st {};
    if (opened >= 0 && !(::fstatat(opened, kLockFileName, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)))
        closeIfOpen(opened);
    return opened;
}

// Whether the mount the folder held is on is still mounted: a drive let go
// lazily leaves its open folders answering. Where the kernel does not say, it is.
bool FolderLock::stillMounted() const
{
    const SystemFileReader& read = systemFileReader();
    const int mount = Mounts::MountIdOf(folder_, read);
    const std::string table = mount > 0 ? read("/proc/self/mountinfo") : std::string();
    return table.empty() || Mounts::Listed(table, mount);
}

// Where the folder held is now, as the kernel names its open folder, where a
// look there finds it; "" where that cannot be told (it moved again since,
// or the name leads elsewhere).
std::string FolderLock::placeNow() const
{
    char link[PATH_MAX + 1];
    const std::string self = "/proc/self/fd/" + std::to_string(folder_);
    const ssize_t n = ::readlink(self.c_str(), link, PATH_MAX);
    if (n <= 0 || link[0] != '/')
        return {};
    link[n] = '\0';
    Identity there;
    return identityOf(AT_FDCWD, link, 0, there) && there.same(folderId_) ? std::string(link) : std::string();
}

namespace {
std::string orAnother(const std::string& program) { return program.empty() ? "another program" : program; }

// The reason SharedRights gives for what it could not give.
std::string reasonOf(int error)
{
    return error == SharedRights::kModeKept ? "its drive answered the change as made and kept the mode it had"
                                            : std::strerror(error);
}

// What SharedRights::Give could not give the lock file, and why.
std::string notGiven(const SharedRights::Shortfall& shortfall)
{
    using Part = SharedRights::Shortfall::Part;
    const char* what = shortfall.part == Part::Owner   ? "cannot be given to the data folder's owner"
                       : shortfall.part == Part::Group ? "cannot be given the data folder's group"
                       : shortfall.part == Part::Acl   ? "cannot be given the ACL that lets the data folder's writers "
                                                         "open it"
                                                       : "cannot be given the mode that lets the data folder's "
                                                         "writers open it";
    return std::string(what) + " (" + reasonOf(shortfall.error) + "), so that the others who may write the "
           "folder cannot lock it";
}
}

// Whether a refusal names the program that holds the file for reading:
// where the file's rights could not be given, that the folder's holder may
// be a copy that cannot open it says more.
bool FolderLock::namesTheReader() const
{
    return fileAnswer_ == FileAnswer::SharedUntold ||
           (fileAnswer_ == FileAnswer::SharedAlone && shortfall_.part == SharedRights::Shortfall::Part::None);
}

std::string FolderLock::WhyKeptOut(const std::string& path) const
{
    if (outcome_ != Outcome::HeldElsewhere || !unsure_)
        return {};
    std::string why = "its lock file " + Quoted(path + "/" + kLockFileName) + " ";
    switch (fileAnswer_) {
    case FileAnswer::LeftMissing:
        why += "is missing";
        break;
    case FileAnswer::NoAnswer:
        why += fileError_ ? std::string(fileMissing_ ? "cannot be made (" : "cannot be opened for writing (") +
                                std::strerror(fileError_) + ")"
                          : "cannot be locked (" + std::string(std::strerror(lockError_)) + ")";
        break;
    default:
        why += namesTheReader() ? "is locked for reading by " + orAnother(fileReader_)
               : shortfall_.part != SharedRights::Shortfall::Part::None ? notGiven(shortfall_)
                                                                        : std::string("is not locked");
        break;
    }
    why += ", and the data folder itself ";
    if (folderAnswer_ == FolderAnswer::NotToBeHad)
        return why + "cannot be locked here (" + std::strerror(folderError_) + ")";
    why += "is locked by " + orAnother(folderHolder_);
    return folderAnswer_ == FolderAnswer::HeldByAReader ? why + ", which may only read it" : why;
}

std::string FolderLock::WhatLetsItIn() const
{
    if (outcome_ != Outcome::HeldElsewhere || !unsure_)
        return {};
    // Where one who may write the folder holds it, nothing the file answers lets a copy in.
    if (folderAnswer_ == FolderAnswer::HeldByAnother && namesTheReader())
        return "the program that locks the data folder has let go of it";
    if (fileAnswer_ != FileAnswer::SharedUntold)
        return "that program has let go of the data folder";
    return folderAnswer_ == FolderAnswer::NotToBeHad ? "that program has let go of the file"
                                                      : "one of those programs has let go";
}

std::vector<std::string> FolderLock::WhatItMisses(const std::string& path) const
{
    std::vector<std::string> lines;
    const std::string folder = "the data folder " + Quoted(path);
    const std::string lockFile = "its lock file " + Quoted(path + "/" + kLockFileName);
    std::string because;
    if (const int error = fileError_)
        because = ", because " + lockFile + " cannot be " + (fileMissing_ ? "made" : "opened for writing") + " (" +
                  std::strerror(error) + ")";
    else if (const int error = lockError_)
        because = ", because " + lockFile + " cannot be locked (" + std::strerror(error) + ")";
    else if (heldForReading_)
        because = ", because " + lockFile + " is locked for reading by " + orAnother(fileReader_);
    const bool thisMount = mount_.reach == Reach::ThisMount;
    const std::string only = folder + " can be locked " + (thisMount ? "through this mount only" : "on this computer only");
    const std::string keepOut = thisMount ? "; make sure that no copy of Kavora uses it through another mount or from "
                                            "another computer at the same time."
                                          : "; make sure that no copy of Kavora on another computer uses it at the "
                                            "same time.";
    if (shortfall_.part != SharedRights::Shortfall::Part::None && outcome_ != Outcome::HeldElsewhere &&
        outcome_ != Outcome::NotPossible)
        lines.push_back(folder + " can be locked on this computer only, because " + lockFile + " " +
                        notGiven(shortfall_) + "; make sure that no copy of Kavora on another computer uses it at "
                        "the same time.");
    if (shortfall_.leftOpen != 0 && (outcome_ == Outcome::Taken || outcome_ == Outcome::TakenOnThisComputer))
        lines.push_back("the lock file " + Quoted(path + "/" + kLockFileName) +
                        " of the data folder can be opened by those who may only read the folder, because its "
                        "mode cannot be changed (" + reasonOf(shortfall_.leftOpen) + "): one of them could hold "
                        "it for reading, which keeps a copy of Kavora started meanwhile from locking it for itself.");
    switch (outcome_) {
    case Outcome::Taken:
        if (thisMount)
            lines.push_back(only + ", because its FUSE drive (" + Quoted(mount_.drive) + ") does not lock files itself" +
                            keepOut);
        if (mount_.reach == Reach::ThisComputer)
            lines.push_back(only + ", because it is mounted with " + Quoted(mount_.option) + " (" + Quoted(mount_.drive) +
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
