#include "atomicsave.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "savecopies.h"
#include "sharedrights.h"
#include "text.h"

namespace {

AtomicSave::SystemCalls& systemCalls()
{
    static AtomicSave::SystemCalls calls;
    return calls;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The drives (by device) that refused to rename a save's open copy: Samba
// through a FUSE client (EBUSY), which lets the old file go first where the
// copy was to replace it. Saves there close the copy before any rename.
std::set<dev_t>& refusingDrives()
{
    static std::set<dev_t> drives;
    return drives;
}

}

AtomicSave::Named AtomicSave::StillNamed(int folder, const char* name, int fd)
{
    struct stat named {}, open {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Named::No : Named::Unknown;
    if (::fstat(fd, &open) != 0)
        return Named::Unknown;
    return sameFile(named, open) ? Named::Yes : Named::No;
}

DIR* AtomicSave::ListFolder(int folder, const char* /*path*/) { return CheckedFolder::ListingOf(folder); }

DIR* AtomicSave::OpenFolder(const CheckedFolder& folder)
{
    if (!folder) {
        errno = folder.error() ? folder.error() : ESTALE;
        return nullptr;
    }
    return (systemCalls().openFolder ? systemCalls().openFolder : ListFolder)(folder.fd(), folder.path().constData());
}

int AtomicSave::Rename(int folder, const char* from, const char* to, unsigned flags)
{
    if (systemCalls().rename)
        return systemCalls().rename(folder, from, folder, to, flags);
    return ::renameat2(folder, from, folder, to, flags);
}

// A lock refused with nobody holding it (a security module, a FUSE daemon) is
// said as the refusal it is (EACCES), not as another save's (EWOULDBLOCK).
int AtomicSave::LockNow(int fd)
{
    return LockFileAtOnce(fd, systemCalls().lock, Refusal::HolderAskedFor, systemCalls().asker);
}

bool AtomicSave::Close(int fd)
{
    // Never retried: the descriptor is gone whatever close answers.
    return (systemCalls().close ? systemCalls().close : ::close)(fd) == 0;
}

namespace {
// Whether closing a second descriptor of the open file `fd` reports no error
// (a mount that writes at close reports its failure there): the file stays
// open, and locked.
bool closedCopyWithoutError(int fd)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return copy >= 0 && AtomicSave::Close(copy);
}
}

// A drive that refuses to rename or remove a file while it is open anywhere
// (Samba, reached through a FUSE client, answers NT_STATUS_SHARING_VIOLATION
// as EBUSY; Windows file servers keep the same rule) may also refuse for a
// moment while another process has it open: another copy's clean-up looking
// at the file, or the server's indexer. Such a refusal is tried again for a
// short while.
int AtomicSave::UntilNotBusy(const std::function<int()>& call)
{
    int result = call();
    for (int wait = 10; result != 0 && errno == EBUSY && wait <= 320; wait *= 2) {
        ::usleep(static_cast<useconds_t>(wait) * 1000);
        result = call();
    }
    return result;
}

int AtomicSave::RemoveClosed(int folder, const char* name)
{
    return UntilNotBusy([folder, name] { return ::unlinkat(folder, name, 0); }) == 0 || errno == ENOENT ? 0 : errno;
}

namespace {

// A new temporary file, locked for the whole save. A clean-up in another
// process may have taken it for a leftover before the lock was taken: then its
// name is gone (or going) and another is made. A file that is still named and
// nobody holds was refused its lock (a security module, a FUSE daemon), which
// another name would be too: the save goes on without a lock, as where there
// are no locks at all (the start does the same with the data folder's lock);
// another copy's clean-up then tells it from a leftover by its age alone.
// A name that was taken goes: a save that fails leaves nothing of its own
// behind, or says what it left. Where the folder cannot tell whether the name
// is still the file's (a drive that answers EIO, a folder that shuts the
// person out), the save fails with that answer: the file is its own, and goes.
enum class Made { Ready, Taken, Failed };
struct Temporary {
    Made made = Made::Failed;
    int fd = -1;
    int error = 0;       // why not, where it failed or was taken
    int leftError = 0;   // why it could not be removed again, where it could not
};

Temporary makeTemporary(const CheckedFolder& folder, const QByteArray& temp, mode_t mode)
{
    using Named = AtomicSave::Named;
    const QByteArray name = SaveCopies::NameOf(temp);
    const int fd = ::openat(folder.fd(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return {errno == EEXIST ? Made::Taken : Made::Failed, -1, errno};
    Temporary made{Made::Ready, fd};
    Named named = Named::Yes;
    if (AtomicSave::LockNow(fd) == 0) {
        named = AtomicSave::StillNamed(folder.fd(), name.constData(), fd);
    } else if (errno == EWOULDBLOCK) {
        made = {Made::Taken, fd, EWOULDBLOCK};
    } else if (errno == EACCES) {
        named = AtomicSave::StillNamed(folder.fd(), name.constData(), fd);
        if (named == Named::No)
            made = {Made::Taken, fd, EWOULDBLOCK};
    }   // anything else: no lock to be had here, and the save goes on without one
    if (named == Named::Unknown)
        made = {Made::Failed, fd, errno ? errno : EIO};
    else if (named == Named::No)
        made.made = Made::Taken;
    if (made.made == Made::Ready)
        return made;
    if (made.made == Made::Taken && made.error != EWOULDBLOCK)
        named = Named::No;   // another copy's clean-up took it
    else if (named != Named::Unknown)
        named = AtomicSave::StillNamed(folder.fd(), name.constData(), fd);
    ::close(fd);
    made.fd = -1;
    if (named != Named::No)
        made.leftError = AtomicSave::RemoveClosed(folder.fd(), name.constData());
    return made;
}

// The old file's permissions for the new one, as Qt's QSaveFile gave them: the
// owner's bits also take what the current user may do with the old file (`name`
// in `folder`). For its owner that is what the owner's bits say (an ACL's
// too), and root may read it and run it where anyone may: nothing need be asked.
mode_t keptMode(int folder, const char* name, const struct stat& old, uid_t me)
{
    // Writable it is: open() refuses a file that is not.
    mode_t mode = (old.st_mode & 0777) | S_IWUSR;
    if (old.st_uid == me)
        return old.st_uid != 0 ? mode : mode | S_IRUSR | ((old.st_mode & 0111) ? S_IXUSR : 0);
    if (::faccessat(folder, name, R_OK, 0) == 0)
        mode |= S_IRUSR;
    if (::faccessat(folder, name, X_OK, 0) == 0)
        mode |= S_IXUSR;
    return mode;
}
}

void AtomicSave::SetSystemCalls(const SystemCalls& calls)
{
    systemCalls() = calls;
    // What was learned of drives came from the calls given before.
    refusingDrives().clear();
}

uint64_t AtomicSave::AttributesOf(int folder, const char* name)
{
    struct statx st {};
    const int flags = AT_SYMLINK_NOFOLLOW | (*name ? 0 : AT_EMPTY_PATH);
    if (::statx(folder, name, flags, STATX_TYPE, &st) != 0)
        return 0;
    return st.stx_attributes & st.stx_attributes_mask;
}

AtomicSave::AtomicSave(CheckedFolder folder, QByteArray target, QByteArray temp, int fd, bool replacing,
                       SaveCopies::Numbering numbering)
    : folder_(std::move(folder)), target_(std::move(target)), temp_(std::move(temp)),
      numbering_(std::move(numbering)), fd_(fd), replacing_(replacing)
{
}

AtomicSave::~AtomicSave()
{
    cancel();
}

std::string Because(const std::string& what, int error)
{
    return what + " (" + std::strerror(error) + ")";
}

namespace {

// What a save that failed says of its temporary file where that could not be
// removed (an append-only folder): so that the person can remove it.
std::string leftBehind(const QByteArray& temp, int error)
{
    return Because(", and its new copy " + Quoted(QFile::decodeName(temp).toStdString()) + " could not be removed", error);
}

int faccessat2Now(int folder, const char* path, int mode, int flags)
{
    return static_cast<int>(::syscall(SYS_faccessat2, folder, path, mode, flags));
}

// 0 where this person may write the file `name` in `folder`, else -1 with errno. Asked as the
// user the program acts for (its effective ids), as the save itself will be;
// on NFS and FUSE mounts the server or the filesystem answers. Where
// faccessat2 cannot be had (EPERM from a container's seccomp profile, ENOSYS
// from a kernel before 5.8, where glibc would work it out from the mode bits
// and miss an ACL), access(2) is asked: the program never runs set-user-ID,
// so its real ids are its effective ones. An immutable file answers EPERM
// too, and access(2) gives that answer again. A question that cannot be
// asked at all lets the save go on.
int mayWrite(int folder, const char* name)
{
    const auto accessAt = systemCalls().accessAt ? systemCalls().accessAt : faccessat2Now;
    if (accessAt(folder, name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0)
        return 0;
    if (errno != EPERM && errno != ENOSYS)
        return -1;
    if (::getuid() != ::geteuid() || ::getgid() != ::getegid())
        return 0;
    return ::faccessat(folder, name, W_OK, 0);
}

uint64_t attributesOf(int folder, const char* name) { return AtomicSave::AttributesOf(folder, name); }

// Why the file `name` in `folder`, which is there, may not be replaced;
// nothing when it may.
std::optional<SaveRefusal> whyNotReplaceable(int folder, const char* name, const struct stat& st, uid_t me)
{
    // A link would be replaced by a file here, and a folder cannot be.
    if (S_ISDIR(st.st_mode))
        return SaveRefusal("a folder has its name");
    if (S_ISLNK(st.st_mode))
        return SaveRefusal("a link has its name, and links are never followed");
    // A file its owner made read-only is not replaced behind their back, nor
    // is another person's file that this person may not write. Their own file
    // that its bits let them write needs no question: an immutable one is
    // said where the rename refuses it.
    if ((st.st_uid == me && (st.st_mode & S_IWUSR)) || mayWrite(folder, name) == 0)
        return std::nullopt;
    const int error = errno;
    if (error == EPERM && (attributesOf(folder, name) & STATX_ATTR_IMMUTABLE))
        return SaveRefusal("it is marked immutable, so it cannot be replaced", error);
    if (error != EACCES)
        return SaveRefusal("it cannot be written", error);
    if (st.st_uid == me)
        return SaveRefusal("it is read-only", error);
    return SaveRefusal("it is another person's file, which you may not write", error);
}

// Why the new copy could not take the old file's place. Where the system
// refuses it (EPERM), the folder or the file is marked append-only (chattr +a),
// the file immutable (chattr +i), or the file is another person's in a folder
// with the sticky bit, where only a file's owner (or the folder's) may replace it.
const char* whyNotRenamed(int folder, const char* name, int error)
{
    struct stat in {}, old {};
    if (::fstatat(folder, name, &old, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
        return attributesOf(folder, "") & STATX_ATTR_APPEND
                   ? "its folder is marked append-only, so no file in it can be given a name"
                   : "its new copy could not be given the file's name";
    if (error != EPERM && error != EACCES)
        return "the old file could not be replaced";
    if (attributesOf(folder, "") & STATX_ATTR_APPEND)
        return "its folder is marked append-only, so no file in it can be replaced";
    const uint64_t attributes = attributesOf(folder, name);
    if (attributes & STATX_ATTR_APPEND)
        return "it is marked append-only, so it cannot be replaced";
    if (attributes & STATX_ATTR_IMMUTABLE)
        return "it is marked immutable, so it cannot be replaced";
    if (::fstat(folder, &in) == 0 && (in.st_mode & S_ISVTX) && old.st_uid != ::geteuid() &&
        in.st_uid != ::geteuid())
        return "it is another person's file, in a folder where only owners may replace their files";
    return "the old file could not be replaced";
}
}

void SaveRefusal::addReason(int error) { text_ = Because(text_, error); }

void SaveRefusal::addLeftBehind(const QByteArray& path, int error) { text_ += leftBehind(path, error); }

std::string AtomicSave::WhyNotReplaceable(const QString& path)
{
    const QByteArray target = QFile::encodeName(path);
    const CheckedFolder folder(SaveCopies::FolderOf(target));
    const QByteArray name = SaveCopies::NameOf(target);
    struct stat st {};
    if (!folder || ::fstatat(folder.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    const std::optional<SaveRefusal> why = whyNotReplaceable(folder.fd(), name.constData(), st, ::geteuid());
    return why ? why->text() : std::string();
}

namespace {
// Gives a file made new the rights its folder's decide: asked of the folder
// itself where it can be opened to be read, otherwise at its path.
void giveRights(const CheckedFolder& folder, const QByteArray& target, int fd)
{
    const int facts = folder.listable();
    if (facts < 0) {
        SharedRights::GiveAt(target, fd, SharedRights::Kind::File);
        return;
    }
    SharedRights::Give(facts, fd, SharedRights::Kind::File);
    ::close(facts);
}

// Why a save cannot begin where its folder could not be opened, as a look at
// the file or the making of its copy there would have answered.
SaveRefusal folderRefusal(const CheckedFolder& folder)
{
    if (folder.replaced())
        return SaveRefusal(CheckedFolder::kReplaced);
    if (folder.error() == ENOENT || folder.error() == ENOTDIR)
        return SaveRefusal("it could not be created", folder.error());
    return SaveRefusal("it cannot be looked at", folder.error());
}
}

AtomicSave::Opened AtomicSave::Open(const QString& path)
{
    const QByteArray target = QFile::encodeName(path);
    CheckedFolder folder(SaveCopies::FolderOf(target));
    if (!folder)
        return folderRefusal(folder);
    const QByteArray name = SaveCopies::NameOf(target);
    struct stat st {};
    const bool exists = ::fstatat(folder.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    // Only a file that is not there is made new: one that cannot be looked at
    // (a network drive whose server cannot be reached answers EIO) may be
    // there, and a new copy would neither keep its rights nor be "created".
    if (!exists && errno != ENOENT && errno != ENOTDIR)
        return SaveRefusal("it cannot be looked at", errno);
    const uid_t me = ::geteuid();
    if (exists)
        if (std::optional<SaveRefusal> why = whyNotReplaceable(folder.fd(), name.constData(), st, me))
            return std::move(*why);
    SaveCopies::Numbering numbering(folder, target);   // before the copy changes the folder
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray temp = SaveCopies::NewCopyPath(target);
        // Private until it has the old file's permissions.
        const Temporary made = makeTemporary(folder, temp, exists ? 0600 : 0666);
        switch (made.made) {
        case Made::Ready:
            if (exists)
                ::fchmod(made.fd, keptMode(folder.fd(), name.constData(), st, me));   // as QSaveFile: not a reason to fail
            else
                giveRights(folder, target, made.fd);
            return std::unique_ptr<AtomicSave>(
                new AtomicSave(std::move(folder), target, std::move(temp), made.fd, exists, std::move(numbering)));
        case Made::Failed: {
            SaveRefusal refusal = exists ? SaveRefusal("its new copy could not be made in its folder", made.error)
                                         : SaveRefusal("it could not be created", made.error);
            if (made.leftError) {
                SaveCopies::RemoveLater(folder, temp);
                refusal.addLeftBehind(temp, made.leftError);
            }
            return refusal;
        }
        case Made::Taken:
            if (made.leftError)
                SaveCopies::RemoveLater(folder, temp);
            break;
        }
    }
    return SaveRefusal("no new copy of it could be locked", EWOULDBLOCK);
}

std::unique_ptr<AtomicSave> AtomicSave::open(const QString& path, std::string* refusal)
{
    return BegunOrNull(Open(path), refusal);
}

bool AtomicSave::fail(const char* what, int error)
{
    return failWith(Because(what, error ? error : EIO));
}

bool AtomicSave::failWith(const std::string& why)
{
    failure_ = why + cancel();
    return false;
}

bool AtomicSave::other()
{
    foundOther_ = true;
    return failWith("it holds other content than this save was to replace");
}

namespace {

// One read(2), EINTR read again.
ssize_t readSome(int fd, char* into, size_t n)
{
    for (;;) {
        const ssize_t got = ::read(fd, into, n);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

// What a look at the file, before a save writes over it, found.
struct Found {
    bool same = false;
    int error = 0;         // the system's, where the file could not be read whole
    std::string failure;   // why, where it could not
    bool gone = false;     // nothing has its name
};

// Whether the open regular file `fd` holds `expected`: its size first, then
// every byte read and compared; one that grows meanwhile does not.
Found holds(int fd, const FileContent& expected)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {false, errno, std::strerror(errno), false};
    if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != expected.size())
        return {};
    // On the stack: a save allocates nothing more for its look.
    char piece[size_t{1} << 14];
    const std::string_view known = expected.bytes();
    bool same = true;
    size_t got = 0;
    for (;;) {
        const ssize_t n = readSome(fd, piece, sizeof piece);
        if (n < 0)
            return {false, errno, std::strerror(errno), false};
        if (n == 0)
            break;
        const size_t at = got;
        got += static_cast<size_t>(n);
        if (got > known.size())
            return {};
        same = same && known.substr(at, static_cast<size_t>(n)) == std::string_view(piece, static_cast<size_t>(n));
    }
    // A drive cut off mid-read answers end-of-file with no error.
    if (got < known.size())
        return {false, EIO,
                "its read ended after " + std::to_string(got) + " of its " + std::to_string(known.size()) + " bytes",
                false};
    return {same, 0, {}, false};
}

// The file `name` in the open `folder` read whole and compared with
// `expected`: not there, a link or no regular file is not the same; a read
// that failed, or whose close answered an error, tells nothing.
Found holdsAt(int folder, const char* name, const FileContent& expected)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ELOOP ? Found{false, 0, {}, errno == ENOENT}
                                                 : Found{false, errno, std::strerror(errno), false};
    Found found = holds(fd, expected);
    if (!AtomicSave::Close(fd) && !found.error)
        found = {false, errno ? errno : EIO, Because("closing it failed", errno ? errno : EIO), false};
    return found;
}

// What has the name `name` in the open `folder`, which a copy kept aside
// never replaces.
const char* whatHasName(int folder, const char* name)
{
    struct stat st {};
    return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) ? "a folder has its name"
                                                                                       : "another file has its name";
}

// The file `name` in the open `folder` copied to the new file `aside` there,
// written and synced; `gone` where there was no file to copy. Empty where it
// was copied, else why not, and the copy begun is removed.
std::string copyAside(int folder, const char* name, const char* aside, bool& gone)
{
    const int in = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0) {
        gone = errno == ENOENT;
        return gone ? std::string() : Because("it could not be read to be copied", errno);
    }
    struct stat st {};
    const int looked = ::fstat(in, &st) == 0 ? 0 : errno;
    if (looked || !S_ISREG(st.st_mode)) {
        ::close(in);
        return looked ? Because("it could not be looked at", looked) : "it is not a regular file";
    }
    const int out = ::openat(folder, aside, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0666);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error == EEXIST ? whatHasName(folder, aside) : Because("its copy could not be made", error);
    }
    std::string why;
    constexpr size_t kPiece = size_t{1} << 20;
    const auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
    while (why.empty()) {
        const ssize_t n = readSome(in, piece.get(), kPiece);
        if (n < 0)
            why = Because("it could not be read", errno);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n && why.empty();) {
            const ssize_t put = ::write(out, piece.get() + at, static_cast<size_t>(n - at));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                why = Because("its copy could not be written", put == 0 ? ENOSPC : errno);
            at += std::max<ssize_t>(put, 0);
        }
    }
    if (why.empty() && ::fsync(out) != 0)
        why = Because("its copy could not be written to the disk", errno);
    if (!AtomicSave::Close(out) && why.empty())
        why = Because("its copy could not be completed", errno ? errno : EIO);
    if (!AtomicSave::Close(in) && why.empty())
        why = Because("closing it after its read failed", errno ? errno : EIO);
    if (why.empty())
        return why;
    if (const int left = AtomicSave::RemoveClosed(folder, aside))
        why += Because(", and the copy begun could not be removed", left);
    return why;
}

// The file `name` in the open `folder` kept under the name `aside` there: a
// second name, or where the drive gives none, a copy. Empty where it was kept
// or was gone (`gone`), else why not.
std::string keepAside(int folder, const char* name, const char* aside, bool& gone)
{
    gone = false;
    if ((systemCalls().link ? systemCalls().link : ::linkat)(folder, name, folder, aside, 0) == 0)
        return {};
    const int error = errno;
    if (error == ENOENT) {
        struct stat st {};
        gone = ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
        if (gone)
            return {};
    }
    if (error == EEXIST)
        return whatHasName(folder, aside);
    // No hard links here (FAT, many network and FUSE drives), or none for this person.
    const std::string copied = copyAside(folder, name, aside, gone);
    return copied.empty() ? copied : copied + Because(", after a second name was refused", error);
}

}

// The damaged file is kept aside before anything else changes the folder.
bool AtomicSave::keepDamaged(unsigned& flags)
{
    if (over_.keepDamagedAs.isEmpty())
        return true;
    const QByteArray aside = SaveCopies::NameOf(over_.keepDamagedAs);
    bool gone = false;
    const std::string why = keepAside(folder_.fd(), name().constData(), aside.constData(), gone);
    if (!why.empty())
        return failWith("the damaged file could not be kept as " + Quoted(QFile::decodeName(aside).toStdString()) +
                        ": " + why);
    // Nothing to keep: nor is anything that appears meanwhile replaced.
    if (gone)
        flags = RENAME_NOREPLACE;
    return true;
}

bool AtomicSave::mayReplace(unsigned& flags)
{
    if (over_.kind != Over::Kind::Holding)
        return true;
    // Told of no content: nothing is known to be there.
    if (!over_.content)
        return other();
    const Found found = holdsAt(folder_.fd(), name().constData(), *over_.content);
    if (found.error)
        return failWith("it could not be read before it was written over: " + found.failure);
    // Gone since: written anew, over nothing.
    if (found.gone)
        flags = RENAME_NOREPLACE;
    return found.same || found.gone || other();
}

int AtomicSave::renameOver(unsigned flags)
{
    return Rename(folder_.fd(), tempName().constData(), name().constData(), flags);
}

// A rename of the copy, already named as whole, over the old file failed.
// Where the old file is gone all the same (a drive that lets it go before it
// refuses), the copy is all there is of the file: it is kept, to take the
// file's place at its next read, and said so.
bool AtomicSave::failRenamed(int error)
{
    struct stat st {};
    if (!replacing_ || ::fstatat(folder_.fd(), name().constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
        return fail(whyNotRenamed(folder_.fd(), name().constData(), error), error);
    closeCopy();
    done_ = true;
    keptNewCopy_ = true;
    numbering_.Failed();
    failure_ = Because(whyNotRenamed(folder_.fd(), name().constData(), error), error) +
               ", but the old file is gone: its new copy was kept as " + Quoted(QFile::decodeName(temp_).toStdString()) +
               ", and takes its place when the file is next read";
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
        if (n <= 0)   // nothing written and no error: no room
            return fail("it could not be written", n == 0 ? ENOSPC : errno);
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

void AtomicSave::closeCopy()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// The copy, written in full, is named so (see SaveCopies::Numbering) before
// it takes the old file's place. On a drive not yet known, the rename
// of the open copy to that free name asks whether the drive renames an open
// file, with nothing to lose: where it refuses (EBUSY), the copy is closed
// and renamed, and so are the next saves' copies there.
bool AtomicSave::markWhole(dev_t drive)
{
    const QByteArray whole = numbering_.WholeCopyPath(temp_);
    const QByteArray from = tempName(), to = SaveCopies::NameOf(whole);
    if (!refusingDrives().count(drive)) {
        if (Rename(folder_.fd(), from.constData(), to.constData()) == 0) {
            temp_ = whole;
            return true;
        }
        if (errno != EBUSY)
            return false;
        refusingDrives().insert(drive);
    }
    closeCopy();
    if (UntilNotBusy([&] { return Rename(folder_.fd(), from.constData(), to.constData()); }) != 0)
        return false;
    temp_ = whole;
    return true;
}

bool AtomicSave::commit()
{
    if (done_)
        return false;
    // The sync is where a delayed write fails, or the close on a mount that
    // writes then; the data is on disk before the new name points at it. The
    // file's own descriptor is closed only after the rename, so that its lock
    // keeps other copies' clean-up off it until then; except on a drive that
    // renames no open file (Samba through a FUSE client), which lets the old
    // file go before it refuses: there the copy is closed first. From the
    // close to the rename it holds no lock, and another copy's clean-up could
    // lock it; but on such a drive the clean-up cannot remove a file while it
    // has it open itself, and closed, it removes only a file untouched for a
    // day (see SaveCopies::RemoveIfLeftover), which this copy, written a
    // moment ago, is not. Its look at the file meanwhile makes the rename
    // busy for that moment, which is tried again.
    if (::fsync(fd_) != 0)
        return fail("it could not be written to the disk", errno);
    if (!closedCopyWithoutError(fd_))
        return fail("it could not be completed", errno);
    struct stat copy {};
    ::fstat(fd_, &copy);
    unsigned flags = over_.kind == Over::Kind::Missing ? RENAME_NOREPLACE : 0;
    if (!keepDamaged(flags))
        return false;
    if (!markWhole(copy.st_dev)) {
        const int error = errno;
        return fail(whyNotRenamed(folder_.fd(), name().constData(), error), error);
    }
    // As near the rename as can be: what is there now is what it replaces.
    if (!mayReplace(flags))
        return false;
    int renamed = renameOver(flags);
    // A drive that cannot rename without replacing in one step is looked at first.
    if (renamed != 0 && flags && (errno == EINVAL || errno == ENOSYS)) {
        struct stat there {};
        if (::fstatat(folder_.fd(), name().constData(), &there, AT_SYMLINK_NOFOLLOW) == 0)
            return other();
        if (errno != ENOENT)
            return fail("it could not be looked at before it was written", errno);
        flags = 0;
        renamed = renameOver(flags);
    }
    if (renamed != 0 && errno == EBUSY) {
        if (fd_ >= 0)
            refusingDrives().insert(copy.st_dev);
        closeCopy();
        renamed = UntilNotBusy([this, flags] { return renameOver(flags); });
    }
    // A network drive that did the rename but lost its answer is asked again
    // (NFS), and then answers that the copy is not there, or, told never to
    // replace, that the file is there: it is in the file's place all the same.
    const int error = renamed == 0 ? 0 : errno;
    struct stat now {};
    if ((error == ENOENT || (flags && error == EEXIST)) &&
        ::fstatat(folder_.fd(), name().constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, copy))
        renamed = 0;
    if (renamed != 0 && flags && error == EEXIST)
        return other();
    if (renamed != 0)
        return failRenamed(error);
    closeCopy();
    done_ = true;
    numbering_.Landed();   // before the clean-ups, whose changes of the folder its times then show
    SaveCopies::RemoveThoseLeft();
    SaveCopies::RemoveLeftoversOf(folder_, target_);
    return true;
}

std::string AtomicSave::cancel()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    std::string left;
    if (!done_) {
        numbering_.Failed();
        if (const int error = RemoveClosed(folder_.fd(), tempName().constData())) {
            left = leftBehind(temp_, error);
            SaveCopies::RemoveLater(folder_, temp_);
        }
    }
    done_ = true;
    return left;
}
