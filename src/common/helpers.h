#pragma once
// Number and serving texts, and the serving-size and measure pop-up conversions.
#include <cstdint>
#include <string>
#include <string_view>
#include "common/records.h"

namespace Globals {
// A number's text cut to one decimal place; a second decimal of 6..9 rounds up,
// 0..5 is cut.
std::string fixDecPlaceStr(const std::string& text);
// A number as the windows show totals and nutrient values: Str cut to one
// decimal place as fixDecPlaceStr cuts it.
std::string oneDecimal(double v);
// Servings as a whole number and a fraction joined by " & " ("2 & 1/2").
std::string servingsToString(double servings);
// Fraction pop-up row -> its text ("0", "1/8", ... "3/4"); "0" for any other row.
const char* fractionText(int32_t row);
// A serving's amount as a whole number and a fraction text: "1", "1/2",
// "2 1/4"; a fraction "0" (or none) adds nothing.
std::string amountText(int32_t whole, std::string_view fraction);
// Row of the fraction pop-up ("0", "1/8", ... "3/4") for a fraction text; 0 when none.
int32_t getServSizMenuIndex(const std::string& fractionText);
// Row of the measure pop-up ("cup", "tbs", "tsp", "item", "oz", "g"); 0 when none.
int32_t getMeasureMenuIndex(const std::string& measureText);
// Fraction pop-up row -> value (thirds are 0.33 and 0.66); 0 for any other row.
double convertFractMenuToDouble(int32_t row);
// Fraction value -> fraction pop-up row; 0 when it matches none.
int32_t convertDoubleToFractMenu(double value);
// Diet points of one food, from its own calories, fat and (capped) fiber.
double calcMyPoints(const foodItem& item);
double calcMyPoints(const foodItemPtr& item);   // nullptr raises NilObjectException
}
