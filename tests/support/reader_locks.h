#pragma once
// Someone holding the locks that reading lets them take: the folder's own
// lock (flock of the folder opened for reading) and a read lock over the
// whole of ".kavora-running" (opened for reading, where they may: the program
// lets only those who may write the folder open it), in a process of their
// own, held until the object goes. Root can give them another person's ids,
// with the others' rights alone; otherwise they are this person (as their
// backup tool would be).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "child_guard.h"
#include "platform/core/mounts.h"

namespace TestSupport {

// The kernel's files as FolderLock reads them, but for the ids of the
// process `pid`, which are those of one who may only read the data folder
// (none of its owner's or group's): where the tests cannot give a process
// another person's ids (not root), the lock is told them.
inline Mounts::SystemFileReader mayOnlyReadAs(pid_t pid)
{
    return [pid](const char* path) {
        if (std::string(path) == "/proc/" + std::to_string(pid) + "/status")
            return std::string("Name:\treader\nUid:\t4003\t4003\t4003\t4003\nGid:\t4103\t4103\t4103\t4103\nGroups:\t\n");
        return Mounts::ReadSystemText(path);
    };
}

class ReaderLocks {
public:
    enum What { Folder = 1, File = 2, Both = 3 };

    // `uid` 0: as this process is.
    ReaderLocks(const QString& folder, What what, uid_t uid = 0, gid_t gid = 0)
    {
        int said[2];
        if (::pipe(said) != 0 || ::pipe(end_) != 0) {
            result_ = "(no pipe)";
            return;
        }
        const QByteArray at = QFile::encodeName(folder);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(said[0]);
            ::close(end_[1]);
            const char answer = holdIn(at, what, uid, gid);
            if (::write(said[1], &answer, 1) != 1)
                ::_exit(2);
            char never;
            while (::read(end_[0], &never, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(said[1]);
        ::close(end_[0]);
        pid_ = pid;
        child_.emplace(pid);
        char answer = 0;
        result_ = pid > 0 && ::read(said[0], &answer, 1) == 1 && answer == 'y' ? "" : std::string("(") + answer + ")";
        ::close(said[0]);
    }
    ~ReaderLocks()
    {
        ::close(end_[1]);
        child_.reset();
    }
    ReaderLocks(const ReaderLocks&) = delete;
    ReaderLocks& operator=(const ReaderLocks&) = delete;

    // Empty where the locks are held; else what went wrong ('u': could not
    // become the person, 'd'/'f': the folder or the file not opened, 'k'/'r':
    // a lock not had).
    const std::string& whyNot() const { return result_; }
    // The process holding them.
    pid_t pid() const { return pid_; }

private:
    static char holdIn(const QByteArray& folder, What what, uid_t uid, gid_t gid)
    {
        if (::chdir(folder.constData()) != 0)
            return 'd';
        if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
                         ::setresuid(uid, uid, uid) != 0))
            return 'u';
        if (what & Folder) {
            const int fd = ::open(".", O_RDONLY | O_DIRECTORY);
            if (fd < 0)
                return 'd';
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
                return 'k';
        }
        if (what & File) {
            const int fd = ::open(".kavora-running", O_RDONLY);
            if (fd < 0)
                return 'f';
            struct flock range {};
            range.l_type = F_RDLCK;
            range.l_whence = SEEK_SET;
            if (::fcntl(fd, F_OFD_SETLK, &range) != 0)
                return 'r';
        }
        return 'y';
    }

    int end_[2] = {-1, -1};
    pid_t pid_ = -1;
    std::string result_;
    std::optional<ChildGuard> child_;
};

}
