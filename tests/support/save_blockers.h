#pragma once
// The causes that make a save fail, made real for a test: a read-only folder,
// an immutable folder, a missing folder, a folder in the file's place, a full
// disk, a nearly full disk and a write that fails only when the file is closed
// (a mount that writes at close, as NFS, SMB and FUSE ones can); and, apart
// from these, the causes that refuse only the last step, the rename: a file or
// a folder marked append-only (root only, as immutable folders). Each is
// applied just before the save and lifted right after it, so the test can then
// check that the save works again.
//
// Root ignores permissions, so for the read-only folder the thread sets root's
// overrides of them aside for the duration of the save: root is then bound as
// the owner of the test's folders, which it is, wherever the temporary folder
// lies. As root the disk cases use a small tmpfs mounted over the test's
// folder. Without root, a file-size limit gives the same failed write; an
// immutable folder needs root and is skipped.
#include "filesystem_answers.h"
#include "needs_root.h"
#include "root_bound.h"
#include "platform/core/atomicsave.h"
#include "platform/core/text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <utility>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

enum class SaveBlock {
    ReadOnlyFolder,
    ImmutableFolder,
    MissingFolder,
    FolderInPlace,
    FullDisk,
    NearlyFullDisk,
    FailedClose,
    AppendOnlyFile,
    AppendOnlyFolder
};

inline const char* saveBlockName(SaveBlock b)
{
    switch (b) {
    case SaveBlock::ReadOnlyFolder: return "ReadOnlyFolder";
    case SaveBlock::ImmutableFolder: return "ImmutableFolder";
    case SaveBlock::MissingFolder: return "MissingFolder";
    case SaveBlock::FolderInPlace: return "FolderInPlace";
    case SaveBlock::FullDisk: return "FullDisk";
    case SaveBlock::NearlyFullDisk: return "NearlyFullDisk";
    case SaveBlock::FailedClose: return "FailedClose";
    case SaveBlock::AppendOnlyFile: return "AppendOnlyFile";
    case SaveBlock::AppendOnlyFolder: return "AppendOnlyFolder";
    }
    return "?";
}

inline constexpr SaveBlock kAllSaveBlocks[] = {SaveBlock::ReadOnlyFolder, SaveBlock::ImmutableFolder,
                                               SaveBlock::MissingFolder,  SaveBlock::FolderInPlace,
                                               SaveBlock::FullDisk,       SaveBlock::NearlyFullDisk,
                                               SaveBlock::FailedClose};

inline bool isDiskBlock(SaveBlock b) { return b == SaveBlock::FullDisk || b == SaveBlock::NearlyFullDisk; }

// What a refused save says after its reason where `block` is the person's
// rights on the file's folder `folder`, their own: the folder and the command
// that lets them in, each on a line of its own. Nothing for any other block:
// no change of rights lifts it.
inline std::string wayThroughAfter(SaveBlock block, const std::string& folder)
{
    if (block != SaveBlock::ReadOnlyFolder)
        return {};
    return "\rThe folder \"" + folder +
           "\" cannot be written (Permission denied).\rIt is your own, and its rights keep you out; this gives them "
           "back:" +
           CommandLine("chmod u+rwx " + ShellWord(folder));
}

// A small tmpfs over `dir` while it lives (root only). Mount it before anything
// is put in `dir`: what was there is hidden until the unmount.
class SmallDisk {
public:
    explicit SmallDisk(const QString& dir, const char* size = "size=2m") : dir_(QFile::encodeName(dir).toStdString())
    {
        mounted_ = ::geteuid() == 0 && ::mount("kavora-test", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(dir_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

    // Fills the disk with one file, then gives back whole pages until at least
    // `leave` bytes are free (rounded down to a page, so 0 for a small leave).
    bool fill(qint64 leave)
    {
        const std::string filler = dir_ + "/.filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        static const std::string chunk(4096, 'f');
        off_t size = 0;
        ssize_t n;
        while ((n = ::write(fd, chunk.data(), chunk.size())) > 0)
            size += n;
        const qint64 page = 4096;
        const off_t keep = size - static_cast<off_t>(leave / page * page);
        const bool ok = keep >= 0 && ::ftruncate(fd, keep) == 0;
        ::close(fd);
        return ok;
    }
    void empty() { ::unlink((dir_ + "/.filler").c_str()); }

private:
    std::string dir_;
    bool mounted_ = false;
};

// Applies one cause to the folder holding `file`. `disk` is the tmpfs the file
// lies on (for the disk cases as root), `newSize` the size the new file would
// have. skipReason() is set when this machine cannot give the cause.
class SaveBlocker {
public:
    SaveBlocker(SaveBlock block, const QString& file, SmallDisk* disk, qint64 newSize)
        : block_(block), file_(file), folder_(QFileInfo(file).absolutePath()), disk_(disk), newSize_(newSize)
    {
    }
    ~SaveBlocker() { lift(); }
    SaveBlocker(const SaveBlocker&) = delete;
    SaveBlocker& operator=(const SaveBlocker&) = delete;

    // Empty when the cause is in place; otherwise why it could not be made.
    std::string apply()
    {
        const bool root = ::geteuid() == 0;
        const QByteArray folder = QFile::encodeName(folder_);
        switch (block_) {
        case SaveBlock::ReadOnlyFolder: {
            permissions_ = QFile::permissions(folder_);
            if (!QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::ExeOther))
                return "cannot make the folder read-only";
            bound_.emplace();
            if (!bound_->binds())
                return bound_->why();
            // Asked as the user now bound, not through access(2), which asks
            // for the real user.
            struct stat st {};
            if (::stat(folder.constData(), &st) != 0)
                return std::string("the folder cannot be reached without root's override of permissions (") +
                       std::strerror(errno) + "): the temporary folder lies inside a folder root does not own";
            const QByteArray probe = folder + "/.probe";
            const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                ::close(fd);
                ::unlink(probe.constData());
                return "the folder's permissions do not bind this user";
            }
            break;
        }
        case SaveBlock::ImmutableFolder: {
            if (!root) {
                markNeedsRoot();
                return "only root can make a folder immutable";
            }
            if (!setFlag(folder_, FS_IMMUTABLE_FL, true))
                return "this filesystem has no immutable folders";
            flagged_ = {folder_, FS_IMMUTABLE_FL};
            break;
        }
        case SaveBlock::AppendOnlyFile:
        case SaveBlock::AppendOnlyFolder: {
            if (!root) {
                markNeedsRoot();
                return "only root can mark a file or folder append-only";
            }
            const QString marked = block_ == SaveBlock::AppendOnlyFile ? file_ : folder_;
            if (!setFlag(marked, FS_APPEND_FL, true))
                return "this filesystem has no append-only files";
            flagged_ = {marked, FS_APPEND_FL};
            break;
        }
        case SaveBlock::MissingFolder:
            if (!QDir().rename(folder_, folder_ + ".away"))
                return "cannot move the folder away";
            moved_ = true;
            break;
        case SaveBlock::FolderInPlace:
            QFile::remove(file_);
            if (!QDir().mkdir(file_))
                return "cannot put a folder in the file's place";
            folderInPlace_ = true;
            break;
        case SaveBlock::FullDisk:
        case SaveBlock::NearlyFullDisk: {
            const qint64 leave = block_ == SaveBlock::FullDisk ? 0 : newSize_ / 2;
            if (disk_ && disk_->mounted()) {
                if (!disk_->fill(leave))
                    return "cannot fill the small disk";
                filled_ = true;
            } else {
                // The same failed write as a full disk: a file-size limit, with
                // the signal it would raise ignored so the write just fails.
                ::getrlimit(RLIMIT_FSIZE, &oldLimit_);
                rlimit limit = oldLimit_;
                limit.rlim_cur = static_cast<rlim_t>(leave);
                oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return "cannot set a file-size limit";
                limited_ = true;
            }
            break;
        }
        case SaveBlock::FailedClose:
            AtomicSave::SetSystemCalls({nullptr, FilesystemAnswers::closeWithWriteError});
            failedClose_ = true;
            break;
        }
        return {};
    }

    void lift()
    {
        bound_.reset();
        if (permissions_) {
            QFile::setPermissions(folder_, *permissions_);
            permissions_.reset();
        }
        if (flagged_) {
            setFlag(flagged_->first, flagged_->second, false);
            flagged_.reset();
        }
        if (moved_) {
            QDir().rename(folder_ + ".away", folder_);
            moved_ = false;
        }
        if (folderInPlace_) {
            QDir().rmdir(file_);
            folderInPlace_ = false;
        }
        if (filled_) {
            disk_->empty();
            filled_ = false;
        }
        if (failedClose_) {
            AtomicSave::SetSystemCalls({});
            failedClose_ = false;
        }
        if (limited_) {
            ::setrlimit(RLIMIT_FSIZE, &oldLimit_);
            std::signal(SIGXFSZ, oldSignal_);
            limited_ = false;
        }
    }

    // The entries of the folder (and of its parent, for a missing folder), hidden ones too.
    QStringList entries() const
    {
        const QString dir = block_ == SaveBlock::MissingFolder ? QFileInfo(folder_).absolutePath() : folder_;
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The entries that `act` leaves there which were not there before it.
    template <class Act>
    QStringList entriesLeftBy(Act&& act) const
    {
        const QStringList before = entries();
        act();
        QStringList left = entries();
        for (const QString& entry : before)
            left.removeOne(entry);
        return left;
    }

private:
    static bool setFlag(const QString& path, int flag, bool on)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? flags | flag : flags & ~flag;
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    SaveBlock block_;
    QString file_, folder_;
    SmallDisk* disk_;
    qint64 newSize_;
    std::optional<QFileDevice::Permissions> permissions_;
    std::optional<RootBoundByPermissions> bound_;
    std::optional<std::pair<QString, int>> flagged_;   // the file or folder marked, and its mark
    bool moved_ = false, folderInPlace_ = false, filled_ = false,
         failedClose_ = false, limited_ = false;
    rlimit oldLimit_{};
    void (*oldSignal_)(int) = SIG_DFL;
};
