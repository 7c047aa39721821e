// Removing, clearing, saving and "Cancel Changes" against month files in a
// temporary folder, and the change of date through the calendar.
#include "foodlog_fixture.h"

#include <QRadioButton>
#include <QToolButton>
#include "windows/calendar/calendarwindow.h"
#include "ui_calendarwindow.h"
#include "ui_foodlog.h"
#include "ui_main.h"
#include "ui_message.h"
#include "window_refs.h"

namespace {
using Names = std::vector<std::string>;
const std::string kNoRow = "Please Select an Item \rAnd Try Again.";
const std::string kDateRefusal = "Changes have been made\rPlease Save or Cancel before Continuing.";
const std::string kCloseRefusal = "Changes have been made\rPlease Save or Cancel before closing.";

void pickDay(CalendarWindow& c, int day) { c.DayButton[c.model().cellOf(day)]->click(); }
}

TEST_F(FoodLogTest, RemoveTakesTheEntryNamedByTheChosenRow)
{
    for (const char* name : {"Oats", "Toast", "Jam"})
        log("morning", food(name, 100));
    log("evening", food("Soup", 250));
    foodLog* w = open();

    clickRow(w->ui->sel1Morning, 1);
    w->ui->removePB->click();
    EXPECT_EQ(meal(15, "morning"), (Names{"Oats", "Jam"}));
    EXPECT_EQ(names(w->ui->sel1Morning), (Names{"Oats", "Jam"}));
    EXPECT_EQ(keys(w->ui->sel1Morning), (Names{"1", "2"}));
    EXPECT_EQ(text(w->ui->STMcals), "200");
    EXPECT_EQ(text(w->ui->totCalST), "450");
    EXPECT_TRUE(store().dataHasChanged);
    EXPECT_EQ(w->ui->sel1Morning->mySelection, -1);

    // Nothing chosen any more: the message, and nothing else changes.
    w->ui->removePB->click();
    EXPECT_EQ(rec->messages, Names{kNoRow});
    EXPECT_EQ(meal(15, "morning"), (Names{"Oats", "Jam"}));

    // The meal is the button that is on, not the list with a checked row.
    clickRow(w->ui->sel1Morning, 0);
    w->ui->eveningRB->setChecked(true);
    w->ui->removePB->click();
    EXPECT_EQ(rec->messages, (Names{kNoRow, kNoRow}));
    EXPECT_EQ(meal(15, "morning"), (Names{"Oats", "Jam"}));
    EXPECT_EQ(meal(15, "evening"), Names{"Soup"});

    clickRow(w->ui->sel1Evening, 0);
    w->ui->removePB->click();
    EXPECT_EQ(meal(15, "evening"), Names{});
    EXPECT_EQ(text(w->ui->STEvCals), "");
}

TEST_F(FoodLogTest, ClearDaySaveAndCancelChangesAgainstTheMonthFile)
{
    log("morning", food("Oats", 100));
    log("snack", food("Nuts", 200));
    log("midday", food("Other day", 300), 2);
    foodLog* w = open();
    ASSERT_FALSE(exists(3));

    // Save writes the whole month, also with nothing changed.
    w->ui->SavePB->click();
    ASSERT_TRUE(exists(3));
    EXPECT_FALSE(store().dataHasChanged);

    // Changes on the day shown and on another day of the month.
    w->ui->clearDayPB->click();
    EXPECT_TRUE(store().dataHasChanged);
    EXPECT_EQ(names(w->ui->sel1Snack), Names{});
    EXPECT_EQ(text(w->ui->totCalST), "0");
    store().deleteFoodLogItem(1, "midday", 2, 3);
    EXPECT_TRUE(rec->messages.empty());   // neither asks

    // "Cancel Changes" brings the saved month back, every day of it.
    w->ui->cancelPB->click();
    EXPECT_FALSE(store().dataHasChanged);
    EXPECT_EQ(meal(15, "morning"), Names{"Oats"});
    EXPECT_EQ(meal(15, "snack"), Names{"Nuts"});
    EXPECT_EQ(meal(2, "midday"), Names{"Other day"});
    EXPECT_EQ(names(w->ui->sel1Snack), Names{"Nuts"});
    EXPECT_EQ(text(w->ui->totCalST), "300");

    // A cleared and saved day stays empty after a restart of the month.
    w->ui->clearDayPB->click();
    w->ui->SavePB->click();
    EXPECT_FALSE(store().dataHasChanged);
    store().addFoodLogItem(food("Unsaved", 5), "morning", 15, 3);
    store().dataHasChanged = true;
    w->ui->cancelPB->click();
    EXPECT_EQ(meal(15, "morning"), Names{});
    EXPECT_EQ(meal(2, "midday"), Names{"Other day"});
    EXPECT_TRUE(rec->messages.empty());

    w->ui->ClosePB->click();
    EXPECT_FALSE(w->IsOpen());
}

TEST_F(FoodLogTest, CancelChangesInAMonthNeverSavedEmptiesTheDayAndSavesIt)
{
    log("morning", food("Oats", 100));
    foodLog* w = open();
    store().dataHasChanged = true;

    w->ui->cancelPB->click();
    EXPECT_EQ(meal(15, "morning"), Names{});
    EXPECT_EQ(names(w->ui->sel1Morning), Names{});
    EXPECT_FALSE(store().dataHasChanged);
    ASSERT_TRUE(exists(3));
    EXPECT_EQ(QFileInfo(monthFile(3)).size(), 256);   // 32 empty days
    EXPECT_TRUE(rec->messages.empty());

    // From now on the month has a file, and a second press reads it.
    store().addFoodLogItem(food("Later", 5), "evening", 15, 3);
    w->ui->cancelPB->click();
    EXPECT_EQ(meal(15, "evening"), Names{});
    EXPECT_EQ(QFileInfo(monthFile(3)).size(), 256);
}

TEST_F(FoodLogTest, ANewDateIsRefusedWhileChangesAreUnsaved)
{
    log("morning", food("Oats", 100));
    foodLog* w = open();
    clickRow(w->ui->sel1Morning, 0);
    w->ui->removePB->click();

    // No answer is queued: a calendar shown now would fail the test.
    w->ui->newDatePB->click();
    w->ui->ClosePB->click();
    EXPECT_EQ(rec->messages, (Names{kDateRefusal, kCloseRefusal}));
    EXPECT_EQ(Globals::gCurrentDate.ShortDate(), "3/15/2010");
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(script.Shown().size(), 0u);
}

TEST_F(FoodLogTest, ANewDateInTheSameYearReadsItsMonth)
{
    // April 2010 on disk; memory holds something else for that day.
    log("morning", food("Saved", 120), 2, 4);
    ASSERT_TRUE(store().saveFoodLogMonth(4));
    store().clearFoodLogDay(2, 4);
    log("morning", food("Memory only", 1), 2, 4);
    store().dataHasChanged = false;
    const double timeOfDay = std::fmod(Globals::gCurrentDate.TotalSeconds(), 86400);

    foodLog* w = open();
    SetLabelText(main->ui->stDate, "untouched");

    // Cancel changes nothing at all.
    script.Answer([](Window& cal) {
        auto& c = static_cast<CalendarWindow&>(cal);
        c.MonthButton[3]->click();
        pickDay(c, 2);
        c.ui->CancelButton->click();
    });
    w->ui->newDatePB->click();
    EXPECT_EQ(Globals::gCurrentDate.ShortDate(), "3/15/2010");
    EXPECT_EQ(LabelText(main->ui->stDate), "untouched");
    EXPECT_EQ(meal(2, "morning", 4), Names{"Memory only"});

    script.Answer([](Window& cal) {
        auto& c = static_cast<CalendarWindow&>(cal);
        c.MonthButton[3]->click();
        pickDay(c, 2);
        c.ui->OKButton->click();
    });
    w->ui->newDatePB->click();
    EXPECT_EQ(Globals::gCurrentDate.ShortDate(), "4/2/2010");
    EXPECT_EQ(std::fmod(Globals::gCurrentDate.TotalSeconds(), 86400), timeOfDay);
    EXPECT_EQ(names(w->ui->sel1Morning), Names{"Saved"});
    EXPECT_EQ(text(w->ui->totCalST), "120");
    EXPECT_EQ(text(w->ui->dateST), "Friday, April 2, 2010");
    EXPECT_EQ(LabelText(main->ui->stDate), "Fri, Apr 2, 2010");
    EXPECT_EQ(w->newDate.get(), windowAs<CalendarWindow>(app->calW)->init().get());
    // The source lists stay as they were.
    EXPECT_EQ(w->ui->typToShow->ListIndex(), 0);
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(FoodLogTest, ANewDateInAnotherYearSwitchesTheYear)
{
    // March 2011 on disk.
    store().changeYear(2011);
    log("evening", food("Next year", 300), 15, 3);
    ASSERT_TRUE(store().saveFoodLogMonth(3));
    store().changeYear(2010);
    log("morning", food("This year", 100), 15, 3);
    log("morning", food("May this year", 100), 1, 5);
    store().dataHasChanged = false;

    foodLog* w = open();
    script.Answer([](Window& cal) {
        auto& c = static_cast<CalendarWindow&>(cal);
        c.ui->YearRight->click();
        c.ui->OKButton->click();
    });
    w->ui->newDatePB->click();
    EXPECT_EQ(Globals::gCurrentDate.ShortDate(), "3/15/2011");
    EXPECT_EQ(names(w->ui->sel1Evening), Names{"Next year"});
    EXPECT_EQ(names(w->ui->sel1Morning), Names{});
    EXPECT_EQ(meal(1, "morning", 5), Names{});   // the other months of the new year are empty
    EXPECT_EQ(text(w->ui->dateST), "Tuesday, March 15, 2011");
    EXPECT_EQ(LabelText(main->ui->stDate), "Tue, Mar 15, 2011");

    // A year without files: its folder is made and its days are empty; saving goes there.
    script.Answer([](Window& cal) {
        auto& c = static_cast<CalendarWindow&>(cal);
        c.ui->YearRight->click();
        c.ui->OKButton->click();
    });
    w->ui->newDatePB->click();
    EXPECT_TRUE(QDir(tmp.yearPath(2012)).exists());
    EXPECT_EQ(names(w->ui->sel1Evening), Names{});
    w->ui->SavePB->click();
    EXPECT_TRUE(exists(3, 2012));
    EXPECT_FALSE(store().dataHasChanged);
}
