// The daily food log window: what it shows when it opens, its source lists, the
// meal buttons, and the ways it closes.
#include "foodlog_fixture.h"
#include "listbox_checks.h"
#include "ui_foodlog.h"
#include "ui_foodlogsml.h"
#include "ui_main.h"
#include "window_refs.h"

#include <QGroupBox>
#include <QRadioButton>

namespace {
// The one refusal that the Close button and the close box both give while the store holds unsaved
// changes. Two presses are expected to record it twice.
const std::string kCloseRefusal = "Changes have been made\rPlease Save or Cancel before closing.";
using Names = std::vector<std::string>;
}

TEST_F(FoodLogTest, OpensFromTheMainWindowOnTheDayOfTheCurrentDate)
{
    // food() takes the name, the calories, then fat, fiber, protein, sugar and carbohydrate grams.
    // The day therefore sums to 402.75 kcal, 11 g fat, 6 g fiber, 17.3 g protein, 4 g sugar and 57
    // g carbohydrates.
    log("morning", food("Oats", 150, 3, 4, 5, 1, 27));
    log("morning", food("Coffee", 2.5, 0, 0, 0.3, 0, 0));
    log("evening", food("Soup", 250.25, 8, 2, 12, 3, 30));
    log("snack", food("Tea", 0, 0, 0, 0, 0, 0));
    // The trailing 16 logs this food on the 16th. The window opens on the 15th, so its 999 kcal
    // must show in no meal and no total.
    log("midday", food("Other day", 999, 0, 0, 0, 0, 0), 16);

    foodLog* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle().toStdString(), "Daily Foods");
    EXPECT_EQ(w->Width(), 772);
    EXPECT_EQ(w->Content()->height(), 683);
    EXPECT_EQ(w->Left(), 20);
    // callingW is the window the log was opened from, here the main window whose button opens it.
    EXPECT_EQ(w->callingW.data(), main);
    EXPECT_EQ(text(w->ui->dateST), "Monday, March 15, 2010");
    EXPECT_EQ(text(w->ui->userNameST), "Ann");

    // Categories in display order, the first chosen; its foods in list order.
    ASSERT_EQ(w->ui->typToShow->ListCount(), 3);
    EXPECT_EQ(w->ui->typToShow->List(0), "Snacks");
    EXPECT_EQ(w->ui->typToShow->List(1), "Breads");
    EXPECT_EQ(w->ui->typToShow->List(2), "Fruits");
    EXPECT_EQ(w->ui->typToShow->ListIndex(), 0);
    EXPECT_EQ(names(w->ui->baseListSelOne), (Names{"Pretzels", "Crackers", "Almonds", "Zucchini chips"}));
    EXPECT_EQ(keys(w->ui->baseListSelOne), (Names{"1", "2", "3", "4"}));
    // Keys start at 1, and basIndexRef[key] is the userBase index of that food: Pretzels, key 1,
    // sits at 2, and Zucchini chips, key 4, sits at 7. No key reaches entry 0, so four foods make
    // five entries and an empty list keeps one.
    EXPECT_EQ(w->basIndexRef, (std::vector<int32_t>{0, 2, 4, 5, 7}));
    EXPECT_EQ(w->basTypCnt, 4);
    EXPECT_EQ(names(w->ui->favListSelOne), (Names{"Popcorn"}));
    // Favorites use the same scheme: Popcorn's key 1 leads to index 2 of the favorites.
    EXPECT_EQ(w->favIndexRef, (std::vector<int32_t>{0, 2}));

    // The four meals with their keys and calories.
    EXPECT_EQ(names(w->ui->sel1Morning), (Names{"Oats", "Coffee"}));
    EXPECT_EQ(keys(w->ui->sel1Morning), (Names{"1", "2"}));
    EXPECT_EQ(names(w->ui->sel1Midday), Names{});
    EXPECT_EQ(names(w->ui->sel1Evening), (Names{"Soup"}));
    EXPECT_EQ(names(w->ui->sel1Snack), (Names{"Tea"}));
    EXPECT_EQ(text(w->ui->STMcals), "152.5");
    EXPECT_EQ(text(w->ui->STMDcals), "");
    EXPECT_EQ(text(w->ui->STEvCals), "250.25");
    // Midday has no food and Snack holds only a 0 kcal tea, so both calorie labels stay blank
    // rather than showing 0.
    EXPECT_EQ(text(w->ui->STSnCals), "");   // a meal of 0 calories shows none

    // The six totals and the three shares, each coloured against its range.
    EXPECT_EQ(text(w->ui->totCalST), "402.7");   // 402.75 is cut, not rounded up
    EXPECT_EQ(text(w->ui->totFatST), "11");
    EXPECT_EQ(text(w->ui->totFiberST), "6");
    EXPECT_EQ(text(w->ui->totProteinST), "17.3");
    EXPECT_EQ(text(w->ui->totSugarST), "4");
    EXPECT_EQ(text(w->ui->totCarbsST), "57");
    EXPECT_EQ(text(w->ui->perFatCalST), "24.6");   // 99 / 402.75: 24.58 rounds up
    EXPECT_EQ(color(w->ui->perFatCalST), foodLog::kWithinColor);
    EXPECT_EQ(text(w->ui->perProtCalST), "17.2");   // 69.2 / 402.75
    EXPECT_EQ(color(w->ui->perProtCalST), foodLog::kWithinColor);
    EXPECT_EQ(text(w->ui->perCarbCalST), "58.2");   // the rest: 234.55 / 402.75, 58.23 cut
    EXPECT_EQ(color(w->ui->perCarbCalST), foodLog::kWithinColor);
    // Fiber's range is 25 to 38 g, so 6 g is rated below and coloured that way.
    EXPECT_EQ(color(w->ui->totFiberST), foodLog::kBelowColor);
    // No share of calories is shown for sugar, so its label stays blank.
    EXPECT_EQ(text(w->ui->perSugarCalST), "");
    EXPECT_EQ(text(w->ui->StaticText30), "");

    // Nothing chosen anywhere, the morning button on, the heading rows as designed.
    for (selOne* list : {w->ui->sel1Morning, w->ui->sel1Midday, w->ui->sel1Evening, w->ui->sel1Snack, w->ui->favListSelOne, w->ui->baseListSelOne}) {
        EXPECT_EQ(list->mySelection, -1);
        EXPECT_EQ(list->prevSelection, -1);
        EXPECT_EQ(checkedRows(list), 0);
        // Column 0 holds the key at zero width, column 1 the check box and column 2 the name. The
        // name column is the one a header click sorts by and the one each key is checked against.
        EXPECT_EQ(list->columnCount(), 3);
        EXPECT_TRUE(TestSupport::hasColumnPercents(*list, {0, 10, 90}));
        EXPECT_TRUE(TestSupport::isCheckBoxColumn(*list, 1));
    }
    // Meal lists hide their heading row. The favorites keep theirs as the place to click for
    // sorting.
    EXPECT_TRUE(w->ui->sel1Morning->isHeaderHidden());
    EXPECT_FALSE(w->ui->favListSelOne->isHeaderHidden());
    EXPECT_EQ(TestSupport::heading(*w->ui->favListSelOne, 2), "To Sort, Click here");
    EXPECT_TRUE(w->ui->morningRB->isChecked());
    // Qt radio buttons with one parent are exclusive. That is how turning evening's button on
    // turns morning's off in the focus test.
    EXPECT_EQ(w->ui->morningRB->parentWidget(), w->ui->GroupBox1);
    // Opening says nothing to the person: no message is recorded.
    EXPECT_TRUE(rec->messages.empty());

    // A second press brings the same window to the front.
    main->findChild<QPushButton*>("DailyLog_button")->click();
    EXPECT_EQ(app->foodLogW.data(), w);
}

TEST_F(FoodLogTest, NoPlaceholderIsLeftAfterOpening)
{
    foodLog* w = open();
    for (QLabel* label : w->findChildren<QLabel*>()) {
        const std::string t = text(label);
        // The designed labels carry sample texts such as "999.9". Each must be replaced when the
        // window fills, and a failure names the label that kept one.
        EXPECT_TRUE(t != "User:" && t != "999.9" && t != "2500.5" && t != "99.9") << label->objectName().toStdString();
    }
    for (int i = 0; i < w->ui->typToShow->ListCount(); ++i)
        EXPECT_NE(w->ui->typToShow->List(i), "Click for Categories");
}

TEST_F(FoodLogTest, WithoutCategoriesTheSourceListsStayEmpty)
{
    // With no categories, the category list, both source lists and their counts stay empty, and
    // nothing is chosen in favorites.
    Globals::gCategoryCount = 0;
    Globals::gCatOrder.clear();
    foodLog* w = open();
    EXPECT_EQ(w->ui->typToShow->ListCount(), 0);
    EXPECT_EQ(w->ui->baseListSelOne->ListCount(), 0);
    EXPECT_EQ(w->ui->favListSelOne->ListCount(), 0);
    EXPECT_EQ(w->basTypCnt, 0);
    EXPECT_EQ(w->favTypCnt, 0);
    // basIndexRef still holds its one entry that no key reaches.
    EXPECT_EQ(w->basIndexRef.size(), 1u);
    EXPECT_EQ(w->ui->favListSelOne->mySelection, -1);
}

TEST_F(FoodLogTest, ChoosingACategoryRefillsBothSourceListsWithNothingChosen)
{
    foodLog* w = open();
    // Rows are checked in both lists first, so the refill can be seen to drop those choices.
    clickRow(w->ui->baseListSelOne, 1);
    clickRow(w->ui->favListSelOne, 0);
    ASSERT_EQ(w->ui->baseListSelOne->mySelection, 1);

    w->ui->typToShow->SetListIndex(1);   // Breads
    EXPECT_EQ(names(w->ui->baseListSelOne), (Names{"Rye bread", "Bagel"}));
    // Rye bread sits at userBase 1 and Bagel at 6, behind keys 1 and 2.
    EXPECT_EQ(w->basIndexRef, (std::vector<int32_t>{0, 1, 6}));
    EXPECT_EQ(names(w->ui->favListSelOne), (Names{"Toast"}));
    EXPECT_EQ(w->favIndexRef, (std::vector<int32_t>{0, 3}));
    for (selOne* list : {w->ui->baseListSelOne, w->ui->favListSelOne}) {
        EXPECT_EQ(list->mySelection, -1);
        EXPECT_EQ(list->prevSelection, -1);
        EXPECT_EQ(checkedRows(list), 0);
    }

    // Fruits: only in favorites once the base list's fruit is gone.
    store().userBase.erase(store().userBase.begin() + 3);
    store().baseCount = 6;
    w->ui->typToShow->SetListIndex(2);
    EXPECT_EQ(names(w->ui->baseListSelOne), Names{});
    EXPECT_EQ(names(w->ui->favListSelOne), (Names{"Banana"}));
}

TEST_F(FoodLogTest, AHeaderClickSortsASourceListAndKeysStillLeadToTheirFoods)
{
    foodLog* w = open();
    selOne* base = w->ui->baseListSelOne;
    clickRow(base, 0);
    ASSERT_EQ(base->mySelection, 0);

    // Sorting by the name column moves each key with its row, so the keys read 3, 2, 1, 4.
    clickHeader(base, 2);
    EXPECT_EQ(names(base), (Names{"Almonds", "Crackers", "Pretzels", "Zucchini chips"}));
    EXPECT_EQ(keys(base), (Names{"3", "2", "1", "4"}));
    // The choice is gone with the old order.
    EXPECT_EQ(base->mySelection, -1);
    EXPECT_EQ(base->prevSelection, -1);
    EXPECT_EQ(checkedRows(base), 0);

    // A row checked now names its food through its key, whatever its place.
    clickRow(base, 0);
    ASSERT_EQ(base->mySelection, 0);
    // The checked row's column 0 gives the key: Almonds has key 3, basIndexRef[3] is 5, and
    // userBase[5] is Almonds.
    const int key = static_cast<int>(Val(base->Cell(base->mySelection, 0)));
    EXPECT_EQ(store().userBase[w->basIndexRef[key]]->name, "Almonds");
    // Every row, not just the checked one, must lead back to the food whose name it shows.
    for (int r = 0; r < base->ListCount(); ++r)
        EXPECT_EQ(store().userBase[w->basIndexRef[static_cast<int>(Val(base->Cell(r, 0)))]]->name, base->Cell(r, 2));

    // A second click sorts the other way; the other list is left alone.
    clickHeader(base, 2);
    EXPECT_EQ(names(base), (Names{"Zucchini chips", "Pretzels", "Crackers", "Almonds"}));
    EXPECT_EQ(checkedRows(base), 0);
    EXPECT_EQ(names(w->ui->favListSelOne), (Names{"Popcorn"}));
}

TEST_F(FoodLogTest, AMealListTakingTheFocusTurnsItsMealButtonOn)
{
    log("morning", food("Oats", 150));
    log("evening", food("Soup", 250));
    foodLog* w = open();
    // Checking a row gives its list the focus, which turns that meal's button on and makes it the
    // current meal.
    clickRow(w->ui->sel1Morning, 0);
    EXPECT_TRUE(w->ui->morningRB->isChecked());
    EXPECT_EQ(w->currentMeal(), "morning");

    clickRow(w->ui->sel1Evening, 0);
    EXPECT_TRUE(w->ui->eveningRB->isChecked());
    EXPECT_FALSE(w->ui->morningRB->isChecked());
    EXPECT_EQ(w->currentMeal(), "evening");
    EXPECT_EQ(w->ui->sel1Morning->mySelection, 0);   // the other list keeps its check

    // A button turned on by hand is the meal, whatever list holds the check.
    w->ui->snackRB->setChecked(true);
    EXPECT_EQ(w->currentMeal(), "snack");
    EXPECT_EQ(w->mealList("snack"), w->ui->sel1Snack);
}

TEST_F(FoodLogTest, CloseIsRefusedWhileTheStoreHoldsUnsavedChanges)
{
    log("morning", food("Oats", 150));
    foodLog* w = open();
    // The flag is set directly, so no edit is needed for the guard to refuse.
    store().dataHasChanged = true;

    w->ui->ClosePB->click();
    w->close();   // the close box takes the same guard
    // The button and the close box both refused with the same message, and the window stays open
    // with its flag set.
    EXPECT_EQ(rec->messages, (Names{kCloseRefusal, kCloseRefusal}));
    EXPECT_TRUE(w->IsOpen());
    EXPECT_TRUE(windowOpenFlags::gFoodLogWOpen);

    // The main window's button brings it back instead of making another.
    main->findChild<QPushButton*>("DailyLog_button")->click();
    EXPECT_EQ(app->foodLogW.data(), w);

    // Saving clears the flag, so the next Close goes through without a new message and the count
    // stays at two.
    w->ui->SavePB->click();
    w->ui->ClosePB->click();
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(windowOpenFlags::gFoodLogWOpen);
    EXPECT_EQ(rec->messages.size(), 2u);

    // The next window starts over at the first category.
    foodLog* again = open();
    EXPECT_NE(again, w);
    EXPECT_EQ(again->ui->typToShow->ListIndex(), 0);
}

TEST_F(FoodLogTest, FewerDetailsSwitchesToTheCompactViewKeepingUnsavedChanges)
{
    log("morning", food("Oats", 150));
    foodLog* w = open();
    // Removing Oats leaves an unsaved change, which the switch must carry across.
    clickRow(w->ui->sel1Morning, 0);
    w->ui->removePB->click();
    ASSERT_TRUE(store().dataHasChanged);

    // Unlike Close, the switch asks nothing. The full window closes, the compact one opens with
    // the main window as its caller, and the store keeps the 15th's morning count at 0.
    w->ui->openSmallW->click();
    EXPECT_TRUE(rec->messages.empty());
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(windowOpenFlags::gFoodLogWOpen);
    EXPECT_TRUE(windowOpenFlags::gFoodLogSmlWOpen);
    ASSERT_TRUE(app->foodLogSmlW);
    EXPECT_EQ(windowAs<foodLogSml>(app->foodLogSmlW)->callingW, main);
    EXPECT_TRUE(store().dataHasChanged);
    EXPECT_EQ(store().foodLog[3]->theDay[15]->morningCount, 0);
}

TEST_F(FoodLogTest, FewerDetailsShowsAnOpenCompactWindowInsteadOfMakingAnother)
{
    foodLog* w = open();
    // A compact window opened and initialised beforehand must be the one brought forward, not
    // replaced. The full window still closes.
    app->foodLogSmlW = Window::Make<foodLogSml>();
    windowAs<foodLogSml>(app->foodLogSmlW)->init(main);
    foodLogSml* compact = windowAs<foodLogSml>(app->foodLogSmlW);
    w->ui->openSmallW->click();
    EXPECT_EQ(app->foodLogSmlW.data(), compact);
    EXPECT_FALSE(windowOpenFlags::gFoodLogWOpen);
}

TEST_F(FoodLogTest, TheHiddenWindowOfTheCompactPrintAlwaysCloses)
{
    log("morning", food("Oats", 150));
    // Even with unsaved changes set, the hidden window must close without a message and leave the
    // changes in place.
    store().dataHasChanged = true;
    const QString pdf = tmp.root() + "/day.pdf";
    // The print goes to this PDF, with page setup and the print dialog both answered yes. A
    // non-empty file shows that a page was made.
    script.PrintTo(pdf);
    script.AnswerPageSetup(true).AnswerPrint(true);
    foodLog::printThroughHiddenWindow(main);
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    ASSERT_TRUE(app->foodLogW);
    EXPECT_FALSE(app->foodLogW->IsOpen());
    EXPECT_FALSE(app->foodLogW->isVisible());
    EXPECT_FALSE(windowOpenFlags::gFoodLogWOpen);
    EXPECT_TRUE(rec->messages.empty());
    EXPECT_TRUE(store().dataHasChanged);
    // It was filled before it printed.
    EXPECT_EQ(text(windowAs<foodLog>(app->foodLogW)->ui->totCalST), "150");
}
