#include "checkedfolder.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <unistd.h>

#include "dialogs.h"
#include "folderlock.h"

namespace {
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The lock this copy holds on the data folder that `folder` is or lies in,
// and that folder's path; nullptr where there is none.
FolderLock* heldOver(const QByteArray& folder, QByteArray& root)
{
    FolderLock* lock = FolderLock::Held();
    using Outcome = FolderLock::Outcome;
    if (!lock || (lock->outcome() != Outcome::Taken && lock->outcome() != Outcome::TakenOnThisComputer))
        return nullptr;
    root = QFile::encodeName(lock->path());
    while (root.size() > 1 && root.endsWith('/'))
        root.chop(1);
    const bool inside = folder == root || (folder.startsWith(root) && folder.size() > root.size() &&
                                           (folder[root.size()] == '/' || root == "/"));
    return inside ? lock : nullptr;
}

// What the actions under way keep (see CheckedFolder::OneAction): the folders
// checked, by path, and what they were checked under.
struct Kept {
    int depth = 0;   // OneActions alive
    const FolderLock* lock = nullptr;
    uint64_t takes = 0, action = 0, boxes = 0;
    std::map<QByteArray, CheckedFolder> folders;
    bool here = false;   // the hold checked and found Here

    // Forgets what no longer holds: kept under another lock or another take
    // of it (`now`: the lock held, nullptr where none is), before the
    // person's present action, or before a box was shown.
    void keepOnlyWhatHolds(const FolderLock* now)
    {
        const uint64_t actionNow = PersonsAction::Current(), boxesNow = PersonsAction::BoxesShown();
        const uint64_t takesNow = now ? now->takes() : 0;
        if (lock == now && takes == takesNow && action == actionNow && boxes == boxesNow)
            return;
        folders.clear();
        here = false;
        lock = now;
        takes = takesNow;
        action = actionNow;
        boxes = boxesNow;
    }
};

Kept& kept()
{
    static Kept k;
    return k;
}
}

CheckedFolder::Open::~Open()
{
    if (fd >= 0)
        ::close(fd);
}

// Each action begins afresh, one begun within another too (an event handled
// in a window's own loop, while the action that opened it waits): what the
// outer one checked may be long past by then.
CheckedFolder::OneAction::OneAction()
{
    Kept& k = kept();
    ++k.depth;
    k.folders.clear();
    k.here = false;
}

CheckedFolder::OneAction::~OneAction()
{
    if (--kept().depth == 0) {
        kept().folders.clear();
        kept().here = false;
    }
}

bool CheckedFolder::HoldKnown(const FolderLock& lock)
{
    Kept& k = kept();
    if (k.depth == 0)
        return false;
    k.keepOnlyWhatHolds(&lock);
    return k.here;
}

void CheckedFolder::NoteHold(const FolderLock& lock, bool here)
{
    Kept& k = kept();
    if (k.depth == 0)
        return;
    // The check may have taken the lock anew: what was kept then goes.
    k.keepOnlyWhatHolds(&lock);
    k.here = here;
}

CheckedFolder CheckedFolder::AtPath(const QByteArray& folder)
{
    CheckedFolder opened;
    opened.path_ = folder;
    const int fd = ::open(folder.constData(), kFolderFlags);
    if (fd < 0)
        opened.error_ = errno;
    else
        opened.open_ = std::make_shared<const Open>(fd);
    return opened;
}

CheckedFolder CheckedFolder::ToLookAt(const QByteArray& folder)
{
    CheckedFolder checked(folder);
    return checked.replaced() ? AtPath(folder) : checked;
}

CheckedFolder::CheckedFolder(const QByteArray& folder) : path_(folder)
{
    QByteArray root;
    const FolderLock* lock = heldOver(folder, root);
    Kept& k = kept();
    if (k.depth > 0) {
        k.keepOnlyWhatHolds(lock ? lock : FolderLock::Held());
        if (const auto found = k.folders.find(folder); found != k.folders.end()) {
            *this = found->second;
            return;
        }
    }
    if (lock) {
        walk(root, *lock);
        return;
    }
    *this = AtPath(folder);
    if (k.depth > 0 && *this)
        k.folders[folder] = *this;
}

// From the folder nearest above that this action checked, or from the data
// folder, checked to be the one held; each folder below opened in the one
// above, never through a link, and kept for the action.
void CheckedFolder::walk(const QByteArray& root, const FolderLock& lock)
{
    Kept& k = kept();
    const bool keeping = k.depth > 0;
    const auto keep = [&](const QByteArray& path, const std::shared_ptr<const Open>& open) {
        CheckedFolder& stays = k.folders[path];
        stays.path_ = path;
        stays.open_ = open;
        stays.root_ = root_;
        stays.held_ = true;
    };
    qsizetype from = path_.size();
    std::shared_ptr<const Open> at;
    while (keeping && from > root.size()) {
        if (const auto found = k.folders.find(path_.left(from)); found != k.folders.end()) {
            at = found->second.open_;
            root_ = found->second.root_;
            break;
        }
        from = path_.lastIndexOf('/', from - 1);
    }
    if (!at) {
        from = root.size();
        auto opened = std::make_shared<const Open>(::open(root.constData(), kFolderFlags));
        if (opened->fd < 0) {
            error_ = errno;
            return;
        }
        if (!lock.Holds(opened->fd)) {
            replaced_ = true;
            return;
        }
        at = root_ = std::move(opened);
        if (keeping)
            keep(root, at);
    }
    while (from < path_.size()) {
        const qsizetype next = path_.indexOf('/', from + 1);
        const qsizetype end = next < 0 ? path_.size() : next;
        const QByteArray name = path_.mid(from + 1, end - from - 1);
        from = end;
        if (name.isEmpty())
            continue;
        auto below = std::make_shared<const Open>(::openat(at->fd, name.constData(), kFolderFlags | O_NOFOLLOW));
        if (below->fd < 0) {
            error_ = errno;
            root_.reset();
            return;
        }
        at = std::move(below);
        if (keeping)
            keep(path_.left(end), at);
    }
    open_ = std::move(at);
    held_ = true;
}

bool CheckedFolder::StillHeld() const
{
    QByteArray root;
    const FolderLock* lock = held_ ? heldOver(path_, root) : nullptr;
    return lock && lock->Holds(root_->fd);
}

int CheckedFolder::listable() const
{
    if (!open_) {
        errno = error_ ? error_ : ESTALE;
        return -1;
    }
    return ::openat(open_->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

DIR* CheckedFolder::listing() const
{
    if (!open_) {
        errno = error_ ? error_ : ESTALE;
        return nullptr;
    }
    return ListingOf(open_->fd);
}

DIR* CheckedFolder::ListingOf(int fd)
{
    const int listed = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (listed >= 0 && !dir) {
        const int error = errno;
        ::close(listed);
        errno = error;
    }
    return dir;
}
