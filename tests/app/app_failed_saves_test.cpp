// The preferences and the user list against every real cause of a failed save:
// the old file kept byte for byte, exactly one message naming the file, nothing
// else in the folder, and the save works once the cause is gone. Also the user
// list that names one folder twice.
#include <memory>
#include "app_fixture.h"
#include "save_blockers.h"

namespace {

struct AppSaver {
    const char* name;
    bool prefs;   // the preferences file, else the user list
    std::function<void(int)> fill;   // the round's content
    std::function<bool()> save;
    bool makesItsFolder;   // a missing folder is made, not a failure
};

void PrintTo(const AppSaver& s, std::ostream* os) { *os << s.name; }

const AppSaver kAppSavers[] = {
    {"prefs", true,
     [](int round) {
         Globals::gStartUser = "Ann";
         Globals::gUserQuoteStr = std::string(200, static_cast<char>('a' + round));
     },
     [] { return App().writePrefs(); }, true},
    {"userList", false,
     [](int round) {
         // Large enough that a nearly full disk cannot take it.
         Globals::gUserName.assign(1, std::string());
         for (int i = 0; i < 100; ++i)
             Globals::gUserName.push_back(std::string(100, static_cast<char>('a' + round)) + std::to_string(i));
         Globals::gUserCount = 100;
     },
     [] { return App().saveUserList(); }, false},
};

using Case = std::tuple<AppSaver, SaveBlock>;

class AppFailedSaveTest : public AppFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        if (isDiskBlock(std::get<1>(GetParam())))
            disk = std::make_unique<SmallDisk>(root.path());
        AppFixture::SetUp();
        makeDataFolder();
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        disk.reset();
    }
    std::unique_ptr<SmallDisk> disk;
};

TEST_P(AppFailedSaveTest, KeepsTheOldFileAndTheFolder)
{
    const auto& [saver, block] = GetParam();
    const QString file = saver.prefs ? prefsFile() : userListFile();
    saver.fill(0);
    ASSERT_TRUE(saver.save());
    const std::string old = bytes(file);
    saver.fill(1);
    ASSERT_TRUE(saver.save());
    const std::string fresh = bytes(file);
    writeBytes(file, old);

    if (block == SaveBlock::MissingFolder && saver.makesItsFolder) {
        // A new account has no preferences folder yet: the save makes it.
        const QString folder = QFileInfo(file).absolutePath();
        ASSERT_TRUE(QDir(folder).removeRecursively());
        EXPECT_TRUE(saver.save());
        EXPECT_TRUE(bytes(file) == fresh);
        EXPECT_TRUE(rec->messages.empty());
        return;
    }
    {
        SaveBlocker blocker(block, file, disk.get(), static_cast<qint64>(fresh.size()));
        const std::string why = blocker.apply();
        if (!why.empty())
            GTEST_SKIP() << saveBlockName(block) << ": " << why;
        const QStringList before = blocker.entries();
        const bool saved = saver.save();
        const QStringList after = blocker.entries();
        blocker.lift();

        EXPECT_FALSE(saved);
        ASSERT_EQ(rec->messages.size(), 1u);
        EXPECT_NE(rec->messages[0].find(file.toStdString()), std::string::npos) << rec->messages[0];
        rec->messages.clear();
        EXPECT_EQ(after, before);
    }
    if (block == SaveBlock::FolderInPlace)
        EXPECT_EQ(bytes(file), "<missing>");
    else
        EXPECT_TRUE(bytes(file) == old) << "the old file was not kept: " << bytes(file).size() << " bytes";

    ASSERT_TRUE(saver.save());
    EXPECT_TRUE(bytes(file) == fresh);
    EXPECT_TRUE(rec->messages.empty());
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + saveBlockName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Savers, AppFailedSaveTest,
                         ::testing::Combine(::testing::ValuesIn(kAppSavers), ::testing::ValuesIn(kAllSaveBlocks)),
                         caseName);

// Mac Roman "Caf\x8E" and UTF-8 "Café" name one folder: the second spelling
// would open the first one's diary, so it stays off the list.
TEST_F(AppFixture, UsersSharingAFolderAreNeverBothOnTheList)
{
    makeDataFolder();
    auto pstr = [](const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; };
    writeBytes(userListFile(), std::string("\0\x04", 2) + pstr("Caf\x8E") + pstr("Bob") + pstr("Caf\xC3\xA9") +
                                   pstr("Bob's"));
    ASSERT_TRUE(App().readUserList());
    EXPECT_EQ(Globals::gUserCount, 3);
    EXPECT_EQ(Globals::gUserName, (std::vector<std::string>{"", "Caf\x8E", "Bob", "Bob's"}));
    ASSERT_EQ(rec->messages.size(), 1u);
    EXPECT_NE(rec->messages[0].find(userListFile().toStdString()), std::string::npos) << rec->messages[0];
    EXPECT_NE(rec->messages[0].find("\"Caf\xC3\xA9\""), std::string::npos) << rec->messages[0];
}

}
