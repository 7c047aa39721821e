// The heap a user's full year takes once loaded, beside the bytes of the files it
// was read from. Two years: one logged as a user logs (copies of list foods) and
// one where every logged food is a food of its own, with a name of its own.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <malloc.h>

#include "bench_support.h"
#include "year_diary.h"

namespace {

using BenchSupport::YearDiary;

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// The bytes in memory per byte on disk of one load of `logged`.
double memoryPerDiskByte(YearDiary::Logged logged, const char* label)
{
    YearDiary diary(logged);
    int64_t disk = 0;
    for (const std::string& f : diary.files)
        disk += QFileInfo(QString::fromStdString(f)).size();
    // A loaded store first, so that what stays between loads (file variables,
    // categories) is already there; then only the store is measured.
    UserSwitch::loadUser(YearDiary::kUser);
    Globals::gCurrentData.reset();
    QCoreApplication::processEvents();
    const size_t before = heapInUse();
    UserSwitch::loadUser(YearDiary::kUser);
    QCoreApplication::processEvents();
    const size_t after = heapInUse();
    const double ratio = static_cast<double>(after - before) / static_cast<double>(disk);
    std::printf("diary in memory / on disk, %s: %.2fx (%zu bytes for %lld on disk)\n", label, ratio, after - before,
                static_cast<long long>(disk));
    Globals::gCurrentData.reset();
    return ratio;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    memoryPerDiskByte(YearDiary::Logged::FromLists, "foods logged from the lists");
    memoryPerDiskByte(YearDiary::Logged::EachItsOwn, "every logged food its own");
    return 0;
}
