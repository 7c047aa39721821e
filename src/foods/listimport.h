#pragma once
// The foods of the tables as foods of a user's list: what each becomes (its
// name, category, serving and the six values of one serving) and which are
// added to the list as it stands. Nothing here reads or writes a file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "common/categories.h"
#include "common/records.h"
#include "foods/fdctables.h"

namespace Foods {

// The built-in category (its id) nearest to a USDA food group, by the group's
// description: "Dairy and Egg Products" -> Dairy, ...; any other group, and
// none, -> Recipe Ingredients. Never Miscellaneous Calories.
int32_t builtInCategoryOf(std::string_view usdaCategory);

// The food of the list a table food becomes: named as servedName names it
// (a counted serving at the end), filed under `category`, its values scaled
// from 100 g to its serving (calories whole, grams to one decimal); a value
// the tables lack is 0.
foodItemPtr listFoodOf(const TableFood& food, int32_t category);

// "1 cup", "2 1/2 tbs", "100 g".
std::string servingText(const foodItem& item);

struct Plan {
    std::vector<foodItemPtr> added;   // in the order of the tables
    int alreadyThere = 0;             // a food of that name is in the list (or came earlier)
    int noEnergy = 0;                 // left out: the tables give it no energy
    int overLimit = 0;                // left out: the list would hold more than it can
    int lackingValue = 0;             // added with a value taken as 0
    // One line for each category id of the table the user no longer has,
    // saying where its foods went instead.
    std::vector<std::string> notes;
};

// Which foods of `tables` join a list of `count` foods (entries 1..count of
// `list`), filed by the user's categories `categories` (every food under
// `fixedCategory` where given).
Plan planImport(const Tables& tables, const std::vector<foodItemPtr>& list, int32_t count,
                const Categories::Snapshot& categories, std::optional<int32_t> fixedCategory);

// The category the daily log asks a new name for each food of.
constexpr const char* kAskedForName = "Miscellaneous Calories";

}
