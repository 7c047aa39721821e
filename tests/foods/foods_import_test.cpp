// What kavora-foods makes of the tables: each food's name, category, serving
// and values as the list holds them afterwards, read back by the store.
#include "foods_fixture.h"

#include "common/categories.h"
#include "common/helpers.h"
#include "platform/core/folderlock.h"

using namespace FoodsTesting;
using TestSupport::Food;

namespace {

struct Expected {
    std::string name;
    int32_t category;
    std::string measure;
    int32_t whole;
    std::string fraction;
    double kcal, fat, fiber, protein, sugar, carbs;
};

void expectFoods(const std::vector<foodItemPtr>& foods, const std::vector<Expected>& expected)
{
    ASSERT_EQ(foods.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const foodItem& f = *foods[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name.substr(0, 40));
        EXPECT_EQ(std::string(f.name.view()), e.name);
        EXPECT_EQ(f.foodTypIndex, e.category);
        EXPECT_EQ(std::string(f.measureTyp.view()), e.measure);
        EXPECT_EQ(f.servSizWhole, e.whole);
        EXPECT_EQ(std::string(f.servSizPartTxt.view()), e.fraction);
        EXPECT_DOUBLE_EQ(f.servSizPart, Globals::convertFractMenuToDouble(Globals::getServSizMenuIndex(e.fraction)));
        const double got[] = {f.kiloCalories, f.fatGrams, f.fiberGrams, f.protienGrams, f.sugarGrams, f.carbGrams};
        const double want[] = {e.kcal, e.fat, e.fiber, e.protein, e.sugar, e.carbs};
        for (int v = 0; v < 6; ++v)
            EXPECT_DOUBLE_EQ(got[v], want[v]) << "value " << v;
    }
}

// SR Legacy's foods as the list holds them: the banana's counted portion
// wins over its fluid ounce and names it; the oats'
// half cup keeps its fraction; the pâté lacks fiber and sugars; the pepper
// and the long name (its portion's 0.4 no serving shows) get 100 g; water has
// no energy and stays out.
const std::vector<Expected>& srFoods()
{
    static const std::vector<Expected> foods = {
        {"Milk, whole, 3.25% milkfat, with added vitamin D", 7, "cup", 1, "0", 149, 7.9, 0, 7.7, 12.3, 11.7},
        {"Bananas, raw (1 medium, 118 g)", 0, "item", 1, "0", 105, 0.4, 3.1, 1.3, 14.4, 27},
        {"Cereals, oats, regular and quick, not fortified, dry", 18, "cup", 0, "1/2", 153, 2.6, 4.1, 5.3, 0.4, 27.4},
        {"P\xC3\xA2t\xC3\xA9 de foie gras, canned (goose liver p\xC3\xA2t\xC3\xA9), smoked", 5, "tbs", 1, "0", 60,
         5.7, 0, 1.5, 0, 0.6},
        {"Spices, pepper, black", 23, "g", 100, "0", 251, 3.3, 25.3, 10.4, 0.6, 64},
        {std::string(250, 'x') + "\xC3\xA9\xC3\xA9", 9, "g", 100, "0", 300, 10, 2, 8, 5, 45},
    };
    return foods;
}

class FoodsImport : public FoodsTest {};

}

// The tables one folder down, as the zip unpacks; the foods go after the
// list's own, and a second run finds them all there.
TEST_F(FoodsImport, SrLegacyFoodsBecomeListFoodsOnce)
{
    makeUser("Ann", {Food("Toast").kcal(80)});
    srLegacy().writeTo(work.path(), kSrPlace);
    const Ending first = run({work.path()});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "Added 6 foods to the base list of \"Ann\"; left out 1: 1 without an energy value; "
                         "1 food lacks a value in the tables, taken as 0.\n");
    EXPECT_EQ(first.err, "");
    std::vector<foodItemPtr> list = listOf("Ann");
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(std::string(list.front()->name.view()), "Toast");
    list.erase(list.begin());
    expectFoods(list, srFoods());

    const std::string saved = bytesOf(listFile("Ann")->NativePath());
    const Ending second = run({work.path() + "/" + kSrPlace});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "Added 0 foods to the base list of \"Ann\"; left out 7: 6 already there, "
                          "1 without an energy value.\n");
    EXPECT_EQ(bytesOf(listFile("Ann")->NativePath()), saved);
}

// A Foundation release with Branded foods in one food.csv (the full
// download), from its zip: the sample and acquisition rows are never foods;
// the Atwater energies stand in for 1008 (specific before general); a
// portion by measure_unit_id; a branded serving in grams, and one in ml that
// no measure here shows. --type narrows the data types.
TEST_F(FoodsImport, FoundationAndBrandedFoodsFromTheZip)
{
    const QString zip = work.path() + "/FoodData_Central_csv_2024-04-18.zip";
    foundation().zipTo(zip, "FoodData_Central_csv_2024-04-18");
    makeUser("Ann", {});
    const Ending all = run({zip});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, "Added 4 foods to the base list of \"Ann\"; 2 foods lack a value in the tables, taken as 0.\n");
    expectFoods(listOf("Ann"), {
        {"Hummus, commercial", 2, "tbs", 2, "0", 69, 5.1, 1.6, 2.2, 0.1, 4.5},
        {"Eggs, Grade A, Large, egg whole (1 piece, 50 g)", 7, "item", 1, "0", 74, 5, 0, 6.2, 0.1, 0.5},
        {"GRANOLA BAR", 23, "g", 40, "0", 160, 6, 2, 4, 10, 24},
        {"ORANGE JUICE", 23, "g", 100, "0", 45, 0, 0, 0.7, 8.4, 10.4},
    });

    makeUser("Ann", {});
    const Ending branded = run({"--type", "branded_food", zip});
    EXPECT_EQ(branded.status, 0) << branded.err;
    const std::vector<foodItemPtr> list = listOf("Ann");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::string(list[0]->name.view()), "GRANOLA BAR");
}

// The same tables as a zip and as a folder make the same list, byte for byte.
TEST_F(FoodsImport, AZipAndItsFolderMakeTheSameList)
{
    const TableSet set = srLegacy();
    set.writeTo(work.path() + "/unpacked", kSrPlace);
    set.zipTo(work.path() + "/sr.zip", kSrPlace);
    const QString sources[] = {work.path() + "/unpacked", work.path() + "/sr.zip"};
    std::string lists[2];
    for (int i = 0; i < 2; ++i) {
        makeUser("Ann", {Food("Toast").kcal(80)});
        const Ending r = run({sources[i]});
        EXPECT_EQ(r.status, 0) << r.err;
        lists[i] = bytesOf(listFile("Ann")->NativePath());
    }
    EXPECT_FALSE(lists[0].empty());
    EXPECT_EQ(lists[0], lists[1]);
}

// --match keeps the foods whose description has words that begin with every
// text, case and accents folded on both sides; --list favorites adds there.
TEST_F(FoodsImport, MatchFoldsCaseAndAccents)
{
    srLegacy().writeTo(work.path());
    const struct {
        QStringList matches;
        std::vector<std::string> added;
    } cases[] = {
        {{"PATE", "Foie"}, {"P\xC3\xA2t\xC3\xA9 de foie gras, canned (goose liver p\xC3\xA2t\xC3\xA9), smoked"}},
        {{"p\xC3\xA2t\xC3\xA9"}, {"P\xC3\xA2t\xC3\xA9 de foie gras, canned (goose liver p\xC3\xA2t\xC3\xA9), smoked"}},
        {{"oats", "rolled"}, {}},
        {{"ba"}, {"Bananas, raw (1 medium, 118 g)"}},
        {{QString(250, QLatin1Char('X')) + "\xC3\x89\xC3\x89"}, {std::string(250, 'x') + "\xC3\xA9\xC3\xA9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.matches.join(' ').toStdString());
        makeUser("Ann", {});
        const std::string favorites = bytesOf(listFile("Ann")->NativePath());
        ASSERT_TRUE(saveFoodListFile(*listFile("Ann", "favoritesList"), {std::make_shared<foodItem>()}, 0));
        QStringList args{"--list", "favorites"};
        for (const QString& m : c.matches)
            args << "--match" << m;
        const Ending r = run(args << work.path());
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> names;
        for (const foodItemPtr& f : listOf("Ann", "favoritesList"))
            names.emplace_back(f->name.view());
        EXPECT_EQ(names, c.added);
        EXPECT_EQ(bytesOf(listFile("Ann")->NativePath()), favorites) << "the base list changed";
    }
}

// --category files every food under a category of the user's, found by its
// name as it stands; without it, a category the user no longer has is said,
// and its foods go under the user's first category.
TEST_F(FoodsImport, CategoriesAsTheUserHasThem)
{
    srLegacy().writeTo(work.path());
    makeUser("Ann", {});
    // Twenty categories, "Drinks" renamed "Beverages" and shown first.
    Categories::Snapshot::BuiltIn().Restore();
    Globals::gCategoryCount = 20;
    Globals::gCategory.resize(20);
    Globals::gCategory[7] = "Milk and eggs";
    Globals::gCatOrder = {7};
    for (int32_t id = 0; id < 20; ++id)
        if (id != 7)
            Globals::gCatOrder.push_back(id);
    Globals::gUserCategoriesF = listFile("Ann", "categoryNames");
    ASSERT_TRUE(userData().saveCategories());

    const Ending unknown = run({"--category", "Drinks", work.path()});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--category \"Drinks\" is none of \"Ann\"'s categories: choose one of \"Milk and eggs\", "
                               "\"Fruits / Fresh\""),
              std::string::npos)
        << unknown.err;
    EXPECT_EQ(run({"--category", "Miscellaneous Calories", work.path()}).status, 2);
    EXPECT_TRUE(listOf("Ann").empty());

    const Ending fixed = run({"--category", "Meat", "--match", "bananas", work.path()});
    EXPECT_EQ(fixed.status, 0) << fixed.err;
    ASSERT_EQ(listOf("Ann").size(), 1u);
    EXPECT_EQ(listOf("Ann")[0]->foodTypIndex, 5);

    const Ending nearest = run({work.path()});
    EXPECT_EQ(nearest.status, 0) << nearest.err;
    EXPECT_NE(nearest.err.find("The category 23 (\"Recipe Ingredients\" as built in) is not among the user's "
                               "categories: its foods go under \"Milk and eggs\"."),
              std::string::npos)
        << nearest.err;
    std::map<std::string, int32_t> categories;
    for (const foodItemPtr& f : listOf("Ann"))
        categories[std::string(f->name.view()).substr(0, 12)] = f->foodTypIndex;
    EXPECT_EQ(categories["Milk, whole,"], 7);
    EXPECT_EQ(categories["Cereals, oat"], 18);
    EXPECT_EQ(categories["Spices, pepp"], 7);
}

// --dry-run writes the foods it would add, one CSV row each, and changes
// nothing: not the list, and no lock file either.
TEST_F(FoodsImport, DryRunWritesRowsAndChangesNothing)
{
    srLegacy().writeTo(work.path());
    makeUser("Ann", {});
    const std::string before = bytesOf(listFile("Ann")->NativePath());
    const Ending r = run({"--dry-run", "--match", "oats", work.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "name,category,serving,calories,fat (g),fiber (g),protein (g),sugar (g),carbohydrate (g)\r\n"
                     "\"Cereals, oats, regular and quick, not fortified, dry\",Cereal,1/2 cup,153,2.6,4.1,5.3,0.4,27.4\r\n");
    EXPECT_EQ(r.err, "kavora-foods: Would add 1 food to the base list of \"Ann\"; nothing was changed.\n");
    EXPECT_EQ(bytesOf(listFile("Ann")->NativePath()), before);
    EXPECT_FALSE(QFileInfo::exists(dataPath() + "/" + FolderLock::kLockFileName));
}

// A base list a save cut short left only as its new copy, written in full:
// the dry run, which holds no lock, reads that copy where it lies and changes
// nothing; the run that adds holds the data folder and puts it in the list's
// place before it adds to it.
TEST_F(FoodsImport, AListLeftAsItsWholeCopyIsPutBackOnlyByTheRunThatAdds)
{
    srLegacy().writeTo(work.path());
    makeUser("Ann", {Food("Bread").kcal(80).measure("slice")});
    const QString list = listFile("Ann")->NativePath();
    const QString copy = userPath("Ann") + "/.baseList.AbCdEf.1.kavora-saved";
    ASSERT_TRUE(QFile::rename(list, copy));
    const std::string bytes = bytesOf(copy);
    const std::string readThere = "kavora-foods: The file \"" + list.toStdString() +
                                  "\" is missing: its new copy \".baseList.AbCdEf.1.kavora-saved\", written in full by "
                                  "a save that did not end, is read where it lies.";
    const Ending dry = run({"--dry-run", "--match", "oats", work.path()});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_NE(dry.err.find(readThere), std::string::npos) << dry.err;
    EXPECT_NE(dry.err.find("Would add 1 food to the base list of \"Ann\""), std::string::npos) << dry.err;
    EXPECT_FALSE(QFileInfo::exists(list));
    EXPECT_EQ(bytesOf(copy), bytes);

    const Ending added = run({"--match", "oats", work.path()});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_NE(added.err.find("kavora-foods: The file \"" + list.toStdString() + "\" was missing: its new copy"),
              std::string::npos)
        << added.err;
    EXPECT_FALSE(QFileInfo::exists(copy));
    const std::vector<foodItemPtr> foods = listOf("Ann");
    ASSERT_EQ(foods.size(), 2u);
    EXPECT_EQ(std::string(foods[0]->name.view()), "Bread");
}

// The rows of --dry-run are for a spreadsheet, and their texts come from a
// download: a text that would start a formula is guarded, control bytes are
// left out.
TEST_F(FoodsImport, DryRunRowsAreNeverFormulas)
{
    TableSet tables = srLegacy();
    std::string& foods = tables.files["food.csv"];
    const std::string oats = "Cereals, oats, regular and quick, not fortified, dry";
    foods.replace(foods.find(oats), oats.size(), "=HYPERLINK(\"\"http://x.invalid\"\") oats\x1B[2J");
    tables.writeTo(work.path());
    makeUser("Ann", {});
    const Ending r = run({"--dry-run", "--match", "oats", work.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "name,category,serving,calories,fat (g),fiber (g),protein (g),sugar (g),carbohydrate (g)\r\n"
                     "\"'=HYPERLINK(\"\"http://x.invalid\"\") oats[2J\",Cereal,1/2 cup,153,2.6,4.1,5.3,0.4,27.4\r\n");
}

// A list holds 32,767 foods: the foods past that are left out and counted.
TEST_F(FoodsImport, StopsAtTheListsLimit)
{
    srLegacy().writeTo(work.path());
    std::vector<foodItemPtr> full;
    const foodItemPtr food = Food("Toast").kcal(80);
    for (int i = 0; i < 32767 - 2; ++i)
        full.push_back(food);
    makeUser("Ann", full);
    const Ending r = run({work.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Added 2 foods to the base list of \"Ann\"; left out 5: 1 without an energy value, 4 over the "
                     "list's limit of 32767 foods (--match narrows the choice).\n");
    const std::vector<foodItemPtr> list = listOf("Ann");
    ASSERT_EQ(list.size(), 32767u);
    EXPECT_EQ(std::string(list.back()->name.view()), "Bananas, raw (1 medium, 118 g)");
}

// A food whose name the list holds in Mac Roman (as older lists do) is the
// same food as the table's, in UTF-8: it is already there, not added again.
TEST_F(FoodsImport, AMacRomanNameIsAlreadyThere)
{
    srLegacy().writeTo(work.path());
    // "Pâté de foie gras, ..." with â and é in Mac Roman.
    makeUser("Ann", {Food("P\x89t\x8E de foie gras, canned (goose liver p\x89t\x8E), smoked").kcal(60)});
    const Ending r = run({"--match", "pate", work.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Added 0 foods to the base list of \"Ann\"; left out 1: 1 already there.\n");
    ASSERT_EQ(listOf("Ann").size(), 1u);
}

// A description with a carriage return inside its quotes, which the list
// shows as a line break: a second run finds the food there.
TEST_F(FoodsImport, ANameWithALineBreakIsAddedOnce)
{
    TableSet set = srLegacy();
    std::string& foods = set.files["food.csv"];
    foods.replace(foods.find("Bananas, raw"), 12, "Bananas,\rraw");
    set.writeTo(work.path());
    makeUser("Ann", {});
    for (const char* said : {"Added 1 food to the base list of \"Ann\".\n",
                             "Added 0 foods to the base list of \"Ann\"; left out 1: 1 already there.\n"}) {
        const Ending r = run({"--match", "bananas", work.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, said);
    }
    ASSERT_EQ(listOf("Ann").size(), 1u);
}
