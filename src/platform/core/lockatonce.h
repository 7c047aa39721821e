#pragma once
// The kernel's locks, taken at once or not at all. Both belong to the
// open file, not to a descriptor or the process: a second descriptor of it
// (dup) shares the lock, closing that one keeps it, and it goes when the last
// descriptor of the open file closes (or the process ends).
// 0 when taken; -1 with errno otherwise: EWOULDBLOCK when another open file
// holds it, anything else (ENOLCK, EBADF, ...) when it cannot be had there.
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
// tell whether another holds the file (it meets any write lock). EACCES is a
// holder too (fcntl answers it for a conflicting range, as the SMB client does).
int LockFileAtOnce(int fd, Locker locker = nullptr);
