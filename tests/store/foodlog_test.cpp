// Day edits and the food-log month file.
#include <cmath>
#include "store_fixture.h"

namespace {

// Each test starts from the StoreTest fixture's store; these helpers only reach into it and into
// the month file objects in Globals.
class FoodLogTest : public StoreTest {
protected:
    // Dereferences theDay[d] of month m (March unless given) without a check, so callers use days
    // 0..31 and months whose log object exists.
    foodLogDay& day(int d, int m = 3) { return *store->foodLog[m]->theDay[d]; }
    FolderItemPtr march() { return Globals::gUserMonthlyLog[3]; }
};

TEST_F(FoodLogTest, AddRemoveAndTheFlag)
{
    auto a = food("A"), b = food("B"), c = food("C"), d = food("D");
    // a goes in twice, so the evening holds five entries in slots 1..5, and slots 1 and 5 are the
    // same pointer.
    for (const auto& item : {a, b, c, d, a})
        store->addFoodLogItem(item, "evening", 5, 3);
    EXPECT_FALSE(store->dataHasChanged);   // an add counts only after the servings dialog
    EXPECT_EQ(day(5).eveningCount, 5);
    EXPECT_EQ(day(5).evening[1], a);
    EXPECT_EQ(day(5).evening[5], a);       // the same object twice

    // Removing slot 5 before slot 2 keeps slot 2 pointing at b: a,b,c,d,a becomes a,b,c,d and then
    // a,c,d.
    store->deleteFoodLogItem(5, "evening", 5, 3);
    store->deleteFoodLogItem(2, "evening", 5, 3);
    EXPECT_TRUE(store->dataHasChanged);
    ASSERT_EQ(day(5).eveningCount, 3);
    // UBound equals the count, so the vector shrinks with each removal; slot 0 is never counted.
    ASSERT_EQ(UBound(day(5).evening), 3);
    EXPECT_EQ(day(5).evening[1], a);
    EXPECT_EQ(day(5).evening[2], c);
    EXPECT_EQ(day(5).evening[3], d);

    // A declined add taken back leaves the flag as it was.
    store->dataHasChanged = false;
    store->addFoodLogItem(b, "snack", 5, 3);
    // With gCancelAdd set, the removal takes back the add without setting dataHasChanged; the
    // count drops to 0 and only slot 0 is left.
    Globals::gCancelAdd = true;
    store->deleteFoodLogItem(1, "snack", 5, 3);
    Globals::gCancelAdd = false;
    EXPECT_FALSE(store->dataHasChanged);
    EXPECT_EQ(day(5).snackCount, 0);
    EXPECT_EQ(day(5).snack.size(), 1u);

    // Calls outside the tables are ignored.
    store->deleteFoodLogItem(9, "evening", 5, 3);
    store->addFoodLogItem(a, "evening", 32, 3);
    store->addFoodLogItem(a, "evening", 5, 13);
    store->clearFoodLogDay(5, -1);
    EXPECT_EQ(day(5).eveningCount, 3);
    EXPECT_FALSE(store->dataHasChanged);

    // Other days and months are untouched.
    EXPECT_EQ(day(4).eveningCount, 0);
    // Day 5 of April, not March.
    EXPECT_EQ(day(5, 4).eveningCount, 0);
}

TEST_F(FoodLogTest, ClearingADayEmptiesThePlaceholderToo)
{
    // Each meal gets one food named after the meal, so all four are non-empty before the clear.
    for (const char* meal : {"morning", "midday", "evening", "snack"})
        store->addFoodLogItem(food(meal), meal, 7, 3);
    store->clearFoodLogDay(7, 3);
    // After a clear, each meal vector is just a null slot 0.
    for (const auto* meal : {&day(7).morning, &day(7).midday, &day(7).evening, &day(7).snack}) {
        ASSERT_EQ(meal->size(), 1u);
        EXPECT_FALSE((*meal)[0]);
    }
    EXPECT_EQ(day(7).morningCount + day(7).middayCount + day(7).eveningCount + day(7).snackCount, 0);
    EXPECT_TRUE(store->dataHasChanged);

    store->dataHasChanged = false;
    store->clearFoodLogDay(8, 3);          // an empty day counts as a change too
    EXPECT_TRUE(store->dataHasChanged);

    auto x = food("x");
    store->addFoodLogItem(x, "midday", 7, 3);
    EXPECT_EQ(day(7).middayCount, 1);
    EXPECT_EQ(day(7).midday[1], x);
    // Adding after a clear appends at slot 1 and leaves slot 0 null.
    EXPECT_FALSE(day(7).midday[0]);

    // A cleared day saves as four zero counts.
    store->clearFoodLogDay(7, 3);
    ASSERT_TRUE(store->saveFoodLogMonth(3));
    // 32 days (0..31) × 8 bytes of four 16-bit counts = 256 bytes, all zero.
    EXPECT_EQ(readBytes(march()), std::string(256, '\0'));
}

TEST_F(FoodLogTest, EmptyMonthAndRecordLayout)
{
    ASSERT_TRUE(store->saveFoodLogMonth(2));
    EXPECT_EQ(readBytes(Globals::gUserMonthlyLog[2]), std::string(256, '\0'));

    auto item = food("Tea", 2);
    item->measureTyp = "item";   // 4 bytes
    item->name = "Tea";          // 3 bytes
    item->servSizPartTxt = "0";  // 1 byte
    item->foodTypIndex = 0x0118;
    store->addFoodLogItem(item, "morning", 1, 3);
    ASSERT_TRUE(store->saveFoodLogMonth(3));
    const std::string file = readBytes(march());
    // 256 bytes of counts plus one record of 79 bytes: 71 fixed bytes plus the 4+3+1 text bytes
    // set above.
    ASSERT_EQ(file.size(), 335u);
    EXPECT_EQ(file.substr(0, 8), std::string(8, '\0'));
    // Day 1's counts start at byte 8; the morning count of 1 is stored high byte first.
    EXPECT_EQ(file.substr(8, 8), bytes({0, 1, 0, 0, 0, 0, 0, 0}));
    // Byte 72 = 16 + 56, so foodTypIndex sits 56 bytes into the record and is written high byte
    // first.
    EXPECT_EQ(file.substr(72, 2), bytes({0x01, 0x18}));
    // 16 + 79 = 95, which is where day 2's counts begin.
    EXPECT_EQ(file.substr(95), std::string(30 * 8, '\0'));   // days 2..31
}

TEST_F(FoodLogTest, RoundTripKeepsEveryFieldAndTheDayObjects)
{
    struct Entry { int day; const char* meal; foodItemPtr item; };
    // The name is 10 bytes, holds non-UTF-8 bytes and an embedded NUL, and comes with an extreme
    // double, to check the bytes come back exactly.
    auto odd = food(std::string("\xff\xfe na\xefve\0", 10), 1e308, 0.5);
    odd->servSizWhole = 32767;
    odd->fatGrams = -0.0;
    // Day 0 and day 31 of February are kept and saved like any other day; the store does not use
    // the calendar's day count.
    const Entry entries[] = {
        {0, "snack", food("day zero", 1, 3)},
        {1, "morning", food("first")},
        {1, "morning", odd},
        {1, "evening", food(std::string(255, 'e'), 0.1 + 0.2, 1.25)},
        {31, "midday", food("past the end of February")},
    };
    for (const auto& e : entries)
        store->addFoodLogItem(e.item, e.meal, e.day, 2);
    ASSERT_TRUE(store->saveFoodLogMonth(2));
    const std::string first = readBytes(Globals::gUserMonthlyLog[2]);
    // A second save of the same data must give identical bytes.
    ASSERT_TRUE(store->saveFoodLogMonth(2));
    EXPECT_EQ(readBytes(Globals::gUserMonthlyLog[2]), first);

    const auto monthObject = store->foodLog[2];
    const auto dayObject = monthObject->theDay[1];
    // This add is not saved, so the read must drop it; the read also clears the flag set next.
    store->addFoodLogItem(food("unsaved"), "snack", 1, 2);
    store->dataHasChanged = true;
    ASSERT_TRUE(store->readFoodLogMonth(2));
    EXPECT_FALSE(store->dataHasChanged);
    // The read refills the existing month and day objects in place rather than replacing them.
    EXPECT_EQ(store->foodLog[2], monthObject);
    EXPECT_EQ(store->foodLog[2]->theDay[1], dayObject);

    const auto& d1 = *dayObject;
    EXPECT_EQ(d1.morningCount, 2);
    EXPECT_EQ(d1.middayCount, 0);
    EXPECT_EQ(d1.eveningCount, 1);
    EXPECT_EQ(d1.snackCount, 0);
    EXPECT_EQ(UBound(d1.morning), 2);
    EXPECT_EQ(UBound(d1.snack), 0);
    // After a read, slot 0 holds an object with servings 1.0, unlike the null slot 0 left by a
    // clear.
    ASSERT_TRUE(d1.snack[0]);
    EXPECT_EQ(d1.snack[0]->servings, 1.0);
    // Read entries are new objects equal field by field to the saved ones.
    EXPECT_NE(d1.morning[2], odd);
    expectSameFood(*d1.morning[1], *entries[1].item, true);
    expectSameFood(*d1.morning[2], *odd, true);
    expectSameFood(*d1.evening[1], *entries[3].item, true);
    expectSameFood(*store->foodLog[2]->theDay[0]->snack[1], *entries[0].item, true);
    expectSameFood(*store->foodLog[2]->theDay[31]->midday[1], *entries[4].item, true);
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(FoodLogTest, ServingsThatAreNotPositiveReadAsOne)
{
    // Each pair is {servings held, servings read back}: zero, negative, NaN and -0.0 read as 1,
    // while any positive value, however small, is kept.
    const double cases[][2] = {
        {0.0, 1.0}, {-1.5, 1.0}, {std::nan(""), 1.0}, {-0.0, 1.0}, {0.5, 0.5}, {1e-300, 1e-300}, {3.0, 3.0}};
    for (const auto& c : cases)
        store->addFoodLogItem(food("x", 10, c[0]), "midday", 9, 3);
    ASSERT_TRUE(store->saveFoodLogMonth(3));   // written as held
    ASSERT_TRUE(store->readFoodLogMonth(3));
    int i = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        // Comparing bit patterns tells -0.0 from 0.0 and checks NaN, which == cannot do.
        EXPECT_EQ(bits(day(9).midday[i++]->servings), bits(c[1]));
    }
}

TEST_F(FoodLogTest, MissingFileOrNoFileObject)
{
    auto kept = food("kept");
    store->addFoodLogItem(kept, "morning", 2, 3);
    store->dataHasChanged = true;
    // A missing file is not an error and gives no message; the month in memory and the flag stay
    // as they were.
    EXPECT_TRUE(store->readFoodLogMonth(3));   // no file yet: nothing changes
    EXPECT_EQ(day(2).morning[1], kept);
    EXPECT_TRUE(store->dataHasChanged);
    EXPECT_FALSE(march()->Exists());

    Globals::gUserMonthlyLog[3].reset();
    EXPECT_FALSE(store->readFoodLogMonth(3));
    EXPECT_FALSE(store->saveFoodLogMonth(3));
    EXPECT_FALSE(store->saveFoodLogMonth(0));
    EXPECT_FALSE(store->readFoodLogMonth(13));
    // The message for each call depends only on whether it is a read or a save, whether the object
    // was reset or the month is out of range.
    EXPECT_EQ(rec->messages, (std::vector<std::string>{"no file found", "no file object found",
                                                        "no file object found", "no file found"}));
    EXPECT_EQ(day(2).morning[1], kept);
    EXPECT_TRUE(store->dataHasChanged);
}

TEST_F(FoodLogTest, BadMonthFilesLeaveTheMonthAlone)
{
    // 56 zero bytes, then the bytes whose text is the single name "A", filling 71 + 1 bytes.
    const std::string record = std::string(56, '\0') + bytes({0, 1, 0, 1}) + "A" + bytes({0, 0, 0}) +
                               std::string(8, '\0');
    ASSERT_EQ(record.size(), 71 + 1u);
    const std::string oneDay = bytes({0, 1, 0, 0, 0, 0, 0, 0}) + record;
    const std::string emptyDays = std::string(31 * 8, '\0');
    const struct { const char* what; std::string data; } cases[] = {
        {"empty", ""},
        {"counts cut short", std::string(255, '\0')},
        {"negative count", bytes({0xFF, 0xFE, 0, 0, 0, 0, 0, 0}) + emptyDays},
        {"count beyond the data", bytes({0x7F, 0xFF, 0, 0, 0, 0, 0, 0}) + emptyDays},
        {"record cut short", oneDay.substr(0, 8 + 70) + emptyDays},
        {"last day missing", oneDay + std::string(30 * 8, '\0')},
        {"text runs past the end", oneDay.substr(0, 8 + 59) + bytes({250})},
    };
    auto kept = food("kept");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // init resets the store for each case, so every case starts from the same in-memory day.
        store->init();
        QFile::remove(path(march()));   // the add finds no file to read first
        store->addFoodLogItem(kept, "snack", 31, 3);
        store->dataHasChanged = true;
        writeBytes(march(), c.data);
        // Each bad file fails the read with one message naming the file, and nothing partly read
        // replaces the month in memory.
        EXPECT_FALSE(store->readFoodLogMonth(3));
        expectOneMessageNaming(march());
        EXPECT_EQ(day(31).snackCount, 1);
        EXPECT_EQ(day(31).snack[1], kept);
        EXPECT_EQ(day(0).morningCount, 0);
        EXPECT_TRUE(store->dataHasChanged);
    }
    // A complete month followed by more bytes is read; the rest is ignored.
    writeBytes(march(), oneDay + emptyDays + "trailing");
    EXPECT_TRUE(store->readFoodLogMonth(3));
    EXPECT_EQ(day(0).morning[1]->name, "A");
    EXPECT_EQ(day(31).snackCount, 0);
}

TEST_F(FoodLogTest, FailedSaveKeepsTheOldFileAndTheFlag)
{
    store->addFoodLogItem(food("A"), "morning", 1, 3);
    ASSERT_TRUE(store->saveFoodLogMonth(3));
    const std::string old = readBytes(march());

    // A 255-character name round-trips in the test above; 256 characters make the whole save fail.
    store->addFoodLogItem(food(std::string(256, 'L')), "morning", 1, 3);
    store->dataHasChanged = true;
    EXPECT_FALSE(store->saveFoodLogMonth(3));
    expectOneMessageNaming(march());
    EXPECT_TRUE(store->dataHasChanged);
    EXPECT_EQ(readBytes(march()), old);

    // More foods in a meal than a 16-bit count holds.
    store->init();
    auto item = food("x");
    // 32768 entries is one past the largest signed 16-bit count, 32767.
    for (int i = 0; i < 32768; ++i)
        store->addFoodLogItem(item, "snack", 1, 3);
    store->dataHasChanged = true;
    EXPECT_FALSE(store->saveFoodLogMonth(3));
    expectOneMessageNaming(march());
    EXPECT_TRUE(store->dataHasChanged);
    EXPECT_EQ(readBytes(march()), old);

    // The file's name taken by a folder: nothing can be committed there.
    store->init();
    auto april = Globals::gUserMonthlyLog[4];
    // A folder now stands at April's file path, so no save can replace it.
    blockSaves(april);
    store->dataHasChanged = true;
    EXPECT_FALSE(store->saveFoodLogMonth(4));
    expectOneMessageNaming(april);
    EXPECT_TRUE(store->dataHasChanged);
    EXPECT_TRUE(april->Directory());
}

}
