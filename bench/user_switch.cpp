// The user switch on a full year of diary beside a plain read of the same files.
// The switch is the application object's: it first asks whether the diary can
// be opened (a file made for real in each of its folders), then loads both
// food lists, the categories and 24 month files into a new store; the plain
// read only pulls the same bytes into memory. The load alone shows what the
// asking costs. The switch is timed as the benchmark's own (no lock held) and
// as the program runs it, with the data folder's lock held, so that every
// read and save checks that the folder is still the one held.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/app.h"
#include "bench_support.h"
#include "platform/core/folderlock.h"
#include "year_diary.h"

namespace {

using BenchSupport::YearDiary;

YearDiary& diary()
{
    static YearDiary d(YearDiary::Logged::EachItsOwn);
    return d;
}

void switchOnce()
{
    Globals::gWhichUser = YearDiary::kUser;
    if (!App().setCurrentUser())
        std::abort();
}

void loadOnce()
{
    if (!UserSwitch::loadUser(YearDiary::kUser))
        std::abort();
}

void BM_UserSwitch(benchmark::State& state)
{
    diary();
    for (auto _ : state)
        switchOnce();   // each switch here also lets go of the store before the last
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

void BM_LoadOnly(benchmark::State& state)
{
    diary();
    for (auto _ : state)
        loadOnce();
}
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state)
{
    const YearDiary& d = diary();
    int64_t bytes = 0;
    for (auto _ : state)
        bytes = d.plainRead();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    const int rounds = BenchSupport::roundsArg(argc, argv);
    QCoreApplication app(argc, argv);   // the program lets the previous store go when idle
    if (argc > 2 && std::string(argv[1]) == "--only") {
        const YearDiary& d = diary();
        const std::string what = argv[2];
        std::unique_ptr<FolderLock> lock;
        if (what == "held")
            lock = std::make_unique<FolderLock>(*Globals::gDataFolder);
        const int times = argc > 3 ? std::atoi(argv[3]) : 300;
        for (int i = 0; i < times; ++i) {
            if (what == "plain")
                d.plainRead();
            else
                switchOnce();
            QCoreApplication::processEvents();
        }
        return 0;
    }
    const double ratio = BenchSupport::runForRatio(argc, argv, "BM_UserSwitch", "BM_PlainRead");
    if (ratio > 0)
        std::printf("user switch / plain read: %.2fx (aim: at most 2.0x)\n", ratio);
    const YearDiary& d = diary();
    // The previous user's store is let go once idle, outside the switch.
    const auto idle = [] { QCoreApplication::processEvents(); };
    const double toFloor = BenchSupport::pairedRatio("user switch", switchOnce, "plain read", [&d] { d.plainRead(); },
                                                     idle, rounds);
    const double toLoad = BenchSupport::pairedRatio("user switch", switchOnce, "load alone", loadOnce, idle, rounds);
    std::printf("user switch / plain read: %.2fx (aim: at most 2.0x); user switch / load alone: %.2fx (what asking "
                "whether the diary can be opened adds)\n",
                toFloor, toLoad);
    double held = 0;
    {
        const FolderLock lock(*Globals::gDataFolder);
        if (lock.outcome() != FolderLock::Outcome::Taken)
            std::abort();
        held = BenchSupport::pairedRatio("user switch, the data folder held", switchOnce, "plain read",
                                         [&d] { d.plainRead(); }, idle, rounds);
    }
    std::printf("user switch, the data folder held / plain read: %.2fx (aim: at most 2.0x)\n", held);
    return 0;
}
