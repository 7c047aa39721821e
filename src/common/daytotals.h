#pragma once
// The sums of one day of the food log: calories per meal and for the day, and
// the day's nutrient grams. Every window and the printout show these same sums.
#include <array>
#include <optional>
#include <string>
#include "common/records.h"

struct DayTotals {
    std::array<double, foodLogDay::kMeals> mealCalories{};   // by meal number
    double calories = 0;
    double carbs = 0;
    double fat = 0;
    double fiber = 0;
    double protein = 0;
    double sugar = 0;
};

// Sums the readable entries of the four meals in order; a null day or entry adds nothing.
DayTotals dayTotals(const foodLogDay* day);

// Where a day's calories come from: fat (9 kcal a gram), protein (4 kcal a
// gram) and carbohydrate (the rest of the calories).
enum class CalorieSource { Fat, Protein, Carbs };
// The share of the day's calories from `source`, in percent; nothing for a
// day without calories (none above 0), where the daily food log shows "0".
std::optional<double> calorieShare(const DayTotals& totals, CalorieSource source);
// The share as the daily food log shows it: one decimal place at most, "0"
// for a day without calories.
std::string shownShare(const DayTotals& totals, CalorieSource source);
