// The main window's "Change Date" end to end: calendar through the dialog seam,
// the store's month files in a temporary folder.
#include "window_test_support.h"
#include "fixed_clock.h"
#include "food_builder.h"
#include "user_folder.h"
#include <gtest/gtest.h>
#include <functional>
#include <tuple>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include "app/app.h"
#include "common/globals.h"
#include "seam_recorder.h"
#include "platform/core/folderitem.h"
#include "platform/gui/labeltext.h"
#include "modal_script.h"
#include "store/userdata.h"
#include "time_of_day.h"
#include "windows/calendar/calendarwindow.h"
#include "windows/categories/managecats.h"
#include "windows/foodlists/foodlist.h"
#include "windows/foodlists/managefoodlistw.h"
#include "windows/foodlog/foodlog.h"
#include "windows/foodlog/foodlogsml.h"
#include "windows/main/main.h"
#include "ui_calendarwindow.h"
#include "ui_foodlog.h"
#include "ui_main.h"
#include "window_refs.h"

namespace {

// Compared whole with the recorded message; \r separates its lines.
const std::string kRefusal = "Changes have been made\rPlease Save or Cancel before closing.";

// Every food here has 100 kcal; only the name matters to the checks.
foodItemPtr food(const std::string& name)
{
    return TestSupport::Food(name).kcal(100);
}

class ChangeDateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Globals and clock are set before anything reads them; the checks expect the current date
        // to read 3/15/2010 at 9:30.
        Globals::resetToFirstValues();
        TestSupport::setClockToMarch15();
        rec = &Seam::Record();

        // Points the user folders into the temporary folder, so the month files below land there.
        ASSERT_TRUE(tmp.pointGlobals());
        Globals::gCurrentData = std::make_shared<userData>();
        store().init();
        // Month files on disk: March 2010 and March 2011.
        writeMonth(2011, 3, 15, "Rye");
        writeMonth(2010, 3, 15, "Oats");
        // What is in memory differs from the files, so a read shows: put in
        // memory alone, as an add would read the month first.
        store().init();
        // Markers live only in memory: a month read from its file loses its marker, and March
        // holds "Oats" on disk, while April has no file and keeps its marker.
        for (const auto& [name, month, day] : {std::tuple{"March marker", 3, 15}, std::tuple{"April marker", 4, 1}}) {
            foodLogDay& marked = *store().foodLog[month]->theDay[day];
            marked.morning.push_back(food(name));
            marked.morningCount = 1;
        }
        // Both lists and the categories saved empty, so known as opening a
        // user leaves them: the food list window shows them without a read.
        for (const FolderItemPtr& f : {Globals::gUserBaseF, Globals::gUserFavoritesF, Globals::gUserCategoriesF})
            QFile::remove(f->NativePath());
        ASSERT_TRUE(store().saveDB("base") && store().saveDB("favorites") && store().saveCategories());
        // Cleared after the saves so Change Date is not refused for unsaved changes.
        store().dataHasChanged = false;
        // Each test then sees only the messages its own actions cause.
        rec->messages.clear();

        app = &App();
        TestSupport::forgetAppWindows(*app);
        main = Window::Make<Main>();
        app->myMainW = main;
    }

    void TearDown() override
    {
        TestSupport::tearDownWindows();
    }

    static userData& store() { return *Globals::gCurrentData; }

    // Saves one food on one day as the month file of that year, then points the
    // store back at 2010 with empty months.
    void writeMonth(int year, int month, int day, const std::string& name)
    {
        // The month file goes into the folder of the year switched to; switching back leaves 2010
        // current.
        store().changeYear(year);
        store().addFoodLogItem(food(name), "morning", day, month);
        ASSERT_TRUE(store().saveFoodLogMonth(month));
        store().changeYear(2010);
    }

    // Slot 1 holds the first food, matching a count of 1; an absent month or day, or no food,
    // gives an empty string.
    static std::string morning(int month, int day)
    {
        const auto& m = store().foodLog.at(month);
        if (!m || !m->theDay.at(day) || m->theDay[day]->morningCount < 1)
            return "";
        return m->theDay[day]->morning.at(1)->name;
    }

    bool yearFolderExists(int year) const { return QDir(tmp.yearPath(year)).exists(); }

    // Presses Change Date; the calendar, when it is shown, runs `answer`.
    void changeDate(std::function<void(CalendarWindow&)> answer)
    {
        // Without an answer no script is given, so a calendar shown anyway fails the test.
        if (answer)
            script.Answer([answer](Window& w) { answer(static_cast<CalendarWindow&>(w)); });
        main->Show();
        main->findChild<QPushButton*>("PBDate")->click();
    }

    TestSupport::UserFolder tmp;
    ModalScript script{[](const std::string& m) { ADD_FAILURE() << m; }};
    Seam::Recorder* rec = nullptr;
    class App* app = nullptr;
    Main* main = nullptr;
};

using Answer = std::function<void(CalendarWindow&)>;
// Clicks the cell of day d in the month the calendar shows.
void day(CalendarWindow& c, int d) { c.DayButton[c.model().cellOf(d)]->click(); }

TEST_F(ChangeDateTest, NoOtherDayChosenChangesNothing)
{
    const struct {
        const char* name;
        Answer answer;
    } cases[] = {
        {"OK at once", [](CalendarWindow& c) { c.ui->OKButton->click(); }},
        {"Cancel after choosing", [](CalendarWindow& c) { c.ui->YearLeft->click(); day(c, 2); c.ui->CancelButton->click(); }},
        {"close box after coming back", [](CalendarWindow& c) { day(c, 2); day(c, 15); c.close(); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh, open food list each case lets the check below prove the press closed it.
        app->foodListW = Window::Make<foodList>();
        windowAs<foodList>(app->foodListW)->init(main);
        SetLabelText(main->ui->stDate, "untouched");
        changeDate(k.answer);
        EXPECT_EQ(Globals::gCurrentDate.ShortDate(), "3/15/2010");
        EXPECT_EQ(morning(3, 15), "March marker");   // no file read
        EXPECT_FALSE(yearFolderExists(2009));   // no year switch
        EXPECT_EQ(LabelText(main->ui->stDate), "untouched");
        EXPECT_FALSE(windowOpenFlags::gFoodListWOpen);   // closed by the press, not reopened
        EXPECT_TRUE(rec->messages.empty()) << (rec->messages.empty() ? "" : rec->messages[0]);
    }
}

TEST_F(ChangeDateTest, ChosenDateMovesTheCurrentDateAndTheFoodLog)
{
    const struct {
        const char* name;
        Answer answer;
        const char* date;          // gCurrentDate afterwards
        const char* label;
        int newYear;               // 0: the year stays 2010
        const char* march15;       // morning of 15 March in memory afterwards
        const char* april1;
    } cases[] = {
        {"another day of the month: its file is read again",
         [](CalendarWindow& c) { day(c, 20); c.ui->OKButton->click(); },
         "3/20/2010", "Sat, Mar 20, 2010", 0, "Oats", "April marker"},
        {"a month without a file stays as it was",
         [](CalendarWindow& c) { c.MonthButton[3]->click(); day(c, 2); c.ui->OKButton->click(); },
         "4/2/2010", "Fri, Apr 2, 2010", 0, "March marker", "April marker"},
        {"same day of another year: the year switches and its month is read",
         [](CalendarWindow& c) { c.ui->YearRight->click(); c.ui->OKButton->click(); },
         "3/15/2011", "Tue, Mar 15, 2011", 2011, "Rye", ""},
        {"a year without a folder: made, months empty",
         [](CalendarWindow& c) { c.ui->YearLeft->click(); day(c, 31); c.close(); },
         "3/31/2009", "Tue, Mar 31, 2009", 2009, "", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts again from the fixture's state, since an earlier case moved the date,
        // the year and the months in memory.
        TearDown();
        SetUp();
        // Checks below that the chosen date is written into this same global object, not a
        // replacement.
        const Date* const object = &Globals::gCurrentDate;
        changeDate(k.answer);
        EXPECT_EQ(&Globals::gCurrentDate, object);
        EXPECT_EQ(Globals::gCurrentDate.ShortDate(), k.date);
        // The clock's 9:30 stays; only the date moves.
        EXPECT_EQ(timeOfDay(Globals::gCurrentDate).hour, 9);   // the whole instant, time of day kept
        EXPECT_EQ(timeOfDay(Globals::gCurrentDate).minute, 30);
        EXPECT_EQ(LabelText(main->ui->stDate), k.label);
        EXPECT_EQ(morning(3, 15), k.march15);
        EXPECT_EQ(morning(4, 1), k.april1);
        EXPECT_FALSE(store().dataHasChanged);
        if (k.newYear) {
            EXPECT_TRUE(yearFolderExists(k.newYear));
            // After a year switch the month logs point into the folder named after the new year.
            EXPECT_EQ(QFileInfo(Globals::gUserMonthlyLog.at(1)->NativePath()).dir().dirName().toStdString(),
                      std::to_string(k.newYear));
        }
        EXPECT_TRUE(rec->messages.empty());
    }
}

TEST_F(ChangeDateTest, RefusedWhileTheFoodLogHoldsUnsavedChanges)
{
    app->foodLogW = Window::Make<foodLog>();
    windowAs<foodLog>(app->foodLogW)->init(main);
    store().dataHasChanged = true;
    rec->messages.clear();
    // The refusal must come before any calendar is shown.
    changeDate(nullptr);   // no calendar may be shown: the script fails on one

    EXPECT_EQ(rec->messages, std::vector<std::string>{kRefusal});
    EXPECT_TRUE(windowOpenFlags::gFoodLogWOpen);
    // The refused press brings the food log with its changes to the front.
    EXPECT_EQ(Window::Front(), app->foodLogW.data());
    EXPECT_EQ(Globals::gCurrentDate.ShortDate(), "3/15/2010");
    EXPECT_EQ(LabelText(main->ui->stDate), "Mon, Mar 15, 2010");
}

TEST_F(ChangeDateTest, AnOpenFoodLogWithoutChangesClosesAndStaysClosed)
{
    app->foodLogW = Window::Make<foodLog>();
    windowAs<foodLog>(app->foodLogW)->init(main);
    changeDate([](CalendarWindow& c) {
        // The press closes the food log before the calendar is shown.
        EXPECT_FALSE(windowOpenFlags::gFoodLogWOpen);
        day(c, 16);
        c.ui->OKButton->click();
    });
    EXPECT_FALSE(windowOpenFlags::gFoodLogWOpen);
    EXPECT_EQ(Globals::gCurrentDate.ShortDate(), "3/16/2010");
    EXPECT_TRUE(rec->messages.empty());
}

}  // namespace
