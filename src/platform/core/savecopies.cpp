#include "savecopies.h"
#include "text.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "atomicsave.h"
#include "folderlock.h"
#include "standarderror.h"

namespace SaveCopies {

namespace {
constexpr int kLetters = 6;
// A save's copies are hidden and carry the program's mark, so that no folder
// listing shows them and no file a person names (a "baseList.backup") is ever
// taken for one.
constexpr std::string_view kCopyMark = ".kavora-save";
constexpr std::string_view kWholeMark = ".kavora-saved";
// What a copy not known to be whole is renamed to beside its missing file:
// no clean-up takes such a name.
constexpr char kKeptAside[] = ".incomplete";

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct Parsed {
    Kind kind = Kind::None;
    std::string_view file;
    uint64_t number = 0;   // a whole copy's; 0 for one named without (or not whole)
};

// A whole copy's number: decimal, no leading zero, at most 18 digits.
bool numberOf(std::string_view digits, uint64_t& number)
{
    if (digits.empty() || digits.size() > 18 || digits[0] < '1' || digits[0] > '9')
        return false;
    number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

// ".<file>.XXXXXX.kavora-save", ".<file>.XXXXXX.<number>.kavora-saved", or, as
// earlier versions named a whole copy, ".<file>.XXXXXX.kavora-saved"; XXXXXX
// six ASCII letters.
Parsed parse(std::string_view entry)
{
    Parsed p;
    std::string_view rest = entry;
    if (rest.ends_with(kWholeMark)) {
        rest.remove_suffix(kWholeMark.size());
        const size_t dot = rest.rfind('.');
        if (dot != std::string_view::npos && numberOf(rest.substr(dot + 1), p.number))
            rest = rest.substr(0, dot);
        p.kind = Kind::Whole;
    } else if (rest.ends_with(kCopyMark)) {
        rest.remove_suffix(kCopyMark.size());
        p.kind = Kind::Unfinished;
    } else {
        return {};
    }
    if (rest.size() < 3 + kLetters || rest[0] != '.' || rest[rest.size() - kLetters - 1] != '.')
        return {};
    for (char c : rest.substr(rest.size() - kLetters))
        if (!isLetter(c))
            return {};
    p.file = rest.substr(1, rest.size() - kLetters - 2);
    return p;
}

QByteArray bytes(std::string_view s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// A copy of one file found in its folder.
struct Found {
    QByteArray name;
    uint64_t number = 0;
    timespec time{};
};

// The newer of two copies of one kind: the higher number, then the later
// time, then the name, so that the choice never rests on the listing's order.
bool newer(const Found& a, const Found& b)
{
    if (a.number != b.number)
        return a.number > b.number;
    if (a.time.tv_sec != b.time.tv_sec)
        return a.time.tv_sec > b.time.tv_sec;
    if (a.time.tv_nsec != b.time.tv_nsec)
        return a.time.tv_nsec > b.time.tv_nsec;
    return a.name > b.name;
}

// The copies of the file `file` in `folder` that are regular files, newest first.
struct Copies {
    std::vector<Found> whole, unfinished;
};
Copies copiesOf(const CheckedFolder& folder, const QByteArray& file)
{
    Copies copies;
    DIR* dir = AtomicSave::OpenFolder(folder);
    if (!dir)
        return copies;
    while (const dirent* entry = ::readdir(dir)) {
        const Parsed p = parse(entry->d_name);
        struct stat st {};
        if (p.kind == Kind::None || bytes(p.file) != file ||
            ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        (p.kind == Kind::Whole ? copies.whole : copies.unfinished).push_back({entry->d_name, p.number, st.st_mtim});
    }
    ::closedir(dir);
    std::sort(copies.whole.begin(), copies.whole.end(), newer);
    std::sort(copies.unfinished.begin(), copies.unfinished.end(), newer);
    return copies;
}
}

Kind KindOf(const char* entry, QByteArray* file)
{
    const Parsed p = parse(entry);
    if (file && p.kind != Kind::None)
        *file = bytes(p.file);
    return p.kind;
}

QString FileOfWholeCopy(const QString& entry)
{
    QByteArray file;
    return KindOf(QFile::encodeName(entry).constData(), &file) == Kind::Whole ? QFile::decodeName(file) : QString();
}

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray NameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

QByteArray NewCopyPath(const QByteArray& target)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QByteArray name = FolderOf(target) + "/." + NameOf(target) + '.';
    for (int i = 0; i < kLetters; ++i)
        name += letters[QRandomGenerator::global()->bounded(52)];
    return name + bytes(kCopyMark);
}

namespace {
// The lock of the data folder that `target` lies in, where this copy of the
// program holds it: only it saves there. `everywhere`: only where the lock
// keeps out copies on other computers too. The folder's path as spelled: a
// file reached otherwise is not known to lie in it.
FolderLock* heldFolderOf(const QByteArray& target, bool everywhere = false)
{
    FolderLock* lock = FolderLock::Held();
    using Outcome = FolderLock::Outcome;
    const bool held = lock && (lock->outcome() == Outcome::Taken
                                   ? !everywhere || lock->mount().reach == FolderLock::Reach::Everywhere
                                   : !everywhere && lock->outcome() == Outcome::TakenOnThisComputer);
    if (!held)
        return nullptr;
    QByteArray folder = QFile::encodeName(lock->path());
    if (!folder.endsWith('/'))
        folder += '/';
    return target.startsWith(folder) && target.size() > folder.size() ? lock : nullptr;
}

// Which folder is at a path, and when its entries last changed: any file
// made, renamed or removed in it changes its times. Asked of the server on a
// network drive, which may otherwise answer what it kept.
struct FolderTimes {
    dev_t device = 0;
    ino_t inode = 0;
    uint64_t mount = 0;
    int64_t born = 0, changed = 0, modified = 0;   // in ns; born 0 where the filesystem does not say
    bool operator==(const FolderTimes&) const = default;
};

int64_t nanoseconds(const statx_timestamp& t) { return t.tv_sec * 1000000000 + t.tv_nsec; }

std::optional<FolderTimes> timesOf(const CheckedFolder& folder)
{
    struct statx sx {};
    constexpr unsigned asked = STATX_INO | STATX_CTIME | STATX_MTIME | STATX_BTIME | STATX_MNT_ID;
    if (!folder ||
        ::statx(folder.fd(), "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC, asked, &sx) != 0 ||
        (sx.stx_mask & (STATX_CTIME | STATX_MTIME)) != (STATX_CTIME | STATX_MTIME))
        return std::nullopt;
    return FolderTimes{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino,
                       (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0,
                       (sx.stx_mask & STATX_BTIME) ? nanoseconds(sx.stx_btime) : 0, nanoseconds(sx.stx_ctime),
                       nanoseconds(sx.stx_mtime)};
}

// What this copy knows of a folder of the data folder it holds: its times
// after its last save there landed, and the highest whole copy of each file
// it looked at since.
struct KnownFolder {
    FolderTimes times;
    uint64_t takes = 0;   // the lock's count of takes then (FolderLock::takes)
    std::map<QByteArray, uint64_t> highest;
};
std::map<QByteArray, KnownFolder>& knownFolders()
{
    static std::map<QByteArray, KnownFolder> folders;
    return folders;
}
}

// Used only where the lock keeps every other copy out: where it holds on this
// computer (or this mount) alone, another may save there at the same time,
// and each save looks. Held from before the copy is made, without a break
// since this copy's last save there landed, the folder is known unchanged
// where its times are those after that landing: the copy, its names and its
// landing are then the only changes till this save lands.
Numbering::Numbering(const CheckedFolder& folder, QByteArray target) : folder_(folder), target_(std::move(target))
{
    const auto known = knownFolders().find(FolderOf(target_));
    if (known == knownFolders().end())
        return;
    // A lock let go and taken again since: another copy may have saved meanwhile.
    const FolderLock* lock = heldFolderOf(target_, true);
    const std::optional<FolderTimes> now =
        lock && lock->takes() == known->second.takes ? timesOf(folder_) : std::nullopt;
    known_ = now && *now == known->second.times;
    if (!known_)
        knownFolders().erase(known);
}

QByteArray Numbering::WholeCopyPath(const QByteArray& copy)
{
    number_ = 0;
    if (const auto known = knownFolders().find(FolderOf(target_)); known_ && known != knownFolders().end())
        if (const auto highest = known->second.highest.find(NameOf(target_)); highest != known->second.highest.end())
            number_ = highest->second + 1;
    if (!number_) {
        const Copies there = copiesOf(folder_, NameOf(target_));
        number_ = (there.whole.empty() ? 0 : there.whole.front().number) + 1;
    }
    return copy.chopped(static_cast<qsizetype>(kCopyMark.size())) + '.' + QByteArray::number(number_) +
           bytes(kWholeMark);
}

// Kept under any lock this copy holds there, with the lock's count of takes:
// whether it may be used is the next save's to decide. Where the folder was
// not known unchanged when the save began, what was known of its other files'
// copies goes: anyone may have changed them.
void Numbering::Landed()
{
    const QByteArray folder = FolderOf(target_);
    const FolderLock* lock = number_ ? heldFolderOf(target_) : nullptr;
    const std::optional<FolderTimes> now = lock ? timesOf(folder_) : std::nullopt;
    if (!now) {
        Failed();
        return;
    }
    KnownFolder& known = knownFolders()[folder];
    // Taken again while this save was under way: what was known goes.
    if (!known_ || known.takes != lock->takes())
        known.highest.clear();
    known.times = *now;
    known.takes = lock->takes();
    known.highest[NameOf(target_)] = number_ - 1;
}

// Said at once, not when the save goes: another save's landing meanwhile
// would leave times that hide what this one left.
void Numbering::Failed() { knownFolders().erase(FolderOf(target_)); }

namespace {
// No save runs for a day: a copy left that long is no save in progress.
constexpr time_t kLeftoverAge = 24 * 60 * 60;

bool untouchedForADay(const struct stat& st) { return ::time(nullptr) - st.st_mtim.tv_sec > kLeftoverAge; }

// The copies this run kept aside where they could not be renamed: the message
// said they stay, so no clean-up of this run takes them.
std::set<std::pair<dev_t, ino_t>>& spared()
{
    static std::set<std::pair<dev_t, ino_t>> files;
    return files;
}

// Whether `copy`, a name in the open `folder`, may go as a leftover: anything
// but a save's copy whose file is not there (or cannot be looked at), which
// may be all that is left of that file.
bool mayGo(int folder, const char* copy)
{
    QByteArray file;
    struct stat st {};
    return KindOf(copy, &file) == Kind::None || ::fstatat(folder, file.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Which file or folder an entry is, whatever its name or path now: its
// inode, and when it was made where the filesystem says (an inode number
// goes to a new file once the old one is gone).
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    int64_t born = 0;
    bool operator==(const Identity&) const = default;
};

// Of `name` in the open `folder` ("" for the folder itself), never through a link.
std::optional<Identity> identityOf(int folder, const char* name)
{
    struct statx sx {};
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | (*name ? 0 : AT_EMPTY_PATH), STATX_INO | STATX_BTIME, &sx) != 0 ||
        !(sx.stx_mask & STATX_INO))
        return std::nullopt;
    return Identity{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino,
                    (sx.stx_mask & STATX_BTIME) ? nanoseconds(sx.stx_btime) : 0};
}

// A copy this run made and could not remove: its folder as it was then (its
// path, and which folder it was), its name there, and which file it was
// (unknown where its folder could not tell). In the data folder held no
// descriptor is kept, so that a drive is free to go once an action ends: the
// folder is found again by which it is. Elsewhere (the preferences) its
// descriptor is kept, wherever the folder goes.
struct Left {
    CheckedFolder kept;
    QByteArray folder;
    std::optional<Identity> folderIs;
    QByteArray name;
    std::optional<Identity> copyIs;
};

// By folder and name, so that each is kept once.
std::map<std::pair<QByteArray, QByteArray>, Left>& ownLeftovers()
{
    static std::map<std::pair<QByteArray, QByteArray>, Left> left;
    return left;
}

// A folder below the open `folder`, at most `depth` levels down, that is
// `wanted`, opened for the caller to close; -1 where none is. Links are never
// followed; `budget` bounds the entries looked at.
int findBelow(int folder, const Identity& wanted, int depth, int& budget)
{
    DIR* dir = CheckedFolder::ListingOf(folder);
    if (!dir)
        return -1;
    int found = -1;
    for (const dirent* entry; found < 0 && budget-- > 0 && (entry = ::readdir(dir));) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0 ||
            (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN))
            continue;
        const int below = ::openat(::dirfd(dir), entry->d_name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (below < 0)
            continue;
        if (identityOf(below, "") == wanted) {
            found = below;
            continue;
        }
        if (depth > 1)
            found = findBelow(below, wanted, depth - 1, budget);
        ::close(below);
    }
    ::closedir(dir);
    return found;
}

// The folder `left` was made in, wherever it is now, opened for the caller to
// close; -1 where it is not found. Where its path no longer leads to it (a
// folder swapped in there), it is looked for in the data folder this copy
// holds, no deeper than it was; elsewhere only at its path.
int folderOf(const Left& left)
{
    if (left.kept)
        return ::fcntl(left.kept.fd(), F_DUPFD_CLOEXEC, 0);
    const CheckedFolder at(left.folder);
    if (at && (!left.folderIs || identityOf(at.fd(), "") == left.folderIs))
        return ::fcntl(at.fd(), F_DUPFD_CLOEXEC, 0);
    const FolderLock* lock = left.folderIs ? heldFolderOf(left.folder + "/") : nullptr;
    if (!lock)
        return -1;
    QByteArray rootPath = QFile::encodeName(lock->path());
    while (rootPath.size() > 1 && rootPath.endsWith('/'))
        rootPath.chop(1);
    const CheckedFolder root(rootPath);
    if (!root)
        return -1;
    if (identityOf(root.fd(), "") == left.folderIs)
        return ::fcntl(root.fd(), F_DUPFD_CLOEXEC, 0);
    int budget = 100000;
    return findBelow(root.fd(), *left.folderIs, static_cast<int>(left.folder.mid(rootPath.size()).count('/')), budget);
}

// Whether the copy `left` is gone from the open `folder` it was made in:
// removed now, gone already, or its name another file's now. One that a
// running save holds stays; a save's copy whose file is not there, which may
// be all that is left of that file, is no longer this run's to remove.
bool removedOwn(int folder, const Left& left)
{
    const char* name = left.name.constData();
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    const bool own = known && S_ISREG(st.st_mode) && (!left.copyIs || identityOf(fd, "") == left.copyIs);
    const bool held = own && AtomicSave::LockNow(fd) != 0 && errno == EWOULDBLOCK;
    ::close(fd);   // closed before its removal: a drive such as Samba removes no open file
    if (!known || held)
        return false;
    return !own || !mayGo(folder, name) || AtomicSave::RemoveClosed(folder, name) == 0;
}

// The folders cleared of a file's leftovers in this run: by the file's path,
// which folder had it then. A save of this run leaves none, unless it could
// not remove its copy; so each file's folder is searched once, not at every
// save: a folder swapped in at its path is another folder, searched at its
// first good save there.
std::map<QByteArray, Identity>& clearedTargets()
{
    static std::map<QByteArray, Identity> targets;
    return targets;
}
}

void RemoveLater(const CheckedFolder& folder, const QByteArray& copy)
{
    const QByteArray name = NameOf(copy);
    ownLeftovers()[{folder.path(), name}] = {folder.held() ? CheckedFolder() : folder, folder.path(),
                                              identityOf(folder.fd(), ""), name,
                                              identityOf(folder.fd(), name.constData())};
}

void RemoveThoseLeft()
{
    for (auto it = ownLeftovers().begin(); it != ownLeftovers().end();) {
        const int folder = folderOf(it->second);
        const bool gone = folder >= 0 && removedOwn(folder, it->second);
        if (folder >= 0)
            ::close(folder);
        it = gone ? ownLeftovers().erase(it) : std::next(it);
    }
}

// A save holds the kernel's lock on its copy from creation to rename; the lock
// goes with the process, so a file that can be locked is a leftover, one that
// cannot is another running copy's save in progress (the preferences are
// shared by every installed copy). Opened for writing where it may be, as NFS
// takes a write lock only then; read-only, a read lock still meets the save's
// write lock. The leftover is removed while it is open and locked, so that no
// save can take its name meanwhile; a drive that refuses to remove an open
// file (EBUSY) has it closed first, and there a file that could be locked may
// also be a save's new copy between its close and its rename (see
// AtomicSave::commit): only its age then tells, as where nothing can be locked.
void RemoveIfLeftover(int folder, const char* name)
{
    int fd = ::openat(folder, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    const bool locked = AtomicSave::LockNow(fd) == 0;
    // Where nothing can be locked (no locks there, or every lock refused: a
    // refusal that no other lock explains), only its age tells a leftover from
    // a save in progress.
    const bool noLocks = !locked && errno != EWOULDBLOCK;
    const bool leftover = (locked || noLocks) && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                          !spared().count({st.st_dev, st.st_ino}) && (locked || untouchedForADay(st)) &&
                          AtomicSave::StillNamed(folder, name, fd) == AtomicSave::Named::Yes && mayGo(folder, name);
    const bool removed = leftover && (::unlinkat(folder, name, 0) == 0 || errno != EBUSY);
    ::close(fd);
    if (leftover && !removed && untouchedForADay(st) && mayGo(folder, name))
        AtomicSave::UntilNotBusy([&] { return ::unlinkat(folder, name, 0); });
}

// A kill during a save leaves its copy behind; the next good save of the same
// file clears them. Only regular files are removed, never a link.
void RemoveLeftoversOf(const CheckedFolder& folder, const QByteArray& target)
{
    const QByteArray name = NameOf(target);
    if (const std::optional<Identity> in = identityOf(folder.fd(), "")) {
        const auto [cleared, first] = clearedTargets().emplace(target, *in);
        if (!first && cleared->second == *in)
            return;
        cleared->second = *in;
    }
    DIR* dir = AtomicSave::OpenFolder(folder);
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        QByteArray of;
        struct stat st {};
        if (KindOf(entry->d_name, &of) != Kind::None && of == name &&
            ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            RemoveIfLeftover(fd, entry->d_name);
    }
    ::closedir(dir);
}

namespace {
// What this run said of a copy it could not put back, or read where it lies:
// each is said once.
bool firstSaid(const QByteArray& copy)
{
    static std::set<QByteArray> said;
    return said.insert(copy).second;
}

// A path as a message names it.
std::string shown(const QByteArray& path) { return Quoted(QFile::decodeName(path).toStdString()); }

// Whether a running save holds the copy `name` in `folder` locked: it puts it
// in place itself.
bool heldBySave(const CheckedFolder& folder, const QByteArray& name)
{
    const int fd = ::openat(folder.fd(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = AtomicSave::LockNow(fd) != 0 && errno == EWOULDBLOCK;
    ::close(fd);   // closed before a rename: a drive such as Samba renames no open file
    return held;
}

// Whether this copy of the program holds the data folder that `target` lies
// in, and the folder at its path is still the one it holds: only its rename
// of a copy into the file's place can never land over a save made meanwhile.
bool holdsFolderOf(const QByteArray& target)
{
    FolderLock* lock = heldFolderOf(target);
    return lock && lock->KeepHold() == FolderLock::Presence::Here && heldFolderOf(target) == lock;
}

// A rename in `folder` that never replaces what has the name; a filesystem
// that cannot be asked so in one step (NFS, most FUSE drives: EINVAL) is asked
// first, which only the holder of the data folder may rely on.
int renameUnlessTaken(const CheckedFolder& folder, const QByteArray& from, const QByteArray& to)
{
    const int renamed = AtomicSave::Rename(folder.fd(), from.constData(), to.constData(), RENAME_NOREPLACE);
    if (renamed == 0 || (errno != EINVAL && errno != ENOSYS))
        return renamed;
    struct stat st {};
    if (::fstatat(folder.fd(), to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return AtomicSave::Rename(folder.fd(), from.constData(), to.constData());
}

// Gives the copy `copy` (named `name` in `folder`) of the missing `target`,
// not known to be whole, a name of its own beside it ("<name>.incomplete", or
// with a number where that is taken), and says where; where it cannot, it is
// spared for this run and said so. A reader says only that it did not read it.
void keepAside(const CheckedFolder& folder, const QByteArray& target, const QByteArray& name, bool holder)
{
    const QByteArray copy = folder.path() + '/' + name;
    const std::string missing = "The file " + shown(target) + " is missing; a copy of it";
    const std::string judged = "which a save that did not end may have left incomplete,";
    if (!holder) {
        if (firstSaid(copy))
            sayOnStandardError(missing + ", " + shown(copy) + ", " + judged + " was not read.");
        return;
    }
    int error = EEXIST;
    for (int n = 1; n <= 99 && error == EEXIST; ++n) {
        const QByteArray aside = NameOf(target) + kKeptAside + (n > 1 ? QByteArray::number(n) : QByteArray());
        if (AtomicSave::UntilNotBusy([&] { return renameUnlessTaken(folder, name, aside); }) == 0) {
            sayOnStandardError(missing + ", " + judged + " was kept as " + shown(folder.path() + '/' + aside) +
                               ": give it the file's name to use it.");
            return;
        }
        error = errno;
    }
    struct stat st {};
    if (::fstatat(folder.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        spared().insert({st.st_dev, st.st_ino});
    if (firstSaid(copy))
        sayOnStandardError(Because(missing + ", " + shown(copy) + ", " + judged +
                                       " could not be given a name of its own",
                                   error) +
                           ": it stays as it is while Kavora runs; give it the file's name to use it.");
}
}

StandingIn StandIn(const QByteArray& target) { return StandIn(CheckedFolder(FolderOf(target)), target); }

// The holder acts only in the folder it reached from the one it holds, and
// while it still holds that one; a folder swapped in at the data folder's
// path is only read, as any reader reads.
StandingIn StandIn(const CheckedFolder& given, const QByteArray& target)
{
    using Which = StandingIn::Which;
    const CheckedFolder folder = given.replaced() ? CheckedFolder::AtPath(given.path()) : given;
    if (!folder)
        return {};
    const QByteArray name = NameOf(target);
    struct stat st {};
    if (::fstatat(folder.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return {Which::TheFile, target, name};
    if (errno != ENOENT)
        return {};
    const Copies copies = copiesOf(folder, name);
    const bool holder = folder.held() && holdsFolderOf(target) && folder.StillHeld();
    if (copies.whole.empty()) {
        for (const Found& c : copies.unfinished)
            if (!heldBySave(folder, c.name))
                keepAside(folder, target, c.name, holder);
        return {};
    }
    const QByteArray& copyName = copies.whole.front().name;
    const QByteArray copy = folder.path() + '/' + copyName;
    const std::string file = shown(target);
    const std::string itsCopy = "its new copy " + shown(copyName) + ", written in full by a save that did not end,";
    if (!holder) {
        if (firstSaid(copy))
            sayOnStandardError("The file " + file + " is missing: " + itsCopy + " is read where it lies.");
        return {Which::WholeCopy, copy, copyName};
    }
    if (heldBySave(folder, copyName))
        return {};
    if (AtomicSave::UntilNotBusy([&] { return renameUnlessTaken(folder, copyName, name); }) == 0) {
        sayOnStandardError("The file " + file + " was missing: " + itsCopy + " was put in its place.");
        return {Which::TheFile, target, name};
    }
    const int error = errno;
    if (error == EEXIST)   // saved anew meanwhile
        return {Which::TheFile, target, name};
    if (firstSaid(copy))
        sayOnStandardError(Because("The file " + file + " is missing, and " + itsCopy +
                                       " could not be put in its place",
                                   error) +
                           ": it is read where it lies.");
    return {Which::WholeCopy, copy, copyName};
}

}
