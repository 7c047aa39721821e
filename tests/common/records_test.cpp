#include <gtest/gtest.h>

#include "common/records.h"
#include "platform/core/dialogs.h"

namespace {
foodItemPtr sample()
{
    auto f = std::make_shared<foodItem>();
    f->kiloCalories = 250.25;
    f->fatGrams = 3.5;
    f->fiberGrams = 2;
    f->protienGrams = 11.1;
    f->sugarGrams = 0.5;
    f->carbGrams = 40;
    f->measureTyp = "cup";
    f->name = "Oatmeal";
    f->servSizWhole = 1;
    f->servSizPart = 0.33;
    f->servSizPartTxt = "1/3";
    f->servings = 2.5;
    f->foodTypIndex = 18;
    return f;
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

    auto copy = receiver->copyItem(source);
    ASSERT_NE(copy, source);
    expectSameFields(*copy, *source);
    EXPECT_EQ(receiver->name, "receiver");
    EXPECT_EQ(receiver->servings, 9);

    copy->name = "changed";
    copy->kiloCalories = 1;
    EXPECT_EQ(source->name, "Oatmeal");
    EXPECT_EQ(source->kiloCalories, 250.25);

    // Servings of 0 are copied as they are, not replaced by init's 1.0.
    source->servings = 0;
    EXPECT_EQ(foodItem().copyItem(source)->servings, 0);
    EXPECT_THROW(foodItem().copyItem(nullptr), NilObjectException);
}

TEST(Records, NewDaysAndMonthsHaveTheirShape)
{
    foodLogDay day;
    for (auto* meal : {&day.morning, &day.midday, &day.evening, &day.snack}) {
        ASSERT_EQ(meal->size(), 1u);
        EXPECT_EQ((*meal)[0], nullptr);
    }
    EXPECT_EQ(day.morningCount + day.middayCount + day.eveningCount + day.snackCount, 0);

    foodLogMnth month;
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
    std::vector<std::string> names(3);
    names[1] = "a";
    names[2] = "b";
    Redim(names, 1);
    EXPECT_EQ(names, (std::vector<std::string>{"", "a"}));
    Redim(names, 3);
    EXPECT_EQ(names, (std::vector<std::string>{"", "a", "", ""}));
    Redim(names, -1);
    EXPECT_EQ(UBound(names), -1);

    std::vector<foodItemPtr> meal(1);
    meal[0] = sample();
    Redim(meal, 2);
    EXPECT_TRUE(meal[0]);
    EXPECT_EQ(meal[2], nullptr);
}
