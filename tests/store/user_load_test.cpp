// Loading a user into a fresh store: nothing of the user loaded before stays.
#include <QCoreApplication>
#include "common/categories.h"
#include "store/userswitch.h"
#include "store_fixture.h"

namespace {

class UserLoadTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Empty default lists, so that a new user's lists come without a message.
        writeBytes(Globals::gProgramDataFolder->Child("baseList"), bytes({0, 0}));
        writeBytes(Globals::gProgramDataFolder->Child("favoritesList"), bytes({0, 0}));
    }
};

TEST_F(UserLoadTest, BadCategoryFileGivesTheBuiltInCategoriesNotThePreviousUsers)
{
    // Ann has categories of her own.
    Globals::gCategoryCount = 2;
    Globals::gCategory = {"Ann's first", "Ann's second", ""};
    Globals::gCatOrder = {1, 0, 0};
    ASSERT_TRUE(store->saveCategories());
    ASSERT_TRUE(UserSwitch::loadUser("Ann"));
    ASSERT_EQ(Globals::gCategoryCount, 2);
    ASSERT_EQ(Globals::gCategory[0], "Ann's first");

    QDir(tmp.root()).mkpath("kavora Data/Bob's Data");
    const auto bobsFile = Globals::gDataFolder->Child("Bob's Data")->Child("categoryNames");
    const std::string damaged = bytes({0, 2, 3}) + "Bo";   // cut inside the first name
    writeBytes(bobsFile, damaged);
    ASSERT_TRUE(UserSwitch::loadUser("Bob"));

    expectOneMessageNaming(bobsFile);
    EXPECT_EQ(Globals::gCategoryCount, 25);
    EXPECT_EQ(Globals::gCategory[0], "Fruits / Fresh");
    EXPECT_EQ(Globals::gCatOrder[0], 22);
    EXPECT_EQ(readBytes(bobsFile), damaged);   // shown, not saved
    EXPECT_FALSE(Globals::gCurrentData->dataHasChanged);

    // Bob's next save writes his own (built-in) categories and keeps the damaged file.
    ASSERT_TRUE(Globals::gCurrentData->saveCategories());
    EXPECT_EQ(readBytes(bobsFile).size(), 498u);
    EXPECT_EQ(readBytes(Globals::gUserFolder->Child("categoryNames.damaged")), damaged);
}

}

namespace {

TEST_F(UserLoadTest, LoggedCopiesShareTheListsTextsAfterALoad)
{
    ASSERT_TRUE(UserSwitch::loadUser("Ann"));
    userData& ann = *Globals::gCurrentData;
    ann.addFoodItem(TestSupport::Food("Oatmeal, rolled, cooked with water").measure("cup").size(1, 0.5, "1/2"), "base");
    ASSERT_TRUE(ann.saveDB("base"));
    ann.addFoodLogItem(ann.copyItem(ann.userBase[1]), "morning", 3, 2);
    ann.addFoodLogItem(TestSupport::Food("Not on a list, a long name"), "snack", 3, 2);
    ASSERT_TRUE(ann.saveFoodLogMonth(2));

    ASSERT_TRUE(UserSwitch::loadUser("Ann"));
    const userData& again = *Globals::gCurrentData;
    const foodLogDay& day = *again.foodLog[2]->theDay[3];
    const foodItem& listed = *again.userBase[1];
    EXPECT_EQ(day.morning[1]->name, "Oatmeal, rolled, cooked with water");
    EXPECT_EQ(day.morning[1]->name.data(), listed.name.data());
    EXPECT_EQ(day.morning[1]->measureTyp.data(), listed.measureTyp.data());
    EXPECT_EQ(day.snack[1]->name, "Not on a list, a long name");
}

TEST_F(UserLoadTest, PreviousStoreGoesOnceIdle)
{
    ASSERT_TRUE(UserSwitch::loadUser("Ann"));
    const std::weak_ptr<userData> ann = Globals::gCurrentData;
    ASSERT_TRUE(UserSwitch::loadUser("Bob"));
    EXPECT_NE(Globals::gCurrentData, ann.lock());
    QCoreApplication::processEvents();
    EXPECT_TRUE(ann.expired());
}

}
