// Opening a diary to work in asks whether its folders (the user's folder and
// the year folder of the current date) can be written: a diary the person may
// not write is said then, never discovered at the first save. At start, one
// message that says whose the refused folder is and what helps; the user
// manager then offers what can work there (choosing another user whose diary
// opens, adding one where the user list can be saved and a diary made), and
// goes on with the user chosen or added; where nothing can work, or the
// person chooses none, status 1 with nothing written. At a switch, the switch is refused and the user stays. A
// single file that may not be replaced is said by its own save, not by
// refusing the diary.
#include "app_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <optional>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include "folder_rights.h"
#include "message_copy.h"
#include "modal_script.h"
#include "platform/core/folderlock.h"
#include "platform/core/text.h"
#include "root_bound.h"
#include "shell_paste.h"
#include "platform/gui/application.h"
#include "platform/gui/labeltext.h"
#include "ui/selone.h"
#include "ui_chooseuser.h"
#include "ui_main.h"
#include "window_refs.h"
#include "windows/main/main.h"
#include "windows/users/chooseuser.h"

namespace {

class DiaryWritable : public AppFixture {
public:
    std::optional<GivenAway> away;   // Ann's folder given to another person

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

    // Ann's folders opened again and given back, however the test ends.
    void TearDown() override
    {
        away.reset();
        for (const QString& dir : {dataDir, userDir("Ann"), userDir("Ann") + "/2010", userDir("Bob")})
            ::chmod(QFile::encodeName(dir).constData(), 0755);
        for (const QString& file : {userDir("Ann") + "/favoritesList", userDir("Ann") + "/2010/wtLog3"})
            ::chmod(QFile::encodeName(file).constData(), 0644);
        AppFixture::TearDown();
    }

    // A start with no start-up user in the preferences: it opens the first user
    // on the list (Ann) and would write preferences that name her.
    void startWithoutPreferences()
    {
        ASSERT_TRUE(QDir(prefsDir).removeRecursively());
        Globals::resetToFirstValues();
    }

    // A start whose preferences name Ann as the start-up user.
    void startNamingAnn()
    {
        Globals::gStartUser = "Ann";
        ASSERT_TRUE(App().writePrefs());
        Globals::resetToFirstValues();
    }

    void writeUserList(const std::vector<std::string>& names)
    {
        std::string list(1, '\0');
        list += static_cast<char>(names.size());
        for (const std::string& name : names)
            list += pstr(name);
        writeBytes(userListFile(), list);
    }

    // The start, its standard error kept; permissions bind root as they bind
    // the person root plays.
    std::string start()
    {
        RootBoundByPermissions bound;
        EXPECT_TRUE(bound.binds()) << bound.why();
        ::testing::internal::CaptureStderr();
        App().Event_Open();
        return ::testing::internal::GetCapturedStderr();
    }
};

// Makes Ann's diary unwritable in one way, or says why it cannot here; gives
// the first line of the message that names what is at fault.
struct FolderCase {
    const char* name;
    std::function<std::string(DiaryWritable&, const QString& ann, std::string& skip)> block;
    bool hers;   // Ann's diary is still the person's own
};

std::string path(const QString& p) { return p.toStdString(); }

const FolderCase kFolderCases[] = {
    {"her folder is read-only",
     [](DiaryWritable&, const QString& ann, std::string&) {
         ::chmod(QFile::encodeName(ann).constData(), 0555);
         return "The folder \"" + path(ann) + "\" cannot be written (Permission denied).";
     },
     true},
    {"the year folder is read-only",
     [](DiaryWritable&, const QString& ann, std::string&) {
         ::chmod(QFile::encodeName(ann + "/2010").constData(), 0555);
         return "The folder \"" + path(ann + "/2010") + "\" cannot be written (Permission denied).";
     },
     true},
    {"her folder is another person's",
     [](DiaryWritable& t, const QString& ann, std::string& skip) {
         t.away.emplace(ann, 0755, 0644);
         skip = t.away->why();
         return "The folder \"" + path(ann) + "\" cannot be written (Permission denied).";
     },
     false},
};

// The account that owns what a folder case leaves, as the system names it.
std::string ownerShown(const FolderCase& c)
{
    const uid_t uid = c.hers ? ::geteuid() : GivenAway::kOtherPerson;
    const passwd* account = ::getpwuid(uid);
    return account ? "the account \"" + std::string(account->pw_name) + "\""
                   : "the account with number " + std::to_string(uid);
}

std::string accountShown(uid_t uid)
{
    const passwd* account = ::getpwuid(uid);
    return account ? "the account \"" + std::string(account->pw_name) + "\""
                   : "the account with number " + std::to_string(uid);
}

std::string accountName(uid_t uid)
{
    const passwd* account = ::getpwuid(uid);
    return account ? std::string(account->pw_name) : std::to_string(uid);
}

std::string groupShown(gid_t gid)
{
    const group* g = ::getgrgid(gid);
    return g ? std::string(g->gr_name) : std::to_string(gid);
}

const std::string kNotShared = ": only they may write it, unless the data folder is shared through a group as the README says.";

std::string whoseFor(const FolderCase& c)
{
    return c.hers ? "The diary of \"Ann\" is your own (" + ownerShown(c) + ")."
                  : "The diary of \"Ann\" belongs to " + ownerShown(c) + kNotShared;
}

const std::string kChooseOrAdd =
    "\rChoose or add another user in the window that follows; closing it without choosing a user quits Kavora.";
const std::string kChooseOnly =
    "\rChoose another user in the window that follows; closing it without choosing a user quits Kavora.";
const std::string kAddOnly =
    "\rAdd another user in the window that follows; closing it without adding a user quits Kavora.";

std::string offerFor(const FolderCase& c, const std::string& refusal)
{
    return refusal + "\r" + whoseFor(c) + kChooseOrAdd;
}

chooseUser& manager(Window& w)
{
    auto* chooser = dynamic_cast<chooseUser*>(&w);
    EXPECT_TRUE(chooser);
    return *chooser;
}

// Types `name` in add mode and presses Save.
void add(chooseUser& w, const std::string& name)
{
    w.ui->addNewUserRB->click();
    w.ui->EF_UserName->setText(QString::fromStdString(name));
    w.ui->pbSave->click();
}

// Checks `name`'s row of the user manager's list, as a click does, and accepts it.
void choose(chooseUser& w, const std::string& name)
{
    w.ui->chooseRB->click();
    selOne* list = w.ui->userListbox;
    for (int r = 0; r < list->ListCount(); ++r)
        if (list->Cell(r, 2) == name && !list->CellCheck(r, 1))
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->topLevelItem(r)).center());
    w.ui->pbAcceptSel->click();
}

}

// Nothing in the user manager could work: no other user on the list, and a
// data folder where no diary can be made. One message says why, whose the
// diary is and what stands in the way of adding a user; nothing is written.
TEST_F(DiaryWritable, AStartWhereNothingInTheManagerCanWorkSaysWhatHelpsOnceAndWritesNothing)
{
    for (const FolderCase& c : kFolderCases) {
        SCOPED_TRACE(c.name);
        makeDiaries();
        writeUserList({"Ann"});
        startWithoutPreferences();
        std::string skip;
        const std::string refusal = c.block(*this, userDir("Ann"), skip);
        if (!skip.empty())
            GTEST_SKIP() << skip;
        ::chmod(QFile::encodeName(dataDir).constData(), 0555);
        const auto before = snapshot(root.path());
        {
            RootBoundByPermissions bound;
            ASSERT_TRUE(bound.binds()) << bound.why();
            const std::string data = dataDir.toStdString();
            expectStartEndsSaying(refusal + "\r" + whoseFor(c) + "\rNo user can be added here: the data folder \"" +
                                      data + "\" cannot be written (Permission denied)." +
                                      "\rKavora cannot open the diary of \"Ann\" and will quit.");
        }
        EXPECT_EQ(snapshot(root.path()), before);
        EXPECT_FALSE(QFileInfo::exists(prefsDir));
    }
}

// The person may make a diary of their own in the data folder: the message
// says whose Ann's diary is and what helps, then the user manager comes up.
// Closed without a choice, the start ends as one that cannot go on, having
// written nothing; a user chosen (or added and chosen) is opened, shown, and
// becomes the start-up user where the start was to choose one.
TEST_F(DiaryWritable, AStartWhoseDiaryIsRefusedLetsThePersonChooseOrAddAnotherUser)
{
    const struct Answer {
        const char* what;
        std::function<void(Window&)> act;
        std::string opened;   // "" when none is
    } answers[] = {
        {"closed without a choice", [](Window& w) { manager(w).ui->pbClose->click(); }, ""},
        {"Bob chosen",
         [](Window& w) {
             choose(manager(w), "Bob");
             manager(w).ui->pbClose->click();
         },
         "Bob"},
        {"Cora added", [](Window& w) {
             add(manager(w), "Cora");
             manager(w).ui->pbClose->click();
         },
         "Cora"},
        {"Carl added and chosen",
         [](Window& w) {
             chooseUser& m = manager(w);
             m.ui->addNewUserRB->click();
             m.ui->EF_UserName->setText("Carl");
             m.ui->pbSave->click();
             choose(m, "Carl");
             m.ui->pbClose->click();
         },
         "Carl"},
    };
    for (const FolderCase& c : kFolderCases) {
        for (const Answer& a : answers) {
            SCOPED_TRACE(std::string(c.name) + ", " + a.what);
            makeDiaries();
            startWithoutPreferences();
            std::string skip;
            const std::string refusal = c.block(*this, userDir("Ann"), skip);
            if (!skip.empty())
                GTEST_SKIP() << skip;
            const auto before = snapshot(root.path());
            ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
            bool mainHidden = false;
            script.Answer([&](Window& w) {
                mainHidden = App().myMainW && !App().myMainW->isVisible();
                a.act(w);
            });
            std::string printed;
            {
                RootBoundByPermissions bound;
                ASSERT_TRUE(bound.binds()) << bound.why();
                ::testing::internal::CaptureStderr();
                App().Event_Open();
                printed = ::testing::internal::GetCapturedStderr();
            }
            const std::string offer = offerFor(c, refusal);
            ASSERT_FALSE(rec->messages.empty());
            EXPECT_EQ(rec->messages[0], offer);
            std::string line = offer;
            std::replace(line.begin(), line.end(), '\r', ' ');
            EXPECT_EQ(printed.substr(0, printed.find('\n') + 1), "kavora: " + line + "\n");
            EXPECT_EQ(script.Pending(), 0u);
            ASSERT_EQ(script.Shown().size(), 1u);
            EXPECT_EQ(script.Shown()[0].what, "chooseUser");
            EXPECT_TRUE(mainHidden);
            if (a.opened.empty()) {
                // Finished without a choice ends the start with a word, not silently.
                EXPECT_EQ(rec->messages, (std::vector<std::string>{offer, "No user was chosen or added, and the diary of "
                                                                          "\"Ann\" cannot be opened: Kavora will quit."}));
                EXPECT_EQ(quits, std::vector<int>{1});
                EXPECT_FALSE(App().myMainW->isVisible());
                auto after = snapshot(root.path());
                after.erase("Kavora/kavora Data/" + std::string(FolderLock::kLockFileName));
                EXPECT_EQ(after, before);
                EXPECT_FALSE(QFileInfo::exists(prefsDir));
                continue;
            }
            EXPECT_TRUE(quits.empty());
            EXPECT_EQ(App().loadedUser(), a.opened);
            EXPECT_EQ(Globals::gWhichUser, a.opened);
            EXPECT_EQ(Globals::gUserFolder->NativePath(), userDir(a.opened));
            EXPECT_TRUE(App().myMainW->isVisible());
            EXPECT_EQ(windowAs<Main>(App().myMainW)->ui->userNameST->text().toStdString(), a.opened);
            EXPECT_EQ(Globals::gStartUser, a.opened);
            EXPECT_EQ(bytes(prefsFile()).substr(0, a.opened.size() + 1), pstr(a.opened));
            EXPECT_EQ(rec->messages.size(), 1u);
        }
    }
}

TEST_F(DiaryWritable, ASwitchToADiaryThePersonMayNotWriteIsRefusedAndTheUserStays)
{
    for (const FolderCase& c : kFolderCases) {
        SCOPED_TRACE(c.name);
        makeDiaries();
        makeDataFolder();
        App().myMainW = Window::Make<Main>();
        switchTo("Bob");
        std::string skip;
        const std::string refusal = c.block(*this, userDir("Ann"), skip);
        if (!skip.empty())
            GTEST_SKIP() << skip;
        const auto before = snapshot(root.path());
        {
            RootBoundByPermissions bound;
            ASSERT_TRUE(bound.binds()) << bound.why();
            Globals::gWhichUser = "Ann";
            EXPECT_FALSE(App().setCurrentUser());
        }
        // Said as the start says it: whose the folder is and what helps.
        EXPECT_EQ(rec->messages, std::vector<std::string>{refusal + "\r" + whoseFor(c) + "\rThe user was not changed."});
        EXPECT_EQ(App().loadedUser(), "Bob");
        EXPECT_EQ(Globals::gWhichUser, "Bob");
        EXPECT_EQ(Globals::gUserFolder->NativePath(), userDir("Bob"));
        EXPECT_EQ(snapshot(root.path()), before);
    }
}

// A food list or a month file that may not be replaced (made read-only by its
// owner, or another person's) stops neither the start nor a switch: its own
// save says so, naming the file with the reason, and the rest of the diary
// saves as ever.
TEST_F(DiaryWritable, ASingleFileThatMayNotBeReplacedIsSaidByItsSaveNotWhenTheDiaryOpens)
{
    const struct {
        const char* name;
        const char* file;
        bool anotherPersons;
        std::function<bool()> save;
    } cases[] = {
        {"a food list is read-only", "favoritesList", false, [] { return Globals::gCurrentData->saveDB("favorites"); }},
        {"a month is read-only", "2010/wtLog3", false, [] { return Globals::gCurrentData->saveWtLogMonth(3); }},
        {"a month is another person's", "2010/wtLog3", true, [] { return Globals::gCurrentData->saveWtLogMonth(3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = userDir("Ann") + "/" + c.file;
        const QByteArray encoded = QFile::encodeName(file);
        for (const bool atStart : {true, false}) {
            SCOPED_TRACE(atStart ? "at start" : "at a switch");
            makeDiaries();
            if (c.anotherPersons) {
                if (::geteuid() != 0) {
                    markNeedsRoot();
                    GTEST_SKIP() << "only root can give a file away";
                }
                ASSERT_EQ(::chown(encoded.constData(), GivenAway::kOtherPerson, GivenAway::kOtherPerson), 0);
            } else {
                ASSERT_EQ(::chmod(encoded.constData(), 0444), 0);
            }
            const std::string kept = bytes(file);
            RootBoundByPermissions bound;
            ASSERT_TRUE(bound.binds()) << bound.why();
            if (atStart) {
                startWithoutPreferences();
                ::testing::internal::CaptureStderr();
                App().Event_Open();
                ::testing::internal::GetCapturedStderr();
                EXPECT_TRUE(quits.empty());
                ASSERT_TRUE(App().myMainW);
                EXPECT_TRUE(App().myMainW->isVisible());
            } else {
                makeDataFolder();
                App().myMainW = Window::Make<Main>();
                switchTo("Bob");
                Globals::gWhichUser = "Ann";
                EXPECT_TRUE(App().setCurrentUser());
            }
            EXPECT_EQ(App().loadedUser(), "Ann");
            EXPECT_TRUE(rec->messages.empty()) << rec->messages.front();

            EXPECT_FALSE(c.save());
            const std::string why = c.anotherPersons ? "it is another person's file, which you may not write"
                                                     : "it is read-only";
            // Her own file: the command that gives her rights back.
            const std::string wayThrough =
                c.anotherPersons
                    ? "\rIt belongs to " + accountShown(GivenAway::kOtherPerson) +
                          ": only they, or root, can let you write it, for instance by sharing the data folder "
                          "through a group as the README says."
                    : "\rIt is your own, and its rights keep you out; this gives them back:" +
                          CommandLine("chmod u+rw " + ShellWord(path(file)));
            EXPECT_EQ(rec->messages, std::vector<std::string>{"The file \"" + path(file) + "\" could not be saved: " +
                                                              why + " (Permission denied)." + wayThrough +
                                                              "\rThe file on disk was left as it was."});
            EXPECT_EQ(bytes(file), kept);
            // The rest of her diary takes its saves.
            rec->messages.clear();
            EXPECT_TRUE(Globals::gCurrentData->saveCategories());
            EXPECT_TRUE(Globals::gCurrentData->saveFoodLogMonth(3));
            EXPECT_TRUE(rec->messages.empty());
            ::chown(encoded.constData(), ::geteuid(), ::getegid());
        }
    }
}

// Ann's preferences name her, and her diary is refused. A user added in the
// start's user manager is the one the start goes on with: on the list, opened,
// shown; one whose diary cannot be made is refused as a switch is, and a
// start then closed ends having written nothing, the user list included.
TEST_F(DiaryWritable, AUserAddedAtARefusedStartIsTheOneItGoesOnWith)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "Cora's folder cannot be made" : "Cora added");
        makeDiaries();
        startNamingAnn();
        ASSERT_EQ(::chmod(QFile::encodeName(userDir("Ann")).constData(), 0555), 0);
        if (refused)
            writeBytes(userDir("Cora"), "not a folder");
        const std::string list = bytes(userListFile());
        const std::string prefs = bytes(prefsFile());
        const auto before = snapshot(root.path());
        ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
        script.Answer([](Window& w) {
            add(manager(w), "Cora");
            manager(w).ui->pbClose->click();
        });
        if (!refused)
            script.Answer([](Window& w) { w.findChild<QPushButton*>("cancelPB")->click(); });   // "No"
        start();
        EXPECT_EQ(script.Pending(), 0u);
        if (refused) {
            ASSERT_EQ(rec->messages.size(), 3u);
            EXPECT_EQ(rec->messages[2], "No user was chosen or added, and the diary of \"Ann\" cannot be opened: "
                                        "Kavora will quit.");
            EXPECT_EQ(rec->messages[1], "The folder \"" + path(userDir("Cora")) +
                                            "\" cannot be used: something that is not a folder has its name.\r"
                                            "The diary of \"Cora\" is your own (" + accountShown(::geteuid()) +
                                            ").\rThe user was not changed.");
            EXPECT_EQ(quits, std::vector<int>{1});
            EXPECT_TRUE(App().loadedUser().empty());
            auto after = snapshot(root.path());
            after.erase("Kavora/kavora Data/" + std::string(FolderLock::kLockFileName));
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_EQ(rec->messages.size(), 1u);
        EXPECT_TRUE(quits.empty());
        EXPECT_EQ(App().loadedUser(), "Cora");
        EXPECT_EQ(Globals::gUserFolder->NativePath(), userDir("Cora"));
        EXPECT_TRUE(App().myMainW->isVisible());
        EXPECT_EQ(bytes(userListFile()), std::string("\x00\x03", 2) + pstr("Ann") + pstr("Bob") + pstr("Cora"));
        EXPECT_NE(bytes(userListFile()), list);
        // Asked, and answered "No": the preferences still name Ann.
        EXPECT_EQ(bytes(prefsFile()), prefs);
        EXPECT_EQ(Globals::gStartUser, "Ann");
    }
}

// The user manager of a refused start offers only what can work there, and
// where adding cannot, the message says why and who may change that. Ann's
// diary is refused in each case; the person then goes on as offered.
TEST_F(DiaryWritable, TheStartsManagerOffersOnlyWhatCanWorkThere)
{
    struct Case {
        const char* name;
        std::vector<std::string> users;
        // Blocks what the case blocks; gives the message, or "" with `skip` set.
        std::function<std::string(DiaryWritable&, RightsWhile&, std::vector<std::unique_ptr<GivenAway>>&,
                                  std::string& skip)>
            block;
        bool choose, add;
        std::string goesOnWith;
    };
    const QString ann = userDir("Ann"), data = dataDir, list = userListFile();
    const auto ownDiary = [&](DiaryWritable&, RightsWhile& rights, std::string& skip) {
        skip = rights.readOnly(ann);
        return "The folder \"" + path(ann) + "\" cannot be written (Permission denied).\r"
               "The diary of \"Ann\" is your own (" + accountShown(::geteuid()) + ").";
    };
    const std::string notShared = ", and only they may add users, unless the data folder is shared through a group as "
                                  "the README says.";
    std::optional<ModeWhile> listMode;   // the user list's mode, for the case that changes it
    const Case cases[] = {
        {"a data folder where no diary can be made: choose only", {"Ann", "Bob"},
         [&](DiaryWritable&, RightsWhile& rights, auto&, std::string& skip) {
             std::string message = ownDiary(*this, rights, skip);
             ::chmod(QFile::encodeName(data).constData(), 0555);
             return message + "\rNo user can be added here: the data folder \"" + path(data) +
                    "\" cannot be written (Permission denied)." + kChooseOnly;
         },
         true, false, "Bob"},
        {"no other user on the list: add only", {"Ann"},
         [&](DiaryWritable&, RightsWhile& rights, auto&, std::string& skip) {
             return ownDiary(*this, rights, skip) + kAddOnly;
         },
         false, true, "Cora"},
        {"the user list is the person's own and read-only: choose only", {"Ann", "Bob"},
         [&](DiaryWritable&, RightsWhile& rights, auto&, std::string& skip) {
             std::string message = ownDiary(*this, rights, skip);
             listMode.emplace(list, 0444);
             if (!listMode->changed())
                 skip = "cannot make the user list read-only";
             return message + "\rNo user can be added here: the user list \"" + path(list) +
                    "\" cannot be saved: it is read-only (Permission denied)." + kChooseOnly;
         },
         true, false, "Bob"},
        {"the user list is another person's: choose only", {"Ann", "Bob"},
         [&](DiaryWritable&, RightsWhile& rights, auto& away, std::string& skip) {
             std::string message = ownDiary(*this, rights, skip);
             if (::geteuid() != 0) {
                 markNeedsRoot();
                 skip = "only root can give the user list away";
             }
             if (skip.empty() && ::chown(QFile::encodeName(list).constData(), GivenAway::kOtherPerson,
                                         GivenAway::kOtherPerson) != 0)
                 skip = "cannot give the user list away";
             (void)away;
             return message + "\rNo user can be added here: the user list \"" + path(list) +
                    "\" cannot be saved: it is another person's file, which you may not write (Permission denied); "
                    "it belongs to " + accountShown(GivenAway::kOtherPerson) + notShared + kChooseOnly;
         },
         true, false, "Bob"},
        {"a year folder of another person's in her own diary: its owner is named", {"Ann", "Bob"},
         [&](DiaryWritable&, RightsWhile&, auto& away, std::string& skip) {
             const QString year = ann + "/2010";
             away.push_back(std::make_unique<GivenAway>(year, 0755, 0644));
             skip = away.back()->why();
             return "The folder \"" + path(year) + "\" cannot be written (Permission denied).\r"
                    "The folder \"Ann's Data/2010\" in the diary of \"Ann\" belongs to " +
                    accountShown(GivenAway::kOtherPerson) + kNotShared + kChooseOrAdd;
         },
         true, true, "Bob"},
        {"a data folder shared through its group, Ann's diary of another group", {"Ann", "Bob"},
         [&](DiaryWritable&, RightsWhile&, auto& away, std::string& skip) {
             ::chmod(QFile::encodeName(data).constData(), 02775);
             away.push_back(std::make_unique<GivenAway>(ann, 0775, 0664));
             skip = away.back()->why();
             const std::string other = accountShown(GivenAway::kOtherPerson);
             return "The folder \"" + path(ann) + "\" cannot be written (Permission denied).\r"
                    "The diary of \"Ann\" belongs to " + other + ", and its group is not the data folder's group \"" +
                    groupShown(::getegid()) + "\"; " + other + " (or root) can give it to that group:\r    chgrp -R " +
                    ShellWord(groupShown(::getegid())) + " " + ShellWord(path(ann)) + " && chmod -R g+rwX " +
                    ShellWord(path(ann)) + kChooseOrAdd;
         },
         true, true, "Bob"},
        {"a data folder shared through a group the person is not of yet", {"Ann", "Bob"},
         [&](DiaryWritable&, RightsWhile&, auto& away, std::string& skip) {
             constexpr gid_t kDiaryGroup = 4242;   // a group this person is not of
             away.push_back(std::make_unique<GivenAway>(ann, 02775, 0664));
             skip = away.back()->why();
             if (!skip.empty())
                 return std::string();
             ::chown(QFile::encodeName(data).constData(), ::geteuid(), kDiaryGroup);
             ::chmod(QFile::encodeName(data).constData(), 02775);
             ::chown(QFile::encodeName(ann).constData(), GivenAway::kOtherPerson, kDiaryGroup);
             ::chmod(QFile::encodeName(ann).constData(), 02775);
             return "The folder \"" + path(ann) + "\" cannot be written (Permission denied).\r"
                    "The diary of \"Ann\" belongs to " + accountShown(GivenAway::kOtherPerson) +
                    ", and you are not of its group \"" + groupShown(kDiaryGroup) +
                    "\" yet; root adds you, which holds from your next login:\r    adduser " +
                    ShellWord(accountName(::geteuid())) + " " + ShellWord(groupShown(kDiaryGroup)) + kChooseOrAdd;
         },
         true, true, "Bob"},
        {"a data folder shared through its group, Ann's diary and the user list made under umask 077", {"Ann", "Bob"},
         [&](DiaryWritable&, RightsWhile&, auto& away, std::string& skip) {
             // The data folder's group is the person's own; what the other
             // person made keeps it out by its rights alone.
             const gid_t shared = ::getegid();
             ::chmod(QFile::encodeName(data).constData(), 02775);
             away.push_back(std::make_unique<GivenAway>(ann, 0700, 0600));
             skip = away.back()->why();
             if (!skip.empty())
                 return std::string();
             away.push_back(std::make_unique<GivenAway>(list, 0700, 0640));
             for (const QString& item : {ann, list})
                 ::chown(QFile::encodeName(item).constData(), GivenAway::kOtherPerson, shared);
             const std::string other = accountShown(GivenAway::kOtherPerson);
             const std::string group = groupShown(shared);
             return "The folder \"" + path(ann) + "\" cannot be entered (Permission denied).\r"
                    "The diary of \"Ann\" belongs to " + other + ", and its group \"" + group +
                    "\" may not write it (its rights are rwx------, as its maker's umask or rights left it); " + other +
                    " (or root) can let the group write it:\r    chmod -R g+rwX " + ShellWord(path(ann)) + "\r"
                    "No user can be added here: the user list \"" + path(list) +
                    "\" cannot be saved: it is another person's file, which you may not write (Permission denied); "
                    "it belongs to " + other + ", and its group \"" + group +
                    "\" may not write it (its rights are rw-r-----, as its maker's umask or rights left it); " + other +
                    " (or root) can let the group write it:\r    chmod g+rw " + ShellWord(path(list)) + kChooseOnly;
         },
         true, false, "Bob"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeDiaries();
        writeUserList(c.users);
        startWithoutPreferences();
        RightsWhile rights;
        std::vector<std::unique_ptr<GivenAway>> away;
        std::string skip;
        const std::string message = c.block(*this, rights, away, skip);
        if (!skip.empty())
            GTEST_SKIP() << skip;
        ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
        struct Offered {
            bool choose, add, others, addMode;
        } offered{};
        script.Answer([&](Window& w) {
            chooseUser& m = manager(w);
            offered = {m.ui->chooseRB->isEnabled(), m.ui->addNewUserRB->isEnabled(),
                       m.ui->editUserRB->isEnabled() || m.ui->deleteUserRB->isEnabled() ||
                           m.ui->findDeletedDataRB->isEnabled(),
                       m.addUser};
            if (c.add && !c.choose)
                add(m, c.goesOnWith);
            else
                choose(m, c.goesOnWith);
            m.ui->pbClose->click();
        });
        const std::string printed = start();
        ASSERT_FALSE(rec->messages.empty());
        EXPECT_EQ(rec->messages[0], message);
        EXPECT_EQ(rec->messages.size(), 1u);
        EXPECT_EQ(offered.choose, c.choose);
        EXPECT_EQ(offered.add, c.add);
        EXPECT_FALSE(offered.others);
        EXPECT_EQ(offered.addMode, !c.choose);
        EXPECT_TRUE(quits.empty());
        EXPECT_EQ(App().loadedUser(), c.goesOnWith);
        EXPECT_EQ(Globals::gStartUser, c.goesOnWith);
        ::chown(QFile::encodeName(dataDir).constData(), ::geteuid(), ::getegid());
        ::chmod(QFile::encodeName(dataDir).constData(), 0755);
        listMode.reset();
    }
}

// Every other listed user's diary is refused too: choosing is not offered,
// and the message says why for each of them; where no user can be added
// either, the start ends with that message.
TEST_F(DiaryWritable, WhereNoOtherListedUserCanBeOpenedChoosingIsNotOfferedAndTheMessageSaysWhyForEach)
{
    for (const bool dataWritable : {true, false}) {
        SCOPED_TRACE(dataWritable ? "a user can be added" : "nothing can work");
        makeDiaries();
        startWithoutPreferences();
        for (const char* name : {"Ann", "Bob"})
            ASSERT_EQ(::chmod(QFile::encodeName(userDir(name)).constData(), 0555), 0);
        if (!dataWritable)
            ::chmod(QFile::encodeName(dataDir).constData(), 0555);
        const std::string you = accountShown(::geteuid());
        const std::string refused =
            "The folder \"" + path(userDir("Ann")) + "\" cannot be written (Permission denied).\r"
            "The diary of \"Ann\" is your own (" + you + ").\r"
            "\"Bob\" cannot be chosen either. The folder \"" + path(userDir("Bob")) +
            "\" cannot be written (Permission denied). The diary of \"Bob\" is your own (" + you + ").";
        ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
        bool chooseOffered = true, addOffered = false;
        if (dataWritable)
            script.Answer([&](Window& w) {
                chooseOffered = manager(w).ui->chooseRB->isEnabled();
                addOffered = manager(w).ui->addNewUserRB->isEnabled();
                add(manager(w), "Cora");
                manager(w).ui->pbClose->click();
            });
        start();
        EXPECT_EQ(script.Pending(), 0u);
        ASSERT_FALSE(rec->messages.empty());
        if (dataWritable) {
            EXPECT_EQ(rec->messages[0], refused + kAddOnly);
            EXPECT_FALSE(chooseOffered);
            EXPECT_TRUE(addOffered);
            EXPECT_TRUE(quits.empty());
            EXPECT_EQ(App().loadedUser(), "Cora");
        } else {
            EXPECT_EQ(rec->messages, std::vector<std::string>{refused + "\rNo user can be added here: the data folder \"" +
                                                              path(dataDir) + "\" cannot be written (Permission "
                                                              "denied).\rKavora cannot open the diary of \"Ann\" and "
                                                              "will quit."});
            EXPECT_EQ(quits, std::vector<int>{1});
            EXPECT_TRUE(App().loadedUser().empty());
        }
    }
}

// Where the start-up user of the preferences was refused and the person went
// on with another user, they are asked once whether that user opens at start
// from now on: "Yes" writes it to the preferences; "No", Escape and Return
// (the default: the answer that changes nothing) keep them.
TEST_F(DiaryWritable, AfterTheStartUpUserWasRefusedThePersonIsAskedWhetherTheChosenUserOpensFromNowOn)
{
    const struct {
        const char* name;
        std::function<void(Window&)> answer;
        bool kept;
    } answers[] = {
        {"Yes", [](Window& w) { w.findChild<QPushButton*>("OKPB")->click(); }, true},
        {"No", [](Window& w) { w.findChild<QPushButton*>("cancelPB")->click(); }, false},
        {"Escape", [](Window& w) { QTest::keyClick(&w, Qt::Key_Escape); }, false},
        {"Return", [](Window& w) { QTest::keyClick(&w, Qt::Key_Return); }, false},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.name);
        makeDiaries();
        startNamingAnn();
        ASSERT_EQ(::chmod(QFile::encodeName(userDir("Ann")).constData(), 0555), 0);
        const std::string prefs = bytes(prefsFile());
        ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
        script.Answer([](Window& w) {
            choose(manager(w), "Bob");
            manager(w).ui->pbClose->click();
        });
        std::vector<std::string> asked;
        QStringList captions;
        script.Answer([&](Window& w) {
            for (const QLabel* label : w.findChildren<QLabel*>())
                asked.push_back(LabelText(label));
            for (const char* button : {"OKPB", "cancelPB"})
                captions << w.findChild<QPushButton*>(button)->text();
            a.answer(w);
        });
        start();
        EXPECT_EQ(script.Pending(), 0u);
        ASSERT_EQ(script.Shown().size(), 2u);
        EXPECT_EQ(script.Shown()[1].what, "message");
        EXPECT_EQ(asked, std::vector<std::string>{"Should \"Bob\" open when Kavora starts, from now on?\r"
                                                  "\"Ann\", the startup user of your preferences, could not be "
                                                  "opened.\rPreferences can change the startup user at any time."});
        EXPECT_EQ(captions, (QStringList{"Yes", "No"}));
        EXPECT_TRUE(quits.empty());
        EXPECT_EQ(App().loadedUser(), "Bob");
        EXPECT_EQ(rec->messages.size(), 1u);
        if (a.kept) {
            EXPECT_EQ(Globals::gStartUser, "Bob");
            EXPECT_EQ(bytes(prefsFile()).substr(0, 4), pstr("Bob"));
        } else {
            EXPECT_EQ(Globals::gStartUser, "Ann");
            EXPECT_EQ(bytes(prefsFile()), prefs);
        }
    }
}

// Closed without a choice, the manager of a refused start ends it naming only
// what it offered.
TEST_F(DiaryWritable, ARefusedStartClosedWithoutAChoiceNamesOnlyWhatItOffered)
{
    const struct {
        const char* offered;
        std::vector<std::string> users;
        bool dataWritable;
    } cases[] = {
        {"chosen", {"Ann", "Bob"}, false},
        {"added", {"Ann"}, true},
        {"chosen or added", {"Ann", "Bob"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered);
        makeDiaries();
        writeUserList(c.users);
        startWithoutPreferences();
        ASSERT_EQ(::chmod(QFile::encodeName(userDir("Ann")).constData(), 0555), 0);
        if (!c.dataWritable) {
            ASSERT_EQ(::chmod(QFile::encodeName(dataDir).constData(), 0555), 0);
        }
        ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
        script.Answer([](Window& w) { manager(w).ui->pbClose->click(); });
        start();
        EXPECT_EQ(script.Pending(), 0u);
        ASSERT_EQ(rec->messages.size(), 2u);
        EXPECT_EQ(rec->messages[1], "No user was " + std::string(c.offered) +
                                        ", and the diary of \"Ann\" cannot be opened: Kavora will quit.");
        EXPECT_EQ(quits, std::vector<int>{1});
    }
}

// Root runs the command a refused start gives, copied as a person copies it
// from the box (with the keyboard) and from standard error, for a user whose
// name would run something in a shell: the command stands whole on a line of
// its own in both; run, the diary is then the data folder's group's, the next
// start opens it, and nothing else ran.
TEST_F(DiaryWritable, TheCommandARefusedStartGivesLetsThePersonInOnceRootRunsIt)
{
    const std::string name = "Ann $(touch pwned) `touch pwned` \"x\" 'y' \\";
    TearDown();
    QDir(root.path()).removeRecursively();
    SetUp();
    makeDataFolder();
    makeDefaults();
    App().myMainW = Window::Make<Main>();
    switchTo(name);
    ASSERT_TRUE(Globals::gCurrentData->saveWtLogMonth(3));
    TearDown();
    SetUp();
    writeUserList({name});
    startWithoutPreferences();
    ::chmod(QFile::encodeName(dataDir).constData(), 02775);
    GivenAway away(userDir(name), 0775, 0664);
    if (!away.why().empty())
        GTEST_SKIP() << away.why();
    ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
    script.Answer([](Window& w) { manager(w).ui->pbClose->click(); });
    const std::string printed = start();
    ASSERT_FALSE(rec->messages.empty());
    const std::string command = "    chgrp -R " + ShellWord(groupShown(::getegid())) + " " +
                                ShellWord(path(userDir(name))) + " && chmod -R g+rwX " +
                                ShellWord(path(userDir(name)));
    EXPECT_NE(ToDisplayUtf8(rec->messages[0]).find("can give it to that group:\n" + command + "\n"), std::string::npos)
        << rec->messages[0];
    const std::unique_ptr<QDialog> box = MakeMessageBox(rec->messages[0]);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    const std::string fromBox =
        TestSupport::CommandLineIn(TestSupport::CopiedFromBox(box.get(), TestSupport::CopiedBy::KeyboardAll));
    const std::string fromTerminal = TestSupport::CommandLineIn(printed);
    EXPECT_EQ(fromBox, command);
    EXPECT_EQ(fromTerminal, command);
    for (const std::string& copied : {fromTerminal, fromBox}) {
        QTemporaryDir shell;
        ASSERT_TRUE(shell.isValid());
        const TestSupport::Pasted run = TestSupport::PasteIntoShell(copied, shell.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(QFileInfo::exists(shell.filePath("pwned")));
    }

    TearDown();
    SetUp();
    quits.clear();
    startWithoutPreferences();
    start();
    EXPECT_EQ(rec->messages, std::vector<std::string>{});
    EXPECT_TRUE(quits.empty());
    EXPECT_EQ(App().loadedUser(), name);
}

// A switch refused a diary of another group says so on standard error too,
// its command on a line of its own between the program's lines: copied from
// there and run by root, the next switch opens the diary.
TEST_F(DiaryWritable, ASwitchRefusedWithACommandSaysItOnStandardErrorWhereItCanBeCopied)
{
    makeDiaries();
    makeDataFolder();
    App().myMainW = Window::Make<Main>();
    switchTo("Bob");
    ::chmod(QFile::encodeName(dataDir).constData(), 02775);
    std::optional<GivenAway> ann(std::in_place, userDir("Ann"), 0775, 0664);
    if (!ann->why().empty())
        GTEST_SKIP() << ann->why();
    std::string printed;
    {
        RootBoundByPermissions bound;
        ASSERT_TRUE(bound.binds()) << bound.why();
        Globals::gWhichUser = "Ann";
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(App().setCurrentUser());
        printed = ::testing::internal::GetCapturedStderr();
    }
    const std::string other = accountShown(GivenAway::kOtherPerson);
    const std::string command = "    chgrp -R " + ShellWord(groupShown(::getegid())) + " " + ShellWord(path(userDir("Ann"))) +
                                " && chmod -R g+rwX " + ShellWord(path(userDir("Ann")));
    const std::string lead = "The folder \"" + path(userDir("Ann")) + "\" cannot be written (Permission denied).\r"
                             "The diary of \"Ann\" belongs to " + other + ", and its group is not the data folder's "
                             "group \"" + groupShown(::getegid()) + "\"; " + other + " (or root) can give it to that group:";
    EXPECT_EQ(rec->messages, std::vector<std::string>{lead + "\r" + command + "\rThe user was not changed."});
    std::string leadLine = lead;
    std::replace(leadLine.begin(), leadLine.end(), '\r', ' ');
    EXPECT_EQ(printed, "kavora: " + leadLine + "\n" + command + "\nkavora: The user was not changed.\n");
    EXPECT_EQ(App().loadedUser(), "Bob");

    QTemporaryDir shell;
    ASSERT_TRUE(shell.isValid());
    const TestSupport::Pasted run = TestSupport::PasteIntoShell(TestSupport::CommandLineIn(printed), shell.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // Ann's folders stay the other person's, now the group's to write.
    rec->messages.clear();
    {
        RootBoundByPermissions bound;
        ASSERT_TRUE(bound.binds()) << bound.why();
        Globals::gWhichUser = "Ann";
        EXPECT_TRUE(App().setCurrentUser());
    }
    EXPECT_EQ(rec->messages, std::vector<std::string>{});
    EXPECT_EQ(App().loadedUser(), "Ann");
    ann.reset();
    ::chmod(QFile::encodeName(dataDir).constData(), 0755);
}

// Where one command helps with each diary and with adding a user (a data
// folder shared through a group the person is not of yet), the start's
// message gives it once, and says "the command above" where it would give it
// again, in the box and on standard error; pasted from there, it adds the
// person to the group.
TEST_F(DiaryWritable, ACommandThatHelpsWithSeveralThingsIsGivenOnce)
{
    constexpr gid_t kDiaryGroup = 4242;   // a group this person is not of
    makeDiaries();
    writeUserList({"Ann", "Bob"});
    startWithoutPreferences();
    std::vector<std::unique_ptr<GivenAway>> away;
    for (const QString& item : {userDir("Ann"), userDir("Bob"), userListFile()}) {
        away.push_back(std::make_unique<GivenAway>(item, 02775, 0664));
        if (!away.back()->why().empty())
            GTEST_SKIP() << away.back()->why();
        ::chown(QFile::encodeName(item).constData(), GivenAway::kOtherPerson, kDiaryGroup);
        ::chmod(QFile::encodeName(item).constData(), QFileInfo(item).isDir() ? 02775 : 0664);
    }
    ::chown(QFile::encodeName(dataDir).constData(), GivenAway::kOtherPerson, kDiaryGroup);
    ::chmod(QFile::encodeName(dataDir).constData(), 02775);
    const std::string printed = start();
    ::chown(QFile::encodeName(dataDir).constData(), ::geteuid(), ::getegid());
    EXPECT_EQ(quits, std::vector<int>{1});
    ASSERT_EQ(rec->messages.size(), 1u);
    const std::string command = "    adduser " + ShellWord(accountName(::geteuid())) + " " +
                                ShellWord(groupShown(kDiaryGroup));
    const std::string& message = rec->messages[0];
    const auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(message, "\r" + command + "\r"), 1u) << message;
    EXPECT_EQ(count(message, "adduser"), 1u) << message;
    EXPECT_EQ(count(message, "which holds from your next login: the command above."), 2u) << message;
    EXPECT_EQ(count(printed, "\n" + command + "\n"), 1u) << printed;
    EXPECT_EQ(count(printed, "adduser"), 1u) << printed;
    EXPECT_EQ(count(printed, "the command above."), 2u) << printed;

    QTemporaryDir shell;
    ASSERT_TRUE(shell.isValid());
    const QString record = shell.filePath("adduser.words");
    TestSupport::WriteRecordingProgram(shell.filePath("bin"), "adduser", record);
    const TestSupport::Pasted run =
        TestSupport::PasteIntoShell(TestSupport::CommandLineIn(printed), shell.path(), shell.filePath("bin"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(TestSupport::RecordedWords(record),
              (std::vector<std::string>{accountName(::geteuid()), groupShown(kDiaryGroup)}));
}
