// The shipped default food lists: the readable tables, turned into food list
// files by the same code as the build tool, and a new user's lists made from them.
#include <QFile>
#include <set>
#include "store/foodtable.h"
#include "store_fixture.h"

namespace {

// Reads the table from resources/foods beside this source file's own folder, found through
// __FILE__; if the file cannot be opened the text is empty, and parse then reports the parser's
// failure.
std::string table(const char* name)
{
    QFile file(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../resources/foods/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

class DefaultListTest : public StoreTest {
protected:
    // Records a failed parse as a non-fatal failure naming the table and the parser's error, and
    // returns whatever list was built either way.
    std::vector<foodItemPtr> parse(const char* name)
    {
        std::vector<foodItemPtr> list;
        std::string error;
        EXPECT_TRUE(parseFoodTable(table(name), list, error)) << name << ": " << error;
        return list;
    }
};

TEST_F(DefaultListTest, TablesAreCompleteAndSensible)
{
    const auto base = parse("base.tsv");
    const auto favorites = parse("favorites.tsv");
    ASSERT_GE(UBound(base), 150);
    EXPECT_GE(UBound(favorites), 15);
    EXPECT_LE(UBound(favorites), 30);

    std::set<int32_t> categories;
    std::set<std::string> names;
    // Entries are taken from index 1 through UBound inclusive, the same bounds used for every list
    // in this file.
    for (int i = 1; i <= UBound(base); ++i) {
        const foodItem& f = *base[i];
        SCOPED_TRACE(f.name);
        categories.insert(f.foodTypIndex);
        EXPECT_TRUE(names.insert(f.name).second) << "listed twice";
        EXPECT_GT(f.servSizWhole + f.servSizPart, 0);
        EXPECT_LE(f.sugarGrams, f.carbGrams);
        // Fiber may exceed carbohydrate by up to half a gram, to allow for rounding in the table.
        EXPECT_LE(f.fiberGrams, f.carbGrams + 0.5);
        // Calories roughly match the energy of fat, protein and carbohydrate
        // (drinks hold alcohol; tiny servings round loosely).
        const double energy = 9 * f.fatGrams + 4 * f.protienGrams + 4 * f.carbGrams;
        // Categories 24 and 8, and foods of 20 kilocalories or fewer, are left out of the energy
        // check.
        if (f.foodTypIndex != 24 && f.foodTypIndex != 8 && f.kiloCalories > 20) {
            EXPECT_NEAR(energy / f.kiloCalories, 1.0, 0.3);
        }
    }
    // A set count is only 0 or 1, so this checks that each id from 0 to 24 is used at least once,
    // except 17, which must be unused; ids outside that range are not checked.
    for (int32_t id = 0; id < 25; ++id)
        EXPECT_EQ(categories.count(id), id == 17 ? 0u : 1u) << "category " << id;   // none under "Recipes"
    // The names set holds only base names, so every favorite must also appear in the base table.
    for (int i = 1; i <= UBound(favorites); ++i)
        EXPECT_EQ(names.count(favorites[i]->name), 1u) << favorites[i]->name;
}

TEST_F(DefaultListTest, NewUserGetsTheDefaultLists)
{
    // Both tables are written as food list files into the program data folder; loading the user's
    // files must then copy them byte for byte, with no message.
    for (const auto& [tableName, fileName] : {std::pair{"base.tsv", "baseList"}, {"favorites.tsv", "favoritesList"}}) {
        const auto list = parse(tableName);
        ASSERT_TRUE(saveFoodListFile(*Globals::gProgramDataFolder->Child(fileName), list, UBound(list)));
    }
    store->loadUserFiles();
    EXPECT_TRUE(rec->messages.empty());

    const auto base = parse("base.tsv");
    ASSERT_EQ(store->baseCount, UBound(base));
    for (int i = 1; i <= store->baseCount; ++i)
        expectSameFood(*store->userBase[i], *base[i], true);
    EXPECT_EQ(store->favoriteCount, UBound(parse("favorites.tsv")));
    EXPECT_EQ(readBytes(Globals::gUserBaseF), readBytes(Globals::gProgramDataFolder->Child("baseList")));
    EXPECT_EQ(readBytes(Globals::gUserFavoritesF), readBytes(Globals::gProgramDataFolder->Child("favoritesList")));
}

TEST(FoodTable, BadLinesAreNamed)
{
    const std::string good = "Apple\t0\titem\t1\t0\t95\t0.3\t4.4\t0.5\t19\t25";
    const struct { std::string line; const char* error; } cases[] = {
        {"Apple\t0\titem\t1\t0\t95", "line 3: expected 11 columns"},
        {"\t0\titem\t1\t0\t95\t0.3\t4.4\t0.5\t19\t25", "line 3: the name"},
        {"Apple\t25\titem\t1\t0\t95\t0.3\t4.4\t0.5\t19\t25", "line 3: the category id"},
        {"Apple\t1.5\titem\t1\t0\t95\t0.3\t4.4\t0.5\t19\t25", "line 3: the category id"},
        {"Apple\t0\tpiece\t1\t0\t95\t0.3\t4.4\t0.5\t19\t25", "line 3: unknown measure"},
        {"Apple\t0\titem\tone\t0\t95\t0.3\t4.4\t0.5\t19\t25", "line 3: the whole serving"},
        {"Apple\t0\titem\t1\t1/5\t95\t0.3\t4.4\t0.5\t19\t25", "line 3: unknown serving fraction"},
        {"Apple\t0\titem\t1\t0\t95\t-1\t4.4\t0.5\t19\t25", "line 3: column 7"},
        {"Apple\t0\titem\t1\t0\t95\t0.3\t4.4\t0.5\t19\tlots", "line 3: column 11"},
    };
    for (const auto& c : cases) {
        std::vector<foodItemPtr> list;
        std::string error;
        EXPECT_FALSE(parseFoodTable("name\theading\n" + good + "\n" + c.line + "\n", list, error)) << c.line;
        // rfind at position 0 checks that the error begins with the expected text; more detail may
        // follow it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    std::vector<foodItemPtr> list;
    std::string error;
    // CRLF endings, a line starting with '#' and a blank line are accepted, and only the Apple row
    // becomes an item.
    ASSERT_TRUE(parseFoodTable("name\theading\r\n# a note\n\n" + good + "\r\n", list, error)) << error;
    ASSERT_EQ(UBound(list), 1);
    EXPECT_EQ(list[1]->name, "Apple");
    EXPECT_EQ(list[1]->carbGrams, 25);
    EXPECT_EQ(list[1]->servings, 1.0);
}

}
