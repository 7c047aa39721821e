// The list of a user's food-log month files, and the quiet read and rewrite of
// one listed file through a store of its own.
#include "store/yearfolders.h"
#include "platform/core/checkedfolder.h"
#include "platform/core/folderlock.h"
#include "store/storefile.h"
#include "store_fixture.h"

#include <cstring>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class YearFoldersTest : public StoreTest {
protected:
    QString userPath() const { return Globals::gUserFolder->NativePath(); }
    void touch(const QString& relative, const std::string& data = std::string(256, '\0'))
    {
        const QString full = userPath() + "/" + relative;
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data.data(), static_cast<qint64>(data.size()));
    }
    struct Listed {
        int32_t year, month;
        std::string name;
        bool operator==(const Listed&) const = default;
    };
    static std::vector<Listed> listed(const logFileFolderData& list)
    {
        std::vector<Listed> out;
        for (int32_t i = 1; i <= list.logFileCount; ++i) {
            const auto& e = *list.LogFiles[static_cast<size_t>(i)];
            out.push_back({e.theYear, e.theMonth, e.theFile->Name()});
        }
        return out;
    }
    // A store with one logged food on day 0 and day 31 of `month`.
    static std::shared_ptr<userData> storeWith(int32_t month, const std::string& name)
    {
        auto s = std::make_shared<userData>();
        s->init();
        // Put in memory alone: an add would read the month's file first.
        auto& days = s->foodLog[static_cast<size_t>(month)]->theDay;
        days[1]->snack.push_back(food(name, 50, 2.5));
        days[1]->snackCount = 1;
        days[0]->morning.push_back(food(name + " on day 0"));
        days[0]->morningCount = 1;
        days[31]->evening.push_back(food(name + " on day 31"));
        days[31]->eveningCount = 1;
        return s;
    }
    static std::string snackName(const userData& s, int32_t month)
    {
        const foodLogDay& day = *s.foodLog[static_cast<size_t>(month)]->theDay[1];
        return day.snackCount > 0 ? std::string(day.snack[1]->name) : std::string();
    }
};

// The years of a user's folder: entries named as the program names a year
// folder, of every year the calendar offers, whatever stands there (its
// reader says what it finds), in order.
TEST_F(YearFoldersTest, YearsAreTheNamesOfYearFolders)
{
    for (const char* name : {"2010", "1582", "2399", "2011/foodLog1", "1999 copy/foodLog1", "02010/foodLog1",
                             "1900/foodLog1", "1581/foodLog1", "2400/foodLog1", "20100/foodLog1", ".2012/foodLog1",
                             "+2013/foodLog1"})
        touch(QString(name).contains('/') ? name : QString(name) + "/wtLog1");
    touch("2009");   // a file in a year's place
    ASSERT_TRUE(QFile::link(userPath() + "/2010", userPath() + "/2008"));
    EXPECT_EQ(YearFolders::Years(*Globals::gUserFolder),
              (std::vector<int32_t>{1582, 1900, 2008, 2009, 2010, 2011, 2399}));
    EXPECT_EQ(YearFolders::Years(*Globals::gUserFolder->Child("missing")), std::vector<int32_t>{});
}

// A reader's look for a folder makes nothing: none there is no refusal, and
// what stands there that is no folder to read is refused, named, with why.
TEST_F(YearFoldersTest, AReaderFindsAFolderWithoutMakingIt)
{
    touch("2010/foodLog1");
    touch("2009");
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), userPath() + "/2008"));
    const struct {
        const char* name;
        bool found;
        std::string refusal;
    } cases[] = {
        {"2010", true, ""},
        {"2011", false, ""},
        {"2009", false, "cannot be used: something that is not a folder has its name."},
        {"2008", false, "is a link to another place, and links are never followed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string refusal = "stale";
        const FolderItemPtr folder = StoreFile::existingFolderIn(Globals::gUserFolder, c.name, refusal);
        EXPECT_EQ(folder != nullptr, c.found);
        const std::string said =
            c.refusal.empty() ? "" : "The folder \"" + userPath().toStdString() + "/" + c.name + "\" " + c.refusal;
        EXPECT_EQ(refusal, said);
    }
    EXPECT_FALSE(QFileInfo::exists(userPath() + "/2011"));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(YearFoldersTest, FoodLogMonthNames)
{
    const struct { const char* name; int32_t month; } cases[] = {
        {"foodLog1", 1}, {"foodLog9", 9}, {"foodLog10", 10}, {"foodLog12", 12},
        {"foodLog0", 0}, {"foodLog13", 0}, {"foodLog01", 0}, {"foodLog", 0},
        {"foodLog1.damaged", 0}, {"foodLog1 ", 0}, {"foodlog1", 0}, {"wtLog1", 0},
        {"foodLog-1", 0}, {"foodLog123", 0}, {"xfoodLog1", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(YearFolders::FoodLogMonthOf(c.name), c.month) << c.name;
}

TEST_F(YearFoldersTest, ScanListsOnlyFoodLogMonthFilesOfYearFolders)
{
    for (const char* f : {"baseList", "favoritesList", "categoryNames", "foodLog3"})
        touch(f);
    touch("2010/foodLog12");
    touch("2010/foodLog1");
    touch("2010/wtLog1");
    touch("2010/foodLog1.damaged");
    touch("2010/foodLog01");
    touch("2010/notes");
    touch("2010/old/foodLog5");           // folders in a year folder are not entered
    QDir().mkpath(userPath() + "/2010/foodLog2");
    touch("1900/foodLog4");                // outside the years
    touch("2900/foodLog4");
    touch("1901/foodLog7");
    touch("2899/foodLog8");
    touch("letters/foodLog6");
    QDir().mkpath(userPath() + "/2011");   // empty year

    auto list = std::make_shared<logFileFolderData>();
    const auto before = list;
    ASSERT_TRUE(YearFolders::Scan(Globals::gUserFolder, list));
    EXPECT_NE(list, before);
    // Folder by folder in listing order, files in listing order.
    EXPECT_EQ(listed(*list), (std::vector<Listed>{
                                 {1901, 7, "foodLog7"},
                                 {2010, 1, "foodLog1"},
                                 {2010, 12, "foodLog12"},
                                 {2899, 8, "foodLog8"},
                             }));
    EXPECT_EQ(list->LogFiles.size(), 5u);
    ASSERT_TRUE(list->LogFiles[0]);
    EXPECT_EQ(list->LogFiles[0]->theMonth, 0);
    EXPECT_EQ(list->LogFiles[1]->theFile->NativePath(), userPath() + "/1901/foodLog7");
    EXPECT_TRUE(rec->messages.empty());

    // A second scan sees the folders as they are now.
    QFile::remove(userPath() + "/2010/foodLog1");
    touch("2011/foodLog2");
    ASSERT_TRUE(YearFolders::Scan(Globals::gUserFolder, list));
    EXPECT_EQ(listed(*list), (std::vector<Listed>{
                                 {1901, 7, "foodLog7"},
                                 {2010, 12, "foodLog12"},
                                 {2011, 2, "foodLog2"},
                                 {2899, 8, "foodLog8"},
                             }));

    // No user folder: the list stays as it was.
    const auto kept = list;
    EXPECT_FALSE(YearFolders::Scan(nullptr, list));
    EXPECT_FALSE(YearFolders::Scan(Globals::gUserFolder->Child("baseList"), list));
    EXPECT_FALSE(YearFolders::Scan(Globals::gDataFolder->Child("Nobody's Data"), list));
    EXPECT_EQ(list, kept);
}

// The years and the months are listed from the folders checked: within an
// action, the user folder (for the years) or the year folder (for the
// months) it checked, though that was moved away and another put at its path
// meanwhile. Without one, where the data folder itself was moved away and
// another put at its path, what stands there is listed as any reader sees it.
TEST_F(YearFoldersTest, TheListingsAreOfTheFoldersChecked)
{
    const FolderLock holding(*Globals::gDataFolder);
    ASSERT_EQ(holding.outcome(), FolderLock::Outcome::Taken);
    const QString data = Globals::gDataFolder->NativePath(), movedData = tmp.root() + "/kavora Data moved";
    const auto yearsListed = [](std::string& answered) {
        int error = 0;
        for (const int32_t y : YearFolders::Years(*Globals::gUserFolder, &error))
            answered += std::to_string(y) + " ";
        answered += error ? std::strerror(error) : "listed";
    };
    const auto monthsListed = [](std::string& answered) {
        std::shared_ptr<logFileFolderData> list;
        if (!YearFolders::Scan(Globals::gUserFolder, list)) {
            answered = "not listed";
            return;
        }
        for (const Listed& l : listed(*list))
            answered += std::to_string(l.year) + "/" + std::to_string(l.month) + " ";
    };
    const struct {
        const char* name;
        QString swapped;                          // the folder moved away, within an action
        std::vector<const char*> checked, atThePath;   // what it held, what the other holds
        std::function<void(std::string&)> list;
        std::string fromChecked, dataFolderReplaced;
    } listings[] = {
        {"the years", userPath(), {"2010/foodLog1", "2011/wtLog1"}, {"2012/foodLog1"}, yearsListed,
         "2010 2011 listed", "2012 listed"},
        {"the months", userPath() + "/2010", {"2010/foodLog1", "2010/foodLog2"}, {"2010/foodLog7"}, monthsListed,
         "2010/1 2010/2 ", "2010/7 "},
    };
    for (const auto& l : listings) {
        for (const bool inAnAction : {true, false}) {
            SCOPED_TRACE(std::string(l.name) + (inAnAction ? ", within an action" : ", the data folder replaced"));
            const QString moved = inAnAction ? tmp.root() + "/moved" : movedData;
            ASSERT_TRUE(QDir(userPath()).removeRecursively() && QDir(moved).removeRecursively());
            for (const char* f : l.checked)
                touch(f);
            std::string answered;
            std::optional<CheckedFolder::OneAction> action;
            if (inAnAction) {
                action.emplace();
                ASSERT_TRUE(FolderItem(userPath() + "/2010/foodLog1").Exists());   // the folders checked
            }
            ASSERT_TRUE(QDir().rename(inAnAction ? l.swapped : data, moved));
            for (const char* f : l.atThePath)
                touch(f);
            l.list(answered);
            action.reset();
            EXPECT_EQ(answered, inAnAction ? l.fromChecked : l.dataFolderReplaced);
            if (!inAnAction) {
                ASSERT_TRUE(QDir(data).removeRecursively() && QDir().rename(movedData, data));
            }
        }
    }
}

TEST_F(YearFoldersTest, ReadReplacesTheEntrysMonthOfTheGivenStoreOnly)
{
    // The file as the store's own save writes it.
    auto source = storeWith(3, "Tea");
    Globals::gCurrentData = source;
    ASSERT_TRUE(source->saveFoodLogMonth(3));
    const std::string onDisk = readBytes(Globals::gUserMonthlyLog[3]);

    auto current = storeWith(3, "current");
    current->dataHasChanged = true;
    Globals::gCurrentData = current;
    auto list = std::make_shared<logFileFolderData>();
    ASSERT_TRUE(YearFolders::Scan(Globals::gUserFolder, list));
    ASSERT_EQ(list->logFileCount, 1);

    auto temp = storeWith(3, "old");
    temp->addFoodLogItem(food("kept"), "morning", 2, 4);
    temp->dataHasChanged = true;
    ASSERT_TRUE(YearFolders::ReadMonth(list.get(), temp.get(), 1));
    EXPECT_EQ(snackName(*temp, 3), "Tea");
    const auto& days = temp->foodLog[3]->theDay;
    EXPECT_EQ(days[0]->morning[1]->name, "Tea on day 0");
    EXPECT_EQ(days[31]->evening[1]->name, "Tea on day 31");
    EXPECT_EQ(days[1]->snack[1]->servings, 2.5);
    EXPECT_EQ(days[1]->snack[1]->foodTypIndex, 24);
    EXPECT_EQ(temp->foodLog[4]->theDay[2]->morning[1]->name, "kept");
    EXPECT_TRUE(temp->dataHasChanged);
    // Nothing else moved: the current user's store, its flag and the file.
    EXPECT_EQ(snackName(*current, 3), "current");
    EXPECT_TRUE(current->dataHasChanged);
    EXPECT_EQ(readBytes(Globals::gUserMonthlyLog[3]), onDisk);
    EXPECT_TRUE(rec->messages.empty());

    // The month is the entry's, whatever the file's name.
    list->LogFiles[1]->theMonth = 7;
    ASSERT_TRUE(YearFolders::ReadMonth(list.get(), temp.get(), 1));
    EXPECT_EQ(snackName(*temp, 7), "Tea");
}

TEST_F(YearFoldersTest, RewriteGivesTheBytesOfTheStoresOwnSave)
{
    auto source = storeWith(5, "Soup");
    Globals::gCurrentData = source;
    ASSERT_TRUE(source->saveFoodLogMonth(5));
    const std::string expected = readBytes(Globals::gUserMonthlyLog[5]);
    writeBytes(Globals::gUserMonthlyLog[5], std::string(256, '\0'));

    auto list = std::make_shared<logFileFolderData>();
    ASSERT_TRUE(YearFolders::Scan(Globals::gUserFolder, list));
    auto temp = storeWith(5, "Soup");
    temp->dataHasChanged = true;
    source->dataHasChanged = true;
    ASSERT_TRUE(YearFolders::SaveMonth(list.get(), temp.get(), 1));
    EXPECT_EQ(readBytes(Globals::gUserMonthlyLog[5]), expected);
    EXPECT_TRUE(temp->dataHasChanged);
    EXPECT_TRUE(source->dataHasChanged);

    // An empty month is 32 empty day blocks.
    auto empty = std::make_shared<userData>();
    empty->init();
    ASSERT_TRUE(YearFolders::SaveMonth(list.get(), empty.get(), 1));
    EXPECT_EQ(readBytes(Globals::gUserMonthlyLog[5]), std::string(256, '\0'));
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(YearFoldersTest, RefusalsChangeNothingAndSayNothing)
{
    touch("2010/foodLog2");
    touch("2010/foodLog3");
    touch("2010/foodLog4");
    auto list = std::make_shared<logFileFolderData>();
    ASSERT_TRUE(YearFolders::Scan(Globals::gUserFolder, list));
    ASSERT_EQ(list->logFileCount, 3);
    auto temp = storeWith(2, "before");

    // Entry 1 no longer exists, entry 2 is renamed into a weight file, entry 3
    // names a month out of range.
    QFile::remove(list->LogFiles[1]->theFile->NativePath());
    list->LogFiles[2]->theFile = Globals::gYearFolder->Child("wtLog3");
    touch("2010/wtLog3");
    list->LogFiles[3]->theMonth = 13;
    const struct { const char* what; const logFileFolderData* list; userData* store; int32_t n; } cases[] = {
        {"no list", nullptr, temp.get(), 1},
        {"no store", list.get(), nullptr, 1},
        {"entry 0", list.get(), temp.get(), 0},
        {"past the count", list.get(), temp.get(), 4},
        {"missing file", list.get(), temp.get(), 1},
        {"not a food-log file", list.get(), temp.get(), 2},
        {"month out of range", list.get(), temp.get(), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(YearFolders::ReadMonth(c.list, c.store, c.n));
        EXPECT_FALSE(YearFolders::SaveMonth(c.list, c.store, c.n));
    }
    EXPECT_EQ(snackName(*temp, 2), "before");
    EXPECT_FALSE(list->LogFiles[1]->theFile->Exists());   // not made by the rewrite
    EXPECT_EQ(readBytes(Globals::gYearFolder->Child("wtLog3")), std::string(256, '\0'));

    // A damaged file is parsed whole before anything changes.
    list->LogFiles[3]->theMonth = 4;
    writeBytes(list->LogFiles[3]->theFile, bytes({0, 1, 0, 0, 0, 0, 0, 0}) + std::string(100, '\x40'));
    temp = storeWith(4, "before");
    EXPECT_FALSE(YearFolders::ReadMonth(list.get(), temp.get(), 3));
    EXPECT_EQ(snackName(*temp, 4), "before");

    // A month that cannot be written leaves the old file.
    const std::string good(256, '\0');
    writeBytes(list->LogFiles[3]->theFile, good);
    temp->foodLog[4]->theDay[1]->snack[1]->name = std::string(256, 'x');
    EXPECT_FALSE(YearFolders::SaveMonth(list.get(), temp.get(), 3));
    EXPECT_EQ(readBytes(list->LogFiles[3]->theFile), good);
    EXPECT_TRUE(rec->messages.empty());
}

// What the read refuses may still be someone's diary, or no file at all: the
// rewrite leaves it exactly as it is.
TEST_F(YearFoldersTest, RewriteRefusesEveryFileTheReadRefuses)
{
    touch("2010/foodLog6");
    auto list = std::make_shared<logFileFolderData>();
    ASSERT_TRUE(YearFolders::Scan(Globals::gUserFolder, list));
    ASSERT_EQ(list->logFileCount, 1);
    const QString file = list->LogFiles[1]->theFile->NativePath();
    const QByteArray native = QFile::encodeName(file);
    const std::string cut = readBytes(list->LogFiles[1]->theFile).substr(0, 200);
    const qint64 huge = qint64{100} << 30;

    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a month cut short", [&] { writeBytes(list->LogFiles[1]->theFile, cut); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(native.constData(), 0600), 0); }},
        {"a sparse 100 GiB month", [&] {
             writeBytes(list->LogFiles[1]->theFile, std::string(256, '\0'));
             ASSERT_EQ(::truncate(native.constData(), huge), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(file);
        c.make();
        struct stat before {};
        ASSERT_EQ(::lstat(native.constData(), &before), 0);
        const bool fifo = S_ISFIFO(before.st_mode);
        const std::string content = fifo || before.st_size == huge ? "" : readBytes(list->LogFiles[1]->theFile);

        auto temp = storeWith(6, "after");
        EXPECT_FALSE(YearFolders::ReadMonth(list.get(), temp.get(), 1));
        EXPECT_EQ(snackName(*temp, 6), "after");
        auto empty = std::make_shared<userData>();
        empty->init();
        EXPECT_FALSE(YearFolders::SaveMonth(list.get(), empty.get(), 1));
        EXPECT_FALSE(YearFolders::SaveMonth(list.get(), temp.get(), 1));

        struct stat after {};
        ASSERT_EQ(::lstat(native.constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        if (!content.empty()) {
            EXPECT_EQ(readBytes(list->LogFiles[1]->theFile), content);
        }
        EXPECT_FALSE(QFileInfo::exists(file + ".damaged"));
    }
    EXPECT_TRUE(rec->messages.empty());
}

}
