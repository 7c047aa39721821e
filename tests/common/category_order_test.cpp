// Display orders: what counts as complete, and the order rebuilt from a list
// of names that the user has put in a new sequence.
#include <gtest/gtest.h>

#include "common/categories.h"
#include "common/globals.h"

namespace {
using Order = std::vector<int32_t>;
using Names = std::vector<std::string>;

// A complete order holds each id from 0 to count-1 exactly once in its first count entries; later
// entries are not looked at, so {2, 0, 1, 7} with count 3 passes on 2, 0, 1 alone, and an empty
// order passes for count 0 but not for -1.
TEST(CategoryOrder, CompleteOrders)
{
    const struct { const char* what; Order order; int32_t count; bool complete; } cases[] = {
        {"empty", {}, 0, true},
        {"identity", {0, 1, 2}, 3, true},
        {"shuffled, spare entry ignored", {2, 0, 1, 7}, 3, true},
        {"an id twice, one missing", {0, 0, 2}, 3, false},
        {"id beyond the count", {0, 3, 1}, 3, false},
        {"negative id", {0, -1, 1}, 3, false},
        {"shorter than the count", {1, 0}, 3, false},
        {"negative count", {}, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Categories::IsCompleteOrder(c.order, c.count), c.complete);
    }
    // The order that gSetCategories builds must itself pass over the global count.
    Globals::gSetCategories();
    EXPECT_TRUE(Categories::IsCompleteOrder(Globals::gCatOrder, Globals::gCategoryCount));
}

TEST(CategoryOrder, RowsMatchedByNameKeepEveryId)
{
    // Count 4 leaves the fifth, empty name out of the match; "Fruits / Fresh" is a name of its
    // own, not a part of "Fruits".
    const Names names = {"Fruits", "Meat", "Fruits / Fresh", "Soups", ""};   // spare entry last
    // Each row becomes the id of its name: in "as filled", Meat is name 1, Fruits 0, Soups 3 and
    // Fruits / Fresh 2, giving {1, 0, 3, 2}.
    const struct { const char* what; Names rows; Order order; } cases[] = {
        {"as filled", {"Meat", "Fruits", "Soups", "Fruits / Fresh"}, {1, 0, 3, 2}},
        {"two rows exchanged", {"Fruits", "Meat", "Soups", "Fruits / Fresh"}, {0, 1, 3, 2}},
        {"last row to the top", {"Fruits / Fresh", "Meat", "Fruits", "Soups"}, {2, 1, 0, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto order = Categories::OrderFromRows(c.rows, names, 4);
        ASSERT_TRUE(order.has_value());
        EXPECT_EQ(*order, c.order);
    }
}

TEST(CategoryOrder, RepeatedNamesTakeTheLowestFreeId)
{
    // Two categories named alike: each still stands at one position.
    const Names names = {"Dup", "Solo", "Dup"};
    // Each "Dup" row takes the lowest id of that name not yet used, first 0 and then 2, so no id
    // is given twice.
    const auto order = Categories::OrderFromRows({"Dup", "Solo", "Dup"}, names, 3);
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(*order, (Order{0, 1, 2}));
    EXPECT_EQ(*Categories::OrderFromRows({"Solo", "Dup", "Dup"}, names, 3), (Order{1, 0, 2}));
}

TEST(CategoryOrder, RowsThatAreNotTheNamesGiveNoOrder)
{
    const Names names = {"Fruits", "Meat", "Soups"};
    const struct { const char* what; Names rows; } cases[] = {
        {"a name changed since", {"Fruits", "Beef", "Soups"}},
        {"whole names only", {"Fruits / Fresh", "Meat", "Soups"}},
        {"letter case counts", {"fruits", "Meat", "Soups"}},
        {"one name twice", {"Fruits", "Meat", "Meat"}},
        {"a row more", {"Fruits", "Meat", "Soups", "Meat"}},
        {"a row less", {"Fruits", "Meat"}},
    };
    // Rows must match names whole and in letter case, use no name more often than it occurs and
    // number exactly count; any miss gives no order at all rather than a partial one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Categories::OrderFromRows(c.rows, names, 3).has_value());
    }
    EXPECT_EQ(*Categories::OrderFromRows({}, {}, 0), Order{});
    EXPECT_FALSE(Categories::OrderFromRows({"Fruits"}, names, 5).has_value());   // fewer names than the count
}
}
