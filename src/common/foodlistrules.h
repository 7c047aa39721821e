#pragma once
// Rules of the food list windows that need no window: what the number fields of
// the food item form take, and writing a category's shown order back into a
// food list.
#include <cstdint>
#include <string>
#include <vector>
#include "common/records.h"

namespace FoodListRules {

// The nutrient fields take six characters, the whole-servings field four; the
// form's key flag is open while the field that changed holds fewer.
constexpr int kNutrientChars = 6;
constexpr int kWholeServingsChars = 4;
inline bool KeysOpen(int length, int limit) { return length < limit; }

// The code of a key as a window's key handler gets it: its first byte (the
// control keys and digits are single bytes), 0 for none.
inline int KeyCode(const std::string& key) { return key.empty() ? 0 : static_cast<unsigned char>(key[0]); }

// The key rule of a number field of the food item form, for a key as the
// window's key handler gets it: true when the field must not apply it. Tab,
// Backspace and the left and right arrows always pass; while `allowKey` is set
// the digits pass, and "." too when `takesPoint`; everything else is swallowed.
bool NumberKeySwallowed(const std::string& key, bool allowKey, bool takesPoint);

// Writes the order in which a list box shows a category's items back into the
// food list: shown[k] is the position of the item shown (k+1)-th. The item
// shown k-th lands on the k-th smallest of those positions; no other entry and
// not the count change. False, with nothing changed, when a position lies
// outside 1..count (a row that names no item).
bool WriteShownOrder(std::vector<foodItemPtr>& list, int32_t count, const std::vector<int32_t>& shown);

}
