// What becomes of the data folder under a running copy: a drive that goes
// away leaves its path to the folder under the mount, or to nothing; a folder
// moved, renamed or removed, or a lock file removed, is said as what it is.
// No read takes another folder for a diary without files and no save goes
// there: each is refused, one message naming the folder for each action, and
// the store goes on once the folder is back (its lock taken again there).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_guard.h"
#include "drive_away.h"
#include "file_bytes.h"
#include "folder_gone_messages.h"
#include "fuse_mount.h"
#include "platform/core/dialogs.h"
#include "platform/core/folderlock.h"
#include "platform/core/mounts.h"
#include "reader_locks.h"
#include "shell_paste.h"
#include "standard_error_capture.h"
#include "platform/core/standarderror.h"
#include "store/storefile.h"
#include "store/userswitch.h"
#include "store/weightedits.h"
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

    // The data folder as a drive that goes away and comes back.
    TestSupport::DriveAway away{tmp.root(), data()};
    using Away = TestSupport::DriveAway::Way;

    // The messages of the last action, which are then let go.
    std::vector<std::string> said() { return TestSupport::saidInAction(rec->messages); }

    // A fresh store's reading of March 2010 as its file holds it.
    std::vector<int32_t> morningCountsOfMarch()
    {
        userData other;
        other.init();
        EXPECT_TRUE(other.readFoodLogMonth(3));
        std::vector<int32_t> counts;
        for (int d = 1; d <= 31; ++d)
            counts.push_back(other.foodLog[3]->theDay[d]->meal(0).count);
        return counts;
    }

    std::unique_ptr<FolderLock> lock;
};

class MonthNotReadTest : public GoneDriveTest, public ::testing::WithParamInterface<TestSupport::DriveAway::Way> {};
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
    const QString away = tmp.root() + "/away";
    ASSERT_TRUE(QDir().rename(data(), away));
    ASSERT_TRUE(QDir().mkdir(data()));
    expectEveryReadAndSaveRefused(TestSupport::folderMovedMessage(data(), away, true));
    ASSERT_TRUE(QDir().rmdir(data()));
    // The path leads to nothing.
    expectEveryReadAndSaveRefused(TestSupport::folderMovedMessage(data(), away));
    ASSERT_TRUE(QDir().rename(away, data()));
    expectItGoesOn();

    const QString above = tmp.root(), aboveRenamed = tmp.root() + " renamed";
    ASSERT_TRUE(QDir().rename(above, aboveRenamed));
    {
        const auto back = qScopeGuard([&] { QDir().rename(aboveRenamed, above); });
        expectEveryReadAndSaveRefused(TestSupport::folderAboveMovedMessage(data(), above, aboveRenamed));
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

// Copies on two computers both shared a reader's read lock on the lock file;
// once the reader lets go, neither can take its write lock: this one, the
// first to find that, may not be alone, and reads and saves nothing more,
// saying so, also once the other copy has taken the lock and gone.
TEST_F(GoneDriveTest, ACopyThatMayNotBeAloneOnceAReaderLetsGoReadsAndSavesNothingMore)
{
    { FolderLock made{FolderItem(data())}; }
    const auto back = qScopeGuard([] {
        FolderLock::SetLockers(nullptr);
        FolderLock::SetSystemFileReader(nullptr);
    });
    // Each copy's folder lock its own computer's, neither's share in the other's list.
    FolderLock::SetLockers([](int) { return 0; });
    FolderLock::SetSystemFileReader([](const char* path) {
        return std::string(path) == "/proc/locks" ? std::string() : Mounts::ReadSystemText(path);
    });
    std::optional<TestSupport::ReaderLocks> reader(std::in_place, data(), TestSupport::ReaderLocks::File);
    ASSERT_EQ(reader->whyNot(), "");
    lock = std::make_unique<FolderLock>(FolderItem(data()));
    ASSERT_EQ(lock->outcome(), FolderLock::Outcome::TakenOnThisComputer);
    std::optional<FolderLock> other(std::in_place, FolderItem(data()));
    ASSERT_EQ(other->outcome(), FolderLock::Outcome::TakenOnThisComputer);
    saveAMonth();
    reader.reset();
    const std::string said = "The data folder \"" + data().toStdString() +
                             "\" may be in use by another copy of Kavora, on another computer: once the program that "
                             "held its lock file for reading let go of it, this copy still could not lock it for "
                             "itself. Nothing was read or saved.\rQuit this copy, and start Kavora again once no "
                             "other copy uses the data folder.";
    expectEveryReadAndSaveRefused(said);
    EXPECT_EQ(other->KeepHold(), FolderLock::Presence::Here);
    EXPECT_EQ(other->outcome(), FolderLock::Outcome::Taken) << "the other copy goes on";
    other.reset();
    expectEveryReadAndSaveRefused(said);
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
    const std::string gone = TestSupport::driveGoneMessage(data());
    ASSERT_TRUE(drive->setReachable(false));
    expectEveryReadAndSaveRefused(gone);
    ASSERT_TRUE(drive->setReachable(true));
    expectItGoesOn();

    ASSERT_EQ(::kill(drive->pid(), SIGKILL), 0);
    expectEveryReadAndSaveRefused(gone);
    drive.reset();
    ASSERT_TRUE(QDir(data()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) << "unmounted";
    expectEveryReadAndSaveRefused(gone);
    EXPECT_TRUE(QDir(data()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    drive = std::make_unique<FuseMount>(server, data(), FuseMount::Locks::Passed);
    ASSERT_EQ(drive->whyNot(), "");
    expectItGoesOn();
    EXPECT_EQ(FolderLock(FolderItem(data())).outcome(), FolderLock::Outcome::HeldElsewhere)
        << "the lock is held again, through the new mount";
    lock.reset();
}

// A year switched to while the drive is away leaves every month of both logs
// not read: each change and each save of one is refused, saying why, and
// nothing reaches the files. Once the drive is back, the next change or save
// finds the year folder again and reads the month first: what the server's
// months hold is kept, and what is typed then is saved with it.
TEST_P(MonthNotReadTest, IsNeitherChangedNorSavedUntilItIsRead)
{
    if (!away.start(GetParam())) {
        FuseMount::excuseSkipWhereItCannotBe();
        GTEST_SKIP() << away.whyNot();
    }
    takeLock();
    saveAMonth();
    ASSERT_TRUE(WeightEdits::saveDayWeight(*store, 3, 1, 170));
    const FolderItemPtr march = Globals::gUserMonthlyLog[3], marchWeights = Globals::gUserMonthlyWtLog[3];
    const std::string foodBytes = readBytes(march), weightBytes = readBytes(marchWeights);
    said();

    away.goAway();
    const std::string yearRefused = away.yearRefused(2010);
    store->changeYear(2010);
    EXPECT_EQ(said(), std::vector<std::string>{yearRefused});
    store->changeWeightYear(2010);
    EXPECT_EQ(said(), std::vector<std::string>{yearRefused});
    EXPECT_FALSE(store->readFoodLogMonth(3));
    EXPECT_FALSE(store->readWtLogMonth(3));
    EXPECT_TRUE(said().empty()) << "said at the switch";
    EXPECT_EQ(store->foodMonthRead(3), FileRead::NotRead);
    EXPECT_EQ(store->weightMonthRead(3), FileRead::NotRead);
    EXPECT_EQ(store->foodMonthUnread(3), yearRefused);

    const struct {
        const char* what;
        std::function<bool()> act;
    } refused[] = {
        {"add", [&] { return store->addFoodLogItem(food("Toast"), "morning", 15, 3); }},
        {"remove", [&] { return store->deleteFoodLogItem(1, "morning", 15, 3); }},
        {"clear", [&] { return store->clearFoodLogDay(15, 3); }},
        {"save", [&] { return store->saveFoodLogMonth(3); }},
        {"weight", [&] { return WeightEdits::saveDayWeight(*store, 3, 20, 160); }},
        {"clear weights", [&] { return WeightEdits::clearMonth(*store, 3); }},
        {"save weights", [&] { return store->saveWtLogMonth(3); }},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(r.act());
        EXPECT_EQ(said(), std::vector<std::string>{yearRefused});
    }
    EXPECT_EQ(store->foodLog[3]->theDay[15]->meal(0).count, 0);
    EXPECT_FALSE(store->dataHasChanged);

    away.comeBack();
    EXPECT_EQ(readBytes(march), foodBytes);
    EXPECT_EQ(readBytes(marchWeights), weightBytes);
    EXPECT_TRUE(WeightEdits::saveDayWeight(*store, 3, 20, 160));
    EXPECT_EQ(store->WtLog[3]->theDay[1], 170) << "read before the change";
    EXPECT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
    EXPECT_EQ(store->foodLog[3]->theDay[15]->meal(0).count, 1) << "read before the change";
    EXPECT_TRUE(store->saveFoodLogMonth(3));
    EXPECT_TRUE(said().empty());
    std::vector<int32_t> expected(31, 0);
    expected[14] = expected[15] = 1;
    EXPECT_EQ(morningCountsOfMarch(), expected);
    store->changeWeightYear(2010);
    ASSERT_TRUE(store->readWtLogMonth(3));
    EXPECT_EQ(store->WtLog[3]->theDay[1], 170);
    EXPECT_EQ(store->WtLog[3]->theDay[20], 160);
    lock.reset();
}

INSTANTIATE_TEST_SUITE_P(Drives, MonthNotReadTest,
                         ::testing::Values(TestSupport::DriveAway::Way::Moved,
                                           TestSupport::DriveAway::Way::OutOfReach,
                                           TestSupport::DriveAway::Way::Killed),
                         [](const auto& info) {
                             switch (info.param) {
                             case TestSupport::DriveAway::Way::Moved: return "Moved";
                             case TestSupport::DriveAway::Way::OutOfReach: return "OutOfReach";
                             case TestSupport::DriveAway::Way::Killed: return "Killed";
                             }
                             return "";
                         });

// A month read before keeps what it was read as, and the changes made since,
// when a later read of it is refused: they are saved once the drive is back.
TEST_F(GoneDriveTest, AMonthReadBeforeKeepsItsChangesWhileItsDriveIsAway)
{
    takeLock();
    saveAMonth();
    ASSERT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
    store->dataHasChanged = true;
    said();
    ASSERT_TRUE(away.start(Away::Moved));
    away.goAway();
    EXPECT_FALSE(store->readFoodLogMonth(3));
    EXPECT_FALSE(store->saveFoodLogMonth(3));
    EXPECT_EQ(said(), std::vector<std::string>{away.gone()});
    EXPECT_EQ(store->foodMonthRead(3), FileRead::Read);
    EXPECT_EQ(store->foodLog[3]->theDay[16]->meal(0).count, 1);
    EXPECT_TRUE(store->dataHasChanged);
    away.comeBack();
    EXPECT_TRUE(store->saveFoodLogMonth(3));
    std::vector<int32_t> expected(31, 0);
    expected[14] = expected[15] = 1;
    EXPECT_EQ(morningCountsOfMarch(), expected);
}

// A month whose file could not be read when the user's files were loaded (here
// a FIFO in its place, which no reader opens) is not read: no change or save
// of it replaces the file, each says why; once the file can be read, the next
// change reads it first.
TEST_F(GoneDriveTest, AMonthThatCouldNotBeReadAtTheLoadIsNeverSavedOver)
{
    saveAMonth();
    ASSERT_TRUE(WeightEdits::saveDayWeight(*store, 3, 1, 170));
    const FolderItemPtr march = Globals::gUserMonthlyLog[3], marchWeights = Globals::gUserMonthlyWtLog[3];
    const std::string foodBytes = readBytes(march), weightBytes = readBytes(marchWeights);
    for (const FolderItemPtr& f : {march, marchWeights}) {
        ASSERT_TRUE(QFile::remove(path(f)));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(f)).constData(), 0600), 0);
    }
    store = std::make_shared<userData>();
    Globals::gCurrentData = store;
    store->initForLoading();
    store->loadUserFiles();
    said();
    ASSERT_EQ(store->foodMonthRead(3), FileRead::NotRead);
    ASSERT_EQ(store->weightMonthRead(3), FileRead::NotRead);
    EXPECT_EQ(store->foodMonthRead(4), FileRead::Missing);
    const std::string why = store->foodMonthUnread(3);
    EXPECT_EQ(why.rfind("The file \"" + path(march).toStdString() + "\" could not be read: ", 0), 0u) << why;

    const std::string tail = "\rNothing was changed or saved in that month. It is read again at your next change or "
                             "save of it.";
    EXPECT_FALSE(store->clearFoodLogDay(15, 3));
    EXPECT_EQ(said(), std::vector<std::string>{why + tail});
    EXPECT_FALSE(store->saveFoodLogMonth(3));
    EXPECT_EQ(said(), std::vector<std::string>{why + tail});
    EXPECT_FALSE(WeightEdits::saveDayWeight(*store, 3, 20, 160));
    EXPECT_EQ(said(), std::vector<std::string>{store->weightMonthUnread(3) + tail});
    for (const FolderItemPtr& f : {march, marchWeights}) {
        EXPECT_EQ(QFileInfo(path(f)).isFile(), false) << "the FIFO is left as it was";
        ASSERT_TRUE(QFile::remove(path(f)));
    }

    writeBytes(march, foodBytes);
    writeBytes(marchWeights, weightBytes);
    EXPECT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
    EXPECT_TRUE(store->saveFoodLogMonth(3));
    EXPECT_TRUE(WeightEdits::saveDayWeight(*store, 3, 20, 160));
    EXPECT_TRUE(said().empty());
    std::vector<int32_t> expected(31, 0);
    expected[14] = expected[15] = 1;
    EXPECT_EQ(morningCountsOfMarch(), expected);
    EXPECT_EQ(store->WtLog[3]->theDay[1], 170);
}

// The data folder back while the message that it is away is shown: the read
// keeps that first reason, and the month stays not read, never taken for
// damaged with nothing of it in memory. The next change reads it, and the day
// its file held is saved with the new one.
TEST_F(GoneDriveTest, AFolderBackWhileItsMessageIsShownLeavesTheMonthNotRead)
{
    takeLock();
    saveAMonth();
    ASSERT_TRUE(away.start(Away::Moved));
    away.goAway();
    bool back = false;
    Seam::SetMsgBoxHandler([&](const std::string& text) {
        rec->messages.push_back(text);
        if (!back) {
            back = true;
            away.comeBack();
        }
    });
    store = std::make_shared<userData>();
    Globals::gCurrentData = store;
    store->initForLoading();
    nextAction();
    EXPECT_FALSE(store->readFoodLogMonth(3));
    ASSERT_TRUE(back);
    EXPECT_EQ(said(), std::vector<std::string>{away.gone()});
    EXPECT_EQ(store->foodMonthRead(3), FileRead::NotRead);
    EXPECT_EQ(store->foodMonthUnread(3), away.gone());

    EXPECT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
    EXPECT_TRUE(store->saveFoodLogMonth(3));
    EXPECT_TRUE(said().empty());
    std::vector<int32_t> expected(31, 0);
    expected[14] = expected[15] = 1;
    EXPECT_EQ(morningCountsOfMarch(), expected);
}

// One action of the person says a thing once. The weight chart of the three
// months to January switches the weight log to the year before and back,
// twice, in one action: where that year cannot be used (the data folder away,
// or the year's folder a link), it is said once.
TEST_F(GoneDriveTest, OneActionSaysTheYearRefusedOnce)
{
    takeLock();
    QTemporaryDir elsewhere;
    const QString year2009 = tmp.yearPath(2009);
    const struct {
        const char* what;
        std::function<void()> refuse, undo;
        std::function<std::string()> said;
    } cases[] = {
        {"the data folder away", [&] { away.goAway(); }, [&] { away.comeBack(); },
         [&] { return away.yearRefused(2009); }},
        {"the year's folder a link", [&] { ASSERT_TRUE(QFile::link(elsewhere.path(), year2009)); },
         [&] { ASSERT_TRUE(QFile::remove(year2009)); },
         [&] {
             return "The folder \"" + year2009.toStdString() +
                    "\" is a link to another place, and links are never followed.\rNothing can be saved for the year "
                    "2009.";
         }},
    };
    ASSERT_TRUE(away.start(Away::Moved));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.refuse();
        nextAction();
        for (const auto& [month, year] : {std::pair{11, 2009}, std::pair{12, 2009}, std::pair{1, 2010}}) {
            if (year == 2010)
                continue;
            store->changeWeightYear(year);
            store->readWtLogMonth(month);
            store->changeWeightYear(2010);
            for (int32_t m = 1; m <= 12; ++m)
                store->readWtLogMonth(m);
        }
        EXPECT_EQ(said(), std::vector<std::string>{c.said()});
        c.undo();
    }
}

// What a reader asks and hands on without saying it (as a user switch asks
// whether a diary's folders can be used) is said by the next read of that
// action.
TEST_F(GoneDriveTest, AReasonAskedButNotSaidIsSaidByTheNextRead)
{
    takeLock();
    ASSERT_TRUE(away.start(Away::Moved));
    away.goAway();
    nextAction();
    EXPECT_EQ(StoreFile::unreachable(*Globals::gUserMonthlyLog[3]), away.gone());
    UserSwitch::Refusal refusal;
    EXPECT_FALSE(UserSwitch::mayOpen("Ann", &refusal, UserSwitch::Folders::AsTheyAre));
    EXPECT_FALSE(store->readFoodLogMonth(3));
    EXPECT_EQ(said(), std::vector<std::string>{away.gone()});
    away.comeBack();
}

// A user switch that shows its own refusal of the data folder out of reach
// tells the action of it: the reads the action goes on with say it no more.
TEST_F(GoneDriveTest, ASwitchRefusedForTheFolderAwayIsTheActionsOneWordOfIt)
{
    takeLock();
    ASSERT_TRUE(away.start(Away::Moved));
    away.goAway();
    nextAction();
    EXPECT_FALSE(UserSwitch::loadUser("Bob"));
    EXPECT_FALSE(store->readFoodLogMonth(3));
    store->changeYear(2009);
    EXPECT_EQ(said(), std::vector<std::string>{away.gone()});
    nextAction();
    EXPECT_FALSE(store->saveFoodLogMonth(3));
    EXPECT_EQ(said(), std::vector<std::string>{away.yearRefused(2009)}) << "said again in the next action";
    away.comeBack();
}

// A folder renamed or moved while Kavora runs, the data folder or one above
// it: the message names the folder the person moved, from and to, and gives
// the one command that puts it back, alone on its last line. Pasted into a
// shell, it puts the folder back, whatever its name holds, and the store goes
// on. Where an empty folder was made at its name, the message says to move
// that away first, and the command leaves it as it is until it is.
TEST_F(GoneDriveTest, AFolderMovedIsNamedAndTheCommandGivenPutsItBack)
{
    takeLock();
    saveAMonth();
    const QString root = tmp.root(), folder = data();
    const struct {
        const char* what;
        QString from, to;
        bool emptyFolderLeft;
    } cases[] = {
        {"a folder above renamed to a name a shell would run", root,
         root + " it's \"$(touch pwned)\" `touch pwned` $HOME", false},
        {"the data folder renamed", folder, root + "/kavora Data renamed", false},
        {"the data folder moved away, an empty folder made at its path", folder, root + "/away", true},
    };
    QTemporaryDir shell;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().rename(c.from, c.to));
        if (c.emptyFolderLeft) {
            ASSERT_TRUE(QDir().mkdir(c.from));
        }
        const auto putBack = qScopeGuard([&] {
            if (QFileInfo::exists(c.to)) {
                QDir().rmdir(c.from);
                QDir().rename(c.to, c.from);
            }
        });
        nextAction();
        EXPECT_FALSE(store->readFoodLogMonth(3));
        const std::vector<std::string> messages = said();
        ASSERT_EQ(messages.size(), 1u);
        const std::string& message = messages[0];
        const size_t lastLine = message.rfind('\r') + 1;
        // Named as every message names a path: in double quotes that nothing in it ends or acts in.
        const std::string named = c.from == folder ? "it is now " + Quoted(c.to.toStdString())
                                                   : "the folder " + Quoted(c.from.toStdString()) + " is now " +
                                                         Quoted(c.to.toStdString());
        EXPECT_EQ(message.substr(0, lastLine),
                  "The data folder \"" + folder.toStdString() + "\" was moved or renamed while Kavora was running: " +
                      named + ". Nothing was read or saved.\r" +
                      (c.emptyFolderLeft ? "Something else has its name now: once that is moved away, this" : "This") +
                      " puts it back where Kavora looks for it, and Kavora goes on:\r");
        const std::string command = message.substr(lastLine);
        EXPECT_EQ(command.rfind("    test ! -e '", 0), 0u) << command;
        if (c.emptyFolderLeft) {
            EXPECT_NE(TestSupport::PasteIntoShell(command, shell.path()).status, 0);
            EXPECT_TRUE(QDir(c.from).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                << "nothing moved onto the empty folder";
            EXPECT_TRUE(QFileInfo::exists(c.to));
            ASSERT_TRUE(QDir().rmdir(c.from));
        }
        const TestSupport::Pasted pasted = TestSupport::PasteIntoShell(command, shell.path());
        EXPECT_EQ(pasted.status, 0) << pasted.err;
        EXPECT_FALSE(QFileInfo::exists(shell.path() + "/pwned"));
        EXPECT_FALSE(QFileInfo::exists(c.to)) << "moved back";
        expectItGoesOn();
    }
}

namespace {
// The one command line of a message, as a person copies it; empty, and a
// failure, where there is none or more than one.
std::string theCommandIn(const std::string& message)
{
    std::vector<std::string> commands;
    for (size_t at = 0; at <= message.size();) {
        const size_t end = std::min(message.find('\r', at), message.size());
        if (IsCommandLine(std::string_view(message).substr(at, end - at)))
            commands.push_back(message.substr(at, end - at));
        at = end + 1;
    }
    EXPECT_EQ(commands.size(), 1u) << message;
    return commands.empty() ? std::string() : commands.front();
}
}

// Folders moved as a person moves them, the command the message gives run
// by /bin/sh as it is taken from the message: each folder goes back where it
// was, in the order that works, and the store goes on. A folder made at the
// data folder's name after the message, empty or not, never receives the data
// folder nor is replaced by it: the move waits until it is moved away.
TEST_F(GoneDriveTest, FoldersMovedArePutBackByTheCommandInTheOrderThatWorks)
{
    takeLock();
    saveAMonth();
    const QString root = tmp.root(), folder = data();
    const QString elsewhere = root + " elsewhere";
    enum class Then { Nothing, EmptyFolderMade, FolderWithANoteMade, FolderAboveBackFirst };
    const struct {
        const char* what;
        std::vector<std::pair<QString, QString>> renames;   // in the order the person made them
        Then then;
        std::string says;   // words the message holds
    } cases[] = {
        {"the data folder, then the folder above it, renamed",
         {{folder, root + "/kavora Data renamed"}, {root, root + " renamed"}}, Then::Nothing,
         "the folder " + Quoted(root.toStdString()) + " is now " + Quoted((root + " renamed").toStdString()) +
             ", and the data folder is now " + Quoted((root + " renamed/kavora Data renamed").toStdString()) +
             ". Nothing was read or saved.\rThis puts them back one after the other, the data folder where Kavora "
             "looks for it, and Kavora goes on:"},
        {"the data folder renamed, an empty folder made at its name after the message",
         {{folder, root + "/away"}}, Then::EmptyFolderMade, "it is now "},
        {"the data folder renamed, a folder made at its name after the message, with a note in it",
         {{folder, root + "/away"}}, Then::FolderWithANoteMade, "it is now "},
        {"the data folder moved out of the folder above, which was renamed",
         {{folder, elsewhere}, {root, root + " renamed"}}, Then::FolderAboveBackFirst,
         "it is now " + Quoted(elsewhere.toStdString()) + ", and the folder " + Quoted(root.toStdString()) +
             " that held it is no longer there. Nothing was read or saved.\rOnce a folder stands at " +
             Quoted(root.toStdString()) + " again, this puts it back where Kavora looks for it, and Kavora goes on:"},
    };
    QTemporaryDir shell;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [from, to] : c.renames)
            ASSERT_TRUE(QDir().rename(from, to)) << from.toStdString();
        const auto putBack = qScopeGuard([&] {
            for (auto r = c.renames.rbegin(); r != c.renames.rend(); ++r)
                if (QFileInfo::exists(r->second)) {
                    QDir(r->first).removeRecursively();
                    QDir().rename(r->second, r->first);
                }
        });
        nextAction();
        EXPECT_FALSE(store->readFoodLogMonth(3));
        const std::vector<std::string> messages = said();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.says), std::string::npos) << messages[0];
        const std::string command = theCommandIn(messages[0]);
        EXPECT_EQ(command.rfind("    test ! -e '", 0), 0u) << command;
        switch (c.then) {
        case Then::Nothing:
            break;
        case Then::EmptyFolderMade:
        case Then::FolderWithANoteMade: {
            ASSERT_TRUE(QDir().mkdir(folder));
            QStringList made;
            if (c.then == Then::FolderWithANoteMade) {
                QFile note(folder + "/note");
                ASSERT_TRUE(note.open(QIODevice::WriteOnly));
                note.close();
                made << "note";
            }
            EXPECT_NE(TestSupport::PasteIntoShell(command, shell.path()).status, 0);
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), made)
                << "nothing moved into or onto the folder made at its name";
            EXPECT_TRUE(QFileInfo::exists(root + "/away"));
            ASSERT_TRUE(QDir(folder).removeRecursively());
            break;
        }
        case Then::FolderAboveBackFirst:
            ASSERT_TRUE(QDir().rename(root + " renamed", root));
            break;
        }
        const TestSupport::Pasted pasted = TestSupport::PasteIntoShell(command, shell.path());
        EXPECT_EQ(pasted.status, 0) << pasted.err;
        for (const auto& [from, to] : c.renames)
            EXPECT_FALSE(QFileInfo::exists(to)) << to.toStdString() << " put back";
        expectItGoesOn();
    }
}

// A data folder renamed to a name that holds a line break (and after it
// what a shell would run): the name shows escaped on the message's own line,
// no line of the message is a command, and each line, pasted alone into
// /bin/sh as the box shows it or as standard error writes it, runs nothing.
// The message says why no command is given and how to put it back by hand;
// done so, the store goes on.
TEST_F(GoneDriveTest, ANameWithALineBreakMakesNoLineOfTheMessageAndGetsNoCommand)
{
    takeLock();
    saveAMonth();
    const QString root = tmp.root(), folder = data();
    QTemporaryDir shell;
    for (const std::string& name : TestSupport::LineBreakingNames()) {
        SCOPED_TRACE(name);
        const QString to = root + "/" + QString::fromStdString(name);
        ASSERT_TRUE(QDir().rename(folder, to));
        const auto putBack = qScopeGuard([&] {
            if (QFileInfo::exists(to))
                QDir().rename(to, folder);
        });
        nextAction();
        EXPECT_FALSE(store->readFoodLogMonth(3));
        const std::vector<std::string> messages = said();
        ASSERT_EQ(messages.size(), 1u);
        const std::string& message = messages[0];
        EXPECT_EQ(message, "The data folder " + Quoted(folder.toStdString()) +
                               " was moved or renamed while Kavora was running: it is now " +
                               Quoted(to.toStdString()) + ". Nothing was read or saved.\rPut it back in a file "
                               "manager, moving " + Quoted(to.toStdString()) + " to " + Quoted(folder.toStdString()) +
                               ", and Kavora goes on. " + WhyNoCommand(to.toStdString()));
        EXPECT_EQ(std::count(message.begin(), message.end(), '\r'), 1) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos);
        EXPECT_FALSE(GivesCommand(message));
        TestSupport::ExpectNoLineRunsAName(ToDisplayUtf8(message), shell.path());
        TestSupport::ExpectNoLineRunsAName(TestSupport::SaidOnStandardError([&] { sayOnStandardError(message); }),
                                           shell.path());
        ASSERT_TRUE(QDir().rename(to, folder));
        expectItGoesOn();
    }
}

namespace {
bool exchange(const QString& a, const QString& b)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                       RENAME_EXCHANGE) == 0;
}

// Everything below `folder`, by its path there: a file's bytes, or a folder.
std::map<QString, QByteArray> contentOf(const QString& folder)
{
    std::map<QString, QByteArray> found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        found[path.mid(folder.size())] = it.fileInfo().isDir()             ? QByteArray("a folder")
                                         : file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                          : QByteArray("not read");
    }
    return found;
}

// `from` copied whole to `to`, as a person copies a folder.
bool copyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkdir(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next(), made = to + path.mid(from.size());
        if (!(it.fileInfo().isDir() ? QDir().mkdir(made) : QFile::copy(path, made)))
            return false;
    }
    return true;
}

bool isTheFolder(const QString& path, int folder)
{
    struct stat at {}, held {};
    return ::stat(QFile::encodeName(path).constData(), &at) == 0 && ::fstat(folder, &held) == 0 &&
           at.st_dev == held.st_dev && at.st_ino == held.st_ino;
}
}

// The data folder exchanged with a copy of itself that holds other content
// (renameat2 RENAME_EXCHANGE) under a store that reads and saves months,
// lists and categories: once; once more between the two looks that tell
// where the data folder went; then over and over by another process. The copy
// is never taken for the data folder: never locked, nothing written into it,
// every refusal says that the data folder was moved or replaced, and no
// command moves a folder onto the copy. Once the real folder is back, the
// store goes on, its hold unbroken.
TEST_F(GoneDriveTest, AFolderSwappedInAtTheDataFoldersPathIsNeverTakenForIt)
{
    takeLock();
    saveAMonth();
    const QString copy = tmp.root() + "/kavora Data.other";
    ASSERT_TRUE(copyFolder(data(), copy));
    TestSupport::writeFileBytes(copy + "/note", "the copy");
    ASSERT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
    ASSERT_TRUE(store->saveFoodLogMonth(3));
    const std::map<QString, QByteArray> copyHeld = contentOf(copy);
    const int real = ::open(QFile::encodeName(data()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(real, 0);
    const auto closeReal = qScopeGuard([real] { ::close(real); });
    const uint64_t takes = lock->takes();
    said();
    const auto realBack = [&] {
        if (!isTheFolder(data(), real)) {
            ASSERT_TRUE(exchange(data(), copy));
        }
    };

    ASSERT_TRUE(exchange(data(), copy));
    EXPECT_FALSE(store->saveFoodLogMonth(3));
    std::vector<std::string> messages = said();
    EXPECT_EQ(messages, std::vector<std::string>{TestSupport::folderMovedMessage(data(), copy, true)});
    QTemporaryDir shell;
    if (!messages.empty()) {
        EXPECT_NE(TestSupport::PasteIntoShell(theCommandIn(messages[0]), shell.path()).status, 0);
        EXPECT_EQ(contentOf(data()), copyHeld) << "the copy left where it stands";
        EXPECT_TRUE(isTheFolder(copy, real));
    }

    // Swapped back and forth again while the look where it went is made:
    // where it is cannot be told.
    realBack();
    bool swapOnce = true;
    FolderLock::SetIdentityReader([&](int at, const char* path, int flags, FolderLock::Identity& identity) {
        if (!swapOnce || at != AT_FDCWD || QFile::decodeName(path) != copy)
            return FolderLock::SystemIdentity(at, path, flags, identity);
        swapOnce = false;
        EXPECT_TRUE(exchange(data(), copy));
        const bool found = FolderLock::SystemIdentity(at, path, flags, identity);
        EXPECT_TRUE(exchange(data(), copy));
        return found;
    });
    const auto noSeam = qScopeGuard([] { FolderLock::SetIdentityReader(nullptr); });
    ASSERT_TRUE(exchange(data(), copy));
    EXPECT_EQ(StoreFile::unreachable(*Globals::gUserMonthlyLog[3]),
              "The data folder " + Quoted(data().toStdString()) + " was moved or replaced while Kavora was running: "
              "something else has its name now, and where it is now cannot be told. Nothing was read or saved.\r"
              "Once that is moved away, put the data folder back at " + Quoted(data().toStdString()) +
                  ", and Kavora goes on.");
    EXPECT_FALSE(swapOnce);
    FolderLock::SetIdentityReader(nullptr);
    realBack();
    EXPECT_TRUE(lock->Holds(real));
    EXPECT_TRUE(store->saveFoodLogMonth(3));
    EXPECT_TRUE(said().empty());

    const QByteArray one = QFile::encodeName(data()), other = QFile::encodeName(copy);
    const pid_t swapper = ::fork();
    if (swapper == 0) {
        for (;;)
            ::renameat2(AT_FDCWD, one.constData(), AT_FDCWD, other.constData(), RENAME_EXCHANGE);
    }
    ASSERT_GT(swapper, 0);
    TestSupport::ChildGuard swapping(swapper);
    std::vector<std::string> refusals;
    int saved = 0;
    for (int round = 0; round < 200; ++round) {
        const std::string name = "Round " + std::to_string(round);
        store->addFoodLogItem(food(name), "evening", 1 + round % 28, 3);
        saved += store->saveFoodLogMonth(3);
        saved += store->addAndSave(food(name), "favorites");
        Globals::gCategoryCount = 2;
        Globals::gCategory = {"Drinks", name, ""};
        Globals::gCatOrder = {1, 0, 0};
        saved += store->saveCategories();
        for (const std::string& message : said())
            refusals.push_back(message);
        ASSERT_TRUE(lock->Holds(real)) << "the hold moved, at round " << round;
    }
    swapping.kill();
    realBack();
    EXPECT_EQ(lock->takes(), takes) << "the hold never broke";
    EXPECT_EQ(contentOf(copy), copyHeld) << "nothing written into the copy";
    EXPECT_EQ(FolderLock(FolderItem(copy)).outcome(), FolderLock::Outcome::Taken) << "nor is it locked";
    for (const std::string& refusal : refusals) {
        EXPECT_TRUE(refusal.find("was moved or renamed while Kavora was running") != std::string::npos ||
                    refusal.find("moved or replaced") != std::string::npos)
            << refusal;
    }
    RecordProperty("saved", saved);
    RecordProperty("refused", static_cast<int>(refusals.size()));

    store->addFoodLogItem(food("After"), "evening", 20, 3);
    EXPECT_TRUE(store->saveFoodLogMonth(3));
    EXPECT_TRUE(store->addAndSave(food("After"), "favorites"));
    EXPECT_TRUE(store->saveCategories());
    EXPECT_TRUE(said().empty());
    EXPECT_EQ(morningCountsOfMarch()[15], 1) << "what was saved before the swaps is there";
}
