// The food list browser end to end: opened from the main window, with every
// dialog scripted, and the list files checked after each change.
#include "foodlists_fixture.h"
#include "label_checks.h"
#include "popup_checks.h"
#include "message_checks.h"
#include "check_lists.h"
#include "listbox_checks.h"
#include "save_blockers.h"
#include "shipped_foods.h"
#include "open_answered.h"
#include "platform/core/dialogs.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <functional>
#include <optional>
#include "app/app.h"
#include "window_refs.h"
#include "ui/selone.h"
#include "platform/gui/labeltext.h"
#include "modal_script.h"
#include "platform/gui/popupmenu.h"
#include "platform/gui/textfield.h"
#include "windows/foodlists/addfoods.h"
#include "windows/foodlists/displayfooditem.h"
#include "windows/foodlists/editfoods.h"
#include "windows/foodlists/foodlist.h"
#include "windows/main/main.h"

namespace {
using TestSupport::clickHeader;
using TestSupport::clickRow;
using TestSupport::column;

class BrowserTest : public FoodListsTest {
protected:
    void SetUp() override
    {
        FoodListsTest::SetUp();
        app = &App();
        TestSupport::forgetAppWindows(*app);
        main = Window::Make<Main>();
        app->myMainW = main;
        main->Show();
    }

    foodList* open()
    {
        main->findChild<QPushButton*>("add_edit_foodList_button")->click();
        QApplication::processEvents();
        w = windowAs<foodList>(app->foodListW);
        EXPECT_TRUE(windowOpenFlags::gFoodListWOpen);
        fav = w->findChild<selOne*>("favListSelOne");
        base = w->findChild<selOne*>("baseListSelOne");
        typToShow = w->findChild<PopupMenu*>("typToShow");
        return w;
    }
    void press(const char* name) { w->findChild<QAbstractButton*>(name)->click(); }

    static std::vector<std::string> shown(const Listbox* list) { return column(list, 2); }
    static std::vector<std::string> keys(const Listbox* list) { return column(list, 0); }
    static bool anyChecked(const selOne* list)
    {
        for (int r = 0; r < list->ListCount(); ++r)
            if (list->CellCheck(r, 1) || list->Selected(r))
                return true;
        return list->mySelection != -1;
    }
    void check(selOne* list, const std::string& name)
    {
        const auto names = shown(list);
        const auto it = std::find(names.begin(), names.end(), name);
        ASSERT_NE(it, names.end()) << name;
        clickRow(list, static_cast<int>(it - names.begin()));
    }

    // Answers for the message window and the two dialogs.
    static std::function<void(Window&)> button(const char* name)
    {
        return [name](Window& d) { d.findChild<QPushButton*>(name)->click(); };
    }
    static std::function<void(Window&)> fill(std::function<void(Window&)> edit, const char* closeWith)
    {
        return [edit, closeWith](Window& d) {
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            edit(d);
            d.findChild<QPushButton*>(closeWith)->click();
        };
    }
    static void typeInto(Window& d, const char* field, const QString& text)
    {
        TextField* f = d.findChild<TextField*>(field);
        f->SetFocus();
        f->SelectAll();
        QTest::keyClicks(f, text);
    }

    ModalScript script{[](const std::string& m) { ADD_FAILURE() << m; }};
    class App* app = nullptr;
    Main* main = nullptr;
    foodList* w = nullptr;
    selOne* fav = nullptr;
    selOne* base = nullptr;
    PopupMenu* typToShow = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(BrowserTest, OpensOnTheFirstCategoryShownAndFollowsThePopUp)
{
    open();
    EXPECT_EQ(w->windowTitle().toStdString(), "Food Lists");
    EXPECT_EQ(LabelText(w->findChild<QLabel*>("userNameST")), "Ann");
    ASSERT_EQ(typToShow->ListCount(), 3);
    EXPECT_EQ((Names{typToShow->List(0), typToShow->List(1), typToShow->List(2)}), (Names{"Snacks", "Breads", "Fruits"}));
    EXPECT_EQ(typToShow->ListIndex(), 0);
    EXPECT_EQ(shown(base), (Names{"Pretzels", "Crackers", "Almonds", "Zucchini chips"}));
    EXPECT_EQ(keys(base), (Names{"1", "2", "3", "4"}));
    EXPECT_EQ(shown(fav), (Names{"Popcorn"}));
    for (selOne* list : {fav, base}) {
        EXPECT_EQ(TestSupport::heading(*list, 1), " ");
        EXPECT_EQ(TestSupport::heading(*list, 2), "to Sort, Click Here");
        EXPECT_TRUE(list->isColumnHidden(0));
        EXPECT_FALSE(anyChecked(list));
    }

    clickRow(base, 1);
    typToShow->SetListIndex(1);
    EXPECT_EQ(shown(base), (Names{"Rye bread", "Bagel"}));
    EXPECT_EQ(shown(fav), (Names{"Toast"}));
    EXPECT_FALSE(anyChecked(base));

    // The main window's button again brings the same browser to the front as it was.
    main->findChild<QPushButton*>("add_edit_foodList_button")->click();
    EXPECT_EQ(app->foodListW.data(), w);
    EXPECT_EQ(typToShow->ListIndex(), 1);

    // No category chosen shows nothing rather than reading outside the order.
    typToShow->SetListIndex(-1);
    EXPECT_TRUE(shown(base).empty());
    EXPECT_TRUE(shown(fav).empty());
}

TEST_F(BrowserTest, EveryWayOfClosingClearsTheFlag)
{
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Finished", [this] { press("finishedPB"); }},
        {"close box", [this] { w->QWidget::close(); }},
        {"another data window", [this] { main->findChild<QPushButton*>("DailyLog_button")->click(); }},
    };
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        if (app->foodLogW)
            app->foodLogW->Close();
        open();
        close();
        EXPECT_FALSE(windowOpenFlags::gFoodListWOpen);
        EXPECT_FALSE(w->IsOpen());
    }
}

TEST_F(BrowserTest, AHeaderClickSortsAndTheKeyStillNamesTheItem)
{
    open();
    clickRow(base, 1);   // Crackers, remembered as the checked row
    clickHeader(base, 2);
    EXPECT_EQ(shown(base), (Names{"Almonds", "Crackers", "Pretzels", "Zucchini chips"}));
    EXPECT_EQ(keys(base), (Names{"3", "2", "1", "4"}));
    EXPECT_FALSE(anyChecked(base));
    // The row at the remembered place is checked by one click, not toggled off.
    clickRow(base, 1);
    EXPECT_EQ(base->mySelection, 1);

    clickRow(base, 0);   // Almonds
    script.Answer(fill(
        [](Window& d) {
            EXPECT_EQ(d.findChild<TextField*>("foodNameEF")->Text(), "Almonds");
            typeInto(d, "caloriesEF", "170");
        },
        "savePB"));
    press("editBasePB");
    EXPECT_EQ(store().userBase[5]->name, "Almonds");
    EXPECT_EQ(reread("base").at(5)->kiloCalories, 170);
    EXPECT_EQ(reread("base").at(2)->kiloCalories, 100);
    // Refilled in stored order, nothing checked.
    EXPECT_EQ(shown(base), (Names{"Pretzels", "Crackers", "Almonds", "Zucchini chips"}));
    EXPECT_FALSE(anyChecked(base));
}

TEST_F(BrowserTest, ButtonsThatNeedACheckedRowSayNoSelectionMade)
{
    open();
    clickRow(base, 0);   // a row checked in the other list does not count
    const QByteArray b = baseBytes(), f = favBytes();
    for (const char* name : {"editFavsPB", "deleteFavsPB", "BevelButton1", "displayFavItemPB"}) {
        SCOPED_TRACE(name);
        rec->messages.clear();
        press(name);
        EXPECT_EQ(rec->messages, (Names{"No Selection Made"}));
        EXPECT_EQ(base->mySelection, 0);   // not refilled
    }
    clickRow(base, 0);
    clickRow(fav, 0);
    for (const char* name : {"editBasePB", "deleteBasePB", "BevelButton2", "displayBaseItemPB"}) {
        SCOPED_TRACE(name);
        rec->messages.clear();
        press(name);
        EXPECT_EQ(rec->messages, (Names{"No Selection Made"}));
    }
    EXPECT_EQ(baseBytes(), b);
    EXPECT_EQ(favBytes(), f);
    EXPECT_FALSE(windowOpenFlags::gDisplayFoodWOpen);
}

TEST_F(BrowserTest, CopyAcrossAddsTheSameItemEachTimeAndWritesOnlyTheTarget)
{
    open();
    const QByteArray favsBefore = favBytes();
    for (int i = 0; i < 2; ++i) {
        check(fav, "Popcorn");
        press("BevelButton1");
    }
    EXPECT_TRUE(rec->messages.empty());
    EXPECT_EQ(shown(base), (Names{"Pretzels", "Crackers", "Almonds", "Zucchini chips", "Popcorn", "Popcorn"}));
    EXPECT_EQ(names("base").size(), 9u);
    EXPECT_EQ(store().userBase[8], store().userFavorites[2]);
    EXPECT_EQ(reread("base").at(9)->name, "Popcorn");
    EXPECT_EQ(favBytes(), favsBefore);

    // Edited in one list, the other keeps its item; deleted from one, the other stays.
    check(base, "Popcorn");
    script.Answer(fill([](Window& d) { typeInto(d, "caloriesEF", "55"); }, "savePB"));
    press("editBasePB");
    EXPECT_EQ(store().userBase[8]->kiloCalories, 55);
    EXPECT_EQ(store().userFavorites[2]->kiloCalories, 100);

    typToShow->SetListIndex(1);
    check(base, "Bagel");
    press("BevelButton2");
    EXPECT_EQ(shown(fav), (Names{"Toast", "Bagel"}));
    EXPECT_EQ(reread("favorites").at(4)->name, "Bagel");
}

TEST_F(BrowserTest, DeleteOneAsksWithTheNameAndRefillsEitherWay)
{
    open();
    script.Answer(button("cancelPB")).Answer(button("OKPB"));
    check(base, "Crackers");
    press("deleteBasePB");
    EXPECT_EQ(store().baseCount, 7);
    EXPECT_FALSE(anyChecked(base));
    check(base, "Crackers");
    press("deleteBasePB");
    EXPECT_EQ(shown(base), (Names{"Pretzels", "Almonds", "Zucchini chips"}));
    EXPECT_EQ(names("base"), (Names{"Rye bread", "Pretzels", "Apple", "Almonds", "Bagel", "Zucchini chips"}));
    EXPECT_EQ(reread("base").size(), 7u);
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[1].texts.at(0), "\rDo you wish to delete\r\rCrackers ?");
}

TEST_F(BrowserTest, DeleteAllRemovesTheCategoryOnlyFromThatList)
{
    open();
    script.Answer(button("OKPB"));
    press("deleteALLBasePB");
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].texts.at(0), "\rDo you wish to delete ALL BaseList Items for\r\rSnacks ?");
    EXPECT_EQ(names("base"), (Names{"Rye bread", "Apple", "Bagel"}));
    EXPECT_EQ(reread("base").size(), 4u);
    EXPECT_TRUE(shown(base).empty());
    EXPECT_EQ(shown(fav), (Names{"Popcorn"}));

    // Nothing of the category left in that list: a notice, and no refill.
    clickRow(fav, 0);
    press("deleteALLBasePB");
    EXPECT_EQ(rec->messages, (Names{"There are no Items in this Category"}));
    EXPECT_EQ(fav->mySelection, 0);

    script.Answer(button("cancelPB"));
    press("deleteALLFavsPB");
    EXPECT_EQ(script.Shown()[1].texts.at(0), "\rDo you wish to delete ALL Favorites List Items for\r\rSnacks ?");
    EXPECT_EQ(store().favoriteCount, 3);
    EXPECT_FALSE(anyChecked(fav));
}

// A food and a category named with all the bytes a name may hold.
TEST_F(BrowserTest, DeleteConfirmationsShowWholeWithTheLongestNames)
{
    const std::string longest = TestSupport::longestName(255);
    Globals::gCategory[kSnacks] = longest;
    store().addFoodItem(food(longest, kSnacks), "base");
    open();
    script.Answer(TestSupport::readWholeThenPress("cancelPB")).Answer(TestSupport::readWholeThenPress("cancelPB"));
    check(base, longest);
    press("deleteBasePB");
    press("deleteALLBasePB");
    EXPECT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(store().baseCount, 8);
}

TEST_F(BrowserTest, SaveItemSortOrderStoresTheShownOrderOnTheCategorysPlaces)
{
    open();
    clickHeader(base, 2);
    clickHeader(base, 2);   // descending
    EXPECT_EQ(shown(base), (Names{"Zucchini chips", "Pretzels", "Crackers", "Almonds"}));
    clickHeader(fav, 2);
    press("saveSortBase");
    press("saveSortBase");   // a second press changes nothing more
    EXPECT_TRUE(rec->messages.empty());
    const Names sorted{"Rye bread", "Zucchini chips", "Apple", "Pretzels", "Crackers", "Bagel", "Almonds"};
    EXPECT_EQ(names("base"), sorted);
    const std::vector<foodItemPtr> onDisk = reread("base");
    ASSERT_EQ(onDisk.size(), 8u);
    for (size_t i = 1; i < onDisk.size(); ++i)
        EXPECT_EQ(onDisk[i]->name, sorted[i - 1]);
    EXPECT_EQ(shown(base), (Names{"Zucchini chips", "Pretzels", "Crackers", "Almonds"}));
    EXPECT_EQ(keys(base), (Names{"1", "2", "3", "4"}));
}

TEST_F(BrowserTest, ASortThatCannotBeWrittenOrSavedChangesNothing)
{
    open();
    // A row whose key names no item: the message, and nothing moves or is written.
    const QByteArray before = baseBytes();
    TestSupport::overwriteCell(*base, 2, 0, "9");
    press("saveSortBase");
    EXPECT_EQ(rec->messages, (Names{"Error; minimum not found in  the Base List"}));
    EXPECT_EQ(names("base"), (Names{"Rye bread", "Pretzels", "Apple", "Crackers", "Almonds", "Bagel", "Zucchini chips"}));
    EXPECT_EQ(baseBytes(), before);

    // A save that fails puts the order back, in memory and in the window.
    rec->messages.clear();
    typToShow->SetListIndex(0);
    clickHeader(base, 2);
    {
        SaveBlocker away(SaveBlock::MissingFolder, Globals::gUserBaseF->NativePath(), nullptr, 0);
        ASSERT_EQ(away.apply(), "");
        press("saveSortBase");
    }
    EXPECT_EQ(rec->messages.size(), 1u);
    EXPECT_EQ(names("base"), (Names{"Rye bread", "Pretzels", "Apple", "Crackers", "Almonds", "Bagel", "Zucchini chips"}));
    EXPECT_EQ(shown(base), (Names{"Pretzels", "Crackers", "Almonds", "Zucchini chips"}));
    EXPECT_EQ(baseBytes(), before);

    script.Answer(fill([](Window&) {}, "cancel"));
    press("addNewPB");   // the favorites keep their own order through it all
    EXPECT_EQ(names("favorites"), (Names{"Banana", "Popcorn", "Toast"}));
}

// A list whose read was refused is shown as not read, with the reason, never
// as an empty list: opening the browser and each action on that list read it
// again first; refused still, each says so once and nothing is saved over the
// file. Once it can be read, the next action reads it and the list fills.
TEST_F(BrowserTest, AListNotReadIsShownAsNotReadUntilAnActionReadsIt)
{
    struct Case {
        const char* which;
        const char* noteName;
        const char* otherNote;
        std::vector<const char*> buttons;   // each an action on the list not read
        Names filled;                         // the list shown once read, first category
    };
    const Case cases[] = {
        {"base", "baseNotReadNote", "favoritesNotReadNote",
         {"deleteBasePB", "deleteALLBasePB", "saveSortBase", "editBasePB", "displayBaseItemPB", "BevelButton1"},
         {"Pretzels", "Crackers", "Almonds", "Zucchini chips"}},
        {"favorites", "favoritesNotReadNote", "baseNotReadNote",
         {"deleteFavsPB", "deleteALLFavsPB", "SaveSortFav", "editFavsPB", "displayFavItemPB", "BevelButton2"},
         {"Popcorn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        const std::string which = c.which;
        const FolderItemPtr file = which == "base" ? Globals::gUserBaseF : Globals::gUserFavoritesF;
        const QByteArray before = fileBytes(file);
        std::string why;
        {
            const TestSupport::OpenAnswered refused(EIO, file->NativePath());
            loadAgain();
            why = store().listUnread(which);
            ASSERT_EQ(why.rfind("The file \"" + file->NativePath().toStdString() + "\" could not be read: ", 0), 0u)
                << why;
            PersonsAction::Begin();   // the main window's button, pressed
            rec->messages.clear();
            open();
            EXPECT_EQ(rec->messages, Names{why + "\rNothing was changed."});   // opening read it again

            selOne* list = which == "base" ? base : fav;
            selOne* other = which == "base" ? fav : base;
            auto* note = w->findChild<QLabel*>(c.noteName);
            ASSERT_TRUE(note);
            EXPECT_TRUE(note->isVisible());
            EXPECT_EQ(LabelText(note), "The " + std::string(which == "base" ? "base list" : "favorites list") +
                                           " could not be read, so it is not shown.\r\r" + why +
                                           "\r\rOpening this window again, or your next action on this list, reads "
                                           "it again.");
            EXPECT_TRUE(shown(list).empty());
            EXPECT_FALSE(shown(other).empty());
            EXPECT_FALSE(w->findChild<QLabel*>(c.otherNote)->isVisible());
            EXPECT_FALSE(w->findChild<QLabel*>("categoriesNotReadNote")->isVisible());

            for (const char* name : c.buttons) {
                SCOPED_TRACE(name);
                clickRow(other, 0);   // a copy into the list not read has something to copy
                PersonsAction::Begin();
                rec->messages.clear();
                press(name);
                ASSERT_EQ(rec->messages.size(), 1u);
                EXPECT_EQ(rec->messages.front().rfind(why, 0), 0u) << rec->messages.front();
                EXPECT_TRUE(note->isVisible());
                EXPECT_TRUE(shown(list).empty());
                EXPECT_EQ(fileBytes(file), before) << "nothing saved over what could not be read";
                EXPECT_EQ(store().listRead(which), FileRead::NotRead);
            }
        }
        // Readable again: the next action reads it, and the window shows it.
        PersonsAction::Begin();
        rec->messages.clear();
        press(c.buttons.front());
        EXPECT_TRUE(rec->messages.empty()) << rec->messages.front();
        EXPECT_EQ(store().listRead(which), FileRead::Read);
        EXPECT_FALSE(w->findChild<QLabel*>(c.noteName)->isVisible());
        EXPECT_EQ(shown(which == "base" ? base : fav), c.filled);
        EXPECT_EQ(fileBytes(file), before);
        w->Close();
    }
}

// An action that changes both lists (a copy across, an add to both) where
// the list it adds to is shown as not read: once that list can be read, the
// press reads it, shows it and adds nothing, so that the person sees what it
// holds first; the next press adds. On the list read at the press, the food
// already there would be there twice.
TEST_F(BrowserTest, AnAddToAListReadOnlyNowWaitsForTheNextPress)
{
    const auto copyFrom = [this](const char* button, const char* name) {
        return [this, button, name] {
            check(name == std::string("Popcorn") ? fav : base, name);
            press(button);
        };
    };
    const auto addBoth = [this] {
        script.Answer(fill([](Window& d) { typeInto(d, "foodNameEF", "Cookie"); }, "saveFoodItemPB"));
        press("addNewPB");
    };
    const struct {
        const char* what;
        const char* notRead;
        std::function<void()> firstPress;   // with no dialog answered: none may open
        std::function<void()> add;
        Names baseAdded, favoritesAdded;
    } cases[] = {
        {"the arrow into the base list", "base", copyFrom("BevelButton1", "Popcorn"),
         copyFrom("BevelButton1", "Popcorn"), {"Popcorn"}, {}},
        {"the arrow into the favorites list", "favorites", copyFrom("BevelButton2", "Pretzels"),
         copyFrom("BevelButton2", "Pretzels"), {}, {"Pretzels"}},
        {"Add New to both, the base list not read", "base", [this] { press("addNewPB"); }, addBoth, {"Cookie"},
         {"Cookie"}},
        {"Add New to both, the favorites list not read", "favorites", [this] { press("addNewPB"); }, addBoth,
         {"Cookie"}, {"Cookie"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderItemPtr file = c.notRead == std::string("base") ? Globals::gUserBaseF : Globals::gUserFavoritesF;
        const QByteArray base0 = baseBytes(), favs0 = favBytes();
        {
            const TestSupport::OpenAnswered refused(EIO, file->NativePath());
            loadAgain();
            open();   // refused again, and said
        }
        ASSERT_EQ(store().listRead(c.notRead), FileRead::NotRead);
        PersonsAction::Begin();
        rec->messages.clear();
        c.firstPress();
        EXPECT_TRUE(rec->messages.empty()) << rec->messages.front();
        EXPECT_EQ(store().listRead(c.notRead), FileRead::Read);
        EXPECT_FALSE(w->findChild<QLabel*>(c.notRead == std::string("base") ? "baseNotReadNote"
                                                                            : "favoritesNotReadNote")
                         ->isVisible());
        EXPECT_EQ(shown(base), (Names{"Pretzels", "Crackers", "Almonds", "Zucchini chips"}));
        EXPECT_EQ(shown(fav), (Names{"Popcorn"}));
        EXPECT_EQ(baseBytes(), base0) << "nothing added before the list was shown";
        EXPECT_EQ(favBytes(), favs0);

        const Names baseBefore = names("base"), favoritesBefore = names("favorites");
        c.add();
        Names baseAfter = baseBefore, favoritesAfter = favoritesBefore;
        baseAfter.insert(baseAfter.end(), c.baseAdded.begin(), c.baseAdded.end());
        favoritesAfter.insert(favoritesAfter.end(), c.favoritesAdded.begin(), c.favoritesAdded.end());
        EXPECT_EQ(names("base"), baseAfter);
        EXPECT_EQ(names("favorites"), favoritesAfter);
        EXPECT_EQ(reread("base").size(), baseAfter.size() + 1);
        EXPECT_EQ(reread("favorites").size(), favoritesAfter.size() + 1);
        w->Close();
        // The lists as they were, for the next case.
        for (const auto& [f, bytes] : {std::pair{Globals::gUserBaseF, base0}, std::pair{Globals::gUserFavoritesF, favs0}}) {
            QFile out(f->NativePath());
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(out.write(bytes), bytes.size());
        }
    }
}

// The add dialog opened while a list it adds to could not be read (the
// browser said so), and that list readable by the time of the save: the save
// reads it, shows it behind, stays open and adds nothing; the next save adds.
TEST_F(BrowserTest, AnAddDialogSavesNothingIntoAListReadOnlyAtItsSave)
{
    std::optional<TestSupport::OpenAnswered> refused(std::in_place, EIO, Globals::gUserBaseF->NativePath());
    loadAgain();
    open();
    const Names base0 = {"Rye bread", "Pretzels", "Apple", "Crackers", "Almonds", "Bagel", "Zucchini chips"};
    script.Answer([&](Window& d) {
        ASSERT_EQ(rec->messages.size(), 1u);   // the base list's read at the press, refused again
        refused.reset();
        rec->messages.clear();
        d.findChild<QPushButton*>("saveFoodItemPB")->click();
        EXPECT_TRUE(d.IsOpen());
        EXPECT_TRUE(rec->messages.empty()) << rec->messages.front();
        EXPECT_EQ(store().listRead("base"), FileRead::Read);
        EXPECT_EQ(names("base"), base0);
        EXPECT_EQ(shown(base), (Names{"Pretzels", "Crackers", "Almonds", "Zucchini chips"}));
        EXPECT_EQ(names("favorites"), (Names{"Banana", "Popcorn", "Toast"}));
        d.findChild<QPushButton*>("saveFoodItemPB")->click();
        EXPECT_FALSE(d.IsOpen());
    });
    PersonsAction::Begin();
    rec->messages.clear();
    press("addNewPB");
    EXPECT_EQ(store().baseCount, 8);
    EXPECT_EQ(store().favoriteCount, 4);
    EXPECT_EQ(reread("base").size(), 9u);
}

TEST_F(BrowserTest, AnAddedItemIsInItsListsAfterAStartAgain)
{
    open();
    script.Answer(fill(
        [](Window& d) {
            typeInto(d, "foodNameEF", "Plum");
            typeInto(d, "caloriesEF", "46");
            d.findChild<PopupMenu*>("foodTypPopUp")->SetListIndex(2);   // Fruits
            QTest::mouseClick(d.findChild<QRadioButton*>("addToBaseRB"), Qt::LeftButton);
        },
        "saveFoodItemPB"));
    press("addNewPB");
    EXPECT_EQ(shown(base), (Names{"Pretzels", "Crackers", "Almonds", "Zucchini chips"}));   // another category
    typToShow->SetListIndex(2);
    EXPECT_EQ(shown(base), (Names{"Apple", "Plum"}));
    EXPECT_EQ(shown(fav), (Names{"Banana"}));

    // Starting again reads the lists from their files.
    store().init();
    ASSERT_TRUE(store().readDB("base"));
    ASSERT_TRUE(store().readDB("favorites"));
    EXPECT_EQ(names("base").back(), "Plum");
    EXPECT_EQ(store().userBase[8]->kiloCalories, 46);
    EXPECT_EQ(store().userBase[8]->foodTypIndex, kFruits);
    EXPECT_EQ(names("favorites"), (Names{"Banana", "Popcorn", "Toast"}));
}

TEST_F(BrowserTest, TheItemViewShowsOneCopyAtATime)
{
    store().userBase[2]->fatGrams = 12.36;
    store().userBase[2]->foodTypIndex = kSnacks;
    open();
    check(base, "Pretzels");
    press("displayBaseItemPB");
    ASSERT_TRUE(windowOpenFlags::gDisplayFoodWOpen);
    QPointer<Window> first = w->myDisplay;
    auto label = [&](const char* name) { return LabelText(w->myDisplay->findChild<QLabel*>(name)); };
    EXPECT_EQ(label("foodNameST"), "Pretzels");
    EXPECT_EQ(label("caloriesST"), "100");
    EXPECT_EQ(label("fatST"), "12.4");
    EXPECT_EQ(label("foodTypST"), "Snacks");
    EXPECT_EQ(label("servSizeST"), "1  and 1/2 cup");
    EXPECT_EQ(w->myDisplay->windowTitle().toStdString(), "");

    check(fav, "Popcorn");
    press("displayFavItemPB");
    EXPECT_TRUE(first.isNull() || !first->IsOpen());
    EXPECT_EQ(label("foodNameST"), "Popcorn");
    EXPECT_TRUE(windowOpenFlags::gDisplayFoodWOpen);

    // An item whose category id has no name shows no category.
    store().userFavorites[2]->foodTypIndex = 40;
    press("displayFavItemPB");   // the row is still checked
    EXPECT_EQ(label("foodTypST"), "");

    w->myDisplay->findChild<QPushButton*>("cancel")->click();
    EXPECT_FALSE(windowOpenFlags::gDisplayFoodWOpen);
    check(base, "Pretzels");
    press("displayBaseItemPB");
    press("finishedPB");
    EXPECT_FALSE(windowOpenFlags::gDisplayFoodWOpen);
    EXPECT_FALSE(w->myDisplay->IsOpen());
}

// The longest shipped food name and a category of 60 characters in the item
// view: each line within its label, shortened between letters, the whole name
// as the tooltip.
TEST_F(BrowserTest, TheItemViewFitsLongNames)
{
    const std::string name = TestSupport::longestShippedFoodName();
    store().userBase[2]->name = name;
    store().userBase[2]->foodTypIndex = kSnacks;
    Globals::gCategory[kSnacks] = TestSupport::kLongCategory;
    open();
    typToShow->SetListIndex(typToShow->ListIndex());
    check(base, name);
    press("displayBaseItemPB");
    ASSERT_TRUE(w->myDisplay);
    const auto label = [&](const char* n) { return w->myDisplay->findChild<QLabel*>(n); };
    TestSupport::expectShowsName(label("foodNameST"), name);
    TestSupport::expectShowsName(label("foodTypST"), TestSupport::kLongCategory);
    EXPECT_EQ(LabelText(label("foodNameST")), name);
    EXPECT_EQ(LabelText(label("foodTypST")), TestSupport::kLongCategory);
}

// A category of 60 characters, too wide for the closed pop-up, and one of 255
// bytes, wider than the screen and so cut even in the open list, in the
// browser's category pop-up.
TEST_F(BrowserTest, PopUpShowsALongCategoryReadably)
{
    const std::string longest = TestSupport::longestName(255);
    Globals::gCategory[static_cast<size_t>(Globals::gCatOrder[0])] = TestSupport::kLongCategory;
    Globals::gCategory[static_cast<size_t>(Globals::gCatOrder[1])] = longest;
    TestSupport::expectReached(TestSupport::expectEveryPopUpReadable(open()->Content()),
                               {TestSupport::kLongCategory, longest}, {longest});
    EXPECT_EQ(typToShow->List(0), TestSupport::kLongCategory);
}

TEST_F(BrowserTest, LabelsShowTheirWholeText)
{
    TestSupport::expectLabelsShowWholeText(open()->Content(), "foodList");
    check(base, "Pretzels");
    press("displayBaseItemPB");
    ASSERT_TRUE(w->myDisplay);
    TestSupport::expectLabelsShowWholeText(w->myDisplay->Content(), "displayFoodItem");
}

}
