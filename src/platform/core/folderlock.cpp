#include "folderlock.h"

#include <QLockFile>

FolderLock::FolderLock(const FolderItem& folder, const std::string& name)
{
    const FolderItemPtr file = folder.Directory() ? folder.Child(name) : nullptr;
    if (!file)
        return;
    lock_ = std::make_unique<QLockFile>(file->NativePath());
    // The copy holding the lock may run for days: only a holder that is gone
    // makes the lock stale, never its age.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        outcome_ = Outcome::Taken;
    else if (lock_->error() == QLockFile::LockFailedError)
        outcome_ = Outcome::HeldElsewhere;
}

FolderLock::~FolderLock() = default;   // QLockFile removes the file it holds
