#include "common/daytotals.h"

DayTotals dayTotals(const foodLogDay* day)
{
    DayTotals t;
    if (!day)
        return t;
    for (int m = 0; m < foodLogDay::kMeals; ++m) {
        const ConstMeal meal = day->meal(m);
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
