// The store's saves on a drive that renames and removes no open file, as
// Samba through a FUSE client answers (EBUSY): the tests' own FUSE drive,
// mounted over the data folder, keeps that rule, and every kind of save the
// store makes goes through, twice (made, then replaced), leaving nothing.
#include <QDir>
#include <QFile>
#include <cerrno>
#include <functional>
#include <map>
#include <memory>

#include "fuse_mount.h"
#include "store/yearfolders.h"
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

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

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

// While the drive's server cannot be reached (every call answers EIO), what
// the diary holds there is never taken for missing: a month is not read as
// one without entries, the lists and categories are not replaced by the
// defaults, its years are not taken for none, and the server's files are
// left as they were.
TEST_F(BusyDriveStoreTest, WhatCannotBeLookedAtIsNeverTakenForMissing)
{
    if (!drive->whyNot().empty()) {
        FuseMount::excuseSkipWhereItCannotBe();
        GTEST_SKIP() << drive->whyNot();
    }
    store->addFoodItem(food("apple"), "base");
    store->addFoodLogItem(food("pear"), "morning", 3, 5);
    store->WtLog[5]->theDay[3] = 150;
    Globals::gSetCategories();
    Globals::gCategory[0] = "Mine";
    ASSERT_TRUE(store->saveDB("base"));
    ASSERT_TRUE(store->saveCategories());
    ASSERT_TRUE(store->saveFoodLogMonth(5));
    ASSERT_TRUE(store->saveWtLogMonth(5));
    const QStringList files = {"/Ann's Data/baseList", "/Ann's Data/categoryNames", "/Ann's Data/2010/foodLog5",
                               "/Ann's Data/2010/wtLog5"};
    std::map<QString, QByteArray> before;
    for (const QString& f : files)
        before[f] = bytesOf(server + f);

    ASSERT_TRUE(drive->setReachable(false));
    const Save reads[] = {
        {"a food log month", [](userData& s) { return s.readFoodLogMonth(5); }},
        {"a weight month", [](userData& s) { return s.readWtLogMonth(5); }},
        {"a list", [](userData& s) { return s.readDB("base"); }},
        {"the categories", [](userData& s) { return s.loadCategories(); }},
    };
    for (const Save& r : reads) {
        SCOPED_TRACE(r.name);
        rec->messages.clear();
        EXPECT_FALSE(r.save(*store));
        ASSERT_FALSE(rec->messages.empty());
        EXPECT_NE(rec->messages.front().find("could not be read: Input/output error"), std::string::npos) << rec->messages.front();
    }
    // Nor are its years taken for none.
    int unlisted = 0;
    EXPECT_EQ(YearFolders::Years(*Globals::gUserFolder, &unlisted), std::vector<int32_t>{});
    EXPECT_EQ(unlisted, EIO);
    ASSERT_TRUE(drive->setReachable(true));
    EXPECT_EQ(YearFolders::Years(*Globals::gUserFolder, &unlisted), std::vector<int32_t>{2010});
    EXPECT_EQ(unlisted, 0);
    for (const QString& f : files)
        EXPECT_EQ(bytesOf(server + f), before[f]) << f.toStdString();
    EXPECT_EQ(leftBehind(), QStringList());
}
