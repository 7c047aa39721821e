/*
 * Does the servings dialog's arithmetic: pop-up rows to servings and back, rescaling an item's six
 * nutrients, and the serving-size text. A servings value of zero, below zero or not finite is
 * replaced by one through usableServings before it is divided by.
 */
#include "common/servings_math.h"
#include <cmath>
#include "common/helpers.h"
#include "platform/core/text.h"

namespace servingsMath {

double chosenServings(int32_t wholeRow, int32_t fractRow)
{
    double r = Globals::convertFractMenuToDouble(fractRow) + wholeRow;
    // Example: rows 0 and 0 give 0, so 1.0; whole row 2 with fraction row 4 gives 2.5.
    return r > 0 ? r : 1.0;
}

double usableServings(double servings)
{
    return (std::isfinite(servings) && servings > 0) ? servings : 1.0;
}

void rescale(foodItem& item, double from, double to)
{
    from = usableServings(from);
    const bool nearOne = from > 0.9 && from < 1.1;
    const double back = 1.0 / from;
    for (double* v : {&item.kiloCalories, &item.carbGrams, &item.fatGrams,
                      &item.fiberGrams, &item.protienGrams, &item.sugarGrams}) {
        // Example: 300 kcal stored for 2 servings, rescaled to 0.5, becomes 300 × 0.5 = 150, then
        // × 0.5 = 75. From 1.05, the values are only multiplied by to.
        if (!nearOne)
            *v = *v * back;
        *v = *v * to;
    }
}

PopupRows rowsFor(double servings)
{
    servings = usableServings(servings);
    const double whole = std::floor(servings);
    PopupRows rows;
    // The whole row stops at 9, so 12.5 gives whole row 9 with fraction row 4.
    rows.whole = DoubleToInt32(std::min(whole, 9.0));
    rows.fraction = Globals::convertDoubleToFractMenu(servings - whole);
    return rows;
}

std::string servingSizeText(const foodItem& item)
{
    std::string t;
    if (item.servSizWhole > 0) {
        t = Str(item.servSizWhole) + " ";
        if (item.servSizPart > 0.0)
            t += " and ";
    }
    // A fraction text that Val reads as 0, such as "0", adds nothing before the measure.
    if (Val(item.servSizPartTxt) > 0)
        t += item.servSizPartTxt;
    return t + " " + item.measureTyp;
}

}
