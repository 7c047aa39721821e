// The user switch on a full year of diary beside a plain read of the same files.
// The switch loads both food lists, the categories and 24 month files into a new
// store; the plain read only pulls the same bytes into memory.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "common/globals.h"
#include "platform/core/date.h"
#include "platform/core/dialogs.h"
#include "platform/core/folderitem.h"
#include "platform/core/text.h"
#include "store/userdata.h"
#include "store/userswitch.h"

namespace {

const char* const kUser = "Bench";
constexpr int kYear = 2010;

foodItemPtr food(int i)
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

struct Diary {
    QTemporaryDir dir;
    std::vector<std::string> files;   // what the switch reads

    Diary()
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
            base.push_back(food(i));
        for (int i = 1; i <= 20; ++i)
            favorites.push_back(food(i * 7));
        saveFoodListFile(*gProgramDataFolder->Child("baseList"), base, 200);
        saveFoodListFile(*gProgramDataFolder->Child("favoritesList"), favorites, 20);

        // The first switch copies the defaults and writes the categories.
        UserSwitch::loadUser(kUser);
        userData& store = *gCurrentData;
        int n = 0;
        for (int32_t m = 1; m <= 12; ++m) {
            for (int32_t d = 1; d <= Date::DaysInMonth(kYear, m); ++d)
                for (const char* meal : {"morning", "midday", "evening", "snack"})
                    for (int k = 0; k < 8; ++k)
                        store.addFoodLogItem(food(++n), meal, d, m);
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
};

Diary& diary()
{
    static Diary d;
    return d;
}

void BM_UserSwitch(benchmark::State& state)
{
    diary();
    for (auto _ : state) {
        const bool ok = UserSwitch::loadUser(kUser);
        benchmark::DoNotOptimize(ok);
    }
    // What the last switch loaded: the logged foods of the year and the weights.
    int64_t foods = 0, weights = 0;
    for (int m = 1; m <= 12; ++m)
        for (int d = 0; d <= 31; ++d) {
            const foodLogDay& day = *Globals::gCurrentData->foodLog[static_cast<size_t>(m)]->theDay[static_cast<size_t>(d)];
            foods += day.morningCount + day.middayCount + day.eveningCount + day.snackCount;
            weights += Globals::gCurrentData->WtLog[static_cast<size_t>(m)]->theDay[static_cast<size_t>(d)] != 0;
        }
    state.counters["foods"] = static_cast<double>(foods);
    state.counters["weights"] = static_cast<double>(weights);
}
BENCHMARK(BM_UserSwitch)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state)
{
    const Diary& d = diary();
    int64_t bytes = 0;
    for (auto _ : state) {
        // A fresh buffer for each file, as the switch has.
        bytes = 0;
        for (const std::string& name : d.files) {
            std::ifstream f(name, std::ios::binary | std::ios::ate);
            std::string all(static_cast<size_t>(f.tellg()), '\0');
            f.seekg(0);
            f.read(all.data(), static_cast<std::streamsize>(all.size()));
            bytes += static_cast<int64_t>(all.size());
            benchmark::DoNotOptimize(all.data());
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    const double ratio = BenchSupport::runForRatio(argc, argv, "BM_UserSwitch", "BM_PlainRead");
    if (ratio > 0)
        std::printf("user switch / plain read: %.2fx (aim: at most 3x)\n", ratio);
    return 0;
}
