// The daily food log's Save on a full disk: the month file and the day shown
// stay as they were, the changes stay unsaved (the window will not close over
// them), one message names the file, and Save works once there is room.
#include <memory>
#include "foodlog_fixture.h"
#include "save_blockers.h"
#include "ui_foodlog.h"

namespace {

class FoodLogFullDiskTest : public FoodLogTest {
protected:
    void SetUp() override
    {
        disk = std::make_unique<SmallDisk>(tmp.root());
        FoodLogTest::SetUp();
    }
    void TearDown() override
    {
        FoodLogTest::TearDown();
        disk.reset();
    }
    static std::string fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
    }
    // The day's snack and the other day's midday meal, as names.
    static std::string logged()
    {
        const auto& month = *store().foodLog[3];
        std::string out;
        for (const auto& [day, key] : {std::pair{15, "snack"}, std::pair{2, "midday"}}) {
            const auto meal = month.theDay[day]->meal(key);
            for (int i = 1; i <= meal->readable(); ++i)
                out += meal->at(i)->name + ";";
        }
        return out;
    }
    std::unique_ptr<SmallDisk> disk;
};

TEST_F(FoodLogFullDiskTest, SaveKeepsTheMonthAndTheUnsavedChanges)
{
    log("morning", food("Oats", 100));
    log("midday", food("Other day", 300), 2);
    foodLog* w = open();
    w->ui->SavePB->click();
    const std::string saved = fileBytes(monthFile(3));
    ASSERT_NE(saved, "<missing>");
    log("snack", food("Tea", 5));
    store().dataHasChanged = true;

    SaveBlocker full(SaveBlock::FullDisk, monthFile(3), disk.get(), 0);
    const std::string why = full.apply();
    if (!why.empty())
        GTEST_SKIP() << why;
    rec->messages.clear();
    w->ui->SavePB->click();
    ASSERT_EQ(rec->messages.size(), 1u);
    EXPECT_NE(rec->messages[0].find(monthFile(3).toStdString()), std::string::npos) << rec->messages[0];
    EXPECT_TRUE(store().dataHasChanged);
    EXPECT_TRUE(fileBytes(monthFile(3)) == saved);
    EXPECT_EQ(logged(), "Tea;Other day;");
    rec->messages.clear();
    w->ui->ClosePB->click();
    EXPECT_TRUE(w->IsOpen());
    full.lift();

    rec->messages.clear();
    w->ui->SavePB->click();
    EXPECT_TRUE(rec->messages.empty());
    EXPECT_FALSE(store().dataHasChanged);
    ASSERT_TRUE(store().readFoodLogMonth(3));
    EXPECT_EQ(logged(), "Tea;Other day;");
    w->ui->ClosePB->click();
    EXPECT_FALSE(w->IsOpen());
}

}
