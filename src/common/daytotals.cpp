/*
 * Sums one food-log day into DayTotals and turns those sums into calorie shares, which shownShare
 * formats for display.
 */
#include "common/daytotals.h"

#include "common/helpers.h"

DayTotals dayTotals(const foodLogDay* day)
{
    DayTotals t;
    if (!day)
        return t;
    for (int m = 0; m < foodLogDay::kMeals; ++m) {
        const ConstMeal meal = day->meal(m);
        // Meal entries are read from 1 up to readable(); entry 0 is never summed.
        for (int32_t i = 1; i <= meal.readable(); ++i) {
            const foodItemPtr& item = meal.entries[i];
            if (!item)
                continue;
            t.mealCalories[m] += item->kiloCalories;
            t.calories += item->kiloCalories;
            t.carbs += item->carbGrams;
            t.fat += item->fatGrams;
            t.fiber += item->fiberGrams;
            t.protein += item->protienGrams;
            t.sugar += item->sugarGrams;
        }
    }
    return t;
}

std::optional<double> calorieShare(const DayTotals& t, CalorieSource source)
{
    // This test also rejects a NaN total, not only zero or negative ones.
    if (!(t.calories > 0))
        return std::nullopt;
    switch (source) {
    case CalorieSource::Fat:
        return (t.fat * 9) / t.calories * 100;
    case CalorieSource::Protein:
        return (t.protein * 4) / t.calories * 100;
    case CalorieSource::Carbs:
        break;
    }
    // Carbohydrate is the remainder, not carbGrams: 2000 kcal with 50 g fat (450) and 100 g
    // protein (400) gives 1150 / 2000 × 100 = 57.5.
    return ((t.calories - t.fat * 9) - t.protein * 4) / t.calories * 100;
}

std::string shownShare(const DayTotals& totals, CalorieSource source)
{
    const std::optional<double> share = calorieShare(totals, source);
    return share ? Globals::oneDecimal(*share) : std::string("0");
}
