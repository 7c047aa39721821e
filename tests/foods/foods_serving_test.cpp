// The servings kavora-foods gives as the list holds them: SR Legacy's real
// foods and portions (laid out as the 2018-04 download has them), a
// Foundation food with its yields, FNDDS portions by their descriptions, and
// the categories each lands in.
#include "foods_fixture.h"

using namespace FoodsTesting;
using TestSupport::Food;

namespace {

struct Listed {
    std::string name;
    int32_t category;
    std::string measure;
    int32_t whole;
    std::string fraction;
    double kcal;
};

void expectListed(const std::vector<foodItemPtr>& foods, const std::vector<Listed>& expected)
{
    ASSERT_EQ(foods.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const foodItem& f = *foods[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(std::string(f.name.view()), expected[i].name);
        EXPECT_EQ(f.foodTypIndex, expected[i].category);
        EXPECT_EQ(std::string(f.measureTyp.view()), expected[i].measure);
        EXPECT_EQ(f.servSizWhole, expected[i].whole);
        EXPECT_EQ(std::string(f.servSizPartTxt.view()), expected[i].fraction);
        EXPECT_DOUBLE_EQ(f.kiloCalories, expected[i].kcal);
    }
}

// food_portion.csv as FoodData Central writes it: each food's portions
// numbered from 1 in their order.
std::string portionTable(const std::vector<std::vector<std::string>>& portions)
{
    Rows rows{{"id", "fdc_id", "seq_num", "amount", "measure_unit_id", "portion_description", "modifier",
               "gram_weight", "data_points", "footnote", "min_year_acquired"}};
    std::map<std::string, int> seq;
    for (const auto& p : portions)   // fdc_id, amount, measure_unit_id, portion_description, modifier, gram_weight
        rows.push_back({std::to_string(90000 + rows.size()), p[0], std::to_string(++seq[p[0]]), p[1], p[2], p[3],
                        p[4], p[5], "", "", ""});
    return csv(rows);
}

std::string energies(const std::vector<std::pair<std::string, std::string>>& kcal)
{
    Rows rows{{"id", "fdc_id", "nutrient_id", "amount", "data_points", "derivation_id", "min", "max", "median",
               "footnote", "min_year_acquired"}};
    for (const auto& [fdc, amount] : kcal)
        rows.push_back({std::to_string(rows.size()), fdc, "1008", amount, "", "", "", "", "", "", ""});
    return csv(rows);
}

// SR Legacy's banana, strawberries, whole milk, whole-wheat bread and two
// beers with all their real portions.
TableSet srServings()
{
    TableSet set;
    set.files["food.csv"] = csv({
        {"fdc_id", "data_type", "description", "food_category_id", "publication_date"},
        {"173944", "sr_legacy_food", "Bananas, raw", "9", "2019-04-01"},
        {"167762", "sr_legacy_food", "Strawberries, raw", "9", "2019-04-01"},
        {"171265", "sr_legacy_food", "Milk, whole, 3.25% milkfat, with added vitamin D", "1", "2019-04-01"},
        {"172688", "sr_legacy_food", "Bread, whole-wheat, commercially prepared", "18", "2019-04-01"},
        {"168746", "sr_legacy_food", "Alcoholic beverage, beer, regular, all", "14", "2019-04-01"},
        {"168747", "sr_legacy_food", "Alcoholic beverage, beer, regular, BUDWEISER", "14", "2019-04-01"},
    });
    set.files["food_category.csv"] = csv({{"id", "code", "description"}, {"1", "0100", "Dairy and Egg Products"},
                                          {"9", "0900", "Fruits and Fruit Juices"}, {"14", "1400", "Beverages"},
                                          {"18", "1800", "Baked Products"}});
    set.files["nutrient.csv"] = nutrientTable();
    set.files["measure_unit.csv"] = measureUnits();
    set.files["food_nutrient.csv"] = energies({{"173944", "89"}, {"167762", "32"}, {"171265", "61"},
                                               {"172688", "252"}, {"168746", "43"}, {"168747", "41"}});
    set.files["food_portion.csv"] = portionTable({
        {"173944", "1", "9999", "", "cup, mashed", "225"},
        {"173944", "1", "9999", "", "cup, sliced", "150"},
        {"173944", "1", "9999", "", "extra small (less than 6\" long)", "81"},
        {"173944", "1", "9999", "", "small (6\" to 6-7/8\" long)", "101"},
        {"173944", "1", "9999", "", "medium (7\" to 7-7/8\" long)", "118"},
        {"173944", "1", "9999", "", "large (8\" to 8-7/8\" long)", "136"},
        {"173944", "1", "9999", "", "extra large (9\" or longer)", "152"},
        {"173944", "1", "9999", "", "NLEA serving", "126"},
        {"167762", "1", "9999", "", "cup, halves", "152"},
        {"167762", "1", "9999", "", "cup, pureed", "232"},
        {"167762", "1", "9999", "", "cup, sliced", "166"},
        {"167762", "1", "9999", "", "cup, whole", "144"},
        {"167762", "1", "9999", "", "extra large (1-5/8\" dia)", "27"},
        {"167762", "1", "9999", "", "large (1-3/8\" dia)", "18"},
        {"167762", "1", "9999", "", "medium (1-1/4\" dia)", "12"},
        {"167762", "1", "9999", "", "pint as purchased, yields", "357"},
        {"167762", "1", "9999", "", "small (1\" dia)", "7"},
        {"167762", "1", "9999", "", "NLEA serving", "147"},
        {"171265", "1", "9999", "", "cup", "244"},
        {"171265", "1", "9999", "", "fl oz", "30.5"},
        {"171265", "1", "9999", "", "tbsp", "15"},
        {"171265", "1", "9999", "", "quart", "976"},
        {"172688", "1", "9999", "", "slice", "32"},
        {"172688", "1", "9999", "", "oz", "28.35"},
        {"168746", "1", "9999", "", "fl oz", "29.7"},
        {"168746", "1", "9999", "", "can", "356"},
        {"168747", "1", "9999", "", "fl oz", "29.8"},
        {"168747", "12", "9999", "", "fl oz", "357"},
    });
    return set;
}

// A release with Foundation, FNDDS and Branded foods: a Foundation food
// whose yields weigh more than its cup, one with yields alone; FNDDS's beer
// (in the group Alcoholic Beverages) and milk, their measures in the
// description and a code in the modifier; a branded food whose
// food_category_id is a name.
TableSet otherTypes()
{
    TableSet set;
    set.files["food.csv"] = csv({
        {"fdc_id", "data_type", "description", "food_category_id", "publication_date"},
        {"323452", "foundation_food", "Beef, round, top round, roasted", "13", "2019-04-01"},
        {"323500", "foundation_food", "Pork, loin, roasted", "10", "2019-04-01"},
        {"2342010", "survey_fndds_food", "Beer", "28", "2022-10-28"},
        {"2340760", "survey_fndds_food", "Milk, whole", "1", "2022-10-28"},
        {"2000001", "branded_food", "GRANOLA BAR", "Cereal Bars", "2021-10-28"},
    });
    set.files["food_category.csv"] = csv({{"id", "code", "description"}, {"1", "0100", "Dairy and Egg Products"},
                                          {"10", "1000", "Pork Products"}, {"13", "1300", "Beef Products"},
                                          {"28", "2800", "Alcoholic Beverages"}});
    set.files["nutrient.csv"] = nutrientTable();
    set.files["measure_unit.csv"] = csv({{"id", "name"}, {"1000", "cup"}, {"1010", "paired cooked w"},
                                         {"1011", "paired raw w"}, {"1012", "dripping w"}, {"1061", "orig ckd g"},
                                         {"1062", "orig rw g"}, {"9999", "undetermined"}});
    set.files["food_nutrient.csv"] = energies({{"323452", "150"}, {"323500", "200"}, {"2342010", "43"},
                                               {"2340760", "61"}, {"2000001", "400"}});
    set.files["food_portion.csv"] = portionTable({
        {"323452", "1", "1010", "", "", "2010"},
        {"323452", "1", "1062", "", "", "1340"},
        {"323452", "1", "1000", "", "", "140"},
        {"323452", "1", "1012", "", "", "84"},
        {"323500", "1", "1011", "", "", "600"},
        {"323500", "1", "1061", "", "", "450"},
        {"2342010", "", "9999", "1 fl oz", "10205", "29.7"},
        {"2342010", "", "9999", "1 can (12 fl oz)", "20600", "356"},
        {"2342010", "", "9999", "Quantity not specified", "90000", "356"},
        {"2340760", "", "9999", "Quantity not specified", "90000", "244"},
        {"2340760", "", "9999", "1 cup", "10205", "244"},
        {"2340760", "", "9999", "1 fl oz", "10205", "30.5"},
    });
    set.files["branded_food.csv"] = csv({
        {"fdc_id", "brand_owner", "gtin_upc", "ingredients", "serving_size", "serving_size_unit",
         "household_serving_fulltext", "branded_food_category"},
        {"2000001", "Example Foods", "000000000001", "OATS", "40", "g", "1 bar", "Cereal Bars"},
    });
    return set;
}

class FoodsServings : public FoodsTest {};

}

// The serving a person eats, named where it is counted; a second run finds
// every food already there by that name.
TEST_F(FoodsServings, RealSrLegacyFoodsAsAPersonEatsThem)
{
    srServings().writeTo(work.path(), kSrPlace);
    makeUser("Ann", {});
    const Ending first = run({work.path()});
    EXPECT_EQ(first.status, 0) << first.err;
    expectListed(listOf("Ann"), {
        {"Bananas, raw (1 medium, 118 g)", 0, "item", 1, "0", 105},
        {"Strawberries, raw", 0, "cup", 1, "0", 46},
        {"Milk, whole, 3.25% milkfat, with added vitamin D", 7, "cup", 1, "0", 149},
        {"Bread, whole-wheat, commercially prepared (1 slice, 32 g)", 9, "item", 1, "0", 81},
        {"Alcoholic beverage, beer, regular, all (1 can, 356 g)", 24, "item", 1, "0", 153},
        {"Alcoholic beverage, beer, regular, BUDWEISER", 24, "cup", 1, "1/2", 146},
    });
    const std::string saved = bytesOf(listFile("Ann")->NativePath());
    const Ending second = run({work.path()});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "Added 0 foods to the base list of \"Ann\"; left out 6: 6 already there.\n");
    EXPECT_EQ(bytesOf(listFile("Ann")->NativePath()), saved);
}

// Yields never serve; FNDDS portions are read from their descriptions;
// Alcoholic Beverages go to Drinks; a category id that is no number leaves
// its food without a group and the import goes on.
TEST_F(FoodsServings, YieldsFnddsPortionsAndCategories)
{
    otherTypes().writeTo(work.path());
    makeUser("Ann", {});
    const Ending r = run({work.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    expectListed(listOf("Ann"), {
        {"Beef, round, top round, roasted", 5, "cup", 1, "0", 210},
        {"Pork, loin, roasted", 5, "g", 100, "0", 200},
        {"Beer (1 can, 356 g)", 24, "item", 1, "0", 153},
        {"Milk, whole", 7, "cup", 1, "0", 149},
        {"GRANOLA BAR", 23, "g", 40, "0", 160},
    });
}

// An FNDDS measure is read as a person writes it: a lone number may have an
// exponent ("1e1 tbsp" is 10), but a fraction or a mixed number with one in
// any of its numbers is no amount, and its portion serves as nothing (100 g).
TEST_F(FoodsServings, AnExponentInsideAFractionIsNoPortion)
{
    const struct {
        const char* description;
        const char* grams;
        Listed listed;
    } cases[] = {
        {"1e2 1/2 cups", "240", {"", 23, "g", 100, "0", 100}},
        {"1/2e0 cup", "120", {"", 23, "g", 100, "0", 100}},
        {"1e0/2 cup", "120", {"", 23, "g", 100, "0", 100}},
        {"1 1e0/2 cups", "360", {"", 23, "g", 100, "0", 100}},
        {"1 1/2e0 cups", "360", {"", 23, "g", 100, "0", 100}},
        {"1e1 tbsp", "150", {"", 23, "tbs", 10, "0", 150}},
        {"1 1/2 cups", "360", {"", 23, "cup", 1, "1/2", 360}},
    };
    Rows foods{{"fdc_id", "data_type", "description", "food_category_id", "publication_date"}};
    std::vector<std::vector<std::string>> portions;
    std::vector<std::pair<std::string, std::string>> kcal;
    std::vector<Listed> expected;
    for (const auto& c : cases) {
        const std::string id = std::to_string(2400000 + foods.size());
        foods.push_back({id, "survey_fndds_food", std::string("Oats ") + c.description, "", "2022-10-28"});
        portions.push_back({id, "", "9999", c.description, "10205", c.grams});
        portions.push_back({id, "", "9999", "Quantity not specified", "90000", c.grams});
        kcal.emplace_back(id, "100");
        expected.push_back(c.listed);
        expected.back().name = foods.back()[2];
    }
    TableSet set;
    set.files["food.csv"] = csv(foods);
    set.files["food_category.csv"] = csv({{"id", "code", "description"}});
    set.files["nutrient.csv"] = nutrientTable();
    set.files["measure_unit.csv"] = measureUnits();
    set.files["food_nutrient.csv"] = energies(kcal);
    set.files["food_portion.csv"] = portionTable(portions);
    set.writeTo(work.path());
    makeUser("Ann", {});
    const Ending r = run({work.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    expectListed(listOf("Ann"), expected);
}

// A food an earlier import added under its bare description is there: the
// banana is not added again with its serving in its name.
TEST_F(FoodsServings, AFoodImportedBeforeItsServingWasNamedIsThere)
{
    srServings().writeTo(work.path());
    makeUser("Ann", {Food("Bananas, raw").kcal(200)});
    const Ending r = run({"--match", "bananas", work.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Added 0 foods to the base list of \"Ann\"; left out 1: 1 already there.\n");
    ASSERT_EQ(listOf("Ann").size(), 1u);
    EXPECT_EQ(std::string(listOf("Ann")[0]->name.view()), "Bananas, raw");
}

// The bare description is compared as shown too: a list that holds it in Mac
// Roman (as older lists do) has the food, and the served name is not added.
TEST_F(FoodsServings, ABareDescriptionInMacRomanIsThere)
{
    TableSet set = srServings();
    std::string& foods = set.files["food.csv"];
    foods.replace(foods.find("Bananas, raw"), 12, "Bananas, raw, pl\xC3\xA1tano");
    set.writeTo(work.path());
    makeUser("Ann", {Food("Bananas, raw, pl\x87tano").kcal(200)});
    const Ending r = run({"--match", "bananas", work.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Added 0 foods to the base list of \"Ann\"; left out 1: 1 already there.\n");
    ASSERT_EQ(listOf("Ann").size(), 1u);
}
