#pragma once
// The answers of filesystems other than this machine's disk, for the seams of
// the lock (FolderLock::SetLockers), the save (AtomicSave::SetSystemCalls) and
// the rename (FolderItem::SetRenameCall).
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FilesystemAnswers {

inline int refusedAs(int errorNumber)
{
    errno = errorNumber;
    return -1;
}

// A lock that a network or FUSE mount takes on this machine alone: a copy on
// another machine is told it has it, however many others hold it.
inline int takenHereAlone(int) { return 0; }
// A lock refused as a security module (SELinux, AppArmor) or a FUSE daemon
// refuses it; for a byte-range lock, also how a held one is answered.
inline int refusedAccess(int) { return refusedAs(EACCES); }
// Whether another holds a byte-range lock (FolderLock::SetLockers' holder
// question): the SMB client sees the holder it was refused for; a security
// module or a FUSE daemon refusing every lock refuses the question as well
// (refusedAccess).
inline int someoneHoldsIt(int) { return 1; }
inline int nobodyHoldsIt(int) { return 0; }
// Someone holds it for reading only, as anyone who may read the file can.
inline int someoneReadsIt(int) { return 2; }
// A lock another holds, as the kernel answers it.
inline int heldByAnother(int) { return refusedAs(EWOULDBLOCK); }
// A mount without a lock service (NFS without lockd, "nolock").
inline int noLocksHere(int) { return refusedAs(ENOLCK); }
// A mount that locks no folder (a lock asked of one fails so).
inline int refusedBadDescriptor(int) { return refusedAs(EBADF); }

// A rename refused as `errorNumber`: EINVAL from a filesystem that cannot
// rename without replacing in one step (some network ones), ENOSYS from a
// kernel without renameat2.
template <int errorNumber>
int renameRefused(int, const char*, int, const char*, unsigned)
{
    return refusedAs(errorNumber);
}

// faccessat2 refused as `errorNumber`: EPERM from a container's seccomp
// profile (Docker's before 20.10), ENOSYS from a kernel before 5.8.
template <int errorNumber>
int accessRefused(int, const char*, int, int)
{
    return refusedAs(errorNumber);
}

// A close that reports the write error of a mount that writes only then (NFS,
// SMB, FUSE); the descriptor goes all the same, as close(2) does on Linux.
inline int closeWithWriteError(int fd)
{
    ::close(fd);
    return refusedAs(EIO);
}

// Whether the file `name` in the open `folder` (a path where AT_FDCWD) is
// open in this process, as a FUSE drive's client sees the files open through it.
inline bool openHere(int folder, const char* name)
{
    struct stat file {};
    if (::fstatat(folder, name, &file, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    DIR* fds = ::opendir("/proc/self/fd");
    bool open = false;
    for (const dirent* entry; fds && !open && (entry = ::readdir(fds));) {
        struct stat st {};
        const int fd = ::atoi(entry->d_name);
        open = entry->d_name[0] != '.' && fd != ::dirfd(fds) && ::fstat(fd, &st) == 0 && st.st_dev == file.st_dev &&
               st.st_ino == file.st_ino;
    }
    if (fds)
        ::closedir(fds);
    return open;
}

// A rename as Samba through smbnetfs answers it: a file open here is not
// renamed (EBUSY), and where another file has the new name, that one is
// removed first; a rename that must not replace cannot be asked (EINVAL), as
// on a FUSE drive without it.
inline int renamedAsSmbnetfs(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    if (flags != 0)
        return refusedAs(EINVAL);
    if (openHere(fromFolder, from)) {
        ::unlinkat(toFolder, to, 0);
        return refusedAs(EBUSY);
    }
    return ::renameat(fromFolder, from, toFolder, to);
}

// As renamedAsSmbnetfs, with the server answering EIO to a rename over another
// file once it has removed that file.
inline int renamedAsSmbnetfsLosingServer(int fromFolder, const char* from, int toFolder, const char* to,
                                         unsigned flags)
{
    struct stat st {};
    if (flags == 0 && !openHere(fromFolder, from) && ::fstatat(toFolder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        ::unlinkat(toFolder, to, 0);
        return refusedAs(EIO);
    }
    return renamedAsSmbnetfs(fromFolder, from, toFolder, to, flags);
}

}
