#pragma once
// The 25 built-in food categories, and the rules every display order keeps.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Globals {
// Puts the built-in names into gCategory (by id) and their display order into
// gCatOrder; gCategoryCount becomes 25. Saves nothing.
void gSetCategories();
}

namespace Categories {
// The built-in categories' ids. Foods store them, so they never change.
enum BuiltInId : int32_t {
    kFruitsFresh = 0, kFruitsCanned = 1, kVegetablesFresh = 2, kVegetablesCanned = 3, kMedleys = 4, kMeat = 5,
    kFish = 6, kDairy = 7, kMiscellaneousCalories = 8, kBread = 9, kRicePastaFlour = 10, kDinners = 11,
    kRestaurant = 12, kVinegarDressings = 13, kSoups = 14, kSauces = 15, kSweetsOther = 16, kRecipes = 17,
    kCereal = 18, kNutsChips = 19, kBars = 20, kDairySweets = 21, kBakedSweets = 22, kRecipeIngredients = 23,
    kDrinks = 24,
};

// The name of a category id in the category variables, "" for an id with no name.
std::string NameOf(int32_t id);

// The category variables as they were at one moment, to put back when a change
// of them could not be saved.
struct Snapshot {
    int32_t count = 0;
    std::vector<std::string> names;
    std::vector<int32_t> order;
    static Snapshot Take();
    // The 25 built-in categories, as gSetCategories sets them.
    static Snapshot BuiltIn();
    void Restore() const;
};

// True when entries 0..count-1 of `order` name every id 0..count-1 exactly once,
// the only kind of display order a category file may hold.
bool IsCompleteOrder(const std::vector<int32_t>& order, int32_t count);

// The display order that shows `rows` top to bottom, given the names by id
// (entries 0..count-1 of `names`). Ids never change: each row takes the lowest id
// of its name that no earlier row took, so repeated names still give every id
// once. Nothing when the rows are not exactly the names (as many rows, each name
// as often); the result then could not be a complete order.
std::optional<std::vector<int32_t>> OrderFromRows(const std::vector<std::string>& rows,
                                                  const std::vector<std::string>& names, int32_t count);
}
