// The Open event: first start, the start-up user rules, where the main window
// ends, and start-up files that must not make folders.
#include "app_fixture.h"

#include <csignal>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include "app/usermanager.h"
#include "child_guard.h"
#include "platform/core/folderlock.h"
#include "save_blockers.h"
#include "platform/gui/labeltext.h"
#include "windows/main/main.h"
#include "ui_main.h"
#include "ui_message.h"
#include "window_refs.h"

namespace {
const std::string T = "\x04true", F = "\x05" "false";

std::string prefs(const std::string& start, const std::string& settings)
{
    return std::string(1, static_cast<char>(start.size())) + start + std::string(1, '\0') + settings;
}

std::string userList(const std::vector<std::string>& names)
{
    std::string s{'\0', static_cast<char>(names.size())};
    for (const std::string& n : names)
        s += std::string(1, static_cast<char>(n.size())) + n;
    return s;
}
}

using AppStartup = AppFixture;

TEST_F(AppStartup, FirstStartMakesTheDataFolderAndTheFirstUser)
{
    std::vector<std::pair<int, int>> asked;
    Seam::SetRandomHandler([&asked](int low, int high) {
        asked.emplace_back(low, high);
        return 13;
    });
    App().Event_Open();

    EXPECT_TRUE(QFileInfo(dataDir + "/programData").isDir());
    EXPECT_EQ(bytes(prefsFile()), prefs("New User", T + F + T));
    EXPECT_EQ(bytes(userListFile()), std::string("\x00\x01\x08" "New User", 11));
    const QString user = dataDir + "/New User's Data";
    EXPECT_TRUE(QFileInfo(user + "/2010").isDir());
    EXPECT_EQ(bytes(user + "/categoryNames").size(), 498u);
    // programData is empty on a first start in a bare folder.
    ASSERT_EQ(rec->messages.size(), 2u);
    EXPECT_EQ(rec->messages[0].rfind("default Base food lists are missing;", 0), 0u);

    EXPECT_EQ(Globals::gWhichUser, "New User");
    EXPECT_EQ(Globals::gStartUser, "New User");
    EXPECT_TRUE(Globals::gWisdom && Globals::gRandomWisdom && !Globals::gPersonalWisdom);
    ASSERT_TRUE(App().myMainW);
    EXPECT_EQ(windowAs<Main>(App().myMainW)->ui->userNameST->text(), "New User");
    EXPECT_EQ(LabelText(windowAs<Main>(App().myMainW)->ui->stDate), "Mon, Mar 15, 2010");
    // The random-saying setting draws one saying.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 31}}));
    EXPECT_EQ(windowAs<Main>(App().myMainW)->quoteNumber, 13);
    EXPECT_EQ(LabelText(windowAs<Main>(App().myMainW)->ui->motivateTxt), Main::saying(13));
    EXPECT_EQ(App().mainLeft, App().myMainW->Left());
    EXPECT_EQ(App().mainTop, App().myMainW->Top());
    EXPECT_EQ(App().mainWidth, 589);
    EXPECT_TRUE(Globals::gCurrentData);
}

TEST_F(AppStartup, FirstUserGetsCopiesOfTheDefaultLists)
{
    makeDataFolder();
    makeDefaults();
    const QString programData = dataDir + "/programData/", user = dataDir + "/New User's Data/";
    App().Event_Open();
    EXPECT_TRUE(rec->messages.empty());
    for (const char* list : {"baseList", "favoritesList"}) {
        const std::string original = bytes(programData + list);
        ASSERT_GT(original.size(), 2u) << list;
        EXPECT_EQ(bytes(user + list), original) << list;
    }
    ASSERT_TRUE(Globals::gCurrentData);
    EXPECT_EQ(Globals::gCurrentData->baseCount, 3);
    EXPECT_EQ(Globals::gCurrentData->favoriteCount, 1);
}

TEST_F(AppStartup, StartUpUserRules)
{
    const struct {
        const char* what;
        std::string prefsBefore;                 // "<none>": no file
        std::vector<std::string> listBefore;     // {"<none>"}: no file
        std::string current;
        std::string prefsAfter;
        std::string listAfter;
        bool prefsWritten, listWritten;
    } cases[] = {
        {"no start-up user, list A B", prefs("", F + T + F), {"A", "B"},
         "A", prefs("A", T + F + T), userList({"A", "B"}), true, false},
        {"start-up user not on the list", prefs("C", F + T + T), {"A", "B"},
         "C", prefs("C", F + T + T), userList({"A", "B"}), false, false},
        {"start-up user New User, list begins with A", prefs("New User", F + T + T), {"A", "New User"},
         "A", prefs("A", T + F + T), userList({"A", "New User"}), true, false},
        {"start-up user New User first on the list", prefs("New User", F + T + F), {"New User", "B"},
         "New User", prefs("New User", T + F + T), userList({"New User", "B"}), true, false},
        {"start-up user without a list file", prefs("Ann", F + F + T), {"<none>"},
         "Ann", prefs("Ann", F + F + T), userList({"Ann"}), false, true},
        {"no preferences file, list A", "<none>", {"A"},
         "A", prefs("A", T + F + T), userList({"A"}), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        QDir(dataDir).removeRecursively();
        QFile::remove(prefsFile());
        QDir().mkpath(dataDir + "/programData");
        if (c.prefsBefore != "<none>")
            writeBytes(prefsFile(), c.prefsBefore);
        if (c.listBefore != std::vector<std::string>{"<none>"})
            writeBytes(userListFile(), userList(c.listBefore));
        const ino_t prefsNode = inode(prefsFile()), listNode = inode(userListFile());

        App().Event_Open();
        EXPECT_EQ(Globals::gWhichUser, c.current);
        EXPECT_EQ(App().loadedUser(), c.current);
        EXPECT_EQ(Globals::gStartUser, c.current);
        EXPECT_EQ(bytes(prefsFile()), c.prefsAfter);
        EXPECT_EQ(bytes(userListFile()), c.listAfter);
        EXPECT_EQ(inode(prefsFile()) != prefsNode, c.prefsWritten);
        EXPECT_EQ(inode(userListFile()) != listNode, c.listWritten);
        EXPECT_TRUE(QFileInfo(dataDir + "/" + QString::fromStdString(c.current) + "'s Data/2010").isDir());
    }
}

TEST_F(AppStartup, HostileNamesInTheStartUpFilesMakeNoFolder)
{
    QDir().mkpath(dataDir + "/programData");
    writeBytes(prefsFile(), prefs("../evil", T + F + T));
    const std::string badList = userList({"ok", "a/b"});
    writeBytes(userListFile(), badList);

    App().Event_Open();
    // Both files are refused with a message naming them; the program starts on
    // a first-run user and leaves the refused list file as it was.
    EXPECT_NE(rec->messages.at(0).find(prefsPath()), std::string::npos);
    EXPECT_NE(rec->messages.at(1).find(userListFile().toStdString()), std::string::npos);
    EXPECT_EQ(Globals::gWhichUser, "New User");
    EXPECT_EQ(bytes(prefsFile()), prefs("../evil", T + F + T));
    EXPECT_EQ(bytes(userListFile()), badList);
    EXPECT_EQ(tree(root.path()).count("evil"), 0u);
    for (const std::string& p : tree(root.path()))
        EXPECT_TRUE(p.rfind("Kavora/", 0) == 0 || p == "Kavora" || p.rfind("config", 0) == 0) << p;
    EXPECT_FALSE(exists(dataDir + "/a"));
}

TEST_F(AppStartup, DamagedPreferencesFileSurvivesAStart)
{
    const std::string damaged = prefs("Ann", T + F).substr(0, 9);   // cut inside the fourth text
    const struct {
        const char* what;
        std::vector<std::string> list;   // empty: no list file
        std::string current;
    } cases[] = {
        {"no user list: the first-run user", {}, "New User"},
        {"a user list: its first user", {"A", "B"}, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        QDir().mkpath(dataDir + "/programData");
        writeBytes(prefsFile(), damaged);
        if (!c.list.empty())
            writeBytes(userListFile(), userList(c.list));
        const ino_t prefsNode = inode(prefsFile());

        App().Event_Open();
        EXPECT_EQ(Globals::gWhichUser, c.current);
        EXPECT_EQ(App().loadedUser(), c.current);
        ASSERT_FALSE(rec->messages.empty());
        EXPECT_NE(rec->messages[0].find(prefsPath()), std::string::npos) << rec->messages[0];
        EXPECT_EQ(bytes(prefsFile()), damaged);
        EXPECT_EQ(inode(prefsFile()), prefsNode);
        EXPECT_EQ(bytes(userListFile()), userList(c.list.empty() ? std::vector<std::string>{"New User"} : c.list));
    }
}

// A sparse 3.4 GB month in the start-up user's year: the start says so in one
// message naming the file, reads nothing of it past its first bytes, and goes
// on with the rest of the diary; the file stays as it was.
TEST_F(AppStartup, AHugeMonthIsSaidAtStartAndLeftAsItWas)
{
    makeDataFolder();
    makeDefaults();
    App().Event_Open();
    const QString month = dataDir + "/New User's Data/2010/foodLog3";
    ASSERT_TRUE(QFileInfo(month).dir().exists());
    QFile huge(month);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(3'400'000'000));
    huge.close();
    TearDown();
    SetUp();

    rusage before {}, after {};
    ::getrusage(RUSAGE_SELF, &before);
    App().Event_Open();
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 << 10) << "kB more at the peak";
    EXPECT_EQ(rec->messages, std::vector<std::string>{
        "The file \"" + month.toStdString() + "\" could not be read: it is larger than any food-log month of 0 "
        "foods can be.\rNothing was changed.\rWhen the data is next saved, the damaged file will be kept as "
        "\"foodLog3.damaged\"."});
    EXPECT_EQ(App().loadedUser(), "New User");
    EXPECT_TRUE(App().myMainW);
    EXPECT_EQ(QFileInfo(month).size(), 3'400'000'000);
}

TEST_F(AppStartup, MainWindowEndsWhollyOnTheScreen)
{
    App().Event_Open();
    Main* w = windowAs<Main>(App().myMainW);
    ASSERT_TRUE(w);
    const QRect available = w->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(w->frameGeometry())) << "frame " << w->frameGeometry().x() << ","
                                                        << w->frameGeometry().y();
    // The window has a menu bar of its own, so Quit and Preferences are in reach.
    EXPECT_TRUE(w->menuWidget());
}

// A second copy of the program over the same data folder would save over the
// first one's diary: it says so once and quits, before it reads or writes a
// thing, and leaves memory as the first copy has it. The lock puts only its
// file in the data folder. Quitting gives the folder free again.
TEST_F(AppStartup, ASecondCopyRefusesToStartAndTouchesNothing)
{
    // As the program names itself: not the name of its executable.
    const QString ownName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Kavora"));
    makeDataFolder();
    makeDefaults();
    class App* first = &App();
    first->Event_Open();
    ASSERT_TRUE(first->myMainW);
    EXPECT_EQ(QDir(dataDir).entryList(QDir::Files | QDir::Hidden), (QStringList{".kavora-running", "userList"}));
    ASSERT_TRUE(first->saveUserList());
    rec->messages.clear();
    const auto disk = snapshot(root.path());
    const auto store = Globals::gCurrentData;
    const std::vector<std::string> users = Globals::gUserName;

    auto* second = new class App;   // App() now answers for it
    std::vector<int> secondQuits;
    second->setQuitHandler([&secondQuits](int status) { secondQuits.push_back(status); });
    ::testing::internal::CaptureStderr();
    second->Event_Open();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rec->messages, std::vector<std::string>{kAlreadyRunning});
    // Started from a terminal, the refusal is not only on the screen.
    EXPECT_EQ(printed, "kavora: Kavora is already running for this data folder. "
                       "Only one copy can use a diary at a time; this one will quit.\n");
    EXPECT_EQ(secondQuits, std::vector<int>{1});   // a start that could not go on
    EXPECT_FALSE(second->myMainW);
    EXPECT_EQ(snapshot(root.path()), disk);
    EXPECT_EQ(Globals::gCurrentData, store);
    EXPECT_EQ(Globals::gUserName, users);
    EXPECT_EQ(Globals::gUserCount, 1);
    EXPECT_EQ(Globals::gStartUser, "New User");
    delete second;

    // The first copy quits: the lock goes with it, and the next copy starts.
    delete first;
    rec->messages.clear();
    App().Event_Open();
    EXPECT_TRUE(App().myMainW);
    EXPECT_TRUE(rec->messages.empty());
    QCoreApplication::setApplicationName(ownName);
}

// A data folder in which no file can be made (read-only; as root, immutable)
// whose users' folders can still be written: the program works there, and a
// second copy is kept out all the same.
TEST_F(AppStartup, ASecondCopyIsRefusedOverADataFolderThatCannotBeWritten)
{
    makeDataFolder();
    makeDefaults();
    App().Event_Open();   // the first start makes the files the data folder holds
    ASSERT_TRUE(App().myMainW);
    delete &App();
    const SaveBlock block = ::geteuid() == 0 ? SaveBlock::ImmutableFolder : SaveBlock::ReadOnlyFolder;
    SaveBlocker blocker(block, userListFile(), nullptr, 0);
    const std::string why = blocker.apply();
    if (!why.empty())
        GTEST_SKIP() << saveBlockName(block) << ": " << why;
    ASSERT_FALSE(QFile(dataDir + "/probe").open(QIODevice::WriteOnly));
    rec->messages.clear();

    class App* first = &App();
    first->setQuitHandler([this](int status) { quits.push_back(status); });
    first->Event_Open();
    EXPECT_TRUE(first->myMainW);
    EXPECT_TRUE(rec->messages.empty());
    const SecondCopy second = startSecondCopy();
    EXPECT_EQ(rec->messages, std::vector<std::string>{kAlreadyRunning});
    EXPECT_EQ(second.quits, std::vector<int>{1});
    EXPECT_FALSE(second.ran);
    EXPECT_TRUE(quits.empty());
    delete first;
}

// A copy that crashed or was killed while it held the data folder never keeps
// the next one out; nor does the lock file an earlier build left, which goes.
TEST_F(AppStartup, ACopyThatIsGoneDoesNotBlockAStart)
{
    makeDataFolder();
    makeDefaults();
    int held[2];
    ASSERT_EQ(::pipe(held), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        FolderLock lock{FolderItem(dataDir)};
        const char outcome = lock.outcome() == FolderLock::Outcome::Taken ? 'y' : 'n';
        if (::write(held[1], &outcome, 1) == 1)
            ::pause();
        ::_exit(1);
    }
    TestSupport::ChildGuard holding(holder);
    char outcome = 0;
    ASSERT_EQ(::read(held[0], &outcome, 1), 1);
    ASSERT_EQ(outcome, 'y');
    holding.kill();
    ::close(held[0]);
    ::close(held[1]);
    // As a running copy of the earlier build wrote it: this very process.
    const QString oldLock = dataDir + "/.kavora.lock";
    writeBytes(oldLock, std::to_string(QCoreApplication::applicationPid()) + "\nKavora\nhost\n");

    App().Event_Open();
    EXPECT_TRUE(App().myMainW);
    EXPECT_TRUE(rec->messages.empty());
    EXPECT_TRUE(quits.empty());
    EXPECT_FALSE(exists(oldLock));
    EXPECT_TRUE(QFileInfo(dataDir + "/New User's Data/2010").isDir());
}

// A first run whose preferences cannot be written says so once, with the
// message a failed save of the preferences always gives, and starts all the
// same: with no user yet, and with users but no start-up user.
TEST_F(AppStartup, AFirstRunThatCannotWriteThePreferencesSaysSoOnce)
{
    for (const std::vector<std::string>& users : {std::vector<std::string>{}, std::vector<std::string>{"Ann"}}) {
        SCOPED_TRACE(users.size());
        TearDown();   // a fresh start over fresh folders each time
        QDir(root.path()).removeRecursively();
        SetUp();
        makeDataFolder();
        makeDefaults();
        if (!users.empty())
            writeBytes(userListFile(), userList(users));
        QDir(prefsDir).removeRecursively();
        writeBytes(prefsDir, "a file where the preferences folder belongs");
        App().Event_Open();
        EXPECT_TRUE(App().myMainW);
        EXPECT_EQ(App().loadedUser(), users.empty() ? "New User" : users[0]);
        EXPECT_EQ(rec->messages, std::vector<std::string>{"The file \"" + prefsPath() +
                                                          "\" could not be saved: it could not be created (Not a directory).\r"
                                                          "The file on disk was left as it was."});
    }
}
