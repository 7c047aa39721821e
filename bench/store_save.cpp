// Saving one full food-log month (31 days x 4 meals x 8 foods) through the
// store, beside the least a safe save can do with the same bytes: write, fsync,
// rename. The last line prints the ratio of the two. The same save is also
// timed in a locked data folder where 2,000 copies left by other files' saves
// lie beside the month (CPU time: what the save's own work costs there).
#include <benchmark/benchmark.h>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include "bench_support.h"
#include "common/globals.h"
#include "platform/core/folderlock.h"
#include "store/userdata.h"

namespace {

struct Month {
    QTemporaryDir dir;
    std::shared_ptr<userData> store = std::make_shared<userData>();
    std::string bytes;   // the file the store writes
};

Month& month()
{
    static Month m = [] {
        Month m;
        m.store->init();
        // The month is read (found missing) before the first food goes in.
        Globals::gUserMonthlyLog[1] = FolderItem::FromPath(m.dir.path() + "/foodLog1");
        const char* meals[] = {"morning", "midday", "evening", "snack"};
        for (int day = 1; day <= 31; ++day) {
            for (const char* meal : meals) {
                for (int i = 0; i < 8; ++i) {
                    auto item = std::make_shared<foodItem>();
                    item->init();
                    item->name = "Whole wheat bread, slice " + std::to_string(i);
                    item->measureTyp = "item";
                    item->servSizPartTxt = "1/2";
                    item->servSizWhole = 1;
                    item->servSizPart = 0.5;
                    item->kiloCalories = 81 + i;
                    item->carbGrams = 13.8;
                    item->servings = 1.5;
                    m.store->addFoodLogItem(item, meal, day, 1);
                }
            }
        }
        m.store->saveFoodLogMonth(1);
        QFile f(m.dir.path() + "/foodLog1");
        if (f.open(QIODevice::ReadOnly))
            m.bytes = f.readAll().toStdString();
        return m;
    }();
    return m;
}

void BM_StoreSaveMonth(benchmark::State& state)
{
    Month& m = month();
    for (auto _ : state) {
        if (!m.store->saveFoodLogMonth(1))
            state.SkipWithError("the save failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(m.bytes.size()));
}
BENCHMARK(BM_StoreSaveMonth)->Unit(benchmark::kMicrosecond);

bool plainWriteFsyncRename()
{
    Month& m = month();
    return BenchSupport::plainWriteFsyncRename((m.dir.path() + "/plain").toStdString(), m.bytes);
}

void BM_PlainWriteFsyncRename(benchmark::State& state)
{
    Month& m = month();
    for (auto _ : state) {
        if (!plainWriteFsyncRename())
            state.SkipWithError("the plain write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(m.bytes.size()));
}
BENCHMARK(BM_PlainWriteFsyncRename)->Unit(benchmark::kMicrosecond);

// The month in a data folder this process holds, beside 2,000 copies that
// saves of other files left there.
struct Crowded {
    QTemporaryDir dir;
    std::unique_ptr<FolderLock> lock;
    FolderItemPtr file;
};

Crowded& crowded()
{
    static Crowded c = [] {
        Crowded c;
        for (int i = 0; i < 2000; ++i) {
            QFile left(c.dir.path() + QString("/.weightLog%1.AbCdEf.kavora-save").arg(i));
            if (!left.open(QIODevice::WriteOnly))
                std::fprintf(stderr, "a leftover could not be made\n");
        }
        c.lock = std::make_unique<FolderLock>(FolderItem(c.dir.path()));
        if (c.lock->outcome() != FolderLock::Outcome::Taken)
            std::fprintf(stderr, "the data folder could not be locked\n");
        c.file = FolderItem::FromPath(c.dir.path() + "/foodLog1");
        return c;
    }();
    return c;
}

void BM_StoreSaveMonthBesideLeftovers(benchmark::State& state)
{
    Month& m = month();
    Crowded& c = crowded();
    const FolderItemPtr own = Globals::gUserMonthlyLog[1];
    Globals::gUserMonthlyLog[1] = c.file;
    for (auto _ : state) {
        if (!m.store->saveFoodLogMonth(1))
            state.SkipWithError("the save failed");
    }
    Globals::gUserMonthlyLog[1] = own;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(m.bytes.size()));
}
BENCHMARK(BM_StoreSaveMonthBesideLeftovers)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    const int rounds = BenchSupport::roundsArg(argc, argv);
    const double ratio = BenchSupport::runForRatio(argc, argv, "BM_StoreSaveMonth", "BM_PlainWriteFsyncRename");
    if (ratio > 0)
        std::printf("store save / plain write+fsync+rename: %.2fx (file of %zu bytes)\n", ratio, month().bytes.size());
    BenchSupport::pairedRatio("store save", [] { month().store->saveFoodLogMonth(1); }, "plain write+fsync+rename",
                              [] { plainWriteFsyncRename(); }, {}, rounds);
    return 0;
}
