// Where the diary is: a data folder the person moved elsewhere and replaced
// with a link is followed once and used (and locked) as the folder it leads
// to; one that cannot be used (or written) ends the start with one message and
// nothing written; a folder that another machine may use as well (a network
// folder) is locked through a file in it; and a start that cannot open its
// user says so once and ends.
#include "app_fixture.h"

#include <QCoreApplication>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <functional>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include "modal_script.h"
#include "platform/core/folderlock.h"
#include "platform/core/mounts.h"
#include "filesystem_answers.h"
#include "lock_release_record.h"
#include "reader_locks.h"
#include "save_blockers.h"
#include "store/installation.h"

namespace {

class DataFolder : public AppFixture {
protected:
    QTemporaryDir otherDisk;
    QString moved = otherDisk.path() + "/kavora Data";

    // A diary with one user, "Ann", moved to the other disk with a link left
    // in its place.
    void moveTheDiary()
    {
        makeDataFolder();
        makeDefaults();
        writeBytes(userListFile(), std::string("\x00\x01\x03" "Ann", 6));
        ASSERT_TRUE(QDir().rename(dataDir, moved));
        ASSERT_TRUE(QFile::link(moved, dataDir));
        Globals::resetToFirstValues();
    }

    // The start ends with one message that names the data folder and says
    // what is wrong with it, the same line alone on standard error, status 1
    // and no main window.
    void expectRefused(const std::string& problem)
    {
        ::testing::internal::CaptureStderr();
        App().Event_Open();
        const std::string printed = ::testing::internal::GetCapturedStderr();
        const std::string message = "Error in reading program data folder\r\"" + dataDir.toStdString() + "\": " +
                                    problem + ".";
        EXPECT_EQ(rec->messages, std::vector<std::string>{message});
        EXPECT_EQ(printed, "kavora: Error in reading program data folder \"" + dataDir.toStdString() +
                               "\": " + problem + ".\n");
        EXPECT_EQ(quits, std::vector<int>{1});
        EXPECT_FALSE(App().myMainW);
    }

    // A fresh start over fresh folders, for each case of a table.
    void startAfresh()
    {
        TearDown();
        QDir(appDir).removeRecursively();
        QDir(prefsDir).removeRecursively();
        SetUp();
        quits.clear();
    }

    bool secondCopyRuns(const QString& appFolder)
    {
        const SecondCopy second = startSecondCopy(appFolder);
        return second.ran && second.quits.empty();
    }

    void TearDown() override
    {
        FolderLock::SetLockers(nullptr);
        FolderLock::SetSystemFileReader(nullptr);
        AppFixture::TearDown();
    }
};

using FilesystemAnswers::noLocksHere;
using FilesystemAnswers::takenHereAlone;
using FilesystemAnswers::refusedAccess;
using FilesystemAnswers::heldByAnother;
using FilesystemAnswers::someoneReadsIt;

// Empties a folder by the bytes of its entries' names: QDir, and so
// QTemporaryDir, goes by text and cannot remove a name that is not text.
void emptyByBytes(const QString& dir)
{
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(QFile::encodeName(dir).toStdString()))
        entries.push_back(entry.path());
    for (const auto& entry : entries)
        std::filesystem::remove_all(entry);
}

}

TEST_F(DataFolder, ADiaryReachedThroughALinkIsReadAndSavedThroughIt)
{
    moveTheDiary();
    App().Event_Open();
    ASSERT_TRUE(App().myMainW);
    EXPECT_TRUE(rec->messages.empty()) << rec->messages.front();
    EXPECT_TRUE(quits.empty());
    EXPECT_EQ(App().loadedUser(), "Ann");

    // The first start of Ann made her folders and copied the default lists
    // into the moved diary; a save goes there too, and the link stays a link.
    EXPECT_TRUE(QFileInfo(moved + "/Ann's Data/2010").isDir());
    EXPECT_TRUE(QFileInfo(moved + "/Ann's Data/baseList").isFile());
    Globals::gUserCount = 2;
    Globals::gUserName = {"", "Ann", "Bob"};
    ASSERT_TRUE(App().saveUserList());
    EXPECT_EQ(bytes(moved + "/userList"), std::string("\x00\x02\x03" "Ann\x03" "Bob", 10));
    EXPECT_TRUE(QFileInfo(dataDir).isSymLink());
    EXPECT_EQ(QFileInfo(dataDir).symLinkTarget(), moved);
}

// Copies over one moved diary: a second one through the same link, through
// another installation's link to it, or straight at it is refused while the
// first runs.
TEST_F(DataFolder, CopiesOverOneMovedDiaryNeverBothRun)
{
    moveTheDiary();
    QTemporaryDir otherInstall;
    ASSERT_TRUE(QFile::link(moved, otherInstall.path() + "/kavora Data"));
    App().Event_Open();
    ASSERT_TRUE(App().myMainW);
    EXPECT_FALSE(secondCopyRuns(appDir));
    EXPECT_FALSE(secondCopyRuns(otherInstall.path()));
    EXPECT_FALSE(secondCopyRuns(otherDisk.path()));
    EXPECT_EQ(rec->messages, std::vector<std::string>(3, kAlreadyRunning));
}

// A data folder that cannot be used: one message that names it and says what
// is wrong, then the program quits with nothing written anywhere (not even
// the preferences of a first run).
TEST_F(DataFolder, AFolderThatCannotBeUsedIsOneMessageAndNothingWritten)
{
    struct Case {
        const char* name;
        std::function<void(const QString& elsewhere, const QString& data)> make;
        const char* problem;
    };
    const Case cases[] = {
        {"a link that leads nowhere", [](const QString& elsewhere, const QString& data) { QFile::link(elsewhere + "/gone", data); },
         "it is a link that leads nowhere"},
        {"a link to a file",
         [](const QString& elsewhere, const QString& data) {
             writeBytes(elsewhere + "/a file", "x");
             QFile::link(elsewhere + "/a file", data);
         },
         "it is a link to something that is not a folder"},
        {"a file in its place", [](const QString&, const QString& data) { writeBytes(data, "a file where the data folder belongs"); },
         "it is not a folder"},
        {"a link that loops",
         [](const QString& elsewhere, const QString& data) {
             QFile::link(data, elsewhere + "/loop");
             QFile::link(elsewhere + "/loop", data);
         },
         "it is a link that leads round in a loop"},
        {"a link to a folder whose path is not text",
         [](const QString& elsewhere, const QString& data) {
             const QByteArray notText = QFile::encodeName(elsewhere) + "/Tagebuch \xE4\xFC";
             ::mkdir(notText.constData(), 0777);
             ::symlink(notText.constData(), QFile::encodeName(data).constData());
         },
         "it is a link to a folder whose path cannot be read as text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        c.make(otherDisk.path(), dataDir);
        const auto before = snapshot(root.path()), beforeThere = snapshot(otherDisk.path());
        expectRefused(c.problem);
        EXPECT_EQ(snapshot(root.path()), before);
        EXPECT_EQ(snapshot(otherDisk.path()), beforeThere) << "nothing made where the link leads";
        emptyByBytes(otherDisk.path());
    }
}

// Installed by root (the data folder and its shipped lists made then) and
// started by someone who may not write there; or, as root, an immutable
// folder: the first start could make neither the user list nor a user's
// folder, so it is one message, and nothing written. Also where the
// preferences already name a user: the missing user list made from them is
// not saved before the check (nor is its failure shown first).
TEST_F(DataFolder, AFolderThatCannotBeWrittenIsOneMessageAndNothingWritten)
{
    struct Case {
        SaveBlock block;
        const char* problem;
    };
    const Case cases[] = {
        {SaveBlock::ReadOnlyFolder, "it cannot be written (Permission denied)"},
        {SaveBlock::ImmutableFolder, "it is marked immutable, so nothing in it can be changed (Operation not permitted)"},
    };
    for (const Case& c : cases) {
        for (const bool prefsNameAUser : {false, true}) {
            SCOPED_TRACE(std::string(saveBlockName(c.block)) + (prefsNameAUser ? ", preferences naming Ann" : ""));
            if (c.block == SaveBlock::ImmutableFolder && ::geteuid() != 0)
                continue;   // only root can make one
            startAfresh();
            makeDataFolder();
            makeDefaults();
            Globals::resetToFirstValues();
            if (prefsNameAUser) {
                Globals::gStartUser = "Ann";
                ASSERT_TRUE(App().writePrefs());
                Globals::resetToFirstValues();
            }
            const auto before = snapshot(root.path());
            SaveBlocker blocker(c.block, userListFile(), nullptr, 0);
            const std::string why = blocker.apply();
            if (!why.empty())
                GTEST_SKIP() << saveBlockName(c.block) << ": " << why;
            // The refusal alone: what the lock would miss (its file cannot be
            // made here) is no matter to a copy that quits.
            expectRefused(c.problem);
            blocker.lift();
            EXPECT_EQ(snapshot(root.path()), before);
        }
    }
}

// Installed where the person may not write: the data folder cannot be made.
TEST_F(DataFolder, AFolderThatCannotBeMadeIsOneMessageAndNothingWritten)
{
    const SaveBlock block = ::geteuid() == 0 ? SaveBlock::ImmutableFolder : SaveBlock::ReadOnlyFolder;
    SaveBlocker blocker(block, dataDir, nullptr, 0);
    const std::string why = blocker.apply();
    if (!why.empty())
        GTEST_SKIP() << saveBlockName(block) << ": " << why;
    const auto before = snapshot(root.path());
    ::testing::internal::CaptureStderr();
    App().Event_Open();
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(rec->messages.size(), 1u);
    EXPECT_EQ(rec->messages[0].rfind("Error in reading program data folder\r\"" + dataDir.toStdString() +
                                         "\": it could not be made (",
                                     0),
              0u)
        << rec->messages[0];
    EXPECT_EQ(quits, std::vector<int>{1});
    EXPECT_FALSE(App().myMainW);
    EXPECT_EQ(snapshot(root.path()), before);
}

// A diary on a network folder (NFS, SMB) or a FUSE mount: the folder's lock is
// refused there, or taken on this machine alone and so no use against a copy on
// another. The file in the folder is locked on the server: a second copy is
// still refused, and the first start says nothing about locks.
TEST_F(DataFolder, OnANetworkFolderASecondCopyIsStillRefused)
{
    for (const Locker locker : {noLocksHere, takenHereAlone}) {
        SCOPED_TRACE(locker == noLocksHere ? "refused" : "taken on this machine alone");
        startAfresh();
        FolderLock::SetLockers(locker);
        makeDataFolder();
        makeDefaults();
        Globals::resetToFirstValues();
        ::testing::internal::CaptureStderr();
        App().Event_Open();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        ASSERT_TRUE(App().myMainW);
        EXPECT_FALSE(secondCopyRuns(appDir));
        EXPECT_EQ(rec->messages, std::vector<std::string>{kAlreadyRunning});
        EXPECT_TRUE(App().myMainW) << "the first copy is current again and still runs";
    }
}

// Where no lock at all can be had (the folder's lock refused, and something
// that is no file in the lock file's place), or only the folder's, taken on
// this machine alone (the file's lock refused: a mount without a lock
// service), the program starts as it would without one and says so once, on
// standard error. Where the lock file cannot be opened for writing (a data
// folder, or a lock file another left, that this person may not write) or
// locked, the line names it and says why. A folder's lock refused with EACCES
// is a security module or a FUSE daemon, not another copy: the program goes
// on; so is the file's where nobody holds it.
TEST_F(DataFolder, WhereNoLockOrOnlyThisComputersCanBeHadTheProgramStartsAndSaysSo)
{
    enum class LockFile { Made, FolderInItsPlace, InAFolderNotWritable, NotWritable };
    struct Case {
        const char* name;
        Locker folder, file;
        LockFile lockFile;
        std::string said;
    };
    const std::string thisComputerOnly =
        "; make sure that no copy of Kavora on another computer uses it at the same time.\n";
    const std::string cannotBe = "\" can be locked on this computer only, because its lock file \"" +
                                 dataDir.toStdString() + "/" + FolderLock::kLockFileName + "\" cannot be ";
    const std::string noLockBecause = "\" cannot be locked here, because its lock file \"" + dataDir.toStdString() +
                                      "/" + FolderLock::kLockFileName + "\" cannot be ";
    const std::string noOtherCopy = "; make sure that no other copy of Kavora uses it at the same time.\n";
    const Case cases[] = {
        {"no lock", noLocksHere, nullptr, LockFile::FolderInItsPlace,
         noLockBecause + "opened for writing (Is a directory)" + noOtherCopy},
        {"the folder's lock on this machine alone", takenHereAlone, noLocksHere, LockFile::Made,
         cannotBe + "locked (No locks available)" + thisComputerOnly},
        {"the folder's lock refused by a security module, no lock service for the file", refusedAccess, noLocksHere,
         LockFile::Made, noLockBecause + "locked (No locks available)" + noOtherCopy},
        {"every byte-range lock refused (a security module, a FUSE drive), nobody holding the file", nullptr,
         refusedAccess, LockFile::Made, cannotBe + "locked (Permission denied)" + thisComputerOnly},
        {"every lock refused, the folder's too", refusedAccess, refusedAccess, LockFile::Made,
         noLockBecause + "locked (Permission denied)" + noOtherCopy},
        {"a data folder this person may not write", nullptr, nullptr, LockFile::InAFolderNotWritable,
         cannotBe + "made (Permission denied)" + thisComputerOnly},
        {"a lock file this person may not write", nullptr, nullptr, LockFile::NotWritable,
         cannotBe + "opened for writing (Permission denied)" + thisComputerOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        FolderLock::SetLockers(c.folder, c.file);
        makeDataFolder();
        makeDefaults();
        Globals::resetToFirstValues();
        const QString lockFile = dataDir + "/" + FolderLock::kLockFileName;
        if (c.lockFile == LockFile::FolderInItsPlace) {
            ASSERT_TRUE(QDir().mkdir(lockFile));
        }
        // A data folder this person may not write: their user is made, so the
        // start only reads it (root's overrides of permissions set aside).
        std::optional<SaveBlocker> blocker;
        if (c.lockFile == LockFile::InAFolderNotWritable || c.lockFile == LockFile::NotWritable) {
            writeBytes(userListFile(), std::string("\x00\x01\x03" "Ann", 6));
            ASSERT_TRUE(QDir().mkdir(dataDir + "/Ann's Data"));
            if (c.lockFile == LockFile::NotWritable) {
                writeBytes(lockFile, "");
                ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), 0444), 0);
            }
            blocker.emplace(SaveBlock::ReadOnlyFolder, userListFile(), nullptr, 0);
            const std::string why = blocker->apply();
            if (!why.empty())
                GTEST_SKIP() << saveBlockName(SaveBlock::ReadOnlyFolder) << ": " << why;
        }
        ::testing::internal::CaptureStderr();
        App().Event_Open();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "kavora: the data folder \"" + dataDir.toStdString() + c.said);
        EXPECT_TRUE(App().myMainW);
        EXPECT_TRUE(rec->messages.empty());
        EXPECT_TRUE(quits.empty());
    }
}

// Someone holds what reading lets them take while the owner starts. One who
// may only read the data folder (as root, another person with the others'
// rights) cannot even open the lock file, and holds the folder's lock alone:
// the owner's copy starts and says nothing of locks. The owner's own program
// (a backup tool: without root, the reader is this person) may lock the file
// for reading: the copy starts all the same, and says once, on standard
// error, that its lock holds on this computer only.
TEST_F(DataFolder, LocksThatAReaderTakesKeepNoCopyOut)
{
    makeDataFolder();
    makeDefaults();
    writeBytes(userListFile(), std::string("\x00\x01\x03" "Ann", 6));
    const QString lockFile = dataDir + "/" + FolderLock::kLockFileName;
    { FolderLock earlierStart{FolderItem(dataDir)}; }
    Globals::resetToFirstValues();
    using Reader = TestSupport::ReaderLocks;
    const bool anotherPerson = ::geteuid() == 0;
    const Reader reader(dataDir, anotherPerson ? Reader::Both : Reader::File, anotherPerson ? 4003 : 0, 4103);
    ASSERT_EQ(reader.whyNot(), anotherPerson ? "(f)" : "") << "whether the reader may open the file";
    ::testing::internal::CaptureStderr();
    App().Event_Open();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              anotherPerson ? ""
                            : "kavora: the data folder \"" + dataDir.toStdString() +
                                  "\" can be locked on this computer only, because its lock file \"" +
                                  lockFile.toStdString() +
                                  "\" is locked for reading by another program; make sure that no copy of Kavora on "
                                  "another computer uses it at the same time.\n");
    EXPECT_TRUE(App().myMainW);
    EXPECT_TRUE(rec->messages.empty()) << rec->messages.front();
    EXPECT_TRUE(quits.empty());
}

// Where the folder's own lock cannot be had here and the lock file is held
// for reading, and the kernel's list of locks does not show this copy's share
// (a drive whose locks it does not keep), nothing tells whether another copy
// runs: the start says so, naming the file and the system's reason and how
// to go on, and writes nothing. So too where the lock file is missing and
// another program, which may write the data folder, holds its lock: the
// start names it, and leaves the file for that program to make.
TEST_F(DataFolder, WhereNothingTellsWhetherACopyRunsTheStartSaysSoAndQuits)
{
    makeDataFolder();
    makeDefaults();
    { FolderLock earlierStart{FolderItem(dataDir)}; }
    const std::string folder = dataDir.toStdString(), file = folder + "/" + FolderLock::kLockFileName;
    const std::string head = "Kavora cannot tell whether another copy of it is running for the data folder \"" +
                             folder + "\": its lock file \"" + file + "\" ";
    struct Case {
        const char* name;
        std::function<void()> hold;
        std::string said;
    };
    int heldFolder = -1;
    const auto letGo = qScopeGuard([&heldFolder] {
        if (heldFolder >= 0)
            ::close(heldFolder);
    });
    const Case cases[] = {
        {"the file held for reading, the folder's lock not to be had",
         [] {
             FolderLock::SetLockers(noLocksHere, heldByAnother, someoneReadsIt);
             FolderLock::SetSystemFileReader([](const char* path) {
                 return std::string(path) == "/proc/locks" ? std::string() : Mounts::ReadSystemText(path);
             });
         },
         head + "is locked for reading by another program, and the data folder itself cannot be locked here (No "
                "locks available).\rStart Kavora again once that program has let go of the file; this one will "
                "quit."},
        {"the file missing, the folder's lock held by a program that may write it",
         [&] {
             ASSERT_TRUE(QFile::remove(dataDir + "/" + FolderLock::kLockFileName));
             heldFolder = ::open(QFile::encodeName(dataDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             ASSERT_EQ(::flock(heldFolder, LOCK_EX | LOCK_NB), 0);
         },
         head + "is missing, and the data folder itself is locked by \"" +
             Mounts::ReadSystemText("/proc/self/comm").substr(0, Mounts::ReadSystemText("/proc/self/comm").find('\n')) +
             "\" (process " + std::to_string(::getpid()) + ").\rStart Kavora again once that program has let go of "
             "the data folder; this one will quit."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Globals::resetToFirstValues();
        rec->messages.clear();
        quits.clear();
        c.hold();
        const auto before = snapshot(root.path());
        ::testing::internal::CaptureStderr();
        App().Event_Open();
        EXPECT_EQ(rec->messages, std::vector<std::string>{c.said});
        std::string printed = c.said;
        std::replace(printed.begin(), printed.end(), '\r', ' ');
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "kavora: " + printed + "\n");
        EXPECT_EQ(quits, std::vector<int>{1});
        EXPECT_FALSE(App().myMainW);
        FolderLock::SetLockers(nullptr);
        FolderLock::SetSystemFileReader(nullptr);
        // Nothing written: not even a lock file, which is the folder's holder's to make.
        EXPECT_EQ(snapshot(root.path()), before);
    }
}

// The owner's own program (a backup tool) holds the lock file for reading
// while one who may only read the data folder (as root, another person with
// the others' rights; otherwise this person, whom the kernel's ids are told
// to be such a one's) holds the folder's lock: the owner's copy starts, and
// says once, on standard error, that its lock holds on this computer only.
TEST_F(DataFolder, AReaderOfTheFolderAndTheOwnersToolReadingTheFileKeepNoCopyOut)
{
    makeDataFolder();
    makeDefaults();
    writeBytes(userListFile(), std::string("\x00\x01\x03" "Ann", 6));
    const QString lockFile = dataDir + "/" + FolderLock::kLockFileName;
    { FolderLock earlierStart{FolderItem(dataDir)}; }
    Globals::resetToFirstValues();
    using Reader = TestSupport::ReaderLocks;
    ASSERT_EQ(::chmod(QFile::encodeName(dataDir).constData(), 0755), 0);
    const Reader folderReader(dataDir, Reader::Folder, ::geteuid() == 0 ? 4003 : 0, 4103);
    const Reader tool(dataDir, Reader::File);
    ASSERT_EQ(folderReader.whyNot() + tool.whyNot(), "");
    if (::geteuid() != 0)
        FolderLock::SetSystemFileReader(TestSupport::mayOnlyReadAs(folderReader.pid()));
    const auto told = qScopeGuard([] { FolderLock::SetSystemFileReader(nullptr); });
    ::testing::internal::CaptureStderr();
    App().Event_Open();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kavora: the data folder \"" + dataDir.toStdString() +
                  "\" can be locked on this computer only, because its lock file \"" + lockFile.toStdString() +
                  "\" is locked for reading by another program; make sure that no copy of Kavora on another "
                  "computer uses it at the same time.\n");
    EXPECT_TRUE(App().myMainW);
    EXPECT_TRUE(rec->messages.empty()) << rec->messages.front();
    EXPECT_TRUE(quits.empty());
}

// The file's lock had, but kept on this mount (a FUSE drive that passes no
// locks on, which leaves the kernel's own lock on the file) or on this
// computer (NFS mounted nolock or local_lock, SMB nobrl): the start says so in
// one line on standard error and goes on. Where the lock reaches the server,
// nothing is said. On a FUSE drive that refuses the file's lock, the folder's
// own lock holds for this mount alone, and the line says that.
TEST_F(DataFolder, WhereTheFilesLockHoldsOnThisMountOnlyTheStartSaysSo)
{
    struct Case {
        const char* name;
        std::string type, options;
        bool kernelKeepsIt;
        std::string said;
        Locker file = nullptr;
    };
    const std::string folder = "kavora: the data folder \"" + dataDir.toStdString() + "\" can be locked ";
    const std::string throughAnotherMount = "; make sure that no copy of Kavora uses it through another mount or from "
                                            "another computer at the same time.\n";
    const std::string thisComputerOnly =
        "; make sure that no copy of Kavora on another computer uses it at the same time.\n";
    const Case cases[] = {
        {"a FUSE drive that passes no locks on", "fuse.sshfs", "rw,user_id=0,group_id=0", true,
         folder + "through this mount only, because its FUSE drive (\"fuse.sshfs\") does not lock files itself" +
             throughAnotherMount},
        {"a FUSE drive that passes them on", "fuse.mfs", "rw,user_id=0,group_id=0", false, ""},
        {"a FUSE drive that refuses them", "fuse.kavora", "rw", false,
         folder + "through this mount only, because its lock file \"" + dataDir.toStdString() + "/" +
             FolderLock::kLockFileName + "\" cannot be locked (Permission denied)" + throughAnotherMount,
         refusedAccess},
        {"NFS mounted nolock", "nfs", "rw,vers=3,nolock,local_lock=all", true,
         folder + "on this computer only, because it is mounted with \"nolock\" (\"nfs\")" + thisComputerOnly},
        {"NFS locking byte ranges here", "nfs4", "rw,vers=4.2,local_lock=posix", true,
         folder + "on this computer only, because it is mounted with \"local_lock=posix\" (\"nfs4\")" + thisComputerOnly},
        {"NFS locking on the server", "nfs4", "rw,vers=4.2,local_lock=none", true, ""},
        {"SMB mounted nobrl", "cifs", "rw,vers=3.1.1,nobrl", true,
         folder + "on this computer only, because it is mounted with \"nobrl\" (\"cifs\")" + thisComputerOnly},
        {"SMB locking on the server", "cifs", "rw,vers=3.1.1", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        makeDataFolder();
        makeDefaults();
        Globals::resetToFirstValues();
        FolderLock::SetLockers(nullptr, c.file);
        // The mount table and the kernel's locks as this mount would show
        // them, for the lock file as it is when they are read.
        const QByteArray lockFile = QFile::encodeName(dataDir + "/" + FolderLock::kLockFileName);
        FolderLock::SetSystemFileReader([&c, lockFile](const char* path) {
            struct stat st {};
            if (::stat(lockFile.constData(), &st) != 0)
                return std::string();
            char device[32], locked[96];
            std::snprintf(device, sizeof device, "%u:%u", major(st.st_dev), minor(st.st_dev));
            std::snprintf(locked, sizeof locked, "1: OFDLCK ADVISORY  WRITE -1 %02x:%02x:%lu 0 EOF\n",
                          major(st.st_dev), minor(st.st_dev), static_cast<unsigned long>(st.st_ino));
            if (std::string(path) == "/proc/locks")
                return c.kernelKeepsIt ? std::string(locked) : std::string();
            return "61 22 " + std::string(device) + " / /mnt rw,relatime - " + c.type + " srv:/x " + c.options + "\n";
        });
        ::testing::internal::CaptureStderr();
        App().Event_Open();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
        EXPECT_TRUE(App().myMainW);
        EXPECT_TRUE(rec->messages.empty());
        EXPECT_TRUE(quits.empty());
    }
}

// What the lock misses is said once the start goes on with a diary open,
// and only then: a box the start shows before (here a damaged preferences
// file's) comes first, as the start could still be refused after it.
TEST_F(DataFolder, WhatTheLockMissesIsSaidOnceTheStartGoesOn)
{
    startAfresh();
    makeDataFolder();
    makeDefaults();
    Globals::resetToFirstValues();
    const QByteArray lockFile = QFile::encodeName(dataDir + "/" + FolderLock::kLockFileName);
    FolderLock::SetSystemFileReader([lockFile](const char* path) {
        struct stat st {};
        if (::stat(lockFile.constData(), &st) != 0)
            return std::string();
        char device[32], locked[96];
        std::snprintf(device, sizeof device, "%u:%u", major(st.st_dev), minor(st.st_dev));
        std::snprintf(locked, sizeof locked, "1: OFDLCK ADVISORY  WRITE -1 %02x:%02x:%lu 0 EOF\n", major(st.st_dev),
                      minor(st.st_dev), static_cast<unsigned long>(st.st_ino));
        if (std::string(path) == "/proc/locks")
            return std::string(locked);
        return "61 22 " + std::string(device) + " / /mnt rw,relatime - fuse.sshfs srv:/x rw,user_id=0,group_id=0\n";
    });
    writeBytes(prefsFile(), std::string("\x09" "Ann", 4));   // its start-up user cut short
    // Standard error goes to a file that each box reads as it comes.
    QTemporaryFile err;
    ASSERT_TRUE(err.open());
    std::vector<std::string> saidAtBox;
    Seam::SetMsgBoxHandler([&](const std::string& text) {
        rec->messages.push_back(text);
        saidAtBox.push_back(bytes(err.fileName()));
    });
    std::fflush(stderr);
    const int kept = ::dup(2);
    ASSERT_GE(kept, 0);
    ::dup2(err.handle(), 2);
    App().Event_Open();
    std::fflush(stderr);
    ::dup2(kept, 2);
    ::close(kept);
    ASSERT_FALSE(saidAtBox.empty());
    EXPECT_NE(rec->messages[0].find("kavora2010_Prefs"), std::string::npos) << rec->messages[0];
    EXPECT_EQ(saidAtBox[0], "") << "nothing said before the start goes on";
    EXPECT_EQ(bytes(err.fileName()), "kavora: the data folder \"" + dataDir.toStdString() +
                                         "\" can be locked through this mount only, because its FUSE drive "
                                         "(\"fuse.sshfs\") does not lock files itself; make sure that no copy of Kavora "
                                         "uses it through another mount or from another computer at the same time.\n");
    EXPECT_TRUE(App().myMainW);
    EXPECT_TRUE(quits.empty());
}

// A normal end (the application object goes, as the program's end deletes
// it) lets go of the lock file's lock while the file is still open: a FUSE
// drive that passes locks on is never told of it when the file is closed.
TEST_F(DataFolder, ANormalEndReleasesTheLockFilesLockBeforeClosingIt)
{
    makeDataFolder();
    makeDefaults();
    Globals::resetToFirstValues();
    LockReleaseRecord::start(dataDir + "/" + FolderLock::kLockFileName);
    FolderLock::SetLockers(nullptr, nullptr, nullptr, LockReleaseRecord::recorded);
    App().Event_Open();
    ASSERT_TRUE(App().myMainW);
    EXPECT_TRUE(LockReleaseRecord::seen().empty()) << "held while the program runs";
    delete &App();
    EXPECT_EQ(LockReleaseRecord::seen(), std::vector<std::string>{"open, held, then free"});
}

// A start whose user cannot be opened (something that is no folder where the
// user's folder belongs) says what it could not do once, and ends, having
// written nothing: neither the preferences (nor their folder) nor the user
// list that name the user, nor any folder.
// The data folder lets the person make a diary of their own, so the message
// says whose the diary is, and the user manager follows, offering to add a
// user (the list holds no other); closed without one, the start ends with
// nothing written.
TEST_F(DataFolder, AStartThatCannotOpenItsUserSaysSoOnceAndEndsWithNothingWritten)
{
    struct Case {
        const char* name;
        const char* user;
        bool userList, prefsNameTheUser;
    };
    const Case cases[] = {
        {"a first start", "New User", false, false},
        {"a returning user without preferences", "Ann", true, false},
        {"a returning user without a user list", "Ann", false, true},
    };
    const passwd* account = ::getpwuid(::geteuid());
    const std::string you = account ? "the account \"" + std::string(account->pw_name) + "\""
                                    : "the account with number " + std::to_string(::geteuid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        QDir().mkpath(dataDir);
        if (c.userList) {
            makeDataFolder();
            makeDefaults();
            writeBytes(userListFile(), std::string("\x00\x01\x03" "Ann", 6));
        }
        if (c.prefsNameTheUser) {
            Globals::gStartUser = c.user;
            ASSERT_TRUE(App().writePrefs());
        } else {
            ASSERT_TRUE(QDir(prefsDir).removeRecursively());
        }
        Globals::resetToFirstValues();
        const std::string userFolder = dataDir.toStdString() + "/" + c.user + "'s Data";
        writeBytes(QString::fromStdString(userFolder), "not a folder");
        const auto before = snapshot(root.path());
        ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
        script.Answer([](Window& w) { w.Close(); });   // the user manager, closed without a choice
        ::testing::internal::CaptureStderr();
        App().Event_Open();
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(rec->messages,
                  (std::vector<std::string>{"The folder \"" + userFolder +
                                           "\" cannot be used: something that is not a folder has its name.\r"
                                           "The diary of \"" + c.user + "\" is your own (" + you + ").\r"
                                           "Add another user in the window that follows; closing it "
                                           "without adding a user quits Kavora.",
                                           std::string("No user was added, and the diary of \"") + c.user +
                                               "\" cannot be opened: Kavora will quit."}));
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].what, "chooseUser");
        EXPECT_EQ(quits, std::vector<int>{1});
        ASSERT_TRUE(App().myMainW);
        EXPECT_FALSE(App().myMainW->isVisible());
        // The lock's own file alone is new: it is made before anything is
        // read, so that no other copy runs meanwhile, and it stays for good.
        auto after = snapshot(root.path());
        EXPECT_EQ(after.erase("Kavora/kavora Data/" + std::string(FolderLock::kLockFileName)), 1u);
        EXPECT_EQ(after, before);
        EXPECT_EQ(QFileInfo::exists(prefsDir), c.prefsNameTheUser);
    }
}

// A copy laid out as packages are (an executable in <x>/bin beside
// <x>/share/kavora/programData) keeps the diary in the person's own data
// folder, and makes the folders above it that are missing; where one cannot
// be made, the start is one message that names the folder and why, and
// nothing is written. Any other folder keeps "kavora Data" beside the program,
// as does an application folder that is a "bin" with such a share beside.
TEST_F(DataFolder, APackagedCopysDataFolderIsThePersonsOwn)
{
    const QString prefix = root.path() + "/usr", home = root.path() + "/home", ownBin = root.path() + "/opt/bin";
    QDir().mkpath(prefix + "/share/kavora/programData");
    QDir().mkpath(prefix + "/bin");
    QDir().mkpath(home);
    QDir().mkpath(root.path() + "/opt/share/kavora/programData");
    QDir().mkpath(ownBin + "/kavora Data");
    const QByteArray homeBefore = qgetenv("HOME"), dataBefore = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(home));
    qunsetenv("XDG_DATA_HOME");
    struct {
        QString appFolder;
        bool packaged;
    } const layouts[] = {{prefix + "/bin", true}, {prefix, false}, {appDir, false}, {root.path() + "/home/bin", false}, {ownBin, false}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.appFolder.toStdString());
        QDir().mkpath(l.appFolder);
        SpecialFolder::SetApplicationFolder(l.appFolder);
        EXPECT_EQ(SpecialFolder::LaidOutAsPackage(l.appFolder), l.packaged);
        const FolderItemPtr named = Installation::namedDataFolder();
        ASSERT_TRUE(named);
        EXPECT_EQ(named->NativePath(), l.packaged ? home + "/.local/share/kavora" : l.appFolder + "/kavora Data");
        EXPECT_EQ(Installation::programDataFolder(*named)->NativePath(),
                  l.packaged ? prefix + "/share/kavora/programData" : named->NativePath() + "/programData");
        EXPECT_EQ(SpecialFolder::Resources()->NativePath(),
                  (l.packaged ? prefix + "/share/kavora" : l.appFolder) + "/resources");
    }

    SpecialFolder::SetApplicationFolder(prefix + "/bin");
    const QString dataHome = home + "/.local/share";
    writeBytes(home + "/.local", "a file where a folder belongs");
    const auto before = snapshot(root.path());
    ::testing::internal::CaptureStderr();
    App().Event_Open();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rec->messages, std::vector<std::string>{"Error in reading program data folder\r\"" + dataHome.toStdString() +
                                                      "/kavora\": its folder \"" + home.toStdString() +
                                                      "/.local\" is not a folder."});
    EXPECT_EQ(quits, std::vector<int>{1});
    EXPECT_FALSE(App().myMainW);
    EXPECT_EQ(snapshot(root.path()), before);

    // Without a home folder to put it in (root's overrides set aside, a
    // home that may not be written).
    if (::geteuid() != 0) {
        startAfresh();
        SpecialFolder::SetApplicationFolder(prefix + "/bin");
        QFile::remove(home + "/.local");
        ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0555), 0);
        ::testing::internal::CaptureStderr();
        App().Event_Open();
        ::testing::internal::GetCapturedStderr();
        ::chmod(QFile::encodeName(home).constData(), 0755);
        EXPECT_EQ(rec->messages,
                  std::vector<std::string>{"Error in reading program data folder\r\"" + dataHome.toStdString() +
                                           "/kavora\": its folder \"" + home.toStdString() +
                                           "/.local\" could not be made (Permission denied)."});
        EXPECT_EQ(quits, std::vector<int>{1});
    }
    qputenv("HOME", homeBefore);
    if (!dataBefore.isNull())
        qputenv("XDG_DATA_HOME", dataBefore);
}
