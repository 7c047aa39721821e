#pragma once
// A lock on a folder held for the life of the object, so that two running
// copies of the program never work on the same files. The lock is a hidden file
// in the folder; one left behind by a copy that is no longer running (a crash,
// a kill) is taken over, whatever its age. Released when the object goes.
#include <memory>
#include <string>
#include "folderitem.h"

class QLockFile;

class FolderLock {
public:
    enum class Outcome {
        Taken,          // this copy holds the lock
        HeldElsewhere,  // a running copy holds it
        NotPossible,    // no lock file can be made there (no such folder, no rights)
    };
    // Tries once, at once; `name` is the lock file's name in `folder`.
    FolderLock(const FolderItem& folder, const std::string& name);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    Outcome outcome() const { return outcome_; }

private:
    std::unique_ptr<QLockFile> lock_;
    Outcome outcome_ = Outcome::NotPossible;
};
