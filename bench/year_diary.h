#pragma once
// A user's full year on disk for the benchmarks: both food lists (200 and 20
// foods), the categories, and 12 months of food log (every day 4 meals x 8
// foods, or as many as asked) and of weights, in a temporary application
// folder. The logged foods are either copies of list foods, as a user logs
// them, or each a food of its own (no two names alike).
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "common/globals.h"
#include "platform/core/date.h"
#include "platform/core/dialogs.h"
#include "platform/core/folderitem.h"
#include "platform/core/text.h"
#include "store/userdata.h"
#include "store/userswitch.h"

namespace BenchSupport {

inline foodItemPtr benchFood(int i)
{
    auto f = std::make_shared<foodItem>();
    f->init();
    f->name = "Food number " + Str(static_cast<int32_t>(i)) + " with a fairly ordinary name";
    f->measureTyp = "cup";
    f->servSizWhole = 1;
    f->servSizPart = 0.5;
    f->servSizPartTxt = "1/2";
    f->kiloCalories = 120 + i % 300;
    f->fatGrams = 3.5;
    f->fiberGrams = 2.25;
    f->protienGrams = 7;
    f->sugarGrams = 4.125;
    f->carbGrams = 18;
    f->foodTypIndex = i % 25;
    f->servings = 1.5;
    return f;
}

// A food of a list imported from the USDA's tables: a description of 60 to
// 100 bytes as those have them ("Cheese, cheddar, sharp, sliced, ..."), the
// serving of one of its portions, and its category.
inline foodItemPtr importedFood(int i, int32_t category)
{
    static const char* const heads[] = {"Cheese, cheddar", "Beef, ground, 85% lean meat / 15% fat",
                                        "Cereals ready-to-eat, GENERAL MILLS", "Soup, chicken noodle",
                                        "Apples, raw, with skin (Includes foods for USDA's Food Distribution Program)",
                                        "Beverages, tea, black, brewed, prepared with tap water",
                                        "Bread, whole-wheat, commercially prepared", "Snacks, potato chips, plain"};
    static const char* const tails[] = {"raw", "cooked, braised", "frozen, unprepared", "canned, drained solids",
                                        "reduced fat, with added vitamin D", "without salt", "dry roasted",
                                        "prepared from recipe"};
    std::string name = std::string(heads[i % 8]) + ", " + tails[(i / 8) % 8] + ", " + tails[(i / 64) % 8];
    while (name.size() < 60)
        name += ", sliced";
    name = name.substr(0, 100 - 6) + " #" + std::to_string(i);
    auto f = benchFood(i);
    f->name = name;
    f->measureTyp = i % 3 ? "cup" : "item";
    f->foodTypIndex = category;
    return f;
}

// The base list after such an import: `total` foods, `inCategory` of them in
// `category` (spread through the list), the rest in the other 24.
inline std::vector<foodItemPtr> importedList(int total, int inCategory, int32_t category)
{
    std::vector<foodItemPtr> list(1);
    for (int i = 1; i <= total; ++i) {
        const bool chosen = static_cast<int64_t>(i) * inCategory / total != static_cast<int64_t>(i - 1) * inCategory / total;
        list.push_back(importedFood(i, chosen ? category : (category + 1 + i % 24) % 25));
    }
    return list;
}

struct YearDiary {
    enum class Logged { FromLists, EachItsOwn };
    static constexpr const char* kUser = "Bench";
    static constexpr int kYear = 2010;

    QTemporaryDir dir;
    std::vector<std::string> files;   // what a user switch reads

    explicit YearDiary(Logged logged, int foodsPerMeal = 8)
    {
        SpecialFolder::SetApplicationFolder(dir.path());
        using namespace Globals;
        gCurrentDate = Date(kYear, 6, 15);
        gDataFolder = FolderItem::FromPath(dir.path())->Child("kavora Data");
        gDataFolder->CreateAsFolder();
        gProgramDataFolder = gDataFolder->Child("programData");
        gProgramDataFolder->CreateAsFolder();

        std::vector<foodItemPtr> base(1), favorites(1);
        for (int i = 1; i <= 200; ++i)
            base.push_back(benchFood(i));
        for (int i = 1; i <= 20; ++i)
            favorites.push_back(benchFood(i * 7));
        saveFoodListFile(*gProgramDataFolder->Child("baseList"), base, 200);
        saveFoodListFile(*gProgramDataFolder->Child("favoritesList"), favorites, 20);

        // The first switch copies the defaults and writes the categories.
        UserSwitch::loadUser(kUser);
        userData& store = *gCurrentData;
        int n = 0;
        for (int32_t m = 1; m <= 12; ++m) {
            for (int32_t d = 1; d <= Date::DaysInMonth(kYear, m); ++d)
                for (const char* meal : {"morning", "midday", "evening", "snack"})
                    for (int k = 0; k < foodsPerMeal; ++k) {
                        ++n;
                        foodItemPtr f = logged == Logged::EachItsOwn
                            ? benchFood(n) : store.copyItem(base[static_cast<size_t>(1 + (n * 37) % 200)]);
                        store.addFoodLogItem(f, meal, d, m);
                    }
            for (int32_t d = 1; d <= 31; ++d)
                store.WtLog[static_cast<size_t>(m)]->theDay[static_cast<size_t>(d)] = 150 + d;
            store.saveFoodLogMonth(m);
            store.saveWtLogMonth(m);
        }
        for (const auto& f : {gUserBaseF, gUserFavoritesF, gUserCategoriesF})
            files.push_back(f->NativePath().toStdString());
        for (int32_t m = 1; m <= 12; ++m) {
            files.push_back(gUserMonthlyLog[static_cast<size_t>(m)]->NativePath().toStdString());
            files.push_back(gUserMonthlyWtLog[static_cast<size_t>(m)]->NativePath().toStdString());
        }
    }

    // The floor of a switch: the same bytes pulled into memory, a fresh buffer
    // for each file, as the switch has. Gives the number of bytes.
    int64_t plainRead() const
    {
        int64_t bytes = 0;
        for (const std::string& name : files) {
            std::ifstream f(name, std::ios::binary | std::ios::ate);
            std::string all(static_cast<size_t>(f.tellg()), '\0');
            f.seekg(0);
            f.read(all.data(), static_cast<std::streamsize>(all.size()));
            bytes += static_cast<int64_t>(all.size());
            benchmark::DoNotOptimize(all.data());
        }
        return bytes;
    }
};

}
