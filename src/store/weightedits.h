#pragma once
// Edits of the weight log that reach the weight month files. A stored weight is
// a whole number of pounds from 0 to 999, 0 meaning no weight that day; nothing
// else is ever put into memory. Every edit saves its month at once, and a save
// that fails leaves memory as it was before the edit, so that what the windows
// show never differs from what the file holds. A month not read as its file is
// now (userData::knowWeightMonth) is read first, and the edit refused where it
// still cannot be.
#include <cstdint>
#include <optional>
#include <string>

class userData;

namespace WeightEdits {

constexpr int32_t kMaxWeight = 999;

// The weight a typed text stands for: its decimal digits (at most three, blanks
// around them allowed), the empty text giving 0. Anything else has none.
std::optional<int32_t> weightOfText(const std::string& text);

// Sets one day's weight (months 1..12, days 1..31) and saves the month. False,
// with memory unchanged, when the weight, month or day is outside its range or
// the save failed (the store has shown its message).
bool saveDayWeight(userData& store, int32_t month, int32_t day, int32_t weight);

// Sets days 1..31 of the month to 0 and saves it; day 0 is kept. False, with the
// month's weights back in memory, when the save failed or the month is unknown.
bool clearMonth(userData& store, int32_t month);

}
