/*
 * Checks two food-list rules: which keystrokes a number field swallows, and how WriteShownOrder
 * writes a list box's displayed order back onto the positions one category's items hold in a list
 * counted from 1. The key table runs every key through all four combinations of the flag and the
 * field kind. The fixture builds a ten-item list whose slot 0 is a null placeholder. It keeps a
 * second copy of the pointers so it can show that a rejected order leaves the list untouched.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "common/foodlistrules.h"
#include "common/records.h"

namespace {
using FoodListRules::NumberKeySwallowed;

TEST(FoodListRules, NumberFieldKeys)
{
    const std::string tab = "\t", backspace = "\x08", left = "\x1c", right = "\x1d";
    const std::string up = "\x1e", down = "\x1f", ret = "\r", enter = "\x03", del = "\x7f", esc = "\x1b";
    // Each row gives one key's expected result in three situations. Digits are swallowed only
    // while the flag is cleared, and the point is also swallowed in the whole-servings field. Tab,
    // backspace, left and right are never swallowed, and every other key in the table always is.
    const struct {
        std::string key;
        bool open;        // swallowed with the flag set, in a nutrient field
        bool closed;      // swallowed with the flag cleared
        bool wholeOpen;   // swallowed with the flag set, in the whole-servings field
    } cases[] = {
        {"0", false, true, false},   {"7", false, true, false},   {".", false, true, true},
        {"a", true, true, true},     {"-", true, true, true},     {"+", true, true, true},
        {" ", true, true, true},     {"e", true, true, true},     {"\xC3\xA9", true, true, true},
        {tab, false, false, false},  {backspace, false, false, false},
        {left, false, false, false}, {right, false, false, false},
        {up, true, true, true},      {down, true, true, true},    {ret, true, true, true},
        {enter, true, true, true},   {del, true, true, true},     {esc, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(NumberKeySwallowed(c.key, true, true), c.open);
        EXPECT_EQ(NumberKeySwallowed(c.key, false, true), c.closed);
        EXPECT_EQ(NumberKeySwallowed(c.key, true, false), c.wholeOpen);
        // With the flag cleared the field kind makes no difference, so both field kinds are
        // checked against the same closed column.
        EXPECT_EQ(NumberKeySwallowed(c.key, false, false), c.closed);
    }
}

class ShownOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // C, A and B sit at positions 2, 5 and 9, so sorting them by name has something to
        // reorder; each x name marks a position that no call should touch.
        for (const char* n : {"x1", "C", "x3", "x4", "A", "x6", "x7", "x8", "B", "x10"}) {
            auto f = std::make_shared<foodItem>();
            f->name = n;
            list.push_back(f);
        }
        // before holds the same shared pointers, so EXPECT_EQ(list, before) compares which item
        // sits in each slot, not just the names.
        before = list;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        // Starts at 1 to skip the null placeholder in slot 0.
        for (size_t i = 1; i < list.size(); ++i)
            out.push_back(list[i]->name);
        return out;
    }
    // The list starts as {nullptr}, so item n sits at index n and the count passed to
    // WriteShownOrder is 10.
    std::vector<foodItemPtr> list{nullptr};
    std::vector<foodItemPtr> before;
};

TEST_F(ShownOrder, TheCategoryTakesTheShownOrderOnItsOwnPositions)
{
    // The category holds positions 2, 5 and 9 (C, A, B); the list box shows A, B, C.
    ASSERT_TRUE(FoodListRules::WriteShownOrder(list, 10, {5, 9, 2}));
    // The rows are written in their shown order onto the same positions sorted upward: 5 (A) goes
    // to 2, 9 (B) goes to 5 and 2 (C) goes to 9. The x positions keep their items.
    EXPECT_EQ(names(), (std::vector<std::string>{"x1", "A", "x3", "x4", "B", "x6", "x7", "x8", "C", "x10"}));
    EXPECT_EQ(list[2], before[5]);   // the items themselves move, no copies
    // Again in the order now stored: nothing moves.
    ASSERT_TRUE(FoodListRules::WriteShownOrder(list, 10, {2, 5, 9}));
    EXPECT_EQ(names(), (std::vector<std::string>{"x1", "A", "x3", "x4", "B", "x6", "x7", "x8", "C", "x10"}));
    // An empty shown order is accepted and moves nothing.
    EXPECT_TRUE(FoodListRules::WriteShownOrder(list, 10, {}));
}

TEST_F(ShownOrder, ARowThatNamesNoItemChangesNothing)
{
    // Rows 0 (the placeholder), 11 and -1 fall outside 1..count, and {9, 5, 2} with a count of 8
    // names a position past the count. Each must return false before any item moves, and slot 0
    // must stay null.
    for (const std::vector<int32_t>& shown : {std::vector<int32_t>{5, 0, 2}, {5, 11, 2}, {5, -1, 2}, {9, 5, 2}}) {
        const int32_t count = shown == std::vector<int32_t>{9, 5, 2} ? 8 : 10;
        EXPECT_FALSE(FoodListRules::WriteShownOrder(list, count, shown));
        EXPECT_EQ(list, before);
        EXPECT_EQ(list[0], nullptr);
    }
}
}
