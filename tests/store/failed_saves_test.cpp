// Every saver of the data store against every real cause of a failed save: the
// old file is kept byte for byte, the unsaved-changes flag stays set, exactly one
// message names the file, nothing else appears in the folder, and the save works
// once the cause is gone.
#include <functional>
#include <memory>
#include <optional>
#include "common/categories.h"
#include "save_blockers.h"
#include "store_fixture.h"

namespace {

struct Saver {
    const char* name;
    std::function<FolderItemPtr()> file;
    std::function<void(userData&, int)> fill;   // the round's content; each round differs
    std::function<bool(userData&)> save;
    std::function<bool(userData&)> read;
};

void addFoods(userData& s, const std::string& key, int round)
{
    // Long texts: the file must be larger than the space a nearly full disk leaves.
    for (int i = 0; i < 60; ++i) {
        auto item = std::make_shared<foodItem>();
        item->init();
        item->name = std::string(150, static_cast<char>('a' + round)) + std::to_string(i);
        item->measureTyp = "cup";
        item->kiloCalories = 100 + i;
        if (key.empty())
            s.addFoodLogItem(item, i % 2 ? "evening" : "morning", 1 + i % 28, 5);
        else
            s.addFoodItem(item, key);
    }
}

const Saver kSavers[] = {
    {"baseList", [] { return Globals::gUserBaseF; }, [](userData& s, int r) { addFoods(s, "base", r); },
     [](userData& s) { return s.saveDB("base"); }, [](userData& s) { return s.readDB("base"); }},
    {"favoritesList", [] { return Globals::gUserFavoritesF; }, [](userData& s, int r) { addFoods(s, "favorites", r); },
     [](userData& s) { return s.saveDB("favorites"); }, [](userData& s) { return s.readDB("favorites"); }},
    {"categoryNames", [] { return Globals::gUserCategoriesF; },
     [](userData&, int r) {
         Globals::gSetCategories();
         for (int i = 0; i < Globals::gCategoryCount; ++i)
             Globals::gCategory[i] = std::string(200 + r, 'c') + std::to_string(i);
     },
     [](userData& s) { return s.saveCategories(); }, [](userData& s) { return s.readCategories(); }},
    {"foodLogMonth", [] { return Globals::gUserMonthlyLog[5]; }, [](userData& s, int r) { addFoods(s, "", r); },
     [](userData& s) { return s.saveFoodLogMonth(5); }, [](userData& s) { return s.readFoodLogMonth(5); }},
    {"weightMonth", [] { return Globals::gUserMonthlyWtLog[5]; },
     [](userData& s, int r) {
         for (int d = 1; d <= 31; ++d)
             s.WtLog[5]->theDay[d] = 150 + r;
     },
     [](userData& s) { return s.saveWtLogMonth(5); }, [](userData& s) { return s.readWtLogMonth(5); }},
};

void PrintTo(const Saver& s, std::ostream* os) { *os << s.name; }

using Case = std::tuple<Saver, SaveBlock>;

class FailedSaveTest : public StoreTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        // The disk cases put the whole data folder on a small disk of its own.
        if (isDiskBlock(std::get<1>(GetParam())))
            disk = std::make_unique<SmallDisk>(tmp.path());
        StoreTest::SetUp();
    }
    void TearDown() override
    {
        StoreTest::TearDown();
        disk.reset();
    }
    std::unique_ptr<SmallDisk> disk;
};

TEST_P(FailedSaveTest, KeepsTheOldFileTheFlagAndTheFolder)
{
    const auto& [saver, block] = GetParam();
    const auto file = saver.file();
    saver.fill(*store, 0);
    ASSERT_TRUE(saver.save(*store));
    const std::string old = readBytes(file);

    // The size of the new file, then the old file back in place.
    saver.fill(*store, 1);
    ASSERT_TRUE(saver.save(*store));
    const std::string fresh = readBytes(file);
    ASSERT_NE(fresh, old);
    writeBytes(file, old);
    store->dataHasChanged = true;

    {
        SaveBlocker blocker(block, path(file), disk.get(), static_cast<qint64>(fresh.size()));
        const std::string why = blocker.apply();
        if (!why.empty())
            GTEST_SKIP() << saveBlockName(block) << ": " << why;
        const QStringList before = blocker.entries();
        const bool saved = saver.save(*store);
        const QStringList after = blocker.entries();
        blocker.lift();

        EXPECT_FALSE(saved);
        expectOneMessageNaming(file);
        EXPECT_TRUE(store->dataHasChanged);
        EXPECT_EQ(after, before);
    }
    if (block == SaveBlock::FolderInPlace)
        EXPECT_EQ(readBytes(file), "<missing>");
    else
        EXPECT_TRUE(readBytes(file) == old) << "the old file was not kept: " << readBytes(file).size() << " bytes";

    // The cause gone, the same data saves and reads back.
    ASSERT_TRUE(saver.save(*store));
    EXPECT_TRUE(readBytes(file) == fresh);
    EXPECT_TRUE(saver.read(*store));
    EXPECT_TRUE(rec->messages.empty());
    EXPECT_EQ(QDir(QFileInfo(path(file)).absolutePath()).entryList(QDir::Files | QDir::Hidden).filter(".").size(), 0)
        << "a temporary file was left behind";
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + saveBlockName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Savers, FailedSaveTest,
                         ::testing::Combine(::testing::ValuesIn(kSavers), ::testing::ValuesIn(kAllSaveBlocks)),
                         caseName);

}
