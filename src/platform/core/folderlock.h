#pragma once
// A lock on a folder held for the life of the object, so that two running
// copies of the program never work on the same files. Two kernel locks, each
// taken at once or not at all, so that two copies started at the same instant
// cannot both get them, and each going with the process that holds it, so
// that a copy that crashed or was killed never blocks the next:
// - on the folder itself (flock): it needs no right to write, but on a network
//   filesystem (NFS, SMB) or a FUSE mount the kernel takes it on this machine
//   alone (those lock only regular files on the server), and says it is taken;
// - on the file ".kavora-running" in the folder, opened for writing, with a
//   byte-range lock over the whole file (see LockFileAtOnce): the server holds
//   it, so it keeps out a copy on another computer, and it meets the locks the
//   server takes for its clients, so a copy on the computer that shares the
//   folder and a copy on a client keep each other out too. Made when missing
//   (writable by those who may write the folder, and by nobody else) and never
//   removed, so that no copy can lock a file that another is about to replace.
// The copy is refused when another holds either. Where only the folder's lock
// could be had (the file cannot be opened for writing, or its filesystem has
// no lock service), it holds on this computer alone; where neither can be had,
// there is none. Released when the object goes.
#include <string>
#include "folderitem.h"
#include "lockatonce.h"

class FolderLock {
public:
    enum class Outcome {
        Taken,          // this copy holds the lock
        HeldElsewhere,  // a running copy holds it
        NotPossible,    // no such folder, or the filesystem offers no lock
        TakenOnThisComputer,   // the folder's lock only: copies on other computers are not kept out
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
    // (it could not be made). 0 where it was opened, its lock had or not, and
    // where it was not tried (no folder, or a copy holds the folder's lock).
    int fileError() const { return fileError_; }
    bool fileMissing() const { return fileMissing_; }

    // How the folder and the file are locked (LockFolderAtOnce and
    // LockFileAtOnce by default); tests give them the answers of filesystems
    // that lock on this machine alone or not at all. nullptr: the system's.
    static void SetLockers(Locker folder, Locker file = nullptr);

private:
    int folder_ = -1, file_ = -1;
    int fileError_ = 0;
    bool fileMissing_ = false;
    Outcome outcome_ = Outcome::NotPossible;
};
