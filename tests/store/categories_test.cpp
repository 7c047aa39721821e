// The category file and the category variables.
#include "common/categories.h"
#include "store_fixture.h"

namespace {

// Each test sets the category globals directly, then checks what saveCategories, readCategories
// and loadCategories make of them and of the file.
class CategoryTest : public StoreTest {
protected:
    // The count is taken before one extra slot is added to each vector (an empty name, order id
    // 0); {"A", "B"} gives a count of 2 with a gCategory of {"A", "B", ""}.
    void setCategories(std::vector<std::string> names, std::vector<int32_t> order)
    {
        Globals::gCategoryCount = static_cast<int32_t>(names.size());
        names.emplace_back();
        order.push_back(0);
        Globals::gCategory = names;
        Globals::gCatOrder = order;
    }
};

// With no file, the read takes the 25 built-in categories and saves them. The file opens with the
// count as two bytes (0x00 0x19 is 25), then each name as a length byte and its bytes (0x0E is 14,
// the length of "Fruits / Fresh"). It ends with the display order as two-byte ids, 17 last, 498
// bytes in all. The save that worked clears dataHasChanged.
TEST_F(CategoryTest, MissingFileGivesTheBuiltInCategoriesSaved)
{
    store->dataHasChanged = true;
    ASSERT_TRUE(store->readCategories());
    EXPECT_EQ(Globals::gCategoryCount, 25);
    EXPECT_EQ(Globals::gCategory[Globals::gCatOrder[0]], "Baked Sweets");
    const std::string file = readBytes(Globals::gUserCategoriesF);
    EXPECT_EQ(file.size(), 498u);
    EXPECT_EQ(file.substr(0, 17), bytes({0, 0x19, 0x0E}) + "Fruits / Fresh");
    EXPECT_EQ(file.substr(496), bytes({0, 17}));   // "Recipes" shown last
    EXPECT_FALSE(store->dataHasChanged);
    EXPECT_TRUE(rec->messages.empty());
}

// The read that never writes: a missing file gives the built-in categories,
// and there is still no file.
TEST_F(CategoryTest, LoadingMakesNoFile)
{
    // A single "other" category in memory makes it visible that the load replaced it.
    setCategories({"other"}, {0});
    ASSERT_TRUE(store->loadCategories());
    EXPECT_EQ(store->categoriesRead(), FileRead::Missing);
    EXPECT_EQ(Globals::gCategoryCount, 25);
    EXPECT_EQ(Globals::gCategory[Globals::gCatOrder[0]], "Baked Sweets");
    EXPECT_FALSE(Globals::gUserCategoriesF->Exists());
    EXPECT_TRUE(rec->messages.empty());
    // A file there is read as readCategories reads it.
    setCategories({"Caf\xe9", "Drinks"}, {1, 0});
    ASSERT_TRUE(store->saveCategories());
    setCategories({"other"}, {0});
    ASSERT_TRUE(store->loadCategories());
    EXPECT_EQ(Globals::gCategory[Globals::gCatOrder[0]], "Drinks");
    // A count of 1 with no name after it: the load fails, reports Kept, and memory still holds
    // what the last good load gave.
    writeBytes(Globals::gUserCategoriesF, bytes({0, 1}));
    EXPECT_FALSE(store->loadCategories());
    EXPECT_EQ(store->categoriesRead(), FileRead::Kept);
    expectOneMessageNaming(Globals::gUserCategoriesF);
    EXPECT_EQ(Globals::gCategory[Globals::gCatOrder[0]], "Drinks");
}

TEST_F(CategoryTest, RoundTripKeepsNamesBytesAndOrder)
{
    // These are the edge names: a byte above 127, an empty name, and 255 bytes, the most one
    // length byte can give.
    setCategories({"Caf\xe9", "", std::string(255, 'n'), "Drinks"}, {3, 0, 2, 1});
    ASSERT_TRUE(store->saveCategories());
    setCategories({"other"}, {0});
    ASSERT_TRUE(store->readCategories());
    EXPECT_EQ(Globals::gCategoryCount, 4);
    EXPECT_EQ(UBound(Globals::gCategory), 4);
    EXPECT_EQ(UBound(Globals::gCatOrder), 4);
    EXPECT_EQ(Globals::gCategory[0], "Caf\xe9");
    EXPECT_EQ(Globals::gCategory[1], "");
    EXPECT_EQ(Globals::gCategory[2], std::string(255, 'n'));
    EXPECT_EQ((std::vector<int32_t>(Globals::gCatOrder.begin(), Globals::gCatOrder.begin() + 4)),
              (std::vector<int32_t>{3, 0, 2, 1}));

    // No categories at all saves only the two-byte count 0, and reading that back leaves the count
    // at 0.
    setCategories({}, {});
    ASSERT_TRUE(store->saveCategories());
    EXPECT_EQ(readBytes(Globals::gUserCategoriesF), bytes({0, 0}));
    setCategories({"x"}, {0});
    ASSERT_TRUE(store->readCategories());
    EXPECT_EQ(Globals::gCategoryCount, 0);
    EXPECT_EQ(UBound(Globals::gCategory), 0);
    EXPECT_EQ(UBound(Globals::gCatOrder), 0);
}

TEST_F(CategoryTest, BadFilesLeaveTheCategoriesAlone)
{
    // Two one-byte names, "A" and "B". Each case below breaks one part of an otherwise valid
    // two-name file.
    const std::string names = bytes({1}) + "A" + bytes({1}) + "B";
    const struct { const char* what; std::string data; } cases[] = {
        {"empty", ""},
        {"negative count", bytes({0x80, 0})},
        {"count beyond the data", bytes({0x7F, 0xFF}) + names + bytes({0, 0, 0, 1})},
        {"order cut short", bytes({0, 2}) + names + bytes({0, 1, 0})},
        {"name runs past the end", bytes({0, 2}) + bytes({1}) + "A" + bytes({40}) + "B" + bytes({0, 0, 0, 1})},
        {"id repeated", bytes({0, 2}) + names + bytes({0, 1, 0, 1})},
        {"id beyond the count", bytes({0, 2}) + names + bytes({0, 2, 0, 0})},
        {"negative id", bytes({0, 2}) + names + bytes({0xFF, 0xFF, 0, 0})},
    };
    // The built-ins are the baseline. After every bad file the count, names and order must equal
    // them, and the file itself must be left byte for byte.
    Globals::gSetCategories();
    const auto category = Globals::gCategory;
    const auto order = Globals::gCatOrder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(Globals::gUserCategoriesF, c.data);
        EXPECT_FALSE(store->readCategories());
        expectOneMessageNaming(Globals::gUserCategoriesF);
        EXPECT_EQ(Globals::gCategoryCount, 25);
        EXPECT_EQ(Globals::gCategory, category);
        EXPECT_EQ(Globals::gCatOrder, order);
        EXPECT_EQ(readBytes(Globals::gUserCategoriesF), c.data);
    }
}

TEST_F(CategoryTest, SaveClearsTheFlagOnlyWhenItWorked)
{
    Globals::gSetCategories();
    ASSERT_TRUE(store->saveCategories());
    const std::string old = readBytes(Globals::gUserCategoriesF);
    store->dataHasChanged = true;

    // A 300-byte name cannot fit a one-byte length, so the save fails before it writes. The old
    // file stays and dataHasChanged stays set.
    Globals::gCategory[3] = std::string(300, 'z');
    EXPECT_FALSE(store->saveCategories());
    expectOneMessageNaming(Globals::gUserCategoriesF);
    EXPECT_TRUE(store->dataHasChanged);
    EXPECT_EQ(readBytes(Globals::gUserCategoriesF), old);

    // A file that cannot be read from its folder, a file: the folder at fault is named.
    Globals::gSetCategories();
    // The new path is under the categories file itself, so its folder is a file, and the message
    // names that file.
    const FolderItemPtr inTheWay = Globals::gUserCategoriesF;
    Globals::gUserCategoriesF = Globals::gUserCategoriesF->Child("x");
    EXPECT_FALSE(store->saveCategories());
    expectOneMessageNaming(inTheWay);
    EXPECT_TRUE(store->dataHasChanged);

    // With no file item at all, both calls fail with the same short message.
    Globals::gUserCategoriesF.reset();
    EXPECT_FALSE(store->saveCategories());
    EXPECT_FALSE(store->readCategories());
    EXPECT_EQ(rec->messages, (std::vector<std::string>{"no file found", "no file found"}));
    EXPECT_TRUE(store->dataHasChanged);
}

TEST_F(CategoryTest, AnOrderThatIsNotCompleteIsNeverSaved)
{
    setCategories({"A", "B", "C"}, {2, 0, 1});
    ASSERT_TRUE(store->saveCategories());
    const std::string old = readBytes(Globals::gUserCategoriesF);
    // Each order below is checked against the count of 3 before anything is written. An order that
    // repeats an id, leaves one out or goes out of range is refused.
    const struct { const char* what; std::vector<int32_t> order; } cases[] = {
        {"an id twice", {2, 2, 1}},
        {"id beyond the count", {2, 0, 3}},
        {"negative id", {2, -1, 1}},
        {"order shorter than the count", {2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Globals::gCatOrder = c.order;
        store->dataHasChanged = true;
        EXPECT_FALSE(store->saveCategories());
        expectOneMessageNaming(Globals::gUserCategoriesF);
        EXPECT_TRUE(store->dataHasChanged);
        EXPECT_EQ(readBytes(Globals::gUserCategoriesF), old);
    }
    // What is on disk still reads.
    EXPECT_TRUE(store->readCategories());
    // Id 2 first shows the last good save, {2, 0, 1}, is what is on disk.
    EXPECT_EQ(Globals::gCatOrder[0], 2);
}

TEST_F(CategoryTest, LoadedTellsWhetherTheUsersOwnCategoriesAreInMemory)
{
    // The first read finds no file, so it saves the built-ins and still counts as Read.
    EXPECT_TRUE(store->readCategories());   // no file yet: the built-ins, saved
    EXPECT_EQ(store->categoriesRead(), FileRead::Read);
    EXPECT_TRUE(store->readCategories());   // the file just saved
    EXPECT_EQ(store->categoriesRead(), FileRead::Read);
    // A count of 2 with no names after it makes the read fail, so the state becomes Kept.
    writeBytes(Globals::gUserCategoriesF, bytes({0, 2}));
    EXPECT_FALSE(store->readCategories());
    rec->messages.clear();
    EXPECT_EQ(store->categoriesRead(), FileRead::Kept);
}

}
