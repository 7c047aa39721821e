#pragma once
// The serving a food of the USDA's tables is shown in: one of its portions,
// the one a person eats, in a measure of the program.
//
// A portion can serve only where the program can show it: a cup, tablespoon,
// teaspoon or ounce, or a counted one ("medium", "slice", "can"), which
// becomes an item; fluid ounces become cups from 2 fl oz on (8 to the cup)
// and tablespoons below (2 to the fl oz). Never a yield ("paired raw w",
// "orig ckd g", "unit (yield from 1 lb ...)"; ounces weigh what they say
// even so), a unit that names no portion ("undetermined", "Quantity not
// specified", the "NLEA serving" itself), a weight other than ounces, a
// volume other than cups and spoons, nor an amount that is not a whole
// number and one of 1/8, 1/4, 1/3, 1/2, 2/3, 3/4.
//
// Among those, weights are compared by their ratio (half is as far as
// twice), and of two equally near the earlier in the table wins:
// - A food with an "NLEA serving" (the amount the FDA takes as customarily
//   eaten): the counted portion nearest to it, where one lies within half
//   again of it either way (a person counts tomatoes rather than cups of
//   cherry tomatoes); else the portion of any kind nearest to it.
// - Else a food the table measures by the teaspoon (oils, salt, sugar,
//   spices): its tablespoon, else its teaspoon, never its cup.
// - Else a counted portion of 25 to 500 g and at most 700 kcal (a berry or
//   an almond is too small, a loaf or a stick of butter too much): of
//   several, the middle one by weight (of small, medium and large the
//   medium; of two, the heavier).
// - Else the portion nearest to 150 kcal of the food, taken as no less than
//   30 g and no more than 250 g (a cup of milk, an ounce of almonds, a
//   tablespoon of butter); a counted one only within 500 g and 700 kcal.
// - With none of these: 100 g.
// A counted serving keeps the portion's words ("1 medium"), shown with its
// weight at the end of the food's name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Foods {

// One serving: an amount of a measure of the program ("cup", "tbs", "tsp",
// "item", "oz", "g"), a whole number and a fraction (row 0..6 of the
// program's fractions: 0, 1/8, 1/4, 1/3, 1/2, 2/3, 3/4), weighing `grams`.
// `counted` says what an item is ("1 medium", "1/2 breast"); empty for the
// other measures.
struct Serving {
    std::string measure = "g";
    int32_t whole = 100;
    int fraction = 0;
    double grams = 100;
    std::string counted;
};

// A portion as a table gives it: its amount, the words of its measure (SR
// Legacy's modifier "medium (7\" to 7-7/8\" long)", a unit's name "cup", or
// FNDDS's description "1 cup", whose number is the amount) and its weight.
struct Portion {
    double amount = 0;
    std::string words;
    double grams = 0;
};

// The serving of a food with these portions (in the table's order) and this
// energy per 100 g (0 where unknown).
Serving servingOf(const std::vector<Portion>& portions, double kcalPer100g);

// The portion FoodData Central describes in these fields: the words are the
// unit's name where the unit is one (not "undetermined"), with the modifier
// after it; else `description` (FNDDS's "1 cup", which carries its amount),
// else the modifier (SR Legacy's "cup, chopped"); a modifier that is a code
// (digits) says nothing. `amount` is 0 where the table gives none.
Portion portionOf(double amount, std::string_view unitName, std::string_view description,
                  std::string_view modifier, double grams);

// Every serving weighs less: a portion or a serving size of as much or more
// serves as nothing.
constexpr double kServingGramsBelow = 10000;

// An amount the servings can show: a whole number (at most the four digits
// of the whole-servings field) and one of the fractions, more than nothing.
bool shownAmount(double amount, int32_t& whole, int& fraction);

// The program's measure for a portion's words ("cup", "tbsp", "large",
// "slice, thin", ...); empty for a portion that is no measure of the program
// or none at all (see above).
std::string measureOfUnit(std::string_view words);

// The name a food of this description gets in a list: with a counted
// serving, its words and weight at the end ("Bananas, raw (1 medium,
// 118 g)"); the description is cut on a character boundary so that the whole
// fits in 255 bytes.
std::string servedName(std::string_view description, const Serving& serving);

}
