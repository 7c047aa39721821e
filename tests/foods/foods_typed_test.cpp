// The options take what a person types: --match words of the foods' names in
// any order, and the user, the category and the data type as the windows and
// the USDA's site show their names, case and accents aside.
#include "foods_fixture.h"

#include <QRegularExpression>
#include "common/categories.h"

using namespace FoodsTesting;
using TestSupport::Food;

namespace {

class FoodsTyped : public FoodsTest {
protected:
    // `user`'s diary with an empty base list, in a user list of `users`.
    static void makeUsers(const std::vector<std::string>& users)
    {
        std::vector<std::string> list{""};
        for (const std::string& user : users) {
            const FolderItemPtr folder = FolderItem::FromPath(dataPath())->Child(user + "'s Data");
            ASSERT_TRUE(folder->CreateAsFolder() || folder->Directory());
            ASSERT_TRUE(saveFoodListFile(*folder->Child("baseList"), {std::make_shared<foodItem>()}, 0));
            list.push_back(user);
        }
        ASSERT_TRUE(Installation::saveUserList(*FolderItem(dataPath()).Child("userList"), list,
                                               static_cast<int32_t>(users.size())));
    }

    static std::vector<std::string> namesIn(const std::vector<foodItemPtr>& list)
    {
        std::vector<std::string> names;
        for (const foodItemPtr& f : list)
            names.emplace_back(f->name.view());
        return names;
    }
};

// SR Legacy's real names of foods with "oat" or "banana" in them, as its
// food.csv gives them, each with energy.
TableSet realNames()
{
    TableSet set = srLegacy();
    QFile names(QStringLiteral(KAVORA_FOODS_TEST_DATA "/sr_legacy_oats_bananas.csv"));
    EXPECT_TRUE(names.open(QIODevice::ReadOnly)) << names.fileName().toStdString();
    set.files["food.csv"] = names.readAll().toStdString();
    Rows values{{"id", "fdc_id", "nutrient_id", "amount", "data_points", "derivation_id", "min", "max", "median",
                 "footnote", "min_year_acquired"}};
    const QRegularExpression id(QStringLiteral("^\"(\\d+)\",\"sr_legacy_food\""), QRegularExpression::MultilineOption);
    for (auto m = id.globalMatch(QString::fromStdString(set.files["food.csv"])); m.hasNext();)
        srNutrients(values, m.next().captured(1).toStdString(), {{"1008", "100"}});
    set.files["food_nutrient.csv"] = csv(values);
    return set;
}

}

// Each word typed begins a word of the name, in any order: "raw" is not in
// "strawberry", "oat" is neither in "goat" nor in "coated" but begins "Oats"
// and "oatmeal". The README's examples find their foods.
TEST_F(FoodsTyped, MatchTakesWordsOnRealNames)
{
    realNames().writeTo(work.path());
    const struct {
        QStringList matches;
        size_t count;
        std::vector<std::string> names;   // where given, the foods themselves
    } cases[] = {
        {{"banana", "raw"}, 2, {"Pepper, banana, raw", "Bananas, raw (1 medium, 118 g)"}},
        {{"RAW", "Banana"}, 2, {"Pepper, banana, raw", "Bananas, raw (1 medium, 118 g)"}},
        {{"bananas", "raw"}, 1, {"Bananas, raw (1 medium, 118 g)"}},
        {{"raw bananas"}, 1, {"Bananas, raw (1 medium, 118 g)"}},
        {{"oats", "dry"}, 6, {}},
        {{"oat"}, 103, {}},
        {{"goat"}, 6, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.matches.join('|').toStdString());
        makeUser("Ann", {});
        QStringList args;
        for (const QString& m : c.matches)
            args << "--match" << m;
        const Ending r = run(args << work.path());
        EXPECT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> names = namesIn(listOf("Ann"));
        EXPECT_EQ(names.size(), c.count);
        if (!c.names.empty()) {
            EXPECT_EQ(names, c.names);
        }
        const QRegularExpression word(QStringLiteral("\\b") + c.matches.first().split(' ').first(),
                                      QRegularExpression::CaseInsensitiveOption);
        for (const std::string& name : names)
            EXPECT_TRUE(word.match(QString::fromStdString(name)).hasMatch()) << name;
    }
    const Ending none = run({"--match", "%", work.path()});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "kavora-foods: --match \"%\" holds no letter or digit: give words of the foods' names, as in "
                        "--match banana.\n");
}

// --user finds the user whose shown name it is, case and accents aside (a
// name stored in Mac Roman as it reads); where two names differ only so, it
// names both and adds nothing.
TEST_F(FoodsTyped, UserAsShown)
{
    srLegacy().writeTo(work.path());
    const struct {
        const char* typed;
        std::string user;   // whose list gets the foods
    } cases[] = {{"ann", "Ann"},
                 {"ANN", "Ann"},
                 {"zoe", "Zo\x91"},
                 {"ZO\xC3\x8B", "Zo\x91"},
                 {"\xEF\xBC\xBA\xEF\xBC\xAF\xEF\xBC\xA5", "Zo\x91"}};   // full-width "ＺＯＥ"
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        makeUsers({"Ann", "Zo\x91"});   // "Zoë" in Mac Roman
        const Ending r = run({"--user", c.typed, "--match", "bananas", work.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Added 1 food to the base list of \"" + DecodeBytes(c.user).toStdString() + "\".\n");
        const FolderItemPtr list = FolderItem::FromPath(dataPath())->Child(c.user + "'s Data")->Child("baseList");
        std::vector<foodItemPtr> foods;
        int32_t count = 0;
        ASSERT_TRUE(loadFoodListFile(*list, foods, count));
        EXPECT_EQ(count, 1);
    }

    makeUsers({"Ann", "ANN"});
    const Ending two = run({"--user", "ann", work.path()});
    EXPECT_EQ(two.status, 2);
    EXPECT_EQ(two.err, "kavora-foods: \"ann\" names more than one user in the data folder \"" + dataPath().toStdString() +
                           "\": \"Ann\" and \"ANN\"; give the name as it is written.\n");
    EXPECT_TRUE(listOf("Ann").empty());
    EXPECT_TRUE(listOf("ANN").empty());
    const Ending exact = run({"--user", "ANN", "--match", "bananas", work.path()});
    EXPECT_EQ(exact.status, 0) << exact.err;
    EXPECT_EQ(listOf("ANN").size(), 1u);
}

// --category as the category is shown, case and accents aside; --type as the
// USDA's site names the sets, or as food.csv does.
TEST_F(FoodsTyped, CategoryAndTypeAsShown)
{
    const QString zip = work.path() + "/FoodData_Central_csv_2024-04-18.zip";
    foundation().zipTo(zip, "FoodData_Central_csv_2024-04-18");
    srLegacy().writeTo(work.path() + "/sr");
    const struct {
        QStringList args;
        QString source;
        std::vector<std::string> names;
        int32_t category;
    } cases[] = {
        {{"--category", "drinks", "--match", "bananas"}, work.path() + "/sr", {"Bananas, raw (1 medium, 118 g)"},
         Categories::kDrinks},
        {{"--category", "FRUITS / FRESH", "--match", "pate"}, work.path() + "/sr",
         {"P\xC3\xA2t\xC3\xA9 de foie gras, canned (goose liver p\xC3\xA2t\xC3\xA9), smoked"}, Categories::kFruitsFresh},
        {{"--type", "Branded"}, zip, {"GRANOLA BAR", "ORANGE JUICE"}, Categories::kRecipeIngredients},
        {{"--type", "branded foods"}, zip, {"GRANOLA BAR", "ORANGE JUICE"}, Categories::kRecipeIngredients},
        {{"--type", "FOUNDATION", "--match", "hummus"}, zip, {"Hummus, commercial"}, Categories::kVegetablesFresh},
        {{"--type", "foundation_food", "--match", "hummus"}, zip, {"Hummus, commercial"}, Categories::kVegetablesFresh},
        {{"--type", "SR Legacy", "--match", "bananas"}, work.path() + "/sr", {"Bananas, raw (1 medium, 118 g)"},
         Categories::kFruitsFresh},
        {{"--type", "sr legacy", "--type", "fndds", "--match", "bananas"}, work.path() + "/sr",
         {"Bananas, raw (1 medium, 118 g)"}, Categories::kFruitsFresh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        makeUser("Ann", {});
        const Ending r = run(QStringList(c.args) << c.source);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::vector<foodItemPtr> list = listOf("Ann");
        EXPECT_EQ(namesIn(list), c.names);
        for (const foodItemPtr& f : list)
            EXPECT_EQ(f->foodTypIndex, c.category);
    }
    const Ending unknown = run({"--type", "Experimental", zip});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "kavora-foods: --type \"Experimental\" is no data type of these foods: SR Legacy, "
                           "Foundation, FNDDS or Branded.\n");
}

// Two categories whose names differ only in case: --category names both and
// adds nothing; the one written as it is is found.
TEST_F(FoodsTyped, CategoriesThatDifferOnlyInCase)
{
    srLegacy().writeTo(work.path());
    makeUser("Ann", {});
    Categories::Snapshot::BuiltIn().Restore();
    Globals::gCategory[Categories::kDairySweets] = "DAIRY";
    Globals::gUserCategoriesF = listFile("Ann", "categoryNames");
    ASSERT_TRUE(userData().saveCategories());

    const Ending two = run({"--category", "dairy", work.path()});
    EXPECT_EQ(two.status, 2);
    EXPECT_EQ(two.err, "kavora-foods: --category \"dairy\" names more than one of \"Ann\"'s categories: \"Dairy\" and "
                       "\"DAIRY\"; give the name as it is written.\n");
    EXPECT_TRUE(listOf("Ann").empty());
    const Ending exact = run({"--category", "DAIRY", "--match", "bananas", work.path()});
    EXPECT_EQ(exact.status, 0) << exact.err;
    ASSERT_EQ(listOf("Ann").size(), 1u);
    EXPECT_EQ(listOf("Ann")[0]->foodTypIndex, Categories::kDairySweets);
}
