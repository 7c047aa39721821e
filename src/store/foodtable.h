#pragma once
// The readable form of the default food lists: a tab-separated table, one food a
// line, with the columns name, category id, measure, serving whole, serving
// fraction text, then calories, fat, fiber, protein, sugar and carbohydrate grams
// of one serving. A first line starting with "name" is a heading; empty lines and
// lines starting with '#' are skipped.
#include <string>
#include <vector>
#include "common/records.h"

// On success `list` holds a blank item in entry 0 and the foods in entries 1..n,
// ready for saveFoodListFile. On failure `error` says which line is wrong and why.
bool parseFoodTable(const std::string& text, std::vector<foodItemPtr>& list, std::string& error);
