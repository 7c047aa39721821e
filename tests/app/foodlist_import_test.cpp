// Importing another user's food list: the copies land in the own list file, the
// program ends on its own user, and a refused switch never becomes an import.
#include "app_fixture.h"

#include <QLabel>
#include "app/foodlistimport.h"
#include "ui_main.h"
#include "window_refs.h"
#include "windows/main/main.h"

namespace {

using FoodListImport::importList;
using FoodListImport::Result;

class ImportTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        makeDataFolder();
        makeDefaults();
        App().myMainW = Window::Make<Main>();
        // Bob's lists differ from the defaults that Ann starts with.
        switchTo("Bob");
        auto& bob = *Globals::gCurrentData;
        for (const char* name : {"rye", "kefir"}) {
            auto f = std::make_shared<foodItem>();
            f->init();
            f->name = name;
            f->measureTyp = "g";
            f->servSizPartTxt = "1/2";
            f->kiloCalories = 55.5;
            f->foodTypIndex = 17;
            bob.addFoodItem(f, "base");
            bob.addFoodItem(f, "favorites");
        }
        ASSERT_TRUE(bob.saveDB("base"));
        ASSERT_TRUE(bob.saveDB("favorites"));
        switchTo("Ann");
        rec->messages.clear();
    }

    QString file(const std::string& user, const std::string& whichDB) const
    {
        return dataDir + "/" + QString::fromStdString(user) + "'s Data/" +
               (whichDB == "base" ? "baseList" : "favoritesList");
    }
    static QString userShown() { return windowAs<Main>(App().myMainW)->ui->userNameST->text(); }
    static std::string other(const std::string& key) { return key == "base" ? "favorites" : "base"; }
};

TEST_F(ImportTest, CopiesTheOtherUsersListIntoTheOwnFile)
{
    for (const std::string key : {"base", "favorites"}) {
        SCOPED_TRACE(key);
        const std::string bobFile = bytes(file("Bob", key));
        const std::string annOther = bytes(file("Ann", other(key)));
        const ino_t annOtherInode = inode(file("Ann", other(key)));

        EXPECT_EQ(importList("Bob", key), Result::Imported);
        EXPECT_EQ(App().loadedUser(), "Ann");
        EXPECT_EQ(Globals::gWhichUser, "Ann");
        EXPECT_EQ(userShown(), "Ann");
        EXPECT_EQ(bytes(file("Ann", key)), bobFile);
        EXPECT_EQ(bytes(file("Bob", key)), bobFile);
        EXPECT_EQ(bytes(file("Ann", other(key))), annOther);
        EXPECT_EQ(inode(file("Ann", other(key))), annOtherInode);

        const auto& store = *Globals::gCurrentData;
        const auto& list = key == "base" ? store.userBase : store.userFavorites;
        // The defaults Bob started with, then his two own foods.
        const int n = key == "base" ? 5 : 3;
        ASSERT_EQ(UBound(list), n);
        EXPECT_EQ(key == "base" ? store.baseCount : store.favoriteCount, n);
        EXPECT_TRUE(list[0]);
        EXPECT_EQ(list[n]->name, "kefir");
        EXPECT_EQ(list[n]->foodTypIndex, 17);
        EXPECT_NE(list[n - 1], list[n]);
    }
    EXPECT_TRUE(rec->messages.empty());

    // From oneself: the same content, written again.
    const std::string before = bytes(file("Ann", "base"));
    const ino_t inodeBefore = inode(file("Ann", "base"));
    EXPECT_EQ(importList("Ann", "base"), Result::Imported);
    EXPECT_EQ(bytes(file("Ann", "base")), before);
    EXPECT_NE(inode(file("Ann", "base")), inodeBefore);
}

TEST_F(ImportTest, EmptyListAbortsWithTheUsersName)
{
    switchTo("Bob");
    Globals::gCurrentData->clearList("favorites");
    ASSERT_TRUE(Globals::gCurrentData->saveDB("favorites"));
    switchTo("Ann");
    const std::string ann = bytes(file("Ann", "favorites"));
    const ino_t annInode = inode(file("Ann", "favorites"));

    EXPECT_EQ(importList("Bob", "favorites"), Result::NoData);
    ASSERT_EQ(rec->messages.size(), 1u);
    EXPECT_EQ(rec->messages[0], "Import Aborted:  No Data Available from Bob");
    EXPECT_EQ(App().loadedUser(), "Ann");
    EXPECT_EQ(inode(file("Ann", "favorites")), annInode);
    EXPECT_EQ(bytes(file("Ann", "favorites")), ann);
    EXPECT_EQ(Globals::gCurrentData->favoriteCount, 1);
}

TEST_F(ImportTest, RefusedSwitchToTheOtherUserImportsNothing)
{
    // A name that must never become a folder, and a user whose folder cannot be made.
    writeBytes(dataDir + "/Carl's Data", "not a folder");
    const auto before = tree(dataDir);
    const std::string ann = bytes(file("Ann", "base"));
    const ino_t annInode = inode(file("Ann", "base"));
    for (const std::string from : {"../Bob", "Carl"}) {
        SCOPED_TRACE(from);
        rec->messages.clear();
        EXPECT_EQ(importList(from, "base"), Result::NotSwitched);
        EXPECT_EQ(App().loadedUser(), "Ann");
        EXPECT_EQ(Globals::gWhichUser, "Ann");
        EXPECT_EQ(inode(file("Ann", "base")), annInode);
        EXPECT_EQ(bytes(file("Ann", "base")), ann);
        EXPECT_EQ(tree(dataDir), before);
        ASSERT_EQ(rec->messages.size(), 1u);   // the switch's own
        EXPECT_EQ(rec->messages[0].find("Import"), std::string::npos);
    }
}

TEST_F(ImportTest, RefusedSwitchBackWritesNothing)
{
    // Ann's year folder is gone and cannot be made again.
    ASSERT_TRUE(QDir(dataDir + "/Ann's Data/2010").removeRecursively());
    writeBytes(dataDir + "/Ann's Data/2010", "not a folder");
    const std::string ann = bytes(file("Ann", "base"));
    const ino_t annInode = inode(file("Ann", "base"));
    const std::string bob = bytes(file("Bob", "base"));
    const ino_t bobInode = inode(file("Bob", "base"));

    EXPECT_EQ(importList("Bob", "base"), Result::NotSwitchedBack);
    EXPECT_EQ(App().loadedUser(), "Bob");
    EXPECT_EQ(Globals::gWhichUser, "Bob");
    EXPECT_EQ(userShown(), "Bob");
    EXPECT_EQ(inode(file("Ann", "base")), annInode);
    EXPECT_EQ(bytes(file("Ann", "base")), ann);
    EXPECT_EQ(inode(file("Bob", "base")), bobInode);
    EXPECT_EQ(bytes(file("Bob", "base")), bob);
    ASSERT_EQ(rec->messages.size(), 2u);
    EXPECT_EQ(rec->messages[1],
              "Import Aborted:  Ann could not be made the current user again.\rThe current user is Bob.");
}

}
