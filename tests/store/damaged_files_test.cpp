// Every reader against every truncation of a good file and against random bytes:
// a refused file gets one message and leaves memory as it was; nothing crashes.
#include <functional>
#include <random>
#include "common/categories.h"
#include "store_fixture.h"

namespace {

struct Format {
    const char* name;
    std::function<FolderItemPtr()> file;
    std::function<void(userData&)> fillGood;     // content worth saving
    std::function<bool(userData&)> save;
    std::function<bool(userData&)> read;
    std::function<void(userData&)> setSentinel;  // memory a refused read must keep
    std::function<bool(userData&)> sentinelKept;
};

class DamagedFileTest : public StoreTest, public ::testing::WithParamInterface<Format> {};

TEST_P(DamagedFileTest, TruncatedOrGarbageIsRefusedWithoutChange)
{
    const Format& f = GetParam();
    f.fillGood(*store);
    ASSERT_TRUE(f.save(*store));
    const std::string good = readBytes(f.file());
    ASSERT_GT(good.size(), 2u);

    auto tryRead = [&](const std::string& data, bool mustFail) {
        store->init();
        f.setSentinel(*store);
        rec->messages.clear();
        writeBytes(f.file(), data);
        const bool read = f.read(*store);
        if (mustFail) {
            EXPECT_FALSE(read);
        }
        if (!read) {
            EXPECT_EQ(rec->messages.size(), 1u);
            EXPECT_TRUE(f.sentinelKept(*store));
        }
    };
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE("cut to " + std::to_string(n) + " bytes");
        tryRead(good.substr(0, n), true);
    }
    std::mt19937 random(20100315);
    for (int i = 0; i < 200; ++i) {
        std::string data(random() % 700, '\0');
        for (char& c : data)
            c = static_cast<char>(random() % (i % 2 ? 4 : 256));   // small values give plausible counts
        tryRead(data, false);
    }
}

foodItemPtr kept()
{
    static foodItemPtr item = [] {
        auto i = std::make_shared<foodItem>();
        i->init();
        i->name = "kept";
        return i;
    }();
    return item;
}

void fillFoods(userData& s, const std::string& key)
{
    for (const char* name : {"Oatmeal", "", "Caf\xe9 au lait"}) {
        auto item = std::make_shared<foodItem>();
        item->init();
        item->name = name;
        item->measureTyp = "cup";
        item->servSizPartTxt = "1/2";
        if (key.empty())
            s.addFoodLogItem(item, name[0] ? "evening" : "morning", 30, 5);
        else
            s.addFoodItem(item, key);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DamagedFileTest,
    ::testing::Values(
        Format{"foodList", [] { return Globals::gUserBaseF; }, [](userData& s) { fillFoods(s, "base"); },
               [](userData& s) { return s.saveDB("base"); }, [](userData& s) { return s.readDB("base"); },
               [](userData& s) { s.addFoodItem(kept(), "base"); },
               [](userData& s) { return s.baseCount == 1 && s.userBase.size() == 2 && s.userBase[1] == kept(); }},
        Format{"categories", [] { return Globals::gUserCategoriesF; }, [](userData&) { Globals::gSetCategories(); },
               [](userData& s) { return s.saveCategories(); }, [](userData& s) { return s.readCategories(); },
               [](userData&) {
                   Globals::gSetCategories();
                   Globals::gCategory[4] = "kept";
               },
               [](userData&) {
                   return Globals::gCategoryCount == 25 && Globals::gCategory.size() == 26 &&
                          Globals::gCatOrder.size() == 26 && Globals::gCategory[4] == "kept";
               }},
        Format{"foodLogMonth", [] { return Globals::gUserMonthlyLog[5]; }, [](userData& s) { fillFoods(s, ""); },
               [](userData& s) { return s.saveFoodLogMonth(5); }, [](userData& s) { return s.readFoodLogMonth(5); },
               [](userData& s) { s.addFoodLogItem(kept(), "snack", 31, 5); },
               [](userData& s) {
                   const auto& day = *s.foodLog[5]->theDay[31];
                   return day.snackCount == 1 && day.snack[1] == kept() && s.foodLog[5]->theDay[30]->eveningCount == 0;
               }},
        Format{"weightMonth", [] { return Globals::gUserMonthlyWtLog[5]; },
               [](userData& s) { s.WtLog[5]->theDay[9] = 160; }, [](userData& s) { return s.saveWtLogMonth(5); },
               [](userData& s) { return s.readWtLogMonth(5); }, [](userData& s) { s.WtLog[5]->theDay[5] = 77; },
               [](userData& s) { return s.WtLog[5]->theDay[5] == 77 && s.WtLog[5]->theDay[9] == 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

}
