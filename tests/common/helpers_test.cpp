/*
 * Checks the helpers that turn numbers into the texts the food screens show, and back again:
 * one-decimal rounding of a number string, servings as a whole plus a fraction, the fraction and
 * measure pop-up rows, and the points formula. A Seam recorder captures dialog messages so that
 * servingsToString's error report can be checked. The recorder is reset at the end.
 */
#include <gtest/gtest.h>

#include "common/helpers.h"
#include "platform/core/dialogs.h"
#include "seam_recorder.h"

using namespace Globals;

TEST(fixDecPlaceStr, OneDecimalPlace)
{
    // The rounding works on the text. A carry can drop the decimal, so 19.96 gives 20. A negative
    // value rounds upward, so -1.26 gives -1.1. Empty text, text with no digits after the point,
    // or text with two points comes back unchanged.
    const struct { const char* in; const char* out; } cases[] = {
        {"12", "12"}, {"12.3", "12.3"}, {"12.34", "12.3"}, {"12.349", "12.3"},
        {"12.35", "12.3"},    // a second decimal of 5 is cut
        {"12.36", "12.4"}, {"19.96", "20"}, {"12.96", "13"}, {"0.27", "0.3"},
        {"0.05", "0.0"}, {"12.", "12."}, {"1.2.3", "1.2.3"},
        {"-1.26", "-1.1"},    // rounds toward larger values
        {"1.5e-05", "1.5"}, {"250.25", "250.2"}, {"99.99", "100"}, {"", ""}, {"abc", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixDecPlaceStr(c.in), c.out) << c.in;
}

TEST(servingsToString, WholeAndFraction)
{
    Seam::Recorder& rec = Seam::Record();
    // A fraction that matches no known amount gives a partial text without an error: 1.2 writes
    // only the whole part and its joiner, and 0.2 writes nothing.
    const struct { double v; const char* out; } cases[] = {
        {3, "3"}, {1, "1"}, {0, "0"}, {2.5, "2 & 1/2"}, {0.75, "3/4"}, {1.125, "1 & 1/8"},
        {1.25, "1 & 1/4"}, {2.33, "2 & 1/3"}, {0.33, "1/3"}, {0.5, "1/2"},
        {1.2, "1 & "}, {0.2, ""},
        // Whole number plus a stored fraction, as the servings dialog adds them.
        {1 + 0.66, "1 & 2/3"}, {16 + 0.33, "16 & 1/3"}, {0.66, "2/3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(servingsToString(c.v), c.out) << c.v;
    EXPECT_TRUE(rec.messages.empty());

    // 2.005 returns the partial text and also reports one error message through the recorder.
    EXPECT_EQ(servingsToString(2.005), "2 & ");
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0], "Error in global method \"servingsToString\"");
    // Clears the recorded messages so that later tests start empty.
    Seam::Reset();
}

TEST(MenuIndexes, TextToRow)
{
    // Rows are matched by exact text. Anything else, including a different letter case or a
    // trailing space, falls back to row 0.
    const char* fractions[] = {"0", "1/8", "1/4", "1/3", "1/2", "2/3", "3/4"};
    const char* measures[] = {"cup", "tbs", "tsp", "item", "oz", "g"};
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(getServSizMenuIndex(fractions[row]), row);
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(getMeasureMenuIndex(measures[row]), row);
    for (const char* other : {"", "2/5", "Cup", "item "}) {
        EXPECT_EQ(getServSizMenuIndex(other), 0) << other;
        EXPECT_EQ(getMeasureMenuIndex(other), 0) << other;
    }
}

TEST(FractionMenu, RowsAndValuesRoundTrip)
{
    const double values[] = {0.0, 0.125, 0.25, 0.33, 0.5, 0.66, 0.75};
    for (int row = 0; row < 7; ++row) {
        // Thirds are stored as 0.33 and 0.66, so the round trip compares exact doubles.
        EXPECT_EQ(convertFractMenuToDouble(row), values[row]);
        EXPECT_EQ(convertDoubleToFractMenu(values[row]), row);
        // A whole number of servings added and taken off again finds the same row.
        for (int whole = 1; whole <= 40; ++whole) {
            const double servings = whole + convertFractMenuToDouble(row);
            EXPECT_EQ(convertDoubleToFractMenu(servings - whole), row) << whole << " + " << values[row];
        }
    }
    // Rows outside 0..6 read as no fraction.
    EXPECT_EQ(convertFractMenuToDouble(-1), 0.0);
    EXPECT_EQ(convertFractMenuToDouble(7), 0.0);
}

// A row's text goes back to its row; an amount writes its whole and its
// fraction, each only where it is more than nothing.
TEST(FractionMenu, RowTextsAndAmounts)
{
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(getServSizMenuIndex(fractionText(row)), row);
    // Out-of-range rows give the text of row 0.
    EXPECT_STREQ(fractionText(-1), "0");
    EXPECT_STREQ(fractionText(7), "0");
    const struct {
        int32_t whole;
        const char* fraction;
        const char* text;
    } cases[] = {{1, "0", "1"}, {0, "1/2", "1/2"}, {2, "1/4", "2 1/4"}, {3, "", "3"}, {0, "0", ""}, {-1, "1/3", "1/3"}};
    // amountText writes the whole only when it is above 0, and the fraction only when it is
    // neither "0" nor empty, with one space between them; -1 is dropped just like 0.
    for (const auto& c : cases)
        EXPECT_EQ(amountText(c.whole, c.fraction), c.text) << c.whole << " " << c.fraction;
}

TEST(FractionMenu, ValueWindows)
{
    // Each row accepts only a narrow window next to its value: 0.129 is row 1 but 0.13 is row 0.
    // Values between rows, values from 0.76 up and negative values all give row 0.
    const struct { double v; int row; } cases[] = {
        {-0.01, 0}, {0.009, 0}, {0.01, 0}, {0.12, 1}, {0.129, 1}, {0.13, 0}, {0.24, 2}, {0.259, 2},
        {0.333333, 3}, {0.34, 0}, {0.49, 4}, {0.51, 0}, {0.666666, 5}, {0.67, 0}, {0.74, 6}, {0.76, 0},
        {0.9, 0}, {-0.5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convertDoubleToFractMenu(c.v), c.row) << c.v;
}

TEST(calcMyPoints, FiberIsCapped)
{
    // Points are calories/50 + fat/12 - fiber/5, with fiber capped at 4 % of the calories. Zero or
    // negative calories give 0. At 101 calories the cap is 4.04 g, so 4.5 g of fiber counts as
    // 4.04.
    const struct { double cal, fat, fiber, want; } cases[] = {
        {0, 10, 2, 0}, {-5, 10, 2, 0},
        {100, 0, 10, 100.0 / 50 - 4.0 / 5},          // at 100 calories the cap is 4 g
        {50, 6, 2, 50.0 / 50 + 6.0 / 12 - 2.0 / 5},
        {500, 12, 30, 500.0 / 50 + 1 - 20.0 / 5},    // 4 % of 500 is 20 g
        {500, 12, 10, 500.0 / 50 + 1 - 10.0 / 5},
        {101, 0, 4.5, 101.0 / 50 - 4.04 / 5},
    };
    for (const auto& c : cases) {
        foodItem f;
        f.kiloCalories = c.cal;
        f.fatGrams = c.fat;
        f.fiberGrams = c.fiber;
        f.servings = 3;   // not applied
        EXPECT_DOUBLE_EQ(calcMyPoints(f), c.want) << c.cal << ' ' << c.fiber;
    }
    // A null item throws NilObjectException.
    EXPECT_THROW(calcMyPoints(foodItemPtr()), NilObjectException);
}
