// Importing another user's food list: the copies land in the own list file, the
// program stays on its own user throughout, the other diary is only read (one
// this person may not write included), and a list that cannot be read never
// becomes an import.
#include "app_fixture.h"

#include <QLabel>
#include "app/foodlistimport.h"
#include "store/uservisit.h"
#include <functional>
#include <optional>
#include "folder_rights.h"
#include "root_bound.h"
#include "save_blockers.h"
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
    EXPECT_EQ(rec->messages[0], "Import Aborted:  No Data Available from \"Bob\"");
    EXPECT_EQ(App().loadedUser(), "Ann");
    EXPECT_EQ(inode(file("Ann", "favorites")), annInode);
    EXPECT_EQ(bytes(file("Ann", "favorites")), ann);
    EXPECT_EQ(Globals::gCurrentData->favoriteCount, 1);
}

TEST_F(ImportTest, AListThatCannotBeReadImportsNothing)
{
    // A name that must never become a folder, and a user whose folder is a file.
    writeBytes(dataDir + "/Carl's Data", "not a folder");
    const auto before = tree(dataDir);
    const std::string ann = bytes(file("Ann", "base"));
    const ino_t annInode = inode(file("Ann", "base"));
    for (const std::string from : {"../Bob", "Carl"}) {
        SCOPED_TRACE(from);
        rec->messages.clear();
        EXPECT_EQ(importList(from, "base"), Result::NotRead);
        EXPECT_EQ(App().loadedUser(), "Ann");
        EXPECT_EQ(Globals::gWhichUser, "Ann");
        EXPECT_EQ(inode(file("Ann", "base")), annInode);
        EXPECT_EQ(bytes(file("Ann", "base")), ann);
        EXPECT_EQ(tree(dataDir), before);
        ASSERT_EQ(rec->messages.size(), 1u);   // the reader's own
        EXPECT_EQ(rec->messages[0].find("Import"), std::string::npos);
    }

    // A folder that cannot be entered is named with the system's reason, never
    // taken for a user who has no lists yet.
    rec->messages.clear();
    {
        ModeWhile closed(dataDir + "/Bob's Data", 0);
        ASSERT_TRUE(closed.changed());
        RootBoundByPermissions bound;
        ASSERT_TRUE(bound.binds()) << bound.why();
        EXPECT_EQ(importList("Bob", "base"), Result::NotRead);
    }
    EXPECT_EQ(rec->messages, std::vector<std::string>{"The folder \"" + dataDir.toStdString() +
                                                      "/Bob's Data\" cannot be entered (Permission denied).\r"
                                                      "Nothing was changed."});
    EXPECT_EQ(bytes(file("Ann", "base")), ann);
    EXPECT_EQ(inode(file("Ann", "base")), annInode);
    EXPECT_EQ(App().loadedUser(), "Ann");
}

// A visit saves nothing in the diary it reads: a damaged list or category file
// there is said, without the promise a reader of the own diary makes, that
// the next save keeps the damaged file aside. Opening that diary to work in
// makes the promise, and its next save keeps it.
TEST_F(ImportTest, ADamagedFileAVisitMeetsIsSaidWithoutPromisingToKeepIt)
{
    const QString categories = dataDir + "/Bob's Data/categoryNames";
    for (const QString& damaged : {file("Bob", "base"), categories}) {
        const std::string good = bytes(damaged);
        writeBytes(damaged, good.substr(0, good.size() - 1));
    }
    const auto before = snapshot(dataDir);
    const std::string said = "The file \"" + file("Bob", "base").toStdString() +
                             "\" is damaged or incomplete and was not read.\rNothing was changed.";
    EXPECT_EQ(importList("Bob", "base"), Result::NotRead);
    EXPECT_EQ(rec->messages, std::vector<std::string>{said});
    rec->messages.clear();
    EXPECT_FALSE(UserVisit::readCategories("Bob"));
    EXPECT_EQ(rec->messages, std::vector<std::string>{"The file \"" + categories.toStdString() +
                                                      "\" is damaged or incomplete and was not read.\r"
                                                      "Nothing was changed."});
    EXPECT_EQ(snapshot(dataDir), before);
    EXPECT_EQ(App().loadedUser(), "Ann");

    rec->messages.clear();
    switchTo("Bob");
    ASSERT_EQ(rec->messages.size(), 2u);
    EXPECT_EQ(rec->messages[0], said + "\rWhen the data is next saved, the damaged file will be kept as "
                                       "\"baseList.damaged\".");
    ASSERT_TRUE(Globals::gCurrentData->saveDB("base"));
    EXPECT_TRUE(exists(file("Bob", "base") + ".damaged"));
}

// A diary this person may not write is read all the same: reading needs no
// right to write. Nothing is made or written in it and Ann stays current.
// Bob's folder read-only, another person's (a person whose groups differ from
// the test's own) or shared through a group Ann is not in; and Cy, never
// opened, in a data folder that cannot be written: the default list, with no
// folder made for Cy.
TEST_F(ImportTest, ImportsFromADiaryThisPersonMayNotWrite)
{
    const QString bob = dataDir + "/Bob's Data";
    const std::string bobsBase = bytes(file("Bob", "base"));
    const std::string defaults = bytes(dataDir + "/programData/baseList");
    const struct Case {
        const char* what;
        std::string from;
        std::function<std::string(RightsWhile&)> block;
        const std::string& imported;
    } cases[] = {
        {"Bob's folder is read-only", "Bob",
         [&](RightsWhile& r) { return r.readOnly(bob); },
         bobsBase},
        {"the data folder is read-only and Cy was never opened", "Cy",
         [&](RightsWhile& r) { return r.readOnly(dataDir); },
         defaults},
        {"Bob's folder is another person's", "Bob",
         [&](RightsWhile& r) { return r.givenAway(bob, 0755, 0644); },
         bobsBase},
        {"Bob's folder is shared through a group Ann is not in", "Bob",
         [&](RightsWhile& r) { return r.givenAway(bob, 0775, 0664); },
         bobsBase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string key : {"base", "favorites"}) {
            SCOPED_TRACE(key);
            const auto before = snapshot(dataDir);
            rec->messages.clear();
            Result result = Result::NotRead;
            {
                RightsWhile rights;
                if (const std::string why = c.block(rights); !why.empty())
                    GTEST_SKIP() << why;
                RootBoundByPermissions bound;
                ASSERT_TRUE(bound.binds()) << bound.why();
                result = importList(c.from, key);
            }
            EXPECT_EQ(result, Result::Imported);
            EXPECT_EQ(rec->messages, std::vector<std::string>{});
            EXPECT_EQ(App().loadedUser(), "Ann");
            EXPECT_EQ(Globals::gWhichUser, "Ann");
            EXPECT_EQ(Globals::gUserFolder->NativePath(), dataDir + "/Ann's Data");
            EXPECT_EQ(userShown(), "Ann");
            if (key == "base") {
                EXPECT_EQ(bytes(file("Ann", "base")), c.imported);
            }
            // Only Ann's list changed.
            auto after = snapshot(dataDir);
            after.erase("Ann's Data/" + file("Ann", key).section('/', -1).toStdString());
            auto expected = before;
            expected.erase("Ann's Data/" + file("Ann", key).section('/', -1).toStdString());
            EXPECT_EQ(after, expected);
            EXPECT_FALSE(exists(dataDir + "/Cy's Data"));
        }
    }
}

// Where Ann's own diary cannot be written any more (her year folder gone with
// a file in its place, her folder made read-only or immutable after the
// start), the import never leaves her in Bob's diary: Bob is only read. Her
// list is saved where its folder takes it; where not, the save's message names
// the file and says why, and her list stays as its file holds it.
TEST_F(ImportTest, AnOwnDiaryThatCannotBeWrittenAnyMoreKeepsItsUser)
{
    const auto bobBefore = snapshot(dataDir + "/Bob's Data");
    const auto names = [] {
        std::vector<std::string> shown;
        for (int32_t i = 1; i <= Globals::gCurrentData->favoriteCount; ++i)
            shown.push_back(Globals::gCurrentData->userFavorites[static_cast<size_t>(i)]->name);
        return shown;
    };

    // The year folder is not where her list is saved: the import goes through.
    ASSERT_TRUE(QDir(dataDir + "/Ann's Data/2010").removeRecursively());
    writeBytes(dataDir + "/Ann's Data/2010", "not a folder");
    EXPECT_EQ(importList("Bob", "base"), Result::Imported);
    EXPECT_EQ(bytes(file("Ann", "base")), bytes(file("Bob", "base")));
    EXPECT_EQ(App().loadedUser(), "Ann");
    EXPECT_EQ(userShown(), "Ann");
    EXPECT_TRUE(rec->messages.empty());

    for (const SaveBlock block : {SaveBlock::ReadOnlyFolder, SaveBlock::ImmutableFolder}) {
        SCOPED_TRACE(saveBlockName(block));
        const std::string ann = bytes(file("Ann", "favorites"));
        const ino_t annInode = inode(file("Ann", "favorites"));
        const std::vector<std::string> inMemory = names();
        rec->messages.clear();
        {
            SaveBlocker blocker(block, file("Ann", "favorites"), nullptr, 0);
            if (const std::string why = blocker.apply(); !why.empty())
                GTEST_SKIP() << why;
            EXPECT_EQ(importList("Bob", "favorites"), Result::Imported);
        }
        ASSERT_EQ(rec->messages.size(), 1u);
        const std::string saveFailed = "The file \"" + file("Ann", "favorites").toStdString() +
                                       "\" could not be saved: its new copy could not be made in its folder (";
        EXPECT_EQ(rec->messages[0].rfind(saveFailed, 0), 0u) << rec->messages[0];
        // A folder the person's rights keep them out of is named with the
        // command that lets them in; an immutable one needs no such command.
        const std::string folder = QFileInfo(file("Ann", "favorites")).absolutePath().toStdString();
        const std::string wayThrough = wayThroughAfter(block, folder);
        EXPECT_TRUE(rec->messages[0].ends_with((wayThrough.empty() ? ")." : wayThrough) +
                                               "\rThe file on disk was left as it was."))
            << rec->messages[0];
        EXPECT_EQ(App().loadedUser(), "Ann");
        EXPECT_EQ(Globals::gWhichUser, "Ann");
        EXPECT_EQ(Globals::gUserFolder->NativePath(), dataDir + "/Ann's Data");
        EXPECT_EQ(userShown(), "Ann");
        EXPECT_EQ(bytes(file("Ann", "favorites")), ann);
        EXPECT_EQ(inode(file("Ann", "favorites")), annInode);
        EXPECT_EQ(names(), inMemory);
        EXPECT_EQ(snapshot(dataDir + "/Bob's Data"), bobBefore);
    }
}

}
