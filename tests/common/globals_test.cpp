/*
 * Checks that resetToFirstValues restores each global it covers, including the window-open flags,
 * after they have been changed. It also checks that gSetCategories replaces a user's renamed and
 * reordered categories with the built-in names and display order. The second test resets again at
 * its end so the category globals it changed do not carry into later tests.
 */
#include <gtest/gtest.h>

#include "common/categories.h"
#include "common/globals.h"

TEST(Globals, FirstValues)
{
    // Each assignment moves a global away from its first value, so the reset has something to
    // undo.
    Globals::gWhichUser = "Ann";
    Globals::gCategoryCount = 25;
    Globals::gCatOrder = {1, 0};
    Globals::gWisdom = false;
    Globals::gCancelAdd = true;
    // A filled slot in the monthly log shows that the reset clears entries and not only the
    // array's size.
    Globals::gUserMonthlyLog[3] = FolderItem::FromPath("/tmp");
    windowOpenFlags::gFoodLogWOpen = true;
    windowOpenFlags::gWtChart3Open = true;

    Globals::resetToFirstValues();
    EXPECT_EQ(Globals::gWhichUser, "");
    // UBound returns the highest index, so 0 means one slot, 30 means 31 slots and -1 means an
    // empty vector.
    EXPECT_EQ(UBound(Globals::gUserName), 0);
    EXPECT_EQ(Globals::gUserCount, 0);
    EXPECT_EQ(Globals::gCategoryCount, 0);
    EXPECT_EQ(UBound(Globals::gCategory), 30);
    for (const auto& name : Globals::gCategory)
        EXPECT_EQ(name, "");
    // After the reset gCatOrder is empty, while gCategory keeps 31 blank names.
    EXPECT_EQ(UBound(Globals::gCatOrder), -1);
    EXPECT_EQ(UBound(Globals::gUserMonthlyLog), 20);
    EXPECT_EQ(UBound(Globals::gUserMonthlyWtLog), 12);
    EXPECT_EQ(Globals::gUserMonthlyLog[3], nullptr);
    EXPECT_EQ(Globals::gCurrentData, nullptr);
    EXPECT_TRUE(Globals::gWisdom);
    EXPECT_TRUE(Globals::gRandomWisdom);
    EXPECT_FALSE(Globals::gPersonalWisdom);
    EXPECT_FALSE(Globals::gAddFlag);
    EXPECT_FALSE(Globals::gCancelAdd);
    EXPECT_EQ(Globals::gPageSettings, "");
    EXPECT_FALSE(windowOpenFlags::gFoodLogWOpen);
    EXPECT_FALSE(windowOpenFlags::gWtChart3Open);
}

TEST(gSetCategories, BuiltInNamesAndOrder)
{
    const char* const displayOrder[] = {
        "Baked Sweets", "Bars / Cereal, Nut or protein", "Bread / Crackers / Pretzels", "Cereal", "Dairy",
        "Dairy Sweets", "Dinners / Frozen or Boxed", "Drinks", "Fish", "Fruits / Canned, Dried, or Frozen",
        "Fruits / Fresh", "Fruit or Vegetable Medleys", "Meat", "Miscellaneous Calories", "Popcorn / Nuts / Chips",
        "Rice / Pasta / Flour", "Sauces / Salsas / Relishes", "Soups", "Sweets / Other", "Vegetables / Fresh",
        "Vegetables / Canned or Frozen", "Vinegar / Dressings", "Restaurant Cuisine", "Recipe Ingredients",
        "Recipes"};

    // Start from another user's renamed and reordered categories.
    Globals::resetToFirstValues();
    Globals::gCategoryCount = 3;
    // Shrinks the array to three slots first, so gSetCategories has to grow it itself.
    Redim(Globals::gCategory, 2);
    Globals::gCategory = {"Mine", "Yours", "Ours"};
    Globals::gCatOrder = {2, 0, 1};

    Globals::gSetCategories();
    // Twenty-five categories give an upper bound of 25, so each array holds one slot past the last
    // id.
    ASSERT_EQ(Globals::gCategoryCount, 25);
    ASSERT_EQ(UBound(Globals::gCategory), 25);
    ASSERT_EQ(UBound(Globals::gCatOrder), 25);
    std::vector<bool> seen(25, false);
    // gCatOrder maps each display position to a category id. Every id must appear exactly once and
    // must name the category shown at that position.
    for (int p = 0; p < 25; ++p) {
        const int id = Globals::gCatOrder[static_cast<size_t>(p)];
        ASSERT_GE(id, 0);
        ASSERT_LT(id, 25);
        EXPECT_FALSE(seen[static_cast<size_t>(id)]) << id;
        seen[static_cast<size_t>(id)] = true;
        EXPECT_EQ(Globals::gCategory[static_cast<size_t>(id)], displayOrder[p]) << p;
    }
    // Ids foods rely on.
    EXPECT_EQ(Globals::gCategory[0], "Fruits / Fresh");
    // Ids stay fixed apart from the display order: id 0, Fruits / Fresh, is shown at position 10,
    // while id 24, Drinks, is shown at position 7.
    EXPECT_EQ(Globals::gCategory[8], "Miscellaneous Calories");
    EXPECT_EQ(Globals::gCategory[17], "Recipes");
    EXPECT_EQ(Globals::gCategory[24], "Drinks");
    // Resets so the built-in categories do not carry into other tests.
    Globals::resetToFirstValues();
}
