#pragma once
// Names as a person types them on a command line: case and accents aside,
// and as the windows show them (a name stored in Mac Roman as it reads), so
// that "ann" finds the user "Ann" and "drinks" the category "Drinks".
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace TypedName {

// The text with A to Z as a to z and every other byte as it is.
std::string AsciiLower(std::string_view text);

// The UTF-8 text with case and accents folded: "Pâté" and "PATE" both give "pate".
std::string Folded(std::string_view utf8);

// Which of `shown` (names as the windows show them, UTF-8) `typed` names,
// by their places: the first one equal to it, else every one equal to it
// case and accents aside (several where it does not tell them apart).
std::vector<size_t> Named(const std::vector<std::string>& shown, std::string_view typed);

// "\"Ann\" and \"ANN\"", "\"a\", \"b\" and \"c\"": the names at `places`, for a
// refusal.
std::string Listed(const std::vector<std::string>& shown, const std::vector<size_t>& places);

}
