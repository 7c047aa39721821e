// The day totals: the one-decimal texts, the three shares of calories and their
// colours against the recommended ranges, fiber too.
#include "foodlog_fixture.h"
#include "ui_foodlog.h"

namespace {
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kBelow = foodLog::kBelowColor;
constexpr uint32_t kWithin = foodLog::kWithinColor;
constexpr uint32_t kAbove = foodLog::kAboveColor;
}

// The rating reads back the text it shows, so a value that rounds onto a bound
// is within the range and one cut below it is not.
TEST(FoodLogRating, FollowsTheShownText)
{
    const struct {
        double value, low, high;
        const char* text;
        uint32_t color;
    } cases[] = {
        {20, 20, 35, "20", kWithin},           // low bound
        {35, 20, 35, "35", kWithin},           // high bound
        {19.96, 20, 35, "20", kWithin},        // rounds up onto the bound
        {19.95, 20, 35, "19.9", kBelow},       // a 5 is cut
        {35.04, 20, 35, "35.0", kWithin},    // a cut text keeps its first decimal
        {35.06, 20, 35, "35.1", kAbove},
        {24.96, 25, 38, "25", kWithin},        // fiber
        {38.05, 25, 38, "38.0", kWithin},
        {38.06, 25, 38, "38.1", kAbove},
        {0, 25, 38, "0", kBelow},
        {-10, 45, 65, "-10", kBelow},
        {1234.5, 45, 65, "1234.5", kAbove},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const foodLog::Rated r = foodLog::rate(c.value, c.low, c.high);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.color, c.color);
    }
}

TEST_F(FoodLogTest, TotalsAndSharesOfADay)
{
    struct Food {
        const char* meal;
        double kcal, fat, fiber, protein, sugar, carbs;
    };
    struct Shown {
        const char* text;
        uint32_t color;
    };
    const struct {
        const char* name;
        std::vector<Food> foods;
        const char* cals;
        const char* fatG;
        const char* proteinG;
        Shown fat, protein, carbs, fiber;
    } cases[] = {
        {"an empty day", {}, "0", "0", "0", {"0", kBlack}, {"0", kBlack}, {"0", kBlack}, {"0", kBelow}},
        // 180 of 900 kcal from fat, 90 from protein: both on their low bound.
        {"low bounds", {{"morning", 900, 20, 25, 22.5, 0, 0}}, "900", "20", "22.5",
         {"20", kWithin}, {"10", kWithin}, {"70", kAbove}, {"25", kWithin}},
        // 315 of 900 kcal each: both on their high bound; 78.75 g is cut to 78.7.
        {"high bounds", {{"midday", 900, 35, 38, 78.75, 0, 0}}, "900", "35", "78.7",
         {"35", kWithin}, {"35", kWithin}, {"30", kBelow}, {"38", kWithin}},
        // The carbohydrates are what is left: exactly 45 % and 65 %.
        {"carbohydrate low bound", {{"evening", 600, 10, 0, 50, 0, 0}, {"snack", 400, 10, 0, 42.5, 0, 0}}, "1000", "20",
         "92.5", {"18", kBelow}, {"37", kAbove}, {"45", kWithin}, {"0", kBelow}},
        {"carbohydrate high bound", {{"morning", 1000, 20, 24.96, 42.5, 0, 0}}, "1000", "20", "42.5",
         {"18", kBelow}, {"17", kWithin}, {"65", kWithin}, {"25", kWithin}},
        // 19.96 % shows as 20 and is within; 19.95 % shows as 19.9 and is below.
        {"rounds onto the fat bound", {{"morning", 1000, 199.6 / 9, 24.95, 25, 0, 0}}, "1000", "22.2", "25",
         {"20", kWithin}, {"10", kWithin}, {"70.0", kAbove}, {"24.9", kBelow}},
        {"cut below the fat bound", {{"morning", 1000, 199.5 / 9, 38.06, 25, 0, 0}}, "1000", "22.2", "25",
         {"19.9", kBelow}, {"10", kWithin}, {"70.0", kAbove}, {"38.1", kAbove}},
        // More calories from fat and protein than the day holds.
        {"negative carbohydrates", {{"snack", 100, 10, 0, 5, 0, 0}}, "100", "10", "5",
         {"90", kAbove}, {"20", kWithin}, {"-10", kBelow}, {"0", kBelow}},
        // No calories: no shares, while fiber is still rated.
        {"no calories", {{"morning", -50, 1, 30, 2, 0, 0}, {"midday", 50, 0, 0, 0, 0, 0}}, "0", "1", "2",
         {"0", kBlack}, {"0", kBlack}, {"0", kBlack}, {"30", kWithin}},
    };

    foodLog* w = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store().clearFoodLogDay(15, 3);
        for (const Food& f : c.foods)
            log(f.meal, food("food", f.kcal, f.fat, f.fiber, f.protein, 0, f.carbs));
        w->rePopulateDayLists();
        EXPECT_EQ(text(w->ui->totCalST), c.cals);
        EXPECT_EQ(text(w->ui->totFatST), c.fatG);
        EXPECT_EQ(text(w->ui->totProteinST), c.proteinG);
        const std::pair<QLabel*, Shown> rated[] = {
            {w->ui->perFatCalST, c.fat}, {w->ui->perProtCalST, c.protein}, {w->ui->perCarbCalST, c.carbs}, {w->ui->totFiberST, c.fiber}};
        for (const auto& [label, shown] : rated) {
            SCOPED_TRACE(label->objectName().toStdString());
            EXPECT_EQ(text(label), shown.text);
            EXPECT_EQ(color(label), shown.color);
        }
    }
}

TEST_F(FoodLogTest, MealCaloriesAndGramTotals)
{
    log("morning", food("Soup", 250.25, 0.1 + 0.2, 0, 0, 19.96, 0.27));
    log("evening", food("Bread", 80, 1, 2, 3, 4, 12.34));
    log("evening", food("Butter", 0.1 + 0.2, 0, 0, 0, 0.04, 0));
    log("snack", food("Nothing", 0, 0, 0, 0, 0, 0));
    foodLog* w = open();
    EXPECT_EQ(text(w->ui->STMcals), "250.25");   // a meal's calories show every decimal
    EXPECT_EQ(text(w->ui->STMDcals), "");
    EXPECT_EQ(text(w->ui->STEvCals), "80.3");
    EXPECT_EQ(text(w->ui->STSnCals), "");
    EXPECT_EQ(text(w->ui->totCalST), "330.5");   // 330.55 cut
    EXPECT_EQ(text(w->ui->totFatST), "1.3");
    EXPECT_EQ(text(w->ui->totSugarST), "24");    // 24 exactly: 19.96 + 4 + 0.04
    EXPECT_EQ(text(w->ui->totCarbsST), "12.6");  // 12.61 cut
    EXPECT_DOUBLE_EQ(w->totCals, 330.55);
    EXPECT_DOUBLE_EQ(w->totCarbs, 12.61);
}
