// A FUSE drive for the tests: it shows a folder of this computer at a mount
// point, as a cloud or network drive shows its server's files. How it treats
// byte-range locks is what the tests choose:
//   (default)        it passes none: the kernel keeps them on this mount alone
//                    (as sshfs does);
//   --pass-locks     it takes them on the folder it shows, for each lock owner
//                    the kernel names, so that two mounts of one folder keep
//                    each other out (as a drive whose server locks); an owner's
//                    lock goes only when that owner unlocks it, never when a
//                    file is closed (as some drives do);
//   --refuse-locks   it refuses every one with EACCES.
// And, with --busy-while-open, it refuses to rename or remove a file that is
// open through it (EBUSY), as Samba refuses a file open anywhere
// (NT_STATUS_SHARING_VIOLATION, which its FUSE clients answer so); with
// --busy-losing-target it does so as smbnetfs does, whose rename of an open
// file over another removes that other first, then is refused.
// SIGUSR1 makes it answer every call with EIO, as a network drive whose
// server cannot be reached answers (Samba stopped under smbnetfs); SIGUSR2
// brings it back. Files are still let go at their close meanwhile.
// With --faults <file>, each open, read, flush and mode change first reads
// that file (a test writes it; missing or empty: no fault), whose words make
// the drive fail as drives were seen to fail:
//   open-eio     an open answers EIO, while the file's size and the folder answer
//   read-eio     a read answers EIO
//   cut-reads    a read answers end-of-file at once, while the size says more
//                (sshfs, its connection cut: read() gives 0 bytes)
//   close-fails  the close of a file answers ENOTCONN (sshfs says so only there)
//   chmod-refused  a mode change answers EPERM (smbnetfs keeps the modes Samba gives)
//   chmod-ignored  a mode change answers success and changes nothing (smbnetfs, too)
// With --coarse-times it shows every time in whole seconds and the change time
// as the modification time, as sshfs does.
// Usage: kavora_fuse_passthrough <folder> <mount point> [how] [--busy-while-open | --busy-losing-target]
//        [--faults <file>] [--coarse-times] [FUSE options]
// It runs in the foreground until the mount point is unmounted.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
int backing = -1;   // the folder shown

// A path of the mount as a path in the shown folder.
const char* inside(const char* path) { return path[1] ? path + 1 : "."; }

int fail() { return -errno; }
int done(int result) { return result < 0 ? -errno : 0; }

bool coarseTimes = false;

int on_getattr(const char* path, struct stat* st, fuse_file_info* fi)
{
    const int result =
        done(fi ? ::fstat(static_cast<int>(fi->fh), st) : ::fstatat(backing, inside(path), st, AT_SYMLINK_NOFOLLOW));
    if (result == 0 && coarseTimes) {
        st->st_atim.tv_nsec = st->st_mtim.tv_nsec = 0;
        st->st_ctim = st->st_mtim;
    }
    return result;
}

int on_readlink(const char* path, char* buf, size_t size)
{
    const ssize_t n = ::readlinkat(backing, inside(path), buf, size - 1);
    if (n < 0)
        return fail();
    buf[n] = '\0';
    return 0;
}

// --busy-while-open: the files open through the drive, by inode, each with
// how many handles have it open.
bool busyWhileOpen = false, losesTarget = false;
std::mutex openLock;
std::map<ino_t, int> openFiles;

void opened(int fd, int change)
{
    struct stat st {};
    if (!busyWhileOpen || ::fstat(fd, &st) != 0)
        return;
    const std::lock_guard<std::mutex> hold(openLock);
    if ((openFiles[st.st_ino] += change) <= 0)
        openFiles.erase(st.st_ino);
}

bool isOpen(const char* path)
{
    struct stat st {};
    if (!busyWhileOpen || ::fstatat(backing, inside(path), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
        return false;
    const std::lock_guard<std::mutex> hold(openLock);
    return openFiles.count(st.st_ino) != 0;
}

int on_mkdir(const char* path, mode_t mode) { return done(::mkdirat(backing, inside(path), mode)); }
int on_unlink(const char* path) { return isOpen(path) ? -EBUSY : done(::unlinkat(backing, inside(path), 0)); }
int on_rmdir(const char* path) { return done(::unlinkat(backing, inside(path), AT_REMOVEDIR)); }
int on_symlink(const char* target, const char* path) { return done(::symlinkat(target, backing, inside(path))); }
int on_link(const char* from, const char* to) { return done(::linkat(backing, inside(from), backing, inside(to), 0)); }

int on_rename(const char* from, const char* to, unsigned int flags)
{
    if (losesTarget && isOpen(from) && !isOpen(to) && flags == 0)
        ::unlinkat(backing, inside(to), 0);   // gone, or there was none
    if (isOpen(from) || isOpen(to))
        return -EBUSY;
    return done(::renameat2(backing, inside(from), backing, inside(to), flags));
}

bool faulty(const char* word);

int on_chmod(const char* path, mode_t mode, fuse_file_info* fi)
{
    if (faulty("chmod-refused"))
        return -EPERM;
    if (faulty("chmod-ignored"))
        return 0;
    return done(fi ? ::fchmod(static_cast<int>(fi->fh), mode) : ::fchmodat(backing, inside(path), mode, 0));
}

int on_chown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi)
{
    return done(fi ? ::fchown(static_cast<int>(fi->fh), uid, gid)
                   : ::fchownat(backing, inside(path), uid, gid, AT_SYMLINK_NOFOLLOW));
}

int on_truncate(const char* path, off_t size, fuse_file_info* fi)
{
    if (fi)
        return done(::ftruncate(static_cast<int>(fi->fh), size));
    const int fd = ::openat(backing, inside(path), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return fail();
    const int result = done(::ftruncate(fd, size));
    ::close(fd);
    return result;
}

int on_utimens(const char* path, const timespec times[2], fuse_file_info* fi)
{
    return done(fi ? ::futimens(static_cast<int>(fi->fh), times)
                   : ::utimensat(backing, inside(path), times, AT_SYMLINK_NOFOLLOW));
}

// --faults: the file whose words say which faults the drive shows now.
std::string faultsFile;

bool faulty(const char* word)
{
    if (faultsFile.empty())
        return false;
    const int fd = ::open(faultsFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[256];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    text[n] = '\0';
    const size_t length = std::strlen(word);
    for (const char* at = std::strstr(text, word); at; at = std::strstr(at + 1, word))
        if ((at == text || at[-1] == ' ' || at[-1] == '\n') && (at[length] == '\0' || at[length] == ' ' || at[length] == '\n'))
            return true;
    return false;
}

int on_open(const char* path, fuse_file_info* fi)
{
    if (faulty("open-eio"))
        return -EIO;
    const int fd = ::openat(backing, inside(path), (fi->flags & ~O_NOFOLLOW) | O_CLOEXEC);
    if (fd < 0)
        return fail();
    fi->fh = static_cast<uint64_t>(fd);
    opened(fd, 1);
    return 0;
}

int on_create(const char* path, mode_t mode, fuse_file_info* fi)
{
    const int fd = ::openat(backing, inside(path), fi->flags | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0)
        return fail();
    fi->fh = static_cast<uint64_t>(fd);
    opened(fd, 1);
    return 0;
}

int on_read(const char*, char* buf, size_t size, off_t offset, fuse_file_info* fi)
{
    if (faulty("read-eio"))
        return -EIO;
    if (faulty("cut-reads"))
        return 0;
    const ssize_t n = ::pread(static_cast<int>(fi->fh), buf, size, offset);
    return n < 0 ? fail() : static_cast<int>(n);
}

int on_write(const char*, const char* buf, size_t size, off_t offset, fuse_file_info* fi)
{
    const ssize_t n = ::pwrite(static_cast<int>(fi->fh), buf, size, offset);
    return n < 0 ? fail() : static_cast<int>(n);
}

int on_statfs(const char*, struct statvfs* st) { return done(::fstatvfs(backing, st)); }
int on_flush(const char*, fuse_file_info*) { return faulty("close-fails") ? -ENOTCONN : 0; }
int on_release(const char*, fuse_file_info* fi)
{
    opened(static_cast<int>(fi->fh), -1);
    return done(::close(static_cast<int>(fi->fh)));
}

int on_fsync(const char*, int dataOnly, fuse_file_info* fi)
{
    const int fd = static_cast<int>(fi->fh);
    return done(dataOnly ? ::fdatasync(fd) : ::fsync(fd));
}

int on_opendir(const char* path, fuse_file_info* fi)
{
    const int fd = ::openat(backing, inside(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail();
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int why = errno;
        ::close(fd);
        return -why;
    }
    fi->fh = reinterpret_cast<uint64_t>(dir);
    return 0;
}

int on_readdir(const char*, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info* fi, fuse_readdir_flags)
{
    DIR* dir = reinterpret_cast<DIR*>(fi->fh);
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buf, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)))
            break;
    }
    return 0;
}

int on_releasedir(const char*, fuse_file_info* fi) { return done(::closedir(reinterpret_cast<DIR*>(fi->fh))); }

// --pass-locks: each lock owner the kernel names holds its locks through an
// open file of its own on the shown file (reopened from the drive's own, so
// that a file renamed or removed meanwhile is the same), so the shown folder's
// kernel keeps two mounts (two such drives) apart. Kept until the drive ends.
std::mutex ownersLock;
std::map<std::pair<ino_t, uint64_t>, int> owners;

int ownerDescriptor(fuse_file_info* fi, bool make)
{
    const int given = static_cast<int>(fi->fh);
    struct stat st {};
    if (::fstat(given, &st) != 0)
        return -1;
    const std::lock_guard<std::mutex> hold(ownersLock);
    const auto key = std::make_pair(st.st_ino, fi->lock_owner);
    if (const auto found = owners.find(key); found != owners.end())
        return found->second;
    if (!make)
        return -1;
    const std::string self = "/proc/self/fd/" + std::to_string(given);
    int fd = ::open(self.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        owners.emplace(key, fd);
    return fd;
}

int passLock(const char*, fuse_file_info* fi, int cmd, struct flock* range)
{
    const bool unlock = cmd != F_GETLK && range->l_type == F_UNLCK;
    const int fd = ownerDescriptor(fi, !unlock);
    if (fd < 0)
        return unlock ? 0 : fail();
    range->l_pid = 0;   // as open-file-description locks want it
    const int asked = cmd == F_GETLK ? F_OFD_GETLK : cmd == F_SETLKW ? F_OFD_SETLKW : F_OFD_SETLK;
    if (::fcntl(fd, asked, range) != 0)
        return fail();
    if (cmd == F_GETLK)
        range->l_pid = 0;
    return 0;
}

int passFlock(const char*, fuse_file_info* fi, int op) { return done(::flock(static_cast<int>(fi->fh), op)); }

int refuseLock(const char*, fuse_file_info*, int, struct flock*) { return -EACCES; }

// SIGUSR1 and SIGUSR2: the server out of reach, and back.
volatile sig_atomic_t unreachable = 0;

void reach(int signal) { unreachable = signal == SIGUSR1; }

// A call of the drive, answered with EIO while the server is out of reach.
template <auto call>
struct Reached;
template <typename... Args, int (*call)(Args...)>
struct Reached<call> {
    static int answer(Args... args) { return unreachable ? -EIO : call(args...); }
};

void* on_init(fuse_conn_info*, fuse_config* config)
{
    config->use_ino = 1;
    config->hard_remove = 1;   // nothing left behind as .fuse_hidden files
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return nullptr;
}
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s <folder> <mount point> [--pass-locks | --refuse-locks] [--busy-while-open | --busy-losing-target] "
                     "[--faults <file>] [--coarse-times] [FUSE options]\n",
                     argv[0]);
        return 2;
    }
    backing = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (backing < 0) {
        std::perror(argv[1]);
        return 1;
    }
    fuse_operations ops {};
    ops.getattr = Reached<on_getattr>::answer;
    ops.readlink = Reached<on_readlink>::answer;
    ops.mkdir = Reached<on_mkdir>::answer;
    ops.unlink = Reached<on_unlink>::answer;
    ops.rmdir = Reached<on_rmdir>::answer;
    ops.symlink = Reached<on_symlink>::answer;
    ops.rename = Reached<on_rename>::answer;
    ops.link = Reached<on_link>::answer;
    ops.chmod = Reached<on_chmod>::answer;
    ops.chown = Reached<on_chown>::answer;
    ops.truncate = Reached<on_truncate>::answer;
    ops.open = Reached<on_open>::answer;
    ops.read = Reached<on_read>::answer;
    ops.write = Reached<on_write>::answer;
    ops.statfs = Reached<on_statfs>::answer;
    ops.flush = Reached<on_flush>::answer;
    ops.release = on_release;
    ops.fsync = Reached<on_fsync>::answer;
    ops.opendir = Reached<on_opendir>::answer;
    ops.readdir = Reached<on_readdir>::answer;
    ops.releasedir = on_releasedir;
    ops.create = Reached<on_create>::answer;
    ops.utimens = Reached<on_utimens>::answer;
    ops.init = on_init;
    std::vector<char*> args{argv[0], argv[2], const_cast<char*>("-f")};
    int next = 3;
    if (next < argc && std::strcmp(argv[next], "--pass-locks") == 0) {
        ops.lock = Reached<passLock>::answer;
        ops.flock = Reached<passFlock>::answer;
        ++next;
    } else if (next < argc && std::strcmp(argv[next], "--refuse-locks") == 0) {
        ops.lock = Reached<refuseLock>::answer;
        ++next;
    }
    if (next < argc && std::strcmp(argv[next], "--busy-while-open") == 0) {
        busyWhileOpen = true;
        ++next;
    } else if (next < argc && std::strcmp(argv[next], "--busy-losing-target") == 0) {
        busyWhileOpen = losesTarget = true;
        ++next;
    }
    if (next + 1 < argc && std::strcmp(argv[next], "--faults") == 0) {
        faultsFile = argv[next + 1];
        next += 2;
    }
    if (next < argc && std::strcmp(argv[next], "--coarse-times") == 0) {
        coarseTimes = true;
        ++next;
    }
    for (; next < argc; ++next)
        args.push_back(argv[next]);
    struct sigaction toggle {};
    toggle.sa_handler = reach;
    ::sigaction(SIGUSR1, &toggle, nullptr);
    ::sigaction(SIGUSR2, &toggle, nullptr);
    args.push_back(nullptr);
    return fuse_main(static_cast<int>(args.size()) - 1, args.data(), &ops, nullptr);
}
