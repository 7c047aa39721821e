#include "folderlock.h"

#include <QFile>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <string_view>
#include <vector>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "sharedrights.h"

namespace {
Locker folderLocker = nullptr;
Locker fileLocker = nullptr;
Locker holderAsker = nullptr;
Locker releaser = nullptr;

std::string readWhole(const char* path)
{
    std::string text;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[8192];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

FolderLock::SystemFileReader& systemFileReader()
{
    static FolderLock::SystemFileReader read = readWhole;
    return read;
}

// The lock file, opened for writing (NFS and SMB take a write lock on the
// server only then); -1 with errno where it cannot be made or opened so (a
// folder or a file this person may not write), and for a link (ELOOP) or
// anything but a regular file (EINVAL; a folder: EISDIR) in its place.
int openLockFile(int folder)
{
    const int fd = ::openat(folder, FolderLock::kLockFileName,
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat st {};
    const int why = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (why == 0)
        return fd;
    ::close(fd);
    errno = why;
    return -1;
}

void closeIfOpen(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void removeFormerLockFile(int folder, const std::string& name)
{
    struct stat st {};
    if (!name.empty() && name.find('/') == std::string::npos && name != FolderLock::kLockFileName &&
        ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        ::unlinkat(folder, name.c_str(), 0);
}

// The words of a line between single spaces (empty ones kept, as a mount
// table prints an empty field).
std::vector<std::string_view> fields(std::string_view line, char between)
{
    std::vector<std::string_view> words;
    size_t start = 0;
    for (size_t end; (end = line.find(between, start)) != std::string_view::npos; start = end + 1)
        words.push_back(line.substr(start, end - start));
    words.push_back(line.substr(start));
    return words;
}

template <typename Number>
bool numberIs(std::string_view text, int base, Number expected)
{
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() && value == static_cast<unsigned long long>(expected);
}

template <typename Each>
void forEachLine(const std::string& text, Each each)
{
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        each(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
}

// Whether the kernel keeps an open-file-description lock of its own on the
// file: /proc/locks names it by device (major and minor in hex) and inode.
bool kernelKeepsALockOn(const std::string& locks, dev_t device, ino_t inode)
{
    bool kept = false;
    forEachLine(locks, [&](std::string_view line) {
        bool ofd = false;
        for (const std::string_view word : fields(line, ' ')) {
            ofd = ofd || word == "OFDLCK";
            const std::vector<std::string_view> parts = fields(word, ':');
            if (ofd && parts.size() == 3 && numberIs(parts[0], 16, major(device)) &&
                numberIs(parts[1], 16, minor(device)) && numberIs(parts[2], 10, inode))
                kept = true;
        }
    });
    return kept;
}

// The filesystem type and the filesystem's own options of the mount of
// `device` in a mount table; empty where it is not there. A line: id,
// parent, major:minor, root, mount point, options, optional fields, "-",
// type, source, the filesystem's own options.
struct MountLine {
    std::string type, options;
};
MountLine mountLineOf(const std::string& table, dev_t device)
{
    MountLine found;
    forEachLine(table, [&](std::string_view line) {
        const std::vector<std::string_view> words = fields(line, ' ');
        if (!found.type.empty() || words.size() < 10)
            return;
        const std::vector<std::string_view> number = fields(words[2], ':');
        if (number.size() != 2 || !numberIs(number[0], 10, major(device)) || !numberIs(number[1], 10, minor(device)))
            return;
        for (size_t i = 6; i + 3 < words.size(); ++i)
            if (words[i] == "-") {
                found = {std::string(words[i + 1]), std::string(words[i + 3])};
                return;
            }
    });
    return found;
}

// virtiofs (a virtual machine's share) locks through the same kernel FUSE code.
bool isFuse(const std::string& type)
{
    return type == "fuse" || type == "fuseblk" || type.starts_with("fuse.") || type == "virtiofs";
}

bool hasOption(std::string_view options, std::string_view wanted, std::string& found)
{
    for (const std::string_view option : fields(options, ','))
        if (option == wanted) {
            found = option;
            return true;
        }
    return false;
}
}

FolderLock::Mount FolderLock::MountOf(dev_t device, ino_t inode, const SystemFileReader& read)
{
    Mount mount;
    const MountLine line = mountLineOf(read("/proc/self/mountinfo"), device);
    mount.type = line.type;
    const bool nfs = mount.type == "nfs" || mount.type == "nfs4", smb = mount.type == "cifs" || mount.type == "smb3";
    if ((nfs && (hasOption(line.options, "nolock", mount.option) ||
                 hasOption(line.options, "local_lock=all", mount.option) ||
                 hasOption(line.options, "local_lock=posix", mount.option))) ||
        (smb && hasOption(line.options, "nobrl", mount.option)))
        mount.reach = Reach::ThisComputer;
    if (isFuse(mount.type) && kernelKeepsALockOn(read("/proc/locks"), device, inode))
        mount.reach = Reach::ThisMount;
    return mount;
}

void FolderLock::SetLockers(Locker folder, Locker file, Locker asker, Locker release)
{
    folderLocker = folder;
    fileLocker = file;
    holderAsker = asker;
    releaser = release;
}

void FolderLock::SetSystemFileReader(SystemFileReader read)
{
    systemFileReader() = read ? std::move(read) : SystemFileReader(readWhole);
}

FolderLock::FolderLock(const FolderItem& folder, const std::string& formerLockFile)
{
    // Read-only is enough for the folder's lock; no descriptor is handed to
    // programs this one starts, which would otherwise keep the lock.
    const QByteArray path = QFile::encodeName(folder.NativePath());
    folder_ = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder_ < 0)
        return;
    const bool folderLocked = LockFolderAtOnce(folder_, folderLocker) == 0;
    bool heldElsewhere = !folderLocked && errno == EWOULDBLOCK;
    bool fileLocked = false;
    if (!heldElsewhere) {
        file_ = openLockFile(folder_);
        if (file_ < 0) {
            fileError_ = errno;
            struct stat st {};
            fileMissing_ = ::fstatat(folder_, kLockFileName, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
        } else {
            // Whoever may write the folder may lock it, whatever umask made it.
            SharedRights::Give(folder_, file_, SharedRights::Kind::LockFile);
            fileLocked = LockFileAtOnce(file_, fileLocker, Refusal::HolderAskedFor, holderAsker) == 0;
            heldElsewhere = !fileLocked && errno == EWOULDBLOCK;
            if (!fileLocked && !heldElsewhere)
                lockError_ = errno;
        }
    }
    if (!heldElsewhere && (folderLocked || fileLocked)) {
        // The folder's lock alone may be this computer's only.
        outcome_ = fileLocked ? Outcome::Taken : Outcome::TakenOnThisComputer;
        removeFormerLockFile(folder_, formerLockFile);
        struct stat st {};
        if (fileLocked && ::fstat(file_, &st) == 0) {
            mount_ = MountOf(st.st_dev, st.st_ino, systemFileReader());
        } else if (!fileLocked && ::fstat(folder_, &st) == 0) {
            // The kernel keeps a FUSE folder's lock for its mount alone.
            mount_.type = mountLineOf(systemFileReader()("/proc/self/mountinfo"), st.st_dev).type;
            mount_.reach = isFuse(mount_.type) ? Reach::ThisMount : Reach::ThisComputer;
        }
        if (!fileLocked)
            closeIfOpen(file_);
        return;
    }
    outcome_ = heldElsewhere ? Outcome::HeldElsewhere : Outcome::NotPossible;
    if (heldElsewhere)
        lockError_ = 0;
    closeIfOpen(file_);
    closeIfOpen(folder_);
}

FolderLock::~FolderLock()
{
    // Only where this copy holds it: a file never locked has nothing to free.
    if (outcome_ == Outcome::Taken && file_ >= 0)
        ReleaseFileLock(file_, releaser);
    closeIfOpen(file_);
    closeIfOpen(folder_);
}
