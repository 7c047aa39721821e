// The food lists in memory and in their files, and the fall-back to the defaults.
#include "store_fixture.h"
#include "store/foodrecord.h"
#include "store/storefile.h"

namespace {

// Fixture for the food-list tests, on top of StoreTest: it adds a helper that fills a list the way
// the program does, one add at a time.
class FoodListTest : public StoreTest {
protected:
    // Adds each item to the list named by `key` through addFoodItem, in the order given, so they
    // take the positions after the entries already there. Nothing is saved: a test that wants the
    // file calls saveDB itself.
    void fill(const std::string& key, std::initializer_list<foodItemPtr> items)
    {
        for (const auto& item : items)
            store->addFoodItem(item, key);
    }
};

// A reset store keeps a placeholder at index 0 of every list and meal, and counts of zero. Every
// month and day index has its own day object with zero weight, and no change is flagged.
TEST_F(FoodListTest, ResetStoreIsEmptyEverywhere)
{
    EXPECT_EQ(store->baseCount, 0);
    EXPECT_EQ(store->favoriteCount, 0);
    for (const auto* list : {&store->userBase, &store->userFavorites}) {
        ASSERT_EQ(list->size(), 1u);
        ASSERT_TRUE((*list)[0]);
        EXPECT_EQ((*list)[0]->servings, 1.0);
    }
    // Both loops start at 0, so month index 0 and day index 0 exist too: the arrays hold 13 months
    // of 32 days, and real entries start at index 1.
    for (int m = 0; m <= 12; ++m) {
        for (int d = 0; d <= 31; ++d) {
            const auto& day = store->foodLog[m]->theDay[d];
            ASSERT_TRUE(day);
            for (const auto* meal : {&day->morning, &day->midday, &day->evening, &day->snack}) {
                ASSERT_EQ(meal->size(), 1u);
                ASSERT_TRUE((*meal)[0]);
                EXPECT_EQ((*meal)[0]->servings, 1.0);
            }
            EXPECT_EQ(day->morningCount + day->middayCount + day->eveningCount + day->snackCount, 0);
            EXPECT_EQ(store->WtLog[m]->theDay[d], 0);
        }
    }
    // Every day is its own object.
    EXPECT_NE(store->foodLog[1]->theDay[1], store->foodLog[1]->theDay[2]);
    // A reset store has nothing to save.
    EXPECT_FALSE(store->dataHasChanged);
}

TEST_F(FoodListTest, AddKeepsTheObjectAndDeleteRewritesTheFile)
{
    auto a = food("A"), b = food("B"), c = food("C");
    store->dataHasChanged = true;
    fill("favorites", {a, b, c});
    store->addFoodItem(a, "base");
    EXPECT_EQ(store->favoriteCount, 3);
    // UBound is the highest index, so it equals the count: index 0 holds the placeholder.
    EXPECT_EQ(UBound(store->userFavorites), 3);
    EXPECT_EQ(store->userFavorites[1], a);   // the very object
    EXPECT_EQ(store->userBase[1], a);
    EXPECT_FALSE(Globals::gUserFavoritesF->Exists());   // the caller saves

    // Unlike an add, a delete writes the list's file at once. Removing position 2 drops b, and c
    // moves up to 2.
    EXPECT_TRUE(store->deleteFoodItem(2, "favorites"));
    EXPECT_EQ(store->favoriteCount, 2);
    EXPECT_EQ(UBound(store->userFavorites), 2);
    EXPECT_EQ(store->userFavorites[1], a);
    EXPECT_EQ(store->userFavorites[2], c);
    EXPECT_EQ(store->userBase[1], a);        // still in the other list
    const std::string file = readBytes(Globals::gUserFavoritesF);
    EXPECT_EQ(file.substr(0, 2), bytes({0, 2}));
    // Two count bytes, then two records of 70 bytes each: the 63 bytes that every record has, plus
    // 7 bytes of this food's text.
    EXPECT_EQ(file.size(), 2 + 2 * (63 + 3 + 1 + 3u));

    EXPECT_TRUE(store->deleteFoodItem(1, "base"));
    EXPECT_EQ(store->baseCount, 0);
    EXPECT_EQ(store->userBase.size(), 1u);
    // Deleting the last base entry leaves the placeholder alone and a file of just the count, 0,
    // in two bytes.
    EXPECT_EQ(readBytes(Globals::gUserBaseF), bytes({0, 0}));
    EXPECT_TRUE(store->dataHasChanged);      // list changes are not tracked
    EXPECT_TRUE(rec->messages.empty());
}

// List keys are matched exactly: "Base " with a trailing space is unknown. Only the add reports
// it; the other calls fail without a word.
TEST_F(FoodListTest, UnknownListKeyChangesNothing)
{
    store->addFoodItem(food("A"), "Base ");
    ASSERT_EQ(rec->messages.size(), 1u);
    EXPECT_EQ(rec->messages[0], "error - whichDB is not <base> or <favorites> in the userData Add Food Item routine");
    EXPECT_EQ(store->baseCount + store->favoriteCount, 0);

    rec->messages.clear();
    EXPECT_FALSE(store->deleteFoodItem(1, "snacks"));
    EXPECT_FALSE(store->saveDB("snacks"));
    EXPECT_FALSE(store->readDB("snacks"));
    EXPECT_FALSE(store->setUpFoodFiles("snacks"));
    EXPECT_TRUE(rec->messages.empty());
    // No call with an unknown key creates a file in the user folder.
    EXPECT_EQ(QDir(path(Globals::gUserFolder)).entryList(QDir::Files).size(), 0);
}

TEST_F(FoodListTest, FavoritesFromBaseAreCopies)
{
    // The placeholder is nulled first to show that favFromBase rebuilds index 0 even when the base
    // is empty.
    store->userFavorites[0].reset();
    store->favFromBase();
    EXPECT_EQ(store->favoriteCount, 0);
    ASSERT_EQ(store->userFavorites.size(), 1u);
    EXPECT_TRUE(store->userFavorites[0]);

    fill("base", {food("A", 10, 2.5), food("B", 20)});
    store->favFromBase();
    ASSERT_EQ(store->favoriteCount, 2);
    EXPECT_EQ(UBound(store->userFavorites), 2);
    for (int i = 1; i <= 2; ++i) {
        // Each favorite is a new object with the same fields, so a later edit to one list leaves
        // the other alone.
        EXPECT_NE(store->userFavorites[i], store->userBase[i]);
        expectSameFood(*store->userFavorites[i], *store->userBase[i], true);
    }
    // Copying does not save the favorites.
    EXPECT_FALSE(Globals::gUserFavoritesF->Exists());
}

TEST_F(FoodListTest, EmptyListIsTwoZeroBytes)
{
    ASSERT_TRUE(store->saveDB("base"));
    // The count is stored in two bytes, most significant first.
    EXPECT_EQ(readBytes(Globals::gUserBaseF), bytes({0, 0}));
    fill("base", {food("A")});
    // Reading replaces the list in memory, so the food added after the save is gone and only the
    // placeholder is left.
    ASSERT_TRUE(store->readDB("base"));
    EXPECT_EQ(store->baseCount, 0);
    ASSERT_EQ(store->userBase.size(), 1u);
    EXPECT_TRUE(store->userBase[0]);
}

TEST_F(FoodListTest, RecordLayoutAndRoundTrip)
{
    auto item = food("Toast", 75.5, 2.5);
    item->measureTyp = "item";
    item->servSizPartTxt = "0";
    item->carbGrams = 13.8;
    fill("favorites", {item});
    ASSERT_TRUE(store->saveDB("favorites"));
    const std::string file = readBytes(Globals::gUserFavoritesF);
    // 75 = 2 count bytes + 63 fixed bytes + the texts "item", "Toast" and "0" (4 + 5 + 1 bytes).
    ASSERT_EQ(file.size(), 75u);
    EXPECT_EQ(file.substr(0, 2), bytes({0, 1}));
    // Builds the 8 bytes of a double with its most significant byte first, the order the file
    // stores numbers in.
    auto be = [](double v) {
        uint64_t b = bits(v);
        std::string s(8, '\0');
        for (int i = 7; i >= 0; --i, b >>= 8)
            s[i] = static_cast<char>(b & 0xFF);
        return s;
    };
    // Offset 2 is just after the count, and 26 = 2 + 3 × 8, so the doubles come first, in a fixed
    // order.
    EXPECT_EQ(file.substr(2, 8), be(13.8));    // carbGrams first
    EXPECT_EQ(file.substr(26, 8), be(75.5));   // kiloCalories fourth

    // Odd values survive: bytes that are not UTF-8, an embedded NUL, -0.0,
    // a denormal, a 255-byte name, negative 16-bit numbers.
    auto odd = food(std::string("Cr\xe8me br\xfbl\xe9\0e", 13));
    odd->fatGrams = -0.0;
    odd->fiberGrams = 4.9e-324;
    odd->servSizWhole = 32767;
    odd->foodTypIndex = -3;
    auto longest = food(std::string(255, 'x'));
    fill("favorites", {odd, longest});
    ASSERT_TRUE(store->saveDB("favorites"));
    // Keeps the old pointers, so that after the read the test can show that the objects are new
    // and their values the same.
    std::vector<foodItemPtr> before = store->userFavorites;
    ASSERT_TRUE(store->readDB("favorites"));
    // Three foods: Toast from before, then the odd one and the longest one.
    ASSERT_EQ(store->favoriteCount, 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NE(store->userFavorites[i], before[i]);   // fresh objects
        expectSameFood(*store->userFavorites[i], *before[i], false);
        EXPECT_EQ(store->userFavorites[i]->servings, 1.0);   // not stored
    }
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(FoodListTest, MissingUserFileIsFilledFromTheReadOnlyDefault)
{
    // Build the default with the store's writer, then make it read-only.
    fill("base", {food("A"), food("B")});
    auto def = Globals::gProgramDataFolder->Child("baseList");
    ASSERT_TRUE(saveFoodListFile(*def, store->userBase, store->baseCount));
    // The default is read-only, so filling the user's file needs only read access to the default.
    QFile::setPermissions(path(def), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Empties memory so the read has to come from the files.
    store->init();
    store->dataHasChanged = true;

    ASSERT_TRUE(store->readDB("base"));
    EXPECT_EQ(store->baseCount, 2);
    EXPECT_EQ(store->userBase[2]->name, "B");
    // The user's file is a byte-for-byte copy of the default.
    EXPECT_EQ(readBytes(Globals::gUserBaseF), readBytes(def));
    EXPECT_TRUE(store->dataHasChanged);
    // Only the list that was asked for is filled from its default.
    EXPECT_FALSE(Globals::gUserFavoritesF->Exists());
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(FoodListTest, MissingDefaultsAreReportedBaseFirst)
{
    fill("favorites", {food("kept")});
    // With no default files, base is reported before favorites. The favorites already in memory
    // stay, and no user file is created.
    store->loadUserFiles();
    ASSERT_GE(rec->messages.size(), 2u);
    EXPECT_EQ(rec->messages[0],
              "default Base food lists are missing;\rRe-install Program Data Folder or \r\r"
              "Create all new foods via:\rFood Lists: Add New Food");
    EXPECT_EQ(rec->messages[1].rfind("default Favorite food lists are missing;\r", 0), 0u);
    EXPECT_EQ(store->favoriteCount, 1);
    EXPECT_EQ(store->userFavorites[1]->name, "kept");
    EXPECT_FALSE(Globals::gUserBaseF->Exists());
    EXPECT_FALSE(Globals::gUserFavoritesF->Exists());

    // No program data folder at all is the same case, not a crash.
    rec->messages.clear();
    // A null program data folder takes the same path as missing defaults: one message, and the
    // call fails.
    Globals::gProgramDataFolder.reset();
    EXPECT_FALSE(store->setUpFoodFiles("base"));
    EXPECT_EQ(rec->messages.size(), 1u);
}

TEST_F(FoodListTest, NilFileObjects)
{
    // With the file object null, saving fails with a single generic message.
    Globals::gUserBaseF.reset();
    EXPECT_FALSE(store->saveDB("base"));
    ASSERT_EQ(rec->messages.size(), 1u);
    EXPECT_EQ(rec->messages[0], "no file found");
}

TEST_F(FoodListTest, BadFilesAreRefusedAndKept)
{
    // A one-food record: 56 zero bytes of numbers, a two-byte 1, three texts each led by its
    // length byte ("cup", "A", "0"), then a two-byte 1. That makes 68 bytes.
    const std::string record = std::string(56, '\0') + bytes({0, 1, 3}) + "cup" + bytes({1}) + "A" + bytes({1}) + "0" +
                               bytes({0, 1});
    ASSERT_EQ(record.size(), 63 + 5u);
    const struct { const char* what; std::string data; } cases[] = {
        {"empty", ""},
        {"one byte", bytes({0})},
        {"negative count", bytes({0xFF, 0xFF}) + record},
        {"count beyond the data", bytes({0x7F, 0xFF}) + record},
        {"second record missing", bytes({0, 2}) + record},
        {"record cut short", bytes({0, 1}) + record.substr(0, 60)},
        {"text runs past the end", bytes({0, 1}) + record.substr(0, 58) + bytes({200, 'x'})},
    };
    auto kept = food("kept");
    // Before each case, memory is reset to a single kept food, so a refusal can be shown to leave
    // the list as it was.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store->init();
        store->addFoodItem(kept, "base");
        writeBytes(Globals::gUserBaseF, c.data);
        EXPECT_FALSE(store->readDB("base"));
        expectOneMessageNaming(Globals::gUserBaseF);
        ASSERT_EQ(store->baseCount, 1);
        EXPECT_EQ(store->userBase[1], kept);
        // A file that was refused is left as it is, not replaced by a default.
        EXPECT_EQ(readBytes(Globals::gUserBaseF), c.data);   // not replaced by a default
    }
    // Trailing bytes after the last record are ignored.
    writeBytes(Globals::gUserBaseF, bytes({0, 1}) + record + "junk");
    // One record is read, and the four bytes of junk after it are not.
    EXPECT_TRUE(store->readDB("base"));
    EXPECT_EQ(store->userBase[1]->name, "A");
}

TEST_F(FoodListTest, FailedSaveKeepsTheOldFile)
{
    fill("base", {food("A")});
    ASSERT_TRUE(store->saveDB("base"));
    const std::string old = readBytes(Globals::gUserBaseF);

    // A text that one length byte cannot describe.
    store->addFoodItem(food(std::string(256, 'y')), "base");
    // A 256-byte text fails the save before anything is written, so the old file stays byte for
    // byte.
    EXPECT_FALSE(store->saveDB("base"));
    expectOneMessageNaming(Globals::gUserBaseF);
    EXPECT_EQ(readBytes(Globals::gUserBaseF), old);

    // A folder that the new file cannot be committed into, nor read from:
    // the folder at fault is named.
    store->init();
    const FolderItemPtr inTheWay = Globals::gUserBaseF;
    // The new path lies under the existing baseList file, so its folder is a regular file. The
    // message names that file.
    Globals::gUserBaseF = FolderItem::FromPath(path(Globals::gUserBaseF) + "/inside");
    EXPECT_FALSE(store->saveDB("base"));
    expectOneMessageNaming(inTheWay);
    EXPECT_EQ(readBytes(Globals::gUserFolder->Child("baseList")), old);
}

TEST_F(FoodListTest, DeletingSeveralSavesOnceAndAFailedSaveTakesThemBack)
{
    const auto a = food("A"), b = food("B"), c = food("C"), d = food("D");
    fill("base", {a, b, c, d});
    // Kept so the rollback below can be checked object by object, placeholder included.
    const foodItemPtr placeholder = store->userBase[0];
    const FolderItemPtr file = Globals::gUserBaseF;
    // A position outside the list, or none: nothing removed or written.
    for (const std::vector<int32_t>& refused : {std::vector<int32_t>{2, 5}, {0, 1}, {}})
        EXPECT_FALSE(store->deleteFoodItems(refused, "base"));
    // Every refused call leaves all four entries, and no file is ever written.
    EXPECT_EQ(store->baseCount, 4);
    EXPECT_FALSE(file->Exists());

    // A file that cannot be committed, nor read from its folder: the entries
    // come back, one message naming the folder at fault.
    Globals::gUserBaseF = FolderItem::FromPath(path(file) + "/inside");
    // The save fails after the removal, so the entries are put back.
    EXPECT_FALSE(store->deleteFoodItems({1, 3}, "base"));
    expectOneMessageNaming(file);
    // The same objects come back in their first order.
    EXPECT_EQ(store->userBase, (std::vector<foodItemPtr>{placeholder, a, b, c, d}));
    EXPECT_EQ(store->baseCount, 4);

    // In any order, a position named twice removed once.
    Globals::gUserBaseF = file;
    // Positions are taken as a set: 3 and 1 remove c and a, once each, leaving b and d. The single
    // save writes count 2.
    EXPECT_TRUE(store->deleteFoodItems({3, 1, 3}, "base"));
    EXPECT_EQ(store->userBase, (std::vector<foodItemPtr>{placeholder, b, d}));
    EXPECT_EQ(store->baseCount, 2);
    EXPECT_EQ(readBytes(file).substr(0, 2), bytes({0, 2}));
    EXPECT_TRUE(rec->messages.empty());
}

// A food the format cannot hold is refused by the first field that does not
// fit, in the order the fields are stored; nothing of the list is written.
TEST_F(FoodListTest, AFoodThatCannotBeWrittenIsNamedByItsFirstBadField)
{
    // Category and whole units must fit in 16 signed bits: 32768, -32769, 40000 and -40000 do not.
    // Texts are limited by their one length byte.
    const std::string number = "a number does not fit in the file", text = "a text is longer than 255 bytes";
    const std::string tooLong(256, 'z');
    const struct { const char* what; int32_t category, whole; std::string unit, name, part; std::string reason; } cases[] = {
        {"category before every text", 32768, 1, tooLong, tooLong, "", number},
        {"negative category", -32769, 1, "", "", "", number},
        {"unit", 3, 1, tooLong, "", "", text},
        {"name before the whole units", 3, 40000, "", tooLong, "", text},
        {"part of a serving", 3, 1, "", "", tooLong, text},
        {"whole units last", 3, -40000, "", "", "", number},
    };
    fill("base", {food("A")});
    ASSERT_TRUE(store->saveDB("base"));
    const std::string old = readBytes(Globals::gUserBaseF);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty name stands for a name that fits.
        auto bad = food(c.name.empty() ? "B" : c.name);
        bad->foodTypIndex = c.category;
        bad->servSizWhole = c.whole;
        bad->measureTyp = c.unit;
        bad->servSizPartTxt = c.part;
        store->addFoodItem(bad, "base");
        EXPECT_FALSE(store->saveDB("base"));
        ASSERT_EQ(rec->messages.size(), 1u);
        EXPECT_NE(rec->messages[0].find(c.reason), std::string::npos) << rec->messages[0];
        rec->messages.clear();
        EXPECT_EQ(readBytes(Globals::gUserBaseF), old);
        // Takes the bad food back off, so that each case starts from the one-food list that was
        // saved.
        store->userBase.pop_back();
        store->baseCount = 1;
    }
}

// Whole-list operations: clearing, copying, replacing.
class WholeListTest : public FoodListTest {
protected:
    // Any key but "base" maps to favorites, so these helpers are only used with the two real keys.
    std::vector<foodItemPtr>& listOf(const std::string& key)
    {
        return key == "base" ? store->userBase : store->userFavorites;
    }
    int32_t& countOf(const std::string& key) { return key == "base" ? store->baseCount : store->favoriteCount; }
    static std::string other(const std::string& key) { return key == "base" ? "favorites" : "base"; }
};

TEST_F(WholeListTest, ClearingOneListKeepsItsPlaceholderAndLeavesTheOther)
{
    for (const std::string key : {"base", "favorites"}) {
        SCOPED_TRACE(key);
        store->init();
        fill(key, {food("A"), food("B")});
        fill(other(key), {food("C")});
        const auto otherBefore = listOf(other(key));

        // Clears only the list named, down to its placeholder.
        store->clearList(key);
        EXPECT_EQ(countOf(key), 0);
        ASSERT_EQ(listOf(key).size(), 1u);
        // The placeholder is the shared object StoreFile hands out, not a new one.
        EXPECT_EQ(listOf(key)[0], StoreFile::placeholder());
        EXPECT_EQ(listOf(other(key)), otherBefore);
        EXPECT_EQ(countOf(other(key)), 1);

        // The cleared list saves as the count alone.
        ASSERT_TRUE(store->saveDB(key));
        EXPECT_EQ(readBytes(key == "base" ? Globals::gUserBaseF : Globals::gUserFavoritesF), bytes({0, 0}));
    }
    // The last pass through the loop filled base with C. An unknown key leaves that count of 1 as
    // it is.
    store->clearList("snacks");   // an unknown key changes nothing
    EXPECT_EQ(store->baseCount, 1);
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(WholeListTest, CopiesStopAtTheCountAndAreObjectsOfTheirOwn)
{
    fill("base", {food("A", 10, 2.5), food("B", 20), food("C", 30)});
    // Entries beyond the count are not part of the list.
    store->baseCount = 2;
    const auto copies = store->copyList("base");
    // The placeholder plus the two counted entries.
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0], StoreFile::placeholder());
    for (int i = 1; i <= 2; ++i) {
        EXPECT_NE(copies[i], store->userBase[i]);
        expectSameFood(*copies[i], *store->userBase[i], true);
    }
    // A count beyond the entries reads no further than the entries.
    store->baseCount = 9;
    // A count of 9 over three entries gives back the placeholder and those three, no more.
    EXPECT_EQ(store->copyList("base").size(), 4u);
    // An unknown key gives back just the placeholder.
    EXPECT_EQ(store->copyList("lunch").size(), 1u);
}

TEST_F(WholeListTest, ReplacingSetsCountAndPlaceholder)
{
    fill("favorites", {food("old")});
    // Index 0 is null here, and replaceList puts the shared placeholder there.
    std::vector<foodItemPtr> items{nullptr, food("X"), food("Y")};
    const auto x = items[1];
    store->replaceList("favorites", items);
    EXPECT_EQ(store->favoriteCount, 2);
    ASSERT_EQ(UBound(store->userFavorites), 2);
    EXPECT_EQ(store->userFavorites[0], StoreFile::placeholder());
    // Replacing keeps the objects it was given; it does not copy them.
    EXPECT_EQ(store->userFavorites[1], x);
    EXPECT_EQ(store->userFavorites[2]->name, "Y");

    // Favorites from an empty base: only a placeholder is left.
    store->favFromBase();
    // The base is empty, so the favorites made from it are empty too.
    EXPECT_EQ(store->favoriteCount, 0);
    ASSERT_EQ(store->userFavorites.size(), 1u);
    EXPECT_EQ(store->userFavorites[0], StoreFile::placeholder());
    ASSERT_TRUE(store->saveDB("favorites"));
    EXPECT_EQ(readBytes(Globals::gUserFavoritesF), bytes({0, 0}));
}

}
