// The servings dialog's arithmetic: what the pop-ups mean, how an entry is
// rescaled from the servings it holds to the servings chosen, and the texts.
#include <gtest/gtest.h>
#include <cmath>
#include "common/servings_math.h"

using namespace servingsMath;

// chosenServings adds the whole row to the fraction row's value: 0.125, 0.25, 0.33, 0.5, 0.66 or
// 0.75 for rows 1 to 6. When both rows are 0, the result is one serving.
TEST(ServingsMath, PopupChoicesGiveServings)
{
    struct Case { int whole, fract; double servings; };
    const Case cases[] = {
        {0, 0, 1.0},    // nothing chosen counts as one serving
        {1, 0, 1.0},
        {0, 1, 0.125},
        {0, 2, 0.25},
        {0, 3, 0.33},   // thirds are two-decimal values
        {0, 4, 0.5},
        {2, 5, 2.66},
        {9, 6, 9.75},
        {3, 7, 3.0},    // an unknown fraction row adds nothing
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(chosenServings(c.whole, c.fract), c.servings) << c.whole << "," << c.fract;
}

// rescale divides each value by the old servings to get one serving, then multiplies by the new
// servings, so 200 kcal for 2 servings becomes 300 for 3. Old servings strictly between 0.9 and
// 1.1 count as exactly one, so 1.05 servings of 100 kcal become 200 for two. Old servings that are
// zero, negative or NaN also count as one.
TEST(ServingsMath, RescaleTable)
{
    struct Case { const char* what; double from, calories, to, expected; };
    const Case cases[] = {
        {"one serving, nothing chosen", 1.0, 120, 1.0, 120},
        {"one serving to a half", 1.0, 120, 0.5, 60},
        {"two servings to three", 2.0, 200, 3.0, 300},
        {"one serving to a third", 1.0, 100, 0.33, 33},
        {"one serving to two thirds", 1.0, 300, 0.66, 198},
        {"inside the band counts as one serving", 1.05, 100, 2.0, 200},
        {"just inside the band below", 0.91, 100, 3.0, 300},
        {"0.9 is outside the band", 0.9, 90, 1.0, 100},
        {"1.1 is outside the band", 1.1, 110, 2.0, 200},
        {"an eighth to a whole", 0.125, 10, 1.0, 80},
        {"back from a third", 0.33, 33, 1.0, 100},
        {"zero servings count as one", 0.0, 50, 2.0, 100},
        {"negative servings count as one", -2.0, 50, 2.0, 100},
        {"no number counts as one", std::nan(""), 50, 0.5, 25},
    };
    for (const Case& c : cases) {
        foodItem item;
        item.kiloCalories = c.calories;
        rescale(item, c.from, c.to);
        // Zero, negative or NaN old servings must never produce an infinite or NaN result.
        EXPECT_TRUE(std::isfinite(item.kiloCalories)) << c.what;
        EXPECT_NEAR(item.kiloCalories, c.expected, 1e-9) << c.what;
    }
}

TEST(ServingsMath, RescaleRoundsEachStepOnItsOwn)
{
    // 100 kcal for 3 servings, then a third: back to one serving is rounded
    // before the third is applied, unlike multiplying by 0.33 / 3 at once.
    foodItem item;
    item.kiloCalories = 100;
    rescale(item, 3.0, 0.33);
    // The exact double pins the result of doing the two steps in this order.
    EXPECT_EQ(item.kiloCalories, 10.999999999999998);

    foodItem third;
    third.kiloCalories = 250;
    // Rescaling from 0.33 to 0.33 still divides and then multiplies, so the result is not exactly
    // the starting 250.
    rescale(third, 0.33, 0.33);
    EXPECT_EQ(third.kiloCalories, 250.00000000000003);
}

// Only calories, fat, fiber, protein, sugar and carbs are scaled, here by 3/2. The serving size,
// name, measure, category and stored servings stay as they were.
TEST(ServingsMath, RescaleTouchesTheSixValuesOnly)
{
    foodItem item;
    item.kiloCalories = 100;
    item.fatGrams = 2;
    item.fiberGrams = 3;
    item.protienGrams = 4;
    item.sugarGrams = 5;
    item.carbGrams = 6;
    item.name = "Oatmeal";
    item.measureTyp = "cup";
    item.servSizWhole = 1;
    item.servSizPart = 0.5;
    item.servSizPartTxt = "1/2";
    item.servings = 2.0;
    item.foodTypIndex = 7;
    rescale(item, 2.0, 3.0);
    EXPECT_DOUBLE_EQ(item.kiloCalories, 150);
    EXPECT_DOUBLE_EQ(item.fatGrams, 3);
    EXPECT_DOUBLE_EQ(item.fiberGrams, 4.5);
    EXPECT_DOUBLE_EQ(item.protienGrams, 6);
    EXPECT_DOUBLE_EQ(item.sugarGrams, 7.5);
    EXPECT_DOUBLE_EQ(item.carbGrams, 9);
    EXPECT_EQ(item.name, "Oatmeal");
    EXPECT_EQ(item.measureTyp, "cup");
    EXPECT_EQ(item.servSizWhole, 1);
    EXPECT_EQ(item.servSizPart, 0.5);
    EXPECT_EQ(item.servSizPartTxt, "1/2");
    EXPECT_EQ(item.servings, 2.0);   // the caller sets the servings
    EXPECT_EQ(item.foodTypIndex, 7);
}

TEST(ServingsMath, SeveralChoicesFollowTheLatest)
{
    foodItem item;
    item.kiloCalories = 120;
    double current = 1.0;
    // Each call starts from the servings the previous call chose, so a chain that comes back to
    // 1.0 ends at 120 kcal within rounding.
    for (double next : {0.5, 3.0, 0.125, 1.0}) {
        rescale(item, current, next);
        current = next;
    }
    EXPECT_NEAR(item.kiloCalories, 120, 1e-9);
}

TEST(ServingsMath, EveryChoiceOpensOnTheSameRows)
{
    for (int whole = 0; whole <= 9; ++whole)
        for (int fract = 0; fract <= 6; ++fract) {
            // rowsFor must undo chosenServings for every pop-up pair, including the thirds stored
            // as 0.33 and 0.66. The pair 0 and 0 comes back as rows 1 and 0 because it was stored
            // as one serving.
            PopupRows rows = rowsFor(chosenServings(whole, fract));
            if (whole == 0 && fract == 0) {   // stored as one serving
                EXPECT_EQ(rows.whole, 1);
                EXPECT_EQ(rows.fraction, 0);
            } else {
                EXPECT_EQ(rows.whole, whole) << whole << "," << fract;
                EXPECT_EQ(rows.fraction, fract) << whole << "," << fract;
            }
        }
}

TEST(ServingsMath, RowsForUnusualServings)
{
    struct Case { double servings; int whole, fraction; };
    const Case cases[] = {
        {12.5, 9, 4},   // more than the pop-up holds shows 9
        {0.0, 1, 0},    // no usable servings shows one serving
        {-0.5, 1, 0},
        {1.4, 1, 0},    // a fraction no row names shows row 0
    };
    for (const Case& c : cases) {
        // Whole rows are capped at 9. Servings at or below zero show as one serving, and a
        // leftover fraction that no row names shows row 0 while keeping the whole part.
        PopupRows rows = rowsFor(c.servings);
        EXPECT_EQ(rows.whole, c.whole) << c.servings;
        EXPECT_EQ(rows.fraction, c.fraction) << c.servings;
    }
}

TEST(ServingsMath, ServingSizeText)
{
    // A whole with a part gives "2  and 1/2 cup". A whole alone puts two spaces before the
    // measure, a part alone has no joiner, and neither gives only a space and the measure. The
    // part text shows only when the part is above zero.
    struct Case { int whole; double part; const char* partTxt; const char* measure; const char* text; };
    const Case cases[] = {
        {2, 0.5, "1/2", "cup", "2  and 1/2 cup"},
        {1, 0.0, "0", "item", "1  item"},
        {0, 0.25, "1/4", "tsp", "1/4 tsp"},
        {0, 0.0, "0", "g", " g"},
        {0, 0.0, "", "oz", " oz"},
        {3, 0.0, "0", "tbs", "3  tbs"},
    };
    for (const Case& c : cases) {
        foodItem item;
        item.servSizWhole = c.whole;
        item.servSizPart = c.part;
        item.servSizPartTxt = c.partTxt;
        item.measureTyp = c.measure;
        EXPECT_EQ(servingSizeText(item), c.text);
    }
}
