// The serving chosen among a food's portions, on SR Legacy's real
// descriptions and portions (in the table's order, as the 2018-04 download
// gives them) with each food's energy per 100 g.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "foods/serving.h"
#include "platform/core/text.h"

using Foods::Portion;
using Foods::Serving;

namespace {

struct Wanted {
    std::string measure;
    int32_t whole;
    int fraction;   // row of 0, 1/8, 1/4, 1/3, 1/2, 2/3, 3/4
    double grams;
    std::string counted;
};

void expectServing(const Serving& got, const Wanted& want)
{
    EXPECT_EQ(got.measure, want.measure);
    EXPECT_EQ(got.whole, want.whole);
    EXPECT_EQ(got.fraction, want.fraction);
    EXPECT_DOUBLE_EQ(got.grams, want.grams);
    EXPECT_EQ(got.counted, want.counted);
}

const Wanted kHundredGrams{"g", 100, 0, 100, ""};

struct RealFood {
    std::string description;
    double kcal;
    std::vector<Portion> portions;   // amount, SR Legacy's modifier, gram_weight
    Wanted serving;
};

}

// With an NLEA serving, the portion nearest to it, a counted one where one
// is near (banana, apple, tomato; strawberries' berries are too far); then
// spoons for what the table measures by the teaspoon (salt, oil, sugar);
// then a counted portion of the middle weight (egg, carrot, orange, bread,
// beer's can; a stick of butter is too much); then the measure nearest to
// 150 kcal (milk, peanut butter, almonds, butter). Fluid ounces are cups.
TEST(FoodsServing, TheServingAPersonEatsOfRealFoods)
{
    const RealFood foods[] = {
        {"Bananas, raw", 89, {{1, "cup, mashed", 225}, {1, "cup, sliced", 150},
          {1, "extra small (less than 6\" long)", 81}, {1, "small (6\" to 6-7/8\" long)", 101},
          {1, "medium (7\" to 7-7/8\" long)", 118}, {1, "large (8\" to 8-7/8\" long)", 136},
          {1, "extra large (9\" or longer)", 152}, {1, "NLEA serving", 126}},
         {"item", 1, 0, 118, "1 medium"}},
        {"Strawberries, raw", 32, {{1, "cup, halves", 152}, {1, "cup, pureed", 232}, {1, "cup, sliced", 166},
          {1, "cup, whole", 144}, {1, "extra large (1-5/8\" dia)", 27}, {1, "large (1-3/8\" dia)", 18},
          {1, "medium (1-1/4\" dia)", 12}, {1, "pint as purchased, yields", 357}, {1, "small (1\" dia)", 7},
          {1, "NLEA serving", 147}},
         {"cup", 1, 0, 144, ""}},
        {"Milk, whole, 3.25% milkfat, with added vitamin D", 61, {{1, "cup", 244}, {1, "fl oz", 30.5},
          {1, "tbsp", 15}, {1, "quart", 976}},
         {"cup", 1, 0, 244, ""}},
        {"Bread, whole-wheat, commercially prepared", 252, {{1, "slice", 32}, {1, "oz", 28.35}},
         {"item", 1, 0, 32, "1 slice"}},
        {"Alcoholic beverage, beer, regular, all", 43, {{1, "fl oz", 29.7}, {1, "can", 356}},
         {"item", 1, 0, 356, "1 can"}},
        {"Alcoholic beverage, beer, regular, BUDWEISER", 41, {{1, "fl oz", 29.8}, {12, "fl oz", 357}},
         {"cup", 1, 4, 357, ""}},
        {"Apples, raw, with skin (Includes foods for USDA's Food Distribution Program)", 52,
         {{1, "cup, quartered or chopped", 125}, {1, "cup slices", 109}, {1, "large (3-1/4\" dia)", 223},
          {1, "medium (3\" dia)", 182}, {1, "small (2-3/4\" dia)", 149}, {1, "extra small (2-1/2\" dia)", 101},
          {1, "NLEA serving", 242}},
         {"item", 1, 0, 223, "1 large"}},
        {"Oranges, raw, all commercial varieties", 47, {{1, "cup, sections", 180}, {1, "large (3-1/16\" dia)", 184},
          {1, "small (2-3/8\" dia)", 96}, {1, "fruit (2-5/8\" dia)", 131}},
         {"item", 1, 0, 131, "1 fruit"}},
        {"Carrots, raw", 41, {{1, "cup chopped", 128}, {1, "cup grated", 110}, {1, "cup strips or slices", 122},
          {1, "large (7-1/4\" to 8-/1/2\" long)", 72}, {1, "medium", 61}, {1, "small (5-1/2\" long)", 50},
          {1, "slice", 3}, {1, "strip large (3\" long)", 7}, {1, "strip medium", 4}},
         {"item", 1, 0, 61, "1 medium"}},
        {"Tomatoes, red, ripe, raw, year round average", 18, {{1, "cup cherry tomatoes", 149},
          {1, "cup, chopped or sliced", 180}, {1, "Italian tomato", 62}, {1, "cherry", 17},
          {1, "large whole (3\" dia)", 182}, {1, "medium whole (2-3/5\" dia)", 123},
          {1, "slice, medium (1/4\" thick)", 20}, {1, "plum tomato", 62}, {1, "small whole (2-2/5\" dia)", 91},
          {1, "slice, thick/large (1/2\" thick)", 27}, {1, "wedge (1/4 of medium tomato)", 31},
          {1, "slice, thin/small", 15}, {1, "NLEA serving", 148}},
         {"item", 1, 0, 123, "1 medium whole"}},
        {"Chicken, broilers or fryers, breast, meat only, cooked, roasted", 165, {{1, "cup, chopped or diced", 140},
          {1, "unit (yield from 1 lb ready-to-cook chicken)", 52}, {0.5, "breast, bone and skin removed", 86}},
         {"item", 0, 4, 86, "1/2 breast, bone and skin removed"}},
        {"Butter, salted", 717, {{1, "pat (1\" sq, 1/3\" high)", 5}, {1, "tbsp", 14.2}, {1, "cup", 227},
          {1, "stick", 113}},
         {"tbs", 1, 0, 14.2, ""}},
        {"Salt, table", 0, {{1, "tsp", 6}, {1, "tbsp", 18}, {1, "cup", 292}, {1, "dash", 0.4}},
         {"tbs", 1, 0, 18, ""}},
        {"Oil, olive, salad or cooking", 884, {{1, "tablespoon", 13.5}, {1, "cup", 216}, {1, "tsp", 4.5}},
         {"tbs", 1, 0, 13.5, ""}},
        {"Peanut butter, smooth style, without salt", 598, {{2, "tbsp", 32}, {1, "cup", 258}},
         {"tbs", 2, 0, 32, ""}},
        {"Cheese, cheddar, sharp, sliced", 410, {{1, "slice (2/3 oz)", 19}, {1, "slice (3/4 oz)", 21},
          {1, "slice (1 oz)", 28}},
         {"item", 1, 0, 28, "1 slice"}},
        {"Egg, whole, raw, fresh", 143, {{1, "large", 50}, {1, "extra large", 56}, {1, "jumbo", 63},
          {1, "cup (4.86 large eggs)", 243}, {1, "medium", 44}, {1, "small", 38}},
         {"item", 1, 0, 50, "1 large"}},
        {"Nuts, almonds", 579, {{1, "cup, whole", 143}, {1, "cup, sliced", 92}, {1, "cup, slivered", 108},
          {1, "cup, ground", 95}, {1, "oz (23 whole kernels)", 28.35}, {1, "almond", 1.2}},
         {"oz", 1, 0, 28.35, ""}},
        {"Sugars, granulated", 387, {{1, "serving packet", 2.8}, {1, "tsp", 4.2}, {1, "cup", 200},
          {1, "serving 1 cube", 2.3}},
         {"tsp", 1, 0, 4.2, ""}},
    };
    for (const RealFood& food : foods) {
        SCOPED_TRACE(food.description);
        expectServing(Foods::servingOf(food.portions, food.kcal), food.serving);
    }
}

// How near a portion must lie to win. A counted portion wins over the NLEA
// serving's nearest only within half again of it: at twice its weight, or
// half (kiwifruit's and plums' fruit), the cup that weighs as much is served.
// Without a counted portion or a teaspoon, the 150 kcal reference of a light
// food stops at 250 g: a cup of a drink, not a bottle.
TEST(FoodsServing, HowNearAPortionMustLieToServe)
{
    const struct {
        const char* what;
        double kcal;
        std::vector<Portion> portions;
        Wanted serving;
    } cases[] = {
        {"a container twice the NLEA serving", 60, {{1, "cup", 240}, {1, "container", 480}, {1, "NLEA serving", 240}},
         {"cup", 1, 0, 240, ""}},
        {"a container within half again of it", 60,
         {{1, "cup", 240}, {1, "container", 340}, {1, "NLEA serving", 240}},
         {"item", 1, 0, 340, "1 container"}},
        {"Kiwifruit, green, raw", 61, {{1, "cup, sliced", 180}, {1, "fruit (2\" dia)", 69}, {1, "NLEA serving", 148}},
         {"cup", 1, 0, 180, ""}},
        {"Plums, raw", 46, {{1, "cup, sliced", 165}, {1, "fruit (2-1/8\" dia)", 66}, {1, "NLEA serving", 151}},
         {"cup", 1, 0, 165, ""}},
        {"20 kcal per 100 g, a cup and 400 g", 20, {{1, "cup", 240}, {14, "oz", 400}}, {"cup", 1, 0, 240, ""}},
        {"Beverages, tea, ready-to-drink, lemon, diet (energy unknown)", 0, {{1, "cup", 266}, {16, "fl oz", 473}},
         {"cup", 1, 0, 266, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectServing(Foods::servingOf(c.portions, c.kcal), c.serving);
    }
}

// What a portion can become by itself: fluid ounces as cups from 2 fl oz on
// and as tablespoons below; an amount the servings cannot show (0.3 and 0.7
// lie near 1/3 and 2/3 and 3/4, yet are none of them) and a portion that is
// no measure (a yield, a weight, a unit that names nothing) give 100 g.
TEST(FoodsServing, APortionAloneAsAServing)
{
    const struct {
        Portion portion;
        Wanted serving;
    } cases[] = {
        {{1, "fl oz", 29.8}, {"tbs", 2, 0, 29.8, ""}},
        {{0.5, "fl oz", 15}, {"tbs", 1, 0, 15, ""}},
        {{1.5, "fl oz (1 jigger)", 42}, {"tbs", 3, 0, 42, ""}},
        {{2, "fl oz", 60}, {"cup", 0, 2, 60, ""}},
        {{12, "fl oz", 357}, {"cup", 1, 4, 357, ""}},
        {{11.2, "fl oz", 335}, kHundredGrams},
        {{0.3, "cup", 72}, kHundredGrams},
        {{0.7, "cup", 168}, kHundredGrams},
        {{0.33, "cup", 80}, {"cup", 0, 3, 80, ""}},
        {{0.667, "cup", 160}, {"cup", 0, 5, 160, ""}},
        {{1.999, "tbsp", 30}, {"tbs", 2, 0, 30, ""}},
        {{1, "unit (yield from 1 lb ready-to-cook chicken)", 52}, kHundredGrams},
        {{1, "pint as purchased, yields", 357}, kHundredGrams},
        {{3, "oz (Yield from 1 cooked roast)", 85}, {"oz", 3, 0, 85, ""}},
        {{1, "paired cooked w", 1340}, kHundredGrams},
        {{1, "NLEA serving", 126}, kHundredGrams},
        {{1, "lb", 454}, kHundredGrams},
        {{1, "Quantity not specified", 240}, kHundredGrams},
        {{1, "bottle", 1184}, kHundredGrams},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Str(c.portion.amount) + " " + c.portion.words);
        expectServing(Foods::servingOf({c.portion}, 100), c.serving);
    }
}

// The words of a portion as FoodData Central's fields give them: Foundation
// Foods by measure_unit_id (its yields name no portion), FNDDS by its
// description with the amount in it and a code in the modifier, SR Legacy
// by the modifier under the unit "undetermined".
TEST(FoodsServing, PortionsAsEachDataTypeGivesThem)
{
    const struct {
        Portion portion;
        double amount;
        std::string words;
        std::string measure;
    } cases[] = {
        {Foods::portionOf(1, "paired raw w", "", "", 1340), 1, "paired raw w", ""},
        {Foods::portionOf(1, "paired cooked w", "", "", 1000), 1, "paired cooked w", ""},
        {Foods::portionOf(1, "dripping w", "", "", 84), 1, "dripping w", ""},
        {Foods::portionOf(1, "orig ckd g", "", "", 200), 1, "orig ckd g", ""},
        {Foods::portionOf(1, "orig rw g", "", "", 250), 1, "orig rw g", ""},
        {Foods::portionOf(1, "cup", "", "chopped", 140), 1, "cup, chopped", "cup"},
        {Foods::portionOf(2, "tablespoon", "", "", 30), 2, "tablespoon", "tbs"},
        {Foods::portionOf(0, "", "1 cup", "10205", 244), 1, "cup", "cup"},
        {Foods::portionOf(0, "", "1 1/2 cups", "10205", 366), 1.5, "cups", "cup"},
        {Foods::portionOf(0, "", "1/2 medium", "64102", 59), 0.5, "medium", "item"},
        {Foods::portionOf(1, "", "1 bottle (12 fl oz)", "20000", 355), 1, "bottle (12 fl oz)", "item"},
        {Foods::portionOf(0, "", "Quantity not specified", "90000", 240), 0, "Quantity not specified", ""},
        {Foods::portionOf(1, "", "", "medium (7\" to 7-7/8\" long)", 118), 1, "medium (7\" to 7-7/8\" long)", "item"},
        // An exponent is the amount's, never a counted "e300 cup"; one
        // beyond a double reads as the largest, as Val reads it.
        {Foods::portionOf(0, "", "1e300 cup", "90000", 240), 1e300, "cup", "cup"},
        {Foods::portionOf(0, "", "1E308 oz", "90000", 240), 1e308, "oz", "oz"},
        {Foods::portionOf(0, "", "2.5e-1 cup", "90000", 60), 0.25, "cup", "cup"},
        {Foods::portionOf(0, "", "1e400 cup", "90000", 240), DBL_MAX, "cup", "cup"},
        {Foods::portionOf(0, "", "1 each", "90000", 50), 1, "each", "item"},
        {Foods::portionOf(0, "", "2e slices", "90000", 50), 2, "e slices", "item"},
        // Only a lone number takes an exponent: a fraction or a mixed number
        // with one in any of its numbers is no amount a person writes, and
        // its portion is read as no measure, as one over nothing is.
        {Foods::portionOf(0, "", "1e2 cup", "90000", 240), 100, "cup", "cup"},
        {Foods::portionOf(0, "", "1e2 1/2 cups", "90000", 240), 0, "1e2 1/2 cups", ""},
        {Foods::portionOf(0, "", "1E0 1/2 cups", "90000", 240), 0, "1E0 1/2 cups", ""},
        {Foods::portionOf(0, "", "1 1e0/2 cups", "90000", 240), 0, "1 1e0/2 cups", ""},
        {Foods::portionOf(0, "", "1 1/2e0 cups", "90000", 240), 0, "1 1/2e0 cups", ""},
        {Foods::portionOf(0, "", "1e0/2 cup", "90000", 120), 0, "1e0/2 cup", ""},
        {Foods::portionOf(0, "", "1/2e0 cup", "90000", 120), 0, "1/2e0 cup", ""},
        {Foods::portionOf(1, "", "1/0 cup", "90000", 120), 1, "1/0 cup", ""},
        {Foods::portionOf(0, "", "1 1/0 cups", "90000", 120), 0, "1 1/0 cups", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_DOUBLE_EQ(c.portion.amount, c.amount);
        EXPECT_EQ(c.portion.words, c.words);
        EXPECT_EQ(Foods::measureOfUnit(c.portion.words), c.measure);
    }
    for (const char* huge : {"1e300 cup", "1e308 oz", "1e400 cup"})
        expectServing(Foods::servingOf({Foods::portionOf(0, "", huge, "90000", 240)}, 100), kHundredGrams);
    expectServing(Foods::servingOf({Foods::portionOf(0, "", "2.5e-1 cup", "90000", 60)}, 100), {"cup", 0, 2, 60, ""});
    // A Foundation food whose yields weigh more than its cup: the cup.
    const std::vector<Portion> yields = {
        Foods::portionOf(1, "paired cooked w", "", "", 2010), Foods::portionOf(1, "orig rw g", "", "", 1340),
        Foods::portionOf(1, "cup", "", "", 140), Foods::portionOf(1, "dripping w", "", "", 84)};
    expectServing(Foods::servingOf(yields, 250), {"cup", 1, 0, 140, ""});
}

// A counted serving's words and weight end the name, whole, within 255
// bytes: a long description is cut before them on a character boundary.
TEST(FoodsServing, ACountedServingEndsTheName)
{
    Serving medium;
    medium.measure = "item";
    medium.grams = 118;
    medium.counted = "1 medium";
    EXPECT_EQ(Foods::servedName("Bananas, raw", medium), "Bananas, raw (1 medium, 118 g)");
    Serving can = medium;
    can.grams = 29.66;
    can.counted = "1/2 can";
    EXPECT_EQ(Foods::servedName("Beer", can), "Beer (1/2 can, 29.7 g)");
    EXPECT_EQ(Foods::servedName("Milk", Serving()), "Milk");

    // 240 bytes; with the 18 of the serving, one letter and a half too many.
    const std::string longName = std::string(234, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9";
    const std::string named = Foods::servedName(longName, medium);
    EXPECT_EQ(named, std::string(234, 'x') + "\xC3\xA9 (1 medium, 118 g)");
    EXPECT_LE(named.size(), 255u);
    EXPECT_TRUE(IsValidUtf8(named));
    EXPECT_EQ(Foods::servedName(std::string(300, 'y'), Serving()), std::string(255, 'y'));

    // A weight no portion has (1e200 g reads as a number) serves as nothing,
    // not even as the only portion beside an NLEA serving; a serving whose
    // words and weight could not fit leaves the name bare.
    const std::string words(80, 'w');
    expectServing(Foods::servingOf({{1, "NLEA serving", 140}, {1, words, 1e200}}, 100), kHundredGrams);
    expectServing(Foods::servingOf({{1, "cup", 1e200}}, 100), kHundredGrams);
    Serving absurd = medium;
    absurd.grams = 1e200;
    absurd.counted = "1 " + words;
    EXPECT_EQ(Foods::servedName("Bananas, raw", absurd), "Bananas, raw");
}
