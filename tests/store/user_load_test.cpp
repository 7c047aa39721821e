// Loading a user into a fresh store: nothing of the user loaded before stays,
// every month of the food log is whole, and logged texts outlive the store.
#include <QCoreApplication>
#include <QScopeGuard>
#include <map>
#include <utility>
#include <vector>
#include "common/categories.h"
#include "store/foodrecord.h"
#include "store/storefile.h"
#include "store/userswitch.h"
#include "save_blockers.h"
#include "store_fixture.h"
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Logged units and parts of a serving mostly repeat the one before and are
// shared with the lists. One that differs from the one before only a little
// (its length, its last byte; long or empty) still reads back as logged, and
// shares the lists' text exactly where a list holds it.
TEST_F(UserLoadTest, LoggedUnitsAndPartsReadBackAsLoggedWhateverCameBefore)
{
    using UnitAndPart = std::pair<std::string, std::string>;
    const std::vector<UnitAndPart> listed = {
        {"cup", "1/2"}, {"cups", "1/3"}, {"serving", "0"}, {"tablespoon, heaped", "3/4"}};
    const std::vector<UnitAndPart> logged = {
        {"cup", "1/2"},      {"cup", "1/2"},       {"cups", "1/2"},     {"cuP", "1/3"},
        {"", ""},            {"cup", "1/3"},       {"serving", "0"},    {"servings", "0"},
        {"serving", "0"},    {"tablespoon, heaped", "3/4"},             {"tablespoon, heaped", "3/4"},
        {"tablespoon, level", "1/2"},              {"cup", "1/2"},      {"cup", "1/"},
    };
    ASSERT_TRUE(UserSwitch::loadUser("Ann"));
    userData& ann = *Globals::gCurrentData;
    for (const auto& [unit, part] : listed)
        ann.addFoodItem(TestSupport::Food("Listed by " + unit).measure(unit).size(1, 0.5, part), "base");
    ASSERT_TRUE(ann.saveDB("base"));
    for (const auto& [unit, part] : logged)
        ann.addFoodLogItem(TestSupport::Food("Logged by " + unit).measure(unit).size(1, 0.5, part), "midday", 9, 4);
    ASSERT_TRUE(ann.saveFoodLogMonth(4));

    ASSERT_TRUE(UserSwitch::loadUser("Ann"));
    const userData& again = *Globals::gCurrentData;
    std::map<std::string, const char*> listedBytes;   // where the lists hold each text
    for (int32_t i = 1; i <= again.baseCount; ++i) {
        const foodItem& food = *again.userBase[static_cast<size_t>(i)];
        listedBytes[food.measureTyp] = food.measureTyp.data();
        listedBytes[food.servSizPartTxt] = food.servSizPartTxt.data();
    }
    auto listedAt = [&](const std::string& text) -> const char* {
        const auto found = listedBytes.find(text);
        return found == listedBytes.end() ? nullptr : found->second;
    };
    const foodLogDay& day = *again.foodLog[4]->theDay[9];
    ASSERT_EQ(day.middayCount, static_cast<int32_t>(logged.size()));
    for (size_t i = 0; i < logged.size(); ++i) {
        const auto& [unit, part] = logged[i];
        SCOPED_TRACE(std::to_string(i) + ": \"" + unit + "\", \"" + part + "\"");
        const foodItem& item = *day.midday[i + 1];
        EXPECT_EQ(item.measureTyp, unit);
        EXPECT_EQ(item.servSizPartTxt, part);
        EXPECT_EQ(item.measureTyp.data() == listedAt(unit), listedAt(unit) != nullptr);
        EXPECT_EQ(item.servSizPartTxt.data() == listedAt(part), listedAt(part) != nullptr);
    }
}

namespace {
// Whose the refused folder is, as every refusal of a diary says it.
std::string yourDiary(const std::string& user)
{
    const passwd* account = ::getpwuid(::geteuid());
    return "The diary of \"" + user + "\" is your own (" +
           (account ? "the account \"" + std::string(account->pw_name) + "\""
                    : "the account with number " + std::to_string(::geteuid())) +
           ").";
}
}

// A link in the place of a user's folder or year folder is never followed: the
// switch is refused with the folder named, why, and whose it is.
TEST_F(UserLoadTest, ALinkedUserOrYearFolderRefusesTheSwitchSayingWhy)
{
    QTemporaryDir elsewhere;
    const QString data = path(Globals::gDataFolder);
    ASSERT_TRUE(QFile::link(elsewhere.path(), data + "/Cy's Data"));
    const QString year = data + "/Dee's Data/" + QString::number(Globals::gCurrentDate.Year());
    ASSERT_TRUE(QDir().mkpath(data + "/Dee's Data"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), year));
    const auto before = Globals::gCurrentData;
    const std::string why = "\" is a link to another place, and links are never followed.";
    const struct { const char* name; QString folder; } cases[] = {
        {"Cy", data + "/Cy's Data"},
        {"Dee", year},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec->messages.clear();
        EXPECT_FALSE(UserSwitch::loadUser(c.name));
        EXPECT_EQ(rec->messages, std::vector<std::string>{"The folder \"" + c.folder.toStdString() + why + "\r" +
                                                           yourDiary(c.name) + "\rThe user was not changed."});
        EXPECT_EQ(Globals::gCurrentData, before);
    }
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

// A user's folder that cannot be entered, or entered but not written, is the
// folder at fault, named with the system's reason: every save of the user
// would fail there. (The data folder is made read-only; as root, the test sets
// root's overrides of permissions aside meanwhile, so that the folders'
// permissions bind it as they bind a person.)
TEST_F(UserLoadTest, AUsersFolderThatCannotBeEnteredOrWrittenIsNamedWithWhy)
{
    const QString data = path(Globals::gDataFolder);
    const struct {
        const char* name;
        mode_t mode;
        QString folder;
        const char* why;
    } cases[] = {
        {"Eve", 0, data + "/Eve's Data", "cannot be entered (Permission denied)"},
        {"Fay", 0555, data + "/Fay's Data", "cannot be written (Permission denied)"},
    };
    // Opened again when the test ends, however it ends (after the blocker goes).
    const auto reopen = qScopeGuard([&] {
        for (const auto& c : cases)
            ::chmod(QFile::encodeName(data + "/" + c.name + "'s Data").constData(), 0755);
    });
    for (const auto& c : cases) {
        ASSERT_TRUE(QDir().mkpath(data + "/" + c.name + "'s Data"));
        ASSERT_EQ(::chmod(QFile::encodeName(data + "/" + c.name + "'s Data").constData(), c.mode), 0);
    }
    const auto before = Globals::gCurrentData;
    SaveBlocker blocker(SaveBlock::ReadOnlyFolder, data + "/userList", nullptr, 0);
    const std::string blocked = blocker.apply();
    if (!blocked.empty())
        GTEST_SKIP() << blocked;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec->messages.clear();
        EXPECT_FALSE(UserSwitch::loadUser(c.name));
        EXPECT_EQ(rec->messages, std::vector<std::string>{"The folder \"" + c.folder.toStdString() + "\" " + c.why +
                                                           ".\r" + yourDiary(c.name) + "\rThe user was not changed."});
        EXPECT_EQ(Globals::gCurrentData, before);
    }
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

TEST_F(UserLoadTest, EveryMonthIsWholeAfterALoad)
{
    ASSERT_TRUE(UserSwitch::loadUser("Ann"));
    userData& ann = *Globals::gCurrentData;
    ann.addFoodLogItem(food("Porridge of my own"), "evening", 31, 5);
    ASSERT_TRUE(ann.saveFoodLogMonth(5));
    writeBytes(Globals::gUserMonthlyLog[3], bytes({0, 1}));   // cut short

    ASSERT_TRUE(UserSwitch::loadUser("Ann"));
    expectOneMessageNaming(Globals::gUserMonthlyLog[3]);
    const userData& again = *Globals::gCurrentData;
    ASSERT_EQ(again.foodLog.size(), 13u);
    for (int m = 0; m <= 12; ++m) {
        ASSERT_TRUE(again.foodLog[static_cast<size_t>(m)]) << m;
        const auto& days = again.foodLog[static_cast<size_t>(m)]->theDay;
        ASSERT_EQ(days.size(), 32u) << m;
        for (int d = 0; d <= 31; ++d) {
            ASSERT_TRUE(days[static_cast<size_t>(d)]) << m << "/" << d;
            for (int meal = 0; meal < foodLogDay::kMeals; ++meal) {
                const foodLogDay& day = *days[static_cast<size_t>(d)];
                const ConstMeal entries = day.meal(meal);
                const int32_t expected = m == 5 && d == 31 && meal == 2 ? 1 : 0;
                ASSERT_EQ(entries.count, expected) << m << "/" << d << "/" << meal;
                ASSERT_EQ(UBound(entries.entries), expected) << m << "/" << d << "/" << meal;
                EXPECT_EQ(entries.entries[0], StoreFile::placeholder()) << m << "/" << d << "/" << meal;
            }
        }
    }
    EXPECT_EQ(again.foodLog[5]->theDay[31]->evening[1]->name, "Porridge of my own");
    EXPECT_FALSE(again.dataHasChanged);

    // A day made by the read takes new foods as any other.
    Globals::gCurrentData->addFoodLogItem(food("Second helping"), "evening", 31, 5);
    ASSERT_TRUE(Globals::gCurrentData->saveFoodLogMonth(5));
    ASSERT_TRUE(UserSwitch::loadUser("Ann"));
    EXPECT_EQ(Globals::gCurrentData->foodLog[5]->theDay[31]->evening[2]->name, "Second helping");
}

TEST_F(UserLoadTest, LoggedTextsOutliveTheStoreTheyWereReadInto)
{
    ASSERT_TRUE(UserSwitch::loadUser("Ann"));
    userData& ann = *Globals::gCurrentData;
    for (int i = 0; i < 8; ++i)
        ann.addFoodLogItem(food("Soup of my own, bowl " + std::to_string(i)), "midday", 2, 1);
    ASSERT_TRUE(ann.saveFoodLogMonth(1));

    ASSERT_TRUE(UserSwitch::loadUser("Ann"));
    std::weak_ptr<userData> loaded = Globals::gCurrentData;
    const foodLogDay& day = *Globals::gCurrentData->foodLog[1]->theDay[2];
    const SharedText name = day.midday[3]->name;       // a text alone
    const foodItemPtr item = day.midday[6];             // a whole food
    // A copy put on a list outlives the day it came from.
    Globals::gCurrentData->addFoodItem(Globals::gCurrentData->copyItem(day.midday[8]), "base");
    ASSERT_TRUE(Globals::gCurrentData->saveDB("base"));
    Globals::gCurrentData->clearFoodLogDay(2, 1);

    ASSERT_TRUE(UserSwitch::loadUser("Bob"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(loaded.expired());
    EXPECT_EQ(name, "Soup of my own, bowl 2");
    EXPECT_EQ(item->name, "Soup of my own, bowl 5");
    EXPECT_EQ(item->measureTyp, "cup");
    EXPECT_EQ(item->servSizPartTxt, "1/3");
    ASSERT_TRUE(UserSwitch::loadUser("Ann"));
    EXPECT_EQ(Globals::gCurrentData->userBase[1]->name, "Soup of my own, bowl 7");
}

}
