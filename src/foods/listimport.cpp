/*
 * Turns the foods read from the tables into entries of a user's list. planImport walks the foods
 * in table order and counts each one skipped, for lacking energy, for a name the list already has,
 * or for no room below StoreFile::kMaxCount. It files every other food under the user's category
 * that builtInCategoryOf gives or that the request fixes, and builds it with listFoodOf. A
 * category the user lacks sends its foods to firstCategory, with one note for each such category.
 */
#include "foods/listimport.h"

#include <cmath>
#include <map>
#include <unordered_set>
#include "common/helpers.h"
#include "platform/core/text.h"
#include "store/storefile.h"

namespace Foods {

namespace {
using namespace Categories;

// The keys are the USDA category descriptions. std::less<> lets a string_view be looked up without
// building a string.
const std::map<std::string, int32_t, std::less<>>& foodGroups()
{
    static const std::map<std::string, int32_t, std::less<>> groups = {
        {"Dairy and Egg Products", kDairy},
        {"Fruits and Fruit Juices", kFruitsFresh},
        {"Vegetables and Vegetable Products", kVegetablesFresh},
        {"Legumes and Legume Products", kVegetablesFresh},
        {"Beef Products", kMeat},
        {"Pork Products", kMeat},
        {"Poultry Products", kMeat},
        {"Lamb, Veal, and Game Products", kMeat},
        {"Sausages and Luncheon Meats", kMeat},
        {"Finfish and Shellfish Products", kFish},
        {"Breakfast Cereals", kCereal},
        {"Cereal Grains and Pasta", kRicePastaFlour},
        {"Baked Products", kBread},
        {"Beverages", kDrinks},
        {"Alcoholic Beverages", kDrinks},
        {"Soups, Sauces, and Gravies", kSoups},
        {"Sweets", kSweetsOther},
        {"Nut and Seed Products", kNutsChips},
        {"Snacks", kNutsChips},
        {"Fast Foods", kRestaurant},
        {"Restaurant Foods", kRestaurant},
        {"Meals, Entrees, and Side Dishes", kDinners},
        {"Baby Foods", kDinners},
    };
    return groups;
}

// To `places` decimals, as the nearest double to that decimal number.
double rounded(double value, int places)
{
    // Any nonzero `places` gives one decimal, which is the most a value other than energy takes:
    // 12.345 with 1 gives round(123.45) / 10 = 12.3.
    const double scale = places == 0 ? 1 : 10;
    return std::round(value * scale) / scale;
}

// Whether the user has category `id` to file a food under.
bool usable(const Categories::Snapshot& categories, int32_t id)
{
    // An id is usable only when it is below the user's count, has a name, and that name is not
    // kAskedForName.
    return id >= 0 && id < categories.count && static_cast<size_t>(id) < categories.names.size() &&
           !categories.names[static_cast<size_t>(id)].empty() &&
           categories.names[static_cast<size_t>(id)] != kAskedForName;
}

std::string nameOf(const Categories::Snapshot& categories, int32_t id)
{
    return id >= 0 && static_cast<size_t>(id) < categories.names.size()
               ? ToDisplayUtf8(categories.names[static_cast<size_t>(id)]) : std::string();
}

// A name as the "already there" check compares it: as the list shows it, so
// that a name stored in Mac Roman is the same as the table's UTF-8.
std::string shownName(std::string_view stored)
{
    return CapBytes(ToDisplayUtf8(stored), kMaxStoredText);
}

// Whether the list has the food, its names taken as shown: by its name, or by
// its bare description as an import named it before a counted serving ended
// the name.
bool alreadyThere(const std::unordered_set<std::string>& names, const TableFood& food, const std::string& name)
{
    return names.count(shownName(name)) || names.count(shownName(food.description));
}

// The user's first category that can take foods.
int32_t firstCategory(const Categories::Snapshot& categories)
{
    for (int32_t p = 0; p < categories.count && static_cast<size_t>(p) < categories.order.size(); ++p)
        if (usable(categories, categories.order[static_cast<size_t>(p)]))
            return categories.order[static_cast<size_t>(p)];
    // When no ordered category is usable, this falls back to the first in the order, or 0, even
    // though that one is not usable either.
    return categories.order.empty() ? 0 : categories.order.front();
}
}

int32_t builtInCategoryOf(std::string_view usdaCategory)
{
    // Any description not in the map, including the empty category of a Branded food, goes under
    // kRecipeIngredients.
    const auto found = foodGroups().find(usdaCategory);
    return found == foodGroups().end() ? kRecipeIngredients : found->second;
}

foodItemPtr listFoodOf(const TableFood& food, int32_t category)
{
    auto item = std::make_shared<foodItem>();
    item->init();
    item->name = servedName(food.description, food.serving);
    item->foodTypIndex = category;
    item->measureTyp = food.serving.measure;
    item->servSizWhole = food.serving.whole;
    item->servSizPart = Globals::convertFractMenuToDouble(food.serving.fraction);
    item->servSizPartTxt = Globals::fractionText(food.serving.fraction);
    // The values are scaled from per 100 g to the serving. For a 30 g serving of a food with 389
    // kcal and 6.9 g fat per 100 g, this gives 116.7, rounded to 117 kcal, and 2.07, rounded to
    // 2.1 g.
    const double scale = food.serving.grams / 100;
    double* const values[kValues] = {&item->kiloCalories, &item->fatGrams, &item->fiberGrams,
                                      &item->protienGrams, &item->sugarGrams, &item->carbGrams};
    for (int v = 0; v < kValues; ++v)
        *values[v] = rounded(food.per100g[static_cast<size_t>(v)] * scale, v == Energy ? 0 : 1);
    return item;
}

std::string servingText(const foodItem& item)
{
    return Globals::amountText(item.servSizWhole, item.servSizPartTxt.view()) + " " +
           std::string(item.measureTyp.view());
}

Plan planImport(const Tables& tables, const std::vector<foodItemPtr>& list, int32_t count,
                const Categories::Snapshot& categories, std::optional<int32_t> fixedCategory)
{
    Plan plan;
    std::unordered_set<std::string> names;
    // Entries 1 to count are taken, so entry 0 is never compared and null entries are skipped.
    for (int32_t i = 1; i <= count && i < static_cast<int32_t>(list.size()); ++i)
        if (list[static_cast<size_t>(i)])
            names.insert(shownName(list[static_cast<size_t>(i)]->name.view()));
    const int32_t first = firstCategory(categories);
    std::map<int32_t, bool> said;
    // room is how many more entries the list may take; each food added uses one.
    int32_t room = static_cast<int32_t>(StoreFile::kMaxCount) - count;
    for (const TableFood& food : tables.foods) {
        if (!food.has[Energy]) {
            ++plan.noEnergy;
            continue;
        }
        const std::string name = servedName(food.description, food.serving);
        // This check comes before the room check, so a food already on the list is counted as
        // already there and never as over the limit.
        if (alreadyThere(names, food, name)) {
            ++plan.alreadyThere;
            continue;
        }
        if (room <= 0) {
            ++plan.overLimit;
            continue;
        }
        int32_t category = fixedCategory ? *fixedCategory : builtInCategoryOf(food.category);
        if (!usable(categories, category)) {
            // The note is said only once for each missing category, however many foods fall under
            // it.
            if (!said[category])
                plan.notes.push_back("The category " + Str(category) + " (" +
                                     Quoted(nameOf(Categories::Snapshot::BuiltIn(), category)) +
                                     " as built in) is not among the user's categories: its foods go under " +
                                     Quoted(nameOf(categories, first)) + ".");
            said[category] = true;
            category = first;
        }
        // A food missing some values is still added, and it is counted once however many values it
        // lacks.
        for (int v = 0; v < kValues; ++v)
            if (!food.has[static_cast<size_t>(v)]) {
                ++plan.lackingValue;
                break;
            }
        // Adding the name here makes a later table food with the same shown name count as already
        // there.
        names.insert(shownName(name));
        plan.added.push_back(listFoodOf(food, category));
        --room;
    }
    return plan;
}

}
