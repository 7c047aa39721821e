// A damaged food-log month beside an ordinary one: a 1.5 GB sparse file whose
// first count is large (7F FF, then zeros) is refused having read only its
// valid part. Both are read by the store's reader, as the program and
// kavora-export read a month: the time of each, the bytes each read, and the
// peak memory of a process (this one, forked) that reads it once. The aim: the damaged month
// refused in under a second, with under 50 MB more than the ordinary month.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <cstdio>
#include <map>

#include "bench_support.h"
#include "year_diary.h"

namespace {

using BenchSupport::YearDiary;

constexpr int32_t kOrdinary = 5;   // the bench year's month, as the writer made it
constexpr int32_t kDamaged = 6;    // replaced by the damaged file
constexpr uint64_t kDamagedSize = 1'500'000'000;

uint64_t bytesRead = 0;
ssize_t countedRead(int fd, void* into, size_t n)
{
    const ssize_t got = ::read(fd, into, n);
    if (got > 0)
        bytesRead += static_cast<uint64_t>(got);
    return got;
}

YearDiary& year()
{
    static YearDiary d(YearDiary::Logged::FromLists);
    return d;
}

// The damaged month in place of month 6: "7F FF", then zeros to 1.5 GB.
void makeDamagedMonth()
{
    const QByteArray path = QFile::encodeName(Globals::gUserMonthlyLog[kDamaged]->NativePath());
    const int fd = ::open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const bool made = fd >= 0 && ::write(fd, "\x7F\xFF", 2) == 2 && ::ftruncate(fd, kDamagedSize) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!made) {
        std::perror("the damaged month could not be made");
        std::exit(1);
    }
}

// One read of `month` by the store's reader; whether it was read.
bool readMonth(int32_t month)
{
    userData& store = *Globals::gCurrentData;
    const bool read = store.readFoodLogMonth(month);
    store.foodLog[static_cast<size_t>(month)] = nullptr;
    return read;
}

// The peak memory of a process (this one, forked) that reads `month` once.
long peakKilobytesOfOneRead(int32_t month)
{
    const pid_t child = ::fork();
    if (child == 0) {
        readMonth(month);
        ::_exit(0);
    }
    int status = 0;
    rusage usage {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child)
        return -1;
    return usage.ru_maxrss;
}

// The peak memory of one read of each month, as the benchmarks found it.
std::map<int32_t, long> peaks;

void BM_ReadMonth(benchmark::State& state)
{
    const auto month = static_cast<int32_t>(state.range(0));
    bool read = false;
    bytesRead = 0;
    for (auto _ : state)
        read = readMonth(month);
    state.counters["read"] = read ? 1 : 0;
    state.counters["bytes_read"] =
        benchmark::Counter(static_cast<double>(bytesRead), benchmark::Counter::kAvgIterations);
    peaks[month] = peakKilobytesOfOneRead(month);
    state.counters["peak_KiB"] = static_cast<double>(peaks[month]);
}
BENCHMARK(BM_ReadMonth)->ArgName("month")->Arg(kOrdinary)->Arg(kDamaged)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    year();
    makeDamagedMonth();
    Seam::SetMsgBoxHandler([](const std::string&) {});
    FolderItem::SetReadCall(&countedRead);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (peaks.count(kOrdinary) == 0 || peaks.count(kDamaged) == 0)
        return 0;
    const long ordinary = peaks[kOrdinary], damaged = peaks[kDamaged];
    std::printf("peak memory of a process reading the month once: ordinary %ld KiB, damaged (1.5 GB sparse, "
                "first count 7F FF) %ld KiB: %+ld KiB (aim: under 50 MB more)\n",
                ordinary, damaged, damaged - ordinary);
    return 0;
}
