#pragma once
// A lock on a folder held for the life of the object, so that two running
// copies of the program never work on the same files. It is the kernel's lock
// on the folder itself (flock): taking it is one step, so two copies started
// at the same instant cannot both get it; it needs no file in the folder and no
// right to write there; and it goes with the process that holds it, so a copy
// that crashed or was killed never blocks the next. Released when the object goes.
#include <string>
#include "folderitem.h"

class FolderLock {
public:
    enum class Outcome {
        Taken,          // this copy holds the lock
        HeldElsewhere,  // a running copy holds it
        NotPossible,    // no such folder, or the filesystem offers no lock
    };
    // Tries once, at once. `formerLockFile`, when given, names a lock file that
    // an earlier way of locking left in the folder: once the lock is taken it
    // is removed if it is a regular file (it no longer means anything).
    explicit FolderLock(const FolderItem& folder, const std::string& formerLockFile = {});
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    Outcome outcome() const { return outcome_; }

private:
    int fd_ = -1;
    Outcome outcome_ = Outcome::NotPossible;
};
