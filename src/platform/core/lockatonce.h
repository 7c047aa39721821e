#pragma once
#include <sys/types.h>

// The kernel's locks, taken at once or not at all. Both belong to the
// open file, not to a descriptor or the process: a second descriptor of it
// (dup) shares the lock, closing that one keeps it, and it goes when the last
// descriptor of the open file closes (or the process ends).
// 0 when taken; -1 with errno otherwise: EWOULDBLOCK when another open file
// holds it, anything else (ENOLCK, EBADF, EACCES, ...) when it cannot be had there.
// `locker` stands in for the system's call where a test gives a filesystem's
// answers: 0, or -1 with errno.
using Locker = int (*)(int fd);

// A folder: flock(2). A network or FUSE mount may take it on this machine alone.
// EACCES is no holder here: flock never answers it for a held lock, a security
// module (SELinux, AppArmor) or a FUSE daemon refusing the call does.
int LockFolderAtOnce(int fd, Locker locker = nullptr);

// A regular file: an open-file-description byte-range lock (F_OFD_SETLK) over
// the whole file, so that it meets the byte-range locks a file server (nfsd,
// lockd, smbd) takes for its clients, which flock never meets; the NFS and SMB
// clients send it to the server. A write lock where the file is open for
// writing; a read lock where it is open only for reading, which is enough to
// tell whether another holds the file (it meets any write lock).
// EACCES: fcntl answers it for a conflicting range, as the SMB client does,
// but a security module or a FUSE daemon that refuses every byte-range lock
// answers it too, with nobody there. `refusal` says how it is read: as a
// holder (EWOULDBLOCK), or as a holder only where FileLockHolderSeen sees one
// (through `asker`) and otherwise as the refusal it is (EACCES).
enum class Refusal { IsAHolder, HolderAskedFor };
int LockFileAtOnce(int fd, Locker locker = nullptr, Refusal refusal = Refusal::IsAHolder, Locker asker = nullptr);

// The byte a copy of the program leaves out of the read lock it shares
// (ShareFileLockAtOnce), far beyond any end: a reader's lock over the whole
// file covers it, a copy's does not, so that a copy can tell the two apart.
constexpr off_t kLeftOutByte = off_t{1} << 62;

// A read lock over the whole file but kLeftOutByte (F_OFD_SETLK, F_RDLCK, two
// ranges), whichever way it is open: shared with others' read locks, kept out
// by a write lock, and keeping out a write lock over the whole file or any
// part of it but that byte. Taking the write lock later on the same open file
// (LockFileAtOnce) turns it into one. 0, or -1 with errno as LockFileAtOnce
// (EWOULDBLOCK: a write lock is held), nothing then held.
int ShareFileLockAtOnce(int fd);

// Whether another open file holds a lock over kLeftOutByte (F_OFD_GETLK): 1
// when one does (a reader of the whole file, or a writer), 0 when none does
// (at most copies share a read lock), -1 with errno when the question is
// refused. `asker` stands in for the system's call: 1, 0 or -1.
int FileReaderSeen(int fd, Locker asker = nullptr);

// Whether another open file holds a lock that meets the whole-file lock
// (F_OFD_GETLK): 1 when a write lock does, 2 when only a read lock does (one
// that anyone who may open the file can take), 0 when none does, -1 with
// errno when the question is refused. `asker` stands in for the system's
// call: 1, 2, 0 or -1.
int FileLockHolderSeen(int fd, Locker asker = nullptr);

// Lets go of the whole-file lock (F_OFD_SETLK, F_UNLCK) while the file is
// still open: closing it would drop it here, but a FUSE drive that passes
// locks to its server is never told of an open file's lock at close, and
// one that drops locks only when their owner asks keeps it until then.
// `releaser` stands in for the system's call: 0, or -1 with errno.
int ReleaseFileLock(int fd, Locker releaser = nullptr);
