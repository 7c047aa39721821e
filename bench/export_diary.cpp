// kavora-export on a full diary of 1, 5 and 10 years (the year of
// year_diary.h, copied into each year's folder), and on ten years where every
// food eaten is a food of its own: both tables, beside their floor, the same
// month files (and, for the foods, the categories) read by the store's readers
// alone, a month in memory at a time. The export may take at most 1.5 times
// its floor, and grows with the years as the floor does. Every diary is made
// before anything is timed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <map>

#include "bench_support.h"
#include "export/diaryexport.h"
#include "store/userdata.h"
#include "store/userswitch.h"
#include "store/yearfolders.h"
#include "year_diary.h"

namespace {

using BenchSupport::YearDiary;
using DiaryExport::Table;

// Ten years of a diary where no two foods eaten are alike: the distinct one.
constexpr int kDistinct = -10;

YearDiary& year()
{
    static YearDiary d(YearDiary::Logged::FromLists);
    return d;
}

DiaryExport::Diary diaryIn(const std::string& user)
{
    const FolderItemPtr dataFolder = FolderItem::FromPath(year().dir.path() + "/kavora Data");
    return DiaryExport::Diary{dataFolder, user, dataFolder->Child(user + "'s Data"), {}};
}

// A user whose folder holds the bench year `years` times (the years before
// 2010 and 2010).
DiaryExport::Diary copiedYears(int years)
{
    YearDiary& y = year();
    const QString data = y.dir.path() + "/kavora Data";
    const std::string user = "Years" + std::to_string(years);
    const QString userPath = data + "/" + QString::fromStdString(user) + "'s Data";
    const QString source = data + "/" + YearDiary::kUser + "'s Data";
    QDir().mkpath(userPath);
    QFile::copy(source + "/categoryNames", userPath + "/categoryNames");
    for (int k = 0; k < years; ++k) {
        const QString folder = userPath + "/" + QString::number(YearDiary::kYear - k);
        QDir().mkpath(folder);
        for (const QString& file : QDir(source + "/" + QString::number(YearDiary::kYear)).entryList(QDir::Files))
            QFile::copy(source + "/" + QString::number(YearDiary::kYear) + "/" + file, folder + "/" + file);
    }
    return diaryIn(user);
}

// Ten years of 4 meals x 8 foods a day, each food eaten once: its own name,
// and its own servings, as a diary of foods typed in as eaten would be.
DiaryExport::Diary distinctYears()
{
    year();
    const std::string user = "Distinct";
    UserSwitch::loadUser(user);
    userData& store = *Globals::gCurrentData;
    int n = 0;
    for (int k = 0; k < 10; ++k) {
        const int32_t y = YearDiary::kYear - k;
        QDir().mkpath(year().dir.path() + "/kavora Data/" + QString::fromStdString(user) + "'s Data/" +
                      QString::number(y));
        store.changeYear(y);
        store.changeWeightYear(y);
        for (int32_t m = 1; m <= 12; ++m) {
            for (int32_t d = 1; d <= Date::DaysInMonth(y, m); ++d)
                for (const char* meal : {"morning", "midday", "evening", "snack"})
                    for (int i = 0; i < 8; ++i) {
                        foodItemPtr f = BenchSupport::benchFood(++n);
                        f->servings = 0.25 * (1 + n % 16);
                        store.addFoodLogItem(f, meal, d, m);
                    }
            for (int32_t d = 1; d <= 31; ++d)
                store.WtLog[static_cast<size_t>(m)]->theDay[static_cast<size_t>(d)] = 150 + d;
            store.saveFoodLogMonth(m);
            store.saveWtLogMonth(m);
            store.foodLog[static_cast<size_t>(m)] = nullptr;
        }
    }
    return diaryIn(user);
}

std::map<int, DiaryExport::Diary>& diaries()
{
    static std::map<int, DiaryExport::Diary> made;
    return made;
}

// Made before any timing, so that no timed run makes one.
void makeDiaries()
{
    for (const int years : {1, 5, 10})
        diaries()[years] = copiedYears(years);
    diaries()[kDistinct] = distinctYears();
}

// `years` copies of the bench year, or the distinct ten years.
const DiaryExport::Diary& diaryOf(int years)
{
    return diaries().at(years);
}

// The table, written where the person's table goes: out of the process.
int64_t exportOnce(int years, Table table)
{
    static const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    int64_t bytes = 0;
    CsvWriter csv([&bytes](std::string_view piece) {
        bytes += static_cast<int64_t>(piece.size());
        return ::write(devNull, piece.data(), piece.size()) == static_cast<ssize_t>(piece.size());
    });
    DiaryExport::writeTable(diaryOf(years), {table, std::nullopt, std::nullopt}, csv);
    csv.finish();
    return bytes;
}

// The floor: what the export reads, read by the store's readers alone, in a
// fresh store as each export has.
void readOnly(int years, Table table)
{
    const DiaryExport::Diary diary = diaryOf(years);
    Globals::gUserFolder = diary.userFolder;
    Globals::gUserCategoriesF = diary.userFolder->Child("categoryNames");
    auto store = std::make_shared<userData>();
    store->initForLoading();
    Globals::gCurrentData = store;
    if (table == Table::Foods)
        store->loadCategories();
    for (const int32_t y : YearFolders::Years(*diary.userFolder)) {
        store->pointAtYear(diary.userFolder->Child(std::to_string(y)));
        for (int32_t m = 1; m <= 12; ++m) {
            const auto at = static_cast<size_t>(m);
            store->readFoodLogMonth(m);
            if (table == Table::Days)
                store->readWtLogMonth(m);
            benchmark::DoNotOptimize(store->foodLog[at].get());
            store->foodLog[at] = nullptr;
            store->WtLog[at] = nullptr;
        }
    }
}

void BM_ExportDays(benchmark::State& state)
{
    int64_t bytes = 0;
    for (auto _ : state)
        bytes = exportOnce(static_cast<int>(state.range(0)), Table::Days);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportDays)->Arg(1)->Arg(5)->Arg(10)->Arg(kDistinct)->Unit(benchmark::kMillisecond);

void BM_ExportFoods(benchmark::State& state)
{
    int64_t bytes = 0;
    for (auto _ : state)
        bytes = exportOnce(static_cast<int>(state.range(0)), Table::Foods);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportFoods)->Arg(1)->Arg(5)->Arg(10)->Arg(kDistinct)->Unit(benchmark::kMillisecond);

void BM_ReadersAlone(benchmark::State& state)
{
    for (auto _ : state)
        readOnly(static_cast<int>(state.range(0)), Table::Days);
}
BENCHMARK(BM_ReadersAlone)->Arg(1)->Arg(5)->Arg(10)->Arg(kDistinct)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    const int rounds = BenchSupport::roundsArg(argc, argv);
    QCoreApplication app(argc, argv);
    makeDiaries();
    const double ratio = BenchSupport::runForRatio(argc, argv, "BM_ExportDays/10", "BM_ReadersAlone/10");
    if (ratio > 0)
        std::printf("export of 10 years, daily table / store readers alone: %.2fx (aim: at most 1.5x)\n", ratio);
    // Paired rounds, so that load that comes and goes hits both sides alike:
    // each table of ten years beside its floor, on both diaries, then the
    // growth with the years.
    for (const Table table : {Table::Days, Table::Foods}) {
        const bool days = table == Table::Days;
        const char* name = days ? "daily table" : "foods table";
        const char* floor =
            days ? "store readers alone (food and weight months)" : "store readers alone (categories, food months)";
        for (const int years : {10, kDistinct}) {
            const std::string tenYears = std::string("export of 10 years") +
                                         (years == kDistinct ? " of distinct foods, " : ", ") + name;
            BenchSupport::pairedRatio(
                tenYears.c_str(), [table, years] { exportOnce(years, table); }, floor,
                [table, years] { readOnly(years, table); }, {}, rounds);
            std::printf("  (aim: at most 1.5x)\n");
        }
        for (const int years : {5, 10}) {
            const std::string more = "export of " + std::to_string(years) + " years, " + name;
            const std::string one = std::string("export of 1 year, ") + name;
            BenchSupport::pairedRatio(
                more.c_str(), [table, years] { exportOnce(years, table); }, one.c_str(),
                [table] { exportOnce(1, table); }, {}, rounds);
            std::printf("  (aim: about %dx, growing as the years)\n", years);
        }
    }
    return 0;
}
