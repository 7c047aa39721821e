#include "folderitem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cctype>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "atomicsave.h"
#include "checkedfolder.h"
#include "desktopentry.h"
#include "savecopies.h"
#include "sharedrights.h"
#include "text.h"

namespace {
// Stored names are UTF-8, or Mac Roman in older files; either way the folder is
// named as the user sees the name.
QString nameToQString(const std::string& name) { return DecodeBytes(name); }

std::string toBytes(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// An entry at a path, in its folder as opened (CheckedFolder: in the data
// folder held, reached from the folder the lock holds, each folder below
// opened in the one above, never through a link), so that what is looked at
// or done there is in the folder checked, whatever has its path by then.
struct InFolder {
    CheckedFolder folder;
    QByteArray name;
    explicit InFolder(const QByteArray& path) : folder(SaveCopies::FolderOf(path)), name(SaveCopies::NameOf(path)) {}
    explicit InFolder(const QString& path) : InFolder(QFile::encodeName(path)) {}
    // Why its folder could not be opened, as errno: ESTALE where the data
    // folder at its path is not the one held.
    int why() const { return folder.replaced() ? ESTALE : folder.error(); }
    // lstat(2) of the entry: 0, or why not as errno. `asAReader`: where the
    // data folder at its path is not the one held, what stands at the path
    // now is looked at, as any reader sees it.
    int look(struct stat& st, bool asAReader = false) const
    {
        const CheckedFolder& in = asAReader && folder.replaced() ? CheckedFolder::AtPath(folder.path()) : folder;
        if (!in)
            return in.replaced() ? ESTALE : in.error();
        const char* entry = name.isEmpty() ? "." : name.constData();
        return ::fstatat(in.fd(), entry, &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    }
};

// The names in the open `folder`, sorted; no hidden entries, no links. A file
// whose save was cut short after the drive let the old file go is listed
// too: its new copy, written in full, stands in its place (see
// SaveCopies::StandIn).
QStringList sortedEntries(const CheckedFolder& folder)
{
    QStringList names, hidden;
    DIR* dir = folder.listing();
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        struct stat st {};
        if (name[0] == '.') {
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                hidden << QFile::decodeName(name);
        } else if (entry->d_type != DT_LNK &&
                   (entry->d_type != DT_UNKNOWN || ::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                    !S_ISLNK(st.st_mode))) {
            names << QFile::decodeName(name);
        }
    }
    ::closedir(dir);
    for (const QString& name : hidden) {
        const QString file = SaveCopies::FileOfWholeCopy(name);
        if (!file.isEmpty() && !names.contains(file) &&
            SaveCopies::StandIn(folder, folder.path() + '/' + QFile::encodeName(file)))
            names << file;
    }
    // Byte order of the UTF-8 names: the same on every system and locale.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return names;
}

FileStamp stampOf(const struct stat& st)
{
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
            int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec,
            int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec};
}

int systemOpenAt(int folder, const char* name, int flags) { return ::openat(folder, name, flags); }
FolderItem::OpenCall openCall = nullptr;

// The file opened in its folder, which is opened first (CheckedFolder: in the
// data folder held, reached from the folder the lock holds): the file's own
// open then answers for its name in a folder that is there, and is the one
// held. -1, with what failed in `answer` (and, for a folder that is not the
// one held, why in `why`), where either open did.
int openInFolder(const CheckedFolder& folder, const QByteArray& native, int flags, FolderItem::OpenAnswer& answer,
                 std::string& why)
{
    if (!folder) {
        answer = {folder.error(), true, false};
        why = folder.replaced() ? CheckedFolder::kReplaced : std::strerror(folder.error());
        return -1;
    }
    const int fd = (openCall ? openCall : systemOpenAt)(folder.fd(), SaveCopies::NameOf(native).constData(), flags);
    const int error = fd < 0 ? errno : 0;
    answer = {error, false, error == ENOENT};
    if (fd < 0)
        why = error == ELOOP ? "it is a link, and links are never followed" : std::strerror(error);
    return fd;
}

// A data file opened to be read, and judged before any read: its descriptor
// (for the caller to close) and its state, or -1. Only a regular file is
// read: a FIFO or a device in a data file's place would block or never end.
// The open neither follows a link nor waits (O_NONBLOCK), and a file larger
// than the limit is not read at all. A read-write open only adds the check
// that the file could be written; it never makes a missing file. `why`, when
// given, gets why a file was not read, worded to follow "could not be read: ";
// `answer`, when given, what the open answered.
int openDataFile(const QString& path, bool writable, const FolderItem::ReadLimit& limit, struct stat& st,
                 std::string* why, FolderItem::OpenAnswer* answer = nullptr)
{
    const auto refuse = [why](std::string reason) {
        if (why)
            *why = std::move(reason);
        return -1;
    };
    const QByteArray native = QFile::encodeName(path);
    const int flags = (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    FolderItem::OpenAnswer opened;
    const CheckedFolder folder(SaveCopies::FolderOf(native));
    std::string notOpened;
    int fd = openInFolder(folder, native, flags, opened, notOpened);
    // A file whose save was cut short after the drive let it go is read from
    // its new copy, put in its place or where it lies. A copy read where it
    // lies may go between the look and the open (the holder of the data
    // folder put it in place, or saved the file anew): it is looked for again, once.
    for (int look = 0; fd < 0 && opened.error == ENOENT && !opened.folder && look < 2; ++look) {
        const SaveCopies::StandingIn standIn = SaveCopies::StandIn(folder, native);
        if (!standIn)
            break;
        fd = ::openat(folder.fd(), standIn.name.constData(), flags);
        opened = {fd < 0 ? errno : 0, false, false};
        if (fd < 0)
            notOpened = opened.error == ELOOP ? "it is a link, and links are never followed"
                                              : std::strerror(opened.error);
        if (standIn.which != SaveCopies::StandingIn::Which::WholeCopy)
            break;
    }
    if (answer)
        *answer = opened;
    if (fd < 0)
        return refuse(notOpened);
    std::string reason;
    if (::fstat(fd, &st) != 0)
        reason = std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) {
        reason = "it is not a regular file";
        if (answer)
            answer->notRegular = st.st_mode & S_IFMT;
    } else if (static_cast<uint64_t>(st.st_size) > limit.maxSize)
        reason = FolderItem::LargerThanAny(limit.kind);
    if (reason.empty())
        return fd;
    ::close(fd);
    return refuse(std::move(reason));
}

FolderItem::ReadCall readCall = nullptr;

// read(2), through the tests' call where they gave one; EINTR is read again.
ssize_t readSome(int fd, void* into, size_t n)
{
    for (;;) {
        const ssize_t got = (readCall ? readCall : ::read)(fd, into, n);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

// A drive cut off mid-read (sshfs) answers end-of-file with no error: only
// the size the open saw tells that the read ended early.
std::string endedEarly(uint64_t got, uint64_t size)
{
    return "its read ended after " + std::to_string(got) + " of its " + std::to_string(size) + " bytes";
}

// How a read of a data file ended: why it failed (empty where it did not),
// and the system's error where it gave one.
struct ReadEnd {
    std::string failure;
    int error = 0;
};

FolderItem::CloseCall closeCall = nullptr;

// The descriptor of a file that was read, closed: a drive may say only there
// that the read before it failed.
void closeRead(int fd, ReadEnd& end)
{
    if ((closeCall ? closeCall : ::close)(fd) == 0)
        return;
    const int error = errno;
    const std::string closing = Because("closing it failed", error);
    end.failure = end.failure.empty() ? closing : end.failure + ", and " + closing;
    if (!end.error)
        end.error = error;
}

// A data file read as its reader takes the bytes; it owns the descriptor.
class TakenFile : public BinaryStream::Source {
public:
    TakenFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~TakenFile() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TakenFile(const TakenFile&) = delete;
    TakenFile& operator=(const TakenFile&) = delete;
    int64_t read(char* into, size_t n, std::string& failure) override
    {
        const ssize_t got = readSome(fd_, into, n);
        if (got < 0) {
            failure = std::strerror(errno);
        } else if (got == 0 && read_ < size_) {
            failure = endedEarly(read_, size_);
            return -1;
        }
        read_ += static_cast<uint64_t>(std::max<ssize_t>(got, 0));
        return got;
    }
    bool close(std::string& failure) override
    {
        ReadEnd end;
        if (fd_ >= 0)
            closeRead(fd_, end);
        fd_ = -1;
        failure = end.failure;
        return end.failure.empty();
    }

private:
    int fd_;
    uint64_t size_, read_ = 0;
};

// The first piece of a file read as it is taken: most files of the formats
// read so fit in it whole, and are read in one call, as a whole read would.
constexpr size_t kFirstPiece = size_t{1} << 20;

// The whole of the open file `fd`, whose open saw `size` bytes, into `buffer`
// (`got` of them). The read stops one byte past the limit, so that a file
// growing meanwhile is refused too, never read on.
ReadEnd readWhole(int fd, uint64_t size, const FolderItem::ReadLimit& limit, std::unique_ptr<char[]>& buffer,
                  uint64_t& got)
{
    // The whole file and a byte more, which only a file that grew since its
    // size was taken fills.
    const uint64_t ceiling = limit.maxSize < UINT64_MAX ? limit.maxSize + 1 : UINT64_MAX;
    uint64_t capacity = size + 1;
    // Straight into the buffer, which is not filled first.
    buffer = std::make_unique_for_overwrite<char[]>(std::max<uint64_t>(capacity, 1));
    got = 0;
    for (;;) {
        if (got == capacity) {
            if (capacity >= ceiling)
                return {FolderItem::LargerThanAny(limit.kind)};
            // Grown meanwhile: read on, in doubling steps, up to a byte past the limit.
            const uint64_t larger = capacity > ceiling / 2 ? ceiling : capacity * 2;
            auto bigger = std::make_unique_for_overwrite<char[]>(larger);
            std::memcpy(bigger.get(), buffer.get(), got);
            buffer = std::move(bigger);
            capacity = larger;
        }
        const ssize_t n = readSome(fd, buffer.get() + got, capacity - got);
        if (n < 0)
            return {std::strerror(errno), errno};
        if (n == 0)
            return got < size ? ReadEnd{endedEarly(got, size)} : ReadEnd{};
        got += static_cast<uint64_t>(n);
    }
}

// A data file's bytes, as `limit` asks, or false (see openDataFile): a read
// that ended before the size its open saw, or whose close answered an error,
// fails, with the error in `answer` where the system gave one.
bool readDataFile(const QString& path, bool writable, const FolderItem::ReadLimit& limit,
                  std::unique_ptr<char[]>* data, size_t* length, FileStamp* stamp = nullptr,
                  std::string* why = nullptr, FolderItem::OpenAnswer* answer = nullptr)
{
    struct stat st {};
    const int fd = openDataFile(path, writable, limit, st, why, answer);
    if (fd < 0)
        return false;
    std::unique_ptr<char[]> buffer;
    uint64_t got = 0;
    ReadEnd end = readWhole(fd, static_cast<uint64_t>(st.st_size), limit, buffer, got);
    closeRead(fd, end);
    if (!end.failure.empty()) {
        if (why)
            *why = std::move(end.failure);
        if (answer)
            answer->error = end.error;
        return false;
    }
    *data = std::move(buffer);
    *length = got;
    if (stamp)
        *stamp = stampOf(st);
    return true;
}

}

FolderItem::FolderItem(QString absolutePath) : path_(QDir::cleanPath(absolutePath)) {}

FolderItemPtr FolderItem::FromPath(const QString& absolutePath)
{
    if (absolutePath.isEmpty())
        return nullptr;
    return std::make_shared<FolderItem>(QFileInfo(absolutePath).absoluteFilePath());
}

bool FolderItem::SafeChildName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

FolderItemPtr FolderItem::Child(const std::string& name) const
{
    if (!SafeChildName(name))
        return nullptr;
    return std::make_shared<FolderItem>(path_ + QLatin1Char('/') + nameToQString(name));
}

// One lstat each, in the folder checked (in a data folder found replaced, as
// any reader sees what is at the path): an entry exists when it is there at
// all, a link (even one leading nowhere) included; a folder is a real one,
// never a link to one. A file whose save was cut short after the drive let the
// old file go exists: its new copy, written in full, stands in its place.
bool FolderItem::Exists() const
{
    const InFolder entry(path_);
    struct stat st {};
    const int error = entry.look(st, true);
    if (error != ENOENT && error != ENOTDIR)
        return true;
    return error == ENOENT && SaveCopies::StandIn(entry.folder, QFile::encodeName(path_));
}

bool FolderItem::Directory() const
{
    struct stat st {};
    return InFolder(path_).look(st, true) == 0 && S_ISDIR(st.st_mode);
}

bool FolderItem::Visible() const { return !QFileInfo(path_).fileName().startsWith(QLatin1Char('.')); }
std::string FolderItem::Name() const { return toBytes(QFileInfo(path_).fileName()); }

namespace {
// The folder `item` opened to be listed: in the data folder held, as
// CheckedFolder reaches it (never through a link); elsewhere, and in a data
// folder found replaced, at its path, where a folder, not a link, has it. Not
// open where it is no folder.
CheckedFolder listedFolder(const FolderItem& item)
{
    CheckedFolder folder = CheckedFolder::ToLookAt(QFile::encodeName(item.NativePath()));
    if (folder && !folder.held() && !item.Directory())
        return {};
    return folder;
}
}

int FolderItem::Count() const
{
    return static_cast<int>(sortedEntries(listedFolder(*this)).size());
}

FolderItemPtr FolderItem::Item(int index) const
{
    if (index < 1)
        return nullptr;
    const QStringList names = sortedEntries(listedFolder(*this));
    if (index > names.size())
        return nullptr;
    return std::make_shared<FolderItem>(path_ + QLatin1Char('/') + names.at(index - 1));
}

namespace {
// Gives `item`, just made as `made` in the open `folder`, the rights the
// folder's decide: asked of the folder itself where it can be opened to be
// read, otherwise at its path.
void giveRights(const CheckedFolder& folder, const QByteArray& made, int item, SharedRights::Kind kind)
{
    const int facts = folder.listable();
    if (facts < 0) {
        SharedRights::GiveAt(made, item, kind);
        return;
    }
    SharedRights::Give(facts, item, kind);
    ::close(facts);
}

// A folder made in a folder shared through its group is shared as the rule
// says. Made in the folder checked, and its rights given through its own
// descriptor. 0, or why not as errno.
int makeFolder(const QByteArray& path, SharedRights::Kind kind = SharedRights::Kind::Folder)
{
    const InFolder entry(path);
    if (!entry.folder)
        return entry.why();
    if (::mkdirat(entry.folder.fd(), entry.name.constData(), 0777) != 0)
        return errno;
    const int fd = ::openat(entry.folder.fd(), entry.name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        giveRights(entry.folder, path, fd, kind);
        ::close(fd);
    }
    return 0;
}

// `count` letters and digits, at random: a name of its own for a file made
// only for a moment.
QByteArray randomLetters(int count)
{
    static const char kinds[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray letters;
    for (int i = 0; i < count; ++i)
        letters += kinds[QRandomGenerator::global()->bounded(62)];
    return letters;
}
}

bool FolderItem::CreateAsFolder(int* error, SharedRights::Kind kind) const
{
    const int made = makeFolder(QFile::encodeName(path_), kind);
    if (error)
        *error = made == EEXIST ? 0 : made;
    return Directory();
}

int FolderItem::EntryError() const
{
    // Reaching "." inside it needs the right to enter it, asked of whoever
    // decides (the server on a network folder).
    struct stat st {};
    return ::stat(QFile::encodeName(path_ + QLatin1String("/.")).constData(), &st) == 0 ? 0 : errno;
}

namespace {

// Why a link cannot be followed to the end, from what realpath(3) answered.
std::string whyNotFollowed(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "it is a link that leads nowhere";
    case ELOOP:
        return "it is a link that leads round in a loop";
    case EACCES:
        return Because("it is a link to a place that cannot be entered", error);
    default:
        return Because("it is a link that cannot be followed", error);
    }
}

bool unnamedFilesRefused = false;

// The hidden file of a write check where no unnamed file can be made: the
// mark, then six letters or digits.
constexpr char kCheckMark[] = ".kavora-write-check.";
constexpr size_t kCheckMarkLength = sizeof kCheckMark - 1;

bool isWriteCheck(const char* name)
{
    if (std::strncmp(name, kCheckMark, kCheckMarkLength) != 0 || std::strlen(name) != kCheckMarkLength + 6)
        return false;
    for (const char* c = name + kCheckMarkLength; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

// A start killed during its write check leaves its file: the next check
// removes it, unless another copy's check holds it.
void removeWriteCheckLeftovers(const CheckedFolder& folder)
{
    DIR* dir = AtomicSave::OpenFolder(folder);
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir))
        if (isWriteCheck(entry->d_name))
            SaveCopies::RemoveIfLeftover(::dirfd(dir), entry->d_name);
    ::closedir(dir);
}

// 0 when a file can be made in the folder, else why not. Tried for real: the
// permission bits tell nothing of an immutable folder or a read-only mount,
// and access(2) on NFS and FUSE mounts may answer other than the server would.
// A folder marked append-only takes a new file but lets no file go or be
// replaced, so that no save can work there: its mark is read first (EPERM).
// A file without a name (O_TMPFILE) leaves nothing even if the program is
// killed; where the filesystem makes none (NFS, FUSE), a hidden file is made,
// locked as a save's file is, closed and removed (a drive that removes no open
// file, as Samba, refuses it otherwise), and only there can a killed trial
// have left one to clear first. Its close is checked as a save's is: a mount
// that writes at close reports a failure only there. A file that cannot be
// removed again is why saves cannot work there either. Made in the folder
// checked (CheckedFolder); within one action, a folder of the data folder
// held that took a file once is not asked again.
int writeTrial(const QByteArray& path)
{
    const CheckedFolder folder(path);
    if (!folder)
        return folder.replaced() ? ESTALE : folder.error();
    if (folder.KnownWritable())
        return 0;
    if (AtomicSave::AttributesOf(folder.fd(), "") & STATX_ATTR_APPEND)
        return EPERM;
    int fd = -1;
    if (unnamedFilesRefused)
        errno = EOPNOTSUPP;
    else
        fd = ::openat(folder.fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return errno;
    QByteArray probe;
    if (fd < 0) {
        removeWriteCheckLeftovers(folder);
        for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
            probe = kCheckMark + randomLetters(6);
            fd = ::openat(folder.fd(), probe.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST)
                return errno;
        }
        if (fd < 0)
            return EEXIST;
        AtomicSave::LockNow(fd);   // where nothing can be locked, its age tells
    }
    // A file without a name goes with its one descriptor, whose close is the
    // check; a named one is closed, then removed: from then on another copy's
    // clean-up may take it too, which is no harm.
    const int closed = AtomicSave::Close(fd) ? 0 : (errno ? errno : EIO);
    const int removed = probe.isEmpty() ? 0 : AtomicSave::RemoveClosed(folder.fd(), probe.constData());
    const int error = closed ? closed : removed;
    if (!error)
        folder.NoteWritable();
    return error;
}
}

namespace {
// UsableFolder and FollowedFolder: `make` says whether a missing folder is made.
FolderItemPtr usableFolder(const QString& given, bool make, std::string& problem)
{
    const QByteArray path = QFile::encodeName(given);
    struct stat st {};
    if (!make && ::lstat(path.constData(), &st) != 0) {
        problem = errno == ENOENT ? std::string("it does not exist") : Because("it cannot be looked at", errno);
        return nullptr;
    }
    // Another copy started at the same instant may make it first.
    if (make && ::lstat(path.constData(), &st) != 0 &&
        (errno != ENOENT || ((errno = makeFolder(path)) != 0 && errno != EEXIST) ||
         ::lstat(path.constData(), &st) != 0)) {
        problem = Because("it could not be made", errno);
        return nullptr;
    }
    QByteArray real = path;
    if (S_ISLNK(st.st_mode)) {
        char* followed = ::realpath(path.constData(), nullptr);
        if (!followed) {
            problem = whyNotFollowed(errno);
            return nullptr;
        }
        real = followed;
        std::free(followed);
        if (::stat(real.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            problem = "it is a link to something that is not a folder";
            return nullptr;
        }
        // Every path below it is built from text: one that does not read back
        // as the same bytes would lead somewhere else.
        if (QFile::encodeName(QFile::decodeName(real)) != real) {
            problem = "it is a link to a folder whose path cannot be read as text";
            return nullptr;
        }
    } else if (!S_ISDIR(st.st_mode)) {
        problem = "it is not a folder";
        return nullptr;
    }
    // Writing may be refused here (users' folders inside may still be written),
    // reading may not.
    if (::access(real.constData(), R_OK | X_OK) != 0) {
        problem = Because("it cannot be opened", errno);
        return nullptr;
    }
    return std::make_shared<FolderItem>(QFile::decodeName(real));
}
}

FolderItemPtr FolderItem::UsableFolder(std::string& problem) const { return usableFolder(path_, true, problem); }
FolderItemPtr FolderItem::FollowedFolder(std::string& problem) const { return usableFolder(path_, false, problem); }

void FolderItem::RefuseUnnamedFiles(bool refuse) { unnamedFilesRefused = refuse; }

int FolderItem::WriteError() const { return writeTrial(QFile::encodeName(path_)); }

bool FolderItem::CanMakeFilesIn(std::string& problem) const
{
    if (const int error = WriteError()) {
        problem = Because("it " + WhyNotWritten(error), error);
        return false;
    }
    return true;
}

std::string FolderItem::WhyNotWritten(int error) const
{
    // The trial gives ESTALE for a data folder found replaced at its path.
    if (error == ESTALE)
        return "was moved or replaced meanwhile";
    // Its marks as the folder checked has them, not whatever has its path now.
    const uint64_t marks =
        error == EPERM ? AtomicSave::AttributesOf(CheckedFolder(QFile::encodeName(path_)).fd(), "") : 0;
    if (marks & STATX_ATTR_IMMUTABLE)
        return "is marked immutable, so nothing in it can be changed";
    if (marks & STATX_ATTR_APPEND)
        return "is marked append-only, so no file in it can be replaced or removed";
    return "cannot be written";
}

namespace {
FolderItem::RenameCall renameCall = nullptr;

int renameNow(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    return (renameCall ? renameCall : ::renameat2)(fromFolder, from, toFolder, to, flags);
}
}

void FolderItem::SetRenameCall(RenameCall call) { renameCall = call; }

bool FolderItem::Rename(const std::string& newName, int* error)
{
    const auto refuse = [error](int why) {
        if (error)
            *error = why;
        return false;
    };
    if (!SafeChildName(newName) || path_ == QLatin1String("/"))
        return refuse(EINVAL);
    const QString target = QFileInfo(path_).absolutePath() + QLatin1Char('/') + nameToQString(newName);
    // In the folder checked, whatever has its path by then.
    const InFolder entry(path_);
    if (!entry.folder)
        return refuse(entry.why());
    const int in = entry.folder.fd();
    const QByteArray from = entry.name, to = SaveCopies::NameOf(QFile::encodeName(target));
    // Never over what is there; a filesystem that cannot be asked so in one
    // step (some network ones) is asked first.
    struct stat st {};
    if (renameNow(in, from.constData(), in, to.constData(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return refuse(errno);
        if (::fstatat(in, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return refuse(EEXIST);
        if (::renameat(in, from.constData(), in, to.constData()) != 0)
            return refuse(errno);
    }
    path_ = target;
    return true;
}

bool FolderItem::CopyFileTo(const FolderItem& destination, std::string* failure) const
{
    const auto fail = [failure](std::string why) {
        if (failure)
            *failure = std::move(why);
        return false;
    };
    QString target = destination.path_;
    if (destination.Directory())
        target += QLatin1Char('/') + QFileInfo(path_).fileName();
    // A link or a folder in the target's place is refused.
    std::string refusal;
    const auto out = AtomicSave::open(target, &refusal);
    if (!out)
        return fail(refusal);
    // In pieces: a damaged file kept aside may be as large as the limit. A
    // copy of what a read cut short gave would not be the file: only a read
    // that met the file's end and closed cleanly is committed.
    struct stat st {};
    std::string why;
    const int fd = openDataFile(path_, false, {kMaxCopyBytes}, st, &why);
    if (fd < 0)
        return fail("it could not be read (" + why + ")" + out->cancel());
    TakenFile in(fd, static_cast<uint64_t>(st.st_size));
    constexpr size_t kPiece = size_t{1} << 20;
    const auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
    uint64_t copied = 0;
    why.clear();
    for (;;) {
        const int64_t n = in.read(piece.get(), kPiece, why);
        if (n > 0 && (copied += static_cast<uint64_t>(n)) > kMaxCopyBytes)
            why = LargerThanAny(nullptr);
        if (n <= 0 || !why.empty())
            break;
        if (!out->write(piece.get(), static_cast<size_t>(n)))
            return fail(out->failure());
    }
    if (std::string closing; !in.close(closing))
        why = why.empty() ? closing : why + ", and " + closing;
    if (!why.empty())
        return fail("it could not be read (" + why + ")" + out->cancel());
    return out->commit() ? true : fail(out->failure());
}

bool FolderItem::LinkTo(const FolderItem& destination, std::string* leftBehind) const
{
    // Both in their folders as checked, whatever has their paths by then.
    const InFolder source(path_), target(destination.path_);
    struct stat file {}, there {};
    if (source.look(file) != 0 || !S_ISREG(file.st_mode) || !target.folder)
        return false;
    const int from = source.folder.fd(), to = target.folder.fd();
    // A folder, or a link to one, is never replaced.
    if (::fstatat(to, target.name.constData(), &there, 0) == 0 && S_ISDIR(there.st_mode))
        return false;
    // Where nothing has the name, the second name is made at once.
    if (::linkat(from, source.name.constData(), to, target.name.constData(), 0) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    // Otherwise under a passing name of its own, then renamed over the
    // target: what is there is replaced in one step, and a link in its place
    // is replaced, not followed. A name another has is never taken.
    QByteArray passing;
    for (int attempt = 0; passing.isEmpty() && attempt < 100; ++attempt) {
        passing = target.name + ".link-" + randomLetters(6);
        if (::linkat(from, source.name.constData(), to, passing.constData(), 0) != 0) {
            if (errno != EEXIST)
                return false;
            passing.clear();
        }
    }
    if (passing.isEmpty() || ::renameat(to, passing.constData(), to, target.name.constData()) == 0)
        return !passing.isEmpty();
    // Only the link this call made goes.
    struct stat made {};
    if (::fstatat(to, passing.constData(), &made, AT_SYMLINK_NOFOLLOW) == 0 && made.st_dev == file.st_dev &&
        made.st_ino == file.st_ino && ::unlinkat(to, passing.constData(), 0) != 0 && leftBehind) {
        const int error = errno;
        const QByteArray named = target.folder.path() + '/' + passing;
        *leftBehind = Because(", and " + Quoted(QFile::decodeName(named).toStdString()) + " could not be removed", error);
    }
    return false;
}

FolderItem::SaveStream FolderItem::SaveBinaryFile() const
{
    // A link in the file's place, which could lead anywhere, is refused.
    AtomicSave::Opened file = AtomicSave::Open(path_);
    if (auto* refusal = std::get_if<SaveRefusal>(&file))
        return std::move(*refusal);
    return BinaryStream::forWriting(std::move(std::get<std::unique_ptr<AtomicSave>>(file)));
}

std::unique_ptr<BinaryStream> FolderItem::CreateBinaryFile(const std::string&, std::string* refusal) const
{
    // File type and creator codes have no Linux equivalent: nothing is written for them.
    return BegunOrNull(SaveBinaryFile(), refusal);
}

bool FolderItem::Stamp(FileStamp& stamp) const
{
    struct stat st {};
    if (InFolder(path_).look(st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp = stampOf(st);
    return true;
}

std::unique_ptr<BinaryStream> FolderItem::OpenAsBinaryFile(bool writable, const ReadLimit& limit, FileStamp* stamp,
                                                           std::string* why, OpenAnswer* answer) const
{
    // Data files are never links: one found in a file's place is not followed.
    if (limit.asTaken) {
        struct stat st {};
        const int fd = openDataFile(path_, writable, limit, st, why, answer);
        if (fd < 0)
            return nullptr;
        auto file = std::make_unique<TakenFile>(fd, static_cast<uint64_t>(st.st_size));
        if (stamp)
            *stamp = stampOf(st);
        return BinaryStream::forReadingAsTaken(std::move(file), static_cast<uint64_t>(st.st_size), kFirstPiece);
    }
    // Otherwise the file is read at once.
    std::unique_ptr<char[]> data;
    size_t length = 0;
    if (!readDataFile(path_, writable, limit, &data, &length, stamp, why, answer))
        return nullptr;
    return BinaryStream::forReading(std::move(data), length);
}

std::unique_ptr<BinaryStream> FolderItem::OpenAsBinaryFile(bool writable, uint64_t maxSize, FileStamp* stamp,
                                                           std::string* why) const
{
    return OpenAsBinaryFile(writable, ReadLimit{maxSize}, stamp, why);
}

void FolderItem::SetReadCall(ReadCall call) { readCall = call; }
void FolderItem::SetCloseCall(CloseCall call) { closeCall = call; }
void FolderItem::SetOpenCall(OpenCall call) { openCall = call; }

std::string FolderItem::LargerThanAny(const char* kind)
{
    return kind ? std::string("it is larger than any ") + kind + " can be" : "it is larger than a file of its kind can be";
}

namespace SpecialFolder {
namespace {
QString& appOverride() { static QString s; return s; }
QString& prefsOverride() { static QString s; return s; }
QString& resourcesOverride() { static QString s; return s; }
}

namespace {
// Why a folder whose path has bytes that are no UTF-8 cannot be used: which
// folder on the way has such a name. A path holds only what a text holds.
std::string notUtf8(const QByteArray& folder)
{
    QByteArray at;
    for (const QByteArray& part : folder.split('/')) {
        if (part.isEmpty())
            continue;
        at += '/' + part;
        if (!IsValidUtf8(part.toStdString()))
            break;
    }
    return "the folder " + Quoted(at.toStdString()) +
           (at == folder ? " that holds the program" : ", on the way to the program's own folder,") +
           " has a name that is not UTF-8 (shown here read as Mac Roman), and Kavora can only use folders whose "
           "names are: rename it, or move the program into a folder whose name is, and start Kavora again";
}
}

FolderItemPtr ApplicationFolder(std::string* why)
{
    if (!appOverride().isEmpty())
        return FolderItem::FromPath(appOverride());
    if (QCoreApplication::instance())
        if (const QString folder = QCoreApplication::applicationDirPath(); !folder.isEmpty())
            return FolderItem::FromPath(folder);
    // The bytes the system gives: Qt gives no folder whose name it cannot hold.
    char exe[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof exe) {
        if (why)
            *why = Because("the program's own folder is unknown: \"/proc/self/exe\" could not be read",
                           length < 0 ? errno : ENAMETOOLONG);
        return nullptr;
    }
    const QByteArray program(exe, length);
    const QByteArray folder = program.left(std::max<qsizetype>(program.lastIndexOf('/'), 1));
    const QString named = QFile::decodeName(folder);
    if (QFile::encodeName(named) == folder)
        return FolderItem::FromPath(named);
    if (why)
        *why = notUtf8(folder);
    return nullptr;
}

FolderItemPtr Preferences()
{
    if (!prefsOverride().isEmpty())
        return FolderItem::FromPath(prefsOverride());
    return FolderItem::FromPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

FolderItemPtr Resources()
{
    if (!resourcesOverride().isEmpty())
        return FolderItem::FromPath(resourcesOverride());
    const FolderItemPtr files = ProgramFiles();
    return files ? files->Child("resources") : nullptr;
}

bool LaidOutAsPackage(const QString& appFolder)
{
    const QFileInfo folder(appFolder);
    // An application folder installed into a "bin" keeps its "kavora Data"
    // (or the link in its place) beside the program, whatever lies above.
    const QFileInfo ownData(appFolder + QStringLiteral("/kavora Data"));
    return folder.fileName() == QLatin1String("bin") && !ownData.exists() && !ownData.isSymLink() &&
           QFileInfo(folder.absolutePath() + QStringLiteral("/share/kavora/programData")).isDir();
}

FolderItemPtr ProgramFiles()
{
    const FolderItemPtr app = ApplicationFolder();
    if (!app || !LaidOutAsPackage(app->NativePath()))
        return app;
    return FolderItem::FromPath(QFileInfo(app->NativePath()).absolutePath() + QStringLiteral("/share/kavora"));
}

FolderItemPtr PersonsDataHome()
{
    const std::string data = PersonsDataHomePath();
    return data.empty() ? nullptr : FolderItem::FromPath(QFile::decodeName(data.c_str()));
}

void SetApplicationFolder(const QString& path) { appOverride() = path; }
void SetPreferences(const QString& path) { prefsOverride() = path; }
void SetResources(const QString& path) { resourcesOverride() = path; }
}

namespace {
std::map<std::string, FileType>& fileTypes()
{
    static std::map<std::string, FileType> m;
    return m;
}
}

void RegisterFileType(const FileType& ft) { fileTypes()[ft.name] = ft; }
