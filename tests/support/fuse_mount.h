#pragma once
// The tests' own FUSE drive (tests/support/fuse_passthrough.cpp) mounted on a
// folder for the life of the object, showing another folder; unmounted, and
// its process ended, when it goes, or when the process that mounted it ends
// (the drive is told so, and unmounts itself). Its filesystem type is
// "fuse.kavora"; its source, "kavora-test:<pid>:<start>", names the test
// program that mounted it, so that test programs run side by side (ctest -j)
// let go only their own dead drives and those of programs that are gone.
// Root mounts it where /dev/fuse is there; a person mounts it where the system
// lets them (fusermount3). Where it cannot be mounted, whyNot() says why, and
// the test skips: excused where mounting is not this machine's to give (no
// /dev/fuse, or not root), failing where it should work (KAVORA_NO_SKIPS=1).
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "needs_root.h"
#include "on_path.h"

namespace TestSupport {

class FuseMount {
public:
    enum class Locks {
        KeptOnTheMount,   // the drive passes no locks: the kernel keeps them for this mount
        Passed,           // the drive takes them where its files are, and drops them only when their owner asks
        Refused,          // the drive refuses every byte-range lock (EACCES)
    };

    // What the drive does with a file that is open through it.
    enum class OpenFiles {
        Free,   // renamed and removed as on a local disk
        Busy,   // neither renamed nor removed (EBUSY), as Samba keeps them
        // As Busy, and as smbnetfs renames: a rename of an open file over
        // another removes that other first, then is refused (EBUSY).
        BusyLosingTarget,
    };

    // The times the drive shows.
    enum class Times {
        Exact,          // as the shown folder has them
        WholeSeconds,   // in whole seconds, the change time as the modification time (sshfs)
    };

    FuseMount(const QString& shown, const QString& mountPoint, Locks locks, OpenFiles open = OpenFiles::Free,
              Times times = Times::Exact)
        : mountPoint_(mountPoint)
    {
#ifndef KAVORA_FUSE_PASSTHROUGH
        static_cast<void>(shown);
        static_cast<void>(locks);
        static_cast<void>(open);
        static_cast<void>(times);
        why_ = whyNotHere();
#else
        why_ = whyNotHere();
        if (!why_.empty())
            return;
        unmountDeadDrives();
        int said[2];
        if (::pipe2(said, O_CLOEXEC) != 0) {
            why_ = std::string("pipe: ") + std::strerror(errno);
            return;
        }
        const QByteArray from = QFile::encodeName(shown), at = QFile::encodeName(mountPoint);
        std::vector<const char*> args{KAVORA_FUSE_PASSTHROUGH, from.constData(), at.constData()};
        if (locks != Locks::KeptOnTheMount)
            args.push_back(locks == Locks::Passed ? "--pass-locks" : "--refuse-locks");
        if (open != OpenFiles::Free)
            args.push_back(open == OpenFiles::Busy ? "--busy-while-open" : "--busy-losing-target");
        ::unlink(faultsPath().constData());
        const QByteArray faults = faultsPath();
        args.push_back("--faults");
        args.push_back(faults.constData());
        if (times == Times::WholeSeconds)
            args.push_back("--coarse-times");
        const std::string named = "subtype=kavora,fsname=" + owner();
        for (const char* option : {"-s", "-o", named.c_str()})
            args.push_back(option);
        args.push_back(nullptr);
        const pid_t test = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            // The drive ends, and unmounts itself, when the test's process
            // does, however it ends (killed, it never reaches the destructor).
            if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != test)
                ::_exit(126);
            ::dup2(said[1], STDERR_FILENO);
            ::execv(args[0], const_cast<char* const*>(args.data()));
            ::_exit(127);
        }
        ::close(said[1]);
        if (pid_ < 0) {
            why_ = std::string("fork: ") + std::strerror(errno);
            ::close(said[0]);
            return;
        }
        // Mounted once the mount point is another filesystem than its folder.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!mounted() && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                why_ = "the tests' FUSE drive could not be mounted: " + readAll(said[0]);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::close(said[0]);
        if (why_.empty() && !mounted())
            why_ = "the tests' FUSE drive was not mounted within 20 s";
#endif
    }

    ~FuseMount()
    {
        if (unreachable_)
            setReachable(true);   // so that it can be unmounted
        ::unlink(faultsPath().constData());
        if (mounted()) {
            const QByteArray at = QFile::encodeName(mountPoint_);
            if (::geteuid() == 0) {
                if (::umount2(at.constData(), 0) != 0)
                    ::umount2(at.constData(), MNT_DETACH);
            } else {
                run({"fusermount3", "-u", "-z", at.constData()});
            }
        }
        if (pid_ > 0) {
            // It ends once unmounted; one that does not is ended.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            int status = 0;
            while (::waitpid(pid_, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (::kill(pid_, 0) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
    }
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    // Empty where it is mounted.
    const std::string& whyNot() const { return why_; }

    // Takes the drive's server out of reach (every call answers EIO, as a
    // network drive does while its server cannot be reached), or back; done
    // once the mount answers so. False where the drive did not answer so
    // within 10 s.
    bool setReachable(bool reachable)
    {
        if (pid_ <= 0 || ::kill(pid_, reachable ? SIGUSR2 : SIGUSR1) != 0)
            return false;
        unreachable_ = !reachable;
        const QByteArray at = QFile::encodeName(mountPoint_);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            struct stat st {};
            const bool answers = ::stat(at.constData(), &st) == 0;
            if (answers == reachable && (answers || errno == EIO))
                return true;
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The drive's process.
    pid_t pid() const { return pid_; }

    // The faults the drive shows from its next call on, as drives were seen
    // to fail (fuse_passthrough.cpp says each): "open-eio", "read-eio",
    // "cut-reads" (a read gives 0 bytes while the size says more),
    // "close-fails" (the close answers ENOTCONN), "chmod-refused" (a mode
    // change answers EPERM), "chmod-ignored" (a mode change answers success
    // and changes nothing); several apart by spaces;
    // "" for none. False where they could not be written.
    bool setFaults(const std::string& words)
    {
        const QByteArray path = faultsPath();
        const QByteArray passing = path + ".new";
        const int fd = ::open(passing.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, words.data(), words.size()) == static_cast<ssize_t>(words.size());
        return ::close(fd) == 0 && written && ::rename(passing.constData(), path.constData()) == 0;
    }

    // Why no drive can be mounted here, found without trying one; empty
    // where it may be. Asked before the drive starts anything, so that a
    // test that cannot have one skips at once.
    static std::string whyNotHere()
    {
#ifndef KAVORA_FUSE_PASSTHROUGH
        return "the tests' FUSE drive was not built: libfuse3-dev is missing (scripts/deps.sh installs it)";
#else
        if (::access("/dev/fuse", F_OK) != 0)
            return "there is no /dev/fuse here, so no FUSE drive can be mounted";
        if (::geteuid() == 0)
            return {};
        // A person mounts through fusermount3, which opens /dev/fuse as them.
        if (::access("/dev/fuse", R_OK | W_OK) != 0)
            return std::string("the tests' FUSE drive cannot be mounted: /dev/fuse cannot be opened by this user (") +
                   std::strerror(errno) + ")";
        if (!OnPath("fusermount3"))
            return "the tests' FUSE drive cannot be mounted: fusermount3 is not installed (the Debian package fuse3, "
                   "scripts/deps.sh)";
        return {};
#endif
    }

    // Where a test must run the drive: as root, with /dev/fuse there.
    static bool shouldMountHere() { return ::geteuid() == 0 && ::access("/dev/fuse", F_OK) == 0; }

    // Marks a skip for want of a mount excused where it is not this machine's to give.
    static void excuseSkipWhereItCannotBe()
    {
        if (!shouldMountHere())
            markSkipExcused();
    }

    // Whether a drive of this test program is mounted at `point`, dead or alive.
    static bool mountedAt(const QString& point)
    {
        const std::string at = QFile::encodeName(point).toStdString();
        for (const Drive& drive : drives())
            if (drive.point == at && drive.source == owner())
                return true;
        return false;
    }

    // A process forked from a test to stand for another test program running
    // beside it: the drives it mounts from now on are its own, not the test's.
    static void standForAnotherTestProgram() { owner() = ownerOf(::getpid()); }

private:
    struct Drive {
        std::string point, source;
    };

    // The tests' drives mounted here, of every test program.
    static std::vector<Drive> drives()
    {
        std::vector<Drive> found;
        std::ifstream table("/proc/self/mountinfo");
        for (std::string line; std::getline(table, line);) {
            std::istringstream words(line);
            std::string id, parent, device, root, point, word, source;
            words >> id >> parent >> device >> root >> point;
            while (words >> word && word != "-") {
            }
            if ((words >> word >> source) && word == "fuse.kavora")
                found.push_back({unescaped(point), unescaped(source)});
        }
        return found;
    }

    // The mark of a test program: its pid and its start (in clock ticks since
    // boot), so that a pid taken again by another process is not it. Empty
    // where the process is gone or a zombie.
    static std::string ownerOf(pid_t pid)
    {
        std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
        std::string stat;
        std::getline(file, stat);
        // After the name in parentheses (which may hold anything): the state,
        // then 18 more fields, then the start.
        const size_t named = stat.rfind(')');
        if (named == std::string::npos)
            return {};
        std::istringstream fields(stat.substr(named + 1));
        std::string state, field;
        fields >> state;
        for (int i = 0; i < 19 && fields >> field; ++i) {
        }
        if (!fields || state == "Z" || state == "X")
            return {};
        return "kavora-test:" + std::to_string(pid) + ":" + field;
    }

    // This test program's mark, taken as it starts, so that a process forked
    // from it mounts drives that are still the test program's.
    static std::string& owner()
    {
        static std::string mark = ownerOf(::getpid());
        return mark;
    }
    static inline const bool ownerTakenAtStart_ = !owner().empty();

    // Whether the program that mounted a drive so marked has ended. A drive
    // of no mark was left by a build that marked none: counted as ended, or
    // nothing would ever let it go.
    static bool ownerGone(const std::string& source)
    {
        const std::string prefix = "kavora-test:";
        if (!source.starts_with(prefix))
            return true;
        const std::string rest = source.substr(prefix.size());
        const pid_t pid = static_cast<pid_t>(std::atol(rest.c_str()));
        return pid <= 0 || ownerOf(pid) != source;
    }

    // A drive whose process is gone (killed with the test before it could
    // unmount) leaves a mount that answers nothing (ENOTCONN): such mounts are
    // let go, lazily, before another is mounted; only this program's and those
    // of programs that have ended, since another program running beside this
    // one may be looking at a dead drive of its own.
    static void unmountDeadDrives()
    {
        for (const Drive& drive : drives()) {
            if (drive.source != owner() && !ownerGone(drive.source))
                continue;
            struct stat st {};
            if (::stat(drive.point.c_str(), &st) == 0 || errno != ENOTCONN)
                continue;
            if (::geteuid() == 0)
                ::umount2(drive.point.c_str(), MNT_DETACH);
            else
                run({"fusermount3", "-u", "-z", drive.point.c_str()});
        }
    }

    // A mount table's path: a space, tab, newline or backslash in it is
    // written as a backslash and three octal digits.
    static std::string unescaped(const std::string& written)
    {
        std::string path;
        for (size_t i = 0; i < written.size(); ++i) {
            const auto octal = [&](size_t at) { return at < written.size() && written[at] >= '0' && written[at] <= '7'; };
            if (written[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
                path += static_cast<char>((written[i + 1] - '0') * 64 + (written[i + 2] - '0') * 8 + (written[i + 3] - '0'));
                i += 3;
            } else {
                path += written[i];
            }
        }
        return path;
    }

    // Beside the mount point, outside the drive.
    QByteArray faultsPath() const { return QFile::encodeName(mountPoint_) + ".faults"; }

    bool mounted() const
    {
        struct stat point {}, above {};
        const QByteArray at = QFile::encodeName(mountPoint_);
        const QByteArray parent = QFile::encodeName(QFileInfo(mountPoint_).absolutePath());
        return ::stat(at.constData(), &point) == 0 && ::stat(parent.constData(), &above) == 0 &&
               point.st_dev != above.st_dev;
    }

    static std::string readAll(int fd)
    {
        std::string text;
        char buffer[512];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(n));
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text.empty() ? "it said nothing" : text;
    }

    static void run(std::initializer_list<const char*> command)
    {
        std::vector<char*> args;
        for (const char* arg : command)
            args.push_back(const_cast<char*>(arg));
        args.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        int status = 0;
        if (pid > 0)
            ::waitpid(pid, &status, 0);
    }

    QString mountPoint_;
    pid_t pid_ = -1;
    bool unreachable_ = false;
    std::string why_;
};

}
