#pragma once
// The sample store (sample_lists.h) on a temporary user folder, unsaved, the
// clock on 15 March 2010, the main window, and the message recorder and dialog
// script installed.
#include "check_lists.h"
#include "window_test_support.h"
#include "food_builder.h"
#include "fixed_clock.h"
#include "sample_lists.h"
#include "user_folder.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <utility>
#include <vector>
#include "app/app.h"
#include "common/globals.h"
#include "ui/selone.h"
#include "platform/core/dialogs.h"
#include "seam_recorder.h"
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "modal_script.h"
#include "platform/gui/popupmenu.h"
#include "store/userdata.h"
#include "windows/categories/managecats.h"
#include "windows/foodlists/foodlist.h"
#include "windows/foodlists/managefoodlistw.h"
#include "windows/foodlog/foodlog.h"
#include "windows/foodlog/foodlogsml.h"
#include "windows/main/main.h"
#include "window_refs.h"

class FoodLogTest : public ::testing::Test, public TestSupport::SampleCategories {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(TestSupport::startSampleStore(tmp, [](const std::string& name, int cat) {
            return food(name, 100, cat);
        }));
        TestSupport::setClockToMarch15();

        rec = &Seam::Record();
        app = &App();
        TestSupport::forgetAppWindows(*app);
        // The food log windows (776 px wide with their frame) open at mainLeft + 50:
        // this keeps them wholly on the 800 px wide test screen there.
        app->mainLeft = -30;
        main = Window::Make<Main>();
        app->myMainW = main;
    }

    void TearDown() override
    {
        TestSupport::tearDownWindows();
    }

    static userData& store() { return *Globals::gCurrentData; }

    static foodItemPtr food(const std::string& name, double kcal, int category = 0)
    {
        return TestSupport::Food(name).kcal(kcal).category(category);
    }
    static foodItemPtr food(const std::string& name, double kcal, double fat, double fiber, double protein,
                            double sugar, double carbs)
    {
        return TestSupport::Food(name).kcal(kcal).fat(fat).fiber(fiber).protein(protein).sugar(sugar).carbs(carbs);
    }
    // Logs a food on the day shown (15 March 2010), leaving the store unmarked.
    static void log(const std::string& meal, const foodItemPtr& f, int day = 15, int month = 3)
    {
        store().addFoodLogItem(f, meal, day, month);
    }

    // The names logged in one meal of a day in the store, in order.
    static std::vector<std::string> meal(int day, const std::string& which, int month = 3)
    {
        const ConstMeal m = std::as_const(*store().foodLog.at(month)->theDay.at(day)).meal(which).value();
        std::vector<std::string> out;
        for (int i = 1; i <= m.count; ++i)
            out.push_back(m.entries.at(i)->name);
        return out;
    }

    // Opens the window as the main window's "Daily Log" button does.
    foodLog* open()
    {
        main->Show();
        main->findChild<QPushButton*>("DailyLog_button")->click();
        EXPECT_TRUE(windowOpenFlags::gFoodLogWOpen);
        QApplication::processEvents();   // the new window becomes the active one
        return windowAs<foodLog>(app->foodLogW);
    }

    static std::string text(const QLabel* l) { return LabelText(l); }
    static uint32_t color(const QLabel* l) { return l->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF; }

    // The names shown by a list, top to bottom, and its keys.
    static std::vector<std::string> column(const Listbox* list, int c) { return TestSupport::column(list, c); }
    static std::vector<std::string> names(const Listbox* list) { return column(list, 2); }
    static std::vector<std::string> keys(const Listbox* list) { return column(list, 0); }
    static int checkedRows(const Listbox* list)
    {
        int n = 0;
        for (int r = 0; r < list->ListCount(); ++r)
            n += list->CellCheck(r, 1) || list->Selected(r);
        return n;
    }

    // A user's click on a row of a check list.
    static void clickRow(selOne* list, int row) { TestSupport::clickRow(list, row); }
    static void clickHeader(Listbox* list, int column) { TestSupport::clickHeader(list, column); }

    QString monthFile(int month, int year = 2010) const
    {
        return tmp.yearPath(year) + "/foodLog" + QString::number(month);
    }
    bool exists(int month, int year = 2010) const { return QFile::exists(monthFile(month, year)); }

    TestSupport::UserFolder tmp;
    ModalScript script{[](const std::string& m) { ADD_FAILURE() << m; }};
    Seam::Recorder* rec = nullptr;
    class App* app = nullptr;
    Main* main = nullptr;
};
