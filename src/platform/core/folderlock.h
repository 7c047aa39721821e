#pragma once
// A lock on a folder held for the life of the object, so that two running
// copies of the program never work on the same files. Two kernel locks, each
// taken at once or not at all, so that two copies started at the same instant
// cannot both get them, and each going with the process that holds it, so
// that a copy that crashed or was killed never blocks the next:
// - on the folder itself (flock): it needs no right to write, but on a network
//   filesystem (NFS, SMB) or a FUSE mount the kernel takes it on this machine
//   alone (those lock only regular files on the server);
// - on the file ".kavora-running" in the folder, opened for writing, with a
//   byte-range write lock over the whole file (LockFileAtOnce): the server
//   holds it, so it keeps out a copy on another computer, and it meets the
//   locks the server takes for its clients. Made when missing and never
//   removed, so that no copy can lock a file that another is about to
//   replace. Only those who may write the folder may open it (SharedRights):
//   one who may only read it could lock it for reading and so keep a copy
//   from telling whether another runs. Released before it is closed, as a
//   FUSE drive is never told of its lock at close.
// Either lock can be had by one who is no copy (the folder's by anyone who
// may read it, the file's read lock by the owner's backup tool). A copy that
// finds the file held for reading shares that read lock but for one byte far
// beyond any end (kLeftOutByte), which a reader's lock covers and a copy's
// does not, and reads the kernel's list of locks (/proc/locks, where it
// shows this copy's own) once it shared. A missing file is made, except where
// another holds the folder: it is left for that one to make. The first row
// that fits what the two locks answered decides (Decide):
//
//   the file's lock                     the folder's lock     outcome
//   ----------------------------------  --------------------  ---------------------
//   held for writing by another         any                   HeldElsewhere
//   held for reading, nothing over the  any                   HeldElsewhere: copies
//     left-out byte and no reader                              share it (one runs)
//     in the kernel's list
//   held for reading by a reader, and   any                   HeldElsewhere
//     shared by this copy; the kernel's
//     list shows another copy's share
//   not to be had (not opened for       held by another       HeldElsewhere
//     writing, or its lock refused:
//     ENOLCK, ...)
//   had for writing, or shared as       held by another       HeldElsewhere, unsure:
//     below                                                     a copy may hold the
//                                                               folder (see below)
//   missing, left for the folder's      any (only held by     HeldElsewhere, unsure
//     holder to make                      another leaves it)
//   had for writing                     any other             Taken
//   shared; the list shows this copy's  any other             TakenOnThisComputer
//     alone
//   shared; the list does not show      had                   TakenOnThisComputer
//     this copy's                       any other             HeldElsewhere, unsure
//   not to be had                       had                   TakenOnThisComputer
//                                       held by a reader      HeldElsewhere, unsure
//                                       not to be had         NotPossible
//
// "held by a reader": the kernel's list names the process holding the
// folder's lock, and that process may only read the folder (by its mode;
// root, or a folder with an ACL, never so). "held by another": one who may
// write the folder, who may be a copy whose lock file was removed or could
// not be made. "unsure": nothing tells whether a copy runs; WhyKeptOut says
// why. Of two shares on this computer, each read the list after it shared,
// so the later saw the other's. What no lock keeps out is a copy started
// where no folder lock of the running one reaches after the lock file was
// removed or replaced: the running one finds it at its next check (KeepHold).
#include <sys/types.h>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "folderitem.h"
#include "lockatonce.h"
#include "mounts.h"
#include "sharedrights.h"

class FolderLock {
public:
    enum class Outcome {
        Taken,          // this copy holds the lock
        HeldElsewhere,  // a running copy holds it (or, see WhyKeptOut, may)
        NotPossible,    // no such folder, or the filesystem offers no lock
        // The folder's lock, and at most a read lock on the file shared with
        // another: copies on other computers are not kept out.
        TakenOnThisComputer,
    };
    // The file locked in the folder.
    static constexpr char kLockFileName[] = ".kavora-running";

    // Tries once, at once. `formerLockFile`, when given, names a lock file that
    // an earlier way of locking left in the folder: once the lock is taken it
    // is removed if it is a regular file (it no longer means anything).
    explicit FolderLock(const FolderItem& folder, const std::string& formerLockFile = {});
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    Outcome outcome() const { return outcome_; }
    // Why the lock file could not be opened for writing (an errno: EACCES for
    // a file or a folder this person may not write, EROFS, EISDIR for a folder
    // in its place, ELOOP for a link, ...), and whether it was missing then
    // (it could not be made, or was left for the folder's holder to make). 0
    // where it was opened, its lock had or not, where it was left missing,
    // and where it was not tried (no folder) or a copy holds the lock.
    int fileError() const { return fileError_; }
    bool fileMissing() const { return fileMissing_; }
    // Why the lock file, opened, could not be locked (ENOLCK where its mount
    // has no lock service, EACCES where every lock is refused, ...); 0 where
    // it was locked, held by another copy, or not opened.
    int lockError() const { return lockError_; }
    // Whether the file's write lock could not be had because another holds it
    // for reading only: this copy then shares that read lock.
    bool heldForReading() const { return heldForReading_; }
    // Why this copy is kept out where nothing tells whether a copy runs (the
    // rows "unsure" of the table): one clause naming the file, what holds it
    // and the folder's lock (the programs where the kernel names them, the
    // system's reason), for the refusal to say; and what lets the next start
    // in ("that program has let go of the file", ...). "" where another copy
    // holds the lock, or where this copy is not kept out.
    std::string WhyKeptOut(const std::string& path) const;
    std::string WhatLetsItIn() const;

    // The lock this process holds on its data folder: the first one made that
    // did not find another copy there and still lives; nullptr where none.
    static FolderLock* Held();
    // The folder as given.
    const QString& path() const { return path_; }
    // Checks that the folder is still the one locked, from what its open
    // folder answers (the path is looked at only to tell whether it leads
    // there), and locks again what broke:
    // - Here: the path leads to it. A copy that holds less than the file's
    //   write lock tries for it again, and where the lock file is gone or
    //   another is in its place, the one there is locked (made anew where
    //   missing) as a new take; TakenMeanwhile where another copy holds it.
    // - Moved (to movedTo()) or Removed: it answers, and the path leads
    //   elsewhere or to nothing. A folder at the path is someone else's; once
    //   the path leads to the one held again, the hold goes on.
    // - Gone: it answers an error, or its mount is no longer mounted: its
    //   drive went. The lock is taken anew once it answers again at the path,
    //   or a folder with a lock file stands there on another mount (the drive
    //   mounted again, which may give it another device and inode): Here, or
    //   TakenWhileGone where another copy took it meanwhile. The same folder
    //   reached through another mount (one mounted over it) is taken anew too.
    // - NotAlone: this copy shared a reader's read lock, and once the reader
    //   let go the write lock could still not be had: another copy (on
    //   another computer) may be writing. Said from then on.
    // outcome() then says what is held.
    enum class Presence { Here, Gone, Moved, Removed, TakenMeanwhile, TakenWhileGone, NotAlone };
    Presence KeepHold();
    // The number of this hold of the folder, held without a break since: a
    // new one (never one another lock of this process had) where the hold
    // begins and at every break in it, and at nothing else. A break is a time
    // when another copy may have written: the lock file removed, or another
    // put in its place, and the one there locked; the lock taken again after
    // another copy took it, after the drive was gone, or through another
    // mount; the hold growing to keep out copies on other computers, which
    // it did not keep out before. A check that finds the hold as it was, or
    // the folder moved and back where it was, keeps the number. While the
    // hold is broken, KeepHold says so (not Here). What this copy knew of the
    // folder under an earlier number may have been changed since.
    uint64_t takes() const { return takes_; }
    // Where the folder is now, for Moved; "" where that cannot be told.
    const std::string& movedTo() const { return movedTo_; }
    // Whether the open folder `folder` is the one this lock holds (the same
    // device, inode and mount), so that what is done through it is done there.
    bool Holds(int folder) const;

    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        uint64_t mount = 0;   // 0 where the kernel does not say
        bool sameFile(const Identity& o) const { return device == o.device && inode == o.inode; }
        bool same(const Identity& o) const { return sameFile(o) && (!mount || !o.mount || mount == o.mount); }
    };

    // How far the lock reaches where this copy holds it: for the file's lock
    // (Taken), as the mount keeps it; for the folder's lock alone
    // (TakenOnThisComputer), this computer, or a FUSE drive's mount.
    enum class Reach {
        Everywhere,     // as far as the filesystem's locks go, a server's included
        ThisMount,      // a FUSE drive that passes no locks on: the kernel keeps it for this mount
        ThisComputer,   // a network folder mounted to lock on this computer alone
    };
    struct Mount {
        Reach reach = Reach::Everywhere;
        std::string type;     // the filesystem's type as mounted ("fuse.sshfs", "nfs4", "cifs")
        std::string option;   // for ThisComputer, the mount option that makes it so ("nolock")
        // The drive as a person knows it: its type, or, for a FUSE drive that
        // gives no subtype, its source ("mfs#mfsmaster:9421"); see Mounts::DriveName.
        std::string drive;
    };
    const Mount& mount() const { return mount_; }
    // What this lock misses where it does not keep every other copy out, one
    // line each (none where it does, or where another copy holds it): where
    // the lock file could not be opened for writing or locked, which file and
    // the system's reason; where its lock holds on this mount or computer
    // only, why. `path` is the data folder as the person knows it.
    std::vector<std::string> WhatItMisses(const std::string& path) const;

    // How far a lock on the file `inode` of the device `device` reaches, from
    // the mount table (/proc/self/mountinfo: the line of the mount `mountId`,
    // the mount the file is on, where it is known; else of the device) and,
    // on a FUSE mount, the locks the kernel keeps itself (/proc/locks), each
    // read through `read` (given a path, its text; "" where it cannot be
    // read). A lock that a FUSE drive passes on is not there; one it keeps
    // is. NFS keeps the locks of a mount with "nolock" or "local_lock=posix"
    // or "=all" on this computer (not "local_lock=flock": that is for flock
    // alone), SMB those of "nobrl".
    using SystemFileReader = Mounts::SystemFileReader;
    static Mount MountOf(dev_t device, ino_t inode, const SystemFileReader& read, int mountId = 0);

    // How the folder and the file are locked (LockFolderAtOnce and
    // LockFileAtOnce by default), how it is asked whether another holds the
    // file's lock (FileLockHolderSeen), how it is released (ReleaseFileLock)
    // and whether a reader holds the left-out byte (FileReaderSeen; where only
    // `holderAsker` is given, its answer); tests give them the answers of
    // filesystems that lock on this machine alone or not at all. nullptr: the system's.
    static void SetLockers(Locker folder, Locker file = nullptr, Locker holderAsker = nullptr,
                           Locker releaser = nullptr, Locker readerAsker = nullptr);
    // Where the mount table, the open files' mounts, the kernel's locks and
    // the processes' names and ids (/proc/<pid>/comm, status) are read;
    // nullptr: /proc.
    static void SetSystemFileReader(SystemFileReader read);
    // How a new or found lock file is given its rights (SharedRights::Give by
    // default); nullptr: that.
    using RightsGiver = SharedRights::Shortfall (*)(int folder, int file, SharedRights::Kind kind);
    static void SetRightsGiver(RightsGiver give);
    // How a file is identified (statx's device, inode and mount id), from the
    // folder `at` and `path` as statx takes them (AT_SYMLINK_NOFOLLOW always
    // added); nullptr: SystemIdentity.
    using IdentityReader = std::function<bool(int at, const char* path, int flags, Identity& identity)>;
    static void SetIdentityReader(IdentityReader read);
    static bool SystemIdentity(int at, const char* path, int flags, Identity& identity);

    // What the lock file answered when tried (see the table above).
    enum class FileAnswer {
        Written,          // had for writing
        HeldForWriting,   // held for writing by another
        CopiesShare,      // held for reading by copies alone
        SharedWithACopy,  // held for reading by a reader, shared; the kernel's list shows another copy's share
        SharedAlone,      // ... shows this copy's alone
        SharedUntold,     // ... does not show this copy's
        LeftMissing,      // missing, and left for the folder's holder to make
        NoAnswer,         // not to be had
    };
    enum class FolderAnswer { Had, HeldByAnother, HeldByAReader, NotToBeHad };
    struct Decision {
        Outcome outcome;
        bool unsure = false;   // HeldElsewhere where nothing tells whether a copy runs
        bool operator==(const Decision&) const = default;
    };
    // The rule alone: the table above, row by row.
    static Decision Decide(FileAnswer file, FolderAnswer folder);

private:
    enum class FileLock { None, Read, Write };

    // False where the folder could not be opened; `opened`, where given, is it.
    bool take(const std::string& formerLockFile, int opened = -1);
    FileAnswer tryFile(FolderAnswer folder, bool* broke = nullptr);
    FileAnswer shareOrNot(bool sharing);
    FolderAnswer folderAnswer(int error);
    void readMount();
    void letGo();
    Presence mendHold();
    bool namesTheReader() const;
    Presence takeAgain(int opened);
    static int withLockFile(int opened);
    bool stillMounted() const;
    std::string placeNow() const;

    QString path_;
    int folder_ = -1, file_ = -1;
    bool folderLocked_ = false;
    FileLock fileLock_ = FileLock::None;
    int folderError_ = 0, fileError_ = 0, lockError_ = 0;
    bool fileMissing_ = false, heldForReading_ = false;
    SharedRights::Shortfall shortfall_;
    FileAnswer fileAnswer_ = FileAnswer::NoAnswer;
    FolderAnswer folderAnswer_ = FolderAnswer::NotToBeHad;
    bool unsure_ = false;
    // The programs holding the file for reading and the folder, as the
    // kernel names them ("tar (process 4242)"); "" where it does not.
    std::string fileReader_, folderHolder_;
    Mount mount_;
    Outcome outcome_ = Outcome::NotPossible;
    Presence lost_ = Presence::Here;   // what the last check found, where not Here
    bool wentAway_ = false;            // its drive went since the lock was taken
    Identity folderId_, fileId_;
    std::string movedTo_;
    uint64_t takes_ = 0;
};
