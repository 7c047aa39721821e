#include "atomicsave.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <set>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
constexpr int kLetters = 6;
// Temporary files are hidden and carry the program's mark, so that no folder
// listing shows them and no file a person names (a "baseList.backup") is ever
// taken for one: ".<name>.XXXXXX.kavora-save".
constexpr char kMark[] = ".kavora-save";
constexpr size_t kMarkLength = sizeof kMark - 1;

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A temporary file of the target named `name`: exactly
// ".<name>.XXXXXX.kavora-save", six ASCII letters.
bool isTemporaryOf(const char* entry, const QByteArray& name)
{
    const auto n = static_cast<size_t>(name.size());
    const size_t letters = 1 + n + 1;
    if (std::strlen(entry) != letters + kLetters + kMarkLength || entry[0] != '.' ||
        std::memcmp(entry + 1, name.constData(), n) != 0 || entry[1 + n] != '.' ||
        std::memcmp(entry + letters + kLetters, kMark, kMarkLength) != 0)
        return false;
    for (size_t i = letters; i < letters + kLetters; ++i)
        if (!isLetter(entry[i]))
            return false;
    return true;
}

QByteArray folderOf(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
}

QByteArray nameOf(const QByteArray& target)
{
    return target.mid(target.lastIndexOf('/') + 1);
}

QByteArray temporaryName(const QByteArray& target)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QByteArray name = folderOf(target) + "/." + nameOf(target) + '.';
    for (int i = 0; i < kLetters; ++i)
        name += letters[QRandomGenerator::global()->bounded(52)];
    return name + kMark;
}

// Files whose folder was cleared of their leftovers in this run. A save of this
// run leaves none, unless it could not remove its temporary file; so each
// file's folder is searched once, not at every save.
std::set<QByteArray>& clearedTargets()
{
    static std::set<QByteArray> targets;
    return targets;
}

AtomicSave::SystemCalls& systemCalls()
{
    static AtomicSave::SystemCalls calls;
    return calls;
}

// No save runs for a day: a temporary file left that long is no save in progress.
constexpr time_t kLeftoverAge = 24 * 60 * 60;

bool untouchedForADay(const struct stat& st)
{
    return ::time(nullptr) - st.st_mtim.tv_sec > kLeftoverAge;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `name` in the folder is still the file open as `fd`.
bool stillNamed(int folder, const char* name, int fd)
{
    struct stat named {}, open {};
    return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           sameFile(named, open);
}
}

int AtomicSave::LockNow(int fd) { return LockFileAtOnce(fd, systemCalls().lock); }

bool AtomicSave::ClosedWithoutError(int fd)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return false;
    // Never retried: the descriptor is gone whatever close answers.
    return (systemCalls().close ? systemCalls().close : ::close)(copy) == 0;
}

bool AtomicSave::CloseWithoutError(int fd)
{
    return (systemCalls().close ? systemCalls().close : ::close)(fd) == 0;
}

// A save holds the kernel's lock on its temporary file from creation to rename;
// the lock goes with the process, so a file that can be locked is a leftover,
// one that cannot is another running copy's save in progress (the preferences
// are shared by every installed copy). Opened for writing where it may be, as
// NFS takes a write lock only then; read-only, a read lock still meets the
// save's write lock.
void AtomicSave::RemoveIfLeftover(int folder, const char* name)
{
    int fd = ::openat(folder, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    const bool locked = LockNow(fd) == 0;
    // Where nothing can be locked, only its age tells a leftover from a save
    // in progress.
    const bool noLocks = !locked && errno != EWOULDBLOCK;
    if ((locked || noLocks) && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (locked || untouchedForADay(st)) &&
        stillNamed(folder, name, fd))
        ::unlinkat(folder, name, 0);
    ::close(fd);
}

namespace {

// A kill during a save leaves its temporary file behind; the next good save of
// the same file clears them. Only regular files are removed, never a link.
void removeLeftovers(const QByteArray& target)
{
    if (!clearedTargets().insert(target).second)
        return;
    const QByteArray name = nameOf(target);
    DIR* dir = ::opendir(folderOf(target).constData());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (isTemporaryOf(entry->d_name, name) && ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            AtomicSave::RemoveIfLeftover(fd, entry->d_name);
    }
    ::closedir(dir);
}

// A new temporary file, locked for the whole save. A clean-up in another
// process may have taken it for a leftover before the lock was taken: then its
// name is gone (or going) and another is made. Whatever refused the lock, the
// file goes with it: a save that fails leaves nothing of its own behind.
enum class Made { Ready, Taken, Failed };
Made makeTemporary(const QByteArray& temp, mode_t mode, int& fd)
{
    fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return errno == EEXIST ? Made::Taken : Made::Failed;
    const int locked = AtomicSave::LockNow(fd);
    // No lock on this filesystem: the save goes on without one.
    const bool lost = locked != 0 ? errno == EWOULDBLOCK : !stillNamed(AT_FDCWD, temp.constData(), fd);
    if (!lost)
        return Made::Ready;
    if (stillNamed(AT_FDCWD, temp.constData(), fd))
        ::unlink(temp.constData());
    ::close(fd);
    fd = -1;
    errno = EWOULDBLOCK;
    return Made::Taken;
}

// The old file's permissions for the new one, as Qt's QSaveFile gave them: the
// owner's bits also take what the current user may do with the old file.
mode_t keptMode(const QByteArray& target, mode_t old)
{
    // Writable it is: open() refuses a file that is not.
    mode_t mode = (old & 0777) | S_IWUSR;
    if (::access(target.constData(), R_OK) == 0)
        mode |= S_IRUSR;
    if (::access(target.constData(), X_OK) == 0)
        mode |= S_IXUSR;
    return mode;
}
}

void AtomicSave::SetSystemCalls(const SystemCalls& calls) { systemCalls() = calls; }

AtomicSave::AtomicSave(QByteArray target, QByteArray temp, int fd)
    : target_(std::move(target)), temp_(std::move(temp)), fd_(fd)
{
}

AtomicSave::~AtomicSave()
{
    cancel();
}

namespace {
std::string because(const std::string& what, int error)
{
    return what + " (" + std::strerror(error) + ")";
}

// Why a file that is there may not be replaced; empty when it may. Asked as
// the user the program acts for (its effective ids), as the save itself will
// be; on NFS and FUSE mounts the server or the filesystem answers.
std::string whyNotReplaceable(const QByteArray& target, const struct stat& st)
{
    // A link would be replaced by a file here, and a folder cannot be.
    if (S_ISDIR(st.st_mode))
        return "a folder has its name";
    if (S_ISLNK(st.st_mode))
        return "a link has its name, and links are never followed";
    // A file its owner made read-only is not replaced behind their back, nor
    // is another person's file that this person may not write.
    if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0)
        return {};
    const int error = errno;
    if (error == EACCES)
        return because(st.st_uid == ::geteuid() ? "it is read-only" : "it is another person's file, which you may not write",
                       error);
    return because("it cannot be written", error);
}

// A folder its group may write is shared through that group: what the program
// makes there is writable by the group as well (where the person's umask lets
// the group read it), or the others who share the folder could not save it. A
// folder with a default ACL decides the rights of what is made in it itself.
void shareWithFolderGroup(int fd, const QByteArray& folder)
{
    struct stat in {}, made {};
    if (::stat(folder.constData(), &in) != 0 || !(in.st_mode & S_IWGRP) || ::fstat(fd, &made) != 0 ||
        !(made.st_mode & S_IRGRP) || (made.st_mode & S_IWGRP) ||
        ::getxattr(folder.constData(), "system.posix_acl_default", nullptr, 0) >= 0)
        return;
    ::fchmod(fd, (made.st_mode & 07777) | S_IWGRP);   // not a reason to fail: the person's own saves still work
}
}

void AtomicSave::ShareWithFolderGroup(int fd, const QByteArray& folder) { shareWithFolderGroup(fd, folder); }

std::string AtomicSave::WhyNotReplaceable(const QString& path)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat st {};
    return ::lstat(target.constData(), &st) == 0 ? whyNotReplaceable(target, st) : std::string();
}

std::unique_ptr<AtomicSave> AtomicSave::open(const QString& path, std::string* refusal)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat st {};
    const bool exists = ::lstat(target.constData(), &st) == 0;
    const auto refuse = [refusal](std::string why) {
        if (refusal)
            *refusal = std::move(why);
        return nullptr;
    };
    if (exists)
        if (std::string why = whyNotReplaceable(target, st); !why.empty())
            return refuse(std::move(why));
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray temp = temporaryName(target);
        int fd = -1;
        // Private until it has the old file's permissions.
        const Made made = makeTemporary(temp, exists ? 0600 : 0666, fd);
        if (made == Made::Ready) {
            if (exists)
                ::fchmod(fd, keptMode(target, st.st_mode));   // as QSaveFile: not a reason to fail
            else
                shareWithFolderGroup(fd, folderOf(target));
            return std::unique_ptr<AtomicSave>(new AtomicSave(target, std::move(temp), fd));
        }
        if (made == Made::Failed)
            return refuse(because(exists ? "its new copy could not be made in its folder" : "it could not be created",
                                  errno));
    }
    return refuse(because("no new copy of it could be locked", errno));
}

bool AtomicSave::fail(const char* what)
{
    failure_ = because(what, errno ? errno : EIO);
    cancel();
    return false;
}

bool AtomicSave::write(const char* data, size_t length)
{
    if (done_)
        return false;
    while (length > 0) {
        const ssize_t n = ::write(fd_, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;   // nothing written and no error: no room
            return fail("it could not be written");
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool AtomicSave::commit()
{
    if (done_)
        return false;
    // The sync is where a delayed write fails, or the close on a mount that
    // writes then; the data is on disk before the new name points at it. The
    // file's own descriptor is closed only after the rename, so that its lock
    // keeps other copies' clean-up off it until then.
    if (::fsync(fd_) != 0)
        return fail("it could not be written to the disk");
    if (!ClosedWithoutError(fd_))
        return fail("it could not be completed");
    if (::rename(temp_.constData(), target_.constData()) != 0)
        return fail("the old file could not be replaced");
    ::close(fd_);
    fd_ = -1;
    done_ = true;
    removeLeftovers(target_);
    return true;
}

void AtomicSave::cancel()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!done_ && ::unlink(temp_.constData()) != 0 && errno != ENOENT)
        clearedTargets().erase(target_);   // a leftover of this run: the next good save clears it
    done_ = true;
}
