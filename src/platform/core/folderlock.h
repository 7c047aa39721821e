#pragma once
// A lock on a folder held for the life of the object, so that two running
// copies of the program never work on the same files. Two kernel locks
// (flock), each taken at once or not at all, so that two copies started at the
// same instant cannot both get them, and each going with the process that
// holds it, so that a copy that crashed or was killed never blocks the next:
// - on the folder itself: it needs no right to write, but on a network
//   filesystem (NFS, SMB) or a FUSE mount the kernel takes it on this machine
//   alone (those lock only regular files on the server), and says it is taken;
// - on the file ".kavora-running" in the folder, opened for writing: that lock
//   the server holds, so it keeps out a copy on another machine. Made when
//   missing and never removed, so that no copy can lock a file that another is
//   about to replace.
// The copy is refused when another holds either. Where the folder cannot be
// written (no lock file), the folder's lock is the lock; where neither can be
// had, there is none. Released when the object goes.
#include <string>
#include "folderitem.h"
#include "lockatonce.h"

class FolderLock {
public:
    enum class Outcome {
        Taken,          // this copy holds the lock
        HeldElsewhere,  // a running copy holds it
        NotPossible,    // no such folder, or the filesystem offers no lock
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

    // How the folder itself is locked, flock(2) by default; tests give it the
    // answers of filesystems that lock folders on this machine alone or not at
    // all. nullptr restores flock.
    using FolderLocker = Locker;
    static void SetFolderLocker(FolderLocker locker);

private:
    int folder_ = -1, file_ = -1;
    Outcome outcome_ = Outcome::NotPossible;
};
