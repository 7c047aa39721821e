// A drive that goes away under a running copy: the data folder's path then
// leads to the folder under the mount, to nothing, or to a folder without the
// lock file. No read takes that for a diary without files and no save goes
// there: each is refused, one message naming the folder for each action, and
// the store goes on once the folder is back (its lock taken again there).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include "fuse_mount.h"
#include "platform/core/folderlock.h"
#include "store/userswitch.h"
#include "store_fixture.h"

namespace {
using TestSupport::FuseMount;

class GoneDriveTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        Globals::gCurrentDate.setYMD(2010, 3, 15);
    }
    void TearDown() override
    {
        lock.reset();
        StoreTest::TearDown();
    }

    QString data() const { return tmp.root() + "/kavora Data"; }
    std::string gone() const
    {
        return "The data folder \"" + data().toStdString() +
               "\" is no longer reachable: its drive may have gone away. Nothing was read or saved.\r"
               "Kavora goes on once the drive is back.";
    }
    void takeLock()
    {
        lock = std::make_unique<FolderLock>(FolderItem(data()));
        ASSERT_EQ(lock->outcome(), FolderLock::Outcome::Taken);
        ASSERT_EQ(FolderLock::Held(), lock.get());
    }

    // A day of March with one food, saved.
    void saveAMonth()
    {
        store->addFoodLogItem(food("Porridge"), "morning", 15, 3);
        ASSERT_TRUE(store->saveFoodLogMonth(3));
    }

    // The person's next action: the event loop has turned since the last.
    void nextAction()
    {
        QCoreApplication::processEvents();
        rec->messages.clear();
    }

    // Every read and save the store makes, in one action: each refused, the
    // folder said once, nothing made at the path, and March in memory as it was.
    void expectEveryReadAndSaveRefused(const std::string& said)
    {
        SCOPED_TRACE("refused");
        nextAction();
        const QStringList before = QDir(data()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_FALSE(store->readFoodLogMonth(3));
        EXPECT_FALSE(store->readWtLogMonth(3));
        EXPECT_FALSE(store->readDB("base"));
        EXPECT_FALSE(store->readCategories());
        EXPECT_FALSE(store->saveFoodLogMonth(3));
        EXPECT_FALSE(store->saveDB("favorites"));
        EXPECT_EQ(rec->messages, std::vector<std::string>{said});
        ASSERT_TRUE(store->foodLog[3] && store->foodLog[3]->theDay[15]);
        EXPECT_EQ(store->foodLog[3]->theDay[15]->meal(0).count, 1) << "March is not read as empty";
        // A user switch in another action: refused with the same words.
        nextAction();
        UserSwitch::Refusal refusal;
        EXPECT_FALSE(UserSwitch::mayOpen("Ann", &refusal, UserSwitch::Folders::AsTheyAre));
        EXPECT_EQ(refusal.message, said);
        EXPECT_FALSE(UserSwitch::loadUser("Bob", &refusal));
        EXPECT_EQ(refusal.message, said);
        EXPECT_TRUE(rec->messages.empty());
        EXPECT_EQ(QDir(data()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before)
            << "nothing made where the data folder was";
        nextAction();
    }

    // Back: the month is read as saved, and saved again, without a word.
    void expectItGoesOn()
    {
        SCOPED_TRACE("back");
        nextAction();
        store->foodLog[3] = nullptr;
        EXPECT_TRUE(store->readFoodLogMonth(3));
        ASSERT_TRUE(store->foodLog[3]);
        EXPECT_EQ(store->foodLog[3]->theDay[15]->meal(0).count, 1);
        EXPECT_TRUE(store->saveFoodLogMonth(3));
        EXPECT_TRUE(rec->messages.empty()) << rec->messages.front();
    }

    std::unique_ptr<FolderLock> lock;
};
}

// Moved away, an empty folder in its place (as a drive's mount point is once
// the drive is gone), then back; the lock file removed, then made again (the
// lock is taken on it again); and made again by another copy, which then
// holds it: this copy reads and saves nothing there from then on.
TEST_F(GoneDriveTest, AFolderThatIsNoLongerTheOneLockedIsNeverReadOrSaved)
{
    takeLock();
    saveAMonth();
    const QString away = tmp.root() + "/away";
    ASSERT_TRUE(QDir().rename(data(), away));
    ASSERT_TRUE(QDir().mkdir(data()));
    expectEveryReadAndSaveRefused(gone());
    ASSERT_TRUE(QDir().rmdir(data()));
    expectEveryReadAndSaveRefused(gone());   // the path leads to nothing
    ASSERT_TRUE(QDir().rename(away, data()));
    expectItGoesOn();

    const QString lockFile = data() + "/" + FolderLock::kLockFileName;
    ASSERT_TRUE(QFile::remove(lockFile));
    expectEveryReadAndSaveRefused(gone());
    QFile made(lockFile);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    expectItGoesOn();
    EXPECT_EQ(FolderLock(FolderItem(data())).outcome(), FolderLock::Outcome::HeldElsewhere)
        << "the lock is held again, on the new file";

    ASSERT_TRUE(QFile::remove(lockFile));
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        const FolderLock copy{FolderItem(data())};
        const char outcome = copy.outcome() == FolderLock::Outcome::Taken ? 'y' : 'n';
        if (::write(said[1], &outcome, 1) != 1)
            ::_exit(2);
        ::pause();
        ::_exit(0);
    }
    char outcome = 0;
    ASSERT_EQ(::read(said[0], &outcome, 1), 1);
    ::close(said[0]);
    ::close(said[1]);
    EXPECT_EQ(outcome, 'y') << "another copy takes the folder this one lost";
    expectEveryReadAndSaveRefused("The data folder \"" + data().toStdString() +
                                  "\" came back, but another copy of Kavora has taken it since. Nothing was read or "
                                  "saved.\rQuit this copy; the other one goes on.");
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    expectItGoesOn();
}

// The data folder shown by the tests' FUSE drive: its server out of reach
// (every call answers EIO), then back; its drive's process killed (ENOTCONN),
// then unmounted, so that the path is the empty mount point, as sshfs leaves
// it when its server's sessions end; mounted again: the lock is taken again
// through the new mount, and the month read as it was saved.
TEST_F(GoneDriveTest, ADriveUnmountedUnderARunningStoreIsSaidUntilItIsBack)
{
    const QString server = tmp.root() + "/server";
    ASSERT_TRUE(QDir().rename(data(), server));
    ASSERT_TRUE(QDir().mkdir(data()));
    auto drive = std::make_unique<FuseMount>(server, data(), FuseMount::Locks::Passed);
    if (!drive->whyNot().empty()) {
        FuseMount::excuseSkipWhereItCannotBe();
        GTEST_SKIP() << drive->whyNot();
    }
    takeLock();
    saveAMonth();
    ASSERT_TRUE(drive->setReachable(false));
    expectEveryReadAndSaveRefused(gone());
    ASSERT_TRUE(drive->setReachable(true));
    expectItGoesOn();

    ASSERT_EQ(::kill(drive->pid(), SIGKILL), 0);
    expectEveryReadAndSaveRefused(gone());
    drive.reset();
    ASSERT_TRUE(QDir(data()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) << "unmounted";
    expectEveryReadAndSaveRefused(gone());
    EXPECT_TRUE(QDir(data()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    drive = std::make_unique<FuseMount>(server, data(), FuseMount::Locks::Passed);
    ASSERT_EQ(drive->whyNot(), "");
    expectItGoesOn();
    EXPECT_EQ(FolderLock(FolderItem(data())).outcome(), FolderLock::Outcome::HeldElsewhere)
        << "the lock is held again, through the new mount";
    lock.reset();
}
