/*
 * Implements the food record's copy and the day's meal lookup, which maps a meal number or key
 * onto the matching vector and count fields by reference. Meal numbers 0..3 and kMealKeys follow
 * one order. mealKey needs m in 0..3.
 */
#include "common/records.h"
#include "platform/core/dialogs.h"

void foodItem::init()
{
    servings = 1.0;
}

foodItemPtr foodItem::copyItem(const foodItemPtr& source) const
{
    if (!source)
        throw NilObjectException();
    auto item = std::make_shared<foodItem>();
    item->init();
    *item = *source;   // every field, servings last overwriting init's 1.0
    return item;
}

namespace {
constexpr const char* kMealKeys[foodLogDay::kMeals] = {"morning", "midday", "evening", "snack"};

// One template serves both the const and the non-const day. The return type follows that day's
// meal(0), so a const day yields a ConstMeal of const references.
template <class Day>
auto mealOf(Day& day, int m) -> decltype(day.meal(0))
{
    switch (m) {
    case 0: return {day.morning, day.morningCount};
    case 1: return {day.midday, day.middayCount};
    case 2: return {day.evening, day.eveningCount};
    // Any number outside 0..2 selects the snack meal.
    default: return {day.snack, day.snackCount};
    }
}
}

// The meal vectors are moved in, leaving the caller's array with moved-from vectors; the counts
// are copied.
foodLogDay::foodLogDay(MealEntries&& meals, const MealCounts& counts)
    : morning(std::move(meals[0])), midday(std::move(meals[1])), evening(std::move(meals[2])),
      snack(std::move(meals[3])), morningCount(counts[0]), middayCount(counts[1]), eveningCount(counts[2]),
      snackCount(counts[3])
{
}

int foodLogDay::mealNumber(const std::string& key)
{
    for (int m = 0; m < kMeals; ++m)
        if (key == kMealKeys[m])
            return m;
    return -1;
}

const char* foodLogDay::mealKey(int m) { return kMealKeys[m]; }

Meal foodLogDay::meal(int m) { return mealOf(*this, m); }
ConstMeal foodLogDay::meal(int m) const { return mealOf(*this, m); }

// An unknown key gives nullopt, unlike an unknown number, which falls to the snack meal.
std::optional<Meal> foodLogDay::meal(const std::string& key)
{
    const int m = mealNumber(key);
    return m < 0 ? std::nullopt : std::optional<Meal>(meal(m));
}

std::optional<ConstMeal> foodLogDay::meal(const std::string& key) const
{
    const int m = mealNumber(key);
    return m < 0 ? std::nullopt : std::optional<ConstMeal>(meal(m));
}
