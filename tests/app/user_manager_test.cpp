// Adding, renaming, deleting and recovering users and saving the start-up
// user: the user list file byte for byte after each step, the user folders,
// and refusals that change nothing on disk or in memory.
#include "app_fixture.h"

#include <QLabel>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include "app/usermanager.h"
#include <QDialog>
#include <QTest>
#include "modal_script.h"
#include "folder_rights.h"
#include "root_bound.h"
#include "windows/foodlog/foodlog.h"
#include "windows/main/main.h"
#include "ui_main.h"
#include "window_refs.h"

namespace {
using UserManager::DeleteResult;

std::string listBytes(const std::vector<std::string>& names)
{
    std::string b{'\0', static_cast<char>(names.size())};
    for (const std::string& n : names)
        b += std::string(1, static_cast<char>(n.size())) + n;
    return b;
}

std::vector<std::string> users()
{
    return {Globals::gUserName.begin() + 1, Globals::gUserName.begin() + 1 + Globals::gUserCount};
}

const std::string kT = "\x04true", kF = "\x05" "false";
}

class UserManagerTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        makeDataFolder();
        makeDefaults();
        App().myMainW = Window::Make<Main>();
        Globals::gUserName = {"", "Ann"};
        Globals::gUserCount = 1;
        Globals::gStartUser = "Ann";
        ASSERT_TRUE(App().saveUserList());
        switchTo("Ann");
        rec->messages.clear();
    }

    QString folder(const std::string& name) const { return dataDir + "/" + QString::fromStdString(name) + "'s Data"; }
    std::string shownUser() const { return windowAs<Main>(App().myMainW)->ui->userNameST->text().toStdString(); }

    // A weight saved in the current user's diary, to follow the folder around.
    static void writeDiary(int32_t pounds)
    {
        Globals::gCurrentData->WtLog[3]->theDay[15] = pounds;
        ASSERT_TRUE(Globals::gCurrentData->saveWtLogMonth(3));
    }
    static int32_t weightRead() { return Globals::gCurrentData->WtLog[3]->theDay[15]; }
    std::string diary(const std::string& name) const { return bytes(folder(name) + "/2010/wtLog3"); }
};

TEST_F(UserManagerTest, AddMakeCurrentRenameDeleteAndRecover)
{
    ASSERT_TRUE(UserManager::addUser("Bob"));
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Bob"}));
    EXPECT_FALSE(exists(folder("Bob")));   // made on the first switch

    ASSERT_TRUE(UserManager::makeCurrent("Bob"));
    EXPECT_EQ(shownUser(), "Bob");
    EXPECT_TRUE(QFileInfo(folder("Bob") + "/2010").isDir());
    writeDiary(181);
    const std::string bobsDiary = diary("Bob");

    // The folder moves with its diary, and the store is read from the new place.
    ASSERT_TRUE(UserManager::renameUser("Bob", "Robert"));
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Robert"}));
    EXPECT_FALSE(exists(folder("Bob")));
    EXPECT_EQ(diary("Robert"), bobsDiary);
    EXPECT_EQ(weightRead(), 181);
    EXPECT_EQ(Globals::gWhichUser, "Robert");
    EXPECT_EQ(App().loadedUser(), "Robert");
    EXPECT_EQ(Globals::gUserFolder->NativePath(), folder("Robert"));
    EXPECT_EQ(shownUser(), "Robert");
    EXPECT_EQ(Globals::gStartUser, "Ann");

    ASSERT_TRUE(UserManager::makeCurrent("Ann"));
    EXPECT_EQ(UserManager::deleteUser("Robert"), DeleteResult::Deleted);
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann"}));
    EXPECT_EQ(diary("Robert"), bobsDiary);

    EXPECT_EQ(UserManager::recoverableUsers(), std::vector<std::string>{"Robert"});
    ASSERT_TRUE(UserManager::recoverUser("Robert"));
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Robert"}));
    EXPECT_TRUE(UserManager::recoverableUsers().empty());
    ASSERT_TRUE(UserManager::makeCurrent("Robert"));
    EXPECT_EQ(weightRead(), 181);
    EXPECT_EQ(rec->messages, std::vector<std::string>{});
}

TEST_F(UserManagerTest, TheCurrentAndTheStartUpUserAreNeverDeleted)
{
    ASSERT_TRUE(UserManager::addUser("Bob"));
    const std::string list = bytes(userListFile());
    const ino_t written = inode(userListFile());
    struct Case {
        std::string current, start, name, message;
    } cases[] = {
        {"Ann", "Bob", "Ann", "Please do not delete the current User Name"},
        {"Ann", "Ann", "Ann", "Please do not delete the current User Name"},   // both: one message
        {"Ann", "Bob", "Bob", "Please do not delete the startup (preference) user"},
        {"Ann", "Ann", "Cy", "Name not found in global array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " with start-up user " + c.start);
        Globals::gStartUser = c.start;
        rec->messages.clear();
        EXPECT_NE(UserManager::deleteUser(c.name), DeleteResult::Deleted);
        EXPECT_EQ(rec->messages, std::vector<std::string>{c.message});
        EXPECT_EQ(users(), (std::vector<std::string>{"Ann", "Bob"}));
    }
    EXPECT_EQ(UserManager::deleteUser("Ann"), DeleteResult::Protected);
    EXPECT_EQ(UserManager::deleteUser("Cy"), DeleteResult::NotDone);
    EXPECT_EQ(bytes(userListFile()), list);
    EXPECT_EQ(inode(userListFile()), written);
}

TEST_F(UserManagerTest, UnusableNamesAreRefusedAndChangeNothing)
{
    ASSERT_TRUE(UserManager::addUser("Caf\xC3\xA9"));   // typed names are UTF-8
    ASSERT_TRUE(UserManager::makeCurrent("Caf\xC3\xA9"));
    ASSERT_TRUE(UserManager::makeCurrent("Ann"));
    ASSERT_TRUE(UserManager::addUser("Bob"));
    QDir().mkpath(folder("Zed"));   // a deleted user's diary
    rec->messages.clear();
    const std::string list = bytes(userListFile());
    const auto before = tree(root.path());
    const std::string invalid = "cannot be used as a user name";
    struct Case {
        const char* what;
        std::function<bool()> run;
        std::string message;
    } cases[] = {
        {"add empty", [] { return UserManager::addUser(""); }, "Please Enter a Name"},
        {"add a path", [] { return UserManager::addUser("../x"); }, invalid},
        {"add a leading dot", [] { return UserManager::addUser(".Bob"); }, invalid},
        {"add too long", [] { return UserManager::addUser(std::string(249, 'n')); }, invalid},
        {"add a listed name", [] { return UserManager::addUser("Bob"); }, "\"Bob\" is already on the user list."},
        // Mac Roman for the same letters: the same folder.
        {"add a listed folder", [] { return UserManager::addUser("Caf\x8E"); }, "already on the user list"},
        {"rename to a listed name", [] { return UserManager::renameUser("Bob", "Ann"); }, "already on the user list"},
        {"rename to a path", [] { return UserManager::renameUser("Bob", "a/b"); }, invalid},
        {"rename onto a deleted user's folder", [] { return UserManager::renameUser("Ann", "Zed"); },
         "The data folder already holds a folder \"Zed's Data\"."},
        {"rename a user not on the list", [] { return UserManager::renameUser("Cy", "Dee"); },
         "Error finding user name to edit"},
        {"rename no selection", [] { return UserManager::renameUser("No Selection", "Dee"); },
         "Error finding user name to edit"},
        {"recover a listed name", [] { return UserManager::recoverUser("Ann"); }, "already on the user list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec->messages.clear();
        EXPECT_FALSE(c.run());
        ASSERT_EQ(rec->messages.size(), 1u);
        EXPECT_NE(rec->messages[0].find(c.message), std::string::npos) << rec->messages[0];
        EXPECT_EQ(users(), (std::vector<std::string>{"Ann", "Caf\xC3\xA9", "Bob"}));
        EXPECT_EQ(bytes(userListFile()), list);
        EXPECT_EQ(tree(root.path()), before);
        EXPECT_EQ(Globals::gWhichUser, "Ann");
        EXPECT_EQ(Globals::gStartUser, "Ann");
    }
    // The same name again is no change at all.
    EXPECT_TRUE(UserManager::renameUser("Bob", "Bob"));
    EXPECT_EQ(bytes(userListFile()), list);
}

TEST_F(UserManagerTest, RenamingTheStartUpUserRewritesThePreferences)
{
    writeDiary(150);
    ASSERT_TRUE(UserManager::addUser("Bob"));
    Globals::gUserQuoteStr = "q";
    ASSERT_TRUE(UserManager::renameUser("Ann", "Anna"));
    EXPECT_EQ(bytes(prefsFile()), pstr("Anna") + pstr("q") + kT + kF + kT);
    EXPECT_EQ(bytes(userListFile()), listBytes({"Anna", "Bob"}));
    EXPECT_EQ(Globals::gWhichUser, "Anna");
    EXPECT_EQ(shownUser(), "Anna");
    EXPECT_EQ(weightRead(), 150);
    EXPECT_FALSE(exists(folder("Ann")));

    // A user who never became current has no folder: only the list changes.
    const auto before = tree(dataDir);
    ASSERT_TRUE(UserManager::renameUser("Bob", "Bert"));
    EXPECT_EQ(bytes(userListFile()), listBytes({"Anna", "Bert"}));
    auto after = tree(dataDir);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(exists(folder("Bert")));
}

// Renaming the current user whose food log holds changes that neither Save
// nor Cancel Changes can take (its year folder cannot be entered): the
// renamed diary is opened again at the end, which that folder refuses too, so
// the rename is refused at once with the switch's own message, before the
// food log's changes are asked about; they stay, and nothing is renamed.
TEST_F(UserManagerTest, ARenameWithStuckChangesIsRefusedBeforeTheyAreAskedAbout)
{
    writeDiary(150);
    const QString year = folder("Ann") + "/2010";
    Window::MakeInto<foodLog>(App().foodLogW)->init(nullptr);
    Globals::gCurrentData->dataHasChanged = true;
    ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
    ASSERT_EQ(::chmod(QFile::encodeName(year).constData(), 0), 0);
    {
        RootBoundByPermissions bound;
        ASSERT_TRUE(bound.binds()) << bound.why();
        EXPECT_FALSE(UserManager::renameUser("Ann", "Anna"));
    }
    ::chmod(QFile::encodeName(year).constData(), 0755);
    EXPECT_TRUE(script.Shown().empty());
    ASSERT_EQ(rec->messages.size(), 1u);
    EXPECT_EQ(rec->messages[0].find("The folder \"" + year.toStdString() + "\" cannot be entered (Permission denied)."),
              0u)
        << rec->messages[0];
    EXPECT_NE(rec->messages[0].find("\rThe user name was not changed."), std::string::npos) << rec->messages[0];
    EXPECT_TRUE(Globals::gCurrentData->dataHasChanged);
    EXPECT_EQ(users(), (std::vector<std::string>{"Ann"}));
    EXPECT_TRUE(exists(folder("Ann")));
    EXPECT_FALSE(exists(folder("Anna")));
    EXPECT_TRUE(App().foodLogW->IsOpen());
    Globals::gCurrentData->dataHasChanged = false;
}

TEST_F(UserManagerTest, ARenameThatCannotFinishIsUndoneWhole)
{
    writeDiary(150);
    const std::string annsDiary = diary("Ann");
    ASSERT_TRUE(UserManager::addUser("Bob"));
    const std::string list = bytes(userListFile());
    ASSERT_TRUE(App().writePrefs());
    const std::string prefs = bytes(prefsFile());
    const auto store = Globals::gCurrentData;

    // The food log holds unsaved changes: the switch to the new name refuses.
    Window::MakeInto<foodLog>(App().foodLogW)->init(nullptr);
    store->dataHasChanged = true;
    EXPECT_FALSE(UserManager::renameUser("Ann", "Anna"));
    EXPECT_EQ(rec->messages.back(),
              "Changes have been made\rPlease save or cancel changes before renaming the current user.");

    const auto unchanged = [&] {
        EXPECT_EQ(bytes(userListFile()), list);
        EXPECT_EQ(bytes(prefsFile()), prefs);
        EXPECT_EQ(users(), (std::vector<std::string>{"Ann", "Bob"}));
        EXPECT_EQ(Globals::gWhichUser, "Ann");
        EXPECT_EQ(Globals::gStartUser, "Ann");
        EXPECT_EQ(Globals::gCurrentData, store);
        EXPECT_EQ(diary("Ann"), annsDiary);
        EXPECT_FALSE(exists(folder("Anna")));
    };
    unchanged();
    EXPECT_TRUE(App().foodLogW->IsOpen());
    store->dataHasChanged = false;
    App().foodLogW->Close();

    // The preferences file cannot be written.
    ASSERT_TRUE(QFile::remove(prefsFile()));
    ASSERT_TRUE(QDir().mkdir(prefsFile()));
    EXPECT_FALSE(UserManager::renameUser("Ann", "Anna"));
    ASSERT_TRUE(QDir().rmdir(prefsFile()));
    writeBytes(prefsFile(), prefs);
    unchanged();

    // The user list cannot be written.
    QDir().mkpath(folder("Zed"));   // a deleted user's diary, to recover
    ASSERT_TRUE(QFile::remove(userListFile()));
    ASSERT_TRUE(QDir().mkdir(userListFile()));
    EXPECT_FALSE(UserManager::renameUser("Ann", "Anna"));
    EXPECT_FALSE(UserManager::addUser("Cy"));
    EXPECT_EQ(UserManager::deleteUser("Bob"), DeleteResult::NotDone);
    EXPECT_FALSE(UserManager::recoverUser("Zed"));
    ASSERT_TRUE(QDir().rmdir(userListFile()));
    writeBytes(userListFile(), list);
    unchanged();

    // The data folder cannot be written: the folder cannot be renamed, and the
    // message names the data folder, which is at fault, and says why.
    rec->messages.clear();
    ASSERT_EQ(::chmod(QFile::encodeName(dataDir).constData(), 0555), 0);
    {
        RootBoundByPermissions bound;
        ASSERT_TRUE(bound.binds()) << bound.why();
        EXPECT_FALSE(UserManager::renameUser("Ann", "Anna"));
    }
    ::chmod(QFile::encodeName(dataDir).constData(), 0755);
    EXPECT_EQ(rec->messages, std::vector<std::string>{"The folder \"" + dataDir.toStdString() +
                                                      "\" cannot be written (Permission denied).\rThe user name was "
                                                      "not changed."});
    unchanged();
}

TEST_F(UserManagerTest, RecoverableUsersAreUserFoldersOffTheList)
{
    // On the list in Mac Roman, on disk in UTF-8: the same user.
    Globals::gUserName = {"", "Ann", "Caf\x8E"};
    Globals::gUserCount = 2;
    for (const char* dir : {"Caf\xC3\xA9's Data", "Zed's Data", "Zed's Data 2", "Amy's Data", "programData",
                            "Plain", "'s Data", ".Hid's Data", "a\x7f's Data", "x's Data's Data", "y's Datas"})
        QDir().mkpath(dataDir + "/" + QString::fromUtf8(dir));
    writeBytes(dataDir + "/File's Data", "not a folder");
    ASSERT_TRUE(QFile::link(dataDir + "/Zed's Data", dataDir + "/Link's Data"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dataDir + "/Fifo's Data").constData(), 0600), 0);
    // Folders in name order, each named exactly "<valid name>'s Data": the
    // name is all that comes before the last "'s Data".
    EXPECT_EQ(UserManager::recoverableUsers(), (std::vector<std::string>{"Amy", "Zed", "x's Data"}));

    Globals::gDataFolder = nullptr;
    EXPECT_TRUE(UserManager::recoverableUsers().empty());
}

// Recovery takes only a user whose own folder the recoverable list would offer:
// anything else would put on the list a user no switch accepts, or one who
// gets a new, empty diary.
TEST_F(UserManagerTest, RecoverTakesOnlyAFolderTheListOffers)
{
    QDir().mkpath(folder("Zed"));
    QDir().mkpath(folder("x's Data"));   // "x's Data's Data"
    writeBytes(folder("File"), "not a folder");
    ASSERT_TRUE(QFile::link(folder("Zed"), folder("Link")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder("Fifo")).constData(), 0600), 0);
    const std::string list = bytes(userListFile());
    const auto before = tree(root.path());
    for (const char* name : {"Link", "Fifo", "File", "Nobody", "x"}) {
        SCOPED_TRACE(name);
        rec->messages.clear();
        EXPECT_FALSE(UserManager::recoverUser(name));
        ASSERT_EQ(rec->messages.size(), 1u);
        EXPECT_EQ(rec->messages[0], "The data folder holds no user folder \"" + std::string(name) +
                                        "'s Data\" to recover.\rThe user list was not changed.");
        EXPECT_EQ(users(), std::vector<std::string>{"Ann"});
        EXPECT_EQ(bytes(userListFile()), list);
        EXPECT_EQ(tree(root.path()), before);
    }

    // What the list offers is recovered, with the diary in that very folder.
    rec->messages.clear();
    ASSERT_EQ(UserManager::recoverableUsers(), (std::vector<std::string>{"Zed", "x's Data"}));
    ASSERT_TRUE(UserManager::recoverUser("x's Data"));
    ASSERT_TRUE(UserManager::recoverUser("Zed"));
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "x's Data", "Zed"}));
    ASSERT_TRUE(UserManager::makeCurrent("x's Data"));
    EXPECT_EQ(Globals::gUserFolder->NativePath(), dataDir + "/x's Data's Data");
    EXPECT_FALSE(exists(dataDir + "/x's Data"));
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(UserManagerTest, SavingPreferences)
{
    ASSERT_TRUE(UserManager::addUser("Bob"));
    const auto store = Globals::gCurrentData;

    // A chosen row becomes the start-up user; the current user stays.
    UserManager::PrefsChoice choice;
    choice.chosen = "Bob";
    choice.quote = "Eat well";
    choice.wisdom = true;
    choice.personalWisdom = true;
    choice.randomWisdom = false;
    ASSERT_TRUE(UserManager::savePreferences(choice));
    EXPECT_EQ(bytes(prefsFile()), pstr("Bob") + pstr("Eat well") + kF + kT + kT);
    EXPECT_EQ(Globals::gCurrentData, store);
    EXPECT_EQ(Globals::gWhichUser, "Ann");

    // No row chosen keeps the start-up user; "make current" switches to it.
    choice.chosen.reset();
    choice.makeCurrent = true;
    choice.wisdom = choice.personalWisdom = choice.randomWisdom = false;
    ASSERT_TRUE(UserManager::savePreferences(choice));
    EXPECT_EQ(bytes(prefsFile()), pstr("Bob") + pstr("Eat well") + kF + kF + kF);
    EXPECT_EQ(App().loadedUser(), "Bob");
    EXPECT_EQ(shownUser(), "Bob");
    EXPECT_TRUE(rec->messages.empty());

    const std::string prefs = bytes(prefsFile());
    const auto refused = [&](const std::string& message) {
        EXPECT_EQ(rec->messages.back(), message);
        EXPECT_EQ(bytes(prefsFile()), prefs);
        EXPECT_EQ(Globals::gStartUser, "Bob");
        EXPECT_EQ(Globals::gUserQuoteStr, "Eat well");
        EXPECT_EQ(Globals::gWhichUser, "Bob");
    };
    // A user taken off the list since the window opened.
    choice.quote = "changed";
    choice.makeCurrent = false;
    choice.chosen = "Cy";
    EXPECT_FALSE(UserManager::savePreferences(choice));
    refused("\"Cy\" is no longer on the user list.\rPlease choose the startup user again.");

    // The food log holds unsaved changes: no switch, nothing written.
    Window::MakeInto<foodLog>(App().foodLogW)->init(nullptr);
    Globals::gCurrentData->dataHasChanged = true;
    choice.chosen = "Ann";
    choice.makeCurrent = true;
    EXPECT_FALSE(UserManager::savePreferences(choice));
    refused("Changes have been made\rPlease save or cancel changes before changing users.");
    EXPECT_TRUE(Globals::gCurrentData->dataHasChanged);
    Globals::gCurrentData->dataHasChanged = false;
    App().foodLogW->Close();
}

// A start-up user whose diary cannot be opened would stop every start: the
// preferences refuse it with the message a switch to that user gives, and
// write nothing. Bob's folder read-only, his year folder read-only, his folder
// another person's (whose groups differ from the test's own).
TEST_F(UserManagerTest, AStartUpUserWhoseDiaryCannotBeOpenedIsRefusedAsASwitchIs)
{
    ASSERT_TRUE(UserManager::addUser("Bob"));
    ASSERT_TRUE(UserManager::makeCurrent("Bob"));
    ASSERT_TRUE(UserManager::makeCurrent("Ann"));
    ASSERT_TRUE(App().writePrefs());
    const std::string prefs = bytes(prefsFile());
    const struct {
        const char* what;
        std::function<std::string(RightsWhile&)> block;
    } cases[] = {
        {"his folder is read-only",
         [this](RightsWhile& r) { return r.readOnly(folder("Bob")); }},
        {"his year folder is read-only",
         [this](RightsWhile& r) { return r.readOnly(folder("Bob") + "/2010"); }},
        {"his folder is another person's",
         [this](RightsWhile& r) { return r.givenAway(folder("Bob"), 0755, 0644); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RightsWhile rights;
        if (const std::string why = c.block(rights); !why.empty())
            GTEST_SKIP() << why;
        RootBoundByPermissions bound;
        ASSERT_TRUE(bound.binds()) << bound.why();
        rec->messages.clear();
        Globals::gWhichUser = "Bob";
        ASSERT_FALSE(App().setCurrentUser());
        ASSERT_EQ(rec->messages.size(), 1u);
        // The switch's own words, and then what was not changed: the start-up
        // user, and the current user where it was to change too.
        const std::string switchSaid = rec->messages[0];
        const std::string notChanged = "\rThe user was not changed.";
        ASSERT_EQ(switchSaid.substr(switchSaid.size() - notChanged.size()), notChanged);
        const std::string refusal = switchSaid.substr(0, switchSaid.size() - notChanged.size());

        rec->messages.clear();
        UserManager::PrefsChoice choice;
        choice.chosen = "Bob";
        choice.quote = "changed";
        EXPECT_FALSE(UserManager::savePreferences(choice));
        EXPECT_EQ(rec->messages, std::vector<std::string>{refusal + "\rThe startup user was not changed."});
        EXPECT_EQ(bytes(prefsFile()), prefs);
        EXPECT_EQ(Globals::gStartUser, "Ann");
        EXPECT_EQ(Globals::gUserQuoteStr, "");
        EXPECT_EQ(App().loadedUser(), "Ann");

        // Made current at once: the switch itself refuses, with the same words.
        rec->messages.clear();
        choice.makeCurrent = true;
        EXPECT_FALSE(UserManager::savePreferences(choice));
        EXPECT_EQ(rec->messages,
                  std::vector<std::string>{refusal + "\rNeither the current user nor the startup user was changed."});
        EXPECT_EQ(bytes(prefsFile()), prefs);
        EXPECT_EQ(App().loadedUser(), "Ann");
    }
    // A diary that opens is taken.
    UserManager::PrefsChoice choice;
    choice.chosen = "Bob";
    EXPECT_TRUE(UserManager::savePreferences(choice));
    EXPECT_EQ(Globals::gStartUser, "Bob");
}
