// The day's sums that the food log windows and the printout show.
#include <gtest/gtest.h>
#include "common/daytotals.h"
#include "food_builder.h"

using TestSupport::Food;

namespace {
// m is a copy of what meal() returns, yet the sums below expect the added entry and count to reach
// the day, so its entries and count lead into the day's own list and count; meal 1 is the midday
// meal and meal 3 the snack, as the later test shows.
void log(foodLogDay& day, int meal, const foodItemPtr& f)
{
    Meal m = day.meal(meal);
    m.entries.push_back(f);
    ++m.count;
}
}

TEST(DayTotals, NoDayAndEmptyDaySumToZero)
{
    for (const DayTotals& t : {dayTotals(nullptr), dayTotals(std::make_shared<foodLogDay>().get())}) {
        EXPECT_EQ(t.calories, 0);
        EXPECT_EQ(t.fat + t.fiber + t.protein + t.sugar + t.carbs, 0);
        for (double c : t.mealCalories)
            EXPECT_EQ(c, 0);
    }
}

TEST(DayTotals, SumsEveryMealAndNutrient)
{
    foodLogDay day;
    log(day, 0, Food("Oatmeal").kcal(150.25).fat(3).fiber(4).protein(5).sugar(1).carbs(27));
    log(day, 0, Food("Juice").kcal(110).sugar(22).carbs(26));
    log(day, 2, Food("Rice").kcal(200.3).fat(0.5).protein(4.25).carbs(45));
    log(day, 3, Food("Almonds").kcal(164).fat(14).fiber(3.5).protein(6).sugar(1.2).carbs(6));

    const DayTotals t = dayTotals(&day);
    // Meal 0 holds Oatmeal and Juice, 150.25 + 110 = 260.25; with Rice and Almonds the day comes
    // to 624.55, and carbs to 27 + 26 + 45 + 6 = 104.
    EXPECT_DOUBLE_EQ(t.mealCalories[0], 260.25);
    EXPECT_EQ(t.mealCalories[1], 0);
    EXPECT_DOUBLE_EQ(t.mealCalories[2], 200.3);
    EXPECT_DOUBLE_EQ(t.mealCalories[3], 164);
    EXPECT_DOUBLE_EQ(t.calories, 624.55);
    EXPECT_DOUBLE_EQ(t.fat, 17.5);
    EXPECT_DOUBLE_EQ(t.fiber, 7.5);
    EXPECT_DOUBLE_EQ(t.protein, 15.25);
    EXPECT_DOUBLE_EQ(t.sugar, 24.2);
    EXPECT_DOUBLE_EQ(t.carbs, 104);
}

TEST(DayTotals, SkipsMissingEntriesAndEntriesBeyondTheCount)
{
    foodLogDay day;
    log(day, 1, Food("Soup").kcal(90));
    log(day, 1, nullptr);                   // a hole in the list adds nothing
    log(day, 1, Food("Bread").kcal(80));
    day.middayCount = 5;                    // counted but not held
    day.snack.push_back(Food("Hidden").kcal(1000));   // held but not counted

    // Only entries that are both held and counted add up: Soup 90 plus Bread 80 is 170, the null
    // entry adds nothing, and a count of 5 reads no further than the three held.
    const DayTotals t = dayTotals(&day);
    EXPECT_DOUBLE_EQ(t.mealCalories[1], 170);
    // The snack pushed without raising its count is left out, so its 1000 kcal reach neither meal
    // 3 nor the day.
    EXPECT_EQ(t.mealCalories[3], 0);
    EXPECT_DOUBLE_EQ(t.calories, 170);
}

// The shares of the day's calories: fat at 9 kcal a gram, protein at 4, the
// rest carbohydrate; none without calories, shown as the daily log shows them.
TEST(DayTotals, SharesOfTheCalories)
{
    // Fat × 9 and protein × 4 over the calories: 20 g fat on 900 kcal is 180/900 = 20 %, 22.5 g
    // protein 90/900 = 10 %, carbs the 70 left; carbs go negative when fat and protein exceed the
    // calories.
    const struct {
        double calories, fat, protein;
        std::optional<double> fatShare, proteinShare, carbShare;
        const char *fatShown, *proteinShown, *carbShown;
    } cases[] = {
        {900, 20, 22.5, 20, 10, 70, "20", "10", "70"},
        {1000, 199.5 / 9, 25, 19.95, 10, 70.05, "19.9", "10", "70.0"},
        {100, 10, 5, 90, 20, -10, "90", "20", "-10"},   // more than the day holds
        {0, 10, 5, std::nullopt, std::nullopt, std::nullopt, "0", "0", "0"},
        {-50, 1, 2, std::nullopt, std::nullopt, std::nullopt, "0", "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calories);
        DayTotals t;
        t.calories = c.calories;
        t.fat = c.fat;
        t.protein = c.protein;
        const std::pair<CalorieSource, std::optional<double>> shares[] = {
            {CalorieSource::Fat, c.fatShare}, {CalorieSource::Protein, c.proteinShare},
            {CalorieSource::Carbs, c.carbShare}};
        for (const auto& [source, want] : shares) {
            const std::optional<double> got = calorieShare(t, source);
            ASSERT_EQ(got.has_value(), want.has_value());
            if (want) {
                EXPECT_NEAR(*got, *want, 1e-9);
            }
        }
        // The shown text is compared exactly: whole shares show no decimals, 19.95 shows as "19.9"
        // and 70.05 as "70.0", and a day without calories shows "0".
        EXPECT_EQ(shownShare(t, CalorieSource::Fat), c.fatShown);
        EXPECT_EQ(shownShare(t, CalorieSource::Protein), c.proteinShown);
        EXPECT_EQ(shownShare(t, CalorieSource::Carbs), c.carbShown);
    }
}
