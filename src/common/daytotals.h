#pragma once
// The sums of one day of the food log: calories per meal and for the day, and
// the day's nutrient grams. Every window and the printout show these same sums.
#include <array>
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
