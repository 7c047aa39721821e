#pragma once
// What the kernel says of the mount a file is on: its line of the mount table
// (/proc/self/mountinfo), found by the mount's own id where the open file
// tells it (/proc/self/fdinfo), and the locks the kernel keeps itself
// (/proc/locks). Every text is read through a reader that tests replace.
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Mounts {

// Given a path, the text of that file; "" where it cannot be read.
using SystemFileReader = std::function<std::string(const char* path)>;

// A file of the kernel's, whole ("" where it cannot be read).
std::string ReadSystemText(const char* path);

// One line of the mount table; `found` false where no line matched.
struct Line {
    bool found = false;
    dev_t device = 0;       // the filesystem's device, as /proc/locks names it too
    // Decoded from the kernel's escapes (see HasOption for the options).
    std::string type;       // "ext4", "fuse.sshfs", "fuse" (a FUSE drive of no subtype), "nfs4", ...
    std::string source;     // "/dev/sda1", "mfs#mfsmaster:9421" (written "mfs\043mfsmaster:9421"), ...
    std::string options;    // the filesystem's own options, as written
};

// The mount id of the open file `fd` ("mnt_id:" of /proc/self/fdinfo/<fd>),
// or 0 where it cannot be read.
int MountIdOf(int fd, const SystemFileReader& read);

// The line of the mount `mountId` in `table`; where no line has that id (0:
// not known), the first of the device `device`. Two mounts may share a device
// (a bind mount, one filesystem mounted twice), and a file may show a device
// no line has (a btrfs subvolume, a file of an overlay's lower layer): the id
// is the mount the file is on.
Line LineOf(const std::string& table, int mountId, dev_t device);

// Whether `table` lists the mount `mountId`: a mount unmounted while a file
// of it is still open (lazily, as a desktop lets go of a drive pulled out) is
// no longer listed.
bool Listed(const std::string& table, int mountId);

// A FUSE drive's mount; virtiofs (a virtual machine's share) locks through the
// same kernel code.
bool IsFuse(const std::string& type);

// The name a person knows the drive by: its type as mounted ("fuse.sshfs",
// "nfs4"), or, for a FUSE drive that gives no subtype ("fuse", "fuseblk",
// as MooseFS's mfsmount does), its source ("mfs#mfsmaster:9421").
std::string DriveName(const Line& line);

// Whether `options` (comma-separated, as the mount table writes them) has
// `wanted`, each option decoded from the kernel's escapes.
bool HasOption(const std::string& options, const std::string& wanted);

// One lock the kernel keeps (a line of /proc/locks), held, not waited for.
struct KernelLock {
    enum class Kind { Flock, Posix, OpenFile, Other } kind = Kind::Other;   // OpenFile: an OFDLCK
    bool write = false;
    int pid = -1;            // who took it; -1 for an open file's lock, which names none
    uint64_t start = 0;
    uint64_t end = 0;        // the last byte; UINT64_MAX for however far the file grows ("EOF")
};

// The locks held on the file `inode` of the device `device`, in the text of
// /proc/locks (which names a file by its filesystem's device: see LineOf).
std::vector<KernelLock> LocksOn(const std::string& locks, dev_t device, ino_t inode);

// Whether the kernel keeps an open-file-description lock of its own on the
// file `inode` of the device `device`, in the text of /proc/locks.
bool KernelKeepsALockOn(const std::string& locks, dev_t device, ino_t inode);

}
