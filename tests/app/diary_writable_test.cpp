// Opening a diary to work in asks whether its folders (the user's folder and
// the year folder of the current date) can be written: a diary the person may
// not write is said then, never discovered at the first save. At start, one
// message; where the data folder lets the person make a diary of their own,
// the message says whose the diary is and the user manager lets them choose or
// add another user; otherwise, or where they choose none, status 1 with
// nothing written. At a switch, the switch is refused and the user stays. A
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
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include "folder_rights.h"
#include "modal_script.h"
#include "platform/core/folderlock.h"
#include "root_bound.h"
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
        for (const QString& dir : {dataDir, userDir("Ann"), userDir("Ann") + "/2010"})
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

std::string offerFor(const FolderCase& c, const std::string& refusal)
{
    const std::string whose =
        c.hers ? "The diary of \"Ann\" is your own (" + ownerShown(c) + ")."
               : "The diary of \"Ann\" belongs to " + ownerShown(c) +
                     ": only they may write it, unless the data folder is shared through a group as the README says.";
    return refusal + "\r" + whose +
           "\rChoose or add another user in the window that follows; closing it without choosing a user quits Kavora.";
}

chooseUser& manager(Window& w)
{
    auto* chooser = dynamic_cast<chooseUser*>(&w);
    EXPECT_TRUE(chooser);
    return *chooser;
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

TEST_F(DiaryWritable, AStartWhereTheDataFolderAllowsNoDiaryOfTheirOwnSaysSoOnceAndWritesNothing)
{
    for (const FolderCase& c : kFolderCases) {
        SCOPED_TRACE(c.name);
        makeDiaries();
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
            expectStartEndsSaying(refusal + "\rKavora cannot open the diary of \"Ann\" and will quit.");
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
                EXPECT_EQ(rec->messages.size(), 1u);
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
        EXPECT_EQ(rec->messages, std::vector<std::string>{refusal + "\rThe user was not changed."});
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
            EXPECT_EQ(rec->messages, std::vector<std::string>{"The file \"" + path(file) + "\" could not be saved: " +
                                                              why + " (Permission denied).\rThe file on disk was "
                                                              "left as it was."});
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
