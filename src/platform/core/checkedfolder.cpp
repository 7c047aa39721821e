#include "checkedfolder.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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
}

CheckedFolder::Open::~Open()
{
    if (fd >= 0)
        ::close(fd);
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

CheckedFolder::CheckedFolder(const QByteArray& folder) : path_(folder)
{
    QByteArray root;
    const FolderLock* lock = heldOver(folder, root);
    if (!lock) {
        *this = AtPath(folder);
        return;
    }
    auto at = std::make_shared<Open>(::open(root.constData(), kFolderFlags));
    if (at->fd < 0) {
        error_ = errno;
        return;
    }
    if (!lock->Holds(at->fd)) {
        replaced_ = true;
        return;
    }
    root_ = at;
    // Each folder below in the one above, never through a link.
    for (const QByteArray& name : folder.mid(root.size()).split('/')) {
        if (name.isEmpty())
            continue;
        auto below = std::make_shared<Open>(::openat(at->fd, name.constData(), kFolderFlags | O_NOFOLLOW));
        if (below->fd < 0) {
            error_ = errno;
            root_.reset();
            return;
        }
        at = std::move(below);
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
