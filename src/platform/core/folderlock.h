#pragma once
// A lock on a folder held for the life of the object, so that two running
// copies of the program never work on the same files. It is the kernel's lock
// on the folder itself (flock): taking it is one step, so two copies started
// at the same instant cannot both get it; it needs no file in the folder and no
// right to write there; and it goes with the process that holds it, so a copy
// that crashed or was killed never blocks the next. Where the folder itself
// cannot be locked (an NFS mount takes a lock only on a file open for writing),
// a file in it is locked instead: made when missing and never removed, so that
// no copy can lock a file that another is about to replace. Released when the
// object goes.
#include <string>
#include "folderitem.h"

class FolderLock {
public:
    enum class Outcome {
        Taken,          // this copy holds the lock
        HeldElsewhere,  // a running copy holds it
        NotPossible,    // no such folder, or the filesystem offers no lock
    };
    // The file locked where the folder cannot be.
    static constexpr char kLockFileName[] = ".kavora-running";

    // Tries once, at once. `formerLockFile`, when given, names a lock file that
    // an earlier way of locking left in the folder: once the lock is taken it
    // is removed if it is a regular file (it no longer means anything).
    explicit FolderLock(const FolderItem& folder, const std::string& formerLockFile = {});
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    Outcome outcome() const { return outcome_; }

    // How the folder itself is locked, flock(2) by default; tests make it fail
    // as it does on filesystems that lock only files. nullptr restores flock.
    using FolderLocker = int (*)(int fd, int operation);
    static void SetFolderLocker(FolderLocker locker);

private:
    int fd_ = -1;
    Outcome outcome_ = Outcome::NotPossible;
};
