// The lock that keeps a second copy of the program off a data folder: two
// processes started at the same instant never both hold it, a folder that
// cannot be written is locked all the same, and a holder that was killed
// leaves nothing behind that blocks the next.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <optional>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/folderlock.h"
#include "child_guard.h"
#include "save_blockers.h"

namespace {

// Where a copy of the program takes the lock: on the folder that the path
// leads to, a link in its place followed.
FolderItem followed(const QString& path)
{
    std::string problem;
    const FolderItemPtr folder = FolderItem(path).UsableFolder(problem);
    return folder ? *folder : FolderItem(path);
}

// A process that takes the lock when told to go, reports what it got, and holds
// it until it is told to end (or is killed).
class Contender {
public:
    Contender(const QString& folder, int goPipe)
    {
        int result[2], end[2];
        if (::pipe(result) != 0 || ::pipe(end) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(result[0]);
            ::close(end[1]);
            char go;
            if (::read(goPipe, &go, 1) != 1)
                ::_exit(2);
            FolderLock lock{followed(folder)};
            const char outcome = static_cast<char>('0' + static_cast<int>(lock.outcome()));
            if (::write(result[1], &outcome, 1) != 1)
                ::_exit(3);
            char never;
            while (::read(end[0], &never, 1) > 0) {
            }
            ::_exit(0);
        }
        child_.emplace(pid_);
        ::close(result[1]);
        ::close(end[0]);
        result_ = result[0];
        end_ = end[1];
    }
    // Killed rather than waited for: a child never told to go would wait for ever.
    ~Contender()
    {
        ::close(end_);
        ::close(result_);
        child_.reset();
    }
    Contender(const Contender&) = delete;
    Contender& operator=(const Contender&) = delete;

    // What the process got; NotPossible as well when it could not say.
    FolderLock::Outcome outcome()
    {
        char c = 0;
        if (pid_ <= 0 || ::read(result_, &c, 1) != 1 || c < '0' || c > '2')
            return FolderLock::Outcome::NotPossible;
        return static_cast<FolderLock::Outcome>(c - '0');
    }
    void kill()
    {
        child_.reset();
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::optional<TestSupport::ChildGuard> child_;
    int result_ = -1, end_ = -1;
};

// Rounds of two processes let go at the same instant, each with its own path
// to the folder; the number of rounds in which one and both got the lock.
std::pair<int, int> race(const QString& folder, const QString& other, int rounds)
{
    int bothHeld = 0, oneHeld = 0;
    for (int round = 0; round < rounds; ++round) {
        int go[2];
        if (::pipe(go) != 0)
            break;
        {
            Contender a(folder, go[0]), b(other, go[0]);
            if (::write(go[1], "gg", 2) != 2)
                break;
            const FolderLock::Outcome first = a.outcome(), second = b.outcome();
            const int taken = (first == FolderLock::Outcome::Taken) + (second == FolderLock::Outcome::Taken);
            const int refused =
                (first == FolderLock::Outcome::HeldElsewhere) + (second == FolderLock::Outcome::HeldElsewhere);
            bothHeld += taken == 2;
            oneHeld += taken == 1 && refused == 1;
        }
        ::close(go[0]);
        ::close(go[1]);
    }
    return {oneHeld, bothHeld};
}

// Rounds of two threads let go at the same instant, each taking the lock as a
// copy of the program does (the kernel's lock belongs to the open folder, not
// the process); the same counts as race().
std::pair<int, int> threadRace(const QString& folder, const QString& other, int rounds)
{
    int bothHeld = 0, oneHeld = 0;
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
        const int taken = (locks[0]->outcome() == FolderLock::Outcome::Taken) +
                          (locks[1]->outcome() == FolderLock::Outcome::Taken);
        const int refused = (locks[0]->outcome() == FolderLock::Outcome::HeldElsewhere) +
                            (locks[1]->outcome() == FolderLock::Outcome::HeldElsewhere);
        bothHeld += taken == 2;
        oneHeld += taken == 1 && refused == 1;
    }
    return {oneHeld, bothHeld};
}

class FolderLockTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString data = tmp.path() + "/kavora Data";
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(data)); }

    void TearDown() override { FolderLock::SetFolderLocker(nullptr); }

    // Two processes, a few times (each round forks twice), then two takers in
    // one process many times: exactly one holds the lock each time. Each may
    // reach the folder by its own path.
    void expectOneHolderEachTime(const QString& path, const QString& other)
    {
        const auto [oneHeld, bothHeld] = race(path, other, 12);
        EXPECT_EQ(bothHeld, 0);
        EXPECT_EQ(oneHeld, 12);
        const auto [oneHeldHere, bothHeldHere] = threadRace(path, other, 500);
        EXPECT_EQ(bothHeldHere, 0);
        EXPECT_EQ(oneHeldHere, 500);
    }
};

}

TEST_F(FolderLockTest, TwoCopiesStartedTogetherNeverBothHoldIt)
{
    expectOneHolderEachTime(data, data);
    EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0)
        << "the lock leaves nothing in the folder";
}

// A data folder that no file can be made in (read-only; as root, immutable),
// while the users' folders in it can still be written.
TEST_F(FolderLockTest, AFolderThatCannotBeWrittenIsLockedAllTheSame)
{
    const SaveBlock block = ::geteuid() == 0 ? SaveBlock::ImmutableFolder : SaveBlock::ReadOnlyFolder;
    SaveBlocker blocker(block, data + "/userList", nullptr, 0);
    const std::string why = blocker.apply();
    if (!why.empty())
        GTEST_SKIP() << saveBlockName(block) << ": " << why;
    ASSERT_FALSE(QFile(data + "/probe").open(QIODevice::WriteOnly));
    expectOneHolderEachTime(data, data);
}

TEST_F(FolderLockTest, AHolderThatWasKilledNeverBlocksTheNext)
{
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    Contender holder(data, go[0]);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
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
    ::close(go[0]);
    ::close(go[1]);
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
    FolderLock lock(FolderItem(data), ".kavora.lock");
    EXPECT_TRUE(QFileInfo(data + "/.kavora.lock").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/keep"));
}

// A diary moved to another disk, a link left in its place: copies reach it
// through the link or straight, from one installation or from two whose links
// lead to it, and exactly one holds it each time.
TEST_F(FolderLockTest, CopiesThatReachTheFolderThroughLinksShareOneLock)
{
    QTemporaryDir otherInstall;
    const QString link = tmp.path() + "/linked Data", otherLink = otherInstall.path() + "/kavora Data";
    ASSERT_TRUE(QFile::link(data, link));
    ASSERT_TRUE(QFile::link(data, otherLink));
    {
        SCOPED_TRACE("both through one link");
        expectOneHolderEachTime(link, link);
    }
    {
        SCOPED_TRACE("one through the link, one straight");
        expectOneHolderEachTime(link, data);
    }
    {
        SCOPED_TRACE("two installations");
        expectOneHolderEachTime(link, otherLink);
    }
}

namespace {
// The folder's lock as an NFS mount answers it.
int refusedAs(int errorNumber)
{
    errno = errorNumber;
    return -1;
}
int refusedBadDescriptor(int, int) { return refusedAs(EBADF); }
int refusedNoLocks(int, int) { return refusedAs(ENOLCK); }
}

// Where the folder itself cannot be locked, a file in it is: two copies
// started together still never both run, and the file stays for the next.
TEST_F(FolderLockTest, WhereTheFolderCannotBeLockedAFileInItIs)
{
    for (const FolderLock::FolderLocker refused : {refusedBadDescriptor, refusedNoLocks}) {
        FolderLock::SetFolderLocker(refused);
        expectOneHolderEachTime(data, data);
        EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{FolderLock::kLockFileName});
        // Not the lock file the former way of locking left, which goes.
        FolderLock lock(FolderItem(data), ".kavora.lock");
        EXPECT_EQ(lock.outcome(), FolderLock::Outcome::Taken);
        EXPECT_TRUE(QFileInfo::exists(data + "/" + FolderLock::kLockFileName));
    }
    // A link in the lock file's place is neither followed nor locked.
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
    FolderLock::SetFolderLocker(refusedNoLocks);
    const SaveBlock block = ::geteuid() == 0 ? SaveBlock::ImmutableFolder : SaveBlock::ReadOnlyFolder;
    SaveBlocker blocker(block, data + "/userList", nullptr, 0);
    const std::string why = blocker.apply();
    if (!why.empty())
        GTEST_SKIP() << saveBlockName(block) << ": " << why;
    EXPECT_EQ(FolderLock(FolderItem(data)).outcome(), FolderLock::Outcome::NotPossible);
}
