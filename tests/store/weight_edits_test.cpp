// One day's weight and a whole month's weights, saved at once or not at all.
#include "store/weightedits.h"
#include "store_fixture.h"

namespace {

// Fixture for the weight edits: the store and the message recorder `rec` come from the store test
// base, and the helper below reaches straight into one month's weights in memory.
class WeightEditTest : public StoreTest {
protected:
    // Gives month m's 32-entry day array, index 0 included, so a test can set or check weights
    // without going through the edits.
    std::vector<int32_t>& weights(int m) { return store->WtLog[m]->theDay; }
};

TEST(WeightText, DigitsOnlyUpToThree)
{
    // Blank text counts as 0. Leading zeros are taken only while there are at most three digits,
    // so "0160" is refused. Signs, points, exponents and inner spaces are refused.
    const struct { const char* text; std::optional<int32_t> weight; } cases[] = {
        {"", 0}, {"   ", 0}, {"0", 0}, {"7", 7}, {"160", 160}, {" 999 ", 999}, {"007", 7},
        {"1000", std::nullopt}, {"0160", std::nullopt}, {"-5", std::nullopt}, {"16.5", std::nullopt},
        {"1e2", std::nullopt}, {"16 0", std::nullopt}, {"abc", std::nullopt}, {"+12", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeightEdits::weightOfText(c.text), c.weight) << '"' << c.text << '"';
}

TEST_F(WeightEditTest, SavedDayReachesMemoryAndFile)
{
    ASSERT_TRUE(WeightEdits::saveDayWeight(*store, 3, 15, 161));
    EXPECT_EQ(weights(3)[15], 161);
    // The month file holds 32 two-byte weights, high byte first, with day d at offset 2d. Day 15
    // uses bytes 30 and 31, and 161 fits in the low byte, so byte 30 stays 0.
    std::string expected(64, '\0');
    expected[30] = 0x00;
    expected[31] = static_cast<char>(161);
    EXPECT_EQ(readBytes(Globals::gUserMonthlyWtLog[3]), expected);

    // 0 removes the weight; the file stays, all zeros.
    ASSERT_TRUE(WeightEdits::saveDayWeight(*store, 3, 15, 0));
    EXPECT_EQ(readBytes(Globals::gUserMonthlyWtLog[3]), std::string(64, '\0'));
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(WeightEditTest, OutOfRangeNeverReachesMemory)
{
    weights(3)[15] = 150;
    // Weights above 999 or below 0, months outside 1 to 12 and days outside 1 to 31 are each
    // refused before memory or file changes.
    const struct { int32_t month, day, weight; } cases[] = {
        {3, 15, 1000}, {3, 15, -1}, {3, 15, 40000}, {0, 15, 120}, {13, 15, 120}, {3, 0, 120}, {3, 32, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.month << "/" << c.day << " " << c.weight);
        EXPECT_FALSE(WeightEdits::saveDayWeight(*store, c.month, c.day, c.weight));
    }
    EXPECT_EQ(weights(3)[15], 150);
    // Day 0 is untouched, and no file was made for the month.
    EXPECT_EQ(weights(3)[0], 0);
    EXPECT_FALSE(Globals::gUserMonthlyWtLog[3]->Exists());
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(WeightEditTest, FailedSavePutsTheOldWeightsBack)
{
    weights(5)[2] = 150;
    ASSERT_TRUE(store->saveWtLogMonth(5));
    // Memory now differs from the saved file, so a failed save must restore memory as it was, not
    // reload the file's contents.
    weights(5)[9] = 140;   // in memory only
    const auto before = weights(5);

    blockSaves(Globals::gUserMonthlyWtLog[5]);
    EXPECT_FALSE(WeightEdits::saveDayWeight(*store, 5, 2, 155));
    expectOneMessageNaming(Globals::gUserMonthlyWtLog[5]);
    EXPECT_EQ(weights(5), before);
    // Starting another action lets the clear's failure bring exactly one message of its own.
    PersonsAction::Begin();   // another action of the person
    EXPECT_FALSE(WeightEdits::clearMonth(*store, 5));
    expectOneMessageNaming(Globals::gUserMonthlyWtLog[5]);
    EXPECT_EQ(weights(5), before);

    // Without a file object at all.
    Globals::gUserMonthlyWtLog[5].reset();
    EXPECT_FALSE(WeightEdits::clearMonth(*store, 5));
    EXPECT_EQ(rec->messages, std::vector<std::string>{"no file object found"});
    EXPECT_EQ(weights(5), before);
}

TEST_F(WeightEditTest, ClearEmptiesDaysOneToThirtyOneOnly)
{
    // Day 0 is filled too, to show the clear keeps it: its 100 lands in bytes 0 and 1 as 0x00
    // 0x64.
    for (int d = 0; d <= 31; ++d)
        weights(2)[d] = 100 + d;
    weights(3)[1] = 170;
    // A successful clear saves the month, which resets the changed flag.
    store->dataHasChanged = true;
    ASSERT_TRUE(WeightEdits::clearMonth(*store, 2));
    std::vector<int32_t> expected(32, 0);
    expected[0] = 100;
    EXPECT_EQ(weights(2), expected);
    EXPECT_EQ(readBytes(Globals::gUserMonthlyWtLog[2]), std::string("\x00\x64", 2) + std::string(62, '\0'));
    EXPECT_EQ(weights(3)[1], 170);
    EXPECT_FALSE(Globals::gUserMonthlyWtLog[3]->Exists());
    EXPECT_FALSE(store->dataHasChanged);

    // A month without weights still gets its file of zeros.
    ASSERT_TRUE(WeightEdits::clearMonth(*store, 7));
    EXPECT_EQ(readBytes(Globals::gUserMonthlyWtLog[7]), std::string(64, '\0'));
    // Month 13 is refused.
    EXPECT_FALSE(WeightEdits::clearMonth(*store, 13));
}

}
