// Adding foods to a meal through the servings dialog, and changing an entry's
// servings, end to end on a daily food log window with every dialog scripted.
#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include "app/app.h"
#include "app/menu.h"
#include "common/categories.h"
#include "common/globals.h"
#include "food_builder.h"
#include "user_folder.h"
#include "label_checks.h"
#include "ui/selone.h"
#include "platform/core/dialogs.h"
#include "listbox_checks.h"
#include "seam_recorder.h"
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "modal_script.h"
#include "popup_checks.h"
#include "shipped_foods.h"
#include "platform/gui/popupmenu.h"
#include "store/userdata.h"
#include "windows/foodlog/editservingw.h"
#include "windows/foodlog/foodlog.h"
#include "windows/foodlog/foodnamew.h"
#include "ui_editservingw.h"
#include "ui_foodlog.h"
#include "ui_foodnamew.h"

namespace {

constexpr int32_t kFruit = 1;           // category ids of the built-in table
constexpr int32_t kMiscellaneous = 8;

foodItemPtr food(const std::string& name, int32_t category, double kcal, double servings = 1.0)
{
    // Fat is kcal / 100, so the 250.56-kcal entry in DialogShowsTheEntry shows a fat of "2.5". The
    // serving size is 1 and 1/2 cup.
    return TestSupport::Food(name).category(category).kcal(kcal).fat(kcal / 100).fiber(1).protein(2).sugar(3)
        .carbs(4).measure("cup").size(1, 0.5, "1/2").servings(servings);
}

// Answers for the servings dialog.
using Answer = std::function<void(Window&)>;
editServingW& servings(Window& w)
{
    // A different dialog appearing here throws, which fails the test that scripted this answer.
    auto* d = dynamic_cast<editServingW*>(&w);
    if (!d)
        throw std::runtime_error("expected the servings dialog");
    return *d;
}
Answer choose(int whole, int fraction)
{
    // The whole popup's index is the count of whole servings, and fraction index 4 is one half. So
    // choose(2, 4) gives 2.5 servings and choose(0, 4) gives 0.5.
    return [=](Window& w) {
        editServingW& d = servings(w);
        d.ui->servWholePopUp->SetListIndex(whole);
        d.ui->servFractPopUp->SetListIndex(fraction);
        d.ui->Save->click();
    };
}
Answer okUnchanged() { return [](Window& w) { servings(w).ui->Save->click(); }; }
Answer secondButton() { return [](Window& w) { servings(w).ui->DonNotAddPB->click(); }; }
Answer closeBox() { return [](Window& w) { servings(w).Close(); }; }
Answer escape()
{
    return [](Window& w) {
        // The Escape press goes straight to the dialog window, as a key press on it would.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &press);
    };
}

class FoodLogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::resetToFirstValues();
        // Month files to read: a month is changed only once it was read.
        ASSERT_TRUE(folder.pointGlobals());
        Globals::gSetCategories();
        Globals::gWhichUser = "Ann";
        // Because of this date, today() reads month 3, day 15, and addFoodLogItem below passes 15
        // and 3.
        Globals::gCurrentDate.setYMD(2010, 3, 15);
        data = std::make_shared<userData>();
        data->init();
        Globals::gCurrentData = data;
        // The favorites hold Apple, Banana and Snack bar and the base holds Pear and Candy. The
        // fruit and miscellaneous entries let tests switch between a plain category and one that
        // asks for a name.
        for (auto f : {food("Apple", kFruit, 95), food("Banana", kFruit, 105), food("Snack bar", kMiscellaneous, 190)})
            data->addFoodItem(f, "favorites");
        for (auto f : {food("Pear", kFruit, 100), food("Candy", kMiscellaneous, 50)})
            data->addFoodItem(f, "base");
        // Saved, so read, as a user's opening reads them.
        ASSERT_TRUE(data->saveDB("favorites") && data->saveDB("base") && data->saveCategories());
        // From here on, messages the window shows are recorded rather than displayed.
        // NoChosenFoodAddsNothing and the edit tests check these messages.
        recorder = &Seam::Record();
        window = Window::Make<foodLog>();
        App().foodLogW = window;
        window->init(nullptr);
        // Only fruit is listed at first, so Banana and Pear can be picked without first switching
        // the category.
        showCategory(kFruit);
    }
    void TearDown() override
    {
        window->goingToSmallW = true;
        // The window is closed and deleted before the seam and globals are reset, so no later test
        // sees it.
        window->Close();
        delete window;
        Seam::Reset();
        Globals::resetToFirstValues();
    }

    void showCategory(int32_t id)
    {
        // Rows of the category popup follow gCatOrder, so the row that holds the id is the one
        // chosen.
        for (int row = 0; row < window->ui->typToShow->ListCount(); ++row)
            if (Globals::gCatOrder[row] == id)
                window->ui->typToShow->SetListIndex(row);
    }
    // Checks the row that shows `name` and no other, as a click would.
    static void pick(selOne* list, const std::string& name)
    {
        // All checks in column 1 and the selection are cleared first, so that afterwards exactly
        // one row is marked.
        for (int row = 0; row < list->ListCount(); ++row)
            list->SetCellCheck(row, 1, false);
        list->SetListIndex(-1);
        for (int row = 0; row < list->ListCount(); ++row)
            if (list->Cell(row, 2) == name) {
                // Column 2 holds the shown name. The row is set both as the current and as the
                // previous selection, as a click would set them.
                list->mySelection = list->prevSelection = row;
                list->SetCellCheck(row, 1, true);
                list->SetSelected(row, true);
                return;
            }
        ADD_FAILURE() << "no row " << name;
    }
    // Meal entries are read from index 1 onward, with their number held in the count, while list
    // rows count from 0.
    foodLogDay& today() { return *data->foodLog[3]->theDay[15]; }
    foodItemPtr favorite(int i) { return data->userFavorites[i]; }

    TestSupport::UserFolder folder;
    std::shared_ptr<userData> data;
    foodLog* window = nullptr;
    Seam::Recorder* recorder = nullptr;
    ModalScript script{[](const std::string& m) { ADD_FAILURE() << m; }};
};

// Both sources behave alike.
struct Source {
    const char* name;
    // These are member pointers, so one test body can reach either list in the window's UI and
    // either food vector in the store.
    selOne* Ui::foodLog::*list;
    bool fromFavorites;   // which add button
    const char* food;
    std::vector<foodItemPtr> userData::*foods;
    int index;
};
void PrintTo(const Source& s, std::ostream* os) { *os << s.name; }
// The indexes are 1-based positions in the store's vectors: Banana is the second favorite and Pear
// the first base food.
const Source kSources[] = {
    {"favorites", &Ui::foodLog::favListSelOne, true, "Banana", &userData::userFavorites, 2},
    {"base", &Ui::foodLog::baseListSelOne, false, "Pear", &userData::userBase, 1},
};

class AddFood : public FoodLogFixture, public ::testing::WithParamInterface<Source> {
protected:
    foodItemPtr source() { return ((*data).*GetParam().foods)[GetParam().index]; }
    void pressAdd()
    {
        if (GetParam().fromFavorites)
            window->addAFavFood();
        else
            window->addABaseFood();
    }
    void add()
    {
        pick(window->ui.get()->*GetParam().list, GetParam().food);
        pressAdd();
    }
};

}

TEST_P(AddFood, OkKeepsTheRescaledCopyAndMarksTheStore)
{
    const foodItemPtr original = source();
    const foodItem before = *original;
    window->ui->eveningRB->setChecked(true);
    // A Soup entry goes in first, so the added food becomes entry 2 and row 1 of the evening list.
    today().evening.push_back(food("Soup", kFruit, 80));
    today().eveningCount = 1;
    window->rePopulateDayLists();

    bool sawNewest = false;
    script.Answer([&](Window& w) {
        // While the dialog is open the new entry is the meal list's last, chosen row.
        sawNewest = window->ui->sel1Evening->mySelection == 1 && window->ui->sel1Evening->Cell(1, 2) == GetParam().food;
        EXPECT_EQ(servings(w).ui->DonNotAddPB->text(), "Do Not Add");
        choose(2, 4)(w);
    });
    add();

    EXPECT_TRUE(sawNewest);
    ASSERT_EQ(today().eveningCount, 2);
    const foodItemPtr entry = today().evening[2];
    // The entry is a different object from the stored food. choose(2, 4) makes 2.5 servings, so
    // its calories are 2.5 times the source's.
    EXPECT_NE(entry, original);
    EXPECT_EQ(entry->name, GetParam().food);
    EXPECT_DOUBLE_EQ(entry->servings, 2.5);
    EXPECT_DOUBLE_EQ(entry->kiloCalories, before.kiloCalories * 2.5);
    EXPECT_TRUE(data->dataHasChanged);
    EXPECT_FALSE(Globals::gAddFlag);
    EXPECT_FALSE(Globals::gCancelAdd);
    // The source food is untouched, and the new row stays chosen and remembered.
    EXPECT_EQ(source(), original);
    EXPECT_EQ(original->kiloCalories, before.kiloCalories);
    EXPECT_EQ(original->servings, before.servings);
    EXPECT_EQ(window->ui->sel1Evening->mySelection, 1);
    EXPECT_EQ(window->ui->sel1Evening->prevSelection, 1);
    EXPECT_TRUE(window->ui->sel1Evening->CellCheck(1, 1));
    EXPECT_TRUE(window->ui->sel1Evening->Selected(1));
    // 80 is Soup's calories, so the day total covers both entries.
    EXPECT_EQ(window->totCals, 80 + before.kiloCalories * 2.5);
}

TEST_P(AddFood, OkWithoutAChangeStillMarksTheStore)
{
    script.Answer(okUnchanged());
    add();
    ASSERT_EQ(today().morningCount, 1);
    // Adding marks the store as changed even when the servings are left as they are. An unchanged
    // edit, as in OkUnchanged below, does not.
    EXPECT_DOUBLE_EQ(today().morning[1]->kiloCalories, source()->kiloCalories);
    EXPECT_TRUE(data->dataHasChanged);
}

// Every way of declining an add takes the entry back and leaves the flag as it was.
TEST_P(AddFood, DecliningTakesTheEntryBack)
{
    struct Way { const char* what; Answer answer; };
    const Way ways[] = {
        {"Do Not Add", secondButton()},
        {"close box", closeBox()},
        {"Escape", escape()},
    };
    for (const Way& way : ways) {
        // Each way of declining is tried once with the store clean and once with it already
        // changed, so restoring the flag cannot pass by luck.
        for (bool changedBefore : {false, true}) {
            data->dataHasChanged = changedBefore;
            script.Answer(way.answer);
            add();
            EXPECT_EQ(today().morningCount, 0) << way.what;
            EXPECT_EQ(data->dataHasChanged, changedBefore) << way.what;
            EXPECT_FALSE(Globals::gCancelAdd) << way.what;
            EXPECT_FALSE(Globals::gAddFlag) << way.what;
            EXPECT_EQ(window->ui->sel1Morning->ListCount(), 0) << way.what;
        }
    }
    // All six queued answers were used, so the dialog opened on every attempt.
    EXPECT_EQ(script.Pending(), 0u);
}

TEST_P(AddFood, AddingTwiceGivesSeparateEntries)
{
    // Answers are used in queue order: the first add keeps one serving and the second takes three.
    script.Answer(okUnchanged()).Answer(choose(3, 0));
    add();
    add();
    ASSERT_EQ(today().morningCount, 2);
    EXPECT_NE(today().morning[1], today().morning[2]);
    EXPECT_DOUBLE_EQ(today().morning[1]->servings, 1.0);
    EXPECT_DOUBLE_EQ(today().morning[2]->servings, 3.0);
    // Row 1 is the second entry, so the newest add is the one left chosen.
    EXPECT_EQ(window->ui->sel1Morning->mySelection, 1);
}

TEST_P(AddFood, NoChosenFoodAddsNothing)
{
    // Nothing is picked, so the only effect is a message and no dialog opens.
    pressAdd();
    EXPECT_EQ(recorder->messages, std::vector<std::string>{"No Selection Made"});
    EXPECT_EQ(today().morningCount, 0);
    EXPECT_TRUE(script.Shown().empty());
}

TEST_P(AddFood, MiscellaneousCaloriesAsksForANameFirst)
{
    showCategory(kMiscellaneous);
    const std::string shownName = GetParam().list == &Ui::foodLog::favListSelOne ? "Snack bar" : "Candy";
    pick(window->ui.get()->*GetParam().list, shownName);
    std::string offered;
    script.Answer([&](Window& w) {
        auto& d = dynamic_cast<editFoodNameW&>(w);
        // The name dialog offers the food's own name. Accepting a new name carries it into the
        // servings dialog and onto the entry.
        offered = LabelText(d.ui->originalName);
        d.ui->EFNewName->setText("Birthday cake");
        d.ui->PBaccept->click();
    });
    script.Answer([](Window& w) {
        EXPECT_EQ(LabelText(servings(w).ui->foodNameST), "Birthday cake");
        servings(w).ui->Save->click();
    });
    pressAdd();

    EXPECT_EQ(offered, shownName);
    ASSERT_EQ(today().morningCount, 1);
    EXPECT_EQ(today().morning[1]->name, "Birthday cake");
    const auto& foods = (*data).*GetParam().foods;
    // A food with the old name is still in the store after the rename, so the new name reaches
    // only the log entry.
    EXPECT_TRUE(std::any_of(foods.begin() + 1, foods.end(),
                            [&](const foodItemPtr& f) { return f->name == shownName; }));

    // Keeping the name: the add goes on with the food's own name.
    pick(window->ui.get()->*GetParam().list, shownName);
    script.Answer([](Window& w) { dynamic_cast<editFoodNameW&>(w).ui->PBCancelChange->click(); });
    script.Answer(okUnchanged());
    pressAdd();
    ASSERT_EQ(today().morningCount, 2);
    EXPECT_EQ(today().morning[2]->name, shownName);
}

TEST_P(AddFood, TheNameDialogFollowsTheCategoryName)
{
    // Renamed, the category no longer asks; a category given that name does.
    Globals::gCategory[kMiscellaneous] = "Extras";
    Globals::gCategory[kFruit] = "Miscellaneous Calories";
    // init runs again so that the window reads the renamed categories before the add.
    window->init(nullptr);
    showCategory(kFruit);
    // Fruit now carries the asking name, so Banana or Pear must pass through the name dialog
    // first.
    script.Answer([](Window& w) { dynamic_cast<editFoodNameW&>(w).ui->PBCancelChange->click(); });
    script.Answer(okUnchanged());
    add();
    EXPECT_EQ(today().morningCount, 1);

    showCategory(kMiscellaneous);
    pick(window->ui.get()->*GetParam().list, GetParam().list == &Ui::foodLog::favListSelOne ? "Snack bar" : "Candy");
    script.Answer(okUnchanged());   // straight to the servings dialog
    pressAdd();
    EXPECT_EQ(today().morningCount, 2);
}

TEST_P(AddFood, ReSortedListStillAddsTheCheckedFood)
{
    (window->ui.get()->*GetParam().list)->SortBy(2, Qt::DescendingOrder);
    script.Answer(okUnchanged());
    add();
    ASSERT_EQ(today().morningCount, 1);
    EXPECT_EQ(today().morning[1]->name, GetParam().food);
}

INSTANTIATE_TEST_SUITE_P(Sources, AddFood, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

class EditServings : public FoodLogFixture {
protected:
    void SetUp() override
    {
        FoodLogFixture::SetUp();
        // The three entries become morning[1] to morning[3]. before keeps those pointers so that
        // the test can tell which entries were replaced.
        for (const char* name : {"Toast", "Egg", "Coffee"})
            data->addFoodLogItem(food(name, kFruit, 100), "morning", 15, 3);
        window->rePopulateDayLists();
        for (int i = 1; i <= 3; ++i)
            before.push_back(today().morning[i]);
        pick(window->ui->sel1Morning, "Toast");
    }
    std::vector<foodItemPtr> before;
};

namespace {
struct EditCase {
    const char* what;
    bool changedBefore;
    Answer answer;
    bool replaced;          // entry 1 holds a new object afterwards
    double kcal;            // its calories
    bool changedAfter;
};
const EditCase kEditCases[] = {
    {"OkTwoServings", false, choose(2, 0), true, 200, true},
    {"OkHalf", false, choose(0, 4), true, 50, true},
    {"OkUnchanged", false, okUnchanged(), false, 100, false},
    {"CancelChanges", false, secondButton(), false, 100, false},
    {"EscapeCancels", false, escape(), false, 100, false},
    {"CloseBox", false, closeBox(), false, 100, false},
    {"ThereAndBack", false, [](Window& w) {
         servings(w).ui->servWholePopUp->SetListIndex(3);
         servings(w).ui->servWholePopUp->SetListIndex(1);
         servings(w).ui->Save->click();
     }, false, 100, false},
    // With unsaved changes the entry is stored again, as a copy of itself.
    {"CancelChangesWhileUnsaved", true, secondButton(), true, 100, true},
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.what; }

class EditAnswers : public EditServings, public ::testing::WithParamInterface<EditCase> {};
}

TEST_P(EditAnswers, StoreAndSelectionAfterwards)
{
    const EditCase& c = GetParam();
    data->dataHasChanged = c.changedBefore;
    script.Answer([&](Window& w) {
        EXPECT_EQ(servings(w).ui->DonNotAddPB->text(), "Cancel Changes");
        TestSupport::expectCaptionWhole(servings(w).ui->DonNotAddPB);
        c.answer(w);
    });
    window->changeServing();
    // Only entry 1 may change, and the others must stay the same objects. The count stays at 3, so
    // an edit never adds or removes an entry.
    EXPECT_EQ(today().morning[1] != before[0], c.replaced);
    EXPECT_DOUBLE_EQ(today().morning[1]->kiloCalories, c.kcal);
    EXPECT_EQ(today().morning[2], before[1]);
    EXPECT_EQ(today().morning[3], before[2]);
    EXPECT_EQ(today().morningCount, 3);
    EXPECT_EQ(data->dataHasChanged, c.changedAfter);
    EXPECT_FALSE(Globals::gCancelAdd);
    // The meal's newest entry is chosen afterwards, not the edited one, and the
    // list remembers it as its checked row.
    EXPECT_EQ(window->ui->sel1Morning->mySelection, 2);
    EXPECT_EQ(window->ui->sel1Morning->prevSelection, 2);
    EXPECT_TRUE(window->ui->sel1Morning->CellCheck(2, 1));
    EXPECT_TRUE(window->ui->sel1Morning->Selected(2));
}

INSTANTIATE_TEST_SUITE_P(Answers, EditAnswers, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(EditServings, TheChosenRowOfTheMealOnIsUsed)
{
    window->ui->middayRB->setChecked(true);
    // The midday meal has nothing chosen, so only the message shows and no dialog opens.
    window->changeServing();
    EXPECT_EQ(recorder->messages, std::vector<std::string>{"Please Select an Item " + Chr(13) + "And Try Again."});
    EXPECT_TRUE(script.Shown().empty());

    // Row 1 of the list holds entry 2 only through its key.
    window->ui->morningRB->setChecked(true);
    // Column 0 of the row holds the entry's key. Writing "2" into it makes row 0 open Egg, which
    // shows that the entry is found through the key.
    TestSupport::overwriteCell(*window->ui->sel1Morning, 0, 0, "2");
    script.Answer([](Window& w) {
        EXPECT_EQ(LabelText(servings(w).ui->foodNameST), "Egg");
        servings(w).ui->Save->click();
    });
    window->changeServing();
}

TEST_F(EditServings, DialogShowsTheEntry)
{
    auto entry = food("Pancakes", kFruit, 250.56, 2.5);
    // With a whole of 2 and the builder's "1/2" part, the size reads "2  and 1/2 cup". The 2.5
    // servings select whole index 2 and fraction index 4.
    entry->servSizWhole = 2;
    today().morning[1] = entry;
    script.Answer([](Window& w) {
        editServingW& d = servings(w);
        EXPECT_EQ(LabelText(d.ui->foodNameST), "Pancakes");
        EXPECT_EQ(LabelText(d.ui->caloriesST), "250.6");
        EXPECT_EQ(LabelText(d.ui->fatST), "2.5");
        EXPECT_EQ(LabelText(d.ui->foodTypST), Globals::gCategory[kFruit]);
        EXPECT_EQ(LabelText(d.ui->servSizeST), "2  and 1/2 cup");
        EXPECT_EQ(d.ui->servWholePopUp->ListIndex(), 2);
        EXPECT_EQ(d.ui->servFractPopUp->ListIndex(), 4);
        EXPECT_FALSE(d.firstRun);
        // Choosing 5 servings shows twice the values of 2.5 servings.
        d.ui->servWholePopUp->SetListIndex(5);
        d.ui->servFractPopUp->SetListIndex(0);
        // The value is scaled from 2.5 servings to 5: 250.56 / 2.5 × 5 = 501.12, which shows as
        // "501.1".
        EXPECT_EQ(LabelText(d.ui->caloriesST), "501.1");
        d.ui->Save->click();
    });
    window->changeServing();
    EXPECT_DOUBLE_EQ(today().morning[1]->servings, 5.0);
    EXPECT_NEAR(today().morning[1]->kiloCalories, 501.12, 1e-9);
}

// The longest shipped food name and a category of 60 characters: each line
// within its label, shortened between letters, the whole name as the tooltip.
TEST_F(EditServings, LongNamesFitTheirLabels)
{
    const std::string name = TestSupport::longestShippedFoodName();
    Globals::gCategory[kFruit] = TestSupport::kLongCategory;
    today().morning[1] = food(name, kFruit, 100);
    script.Answer([&](Window& w) {
        editServingW& d = servings(w);
        // The helper checks the fitted display. LabelText still returns the whole text, so the
        // checks on the following lines compare against the full strings.
        TestSupport::expectShowsName(d.ui->foodNameST, name);
        TestSupport::expectShowsName(d.ui->foodTypST, TestSupport::kLongCategory);
        EXPECT_EQ(LabelText(d.ui->foodNameST), name);
        EXPECT_EQ(LabelText(d.ui->foodTypST), TestSupport::kLongCategory);
        // A new servings count shows the labels again, still fitted.
        d.ui->servWholePopUp->SetListIndex(3);
        TestSupport::expectShowsName(d.ui->foodNameST, name);
        TestSupport::expectShowsName(d.ui->foodTypST, TestSupport::kLongCategory);
        d.ui->Save->click();
    });
    window->changeServing();
}

// The name dialog offers the food's name in a label of its own.
TEST_F(FoodLogFixture, TheNameDialogFitsTheLongestShippedName)
{
    const std::string name = TestSupport::longestShippedFoodName();
    data->addFoodItem(food(name, kMiscellaneous, 120), "base");
    showCategory(kFruit);
    // Selecting fruit first makes this a real change of category, so the base list is shown again
    // with the new food in it.
    showCategory(kMiscellaneous);
    pick(window->ui->baseListSelOne, name);
    script.Answer([&](Window& w) {
        auto& d = dynamic_cast<editFoodNameW&>(w);
        TestSupport::expectShowsName(d.ui->originalName, name);
        EXPECT_EQ(LabelText(d.ui->originalName), name);
        d.ui->PBCancelChange->click();
    });
    script.Answer(okUnchanged());
    window->addABaseFood();
    ASSERT_EQ(today().morningCount, 1);
    EXPECT_EQ(today().morning[1]->name, name);
}

TEST_F(EditServings, EntryWithoutServingsRescalesAsOneServing)
{
    for (double bad : {0.0, -1.0}) {
        // An entry stored with 0 or −1 servings is treated as one serving, so 2 servings of this
        // 70-kcal entry give 140 and not a division by zero.
        today().morning[1] = food("Odd", kFruit, 70, bad);
        script.Answer(choose(2, 0));
        window->changeServing();
        EXPECT_TRUE(std::isfinite(today().morning[1]->kiloCalories));
        EXPECT_DOUBLE_EQ(today().morning[1]->kiloCalories, 140);
        EXPECT_DOUBLE_EQ(today().morning[1]->servings, 2);
        // After the edit the newest row is chosen again, so Odd has to be picked once more for the
        // next pass.
        pick(window->ui->sel1Morning, "Odd");
    }
}

TEST_F(FoodLogFixture, PrintMenuItemsFollowTheFrontWindow)
{
    QAction* print = Menu().Child("FilePrintDayLog");
    QAction* setup = Menu().Child("FilePageSetup");
    ASSERT_TRUE(print && setup);
    EXPECT_EQ(print->shortcut(), QKeySequence("Ctrl+P"));

    // Menu updates come from the window in front, so the print items follow whichever window last
    // ran UpdateMenus.
    window->UpdateMenus();
    EXPECT_TRUE(print->isEnabled());
    EXPECT_TRUE(setup->isEnabled());

    // Another window in front: the items go off again.
    auto* dialog = Window::Make<editServingW>();
    dialog->UpdateMenus();
    EXPECT_FALSE(print->isEnabled());
    EXPECT_FALSE(setup->isEnabled());
    delete dialog;
}

TEST_F(FoodLogFixture, PrintFromTheMenuPrintsTheWindowsDay)
{
    data->addFoodLogItem(food("Toast", kFruit, 120), "morning", 15, 3);
    window->rePopulateDayLists();
    QTemporaryDir dir;
    script.PrintTo(dir.filePath("day.pdf"));
    script.AnswerPageSetup(true).AnswerPrint(true);
    // The menu command (Ctrl+P) reaches the food log window in front.
    window->Show();
    window->UpdateMenus();
    // The first print from the menu asks for page setup, because no setting is stored yet.
    Menu().trigger("FilePrintDayLog");
    EXPECT_GT(QFileInfo(dir.filePath("day.pdf")).size(), 0);

    // Page set-up from the menu keeps its setting; the next print asks no more.
    script.AnswerPageSetup(false);
    const std::string kept = Globals::gPageSettings;
    EXPECT_FALSE(window->_FilePageSetup_Action());
    EXPECT_EQ(Globals::gPageSettings, kept);
    script.AnswerPrint(false);
    EXPECT_FALSE(window->_FilePrintDayLog_Action());
    std::vector<std::string> shown;
    for (const auto& r : script.Shown())
        shown.push_back(r.what);
    EXPECT_EQ(shown, (std::vector<std::string>{"PageSetup", "Print", "PageSetup", "Print"}));
}
