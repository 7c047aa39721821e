/*
 * Builds the built-in category table, copies the global category variables out and back, and
 * checks or rebuilds display orders. BuiltIn, gSetCategories and Snapshot::Restore write
 * gCategoryCount, gCategory and gCatOrder together, so the count, the names by id and the display
 * order change as one. Take copies the same three for a later Restore. IsCompleteOrder and
 * OrderFromRows read only the vectors they are given, never the globals.
 */
#include "common/categories.h"

#include <algorithm>
#include <numeric>
#include <vector>
#include "common/globals.h"

namespace Categories {
Snapshot Snapshot::BuiltIn()
{
    // In display order, each with its id. Ids are what foods store, so they never change.
    static const struct { BuiltInId id; const char* name; } kBuiltIn[] = {
        {kBakedSweets, "Baked Sweets"},
        {kBars, "Bars / Cereal, Nut or protein"},
        {kBread, "Bread / Crackers / Pretzels"},
        {kCereal, "Cereal"},
        {kDairy, "Dairy"},
        {kDairySweets, "Dairy Sweets"},
        {kDinners, "Dinners / Frozen or Boxed"},
        {kDrinks, "Drinks"},
        {kFish, "Fish"},
        {kFruitsCanned, "Fruits / Canned, Dried, or Frozen"},
        {kFruitsFresh, "Fruits / Fresh"},
        {kMedleys, "Fruit or Vegetable Medleys"},
        {kMeat, "Meat"},
        {kMiscellaneousCalories, "Miscellaneous Calories"},
        {kNutsChips, "Popcorn / Nuts / Chips"},
        {kRicePastaFlour, "Rice / Pasta / Flour"},
        {kSauces, "Sauces / Salsas / Relishes"},
        {kSoups, "Soups"},
        {kSweetsOther, "Sweets / Other"},
        {kVegetablesFresh, "Vegetables / Fresh"},
        {kVegetablesCanned, "Vegetables / Canned or Frozen"},
        {kVinegarDressings, "Vinegar / Dressings"},
        {kRestaurant, "Restaurant Cuisine"},
        {kRecipeIngredients, "Recipe Ingredients"},
        {kRecipes, "Recipes"},
    };
    Snapshot builtIn{25, {}, {}};
    Redim(builtIn.names, 25);
    Redim(builtIn.order, 25);
    // Names are stored by id but the order by display position: the first row puts "Baked Sweets"
    // at names[22] and 22 at order[0].
    for (int p = 0; p < 25; ++p) {
        builtIn.names[static_cast<size_t>(kBuiltIn[p].id)] = kBuiltIn[p].name;
        builtIn.order[static_cast<size_t>(p)] = kBuiltIn[p].id;
    }
    return builtIn;
}
}

namespace Globals {
void gSetCategories()
{
    const Categories::Snapshot builtIn = Categories::Snapshot::BuiltIn();
    gCategoryCount = builtIn.count;
    gCategory = builtIn.names;
    gCatOrder = builtIn.order;
}
}

namespace Categories {
std::string NameOf(int32_t id)
{
    const auto& names = Globals::gCategory;
    // The bound is the size of the names vector, not gCategoryCount; a negative or larger id gives
    // "".
    return id >= 0 && id < static_cast<int32_t>(names.size()) ? names[static_cast<size_t>(id)] : std::string();
}

Snapshot Snapshot::Take()
{
    return {Globals::gCategoryCount, Globals::gCategory, Globals::gCatOrder};
}

void Snapshot::Restore() const
{
    Globals::gCategoryCount = count;
    Globals::gCategory = names;
    Globals::gCatOrder = order;
}

bool IsCompleteOrder(const std::vector<int32_t>& order, int32_t count)
{
    // An order longer than count passes; entries past count are not looked at.
    if (count < 0 || order.size() < static_cast<size_t>(count))
        return false;
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (int32_t p = 0; p < count; ++p) {
        const int32_t id = order[static_cast<size_t>(p)];
        // A repeated id fails here: for count 3 and order {0, 2, 2}, the second 2 is already seen.
        if (id < 0 || id >= count || seen[static_cast<size_t>(id)])
            return false;
        seen[static_cast<size_t>(id)] = true;
    }
    return true;
}

std::optional<std::vector<int32_t>> OrderFromRows(const std::vector<std::string>& rows,
                                                  const std::vector<std::string>& names, int32_t count)
{
    // Rows must be exactly count, while names may hold more entries than count.
    if (count < 0 || names.size() < static_cast<size_t>(count) || rows.size() != static_cast<size_t>(count))
        return std::nullopt;
    // The ids sorted by name, the lowest first among equal names: a row takes
    // the first id of its name that no earlier row took.
    std::vector<int32_t> byName(static_cast<size_t>(count));
    std::iota(byName.begin(), byName.end(), 0);
    auto nameOf = [&names](int32_t id) -> const std::string& { return names[static_cast<size_t>(id)]; };
    // Because iota filled the ids in rising order, the stable sort keeps equal names lowest id
    // first.
    std::stable_sort(byName.begin(), byName.end(), [&](int32_t a, int32_t b) { return nameOf(a) < nameOf(b); });
    // Only indexes where lower_bound lands are used, so each counter belongs to one run of equal
    // names.
    std::vector<size_t> taken(byName.size());   // by the first place of each name
    std::vector<int32_t> order;
    order.reserve(rows.size());
    for (const std::string& row : rows) {
        const auto first = std::lower_bound(byName.begin(), byName.end(), row,
                                            [&](int32_t id, const std::string& r) { return nameOf(id) < r; });
        const size_t at = static_cast<size_t>(first - byName.begin());
        // The row sorts after every name, so no name matches it.
        if (at == byName.size())
            return std::nullopt;
        // With names {"A","B","A"}, byName is {0,2,1}: the first "A" takes 0, the second takes 2,
        // and a third finds "B" at place 2 and gives nothing.
        const size_t next = at + taken[at];
        if (next >= byName.size() || nameOf(byName[next]) != row)
            return std::nullopt;
        order.push_back(byName[next]);
        ++taken[at];
    }
    return order;
}
}
