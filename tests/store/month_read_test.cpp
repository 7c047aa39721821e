// How the store reads a month, and what it says where it cannot: no month is
// taken for read without a read; a month is taken for missing only where its
// file is truly not there, never where a folder on its way is no folder or
// keeps the person out, nor where the open failed for another reason; and a
// read refused names what is at fault and what lets the person through.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <functional>
#include <pwd.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "file_bytes.h"
#include "folder_rights.h"
#include "open_answered.h"
#include "root_bound.h"
#include "shell_paste.h"
#include "store/installation.h"
#include "store/uservisit.h"
#include "store_fixture.h"

namespace {
using TestSupport::OpenAnswered;

const std::string kRetried =
    "\rNothing was changed or saved in that month. It is read again at your next change or save of it.";

class MonthReadTest : public StoreTest {
protected:
    static FolderItemPtr march() { return Globals::gUserMonthlyLog[3]; }
    std::string marchPath() const { return path(march()).toStdString(); }

    void saveMarch15()
    {
        ASSERT_TRUE(store->addFoodLogItem(food("Porridge"), "morning", 15, 3));
        ASSERT_TRUE(store->saveFoodLogMonth(3));
    }

    // A store made anew, with nothing read yet.
    void newStore()
    {
        store = std::make_shared<userData>();
        Globals::gCurrentData = store;
        store->init();
    }

    // A path as one word for the shell, as a command a message gives quotes it.
    static std::string shellWord(const QString& path)
    {
        std::string word = "'";
        for (const char c : path.toStdString())
            word += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return word + "'";
    }

    // Every month of both logs read, as a user's load reads them.
    void readEveryMonth()
    {
        for (int32_t m = 1; m <= 12; ++m) {
            store->readFoodLogMonth(m);
            store->readWtLogMonth(m);
        }
    }

    // The next action of the person, its messages let go.
    std::vector<std::string> said()
    {
        std::vector<std::string> last;
        last.swap(rec->messages);
        PersonsAction::Begin();
        return last;
    }

    // The days of March with a morning food, as its file holds them.
    static std::vector<int> marchDaysOnDisk()
    {
        userData other;
        other.init();
        if (!other.readFoodLogMonthFrom(*march(), 3))
            return {-1};
        std::vector<int> days;
        for (int d = 1; d <= 31; ++d)
            if (other.foodLog[3]->theDay[d]->meal(0).count > 0)
                days.push_back(d);
        return days;
    }

    // A change of March once it can be read: it is read first, so that the
    // day its file held is saved with the new one.
    void expectMarchReadBeforeItsChange()
    {
        EXPECT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
        EXPECT_TRUE(store->saveFoodLogMonth(3));
        EXPECT_TRUE(said().empty());
        EXPECT_EQ(marchDaysOnDisk(), (std::vector<int>{15, 16}));
    }
};

}

// However a store begins (made, emptied, or made for a load), every month of
// both logs is not read yet, so that the first change of one reads its file
// first: the day it held is kept.
TEST_F(MonthReadTest, NoMonthIsTakenForReadWithoutARead)
{
    saveMarch15();
    const std::string saved = readBytes(march());
    const struct {
        const char* what;
        std::function<void(userData&)> begin;
    } cases[] = {
        {"made", [](userData&) {}},
        {"emptied", [](userData& s) { s.init(); }},
        {"made for a load", [](userData& s) { s.initForLoading(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(march(), saved);
        store = std::make_shared<userData>();
        Globals::gCurrentData = store;
        c.begin(*store);
        for (int32_t m = 1; m <= 12; ++m) {
            EXPECT_EQ(store->foodMonthRead(m), FileRead::NotRead) << m;
            EXPECT_EQ(store->weightMonthRead(m), FileRead::NotRead) << m;
            EXPECT_EQ(store->foodMonthUnread(m), "It was not read yet.") << m;
        }
        expectMarchReadBeforeItsChange();
    }
}

// A folder on the way to the month files that is no folder, or not there,
// leaves every month not read, said once for the whole load with the folder
// at fault: a file is missing only where its folder is there. Nothing is
// changed in a month until it can be read, and its file is read first then.
TEST_F(MonthReadTest, AFolderOnTheWayThatIsNoFolderLeavesTheMonthsNotRead)
{
    saveMarch15();
    const QString user = tmp.userPath(), year = tmp.yearPath(2010);
    const struct {
        const char* what;
        QString moved;       // moved aside, and back at the end
        bool fileInItsPlace;
        QString atFault;
        std::string why;
    } cases[] = {
        {"the year folder a file", year, true, year,
         "cannot be used: something that is not a folder has its name (Not a directory)"},
        {"the user folder a file", user, true, user,
         "cannot be used: something that is not a folder has its name (Not a directory)"},
        {"the year folder not there", year, false, year, "is not there (No such file or directory)"},
        {"the user folder not there", user, false, user, "is not there (No such file or directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().rename(c.moved, c.moved + " aside"));
        if (c.fileInItsPlace)
            writeBytes(FolderItem::FromPath(c.moved), "not a folder");
        newStore();
        said();
        readEveryMonth();
        const std::string why =
            "The folder \"" + c.atFault.toStdString() + "\" " + c.why + ". Nothing in it could be read.";
        EXPECT_EQ(said(), std::vector<std::string>{why + "\rNothing was changed."});
        for (int32_t m = 1; m <= 12; ++m) {
            EXPECT_EQ(store->foodMonthRead(m), FileRead::NotRead) << m;
            EXPECT_EQ(store->weightMonthRead(m), FileRead::NotRead) << m;
        }
        EXPECT_EQ(store->foodMonthUnread(3), why);
        EXPECT_FALSE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
        EXPECT_EQ(said(), std::vector<std::string>{why + kRetried});

        QFile::remove(c.moved);
        ASSERT_TRUE(QDir().rename(c.moved + " aside", c.moved));
        expectMarchReadBeforeItsChange();
        ASSERT_TRUE(store->deleteFoodLogItem(1, "morning", 16, 3));
        ASSERT_TRUE(store->saveFoodLogMonth(3));
    }
}

// The open of the month's file itself refused by the drive (its server out
// of reach, or its process gone) while nothing has the file's name: a second
// look would meet nothing there, as at a drive's bare mount point, but the
// open's own error decides. The month is not read, not missing, and nothing
// is changed in it until it can be.
TEST_F(MonthReadTest, AnOpenRefusedByTheDriveIsNeverTakenForAMissingFile)
{
    for (const int error : {EIO, ENOTCONN}) {
        SCOPED_TRACE(std::strerror(error));
        QFile::remove(path(march()));
        newStore();
        said();
        {
            const OpenAnswered drive(error);
            EXPECT_FALSE(store->readFoodLogMonth(3));
            const std::string why = "The file \"" + marchPath() + "\" could not be read: " + std::strerror(error) + ".";
            EXPECT_EQ(said(), std::vector<std::string>{why + "\rNothing was changed."});
            EXPECT_EQ(store->foodMonthRead(3), FileRead::NotRead);
            EXPECT_FALSE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
            EXPECT_EQ(said(), std::vector<std::string>{why + kRetried});
            EXPECT_FALSE(store->readWtLogMonth(3));
            EXPECT_EQ(store->weightMonthRead(3), FileRead::NotRead);
            said();
        }
        EXPECT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
        EXPECT_EQ(store->foodMonthRead(3), FileRead::Missing);
        EXPECT_TRUE(store->saveFoodLogMonth(3));
        EXPECT_EQ(marchDaysOnDisk(), std::vector<int>{16});
    }
}

// A read refused for rights names what keeps the person out, the month's
// folder where it cannot be entered, else the file, and what lets them in: for
// their own, the command that gives their rights back, on a line of its own.
// The month is not read, never taken for missing; each change says the same
// until the command is run, then reads it first.
TEST_F(MonthReadTest, AReadRefusedForRightsNamesWhatBlocksItAndWhatUnblocksIt)
{
    saveMarch15();
    const QString year = tmp.yearPath(2010);
    const struct {
        const char* what;
        QString closed;
        std::string why, command;
    } cases[] = {
        {"the year folder", year,
         "The folder \"" + year.toStdString() +
             "\" cannot be entered (Permission denied). Nothing in it could be read.",
         "chmod u+rwx " + shellWord(year)},
        {"the month file", path(march()), "The file \"" + marchPath() + "\" could not be read: Permission denied.",
         "chmod u+rw " + shellWord(path(march()))},
    };
    QTemporaryDir shell;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ModeWhile closed(c.closed, 0);
        ASSERT_TRUE(closed.changed());
        const std::string why =
            c.why + "\rIt is your own, and its rights keep you out; this gives them back:\r    " + c.command;
        {
            const RootBoundByPermissions bound;
            ASSERT_TRUE(bound.binds()) << bound.why();
            newStore();
            said();
            readEveryMonth();
            EXPECT_EQ(said(), std::vector<std::string>{why + "\rNothing was changed."});
            EXPECT_EQ(store->foodMonthRead(3), FileRead::NotRead);
            EXPECT_FALSE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
            EXPECT_EQ(said(), std::vector<std::string>{why + kRetried});
            EXPECT_FALSE(store->saveFoodLogMonth(3));
            EXPECT_EQ(said(), std::vector<std::string>{why + kRetried});

            const TestSupport::Pasted pasted = TestSupport::PasteIntoShell(c.command, shell.path());
            EXPECT_EQ(pasted.status, 0) << pasted.err;
            expectMarchReadBeforeItsChange();
        }
        ASSERT_TRUE(store->deleteFoodLogItem(1, "morning", 16, 3));
        ASSERT_TRUE(store->saveFoodLogMonth(3));
    }
}

// A save that rights refuse names what keeps the person out, the year folder
// or the month file, and the command that lets them through; pasted into a
// shell, it does, and the save goes through.
TEST_F(MonthReadTest, ASaveRefusedForRightsNamesWhatBlocksItAndWhatUnblocksIt)
{
    saveMarch15();
    const QString year = tmp.yearPath(2010);
    const std::string own = "\rIt is your own, and its rights keep you out; this gives them back:\r    ";
    const struct {
        const char* what;
        QString closed;
        mode_t mode;
        std::string fault, command;
    } cases[] = {
        {"the year folder closed", year, 0,
         "The folder \"" + year.toStdString() + "\" cannot be entered (Permission denied).",
         "chmod u+rwx " + shellWord(year)},
        {"the year folder read-only", year, 0500, "The folder \"" + year.toStdString() + "\" cannot be written",
         "chmod u+rwx " + shellWord(year)},
        {"the month file read-only", path(march()), 0400, "", "chmod u+rw " + shellWord(path(march()))},
    };
    QTemporaryDir shell;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
        const std::string before = TestSupport::fileBytes(path(march()));
        const ModeWhile closed(c.closed, c.mode);
        ASSERT_TRUE(closed.changed());
        {
            const RootBoundByPermissions bound;
            ASSERT_TRUE(bound.binds()) << bound.why();
            said();
            EXPECT_FALSE(store->saveFoodLogMonth(3));
            const std::vector<std::string> shown = said();
            ASSERT_EQ(shown.size(), 1u);
            const std::string& message = shown[0];
            EXPECT_EQ(message.rfind("The file \"" + marchPath() + "\" could not be saved: ", 0), 0u) << message;
            EXPECT_NE(message.find("\r" + c.fault), std::string::npos) << message;
            EXPECT_NE(message.find(own + c.command + "\rThe file on disk was left as it was."), std::string::npos)
                << message;
            const TestSupport::Pasted pasted = TestSupport::PasteIntoShell(c.command, shell.path());
            EXPECT_EQ(pasted.status, 0) << pasted.err;
            EXPECT_TRUE(store->saveFoodLogMonth(3));
            EXPECT_TRUE(said().empty());
        }
        EXPECT_NE(TestSupport::fileBytes(path(march())), before);
        ASSERT_TRUE(store->deleteFoodLogItem(1, "morning", 16, 3));
        ASSERT_TRUE(store->saveFoodLogMonth(3));
    }
}

// The year folder another person's, closed to this one: the message says
// whose it is and who can let the person in.
TEST_F(MonthReadTest, AYearFolderOfAnotherPersonSaysWhoseItIs)
{
    saveMarch15();
    const QString year = tmp.yearPath(2010);
    const GivenAway given(year, 0700, 0600);
    if (!given.why().empty())
        GTEST_SKIP() << given.why();
    const passwd* other = ::getpwuid(GivenAway::kOtherPerson);
    const std::string account = other ? "the account \"" + std::string(other->pw_name) + "\""
                                      : "the account with number " + std::to_string(GivenAway::kOtherPerson);
    const RootBoundByPermissions bound;
    ASSERT_TRUE(bound.binds()) << bound.why();
    newStore();
    said();
    EXPECT_FALSE(store->readFoodLogMonth(3));
    EXPECT_EQ(said(), std::vector<std::string>{
                          "The folder \"" + year.toStdString() +
                          "\" cannot be entered (Permission denied). Nothing in it could be read.\rIt belongs to " +
                          account + ": only they, or root, can let you in, for instance by sharing the data folder "
                                    "through a group as the README says.\rNothing was changed."});
    EXPECT_EQ(store->foodMonthRead(3), FileRead::NotRead);
}

// The user's lists and categories, and the user list, whose open the drive
// refuses while nothing has their name: never taken for missing, so no
// default list or built-in categories replace what memory holds, and no file
// is made in their place.
TEST_F(MonthReadTest, ListsAndCategoriesRefusedByTheDriveAreNeverReplaced)
{
    const auto kept = food("kept");
    const std::vector<foodItemPtr> defaults{nullptr, food("default")};
    ASSERT_TRUE(saveFoodListFile(*Globals::gProgramDataFolder->Child("baseList"), defaults, 1));
    const struct {
        const char* what;
        FolderItemPtr file;
        std::function<bool()> read;
        std::function<bool()> kept;
    } cases[] = {
        {"the base list", Globals::gUserBaseF, [&] { return store->readDB("base"); },
         [&] { return store->baseCount == 1 && store->userBase[1] == kept; }},
        {"the categories", Globals::gUserCategoriesF, [&] { return store->readCategories(); },
         [&] { return Globals::gCategory[4] == "kept"; }},
        {"the base list, read for a visit", Globals::gUserBaseF,
         [&] { return UserVisit::readList("Ann", "base").has_value(); }, [] { return true; }},
        {"the categories, read for a visit", Globals::gUserCategoriesF,
         [&] { return categoriesOrBuiltIn(Globals::gUserCategoriesF).has_value(); },
         [&] { return Globals::gCategory[4] == "kept"; }},
        {"the user list", Installation::userListFile(*Globals::gDataFolder),
         [&] {
             std::vector<std::string> names;
             return Installation::readUserList(*Installation::userListFile(*Globals::gDataFolder), names) !=
                    Installation::Read::Refused;
         },
         [] { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        newStore();
        store->addFoodItem(kept, "base");
        Globals::gSetCategories();
        Globals::gCategory[4] = "kept";
        said();
        {
            const OpenAnswered drive(EIO, path(c.file));
            EXPECT_FALSE(c.read());
        }
        EXPECT_EQ(said(), std::vector<std::string>{"The file \"" + path(c.file).toStdString() +
                                                   "\" could not be read: Input/output error.\rNothing was changed."});
        EXPECT_TRUE(c.kept());
        EXPECT_FALSE(QFileInfo::exists(path(c.file)));
    }
}
