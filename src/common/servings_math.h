#pragma once
// The arithmetic and texts behind the servings dialog, kept free of widgets so
// the rescaling rules can be checked on their own.
#include <cstdint>
#include <string>
#include "common/records.h"

namespace servingsMath {

// The servings the two pop-ups stand for: whole row plus the fraction row's
// value. Nothing chosen (0 or less) means one serving.
double chosenServings(int32_t wholeRow, int32_t fractRow);

// The servings an entry's values stand for. An entry read with servings of 0 or
// less (or not a number) counts as one serving, so a rescale never divides by it.
double usableServings(double servings);

// Rescales the six nutrient values of item from `from` servings to `to`
// servings. Near one serving (strictly between 0.9 and 1.1) the values are
// taken as one serving; otherwise they go back to one serving first, each step
// rounded on its own. Nothing but the six values changes.
void rescale(foodItem& item, double from, double to);

// The pop-up rows that show a number of servings: the whole part (at most 9)
// and the row of its fraction.
struct PopupRows {
    int32_t whole = 0;
    int32_t fraction = 0;
};
PopupRows rowsFor(double servings);

// The size of one serving as the dialog shows it, e.g. "2  and 1/2 cup".
std::string servingSizeText(const foodItem& item);

}
