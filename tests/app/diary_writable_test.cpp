// A diary the person may not write (one another person made, a folder or a
// file made read-only) is said when its user is opened: at start, one message
// and status 1 with nothing written; at a switch, the switch is refused and the
// current user stays. Never discovered at the first save.
#include "app_fixture.h"

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/core/folderlock.h"
#include "root_bound.h"
#include "windows/main/main.h"

namespace {

// Another person on this computer.
constexpr uid_t kOtherPerson = 65534;

class DiaryWritable : public AppFixture {
protected:
    QString userDir(const std::string& name) const
    {
        return dataDir + "/" + QString::fromStdString(name) + "'s Data";
    }

    // Ann's and Bob's diaries, each opened once, so that every folder and
    // file is there, over fresh folders; then a fresh start.
    void makeDiaries()
    {
        TearDown();
        QDir(root.path()).removeRecursively();
        SetUp();
        quits.clear();
        makeDataFolder();
        makeDefaults();
        App().myMainW = Window::Make<Main>();
        for (const char* name : {"Ann", "Bob"}) {
            Globals::gWhichUser = name;
            ASSERT_TRUE(App().setCurrentUser());
            ASSERT_TRUE(Globals::gCurrentData->saveWtLogMonth(3));
        }
        TearDown();
        SetUp();
        writeBytes(userListFile(), std::string("\x00\x02\x03" "Ann\x03" "Bob", 10));
    }

    // Ann's folders opened again, however the test ends.
    void TearDown() override
    {
        ::chmod(QFile::encodeName(userDir("Ann")).constData(), 0755);
        ::chmod(QFile::encodeName(userDir("Ann") + "/2010").constData(), 0755);
        AppFixture::TearDown();
    }
};

struct Case {
    const char* name;
    // Makes Ann's diary unwritable in one way; gives the first line of the
    // message that names what is at fault.
    std::function<std::string(DiaryWritable&, const QString& ann)> block;
};

std::string path(const QString& p) { return p.toStdString(); }

const Case kCases[] = {
    {"her folder is read-only",
     [](DiaryWritable&, const QString& ann) {
         ::chmod(QFile::encodeName(ann).constData(), 0555);
         return "The folder \"" + path(ann) + "\" cannot be written (Permission denied).";
     }},
    {"the year folder is read-only",
     [](DiaryWritable&, const QString& ann) {
         ::chmod(QFile::encodeName(ann + "/2010").constData(), 0555);
         return "The folder \"" + path(ann + "/2010") + "\" cannot be written (Permission denied).";
     }},
    {"a food list is read-only",
     [](DiaryWritable&, const QString& ann) {
         ::chmod(QFile::encodeName(ann + "/favoritesList").constData(), 0444);
         return "The file \"" + path(ann + "/favoritesList") +
                "\" cannot be saved: it is read-only (Permission denied).";
     }},
    {"a month is another person's",
     [](DiaryWritable&, const QString& ann) {
         const QByteArray month = QFile::encodeName(ann + "/2010/wtLog3");
         if (::geteuid() != 0) {   // only root can give a file away: the owner's own read-only file instead
             ::chmod(month.constData(), 0444);
             return "The file \"" + path(ann + "/2010/wtLog3") + "\" cannot be saved: it is read-only (Permission denied).";
         }
         ::chown(month.constData(), kOtherPerson, kOtherPerson);
         return "The file \"" + path(ann + "/2010/wtLog3") +
                "\" cannot be saved: it is another person's file, which you may not write (Permission denied).";
     }},
};

}

TEST_F(DiaryWritable, AStartOnADiaryThePersonMayNotWriteSaysSoOnceAndWritesNothing)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        makeDiaries();
        // The preferences name no user: the start opens the first on the list
        // and would write preferences that name her.
        ASSERT_TRUE(QDir(prefsDir).removeRecursively());
        Globals::resetToFirstValues();
        const std::string refusal = c.block(*this, userDir("Ann"));
        const auto before = snapshot(root.path());
        {
            RootBoundByPermissions bound;
            ASSERT_TRUE(bound.binds()) << bound.why();
            expectStartEndsSaying(refusal + "\rKavora cannot open the diary of \"Ann\" and will quit.");
        }
        auto after = snapshot(root.path());
        after.erase("Kavora/kavora Data/" + std::string(FolderLock::kLockFileName));
        EXPECT_EQ(after, before);
        EXPECT_FALSE(QFileInfo::exists(prefsDir));
    }
}

TEST_F(DiaryWritable, ASwitchToADiaryThePersonMayNotWriteIsRefusedAndTheUserStays)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        makeDiaries();
        makeDataFolder();
        App().myMainW = Window::Make<Main>();
        switchTo("Bob");
        const std::string refusal = c.block(*this, userDir("Ann"));
        const auto before = snapshot(root.path());
        {
            RootBoundByPermissions bound;
            ASSERT_TRUE(bound.binds()) << bound.why();
            Globals::gWhichUser = "Ann";
            EXPECT_FALSE(App().setCurrentUser());
        }
        EXPECT_EQ(rec->messages, std::vector<std::string>{refusal + "\rThe user was not changed."});
        EXPECT_EQ(App().loadedUser(), "Bob");
        EXPECT_EQ(Globals::gWhichUser, "Bob");
        EXPECT_EQ(Globals::gUserFolder->NativePath(), userDir("Bob"));
        EXPECT_EQ(snapshot(root.path()), before);
    }
}
