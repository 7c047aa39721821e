#pragma once
// The sample store (sample_lists.h) on a temporary user folder, its base and
// favorites lists saved to their files, and the message recorder installed.
#include "food_builder.h"
#include "sample_lists.h"
#include "user_folder.h"
#include "window_test_support.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <memory>
#include <string>
#include <vector>
#include "common/globals.h"
#include "seam_recorder.h"
#include "platform/core/text.h"
#include "store/userdata.h"

class FoodListsTest : public ::testing::Test, public TestSupport::SampleCategories {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(TestSupport::startSampleStore(folder, [](const std::string& name, int cat) {
            return food(name, cat);
        }));
        ASSERT_TRUE(store().saveDB("base"));
        ASSERT_TRUE(store().saveDB("favorites"));
        rec = &Seam::Record();
    }

    void TearDown() override { TestSupport::tearDownWindows(); }

    static userData& store() { return *Globals::gCurrentData; }
    // A new store of the current user, read from the files as opening them reads.
    static void loadAgain()
    {
        Globals::gCurrentData = std::make_shared<userData>();
        store().init();
        store().loadUserFiles();
    }

    static foodItemPtr food(const std::string& name, int category, double kcal = 100)
    {
        return TestSupport::Food(name).category(category).kcal(kcal).fat(2.5).measure("cup").size(1, 0.5, "1/2");
    }

    static QByteArray fileBytes(const FolderItemPtr& file)
    {
        QFile f(file->NativePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QByteArray baseBytes() { return fileBytes(Globals::gUserBaseF); }
    static QByteArray favBytes() { return fileBytes(Globals::gUserFavoritesF); }

    // The names of a list in stored order.
    static std::vector<std::string> names(const std::string& which)
    {
        const auto& list = which == "base" ? store().userBase : store().userFavorites;
        const int32_t count = which == "base" ? store().baseCount : store().favoriteCount;
        std::vector<std::string> out;
        for (int32_t i = 1; i <= count; ++i)
            out.push_back(list[i]->name);
        return out;
    }

    // What the list file holds, read into a fresh store.
    static std::vector<foodItemPtr> reread(const std::string& which)
    {
        std::vector<foodItemPtr> list;
        int32_t count = 0;
        loadFoodListFile(*(which == "base" ? Globals::gUserBaseF : Globals::gUserFavoritesF), list, count);
        return list;
    }

    static void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w, k, m); }
    static void type(QWidget* w, const QString& text) { QTest::keyClicks(w, text); }

    TestSupport::UserFolder folder;
    Seam::Recorder* rec = nullptr;
};
