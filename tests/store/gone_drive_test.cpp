// What becomes of the data folder under a running copy: a drive that goes
// away leaves its path to the folder under the mount, or to nothing; a folder
// moved, renamed or removed, or a lock file removed, is said as what it is.
// No read takes another folder for a diary without files and no save goes
// there: each is refused, one message naming the folder for each action, and
// the store goes on once the folder is back (its lock taken again there).
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include "child_guard.h"
#include "fuse_mount.h"
#include "platform/core/dialogs.h"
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

    // The person's next action, as the application begins one at a key or
    // button pressed.
    void nextAction()
    {
        PersonsAction::Begin();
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

namespace {
// A copy of Kavora on another computer: its folder lock is its own
// computer's, so only the file's lock keeps it out. 'y' once it holds the
// lock, which it keeps until it is killed.
pid_t startElsewhere(const QString& data, char& outcome)
{
    int said[2];
    if (::pipe(said) != 0)
        return -1;
    const pid_t other = ::fork();
    if (other == 0) {
        FolderLock::SetLockers([](int) { return 0; });
        const FolderLock copy{FolderItem(data)};
        const char taken = copy.outcome() == FolderLock::Outcome::Taken ? 'y' : 'n';
        if (::write(said[1], &taken, 1) != 1)
            ::_exit(2);
        ::pause();
        ::_exit(0);
    }
    outcome = 0;
    if (other < 0 || ::read(said[0], &outcome, 1) != 1)
        outcome = 0;
    ::close(said[0]);
    ::close(said[1]);
    return other;
}
}

// Moved away, an empty folder left in its place, then nothing there, then
// back; a folder above it renamed, then back: said as moved, with where it is
// now. The lock file removed (a cleaning tool): the lock is taken again on a
// new one, without a word. The lock file removed, and made and locked by a
// copy on another computer: this copy reads and saves nothing there until
// that copy ends. The folder removed.
TEST_F(GoneDriveTest, WhatBecameOfTheFolderIsSaidAndNothingIsReadOrSavedElsewhere)
{
    takeLock();
    saveAMonth();
    const std::string folder = data().toStdString();
    const auto moved = [&folder](const QString& to) {
        return "The data folder \"" + folder + "\" was moved or renamed while Kavora was running: it is now \"" +
               to.toStdString() + "\". Nothing was read or saved.\rMove it back to \"" + folder +
               "\", where Kavora looks for it, and Kavora goes on.";
    };
    const QString away = tmp.root() + "/away";
    ASSERT_TRUE(QDir().rename(data(), away));
    ASSERT_TRUE(QDir().mkdir(data()));
    expectEveryReadAndSaveRefused(moved(away));
    ASSERT_TRUE(QDir().rmdir(data()));
    expectEveryReadAndSaveRefused(moved(away));   // the path leads to nothing
    ASSERT_TRUE(QDir().rename(away, data()));
    expectItGoesOn();

    const QString above = tmp.root(), aboveRenamed = tmp.root() + " renamed";
    ASSERT_TRUE(QDir().rename(above, aboveRenamed));
    {
        const auto back = qScopeGuard([&] { QDir().rename(aboveRenamed, above); });
        expectEveryReadAndSaveRefused(moved(aboveRenamed + "/kavora Data"));
    }
    expectItGoesOn();

    const QString lockFile = data() + "/" + FolderLock::kLockFileName;
    ASSERT_TRUE(QFile::remove(lockFile));
    expectItGoesOn();
    EXPECT_EQ(FolderLock(FolderItem(data())).outcome(), FolderLock::Outcome::HeldElsewhere)
        << "the lock is held again, on the new file";

    ASSERT_TRUE(QFile::remove(lockFile));
    char outcome = 0;
    const pid_t other = startElsewhere(data(), outcome);
    ASSERT_GT(other, 0);
    TestSupport::ChildGuard otherRuns(other);
    EXPECT_EQ(outcome, 'y') << "a copy on another computer takes the new lock file";
    expectEveryReadAndSaveRefused("The data folder \"" + folder +
                                  "\" was taken by another copy of Kavora while this one was running. Nothing was "
                                  "read or saved.\rQuit this copy; the other one goes on.");
    otherRuns.kill();
    expectItGoesOn();

    ASSERT_TRUE(QDir(data()).removeRecursively());
    expectEveryReadAndSaveRefused("The data folder \"" + folder +
                                  "\" was removed while Kavora was running. Nothing was read or saved.\rQuit Kavora "
                                  "and start it again: it then opens the data folder found at \"" + folder +
                                  "\", or makes a new one there.");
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
