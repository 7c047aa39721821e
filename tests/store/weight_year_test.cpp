// The weight month file, the year switches and the load of a whole user.
#include "common/categories.h"
#include "store/weightedits.h"
#include "store_fixture.h"

#include <QFile>
#include <functional>

namespace {

class WeightTest : public StoreTest {
protected:
    std::vector<int32_t>& weights(int m) { return store->WtLog[m]->theDay; }
};

TEST_F(WeightTest, DayDIsAtOffsetTwoD)
{
    weights(4)[3] = 180;
    store->dataHasChanged = true;
    ASSERT_TRUE(store->saveWtLogMonth(4));
    EXPECT_FALSE(store->dataHasChanged);
    std::string expected(64, '\0');
    expected[6] = 0x00;
    expected[7] = static_cast<char>(0xB4);
    EXPECT_EQ(readBytes(Globals::gUserMonthlyWtLog[4]), expected);
    EXPECT_FALSE(Globals::gUserMonthlyWtLog[5]->Exists());

    for (int d = 0; d <= 31; ++d)
        weights(4)[d] = d == 0 ? 7 : 999 - d;
    const auto saved = weights(4);
    ASSERT_TRUE(store->saveWtLogMonth(4));
    store->WtLog[4] = std::make_shared<WtLogMnth>();
    store->dataHasChanged = true;
    ASSERT_TRUE(store->readWtLogMonth(4));
    EXPECT_EQ(weights(4), saved);
    EXPECT_FALSE(store->dataHasChanged);

    // A longer file is read from its first 64 bytes.
    writeBytes(Globals::gUserMonthlyWtLog[4], expected + "more");
    ASSERT_TRUE(store->readWtLogMonth(4));
    EXPECT_EQ(weights(4)[3], 180);
    EXPECT_EQ(weights(4)[31], 0);
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(WeightTest, MissingShortAndNilFiles)
{
    weights(6)[10] = 150;
    store->dataHasChanged = true;
    EXPECT_TRUE(store->readWtLogMonth(6));   // no file: nothing changes
    EXPECT_EQ(weights(6)[10], 150);
    EXPECT_TRUE(store->dataHasChanged);

    for (size_t size : {0, 1, 63}) {
        SCOPED_TRACE(size);
        writeBytes(Globals::gUserMonthlyWtLog[6], std::string(size, '\x01'));
        EXPECT_FALSE(store->readWtLogMonth(6));
        expectOneMessageNaming(Globals::gUserMonthlyWtLog[6]);
        EXPECT_EQ(weights(6)[10], 150);
        EXPECT_EQ(weights(6)[0], 0);
        EXPECT_TRUE(store->dataHasChanged);
    }

    Globals::gUserMonthlyWtLog[6].reset();
    EXPECT_FALSE(store->saveWtLogMonth(6));
    EXPECT_FALSE(store->readWtLogMonth(6));
    EXPECT_EQ(rec->messages, (std::vector<std::string>{"no file object found", "no file found"}));
    EXPECT_TRUE(store->dataHasChanged);
}

// A weight file read before and changed since, in any way a file can change,
// is read as it is now.
TEST_F(WeightTest, EveryChangeToAFileReadBeforeIsSeenByTheNextRead)
{
    auto month = [](int first) {
        std::string bytes(64, '\0');
        for (int d = 0; d < 32; ++d)
            bytes[2 * d + 1] = static_cast<char>(first + d);
        return bytes;
    };
    for (int m = 1; m <= 5; ++m)
        writeBytes(Globals::gUserMonthlyWtLog[m], month(10 * m));
    for (int pass = 0; pass < 2; ++pass)
        for (int m = 1; m <= 5; ++m) {
            weights(m)[1] = 0;   // memory always takes the file's weights again
            ASSERT_TRUE(store->readWtLogMonth(m));
            ASSERT_EQ(weights(m)[1], 10 * m + 1);
        }

    {   // the same file written over in place, at the same size
        QFile same(path(Globals::gUserMonthlyWtLog[1]));
        ASSERT_TRUE(same.open(QIODevice::ReadWrite));
        const std::string bytes = month(100);
        same.write(bytes.data(), 64);
    }
    const QString replaced = path(Globals::gUserMonthlyWtLog[2]);   // another file in its place
    {
        QFile other(replaced + ".new");
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        const std::string bytes = month(120);
        other.write(bytes.data(), 64);
    }
    ASSERT_TRUE(QFile::remove(replaced));
    ASSERT_TRUE(QFile::rename(replaced + ".new", replaced));
    ASSERT_TRUE(QFile::remove(path(Globals::gUserMonthlyWtLog[3])));
    writeBytes(Globals::gUserMonthlyWtLog[4], std::string(10, '\x01'));
    weights(5)[1] = 150;   // saved by the store itself
    ASSERT_TRUE(store->saveWtLogMonth(5));
    weights(5)[1] = 0;

    for (int m = 1; m <= 5; ++m)
        store->readWtLogMonth(m);
    EXPECT_EQ(weights(1)[1], 101);
    EXPECT_EQ(weights(2)[1], 121);
    EXPECT_EQ(weights(3)[1], 31);   // a file gone: the month stays as it was
    EXPECT_EQ(weights(4)[1], 41);   // a damaged file is refused and named
    expectOneMessageNaming(Globals::gUserMonthlyWtLog[4]);
    EXPECT_EQ(weights(5)[1], 150);
}

TEST_F(WeightTest, FailedSaveKeepsTheOldFileAndTheFlag)
{
    weights(1)[1] = 200;
    ASSERT_TRUE(store->saveWtLogMonth(1));
    const std::string old = readBytes(Globals::gUserMonthlyWtLog[1]);

    weights(1)[2] = 40000;   // beyond 16 bits
    store->dataHasChanged = true;
    EXPECT_FALSE(store->saveWtLogMonth(1));
    expectOneMessageNaming(Globals::gUserMonthlyWtLog[1]);
    EXPECT_TRUE(store->dataHasChanged);
    EXPECT_EQ(readBytes(Globals::gUserMonthlyWtLog[1]), old);

    weights(1)[2] = 0;
    blockSaves(Globals::gUserMonthlyWtLog[2]);
    EXPECT_FALSE(store->saveWtLogMonth(2));
    expectOneMessageNaming(Globals::gUserMonthlyWtLog[2]);
    EXPECT_TRUE(store->dataHasChanged);
}

TEST_F(WeightTest, YearSwitchesMoveOneLogEach)
{
    store->addFoodLogItem(food("A"), "morning", 1, 3);
    weights(3)[1] = 170;
    store->dataHasChanged = true;
    const auto wtFiles = Globals::gUserMonthlyWtLog;
    const auto oldMarch = store->foodLog[3];

    store->changeYear(2011);
    const QString year2011 = path(Globals::gUserFolder) + "/2011";
    EXPECT_TRUE(QFileInfo(year2011).isDir());
    EXPECT_TRUE(QDir(year2011).isEmpty());
    EXPECT_EQ(path(Globals::gYearFolder), year2011);
    EXPECT_EQ(path(Globals::gUserMonthlyLog[12]), year2011 + "/foodLog12");
    EXPECT_FALSE(Globals::gUserMonthlyLog[0]);
    EXPECT_NE(store->foodLog[3], oldMarch);
    for (int m = 0; m <= 12; ++m) {
        for (int d = 0; d <= 31; ++d) {
            const auto& day = *store->foodLog[m]->theDay[d];
            EXPECT_EQ(day.morningCount, 0);
            ASSERT_TRUE(day.snack[0]);
            EXPECT_EQ(day.snack[0]->servings, 1.0);
        }
    }
    EXPECT_EQ(weights(3)[1], 170);
    EXPECT_EQ(Globals::gUserMonthlyWtLog, wtFiles);
    EXPECT_TRUE(store->dataHasChanged);

    // A saved month of the new year goes into its folder and reads back there.
    store->addFoodLogItem(food("B"), "midday", 2, 3);
    ASSERT_TRUE(store->saveFoodLogMonth(3));
    EXPECT_TRUE(QFileInfo(year2011 + "/foodLog3").isFile());
    store->changeYear(2011);                  // the same year again still empties
    EXPECT_EQ(store->foodLog[3]->theDay[2]->middayCount, 0);
    ASSERT_TRUE(store->readFoodLogMonth(3));
    EXPECT_EQ(store->foodLog[3]->theDay[2]->middayCount, 1);

    const auto foodFiles = Globals::gUserMonthlyLog;
    const auto foodMarch = store->foodLog[3];
    store->dataHasChanged = true;
    store->changeWeightYear(2009);
    EXPECT_EQ(path(Globals::gYearFolder), path(Globals::gUserFolder) + "/2009");
    EXPECT_EQ(path(Globals::gUserMonthlyWtLog[1]), path(Globals::gUserFolder) + "/2009/wtLog1");
    for (int m = 0; m <= 12; ++m)
        EXPECT_EQ(weights(m), std::vector<int32_t>(32, 0));
    EXPECT_EQ(Globals::gUserMonthlyLog, foodFiles);
    EXPECT_EQ(store->foodLog[3], foodMarch);
    EXPECT_TRUE(store->dataHasChanged);

    // Without a user folder no year's files are named at all.
    Globals::gUserFolder.reset();
    store->changeYear(2012);
    EXPECT_FALSE(Globals::gYearFolder);
    EXPECT_FALSE(store->saveFoodLogMonth(1));
    EXPECT_EQ(rec->messages, std::vector<std::string>{"no file object found"});
}

// A reader's year: both logs point at a year folder, each month is missing
// until its file is read, and nothing is made, not even for a year without
// a folder: its months are not read (no file is taken for missing where its
// folder is not there), and that is said once.
TEST_F(WeightTest, PointingAtAYearMakesNothing)
{
    store->addFoodLogItem(food("A"), "morning", 1, 3);
    weights(3)[1] = 170;
    ASSERT_TRUE(store->saveFoodLogMonth(3));
    ASSERT_TRUE(store->saveWtLogMonth(3));
    const FolderItemPtr year2010 = Globals::gYearFolder, year2011 = Globals::gUserFolder->Child("2011");

    store->pointAtYear(year2011);
    for (int m = 1; m <= 12; ++m) {
        EXPECT_FALSE(store->readFoodLogMonth(m));
        EXPECT_FALSE(store->readWtLogMonth(m));
        EXPECT_FALSE(store->foodLog[m]);
        EXPECT_FALSE(store->WtLog[m]);
    }
    EXPECT_EQ(rec->messages, std::vector<std::string>{"The folder \"" + path(year2011).toStdString() +
                                                      "\" is not there (No such file or directory). Nothing in it "
                                                      "could be read.\rNothing was changed."});
    rec->messages.clear();
    EXPECT_FALSE(year2011->Exists());
    EXPECT_EQ(path(Globals::gUserMonthlyWtLog[5]), path(year2011) + "/wtLog5");

    store->pointAtYear(year2010);
    EXPECT_FALSE(store->foodLog[3]);
    ASSERT_TRUE(store->readFoodLogMonth(3));
    ASSERT_TRUE(store->readWtLogMonth(3));
    ASSERT_TRUE(store->readFoodLogMonth(4));
    EXPECT_EQ(store->foodLog[3]->theDay[1]->morningCount, 1);
    EXPECT_EQ(weights(3)[1], 170);
    EXPECT_FALSE(store->foodLog[4]);
    EXPECT_TRUE(rec->messages.empty());
}

// A year folder that cannot be used is never entered. The switch to that year
// names it and says why; until the next switch every save of either log says
// the same once, and reads say nothing more.
TEST_F(WeightTest, ARefusedYearFolderIsNamedWithWhyOncePerAction)
{
    QTemporaryDir elsewhere;
    const QString year = path(Globals::gUserFolder) + "/2009";
    const struct {
        const char* what;
        std::function<void()> make;
        std::string why;
    } cases[] = {
        {"a link", [&] { ASSERT_TRUE(QFile::link(elsewhere.path(), year)); },
         "is a link to another place, and links are never followed."},
        {"a file", [&] { writeBytes(FolderItem::FromPath(year), "x"); },
         "cannot be used: something that is not a folder has its name."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(year);
        c.make();
        rec->messages.clear();
        const std::string said =
            "The folder \"" + year.toStdString() + "\" " + c.why + "\rNothing can be saved for the year 2009.";
        const auto once = [&](const char* step) {
            EXPECT_EQ(rec->messages, std::vector<std::string>{said}) << step;
            rec->messages.clear();
            PersonsAction::Begin();   // the next step is another action of the person
        };

        store->changeWeightYear(2009);
        once("weight year switch");
        for (int m = 1; m <= 12; ++m)
            EXPECT_FALSE(store->readWtLogMonth(m));
        EXPECT_TRUE(rec->messages.empty());
        EXPECT_FALSE(WeightEdits::saveDayWeight(*store, 3, 20, 160));
        once("weight save");
        EXPECT_FALSE(WeightEdits::clearMonth(*store, 3));
        once("weight clear");

        store->changeYear(2009);
        once("food-log year switch");
        EXPECT_FALSE(store->readFoodLogMonth(3));
        EXPECT_TRUE(rec->messages.empty());
        EXPECT_FALSE(store->saveFoodLogMonth(3));
        once("food-log save");
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());

        // Back in a year of its own, both logs save and read as ever.
        store->changeWeightYear(2010);
        store->changeYear(2010);
        EXPECT_TRUE(WeightEdits::saveDayWeight(*store, 3, 20, 160));
        EXPECT_TRUE(store->saveFoodLogMonth(3));
        EXPECT_TRUE(store->readWtLogMonth(3));
        EXPECT_TRUE(rec->messages.empty());
    }
}

TEST_F(WeightTest, LoadUserFilesReadsEverything)
{
    // A user's files, written by one store...
    store->addFoodItem(food("base food"), "base");
    store->addFoodItem(food("favorite food"), "favorites");
    ASSERT_TRUE(store->saveDB("base"));
    ASSERT_TRUE(store->saveDB("favorites"));
    Globals::gSetCategories();
    Globals::gCategory[0] = "Fresh fruit";
    ASSERT_TRUE(store->saveCategories());
    store->addFoodLogItem(food("lunch"), "midday", 15, 12);
    ASSERT_TRUE(store->saveFoodLogMonth(12));
    weights(1)[31] = 123;
    ASSERT_TRUE(store->saveWtLogMonth(1));

    // ...and loaded by the next.
    Globals::resetToFirstValues();
    SetUp();
    store->loadUserFiles();
    EXPECT_TRUE(rec->messages.empty());
    EXPECT_EQ(store->userBase[1]->name, "base food");
    EXPECT_EQ(store->userFavorites[1]->name, "favorite food");
    EXPECT_EQ(Globals::gCategoryCount, 25);
    EXPECT_EQ(Globals::gCategory[0], "Fresh fruit");
    EXPECT_EQ(store->foodLog[12]->theDay[15]->midday[1]->name, "lunch");
    EXPECT_EQ(weights(1)[31], 123);
    EXPECT_FALSE(store->dataHasChanged);
}

}
