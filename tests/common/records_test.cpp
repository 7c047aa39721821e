/*
 * Checks the food and log records: foodItem's init and copyItem, the shape that new days and
 * months start with, Redim's resizing, and how foodLogDay maps its four meals to keys, numbers and
 * Meal views. sample builds an item with every field set away from its default. expectSameFields
 * compares each listed field of two items by value.
 */
#include <gtest/gtest.h>

#include <utility>
#include "common/records.h"
#include "food_builder.h"
#include "platform/core/dialogs.h"

namespace {
foodItemPtr sample()
{
    // Every field gets a non-default value, so a field that copyItem failed to copy would show up
    // in expectSameFields.
    return TestSupport::Food("Oatmeal").kcal(250.25).fat(3.5).fiber(2).protein(11.1).sugar(0.5).carbs(40)
        .measure("cup").size(1, 0.33, "1/3").servings(2.5).category(18);
}

void expectSameFields(const foodItem& a, const foodItem& b)
{
    EXPECT_EQ(a.kiloCalories, b.kiloCalories);
    EXPECT_EQ(a.fatGrams, b.fatGrams);
    EXPECT_EQ(a.fiberGrams, b.fiberGrams);
    EXPECT_EQ(a.protienGrams, b.protienGrams);
    EXPECT_EQ(a.sugarGrams, b.sugarGrams);
    EXPECT_EQ(a.carbGrams, b.carbGrams);
    EXPECT_EQ(a.measureTyp, b.measureTyp);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.servSizWhole, b.servSizWhole);
    EXPECT_EQ(a.servSizPart, b.servSizPart);
    EXPECT_EQ(a.servSizPartTxt, b.servSizPartTxt);
    EXPECT_EQ(a.servings, b.servings);
    EXPECT_EQ(a.foodTypIndex, b.foodTypIndex);
}
}

TEST(foodItem, InitSetsOnlyServings)
{
    // A default foodItem starts with 0 servings. init sets servings to 1.0 and must leave every
    // other field at its default.
    foodItem blank;
    EXPECT_EQ(blank.servings, 0);
    blank.init();
    foodItem expected;
    expected.servings = 1.0;
    expectSameFields(blank, expected);
}

TEST(foodItem, CopyItemCarriesEveryFieldAndIsSeparate)
{
    auto source = sample();
    auto receiver = std::make_shared<foodItem>();
    receiver->name = "receiver";
    receiver->servings = 9;

    // copyItem copies its argument, not the item it is called on, into a new item; the receiver's
    // own fields stay as they were.
    auto copy = receiver->copyItem(source);
    ASSERT_NE(copy, source);
    expectSameFields(*copy, *source);
    EXPECT_EQ(receiver->name, "receiver");
    EXPECT_EQ(receiver->servings, 9);

    // Changing the copy must not reach the source.
    copy->name = "changed";
    copy->kiloCalories = 1;
    EXPECT_EQ(source->name, "Oatmeal");
    EXPECT_EQ(source->kiloCalories, 250.25);

    // Servings of 0 are copied as they are, not replaced by init's 1.0.
    source->servings = 0;
    EXPECT_EQ(foodItem().copyItem(source)->servings, 0);
    // A null source throws NilObjectException.
    EXPECT_THROW(foodItem().copyItem(nullptr), NilObjectException);
}

TEST(Records, NewDaysAndMonthsHaveTheirShape)
{
    foodLogDay day;
    // Each meal starts with one null slot at index 0 and a count of 0.
    for (auto* meal : {&day.morning, &day.midday, &day.evening, &day.snack}) {
        ASSERT_EQ(meal->size(), 1u);
        EXPECT_EQ((*meal)[0], nullptr);
    }
    EXPECT_EQ(day.morningCount + day.middayCount + day.eveningCount + day.snackCount, 0);

    foodLogMnth month;
    // An upper bound of 31 gives 32 slots, so days 1 to 31 can be used directly as indexes.
    ASSERT_EQ(UBound(month.theDay), 31);
    for (const auto& d : month.theDay)
        EXPECT_EQ(d, nullptr);

    WtLogMnth weights;
    ASSERT_EQ(UBound(weights.theDay), 31);
    for (int32_t w : weights.theDay)
        EXPECT_EQ(w, 0);
}

TEST(Records, RedimKeepsEntriesUpToTheNewBound)
{
    // Redim takes the new upper bound, not a size. A bound of 1 keeps two entries, a bound of 3
    // pads with empty strings, and a bound of -1 empties the vector.
    std::vector<std::string> names(3);
    names[1] = "a";
    names[2] = "b";
    Redim(names, 1);
    EXPECT_EQ(names, (std::vector<std::string>{"", "a"}));
    Redim(names, 3);
    EXPECT_EQ(names, (std::vector<std::string>{"", "a", "", ""}));
    Redim(names, -1);
    EXPECT_EQ(UBound(names), -1);

    // Growing a vector of pointers keeps the existing item and fills the new slots with null.
    std::vector<foodItemPtr> meal(1);
    meal[0] = sample();
    Redim(meal, 2);
    EXPECT_TRUE(meal[0]);
    EXPECT_EQ(meal[2], nullptr);
}

TEST(Records, MealKeysNameTheDaysFourMeals)
{
    foodLogDay day;
    struct Case { const char* key; std::vector<foodItemPtr>* entries; int32_t* count; };
    const Case cases[] = {
        {"morning", &day.morning, &day.morningCount},
        {"midday", &day.midday, &day.middayCount},
        {"evening", &day.evening, &day.eveningCount},
        {"snack", &day.snack, &day.snackCount},
    };
    // For each meal number below kMeals, the number, the key, and the entries and count that
    // meal() exposes must all match the day's matching fields.
    for (int m = 0; m < foodLogDay::kMeals; ++m) {
        const Case& c = cases[m];
        SCOPED_TRACE(c.key);
        EXPECT_EQ(foodLogDay::mealNumber(c.key), m);
        EXPECT_STREQ(foodLogDay::mealKey(m), c.key);
        // The address comparisons show that the Meal view refers to the day's own fields and not
        // to copies of them.
        EXPECT_EQ(&day.meal(m).entries, c.entries);
        EXPECT_EQ(&day.meal(m).count, c.count);
        ASSERT_TRUE(day.meal(c.key));
        EXPECT_EQ(&day.meal(c.key)->count, c.count);
        // The const overload of meal(key) reaches the same entries.
        EXPECT_EQ(&std::as_const(day).meal(c.key)->entries, c.entries);
    }
    // Keys are exact: no other spelling reaches a meal.
    for (const char* other : {"", "Morning", "lunch", "snack ", "MIDDAY"}) {
        // Unknown keys give -1 from mealNumber and an empty result from meal(key).
        EXPECT_EQ(foodLogDay::mealNumber(other), -1) << other;
        EXPECT_FALSE(day.meal(std::string(other)));
    }
}

TEST(Records, MealEntriesReadOnlyWithinCountAndList)
{
    foodLogDay day;
    // Meal is a view, so setting count through evening changes day.eveningCount.
    Meal evening = day.meal(2);
    evening.entries.push_back(sample());
    evening.entries.push_back(sample());
    evening.count = 2;
    EXPECT_EQ(day.eveningCount, 2);
    // readable is the smaller of count and the number of entries held after the placeholder. Count
    // 2 with two entries gives 2, count 1 gives 1, and count 5 with two entries gives 2.
    EXPECT_EQ(evening.readable(), 2);
    EXPECT_EQ(evening.at(0), nullptr);   // the placeholder is never an entry
    // at(i) returns entry i only for 1 <= i <= readable; otherwise it returns null.
    EXPECT_EQ(evening.at(2), day.evening[2]);
    EXPECT_EQ(evening.at(3), nullptr);

    evening.count = 1;   // fewer counted than held
    EXPECT_EQ(evening.readable(), 1);
    EXPECT_EQ(evening.at(2), nullptr);

    evening.count = 5;   // more counted than held
    EXPECT_EQ(evening.readable(), 2);
    EXPECT_EQ(evening.at(3), nullptr);

    // A negative count makes every index unreadable.
    evening.count = -1;
    EXPECT_EQ(evening.at(1), nullptr);
}
