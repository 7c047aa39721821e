// Where the diary is: a data folder the person moved elsewhere and replaced
// with a link is followed once and used (and locked) as the folder it leads
// to; one that cannot be used ends the start with one message and nothing
// written; and where the folder itself cannot be locked, a file in it is.
#include "app_fixture.h"

#include <QCoreApplication>
#include <cerrno>
#include <functional>
#include "platform/core/folderlock.h"
#include "save_blockers.h"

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

    bool secondCopyRuns(const QString& appFolder)
    {
        const SecondCopy second = startSecondCopy(appFolder);
        return second.ran && second.quits.empty();
    }

    void TearDown() override
    {
        FolderLock::SetFolderLocker(nullptr);
        AppFixture::TearDown();
    }
};

int refusedAsOnNfs(int, int)
{
    errno = ENOLCK;
    return -1;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();   // a fresh start over fresh folders each time
        QDir(appDir).removeRecursively();
        QDir(prefsDir).removeRecursively();
        SetUp();
        quits.clear();
        c.make(otherDisk.path(), dataDir);
        const auto before = snapshot(root.path()), beforeThere = snapshot(otherDisk.path());
        ::testing::internal::CaptureStderr();
        App().Event_Open();
        const std::string printed = ::testing::internal::GetCapturedStderr();
        const std::string message = "Error in reading program data folder\r\"" + dataDir.toStdString() + "\": " +
                                    c.problem + ".";
        EXPECT_EQ(rec->messages, std::vector<std::string>{message});
        EXPECT_EQ(printed, "kavora: Error in reading program data folder \"" + dataDir.toStdString() + "\": " +
                               c.problem + ".\n");
        EXPECT_EQ(quits, std::vector<int>{1});
        EXPECT_FALSE(App().myMainW);
        EXPECT_EQ(snapshot(root.path()), before);
        EXPECT_EQ(snapshot(otherDisk.path()), beforeThere) << "nothing made where the link leads";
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

// On a filesystem that locks only files open for writing (NFS), the lock is a
// file in the data folder: a second copy is still refused, and the first start
// over such a folder says nothing about locks.
TEST_F(DataFolder, WhereTheFolderCannotBeLockedASecondCopyIsStillRefused)
{
    FolderLock::SetFolderLocker(refusedAsOnNfs);
    makeDataFolder();
    makeDefaults();
    ::testing::internal::CaptureStderr();
    App().Event_Open();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(App().myMainW);
    EXPECT_FALSE(secondCopyRuns(appDir));
    EXPECT_EQ(rec->messages, std::vector<std::string>{kAlreadyRunning});
}

// Where no lock at all can be had, the program starts as it would without one
// and says so once, on standard error.
TEST_F(DataFolder, WhereNoLockCanBeHadTheProgramStartsAndSaysSo)
{
    FolderLock::SetFolderLocker(refusedAsOnNfs);
    makeDataFolder();
    makeDefaults();
    App().Event_Open();   // the first start makes the files the data folder holds
    ASSERT_TRUE(App().myMainW);
    delete &App();
    ASSERT_TRUE(QFile::remove(dataDir + "/" + FolderLock::kLockFileName));
    const SaveBlock block = ::geteuid() == 0 ? SaveBlock::ImmutableFolder : SaveBlock::ReadOnlyFolder;
    SaveBlocker blocker(block, userListFile(), nullptr, 0);
    const std::string why = blocker.apply();
    if (!why.empty())
        GTEST_SKIP() << saveBlockName(block) << ": " << why;
    rec->messages.clear();
    App().setQuitHandler([this](int status) { quits.push_back(status); });
    ::testing::internal::CaptureStderr();
    App().Event_Open();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kavora: the data folder \"" + dataDir.toStdString() +
                  "\" cannot be locked here; make sure that no other copy of Kavora uses it at the same time.\n");
    EXPECT_TRUE(App().myMainW);
    EXPECT_TRUE(rec->messages.empty());
    EXPECT_TRUE(quits.empty());
}
