#include "common/categories.h"

#include "common/globals.h"

namespace Globals {
void gSetCategories()
{
    // In display order, each with its id. Ids are what foods store, so they never change.
    static const struct { int id; const char* name; } kBuiltIn[] = {
        {22, "Baked Sweets"},
        {20, "Bars / Cereal, Nut or protein"},
        {9, "Bread / Crackers / Pretzels"},
        {18, "Cereal"},
        {7, "Dairy"},
        {21, "Dairy Sweets"},
        {11, "Dinners / Frozen or Boxed"},
        {24, "Drinks"},
        {6, "Fish"},
        {1, "Fruits / Canned, Dried, or Frozen"},
        {0, "Fruits / Fresh"},
        {4, "Fruit or Vegetable Medleys"},
        {5, "Meat"},
        {8, "Miscellaneous Calories"},
        {19, "Popcorn / Nuts / Chips"},
        {10, "Rice / Pasta / Flour"},
        {15, "Sauces / Salsas / Relishes"},
        {14, "Soups"},
        {16, "Sweets / Other"},
        {2, "Vegetables / Fresh"},
        {3, "Vegetables / Canned or Frozen"},
        {13, "Vinegar / Dressings"},
        {12, "Restaurant Cuisine"},
        {23, "Recipe Ingredients"},
        {17, "Recipes"},
    };
    gCategoryCount = 25;
    Redim(gCategory, 25);
    Redim(gCatOrder, gCategoryCount);
    for (int p = 0; p < 25; ++p) {
        gCategory[static_cast<size_t>(kBuiltIn[p].id)] = kBuiltIn[p].name;
        gCatOrder[static_cast<size_t>(p)] = kBuiltIn[p].id;
    }
}
}
