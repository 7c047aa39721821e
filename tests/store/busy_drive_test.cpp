// The store's saves on a drive that renames and removes no open file, as
// Samba through a FUSE client answers (EBUSY): the tests' own FUSE drive,
// mounted over the data folder, keeps that rule, and every kind of save the
// store makes goes through, twice (made, then replaced), leaving nothing.
#include <QDir>
#include <QFile>
#include <cerrno>
#include <functional>
#include <memory>

#include "fuse_mount.h"
#include "store_fixture.h"

namespace {
using TestSupport::FuseMount;

class BusyDriveStoreTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The data folder's content goes to the server's side, and the drive
        // shows it where the store looks.
        const QString shown = tmp.root() + "/kavora Data";
        ASSERT_TRUE(QDir().rename(shown, server));
        ASSERT_TRUE(QDir().mkdir(shown));
        drive = std::make_unique<FuseMount>(server, shown, FuseMount::Locks::KeptOnTheMount,
                                            FuseMount::OpenFiles::Busy);
    }
    void TearDown() override
    {
        drive.reset();
        StoreTest::TearDown();
    }

    // What the server's side holds below the data folder that is hidden and
    // not the lock file: what a save left.
    QStringList leftBehind() const
    {
        QStringList left;
        for (const QString& folder : {QString(), QString("/Ann's Data"), QString("/Ann's Data/2010")})
            for (const QString& name : QDir(server + folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
                if (name.startsWith('.'))
                    left << folder + "/" + name;
        return left;
    }

    const QString server = tmp.root() + "/server";
    std::unique_ptr<FuseMount> drive;
};

struct Save {
    const char* name;
    std::function<bool(userData&)> save;
};
}

TEST_F(BusyDriveStoreTest, EverySaveOfTheStoreGoesThroughAndLeavesNothing)
{
    if (!drive->whyNot().empty()) {
        FuseMount::excuseSkipWhereItCannotBe();
        GTEST_SKIP() << drive->whyNot();
    }
    const Save saves[] = {
        {"a list", [](userData& s) { return s.saveDB("base"); }},
        {"the categories", [](userData& s) { return s.saveCategories(); }},
        {"a food log month", [](userData& s) { return s.saveFoodLogMonth(5); }},
        {"a weight month", [](userData& s) { return s.saveWtLogMonth(5); }},
    };
    store->addFoodItem(food("apple"), "base");
    store->addFoodLogItem(food("pear"), "morning", 3, 5);
    store->WtLog[5]->theDay[3] = 150;
    Globals::gSetCategories();
    for (const Save& s : saves) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(s.save(*store)) << "made";
        EXPECT_TRUE(s.save(*store)) << "replaced";
    }
    EXPECT_TRUE(rec->messages.empty()) << rec->messages.front();
    EXPECT_EQ(leftBehind(), QStringList());
    EXPECT_TRUE(QFile::exists(server + "/Ann's Data/2010/foodLog5"));
    EXPECT_TRUE(store->readFoodLogMonth(5));
}
