// A food added to a base list of 20,000 foods and the list saved, as the add
// window does it, beside the least a safe save can do with the same bytes:
// write, fsync, rename.
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "common/globals.h"
#include "store/userdata.h"
#include "year_diary.h"

namespace {

constexpr int32_t kFoods = 20000;

struct BaseList {
    QTemporaryDir dir;
    userData store;
    foodItemPtr added = BenchSupport::benchFood(kFoods + 1);
    std::string bytes;   // the file with the food added

    BaseList()
    {
        store.init();
        for (int32_t i = 1; i <= kFoods; ++i)
            store.addFoodItem(BenchSupport::benchFood(i), "base");
        Globals::gUserBaseF = FolderItem::FromPath(dir.path() + "/baseList");
        addAndSave();
        QFile f(Globals::gUserBaseF->NativePath());
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll().toStdString();
    }

    void addAndSave()
    {
        store.addFoodItem(added, "base");
        if (!store.saveDB("base"))
            std::abort();
    }

    // The list as it was before the add (not saved: the next add saves it again).
    void takeBack()
    {
        store.userBase.resize(static_cast<size_t>(kFoods) + 1);
        store.baseCount = kFoods;
    }
};

}

int main(int argc, char** argv)
{
    const int rounds = BenchSupport::roundsArg(argc, argv);
    BaseList list;
    const std::string plain = (list.dir.path() + "/plain").toStdString();
    BenchSupport::pairedRatio(
        "food added to 20,000 and saved", [&list] { list.addAndSave(); }, "plain write+fsync+rename",
        [&] { BenchSupport::plainWriteFsyncRename(plain, list.bytes); }, {}, rounds, 1, [&list] { list.takeBack(); });
    std::printf("(list file of %zu bytes)\n", list.bytes.size());
    return 0;
}
