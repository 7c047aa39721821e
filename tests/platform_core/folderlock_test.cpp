// The lock that keeps a second copy of the program off a data folder: two
// processes started at the same instant never both hold it, also where the
// folder's own lock is this machine's alone (a network folder used from two
// machines) or cannot be had; it meets the byte-range locks a file server takes
// for its clients; another person who shares the folder, through its group or
// an ACL, can take it; a folder that cannot be written is locked all the same,
// on this computer; a lock refused with nobody holding it is no other copy; it
// knows where a mount keeps it to itself (read from the mount table and the
// kernel's locks, and seen on real FUSE drives); it is released before its file
// closes; and a holder that was killed leaves nothing behind that blocks the
// next.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <optional>
#include <thread>
#include <map>
#include <memory>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/core/folderlock.h"
#include "platform/core/mounts.h"
#include "child_guard.h"
#include "file_bytes.h"
#include "filesystem_answers.h"
#include "folder_acl.h"
#include "fuse_mount.h"
#include "lock_release_record.h"
#include "needs_root.h"
#include "reader_locks.h"
#include "save_blockers.h"

namespace {
using namespace FilesystemAnswers;
using TestSupport::mayOnlyReadAs;
using Outcome = FolderLock::Outcome;
using Presence = FolderLock::Presence;

// Where a copy of the program takes the lock: on the folder that the path
// leads to, a link in its place followed.
FolderItem followed(const QString& path)
{
    std::string problem;
    const FolderItemPtr folder = FolderItem(path).UsableFolder(problem);
    return folder ? *folder : FolderItem(path);
}

// Both ends of a pipe, closed however the test ends.
struct Pipe {
    int read = -1, write = -1;
    Pipe()
    {
        int ends[2];
        if (::pipe(ends) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool valid() const { return read >= 0; }
    void closeRead()
    {
        if (read >= 0)
            ::close(read);
        read = -1;
    }
    void closeWrite()
    {
        if (write >= 0)
            ::close(write);
        write = -1;
    }
};

// The system's files as they are, but for the kernel's list of locks, which
// shows nothing: as on a drive whose locks the kernel does not keep.
std::string withoutTheKernelsLocks(const char* path)
{
    return std::string(path) == "/proc/locks" ? std::string() : Mounts::ReadSystemText(path);
}

// How one copy takes the lock: by its path to the folder (a link in its place
// followed) and with what its filesystem answers for a lock on the folder
// (nullptr: this machine's own flock).
struct Taker {
    QString path;
    Locker folderLocker = nullptr;
};

char said(Outcome outcome) { return static_cast<char>('0' + static_cast<int>(outcome)); }

// A process that takes a lock when told to go, reports what it got (one
// character), and holds it until it is told to end (or is killed).
class Contender {
public:
    // A copy of the program taking the data folder's lock.
    Contender(const Taker& taker, Pipe& go)
        : Contender(
              [taker] {
                  FolderLock::SetLockers(taker.folderLocker);
                  return said((new FolderLock(followed(taker.path)))->outcome());   // held until the end
              },
              go)
    {
    }
    // Anything else that takes a lock, `take` saying what it got. `name`, where
    // given, is the process's name as the kernel shows it.
    Contender(const std::function<char()>& take, Pipe& go, const char* name = nullptr)
    {
        if (!go.valid() || !result_.valid() || !end_.valid())
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only the ends it uses stay open here, so that the test's closing
            // of the others is seen.
            go.closeWrite();
            result_.closeRead();
            end_.closeWrite();
            if (name)
                ::prctl(PR_SET_NAME, name);
            char signal;
            if (::read(go.read, &signal, 1) != 1)
                ::_exit(2);
            const char outcome = take();
            if (::write(result_.write, &outcome, 1) != 1)
                ::_exit(3);
            char never;
            while (::read(end_.read, &never, 1) > 0) {
            }
            ::_exit(0);
        }
        child_.emplace(pid_);
        result_.closeWrite();
        end_.closeRead();
    }
    // Killed rather than waited for: a child never told to go would wait for ever.
    ~Contender() { child_.reset(); }
    Contender(const Contender&) = delete;
    Contender& operator=(const Contender&) = delete;

    // What the process said; 0 when it could not say.
    char answer()
    {
        char c = 0;
        return pid_ > 0 && ::read(result_.read, &c, 1) == 1 ? c : 0;
    }
    // What a copy of the program got; NotPossible as well when it could not say.
    Outcome outcome()
    {
        const char c = answer();
        if (c < said(Outcome::Taken) || c > said(Outcome::TakenOnThisComputer))
            return Outcome::NotPossible;
        return static_cast<Outcome>(c - '0');
    }
    void kill()
    {
        child_.reset();
        pid_ = -1;
    }
    pid_t pid() const { return pid_; }

private:
    Pipe result_, end_;
    pid_t pid_ = -1;
    std::optional<TestSupport::ChildGuard> child_;
};

bool holds(Outcome o) { return o == Outcome::Taken || o == Outcome::TakenOnThisComputer; }

struct Tally {
    int oneHeld = 0, bothHeld = 0;
    void count(Outcome first, Outcome second)
    {
        const int taken = holds(first) + holds(second);
        const int refused =
            (first == FolderLock::Outcome::HeldElsewhere) + (second == FolderLock::Outcome::HeldElsewhere);
        bothHeld += taken == 2;
        oneHeld += taken == 1 && refused == 1;
    }
};

// Rounds of two processes let go at the same instant.
Tally race(const Taker& a, const Taker& b, int rounds)
{
    Tally tally;
    for (int round = 0; round < rounds; ++round) {
        Pipe go;
        Contender first(a, go), second(b, go);
        if (::write(go.write, "gg", 2) != 2)
            break;
        tally.count(first.outcome(), second.outcome());
    }
    return tally;
}

// Rounds of two threads let go at the same instant, each taking the lock as a
// copy of the program does (the kernel's lock belongs to the open folder or
// file, not the process).
Tally threadRace(const QString& folder, const QString& other, int rounds)
{
    Tally tally;
    for (int round = 0; round < rounds; ++round) {
        std::atomic<int> ready{0};
        std::optional<FolderLock> locks[2];
        auto take = [&](int i) {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            locks[i].emplace(followed(i == 0 ? folder : other));
        };
        std::thread a(take, 0), b(take, 1);
        a.join();
        b.join();
        tally.count(locks[0]->outcome(), locks[1]->outcome());
    }
    return tally;
}

// A byte-range write lock on part of a file, as a file server (nfsd, lockd,
// smbd) takes one for a client: 'y' when it was granted, 'n' when another
// holds the file, 'e' when the file could not be opened.
struct Range {
    const char* name;
    off_t start, length;
};
char serverLock(const QString& path, Range range)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return 'e';
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = range.start;
    lock.l_len = range.length;
    return ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';   // held until the process ends
}

class FolderLockTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString data = tmp.path() + "/kavora Data";
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(data)); }

    QString lockFile = data + "/" + FolderLock::kLockFileName;
    void TearDown() override
    {
        FolderLock::SetLockers(nullptr);
        FolderLock::SetSystemFileReader(nullptr);
        FolderLock::SetRightsGiver(nullptr);
        FolderLock::SetIdentityReader(nullptr);
    }

    // Two processes, a few times (each round forks twice), then two takers in
    // one process many times: exactly one holds the lock each time.
    void expectOneHolderEachTime(const QString& path)
    {
        const Tally processes = race({path}, {path}, 12);
        EXPECT_EQ(processes.bothHeld, 0);
        EXPECT_EQ(processes.oneHeld, 12);
        const Tally threads = threadRace(path, path, 500);
        EXPECT_EQ(threads.bothHeld, 0);
        EXPECT_EQ(threads.oneHeld, 500);
    }

    // What a copy whose folder lock does not meet this process's (on another
    // computer) gets, started now and ended at once.
    Outcome startedElsewhere()
    {
        Pipe go;
        Contender elsewhere({data, takenHereAlone}, go);
        return ::write(go.write, "g", 1) == 1 ? elsewhere.outcome() : Outcome::NotPossible;
    }

    // Such a copy takes the lock file first: `copy` knows it lost the folder
    // while that copy runs, and has it back once it ends, as a new take.
    void expectLostWhileACopyElsewhereRuns(FolderLock& copy)
    {
        const uint64_t before = copy.takes();
        {
            Pipe go;
            Contender elsewhere({data, takenHereAlone}, go);
            ASSERT_EQ(::write(go.write, "g", 1), 1);
            ASSERT_EQ(elsewhere.outcome(), Outcome::Taken);
            EXPECT_EQ(copy.KeepHold(), Presence::TakenMeanwhile);
            EXPECT_EQ(copy.KeepHold(), Presence::TakenMeanwhile) << "while that copy runs";
            EXPECT_EQ(copy.takes(), before) << "no hold, no new take";
        }
        EXPECT_EQ(copy.KeepHold(), Presence::Here);
        EXPECT_EQ(copy.outcome(), Outcome::Taken);
        EXPECT_NE(copy.takes(), before);
    }

    QStringList entries() const
    {
        return QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

}

TEST_F(FolderLockTest, TwoCopiesStartedTogetherNeverBothHoldIt)
{
    expectOneHolderEachTime(data);
    EXPECT_EQ(entries(), QStringList{FolderLock::kLockFileName}) << "the lock leaves only its file in the folder";
}

// A data folder that no file can be made in (read-only; as root, immutable),
// while the users' folders in it can still be written: its own lock is the lock.
TEST_F(FolderLockTest, AFolderThatCannotBeWrittenIsLockedAllTheSame)
{
    const SaveBlock block = ::geteuid() == 0 ? SaveBlock::ImmutableFolder : SaveBlock::ReadOnlyFolder;
    SaveBlocker blocker(block, data + "/userList", nullptr, 0);
    const std::string why = blocker.apply();
    if (!why.empty())
        GTEST_SKIP() << saveBlockName(block) << ": " << why;
    ASSERT_FALSE(QFile(data + "/probe").open(QIODevice::WriteOnly));
    expectOneHolderEachTime(data);
    EXPECT_TRUE(entries().isEmpty());
    FolderLock lock{FolderItem(data)};
    EXPECT_EQ(lock.outcome(), Outcome::TakenOnThisComputer) << "no file: no server sees it";
    EXPECT_EQ(lock.fileError(), block == SaveBlock::ImmutableFolder ? EPERM : EACCES);
    EXPECT_TRUE(lock.fileMissing());
}

TEST_F(FolderLockTest, AHolderThatWasKilledNeverBlocksTheNext)
{
    Pipe go;
    Contender holder({data}, go);
    ASSERT_EQ(::write(go.write, "g", 1), 1);
    ASSERT_EQ(holder.outcome(), FolderLock::Outcome::Taken);
    EXPECT_EQ(FolderLock(FolderItem(data)).outcome(), FolderLock::Outcome::HeldElsewhere);
    holder.kill();
    {
        FolderLock next{FolderItem(data)};
        EXPECT_EQ(next.outcome(), FolderLock::Outcome::Taken);
        // Held in this process: another taker in it is refused too.
        EXPECT_EQ(FolderLock(FolderItem(data)).outcome(), FolderLock::Outcome::HeldElsewhere);
    }
    EXPECT_EQ(FolderLock(FolderItem(data)).outcome(), FolderLock::Outcome::Taken) << "released when it goes";
}

TEST_F(FolderLockTest, NoFolderGivesNoLock)
{
    EXPECT_EQ(FolderLock(FolderItem(data + "/missing")).outcome(), FolderLock::Outcome::NotPossible);
    QFile file(data + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(FolderLock(FolderItem(data + "/file")).outcome(), FolderLock::Outcome::NotPossible);
    // A link in the folder's place is not followed.
    ASSERT_TRUE(QFile::link(data, tmp.path() + "/link"));
    EXPECT_EQ(FolderLock(FolderItem(tmp.path() + "/link")).outcome(), FolderLock::Outcome::NotPossible);
}

// The lock file of the earlier way of locking goes once the lock is taken; a
// link of that name is not followed or removed.
TEST_F(FolderLockTest, TheFormerLockFileIsRemovedOnceTheLockIsTaken)
{
    QFile old(data + "/.kavora.lock");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("12345\nKavora\nhost\n");
    old.close();
    {
        FolderLock lock(FolderItem(data), ".kavora.lock");
        ASSERT_EQ(lock.outcome(), FolderLock::Outcome::Taken);
        EXPECT_FALSE(QFileInfo::exists(data + "/.kavora.lock"));
    }
    QTemporaryDir outside;
    QFile keep(outside.path() + "/keep");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    ASSERT_TRUE(QFile::link(outside.path() + "/keep", data + "/.kavora.lock"));
    {
        FolderLock lock(FolderItem(data), ".kavora.lock");
        ASSERT_EQ(lock.outcome(), FolderLock::Outcome::Taken);
        EXPECT_TRUE(QFileInfo(data + "/.kavora.lock").isSymLink());
        EXPECT_TRUE(QFileInfo::exists(outside.path() + "/keep"));
    }
    // Nor is the lock file itself taken for a former one.
    const ino_t file = TestSupport::fileInode(lockFile);
    FolderLock again(FolderItem(data), FolderLock::kLockFileName);
    ASSERT_EQ(again.outcome(), FolderLock::Outcome::Taken);
    EXPECT_TRUE(QFileInfo::exists(lockFile));
    EXPECT_EQ(TestSupport::fileInode(lockFile), file);
}

// A diary moved to another disk, a link left in its place: copies reach it
// through the link or straight, from one installation or from two whose links
// lead to it, and one lock is shared. The link is followed before the lock is
// taken, so one round of each pairing shows it.
TEST_F(FolderLockTest, CopiesThatReachTheFolderThroughLinksShareOneLock)
{
    QTemporaryDir otherInstall;
    const QString link = tmp.path() + "/linked Data", otherLink = otherInstall.path() + "/kavora Data";
    ASSERT_TRUE(QFile::link(data, link));
    ASSERT_TRUE(QFile::link(data, otherLink));
    const std::pair<QString, QString> pairings[] = {{link, link}, {link, data}, {link, otherLink}};
    for (const auto& [path, other] : pairings) {
        SCOPED_TRACE((path + " and " + other).toStdString());
        const Tally processes = race({path}, {other}, 1);
        EXPECT_EQ(processes.oneHeld, 1);
        FolderLock first{followed(path)};
        ASSERT_EQ(first.outcome(), FolderLock::Outcome::Taken);
        EXPECT_EQ(FolderLock{followed(other)}.outcome(), FolderLock::Outcome::HeldElsewhere);
    }
}

// A diary on a network folder (NFS, SMB) or a FUSE mount: the folder's lock is
// this machine's alone, or cannot be had at all, and may differ between the
// copies (the server itself locks the folder for real). The file in it is
// locked on the server, so of two copies started together exactly one runs,
// whatever each was told of the folder.
TEST_F(FolderLockTest, CopiesOnAFolderThatCannotBeLockedForOtherMachinesNeverBothRun)
{
    struct Case {
        const char* name;
        Locker first, second;
    };
    const Case cases[] = {
        {"both told the folder is theirs", takenHereAlone, takenHereAlone},
        {"one told it is theirs, one really locking it", takenHereAlone, nullptr},
        {"one refused a folder lock (NFS), one really locking it", noLocksHere, nullptr},
        {"one refused a folder lock (bad descriptor), one told it is theirs", refusedBadDescriptor, takenHereAlone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool swapped : {false, true}) {
            const Taker a{data, swapped ? c.second : c.first}, b{data, swapped ? c.first : c.second};
            const Tally processes = race(a, b, 10);
            EXPECT_EQ(processes.bothHeld, 0);
            EXPECT_EQ(processes.oneHeld, 10);
        }
    }
    // Copies in one process that are all told the folder is theirs.
    FolderLock::SetLockers(takenHereAlone);
    expectOneHolderEachTime(data);
    EXPECT_EQ(entries(), QStringList{FolderLock::kLockFileName}) << "the file stays for the next copy";
}

// Where the folder cannot be locked at all, the file alone is the lock; a link
// in the file's place is neither followed nor locked.
TEST_F(FolderLockTest, WhereTheFolderCannotBeLockedTheFileInItIs)
{
    for (const Locker refused : {refusedBadDescriptor, noLocksHere}) {
        FolderLock::SetLockers(refused);
        expectOneHolderEachTime(data);
        // Not the lock file the former way of locking left, which goes.
        FolderLock lock(FolderItem(data), ".kavora.lock");
        EXPECT_EQ(lock.outcome(), FolderLock::Outcome::Taken);
        EXPECT_TRUE(QFileInfo::exists(data + "/" + FolderLock::kLockFileName));
    }
    ASSERT_TRUE(QFile::remove(data + "/" + FolderLock::kLockFileName));
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path() + "/elsewhere", data + "/" + FolderLock::kLockFileName));
    EXPECT_EQ(FolderLock(FolderItem(data)).outcome(), FolderLock::Outcome::NotPossible);
    EXPECT_FALSE(QFileInfo::exists(outside.path() + "/elsewhere"));
}

// Neither the folder nor a file in it can be locked (the folder cannot be
// written): no lock at all, and the program is told so.
TEST_F(FolderLockTest, NoLockWhereNeitherTheFolderNorAFileCanBe)
{
    FolderLock::SetLockers(noLocksHere);
    const SaveBlock block = ::geteuid() == 0 ? SaveBlock::ImmutableFolder : SaveBlock::ReadOnlyFolder;
    SaveBlocker blocker(block, data + "/userList", nullptr, 0);
    const std::string why = blocker.apply();
    if (!why.empty())
        GTEST_SKIP() << saveBlockName(block) << ": " << why;
    EXPECT_EQ(FolderLock(FolderItem(data)).outcome(), FolderLock::Outcome::NotPossible);
}

// The diary on the computer that shares it (NFS, SMB): a copy on a client
// locks the file through the server, which takes a byte-range lock on it for
// that client. A copy here must meet that lock, whatever range the server
// locks, and the server must be refused while a copy here holds the file.
TEST_F(FolderLockTest, ItMeetsTheByteRangeLocksAFileServerTakesForItsClients)
{
    { FolderLock made{FolderItem(data)}; }   // the file is there, as the client's copy found it
    const Range ranges[] = {
        {"the whole file", 0, 0},
        {"its first byte", 0, 1},
        {"a range far beyond its end", off_t{1} << 40, 4096},
    };
    for (const Range& range : ranges) {
        SCOPED_TRACE(range.name);
        {
            Pipe go;
            Contender client([this, range] { return serverLock(lockFile, range); }, go);
            ASSERT_EQ(::write(go.write, "g", 1), 1);
            ASSERT_EQ(client.answer(), 'y');
            for (const Locker folder : {Locker(nullptr), Locker(takenHereAlone)}) {
                FolderLock::SetLockers(folder);
                EXPECT_EQ(FolderLock(FolderItem(data)).outcome(), Outcome::HeldElsewhere);
            }
            FolderLock::SetLockers(nullptr);
        }
        FolderLock here{FolderItem(data)};
        ASSERT_EQ(here.outcome(), Outcome::Taken);
        Pipe go;
        Contender client([this, range] { return serverLock(lockFile, range); }, go);
        ASSERT_EQ(::write(go.write, "g", 1), 1);
        EXPECT_EQ(client.answer(), 'n');
    }
}

// A data folder that others may write too (shared through a group): the lock
// file that the first copy made with a common umask must let another person's
// copy lock it, or that copy would hold only the folder's lock, which on a
// network folder keeps out nobody on another computer. Only those who may
// write the folder may open the file at all (an earlier copy's file opened to
// all included), so that one who may only read it cannot lock it for reading.
TEST_F(FolderLockTest, AnotherPersonWhoMayWriteTheFolderCanLockTheFile)
{
    const auto umaskBack = qScopeGuard([before = ::umask(022)] { ::umask(before); });
    struct Case {
        mode_t folder;
        mode_t fileBefore;   // 0: made by the lock
        mode_t fileAfter;
    };
    const Case cases[] = {
        {0777, 0, 0666}, {0775, 0, 0660}, {02775, 0, 0660}, {0757, 0, 0606}, {0755, 0, 0600},
        {0775, 0666, 0660}, {0770, 0646, 0660}, {0755, 0666, 0600}, {0700, 0646, 0600}, {0755, 0664, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "folder " << std::oct << c.folder << ", file before " << c.fileBefore);
        QFile::remove(lockFile);
        if (c.fileBefore != 0) {
            TestSupport::writeFileBytes(lockFile, "");
            ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), c.fileBefore), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), c.folder), 0);
        { FolderLock first{FolderItem(data)}; }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(lockFile).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.fileAfter);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0777), 0);
    { FolderLock first{FolderItem(data)}; }
    if (::geteuid() != 0) {
        markNeedsRoot();
        GTEST_SKIP() << "only root can start a copy as another person";
    }
    // The other person's copy reaches the folder by where it stands, so that
    // the folders above it (a private temporary folder) need not be open.
    constexpr uid_t nobody = 65534;
    Pipe go;
    Contender other(
        [this, nobody] {
            if (::chdir(QFile::encodeName(data).constData()) != 0 || ::setgroups(0, nullptr) != 0 ||
                ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                return 'e';
            return said((new FolderLock(FolderItem(".")))->outcome());   // held until the end
        },
        go);
    ASSERT_EQ(::write(go.write, "g", 1), 1);
    EXPECT_EQ(other.answer(), said(Outcome::Taken)) << "the file's lock, not only the folder's";
    Pipe go2;
    Contender client([this] { return serverLock(lockFile, {"the whole file", 0, 0}); }, go2);
    ASSERT_EQ(::write(go2.write, "g", 1), 1);
    EXPECT_EQ(client.answer(), 'n') << "a server is refused while the other person's copy runs";
}

// The folder's lock taken (on a network folder: on this machine alone) but not
// the file's, for any reason but another copy holding it: the copy holds the
// folder on this computer only, and knows it.
TEST_F(FolderLockTest, WithoutTheFilesLockTheFolderIsHeldOnThisComputerOnly)
{
    for (const Locker folder : {Locker(nullptr), Locker(takenHereAlone)}) {
        for (const Locker file : {noLocksHere, refusedBadDescriptor}) {
            FolderLock::SetLockers(folder, file);
            FolderLock lock{FolderItem(data)};
            EXPECT_EQ(lock.outcome(), Outcome::TakenOnThisComputer);
            EXPECT_EQ(lock.fileError(), 0) << "the file was opened";
        }
    }
    // The file in its place cannot be opened for writing: a folder stands there.
    FolderLock::SetLockers(takenHereAlone);
    ASSERT_TRUE(QFile::remove(lockFile));
    ASSERT_TRUE(QDir().mkdir(lockFile));
    FolderLock lock{FolderItem(data)};
    EXPECT_EQ(lock.outcome(), Outcome::TakenOnThisComputer);
    EXPECT_EQ(lock.fileError(), EISDIR);
    EXPECT_FALSE(lock.fileMissing());
}

// A second name of another file of the owner's planted as the lock file (a
// hard link, in a folder others may write) is never opened to them: it could
// be any file of theirs.
TEST_F(FolderLockTest, AFileWithASecondNameKeepsItsMode)
{
    const QString own = tmp.path() + "/private";
    TestSupport::writeFileBytes(own, "the owner's own");
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0600), 0);
    ASSERT_EQ(::link(QFile::encodeName(own).constData(), QFile::encodeName(lockFile).constData()), 0);
    for (const mode_t folder : {0777, 0775}) {
        ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), folder), 0);
        EXPECT_EQ(FolderLock(FolderItem(data)).outcome(), Outcome::Taken);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "in a folder of mode " << std::oct << folder;
    }
}

// EACCES for the folder's lock comes from a security module or a FUSE daemon
// refusing the call, never from a copy holding it: the file's lock decides.
// For the file's lock it is a copy holding the range (fcntl, the SMB client)
// only where one is seen there; a security module or a FUSE daemon refusing
// every byte-range lock, with nobody holding it, refuses the file's lock, and
// the copy alone is not told that another runs.
TEST_F(FolderLockTest, OnlyTheFilesLockTakesARefusalForAHolder)
{
    struct Case {
        const char* name;
        Locker folder, file, holderAsker;
        Outcome outcome;
        int lockError;
    };
    const Case cases[] = {
        {"the folder's lock refused", refusedAccess, nullptr, nullptr, Outcome::Taken, 0},
        {"the folder's lock refused, no lock service for the file", refusedAccess, noLocksHere, nullptr,
         Outcome::NotPossible, ENOLCK},
        {"the file's lock refused for a holder seen", nullptr, refusedAccess, someoneHoldsIt, Outcome::HeldElsewhere, 0},
        {"the file's lock refused for a holder seen, the folder's on this machine alone", takenHereAlone,
         refusedAccess, someoneHoldsIt, Outcome::HeldElsewhere, 0},
        {"the file's lock refused, nobody holding it", nullptr, refusedAccess, nullptr, Outcome::TakenOnThisComputer,
         EACCES},
        {"the file's lock refused, nobody holding it (as asked)", takenHereAlone, refusedAccess, nobodyHoldsIt,
         Outcome::TakenOnThisComputer, EACCES},
        {"every lock refused, the question too", nullptr, refusedAccess, refusedAccess, Outcome::TakenOnThisComputer,
         EACCES},
        {"every lock refused, the folder's too", refusedAccess, refusedAccess, refusedAccess, Outcome::NotPossible,
         EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderLock::SetLockers(c.folder, c.file, c.holderAsker);
        FolderLock lock{FolderItem(data)};
        EXPECT_EQ(lock.outcome(), c.outcome);
        EXPECT_EQ(lock.lockError(), c.lockError);
        EXPECT_EQ(lock.fileError(), 0) << "the file was opened";
    }
    // A copy really holding the file, and this one's refused as the SMB client
    // refuses it: the question sees the holder.
    Pipe go;
    Contender holder({data}, go);
    ASSERT_EQ(::write(go.write, "g", 1), 1);
    ASSERT_EQ(holder.outcome(), Outcome::Taken);
    FolderLock::SetLockers(takenHereAlone, refusedAccess);
    FolderLock lock{FolderItem(data)};
    EXPECT_EQ(lock.outcome(), Outcome::HeldElsewhere);
    EXPECT_EQ(lock.lockError(), 0);
}

// Who holds what decides whether a copy runs (the table in folderlock.h), as
// the lock's calls answer it: the file's write lock is a copy's. The folder's
// lock held by one who may write the folder may be a copy's whose lock file
// was removed or replaced, or that could not make it: whatever the file
// answers, this copy cannot tell, and a missing file is left for that one to
// make. A file held for reading is shared, and the kernel's list of locks,
// which shows the share, decides (another copy's shows there too); where the
// list shows nothing (a drive whose locks the kernel does not keep), the
// folder's lock decides, and where it is not had, nothing tells whether a
// copy runs: kept out, and told why and what lets the next start in. A read
// lock that leaves out the byte that copies leave out is copies' alone. A
// read lock answered as the SMB client answers a held range (EACCES) is the
// same.
TEST_F(FolderLockTest, WhoHoldsWhatDecidesWhetherACopyRuns)
{
    enum class File { There, Missing, AFolderInItsPlace };
    struct Case {
        const char* name;
        Locker folder, file, holderAsker;
        File lockFile;
        Outcome outcome;
        bool heldForReading = false;
        std::string unsure = {};   // what WhyKeptOut says after the file's name
        bool listHidden = false;
        Locker readerAsker = nullptr;
        std::string lets = {};   // what WhatLetsItIn says
    };
    const std::string held = ", and the data folder itself is locked by another program";
    const std::string folderGoes = "that program has let go of the data folder",
                      folderHoldersGo = "the program that locks the data folder has let go of it";
    const std::string noLocks = ", and the data folder itself cannot be locked here (No locks available)";
    const Case cases[] = {
        {"nothing held", nullptr, nullptr, nullptr, File::There, Outcome::Taken},
        {"the folder's lock held, the file's had", heldByAnother, nullptr, nullptr, File::There, Outcome::HeldElsewhere,
         false, " is not locked" + held, false, nullptr, folderGoes},
        {"the folder's lock held, the file's held for writing", heldByAnother, heldByAnother, someoneHoldsIt,
         File::There, Outcome::HeldElsewhere},
        {"the file's held for writing", nullptr, heldByAnother, someoneHoldsIt, File::There, Outcome::HeldElsewhere},
        {"the file missing", nullptr, nullptr, nullptr, File::Missing, Outcome::Taken},
        {"the file missing, the folder's lock told taken (another computer's)", takenHereAlone, nullptr, nullptr,
         File::Missing, Outcome::Taken},
        {"the folder's lock held, the file missing", heldByAnother, nullptr, nullptr, File::Missing,
         Outcome::HeldElsewhere, false, " is missing" + held, false, nullptr, folderGoes},
        {"the file's held for reading", nullptr, heldByAnother, someoneReadsIt, File::There,
         Outcome::TakenOnThisComputer, true},
        {"the file's refused for a reader, as SMB answers", nullptr, refusedAccess, someoneReadsIt, File::There,
         Outcome::TakenOnThisComputer, true},
        {"the folder's lock held, the file's for reading", heldByAnother, heldByAnother, someoneReadsIt, File::There,
         Outcome::HeldElsewhere, true, " is locked for reading by another program" + held, false, nullptr,
         folderHoldersGo},
        {"no folder lock here, the file's held for reading", noLocksHere, heldByAnother, someoneReadsIt, File::There,
         Outcome::TakenOnThisComputer, true},
        {"the file's held for reading, the list hidden", nullptr, heldByAnother, someoneReadsIt, File::There,
         Outcome::TakenOnThisComputer, true, {}, true},
        {"the folder's lock held, the file's for reading, the list hidden", heldByAnother, heldByAnother,
         someoneReadsIt, File::There, Outcome::HeldElsewhere, true, " is locked for reading by another program" + held,
         true, nullptr, folderHoldersGo},
        {"no folder lock here, the file's held for reading, the list hidden", noLocksHere, heldByAnother,
         someoneReadsIt, File::There, Outcome::HeldElsewhere, true,
         " is locked for reading by another program" + noLocks, true, nullptr, "that program has let go of the file"},
        {"the file's held for reading by copies alone", nullptr, heldByAnother, someoneReadsIt, File::There,
         Outcome::HeldElsewhere, false, {}, false, nobodyHoldsIt},
        {"the folder's lock held, no lock service for the file", heldByAnother, noLocksHere, nullptr, File::There,
         Outcome::HeldElsewhere},
        {"the folder's lock held, the file not to be opened", heldByAnother, nullptr, nullptr,
         File::AFolderInItsPlace, Outcome::HeldElsewhere},
    };
    const std::string path = data.toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(lockFile);
        QDir().rmdir(lockFile);
        if (c.lockFile == File::There) {
            TestSupport::writeFileBytes(lockFile, "");
        } else if (c.lockFile == File::AFolderInItsPlace) {
            ASSERT_TRUE(QDir().mkdir(lockFile));
        }
        FolderLock::SetLockers(c.folder, c.file, c.holderAsker, nullptr, c.readerAsker);
        FolderLock::SetSystemFileReader(c.listHidden ? withoutTheKernelsLocks : FolderLock::SystemFileReader());
        FolderLock lock{FolderItem(data)};
        EXPECT_EQ(lock.outcome(), c.outcome);
        EXPECT_EQ(lock.heldForReading(), c.heldForReading);
        EXPECT_EQ(lock.WhyKeptOut(path), c.unsure.empty() ? "" : "its lock file \"" + lockFile.toStdString() + "\"" + c.unsure);
        EXPECT_EQ(lock.WhatLetsItIn(), c.lets);
        if (c.lockFile == File::Missing && c.outcome == Outcome::HeldElsewhere) {
            EXPECT_FALSE(QFileInfo::exists(lockFile)) << "left for the folder's holder to make at its next check";
        }
    }
    QDir().rmdir(lockFile);
}

// The rule alone (FolderLock::Decide), one case for each row of the table in
// folderlock.h, each with every answer of the folder's lock the row takes;
// every pair of answers is some row's, and one row's only. Where one who may
// write the folder holds it (a copy, perhaps, whose lock file was removed or
// replaced), no answer of the file lets a copy in.
TEST(FolderLockRule, EachRowOfTheTableDecides)
{
    using File = FolderLock::FileAnswer;
    using Folder = FolderLock::FolderAnswer;
    using Decision = FolderLock::Decision;
    struct Row {
        const char* name;
        std::vector<File> files;
        std::vector<Folder> folders;
        Decision decision;
    };
    const std::vector<Folder> any{Folder::Had, Folder::HeldByAnother, Folder::HeldByAReader, Folder::NotToBeHad};
    const std::vector<Folder> notAnothers{Folder::Had, Folder::HeldByAReader, Folder::NotToBeHad};
    const Decision taken{Outcome::Taken}, here{Outcome::TakenOnThisComputer}, keptOut{Outcome::HeldElsewhere},
        unsure{Outcome::HeldElsewhere, true}, none{Outcome::NotPossible};
    const Row rows[] = {
        {"held for writing by another", {File::HeldForWriting}, any, keptOut},
        {"held for reading by copies alone", {File::CopiesShare}, any, keptOut},
        {"shared; the list shows another copy's share", {File::SharedWithACopy}, any, keptOut},
        {"not to be had, the folder held by another", {File::NoAnswer}, {Folder::HeldByAnother}, keptOut},
        {"had or shared, the folder held by another", {File::Written, File::SharedAlone, File::SharedUntold},
         {Folder::HeldByAnother}, unsure},
        {"missing, left for the folder's holder", {File::LeftMissing}, any, unsure},
        {"had for writing", {File::Written}, notAnothers, taken},
        {"shared; the list shows this copy's alone", {File::SharedAlone}, notAnothers, here},
        {"shared; the list untold, the folder had", {File::SharedUntold}, {Folder::Had}, here},
        {"shared; the list untold, the folder not had", {File::SharedUntold},
         {Folder::HeldByAReader, Folder::NotToBeHad}, unsure},
        {"not to be had, the folder had", {File::NoAnswer}, {Folder::Had}, here},
        {"not to be had, the folder held by a reader", {File::NoAnswer}, {Folder::HeldByAReader}, unsure},
        {"not to be had, nor the folder", {File::NoAnswer}, {Folder::NotToBeHad}, none},
    };
    std::map<std::pair<File, Folder>, int> rowsOf;
    for (const Row& row : rows) {
        for (const File file : row.files) {
            for (const Folder folder : row.folders) {
                SCOPED_TRACE(testing::Message() << row.name << ", file " << static_cast<int>(file) << ", folder "
                                                << static_cast<int>(folder));
                ++rowsOf[{file, folder}];
                const Decision decision = FolderLock::Decide(file, folder);
                EXPECT_EQ(decision.outcome, row.decision.outcome);
                EXPECT_EQ(decision.unsure, row.decision.unsure);
            }
        }
    }
    for (int file = 0; file <= static_cast<int>(File::NoAnswer); ++file)
        for (const Folder folder : any)
            EXPECT_EQ((rowsOf[{static_cast<File>(file), folder}]), 1)
                << "file " << file << ", folder " << static_cast<int>(folder);
}

// Two copies started one after the other while someone holds what reading
// lets them take: nothing, the folder's lock, a read lock on the lock file,
// or both. One who may only read the data folder (as root, another person
// with the others' read and search alone) cannot open the file at all, and so
// holds the folder's lock alone, which keeps the owner's first copy out no
// more than it lets the second in. The owner's own program (a backup tool:
// without root, the reader is this person) may lock the file for reading: the
// first copy shares that lock, holds the folder on this computer only and
// says so, also where one who may only read holds the folder's lock (without
// root, the kernel's ids of the reader are told to be such a one's: this
// person's own program holding the folder may be a copy): the kernel's list
// shows that no copy shares the file. Never do both copies run.
TEST_F(FolderLockTest, TwoCopiesNeverBothRunWhateverAReaderHolds)
{
    using Reader = TestSupport::ReaderLocks;
    { ASSERT_EQ(FolderLock(FolderItem(data)).outcome(), Outcome::Taken) << "the file made"; }
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
    const bool anotherPerson = ::geteuid() == 0;
    const uid_t reader = anotherPerson ? 4003 : 0, readersGroup = 4103;   // none of the test's
    const std::string path = data.toStdString();
    const std::string forReading = "the data folder \"" + path +
                                   "\" can be locked on this computer only, because its lock file \"" +
                                   lockFile.toStdString() +
                                   "\" is locked for reading by another program; make sure that no copy of Kavora on "
                                   "another computer uses it at the same time.";
    struct Case {
        const char* name;
        int what;   // of Reader::What; 0: nothing
        Outcome first;
        std::vector<std::string> misses;
    };
    const std::vector<Case> cases =
        anotherPerson ? std::vector<Case>{{"nothing", 0, Outcome::Taken, {}},
                                          {"the folder's lock", Reader::Folder, Outcome::Taken, {}},
                                          {"a read lock on the file, which cannot be opened", Reader::File,
                                           Outcome::Taken, {}},
                                          {"both, the file not opened", Reader::Both, Outcome::Taken, {}}}
                      : std::vector<Case>{{"nothing", 0, Outcome::Taken, {}},
                                          {"the folder's lock", Reader::Folder, Outcome::Taken, {}},
                                          {"a read lock on the file", Reader::File, Outcome::TakenOnThisComputer,
                                           {forReading}},
                                          {"both", Reader::Both, Outcome::TakenOnThisComputer, {forReading}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderLock::SetSystemFileReader(nullptr);
        std::optional<Reader> held;
        if (c.what != 0) {
            held.emplace(data, static_cast<Reader::What>(c.what), reader, readersGroup);
            EXPECT_EQ(held->whyNot(), anotherPerson && (c.what & Reader::File) ? "(f)" : "")
                << "one who may only read the folder cannot open the file";
            if (!anotherPerson && (c.what & Reader::Folder))
                FolderLock::SetSystemFileReader(mayOnlyReadAs(held->pid()));
        }
        {
            Pipe go, goToo;
            Contender first({data}, go);
            ASSERT_EQ(::write(go.write, "g", 1), 1);
            EXPECT_EQ(first.outcome(), c.first);
            Contender second({data}, goToo);
            ASSERT_EQ(::write(goToo.write, "g", 1), 1);
            EXPECT_EQ(second.outcome(), Outcome::HeldElsewhere);
        }
        FolderLock owner{FolderItem(data)};
        EXPECT_EQ(owner.outcome(), c.first);
        EXPECT_EQ(owner.WhatItMisses(path), c.misses);
    }
}

// The owner's own program (a backup tool) holds a read lock on the lock file
// as a copy starts: the copy shares it, holds the folder on this computer
// only, and takes the file's write lock at its first check once that program
// let go. A copy started meanwhile is kept out by the folder's lock, and one
// started after, whose folder lock is its own computer's, by the file's.
TEST_F(FolderLockTest, ACopySharingAReadLockTakesTheWriteLockOnceTheReaderLetsGo)
{
    using Reader = TestSupport::ReaderLocks;
    { FolderLock made{FolderItem(data)}; }
    std::optional<Reader> reader(std::in_place, data, Reader::File);
    ASSERT_EQ(reader->whyNot(), "");
    FolderLock copy{FolderItem(data)};
    ASSERT_EQ(copy.outcome(), Outcome::TakenOnThisComputer);
    EXPECT_TRUE(copy.heldForReading());
    EXPECT_EQ(copy.KeepHold(), Presence::Here);
    EXPECT_EQ(copy.outcome(), Outcome::TakenOnThisComputer) << "the reader still holds it";
    {
        Pipe go;
        Contender meanwhile({data}, go);
        ASSERT_EQ(::write(go.write, "g", 1), 1);
        EXPECT_EQ(meanwhile.outcome(), Outcome::HeldElsewhere);
    }
    const uint64_t shared = copy.takes();
    reader.reset();
    EXPECT_EQ(copy.KeepHold(), Presence::Here);
    EXPECT_EQ(copy.outcome(), Outcome::Taken);
    EXPECT_FALSE(copy.heldForReading());
    EXPECT_NE(copy.takes(), shared) << "a copy elsewhere may have shared it unseen till now";
    EXPECT_EQ(startedElsewhere(), Outcome::HeldElsewhere);
}

// The kernel gives its list of locks a page per read: a lock taken or let go
// elsewhere between two pages can show a line twice. A copy sharing a
// reader's lock alone is never kept out by its own share read twice.
TEST_F(FolderLockTest, AListOfLocksTornBetweenItsPagesIsReadAgain)
{
    using Reader = TestSupport::ReaderLocks;
    { FolderLock made{FolderItem(data)}; }
    Reader reader(data, Reader::File);
    ASSERT_EQ(reader.whyNot(), "");
    // The first list read that shows the copy's share shows it twice.
    const std::string share = " 0 " + std::to_string(kLeftOutByte - 1) + "\n";
    int torn = 0;
    FolderLock::SetSystemFileReader([&](const char* path) {
        std::string text = Mounts::ReadSystemText(path);
        const size_t at = text.find(share);
        if (std::string(path) != "/proc/locks" || at == std::string::npos || torn++ > 0)
            return text;
        const size_t line = text.rfind('\n', at) + 1;
        return text + text.substr(line, at + share.size() - line);
    });
    const FolderLock copy{FolderItem(data)};
    FolderLock::SetSystemFileReader(nullptr);
    ASSERT_GT(torn, 0) << "the list never showed the copy's share";
    EXPECT_EQ(copy.outcome(), Outcome::TakenOnThisComputer) << "kept out by its own share";
}

namespace {
// Holds the folder's lock (flock of the folder opened for reading) as `uid`
// where it is not 0 (root gives the process that person's ids), else as
// this process is: 'y' where it holds it.
char holdTheFolder(const QString& at, uid_t uid)
{
    if (::chdir(QFile::encodeName(at).constData()) != 0)
        return 'd';
    if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(uid + 100, uid + 100, uid + 100) != 0 ||
                     ::setresuid(uid, uid, uid) != 0))
        return 'u';
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'k';
}

// Holds a process-owned read lock (F_SETLK) over the whole lock file, as a
// backup tool would: the kernel's list names its process.
char readTheFile(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    return fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
}

std::string process(const char* name, pid_t pid) { return "\"" + std::string(name) + "\" (process " + std::to_string(pid) + ")"; }
}

// The owner's own program (a backup tool) holds the lock file for reading
// while one who may only read the data folder (as root, another person with
// the others' rights; otherwise this person, whom the kernel's ids are told
// to be such a one's) holds the folder's lock: the owner's copy is not kept
// out. It shares the
// tool's lock, and holds the folder on this computer only; the kernel's list
// shows its share to a second copy, which is kept out, as two started
// together never both run. Once the tool lets go, the copy takes the write
// lock at its next check.
TEST_F(FolderLockTest, OneWhoMayOnlyReadTheFolderKeepsItsOwnerOutNeitherWhileTheOwnersToolReadsTheFile)
{
    using Reader = TestSupport::ReaderLocks;
    { ASSERT_EQ(FolderLock(FolderItem(data)).outcome(), Outcome::Taken) << "the file made"; }
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
    const bool anotherPerson = ::geteuid() == 0;
    const Reader folderReader(data, Reader::Folder, anotherPerson ? 4003 : 0, 4103);
    ASSERT_EQ(folderReader.whyNot(), "");
    if (!anotherPerson)
        FolderLock::SetSystemFileReader(mayOnlyReadAs(folderReader.pid()));
    std::optional<Reader> tool(std::in_place, data, Reader::File);
    ASSERT_EQ(tool->whyNot(), "");
    const Tally together = race({data}, {data}, 8);
    EXPECT_EQ(together.bothHeld, 0);
    const std::string path = data.toStdString();
    FolderLock first{FolderItem(data)};
    EXPECT_EQ(first.outcome(), Outcome::TakenOnThisComputer);
    EXPECT_TRUE(first.heldForReading());
    EXPECT_EQ(first.WhyKeptOut(path), "");
    EXPECT_EQ(first.WhatItMisses(path),
              std::vector<std::string>{"the data folder \"" + path +
                                       "\" can be locked on this computer only, because its lock file \"" +
                                       lockFile.toStdString() +
                                       "\" is locked for reading by another program; make sure that no copy of "
                                       "Kavora on another computer uses it at the same time."});
    {
        Pipe go;
        Contender second({data}, go);
        ASSERT_EQ(::write(go.write, "g", 1), 1);
        EXPECT_EQ(second.outcome(), Outcome::HeldElsewhere);
    }
    FolderLock again{FolderItem(data)};
    EXPECT_EQ(again.outcome(), Outcome::HeldElsewhere);
    EXPECT_EQ(again.WhyKeptOut(path), "") << "a copy runs: said as that";
    EXPECT_EQ(first.KeepHold(), Presence::Here);
    tool.reset();
    EXPECT_EQ(first.KeepHold(), Presence::Here);
    EXPECT_EQ(first.outcome(), Outcome::Taken) << "the write lock, once the tool let go";
    EXPECT_EQ(startedElsewhere(), Outcome::HeldElsewhere);
}

// The lock file removed while someone holds the folder's lock. Where the
// kernel names the holder and it may only read the folder (as root, another
// person; otherwise, as the kernel would name one), it is no copy: a copy
// makes the file anew, locks it, and runs. Where the holder may write the
// folder, it may be a copy whose file was removed, or that could not make
// it: the file is left for it to make, and the copy is kept out, naming that
// program, not saying that a copy runs.
TEST_F(FolderLockTest, AMissingLockFileIsLockedWhereOnlyOneWhoMayOnlyReadTheFolderHoldsIt)
{
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
    struct Case {
        const char* name;
        uid_t uid;          // the holder's, given by root; 0: this person's
        bool toldAReader;   // the kernel's ids for it are a reader's (4003)
        Outcome outcome;
    };
    std::vector<Case> cases{{"one who may write the folder", 0, false, Outcome::HeldElsewhere},
                            {"one the kernel says may only read it", 0, true, Outcome::Taken}};
    if (::geteuid() == 0)
        cases.push_back({"another person who may only read it", 4003, false, Outcome::Taken});
    const std::string path = data.toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(lockFile);
        Pipe go;
        Contender holder([this, c] { return holdTheFolder(data, c.uid); }, go, "indexer");
        ASSERT_EQ(::write(go.write, "g", 1), 1);
        ASSERT_EQ(holder.answer(), 'y');
        FolderLock::SetSystemFileReader(c.toldAReader ? mayOnlyReadAs(holder.pid()) : FolderLock::SystemFileReader());
        FolderLock copy{FolderItem(data)};
        EXPECT_EQ(copy.outcome(), c.outcome);
        EXPECT_EQ(QFileInfo(lockFile).isFile(), c.outcome == Outcome::Taken) << "made only by one that runs";
        if (c.outcome == Outcome::Taken) {
            EXPECT_EQ(copy.WhatItMisses(path), std::vector<std::string>());
            EXPECT_EQ(FolderLock(FolderItem(data)).outcome(), Outcome::HeldElsewhere) << "the new file locked";
            continue;
        }
        EXPECT_EQ(copy.WhyKeptOut(path), "its lock file \"" + lockFile.toStdString() +
                                             "\" is missing, and the data folder itself is locked by " +
                                             process("indexer", holder.pid()));
        EXPECT_EQ(copy.WhatLetsItIn(), "that program has let go of the data folder");
    }
}

// Copies on two computers (each its own folder lock, neither's share in the
// other's list of locks) both share a reader's read lock while it holds the
// file, each saying that it holds the folder on this computer only. Once the
// reader lets go, neither could take the write lock: the first to find that
// at a check may not be alone, lets go of all it holds and says so from then
// on, whatever comes; the other takes the write lock at its next check.
TEST_F(FolderLockTest, CopiesOnTwoComputersSharingAReadersLockNeverBothWriteOnceItLetsGo)
{
    using Reader = TestSupport::ReaderLocks;
    { FolderLock made{FolderItem(data)}; }
    FolderLock::SetLockers(takenHereAlone);
    FolderLock::SetSystemFileReader(withoutTheKernelsLocks);
    std::optional<Reader> reader(std::in_place, data, Reader::File);
    ASSERT_EQ(reader->whyNot(), "");
    FolderLock here{FolderItem(data)};
    std::optional<FolderLock> there(std::in_place, FolderItem(data));
    for (FolderLock* copy : {&here, &*there}) {
        EXPECT_EQ(copy->outcome(), Outcome::TakenOnThisComputer);
        EXPECT_TRUE(copy->heldForReading());
        EXPECT_EQ(copy->KeepHold(), Presence::Here) << "the reader still holds the file";
    }
    reader.reset();
    EXPECT_EQ(here.KeepHold(), Presence::NotAlone);
    EXPECT_EQ(there->KeepHold(), Presence::Here);
    EXPECT_EQ(there->outcome(), Outcome::Taken);
    EXPECT_EQ(here.KeepHold(), Presence::NotAlone) << "said from then on";
    there.reset();
    EXPECT_EQ(here.KeepHold(), Presence::NotAlone) << "also once the other copy ended";
    EXPECT_EQ(FolderLock(FolderItem(data)).outcome(), Outcome::Taken) << "all let go";
}

// A new lock file is its maker's alone until its rights are given (with the
// giving of rights taken out, so that nothing narrows it afterwards), so that
// nobody else can open it meanwhile, whatever the umask.
TEST_F(FolderLockTest, ANewLockFileIsItsMakersAloneBeforeItsRightsAreGiven)
{
    const auto umaskBack = qScopeGuard([before = ::umask(0)] { ::umask(before); });
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0777), 0);
    FolderLock::SetRightsGiver([](int, int, SharedRights::Kind) { return SharedRights::Shortfall{}; });
    FolderLock lock{FolderItem(data)};
    ASSERT_EQ(lock.outcome(), Outcome::Taken);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(lockFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// The data folder reached, the same folder, through another mount (a drive
// mounted again, which may give its files the device and inodes they had):
// the locks held are on the mount that went, so the lock is let go there and
// taken again through the new one, once. Through the identity seam, as any
// person may run it (the root-only test mounts the folder over itself).
TEST_F(FolderLockTest, TheSameFolderThroughAnotherMountHasItsLockTakenAgainThere)
{
    using LockReleaseRecord::recorded;
    const std::vector<std::string>& releases = LockReleaseRecord::seen();
    LockReleaseRecord::start(lockFile);
    FolderLock::SetLockers(nullptr, nullptr, nullptr, recorded);
    bool remounted = false;
    FolderLock::SetIdentityReader([&remounted](int at, const char* path, int flags, FolderLock::Identity& identity) {
        const bool found = FolderLock::SystemIdentity(at, path, flags, identity);
        if (found && remounted)
            identity.mount += 1000;
        return found;
    });
    FolderLock copy{FolderItem(data)};
    ASSERT_EQ(copy.outcome(), Outcome::Taken);
    FolderLock::Identity now;
    ASSERT_TRUE(FolderLock::SystemIdentity(AT_FDCWD, QFile::encodeName(data).constData(), 0, now));
    if (now.mount == 0)
        GTEST_SKIP() << "this kernel names no mount of a file";
    EXPECT_EQ(copy.KeepHold(), Presence::Here);
    EXPECT_TRUE(releases.empty());
    const uint64_t before = copy.takes();
    remounted = true;
    EXPECT_EQ(copy.KeepHold(), Presence::Here);
    EXPECT_EQ(releases, std::vector<std::string>{"open, held, then free"}) << "let go through the mount that went";
    EXPECT_NE(copy.takes(), before) << "a new take";
    const uint64_t again = copy.takes();
    EXPECT_EQ(copy.KeepHold(), Presence::Here);
    EXPECT_EQ(releases.size(), 1u) << "and held through the new one";
    EXPECT_EQ(copy.takes(), again);
    EXPECT_EQ(copy.outcome(), Outcome::Taken);
    EXPECT_EQ(FolderLock(FolderItem(data)).outcome(), Outcome::HeldElsewhere);
}

// The lock file's rights could not be given (its maker is not of the folder's
// group, and the folder has no setgid bit): it is its maker's alone, so
// others who may write the folder hold its lock alone. The maker's copy says
// that it holds the folder on this computer only; where another holds the
// folder's lock, and may write the folder, that may be such a copy: kept out,
// naming it. One who may only read the folder keeps it out no more than
// elsewhere.
TEST_F(FolderLockTest, ALockFileTheOthersCannotOpenGuardsTheFolderOnThisComputerOnly)
{
    FolderLock::SetRightsGiver([](int, int, SharedRights::Kind) {
        return SharedRights::Shortfall{SharedRights::Shortfall::Part::Group, EPERM};
    });
    const std::string path = data.toStdString(), file = lockFile.toStdString();
    const std::string notGiven = "its lock file \"" + file +
                                 "\" cannot be given the data folder's group (Operation not permitted), so that the "
                                 "others who may write the folder cannot lock it";
    {
        FolderLock alone{FolderItem(data)};
        EXPECT_EQ(alone.outcome(), Outcome::Taken);
        EXPECT_EQ(alone.WhatItMisses(path),
                  std::vector<std::string>{"the data folder \"" + path + "\" can be locked on this computer only, "
                                           "because " + notGiven + "; make sure that no copy of Kavora on another "
                                           "computer uses it at the same time."});
    }
    for (const bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "held by one who may only read" : "held by one who may write");
        Pipe go;
        Contender holder([this] { return holdTheFolder(data, 0); }, go, "kavora");
        ASSERT_EQ(::write(go.write, "g", 1), 1);
        ASSERT_EQ(holder.answer(), 'y');
        FolderLock::SetSystemFileReader(reader ? mayOnlyReadAs(holder.pid()) : FolderLock::SystemFileReader());
        FolderLock copy{FolderItem(data)};
        EXPECT_EQ(copy.outcome(), reader ? Outcome::Taken : Outcome::HeldElsewhere);
        EXPECT_EQ(copy.WhyKeptOut(path),
                  reader ? "" : notGiven + ", and the data folder itself is locked by " + process("kavora", holder.pid()));
    }
}

// A lock file whose mode could not be narrowed (a drive that keeps the modes
// its server gives) stays open to those who may only read the data folder:
// the copy that holds it says so, naming the file and the system's reason,
// once, with what the lock misses; a copy kept out says nothing of it.
TEST_F(FolderLockTest, ALockFileLeftOpenToReadersIsSaid)
{
    FolderLock::SetRightsGiver([](int, int, SharedRights::Kind) { return SharedRights::Shortfall{{}, 0, EPERM}; });
    const std::string path = data.toStdString();
    const std::string open = "the lock file \"" + lockFile.toStdString() +
                             "\" of the data folder can be opened by those who may only read the folder, because "
                             "its mode cannot be changed (Operation not permitted): one of them could hold it for "
                             "reading, which keeps a copy of Kavora started meanwhile from locking it for itself.";
    FolderLock copy{FolderItem(data)};
    ASSERT_EQ(copy.outcome(), Outcome::Taken);
    EXPECT_EQ(copy.WhatItMisses(path), std::vector<std::string>{open});
    FolderLock another{FolderItem(data)};
    ASSERT_EQ(another.outcome(), Outcome::HeldElsewhere);
    EXPECT_EQ(another.WhatItMisses(path), std::vector<std::string>());
}

// Where nothing tells whether a copy runs, the refusal names the programs
// that hold the file for reading and the folder's lock where the kernel's
// list names them (a process's own lock; an open file's names none), and
// what lets the next start in: where one who may write the folder holds it,
// only its letting go does; where one who may only read it does, either's.
// Here the list shows no open file's lock, as on a drive whose locks it does
// not keep.
TEST_F(FolderLockTest, TheRefusalNamesTheProgramsThatHoldTheFileAndTheFolder)
{
    { FolderLock made{FolderItem(data)}; }
    pid_t reader = -1;   // the process the kernel's ids are told to be a reader's
    FolderLock::SetSystemFileReader([&reader](const char* path) {
        if (reader > 0 && std::string(path) == "/proc/" + std::to_string(reader) + "/status")
            return mayOnlyReadAs(reader)(path);
        std::string text = Mounts::ReadSystemText(path), kept;
        if (std::string(path) != "/proc/locks")
            return text;
        for (size_t at = 0, end; at < text.size(); at = end + 1) {
            end = std::min(text.find('\n', at), text.size());
            if (text.substr(at, end - at).find("OFDLCK") == std::string::npos)
                kept += text.substr(at, end - at + 1);
        }
        return kept;
    });
    Pipe go, goToo;
    Contender tool([this] { return readTheFile(lockFile); }, go, "backup-tool");
    ASSERT_EQ(::write(go.write, "g", 1), 1);
    ASSERT_EQ(tool.answer(), 'y');
    const std::string path = data.toStdString(), readBy = "its lock file \"" + lockFile.toStdString() +
                                                          "\" is locked for reading by " +
                                                          process("backup-tool", tool.pid());
    FolderLock::SetLockers(noLocksHere);
    {
        FolderLock lock{FolderItem(data)};
        EXPECT_EQ(lock.WhyKeptOut(path), readBy + ", and the data folder itself cannot be locked here (No locks "
                                                  "available)");
        EXPECT_EQ(lock.WhatLetsItIn(), "that program has let go of the file");
    }
    FolderLock::SetLockers(nullptr);
    Contender holder([this] { return holdTheFolder(data, 0); }, goToo, "indexer");
    ASSERT_EQ(::write(goToo.write, "g", 1), 1);
    ASSERT_EQ(holder.answer(), 'y');
    for (const bool mayOnlyRead : {false, true}) {
        reader = mayOnlyRead ? holder.pid() : -1;
        FolderLock lock{FolderItem(data)};
        EXPECT_EQ(lock.WhyKeptOut(path), readBy + ", and the data folder itself is locked by " +
                                             process("indexer", holder.pid()) + (mayOnlyRead ? ", which may only read it" : ""));
        EXPECT_EQ(lock.WhatLetsItIn(), mayOnlyRead ? "one of those programs has let go"
                                                   : "the program that locks the data folder has let go of it");
    }
}

// A first copy started while the lock file could not be made (the data
// folder briefly unwritable) holds the folder's lock alone. A copy started
// once the file can be made finds the folder held and the file missing: it
// leaves the file for the first to make and is refused; the first makes it
// and takes its lock at its next check, as a new take (copies elsewhere were
// not kept out till then), and keeps later copies out through it. Where a copy
// whose folder lock does not meet this one's (on another computer) took the
// file's lock first, the first knows it lost the folder, and has it back once
// that copy ends.
TEST_F(FolderLockTest, ACopyThatCouldNotMakeTheFileTakesItsLockOnceItCan)
{
    for (const bool elsewhereFirst : {false, true}) {
        SCOPED_TRACE(elsewhereFirst ? "a copy on another computer takes the file first" : "copies on this computer");
        QFile::remove(lockFile);
        const SaveBlock block = ::geteuid() == 0 ? SaveBlock::ImmutableFolder : SaveBlock::ReadOnlyFolder;
        std::optional<SaveBlocker> blocker(std::in_place, block, data + "/userList", nullptr, 0);
        const std::string why = blocker->apply();
        if (!why.empty())
            GTEST_SKIP() << saveBlockName(block) << ": " << why;
        FolderLock first{FolderItem(data)};
        ASSERT_EQ(first.outcome(), Outcome::TakenOnThisComputer);
        ASSERT_TRUE(first.fileMissing());
        EXPECT_EQ(first.KeepHold(), Presence::Here);
        EXPECT_EQ(first.outcome(), Outcome::TakenOnThisComputer) << "the file still cannot be made";
        blocker.reset();
        if (!elsewhereFirst) {
            {
                Pipe go;
                Contender second({data}, go);
                ASSERT_EQ(::write(go.write, "g", 1), 1);
                EXPECT_EQ(second.outcome(), Outcome::HeldElsewhere);
                EXPECT_FALSE(QFileInfo::exists(lockFile)) << "left for the first to make";
            }
            const uint64_t before = first.takes();
            EXPECT_EQ(first.KeepHold(), Presence::Here);
            EXPECT_EQ(first.outcome(), Outcome::Taken);
            EXPECT_TRUE(QFileInfo(lockFile).isFile());
            EXPECT_NE(first.takes(), before);
            EXPECT_EQ(startedElsewhere(), Outcome::HeldElsewhere);
        } else {
            expectLostWhileACopyElsewhereRuns(first);
        }
    }
}

// The lock file removed under a running copy (a cleaning or sync tool), or
// another put in its place: the folder is still the one locked, so the copy
// locks the file there at its next check (made anew where missing) and goes
// on. Where a copy whose folder lock does not meet this one's (on another
// computer) made and locked the new file first, this copy knows it lost the
// folder, until that copy ends.
TEST_F(FolderLockTest, ALockFileRemovedUnderACopyIsLockedAgain)
{
    FolderLock copy{FolderItem(data)};
    ASSERT_EQ(copy.outcome(), Outcome::Taken);
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "another file in its place" : "removed");
        ASSERT_TRUE(QFile::remove(lockFile));
        if (replaced)
            TestSupport::writeFileBytes(lockFile, "");
        EXPECT_EQ(copy.KeepHold(), Presence::Here);
        EXPECT_TRUE(QFileInfo(lockFile).isFile());
        EXPECT_EQ(startedElsewhere(), Outcome::HeldElsewhere);
    }
    ASSERT_TRUE(QFile::remove(lockFile));
    expectLostWhileACopyElsewhereRuns(copy);
    EXPECT_EQ(startedElsewhere(), Outcome::HeldElsewhere);
}

// A running copy's lock file removed (a cleaning or sync tool), or another
// put in its place (as a copy of an older build made one): copies started
// meanwhile on this computer find the folder held by the running one, and
// are refused, saying that they cannot tell and what lets the next in; none
// of them makes a file there that lets the next one in. The running copy
// locks the file there at its next check (made anew where missing), as a new
// take, and keeps later copies out through it, as a running copy.
TEST_F(FolderLockTest, CopiesStartedWhileTheRunningOnesLockFileIsGoneAreRefused)
{
    const std::string path = data.toStdString(), file = lockFile.toStdString();
    std::string name = Mounts::ReadSystemText("/proc/self/comm");
    name.erase(name.find_last_not_of('\n') + 1);
    const std::string holder = process(name.c_str(), ::getpid());
    // 'u' where the copy cannot tell whether another runs; else its outcome.
    const auto started = [this, path] {
        Pipe go;
        Contender copy(
            [this, path] {
                const FolderLock* lock = new FolderLock(FolderItem(data));   // held until the end
                return lock->WhyKeptOut(path).empty() ? said(lock->outcome()) : 'u';
            },
            go);
        return ::write(go.write, "g", 1) == 1 ? copy.answer() : 0;
    };
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "another file in its place" : "removed");
        FolderLock running{FolderItem(data)};
        ASSERT_EQ(running.outcome(), Outcome::Taken);
        const uint64_t before = running.takes();
        ASSERT_TRUE(QFile::remove(lockFile));
        if (replaced)
            TestSupport::writeFileBytes(lockFile, "");
        for (const char* copy : {"the first copy started", "the next"}) {
            SCOPED_TRACE(copy);
            EXPECT_EQ(started(), 'u');
            EXPECT_EQ(QFileInfo::exists(lockFile), replaced) << "no lock file made";
        }
        FolderLock refused{FolderItem(data)};
        EXPECT_EQ(refused.WhyKeptOut(path), "its lock file \"" + file + "\" " +
                                                (replaced ? "is not locked" : "is missing") +
                                                ", and the data folder itself is locked by " + holder);
        EXPECT_EQ(refused.WhatLetsItIn(), "that program has let go of the data folder");
        EXPECT_EQ(running.takes(), before) << "no check yet";
        EXPECT_EQ(running.KeepHold(), Presence::Here);
        EXPECT_EQ(running.outcome(), Outcome::Taken);
        EXPECT_NE(running.takes(), before) << "a new take";
        EXPECT_EQ(started(), said(Outcome::HeldElsewhere)) << "a copy runs";
        EXPECT_EQ(startedElsewhere(), Outcome::HeldElsewhere);
    }
}

// takes() counts holds without a break: it changes where another copy may
// have written since (the lock file removed or replaced and the one there
// locked, or the hold growing to keep copies elsewhere out) and at nothing
// else: not at a check that finds the hold as it was, nor where the folder
// was moved away and back (its locks went with it). A lock file replaced by
// one that cannot be locked leaves the folder's lock alone held: the copy
// says so (outcome), not the write lock it held before.
TEST_F(FolderLockTest, EveryBreakInTheHoldIsANewTakeAndNothingElseIs)
{
    const QString away = tmp.path() + "/moved away";
    struct Step {
        const char* name;
        std::function<void()> act;
        Presence presence;
        bool newTake;
        Outcome outcome = Outcome::Taken;
    };
    const Step steps[] = {
        {"a check, nothing changed", [] {}, Presence::Here, false},
        {"the folder moved away", [&] { ASSERT_TRUE(QDir().rename(data, away)); }, Presence::Moved, false},
        {"and back", [&] { ASSERT_TRUE(QDir().rename(away, data)); }, Presence::Here, false},
        {"the lock file removed", [&] { ASSERT_TRUE(QFile::remove(lockFile)); }, Presence::Here, true},
        {"another file put in its place",
         [&] {
             ASSERT_TRUE(QFile::remove(lockFile));
             TestSupport::writeFileBytes(lockFile, "");
         },
         Presence::Here, true},
        {"a check after that", [] {}, Presence::Here, false},
        {"a folder put in its place",
         [&] {
             ASSERT_TRUE(QFile::remove(lockFile));
             ASSERT_TRUE(QDir().mkdir(lockFile));
         },
         Presence::Here, true, Outcome::TakenOnThisComputer},
        {"a check while it stands there", [] {}, Presence::Here, false, Outcome::TakenOnThisComputer},
        {"a file made there once it is gone", [&] { ASSERT_TRUE(QDir().rmdir(lockFile)); }, Presence::Here, true},
    };
    FolderLock copy{FolderItem(data)};
    ASSERT_EQ(copy.outcome(), Outcome::Taken);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const uint64_t before = copy.takes();
        step.act();
        EXPECT_EQ(copy.KeepHold(), step.presence);
        EXPECT_EQ(copy.takes() != before, step.newTake);
        EXPECT_EQ(copy.outcome(), step.outcome);
    }
}

namespace {
// The mount ids of this process's open files that are the file `path`.
std::vector<int> mountsHoldingOpen(const QString& path)
{
    struct stat file {};
    std::vector<int> mounts;
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return mounts;
    for (const QString& fd : QDir("/proc/self/fd").entryList(QDir::Files | QDir::System)) {
        struct stat st {};
        if (::fstat(fd.toInt(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino)
            mounts.push_back(Mounts::MountIdOf(fd.toInt(), Mounts::ReadSystemText));
    }
    return mounts;
}
}

// The data folder mounted over itself (as a drive mounted again gives its
// files the device and inodes they had): its path now leads to the same
// folder through another mount, which the locks held are not on. The lock is
// taken again there: every open file of this process that is the lock file is
// then of the new mount. Root only: only root mounts.
TEST_F(FolderLockTest, AFolderMountedOverItselfHasTheLockTakenAgainThroughTheNewMount)
{
    if (::geteuid() != 0) {
        markNeedsRoot();
        GTEST_SKIP() << "only root can mount a folder over itself";
    }
    FolderLock copy{FolderItem(data)};
    ASSERT_EQ(copy.outcome(), Outcome::Taken);
    const QByteArray at = QFile::encodeName(data);
    ASSERT_EQ(::mount(at.constData(), at.constData(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
    auto unmount = qScopeGuard([&] { ::umount2(at.constData(), MNT_DETACH); });
    struct statx now {};
    ASSERT_EQ(::statx(AT_FDCWD, QFile::encodeName(lockFile).constData(), 0, STATX_MNT_ID, &now), 0);
    ASSERT_TRUE(now.stx_mask & STATX_MNT_ID);
    ASSERT_NE(mountsHoldingOpen(lockFile), std::vector<int>{static_cast<int>(now.stx_mnt_id)});
    EXPECT_EQ(copy.KeepHold(), Presence::Here);
    EXPECT_EQ(mountsHoldingOpen(lockFile), std::vector<int>{static_cast<int>(now.stx_mnt_id)});
    EXPECT_EQ(copy.outcome(), Outcome::Taken);
    EXPECT_EQ(FolderLock(FolderItem(data)).outcome(), Outcome::HeldElsewhere);
}

namespace {
bool exchange(const QString& a, const QString& b)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                       RENAME_EXCHANGE) == 0;
}

// Whether `path` leads to the open folder `folder`.
bool isTheFolder(const QString& path, int folder)
{
    struct stat at {}, open {};
    return ::stat(QFile::encodeName(path).constData(), &at) == 0 && ::fstat(folder, &open) == 0 &&
           at.st_dev == open.st_dev && at.st_ino == open.st_ino;
}

int openedFolder(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}
}

// The data folder exchanged with a copy of itself (renameat2
// RENAME_EXCHANGE), or not, before a check, and again before any of the looks
// the check makes by path (the identity seam exchanges them where the case
// says): every way a swap can fall between two looks. The folder held answers
// through its open folder all along: the check never finds it gone, never
// locks the copy nor makes anything there, and names where the folder went
// only where it found it there; the hold unbroken, and Here once the folder
// is back at its path.
TEST_F(FolderLockTest, AFolderSwappedInBetweenTheLooksOfACheckIsNeverTakenForTheOneHeld)
{
    const QString copy = tmp.path() + "/kavora Data.other";
    FolderLock held{FolderItem(data)};
    ASSERT_EQ(held.outcome(), Outcome::Taken);
    ASSERT_TRUE(QDir().mkdir(copy));
    TestSupport::writeFileBytes(copy + "/" + FolderLock::kLockFileName, "");
    TestSupport::writeFileBytes(copy + "/note", "the copy");
    const auto all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    const QStringList copyHolds = QDir(copy).entryList(all);
    const int real = openedFolder(data), other = openedFolder(copy);
    const auto closeThem = qScopeGuard([&] {
        ::close(real);
        ::close(other);
    });
    ASSERT_GE(real, 0);
    ASSERT_GE(other, 0);
    unsigned swapBefore = 0;
    int looks = 0;
    FolderLock::SetIdentityReader([&](int at, const char* path, int flags, FolderLock::Identity& identity) {
        if (at == AT_FDCWD && *path && (swapBefore >> looks++ & 1u)) {
            EXPECT_TRUE(exchange(data, copy));
        }
        return FolderLock::SystemIdentity(at, path, flags, identity);
    });
    const uint64_t takes = held.takes();
    for (const bool swapped : {false, true}) {
        for (unsigned mask = 0; mask < 32; ++mask) {
            SCOPED_TRACE(std::string(swapped ? "swapped" : "in place") + ", then before the looks " +
                         std::to_string(mask));
            if (swapped) {
                ASSERT_TRUE(exchange(data, copy));
            }
            looks = 0;
            swapBefore = mask;
            const Presence presence = held.KeepHold();
            swapBefore = 0;
            EXPECT_TRUE(presence == Presence::Here || presence == Presence::Moved) << static_cast<int>(presence);
            if (presence == Presence::Moved) {
                EXPECT_TRUE(held.movedTo().empty() || held.movedTo() == QFile::encodeName(copy).toStdString())
                    << held.movedTo();
            }
            ASSERT_FALSE(held.Holds(other)) << "the copy locked";
            EXPECT_TRUE(held.Holds(real));
            EXPECT_EQ(held.takes(), takes);
            if (!isTheFolder(data, real)) {
                ASSERT_TRUE(exchange(data, copy));
            }
            EXPECT_EQ(held.KeepHold(), Presence::Here);
        }
    }
    EXPECT_EQ(held.takes(), takes) << "the hold never broke";
    EXPECT_EQ(QDir(copy).entryList(all), copyHolds) << "nothing made in the copy";
    EXPECT_EQ(FolderLock(FolderItem(copy)).outcome(), Outcome::Taken) << "nor is it locked";
}

// A drive let go while the folder held is still open (unmounted lazily, as a
// desktop lets go of a drive pulled out: the folder answers, but its mount is
// no longer in the mount table, which the system-file seam leaves it out of)
// leaves its path to another folder: its drive went. A folder at the path on
// the mount the path is on, with a lock file, is not the drive mounted again:
// never taken for it.
TEST_F(FolderLockTest, ADriveLetGoIsToldByItsMountAndAFolderAtItsPathIsNotTakenForIt)
{
    FolderLock copy{FolderItem(data)};
    ASSERT_EQ(copy.outcome(), Outcome::Taken);
    const int held = openedFolder(data);
    const auto closeIt = qScopeGuard([held] { ::close(held); });
    const int mount = Mounts::MountIdOf(held, Mounts::ReadSystemText);
    if (mount <= 0)
        GTEST_SKIP() << "this kernel names no mount of an open file";
    bool letGo = false;
    FolderLock::SetSystemFileReader([&](const char* path) {
        std::string text = Mounts::ReadSystemText(path);
        if (!letGo || std::string(path) != "/proc/self/mountinfo")
            return text;
        std::string listed;
        for (size_t at = 0; at < text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            if (text.compare(at, std::to_string(mount).size() + 1, std::to_string(mount) + " ") != 0)
                listed += text.substr(at, end - at) + "\n";
            at = end + 1;
        }
        return listed;
    });
    const uint64_t takes = copy.takes();
    EXPECT_EQ(copy.KeepHold(), Presence::Here);
    letGo = true;
    const QString away = tmp.path() + "/away";
    ASSERT_TRUE(QDir().rename(data, away));
    ASSERT_TRUE(QDir().mkdir(data));
    EXPECT_EQ(copy.KeepHold(), Presence::Gone);
    TestSupport::writeFileBytes(lockFile, "");
    EXPECT_EQ(copy.KeepHold(), Presence::Gone);
    EXPECT_TRUE(copy.Holds(held));
    EXPECT_EQ(copy.takes(), takes);
    EXPECT_EQ(FolderLock(FolderItem(data)).outcome(), Outcome::Taken) << "the folder at the path is not locked";
}

// The same as a drive does it: a tmpfs at the data folder's path, let go
// lazily under a running copy, leaves the empty mount point at the path: the
// copy holds nothing there. Mounted again with the diary's lock file, the
// lock is taken anew there. Root only: only root mounts a tmpfs.
TEST_F(FolderLockTest, ADriveLetGoLazilyIsGoneUntilItIsMountedAgain)
{
    if (::geteuid() != 0) {
        markNeedsRoot();
        GTEST_SKIP() << "only root can mount a tmpfs";
    }
    const QByteArray at = QFile::encodeName(data);
    const auto mountOne = [&] {
        return ::mount("kavora-test", at.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") == 0;
    };
    ASSERT_TRUE(mountOne()) << std::strerror(errno);
    auto unmount = qScopeGuard([&] { ::umount2(at.constData(), MNT_DETACH); });
    FolderLock copy{FolderItem(data)};
    ASSERT_EQ(copy.outcome(), Outcome::Taken);
    const uint64_t before = copy.takes();
    ASSERT_EQ(::umount2(at.constData(), MNT_DETACH), 0);
    EXPECT_EQ(copy.KeepHold(), Presence::Gone);
    EXPECT_EQ(entries(), QStringList()) << "nothing made at the mount point";
    EXPECT_EQ(copy.KeepHold(), Presence::Gone);
    ASSERT_TRUE(mountOne()) << std::strerror(errno);
    TestSupport::writeFileBytes(lockFile, "");
    EXPECT_EQ(copy.KeepHold(), Presence::Here);
    EXPECT_NE(copy.takes(), before);
    EXPECT_EQ(copy.outcome(), Outcome::Taken);
    EXPECT_EQ(FolderLock(FolderItem(data)).outcome(), Outcome::HeldElsewhere) << "held through the new mount";
}

// The lock file cannot be opened for writing: the folder is held on this
// computer only, and the lock keeps why (the system's reason) and whether the
// file was there at all, for the program to say. Without root's overrides of
// permissions, so that root is refused as a person is.
TEST_F(FolderLockTest, ItKeepsWhyTheFileCannotBeOpenedForWriting)
{
    struct Case {
        const char* name;
        std::function<void()> make;
        bool readOnlyFolder;
        int error;
        bool missing;
    };
    const Case cases[] = {
        {"a link in its place", [this] { QFile::link(tmp.path() + "/elsewhere", lockFile); }, false, ELOOP, false},
        {"a folder this person may not write", [] {}, true, EACCES, true},
        {"a file this person may not write (one another left)",
         [this] {
             TestSupport::writeFileBytes(lockFile, "");
             ::chmod(QFile::encodeName(lockFile).constData(), 0444);
         },
         true, EACCES, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(lockFile);
        c.make();
        std::optional<SaveBlocker> blocker;
        if (c.readOnlyFolder) {
            blocker.emplace(SaveBlock::ReadOnlyFolder, data + "/userList", nullptr, 0);
            const std::string why = blocker->apply();
            if (!why.empty())
                GTEST_SKIP() << saveBlockName(SaveBlock::ReadOnlyFolder) << ": " << why;
        }
        FolderLock lock{FolderItem(data)};
        EXPECT_EQ(lock.outcome(), Outcome::TakenOnThisComputer);
        EXPECT_EQ(lock.fileError(), c.error);
        EXPECT_EQ(lock.fileMissing(), c.missing);
    }
}

// How far the file's lock reaches, read from the mount table and the locks the
// kernel keeps itself, as this machine prints them: a FUSE drive that passes
// no locks on leaves the kernel's own lock on the file's device and inode; a
// drive that passes them leaves none there (its server's process holds one on
// another device); NFS and SMB say in their options that they lock here alone.
TEST(FolderLockMount, HowFarTheFilesLockReachesIsReadFromTheMountTableAndTheKernelsLocks)
{
    using Reach = FolderLock::Reach;
    struct Case {
        const char* name;
        dev_t device;
        std::string mounts, locks;
        Reach reach;
        std::string type, option;
    };
    const dev_t fuse = makedev(0, 0x2f), wide = makedev(259, 427);
    const std::string ours = "1: OFDLCK ADVISORY  WRITE -1 00:2f:1234 0 EOF\n";
    const std::string root = "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n";
    const auto mountOf = [](const std::string& number, const std::string& rest) {
        return "61 22 " + number + " / /home/ann/remote rw,nosuid,nodev,relatime shared:40 master:2 - " + rest + "\n";
    };
    const Case cases[] = {
        {"a FUSE drive that passes no locks (sshfs)", fuse,
         root + mountOf("0:47", "fuse.sshfs ann@server:/srv rw,user_id=1000,group_id=1000"),
         "2: FLOCK  ADVISORY  WRITE 77 fe:00:99 0 EOF\n" + ours, Reach::ThisMount, "fuse.sshfs", ""},
        {"the same, its lock among others", fuse, mountOf("0:47", "fuse.sshfs s:/ rw"),
         "1: POSIX  ADVISORY  WRITE 4321 00:2f:1233 0 EOF\n" + ours + "3: OFDLCK ADVISORY  READ  -1 00:2e:1234 0 EOF\n",
         Reach::ThisMount, "fuse.sshfs", ""},
        {"a FUSE drive on a block device", fuse, mountOf("0:47", "fuseblk /dev/sdb1 rw,user_id=0,group_id=0"), ours,
         Reach::ThisMount, "fuseblk", ""},
        {"a virtual machine's virtiofs share whose daemon takes no locks", fuse, mountOf("0:47", "virtiofs share rw"),
         ours, Reach::ThisMount, "virtiofs", ""},
        {"a FUSE drive whose device numbers are wide", wide, mountOf("259:427", "fuse.gocryptfs c rw"),
         "1: OFDLCK ADVISORY  WRITE -1 103:1ab:1234 0 EOF\n", Reach::ThisMount, "fuse.gocryptfs", ""},
        {"a FUSE drive that passes locks (its server holds one elsewhere)", fuse,
         mountOf("0:47", "fuse.mfs mfsmaster:9421 rw,user_id=0,group_id=0,allow_other"),
         "1: OFDLCK ADVISORY  WRITE -1 fe:00:1234 0 EOF\n1: OFDLCK ADVISORY  WRITE -1 00:2f:1235 0 EOF\n",
         Reach::Everywhere, "fuse.mfs", ""},
        {"a local disk, whose locks the kernel always keeps", fuse, mountOf("0:47", "ext4 /dev/sdb1 rw"), ours,
         Reach::Everywhere, "ext4", ""},
        {"NFS mounted nolock", fuse,
         mountOf("0:47", "nfs srv:/export rw,vers=3,hard,nolock,proto=tcp,sec=sys,local_lock=all,addr=10.0.0.2"), ours,
         Reach::ThisComputer, "nfs", "nolock"},
        {"NFS locking byte ranges here", fuse,
         mountOf("0:47", "nfs4 srv:/export rw,vers=4.2,hard,proto=tcp,local_lock=posix,addr=10.0.0.2"), "",
         Reach::ThisComputer, "nfs4", "local_lock=posix"},
        {"NFS locking everything here", fuse, mountOf("0:47", "nfs4 srv:/ rw,vers=4.2,local_lock=all"), "",
         Reach::ThisComputer, "nfs4", "local_lock=all"},
        {"NFS locking flock alone here", fuse, mountOf("0:47", "nfs4 srv:/ rw,vers=4.2,local_lock=flock"), "",
         Reach::Everywhere, "nfs4", ""},
        {"NFS locking on the server", fuse, mountOf("0:47", "nfs4 srv:/ rw,vers=4.2,local_lock=none,addr=1.2.3.4"), "",
         Reach::Everywhere, "nfs4", ""},
        {"SMB mounted nobrl", fuse,
         mountOf("0:47", "cifs //srv/share rw,vers=3.1.1,cache=strict,username=ann,uid=1000,nobrl,actimeo=1"), "",
         Reach::ThisComputer, "cifs", "nobrl"},
        {"SMB3 mounted nobrl", fuse, mountOf("0:47", "smb3 //srv/share rw,vers=3.1.1,nobrl"), "", Reach::ThisComputer,
         "smb3", "nobrl"},
        {"SMB locking on the server", fuse, mountOf("0:47", "cifs //srv/share rw,vers=3.1.1,nobrlx"), "",
         Reach::Everywhere, "cifs", ""},
        {"an option of that name on another filesystem", fuse, mountOf("0:47", "fuse.x nolock rw,nolock,nobrl"), "",
         Reach::Everywhere, "fuse.x", ""},
        {"a mount locking here alone that is not the file's", fuse,
         root + mountOf("0:46", "nfs srv:/ rw,nolock") + mountOf("0:47", "nfs4 srv:/ rw,local_lock=none"), "",
         Reach::Everywhere, "nfs4", ""},
        {"no mount table to read", fuse, "", ours, Reach::Everywhere, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> read;
        const FolderLock::Mount mount = FolderLock::MountOf(c.device, 1234, [&](const char* path) {
            read.emplace_back(path);
            return std::string(path) == "/proc/self/mountinfo" ? c.mounts
                   : std::string(path) == "/proc/locks"        ? c.locks
                                                               : std::string();
        });
        EXPECT_EQ(mount.reach, c.reach);
        EXPECT_EQ(mount.type, c.type);
        EXPECT_EQ(mount.option, c.option);
        // The list of locks is read twice, to be known whole (it is the same twice running).
        const auto times = [&](const char* path) { return std::count(read.begin(), read.end(), path); };
        EXPECT_EQ(times("/proc/locks"), c.type.starts_with("fuse") || c.type == "virtiofs" ? 2 : 0)
            << "the kernel's locks are read for FUSE alone";
        EXPECT_EQ(times("/proc/self/mountinfo"), 1);
        EXPECT_EQ(read.size(), static_cast<size_t>(times("/proc/locks") + times("/proc/self/mountinfo")));
    }
}

// The mount a file is on is the line of its mount id (fdinfo's "mnt_id"),
// where the file's device may be none of the table's (a btrfs subvolume, an
// overlay's lower file) and the kernel names its locks by the mount's device;
// without an id, or with one the table lacks, its device finds the line. The
// drive is named as a person knows it: a FUSE drive that gives no subtype
// (MooseFS's "fuse") by its source, decoded from the kernel's escapes.
TEST(FolderLockMount, TheFilesMountIsFoundByItsIdAndNamedByItsSourceWhereItHasNoSubtype)
{
    using Reach = FolderLock::Reach;
    EXPECT_EQ(Mounts::MountIdOf(7, [](const char* path) {
                  return std::string(path) == "/proc/self/fdinfo/7" ? "pos:\t0\nflags:\t0100002\nmnt_id:\t61\nino:\t12\n"
                                                                    : std::string();
              }),
              61);
    EXPECT_EQ(Mounts::MountIdOf(7, [](const char*) { return std::string("pos:\t0\n"); }), 0);
    struct Case {
        const char* name;
        int mountId;
        dev_t device;
        std::string mounts, locks;
        Reach reach;
        std::string type, drive;
    };
    const std::string root = "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n";
    const std::string sshfs = "61 22 0:47 / /home/ann/remote rw shared:40 - fuse.sshfs ann@srv:/ rw,user_id=0\n";
    const std::string kept = "1: OFDLCK ADVISORY  WRITE -1 00:2f:1234 0 EOF\n";
    const Case cases[] = {
        {"found by its id, its device none of the table's", 61, makedev(0, 99), root + sshfs, kept, Reach::ThisMount,
         "fuse.sshfs", "fuse.sshfs"},
        {"found by its id, another line of its device first", 61, makedev(0, 47),
         "60 22 0:47 / /mnt/bound rw - nfs4 srv:/ rw,local_lock=all\n" + sshfs, kept, Reach::ThisMount, "fuse.sshfs",
         "fuse.sshfs"},
        {"an id the table lacks: found by its device", 99, makedev(0, 47), root + sshfs, kept, Reach::ThisMount,
         "fuse.sshfs", "fuse.sshfs"},
        {"MooseFS mounted as a FUSE drive of no subtype", 0, makedev(0, 47),
         root + "61 22 0:47 / /mnt/mfs rw - fuse mfs\\043mfsmaster:9421 rw,user_id=0,group_id=0,allow_other\n", kept,
         Reach::ThisMount, "fuse", "mfs#mfsmaster:9421"},
        {"MooseFS at an address, on a mount point with a space, as the kernel writes them", 0, makedev(0, 47),
         root + "61 22 0:47 / /mnt/moose\\040drive rw,relatime shared:41 - fuse mfs\\043203.0.113.10:9421 "
                "rw,user_id=0,group_id=0,allow_other\n",
         kept, Reach::ThisMount, "fuse", "mfs#203.0.113.10:9421"},
        {"a source holding a tab, a newline and a backslash", 0, makedev(0, 47),
         root + "61 22 0:47 / /mnt/x rw - fuse a\\011b\\012c\\134d rw\n", "", Reach::Everywhere, "fuse",
         "a\tb\nc\\d"},
        {"an option holding an escaped comma is one option", 0, makedev(0, 47),
         "61 22 0:47 / /mnt rw - nfs srv:/x rw,context=a\\054nolock\n", "", Reach::Everywhere, "nfs", "nfs"},
        {"a block device's FUSE drive of no subtype", 0, makedev(0, 47),
         "61 22 0:47 / /media/usb rw - fuseblk /dev/sdb1 rw,user_id=0\n", "", Reach::Everywhere, "fuseblk",
         "/dev/sdb1"},
        {"NFS, named by its type", 0, makedev(0, 47), "61 22 0:47 / /mnt rw - nfs srv:/x rw,nolock\n", "",
         Reach::ThisComputer, "nfs", "nfs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderLock::Mount mount = FolderLock::MountOf(
            c.device, 1234,
            [&](const char* path) {
                return std::string(path) == "/proc/self/mountinfo" ? c.mounts
                       : std::string(path) == "/proc/locks"        ? c.locks
                                                                   : std::string();
            },
            c.mountId);
        EXPECT_EQ(mount.reach, c.reach);
        EXPECT_EQ(mount.type, c.type);
        EXPECT_EQ(mount.drive, c.drive);
    }
}

// A FUSE drive that passes locks on is never told of an open file's lock when
// the file is closed: the lock lets go of the file's lock itself, while the
// file is still open, when it ends; a lock it never had it does not release.
TEST_F(FolderLockTest, ItsEndReleasesTheFilesLockWhileTheFileIsStillOpen)
{
    using LockReleaseRecord::recorded;
    const std::vector<std::string>& releases = LockReleaseRecord::seen();
    LockReleaseRecord::start(lockFile);
    FolderLock::SetLockers(nullptr, nullptr, nullptr, recorded);
    {
        FolderLock lock{FolderItem(data)};
        ASSERT_EQ(lock.outcome(), Outcome::Taken);
        EXPECT_TRUE(releases.empty()) << "held while it lives";
    }
    EXPECT_EQ(releases, std::vector<std::string>{"open, held, then free"});
    LockReleaseRecord::start(lockFile);
    FolderLock::SetLockers(nullptr, noLocksHere, nullptr, recorded);
    { EXPECT_EQ(FolderLock(FolderItem(data)).outcome(), Outcome::TakenOnThisComputer); }
    FolderLock::SetLockers(nullptr, nullptr, nullptr, recorded);
    {
        FolderLock first{FolderItem(data)};
        EXPECT_EQ(FolderLock(FolderItem(data)).outcome(), Outcome::HeldElsewhere);
        EXPECT_TRUE(releases.empty()) << "a lock that was not had is not released";
    }
}

namespace {
// People of this computer, none of the test's own groups.
struct Person {
    const char* name;
    uid_t uid;
    gid_t group;
    std::vector<gid_t> groups;   // besides their own
};
constexpr gid_t sharedGroup = 4200, aclGroup = 4300;
const Person ann{"Ann", 4001, 4101, {sharedGroup, aclGroup}}, carl{"Carl", 4002, 4102, {sharedGroup}},
    dora{"Dora", 4003, 4103, {}}, eve{"Eve", 4004, 4104, {}}, bea{"Bea", 4005, 4105, {aclGroup}};

// Runs `what` as `person` (umask 022) in the folder `at`, reached before the
// person is, so that the folders above it need not be open to them.
char asPerson(const Person& person, const QString& at, const std::function<char()>& what)
{
    Pipe go;
    Contender process(
        [&] {
            const std::vector<gid_t> groups = person.groups;
            if (::chdir(QFile::encodeName(at).constData()) != 0 ||
                ::setgroups(groups.size(), groups.data()) != 0 || ::setgid(person.group) != 0 ||
                ::setuid(person.uid) != 0)
                return 'e';
            ::umask(022);
            return what();
        },
        go);
    return ::write(go.write, "g", 1) == 1 ? process.answer() : 0;
}
}

// A data folder shared through a group, or through an ACL, by people whose
// own groups differ: whoever of them makes the lock file, each other one who
// may write the folder can lock it, so that their copies keep out a copy on
// another computer too. The file is the folder's group's, and nobody else may
// open it (to lock it for reading), where its maker may give it that group (a
// member of it); where the maker may not, the file is the maker's alone, and
// the others' copies hold the folder's lock alone (on this computer only). A
// folder given to the group after its file was made: the file's owner's next
// start gives the file the group. A
// folder shared through an ACL with a group other than its own: the file gets
// an ACL of its own that lets that group write it, and one outside it, who
// may only read the folder, may not.
TEST_F(FolderLockTest, EveryoneWhoMayWriteAFolderSharedThroughAGroupCanLockItsFile)
{
    if (::geteuid() != 0) {
        markNeedsRoot();
        GTEST_SKIP() << "only root can start copies as other people";
    }
    struct Case {
        const char* name;
        uid_t folderOwner;
        gid_t folderGroup;
        mode_t folderMode;
        bool acl, fileBefore;   // acl: shared with aclGroup; fileBefore: Ann's own, 0664 of her group
        const Person &maker, &other;
        gid_t fileGroup;
        mode_t fileMode;
        Outcome otherGets = Outcome::Taken;
    };
    const Case cases[] = {
        {"a group folder without setgid", 0, sharedGroup, 0775, false, false, ann, carl, sharedGroup, 0660},
        {"a group folder with setgid", 0, sharedGroup, 02775, false, false, ann, carl, sharedGroup, 0660},
        {"a group folder given to the group after the file was made", 0, sharedGroup, 0775, false, true, ann, carl,
         sharedGroup, 0660},
        {"a group folder whose owner is not of its group", eve.uid, sharedGroup, 0775, false, false, eve, carl,
         eve.group, 0600, Outcome::TakenOnThisComputer},
        {"a folder shared through an ACL", 0, sharedGroup, 0755, true, false, ann, bea, ann.group, 0660},
    };
    const QByteArray folder = QFile::encodeName(data), file = QFile::encodeName(lockFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(lockFile);
        ::removexattr(folder.constData(), "system.posix_acl_access");
        ASSERT_EQ(::chown(folder.constData(), c.folderOwner, c.folderGroup), 0);
        ASSERT_EQ(::chmod(folder.constData(), c.folderMode), 0);
        if (c.acl) {
            const std::string why = TestSupport::shareThroughAcl(data, aclGroup);
            if (!why.empty())
                GTEST_SKIP() << why;
        }
        if (c.fileBefore) {
            TestSupport::writeFileBytes(lockFile, "");
            ASSERT_EQ(::chown(file.constData(), ann.uid, ann.group), 0);
            ASSERT_EQ(::chmod(file.constData(), 0664), 0);
        }
        const auto start = [] { return said(FolderLock(FolderItem(".")).outcome()); };
        ASSERT_EQ(asPerson(c.maker, data, start), said(Outcome::Taken)) << c.maker.name << " makes it";
        struct stat st {};
        ASSERT_EQ(::stat(file.constData(), &st), 0);
        EXPECT_EQ(st.st_gid, c.fileGroup);
        EXPECT_EQ(st.st_mode & 07777, c.fileMode);
        EXPECT_EQ(asPerson(c.other, data, start), said(c.otherGets)) << c.other.name << "'s copy";
        const char outsider = asPerson(dora, data, [] {
            if (::open(FolderLock::kLockFileName, O_RDWR | O_CLOEXEC) >= 0)
                return 'w';
            const int fd = ::open(FolderLock::kLockFileName, O_RDONLY | O_CLOEXEC);
            return fd >= 0 ? 'r' : errno == EACCES ? 'n' : 'e';
        });
        EXPECT_EQ(outsider, (c.fileMode & S_IWOTH) ? 'w' : 'n') << "whether one outside the group may open it";
    }
}

// Eve's group folder, whose group she is not of, without the setgid bit: the
// lock file she makes cannot be given the folder's group and stays hers
// alone, and her copy says that it holds the folder on this computer only.
// Carl, of the group, cannot open it: his copy, started after hers, is kept
// out by her folder's lock; started first, it holds the folder's lock alone,
// and hers then cannot tell whether a copy of his runs, and says so.
TEST_F(FolderLockTest, ALockFileItsMakerCannotGiveTheFoldersGroupKeepsTheOthersOutOnThisComputerOnly)
{
    if (::geteuid() != 0) {
        markNeedsRoot();
        GTEST_SKIP() << "only root can start copies as other people";
    }
    const QByteArray folder = QFile::encodeName(data), file = QFile::encodeName(lockFile);
    ASSERT_EQ(::chown(folder.constData(), eve.uid, sharedGroup), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0775), 0);
    // A copy of `person`, held until the test lets it go: 'g' where it holds
    // the file's lock and says it holds the folder on this computer only for
    // the group it could not give; 'u' where it is kept out for that; else
    // its outcome.
    const auto start = [this](const Person& person) {
        return [this, &person]() -> char {
            if (::chdir(QFile::encodeName(data).constData()) != 0 ||
                ::setgroups(person.groups.size(), person.groups.data()) != 0 || ::setgid(person.group) != 0 ||
                ::setuid(person.uid) != 0)
                return 'e';
            ::umask(022);
            const FolderLock* lock = new FolderLock(FolderItem("."));
            const std::string notGiven = "cannot be given the data folder's group (Operation not permitted)";
            const std::vector<std::string> misses = lock->WhatItMisses(".");
            if (lock->outcome() == Outcome::Taken && misses.size() == 1 && misses[0].find(notGiven) != std::string::npos)
                return 'g';
            if (lock->outcome() == Outcome::HeldElsewhere && lock->WhyKeptOut(".").find(notGiven) != std::string::npos)
                return 'u';
            return said(lock->outcome());
        };
    };
    {
        Pipe go, goToo;
        Contender eves(start(eve), go);
        ASSERT_EQ(::write(go.write, "g", 1), 1);
        EXPECT_EQ(eves.answer(), 'g');
        struct stat st {};
        ASSERT_EQ(::stat(file.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "hers alone";
        Contender carls(start(carl), goToo);
        ASSERT_EQ(::write(goToo.write, "g", 1), 1);
        EXPECT_EQ(carls.answer(), said(Outcome::HeldElsewhere));
    }
    Pipe go, goToo;
    Contender carls(start(carl), go);
    ASSERT_EQ(::write(go.write, "g", 1), 1);
    EXPECT_EQ(carls.answer(), said(Outcome::TakenOnThisComputer));
    Contender eves(start(eve), goToo);
    ASSERT_EQ(::write(goToo.write, "g", 1), 1);
    EXPECT_EQ(eves.answer(), 'u');
}

namespace {
using TestSupport::FuseMount;

// The data folder shown by the tests' own FUSE drives, each mounted on a
// folder of its own as two computers (or two mounts of one) would mount it.
class FuseFolderLockTest : public FolderLockTest {
protected:
    std::vector<std::unique_ptr<FuseMount>> mounts;

    // The mount points of the drives asked for, in order; empty, with why,
    // where one cannot be mounted here.
    QStringList mount(std::initializer_list<FuseMount::Locks> drives, std::string& why)
    {
        QStringList points;
        for (const FuseMount::Locks locks : drives) {
            const QString point = tmp.path() + "/mount" + QString::number(points.size() + 1);
            QDir().mkdir(point);
            mounts.push_back(std::make_unique<FuseMount>(data, point, locks));
            why = mounts.back()->whyNot();
            if (!why.empty())
                return {};
            points << point;
        }
        return points;
    }

    void TearDown() override
    {
        mounts.clear();
        FolderLockTest::TearDown();
    }
};

#define MOUNT_OR_SKIP(points, ...)                                      \
    std::string why;                                                    \
    const QStringList points = mount({__VA_ARGS__}, why);               \
    if (points.isEmpty()) {                                             \
        FuseMount::excuseSkipWhereItCannotBe();                         \
        GTEST_SKIP() << why;                                            \
    }
}

// A FUSE drive that passes no locks on (as sshfs): the kernel keeps the file's
// lock for that mount, so a copy through another mount of the same folder
// runs as well; the lock knows, and says through which mount it holds. A
// drive that passes locks keeps the copies of two mounts apart, and the lock
// says nothing of its mount.
TEST_F(FuseFolderLockTest, OnADriveThatPassesNoLocksTheLockKnowsItHoldsThroughItsMountOnly)
{
    using Locks = FuseMount::Locks;
    MOUNT_OR_SKIP(points, Locks::KeptOnTheMount, Locks::KeptOnTheMount, Locks::Passed, Locks::Passed);
    {
        FolderLock one{FolderItem(points[0])}, other{FolderItem(points[1])};
        for (const FolderLock* lock : {&one, &other}) {
            EXPECT_EQ(lock->outcome(), Outcome::Taken);
            EXPECT_EQ(lock->mount().reach, FolderLock::Reach::ThisMount);
            EXPECT_EQ(lock->mount().type, "fuse.kavora");
        }
    }
    FolderLock one{FolderItem(points[2])};
    ASSERT_EQ(one.outcome(), Outcome::Taken);
    EXPECT_EQ(one.mount().reach, FolderLock::Reach::Everywhere);
    EXPECT_EQ(one.mount().type, "fuse.kavora");
    EXPECT_EQ(FolderLock(FolderItem(points[3])).outcome(), Outcome::HeldElsewhere);
}

// A drive that passes locks on and drops one only when its owner asks (closing
// the file never tells it of this lock): a copy that ends cleanly frees the
// folder for a copy through another mount.
TEST_F(FuseFolderLockTest, ACleanEndFreesTheFolderOnADriveThatDropsLocksOnlyWhenTheirOwnerAsks)
{
    using Locks = FuseMount::Locks;
    MOUNT_OR_SKIP(points, Locks::Passed, Locks::Passed);
    {
        FolderLock one{FolderItem(points[0])};
        ASSERT_EQ(one.outcome(), Outcome::Taken);
        EXPECT_EQ(FolderLock(FolderItem(points[1])).outcome(), Outcome::HeldElsewhere);
    }
    EXPECT_EQ(FolderLock(FolderItem(points[1])).outcome(), Outcome::Taken);
}

// A drive that refuses every byte-range lock with EACCES: a copy alone over
// the folder holds the folder's lock, which the kernel keeps for this mount,
// and knows why the file's lock was refused; it is not told that another copy
// runs.
TEST_F(FuseFolderLockTest, ADriveThatRefusesEveryLockIsNoOtherCopy)
{
    MOUNT_OR_SKIP(points, FuseMount::Locks::Refused);
    FolderLock lock{FolderItem(points[0])};
    EXPECT_EQ(lock.outcome(), Outcome::TakenOnThisComputer);
    EXPECT_EQ(lock.lockError(), EACCES);
    EXPECT_EQ(lock.mount().reach, FolderLock::Reach::ThisMount);
    EXPECT_EQ(lock.mount().type, "fuse.kavora");
    EXPECT_EQ(FolderLock(FolderItem(data)).outcome(), Outcome::Taken) << "not through the drive: not kept out";
}

// A drive gone under a running copy (its server out of reach) and back: the
// copy holds nothing while it is gone, and takes the lock anew once it is
// back, as a new take, for another copy may have written meanwhile.
TEST_F(FuseFolderLockTest, ALockTakenAgainOnceTheDriveIsBackIsANewTake)
{
    MOUNT_OR_SKIP(points, FuseMount::Locks::Passed);
    FolderLock copy{FolderItem(points[0])};
    ASSERT_EQ(copy.outcome(), Outcome::Taken);
    const uint64_t before = copy.takes();
    ASSERT_TRUE(mounts[0]->setReachable(false));
    EXPECT_EQ(copy.KeepHold(), Presence::Gone);
    EXPECT_EQ(copy.takes(), before);
    ASSERT_TRUE(mounts[0]->setReachable(true));
    EXPECT_EQ(copy.KeepHold(), Presence::Here);
    EXPECT_EQ(copy.outcome(), Outcome::Taken);
    EXPECT_NE(copy.takes(), before);
    EXPECT_EQ(FolderLock(FolderItem(points[0])).outcome(), Outcome::HeldElsewhere);
}

// A drive that keeps the modes its server gives (Samba through smbnetfs)
// refuses the lock file's mode change, or answers it as made and changes
// nothing. Where the file stays open to those who may only read the data
// folder, the rights given say so and the start says it once, with the
// system's reason or what the drive did; where the change would have let the
// folder's writers open it, they are shut out, and the copy says that it
// holds the folder on this computer only.
TEST_F(FuseFolderLockTest, ALockFileModeTheDriveKeepsIsSaid)
{
    MOUNT_OR_SKIP(points, FuseMount::Locks::Passed);
    const QString shown = points[0] + "/" + FolderLock::kLockFileName;
    const std::string path = points[0].toStdString(), file = shown.toStdString();
    const struct {
        const char* fault;
        int why;
        std::string said;
    } drives[] = {
        {"chmod-refused", EPERM, "Operation not permitted"},
        {"chmod-ignored", SharedRights::kModeKept, "its drive answered the change as made and kept the mode it had"},
    };
    for (const auto& drive : drives) {
        SCOPED_TRACE(drive.fault);
        ASSERT_TRUE(mounts[0]->setFaults(drive.fault));
        const std::string open = "the lock file \"" + file +
                                 "\" of the data folder can be opened by those who may only read the folder, because "
                                 "its mode cannot be changed (" + drive.said + "): one of them could hold it for "
                                 "reading, which keeps a copy of Kavora started meanwhile from locking it for itself.";
        const std::string shut = "the data folder \"" + path + "\" can be locked on this computer only, because its "
                                 "lock file \"" + file + "\" cannot be given the mode that lets the data folder's "
                                 "writers open it (" + drive.said + "), so that the others who may write the folder "
                                 "cannot lock it; make sure that no copy of Kavora on another computer uses it at the "
                                 "same time.";
        using Part = SharedRights::Shortfall::Part;
        struct Case {
            const char* name;
            mode_t folder, file;
            SharedRights::Shortfall shortfall;
            std::vector<std::string> misses;
        };
        const int why = drive.why;
        const Case cases[] = {
            {"open to all, in a folder its owner alone writes", 0755, 0644, {Part::None, 0, why}, {open}},
            {"its owner's alone, in a folder its group writes", 0775, 0600, {Part::Mode, why, 0}, {shut}},
            {"open to others but not its group, there", 0775, 0604, {Part::Mode, why, why}, {shut, open}},
            {"as the rule gives it", 0755, 0600, {}, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QFile::remove(lockFile);
            TestSupport::writeFileBytes(lockFile, "");
            ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), c.file), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), c.folder), 0);
            const int folder = ::open(QFile::encodeName(points[0]).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const int fd = ::open(QFile::encodeName(shown).constData(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(folder, 0);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(SharedRights::Give(folder, fd, SharedRights::Kind::LockFile), c.shortfall);
            ::close(fd);
            ::close(folder);
            FolderLock lock{FolderItem(points[0])};
            ASSERT_EQ(lock.outcome(), Outcome::Taken);
            EXPECT_EQ(lock.WhatItMisses(path), c.misses);
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(lockFile).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, c.file) << "the drive kept its mode";
        }
    }
}

// A drive mounted over another at the same place: the lock's reach is read for
// the mount its file is on, the one on top, and again once that one is gone.
// Root only: only root mounts a tmpfs.
TEST_F(FuseFolderLockTest, TheLocksReachIsReadForTheMountOnTop)
{
    if (::geteuid() != 0) {
        markNeedsRoot();
        GTEST_SKIP() << "only root can mount a tmpfs over a drive";
    }
    MOUNT_OR_SKIP(points, FuseMount::Locks::KeptOnTheMount);
    const QByteArray at = QFile::encodeName(points[0]);
    ASSERT_EQ(::mount("kavora-test", at.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755"), 0)
        << std::strerror(errno);
    auto unmount = qScopeGuard([&] { ::umount2(at.constData(), MNT_DETACH); });
    {
        FolderLock over{FolderItem(points[0])};
        ASSERT_EQ(over.outcome(), Outcome::Taken);
        EXPECT_EQ(over.mount().reach, FolderLock::Reach::Everywhere);
        EXPECT_EQ(over.mount().type, "tmpfs");
    }
    ASSERT_EQ(::umount2(at.constData(), 0), 0);
    unmount.dismiss();
    FolderLock under{FolderItem(points[0])};
    ASSERT_EQ(under.outcome(), Outcome::Taken);
    EXPECT_EQ(under.mount().reach, FolderLock::Reach::ThisMount);
    EXPECT_EQ(under.mount().type, "fuse.kavora");
    EXPECT_EQ(under.mount().drive, "fuse.kavora");
}

namespace {
// A child that mounts the tests' drive at `point` and waits to be killed,
// standing for this test program or for another one running beside it. The
// drive's pid; 0 where it could not be mounted.
pid_t mountInChild(const QString& data, const QString& point, bool anotherProgram,
                   std::optional<TestSupport::ChildGuard>& child)
{
    Pipe ready;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ready.closeRead();
        if (anotherProgram)
            FuseMount::standForAnotherTestProgram();
        FuseMount drive(data, point, FuseMount::Locks::KeptOnTheMount);
        const pid_t said = drive.whyNot().empty() ? drive.pid() : 0;
        if (::write(ready.write, &said, sizeof said) != sizeof said)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    if (pid < 0)
        return 0;
    child.emplace(pid);
    ready.closeWrite();
    pid_t drive = 0;
    return ::read(ready.read, &drive, sizeof drive) == static_cast<ssize_t>(sizeof drive) ? drive : 0;
}

// Whether anything, of any test program, is mounted at `point`.
bool anythingMountedAt(const QString& point)
{
    return Mounts::ReadSystemText("/proc/self/mountinfo").find(" " + QFile::encodeName(point).toStdString() + " ") !=
           std::string::npos;
}

// Waits until the drive at `point` answers nothing, as one whose process is gone.
bool deadWithin10s(const QString& point)
{
    const QByteArray at = QFile::encodeName(point);
    for (int wait = 0; wait < 200; ++wait) {
        struct stat st {};
        if (::stat(at.constData(), &st) != 0 && errno == ENOTCONN)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}
}

// A test killed (SIGKILL) never reaches the drive's unmount: the drive ends,
// and unmounts itself, as the process that mounted it ends. Where the drive
// was killed too, its mount answers nothing; the next drive mounted lets it go.
TEST_F(FuseFolderLockTest, AKilledTestLeavesNoDriveMounted)
{
    if (!FuseMount::shouldMountHere()) {
        FuseMount::excuseSkipWhereItCannotBe();
        GTEST_SKIP() << "no FUSE drive can be mounted here";
    }
    for (const bool driveKilledToo : {false, true}) {
        SCOPED_TRACE(driveKilledToo ? "the drive killed too" : "the test alone killed");
        const QString point = tmp.path() + (driveKilledToo ? "/killed2" : "/killed1");
        ASSERT_TRUE(QDir().mkdir(point));
        std::optional<TestSupport::ChildGuard> child;
        const pid_t drive = mountInChild(data, point, false, child);
        ASSERT_GT(drive, 0) << "the drive was mounted";
        ASSERT_TRUE(FuseMount::mountedAt(point));
        if (driveKilledToo)
            ::kill(drive, SIGKILL);
        child->kill();
        if (driveKilledToo) {
            for (int wait = 0; wait < 200 && ::kill(drive, 0) == 0; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_TRUE(FuseMount::mountedAt(point)) << "nothing could unmount it";
            const QString next = tmp.path() + "/next";
            QDir().mkdir(next);
            FuseMount another(data, next, FuseMount::Locks::KeptOnTheMount);
            ASSERT_EQ(another.whyNot(), "");
        }
        for (int wait = 0; wait < 200 && FuseMount::mountedAt(point); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(FuseMount::mountedAt(point)) << "the drive's mount went";
        if (FuseMount::mountedAt(point))
            ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
    }
}

// Test programs run side by side (ctest -j), each mounting drives: a dead
// drive of another program that still runs is that program's to look at (as
// the test above looks at its own), so a drive mounted here leaves it; once
// that program has ended, the next drive mounted lets it go.
TEST_F(FuseFolderLockTest, ADeadDriveOfAnotherTestProgramIsLetGoOnlyOnceThatProgramHasEnded)
{
    const QString point = tmp.path() + "/theirs";
    ASSERT_TRUE(QDir().mkdir(point));
    std::optional<TestSupport::ChildGuard> other;
    const pid_t drive = mountInChild(data, point, true, other);
    if (drive <= 0) {
        FuseMount::excuseSkipWhereItCannotBe();
        GTEST_SKIP() << "the tests' FUSE drive could not be mounted here";
    }
    EXPECT_TRUE(anythingMountedAt(point));
    EXPECT_FALSE(FuseMount::mountedAt(point)) << "not this program's drive";
    ::kill(drive, SIGKILL);
    ASSERT_TRUE(deadWithin10s(point));
    int next = 0;
    const auto mountAnother = [&] {
        const QString at = tmp.path() + "/next" + QString::number(++next);
        QDir().mkdir(at);
        FuseMount another(data, at, FuseMount::Locks::KeptOnTheMount);
        EXPECT_EQ(another.whyNot(), "");
    };
    mountAnother();
    EXPECT_TRUE(anythingMountedAt(point)) << "another running program's dead drive was let go";
    other->kill();
    mountAnother();
    EXPECT_FALSE(anythingMountedAt(point)) << "a dead drive of a program that ended was kept";
}
