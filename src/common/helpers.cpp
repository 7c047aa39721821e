/*
 * Turns servings and numbers into the texts the windows show, and converts between fraction and
 * measure pop-up rows and their texts and values. The fraction rows follow the order of
 * kFractions, and fractionText, getServSizMenuIndex and convertFractMenuToDouble all use those
 * seven rows. Adding a fraction means changing every one of them together. Fraction values are
 * snapped to a millionth before any range test.
 */
#include "common/helpers.h"

#include <cmath>

#include "platform/core/dialogs.h"
#include "platform/core/text.h"

namespace Globals {
namespace {
const char* const kFractions[] = {"0", "1/8", "1/4", "1/3", "1/2", "2/3", "3/4"};
const char* const kMeasures[] = {"cup", "tbs", "tsp", "item", "oz", "g"};

// Servings are whole + fraction sums, so taking the whole part back off leaves
// binary noise (1.66 - 1 is 0.6599999999999999): snap to the nearest millionth
// before comparing with the fraction bounds.
double snapFraction(double f) { return std::round(f * 1e6) / 1e6; }
}

std::string fixDecPlaceStr(const std::string& text)
{
    const size_t dot = text.rfind('.');
    if (dot == std::string::npos || text.size() - dot - 1 < 2)
        return text;
    // The first decimal kept; a second decimal above 5 rounds it up.
    const std::string u = text.substr(0, dot + 2);
    // Example: "3.47" keeps "3.4", and its second decimal 7 gives the text of Val("3.4") + 0.1,
    // that is 3.5; "3.45" stays "3.4".
    const char second = text[dot + 2];
    if (second > '5' && second <= '9')
        return Str(Val(u) + 0.1);
    return u;
}

std::string oneDecimal(double v) { return fixDecPlaceStr(Str(v)); }

std::string servingsToString(double d)
{
    // A whole number, 0 included, is just its Str with no fraction part.
    if (d == std::ceil(d))
        return Str(d);
    std::string text;
    double f = d;
    // Only above 1 is the whole part split off; at or below 1 the fraction is d itself. Example:
    // 2.5 gives "2 & " with f 0.5, then "1/2".
    if (d > 1) {
        text = Str(std::floor(d)) + " & ";
        f = d - std::floor(d);
    }
    if (f > -0.01 && f < 0.01)
        MsgBox("Error in global method \"servingsToString\"");
    f = snapFraction(f);
    // Thirds are stored as 0.33 and 0.66, hence their inclusive bounds; a fraction in no range
    // appends nothing.
    if (f > 0.124 && f < 0.126) text += "1/8";
    else if (f > 0.24 && f < 0.26) text += "1/4";
    else if (f >= 0.33 && f < 0.34) text += "1/3";
    else if (f > 0.49 && f < 0.51) text += "1/2";
    else if (f >= 0.66 && f <= 0.67) text += "2/3";
    else if (f > 0.74 && f < 0.76) text += "3/4";
    return text;
}

const char* fractionText(int32_t row)
{
    return row >= 0 && row < 7 ? kFractions[row] : kFractions[0];
}

std::string amountText(int32_t whole, std::string_view fraction)
{
    // A whole of 0 or less gives no digits, and the space goes only between a whole and a
    // fraction. Example: (2, "1/4") gives "2 1/4", (0, "1/2") gives "1/2", (1, "0") gives "1".
    std::string text = whole > 0 ? Str(whole) : std::string();
    if (fraction != "0" && !fraction.empty())
        text.append(text.empty() ? "" : " ").append(fraction);
    return text;
}

int32_t getServSizMenuIndex(const std::string& fractionText)
{
    // An unknown text falls back to row 0, the same row as "0", so callers cannot tell the two
    // apart; getMeasureMenuIndex likewise falls back to the "cup" row.
    for (int32_t row = 0; row < 7; ++row)
        if (fractionText == kFractions[row])
            return row;
    return 0;
}

int32_t getMeasureMenuIndex(const std::string& measureText)
{
    for (int32_t row = 0; row < 6; ++row)
        if (measureText == kMeasures[row])
            return row;
    return 0;
}

double convertFractMenuToDouble(int32_t row)
{
    static const double kValues[] = {0.0, 0.125, 0.25, 0.33, 0.5, 0.66, 0.75};
    return row >= 0 && row < 7 ? kValues[row] : 0.0;
}

int32_t convertDoubleToFractMenu(double value)
{
    // Example: 1.66 − 1 is 0.6599999999999999, which snaps to 0.66 and gives row 5.
    const double v = snapFraction(value);
    if (v >= -0.01 && v < 0.01) return 0;
    if (v >= 0.12 && v < 0.13) return 1;
    if (v >= 0.24 && v < 0.26) return 2;
    if (v >= 0.33 && v < 0.34) return 3;
    if (v >= 0.49 && v < 0.51) return 4;
    if (v >= 0.66 && v < 0.67) return 5;
    if (v >= 0.74 && v < 0.76) return 6;
    // A value in no range, such as 0.9, also gives row 0.
    return 0;
}

double calcMyPoints(const foodItem& item)
{
    const double c = item.kiloCalories;
    const double g = item.fatGrams;
    double b = item.fiberGrams;
    // Fiber counts at most 4% of the calories above 100 calories, and at most 4 grams otherwise.
    // Example: 200 kcal, 9 g fat, 10 g fiber caps fiber to 8, giving 4 + 0.75 − 1.6 = 3.15.
    if (c > 100 && b > c * 0.04)
        b = c * 0.04;
    else if (c <= 100 && b > 4)
        b = 4;
    // Zero or negative calories give 0 points, whatever the fat and fiber.
    return c > 0 ? c / 50 + g / 12 - b / 5 : 0;
}

double calcMyPoints(const foodItemPtr& item)
{
    if (!item)
        throw NilObjectException();
    return calcMyPoints(*item);
}
}
