// Renaming one category, putting them in a new order by dragging, and the
// category file that every mix of the manager's operations leaves.
#include <random>
#include "categories_fixture.h"
#include "label_checks.h"
#include "listbox_checks.h"
#include "keyboard.h"
#include "message_checks.h"
#include "popup_checks.h"

namespace {
using Names = std::vector<std::string>;

TEST_F(CategoryWindowsTest, ChildWindowDesigns)
{
    // The manager is opened first because both child windows are reached only through its rename
    // and rearrange buttons.
    manageCats* m = openManager();
    m->ui->renameCatsB->click();
    editCategoriesW* r = renameWindow();
    EXPECT_EQ(r->windowTitle().toStdString(), "Rename Categories");
    EXPECT_EQ(r->Width(), 526);
    EXPECT_EQ(r->Content()->height(), 196);
    // Each control is paired with its expected rectangle (x, y, width, height); the object name
    // streamed into the failure tells which control was off.
    const struct { QWidget* w; QRect at; } controls[] = {
        {r->ui->PBCancelChange, {180, 156, 122, 20}}, {r->ui->PBaccept, {20, 156, 125, 20}},
        {r->ui->PopupMenu1, {20, 49, 212, 20}},       {r->ui->StaticText2, {20, 24, 212, 20}},
        {r->ui->StaticText3, {26, 115, 81, 20}},      {r->ui->StaticText4, {262, 115, 100, 20}},
        {r->ui->originalName, {20, 96, 224, 20}},     {r->ui->EFNewName, {262, 95, 217, 22}},
        {r->ui->PBClose, {413, 156, 80, 20}},
    };
    // The same window is reused below, so the rename window stays open while the reorder window is
    // checked.
    for (const auto& c : controls)
        EXPECT_EQ(c.w->geometry(), c.at) << c.w->objectName().toStdString();

    m->ui->rearrangeCatsB->click();
    rearrangeCatW* o = reorderWindow();
    EXPECT_EQ(o->windowTitle().toStdString(), "ReArrange Categories");
    EXPECT_EQ(o->Width(), 328);
    EXPECT_EQ(o->Content()->height(), 351);
    EXPECT_EQ(o->ui->categoryList->geometry(), QRect(20, 22, 288, 261));
    EXPECT_EQ(o->ui->PBSave->geometry(), QRect(20, 311, 80, 20));
    EXPECT_EQ(o->ui->PBClose->geometry(), QRect(228, 311, 80, 20));
    // The user can change only the height; the list and buttons follow the bottom edge.
    o->resize(o->width() + 172, o->height() + 100);
    // The events are processed so the resize has been handled before any size or geometry is read
    // back.
    QApplication::processEvents();
    // Of the requested growth only the height is kept: width stays 328, while the extra 100 pixels
    // take the content from 351 to 451, stretch the list from 261 to 361 and move both buttons
    // from y 311 to 411.
    EXPECT_EQ(o->Width(), 328);
    EXPECT_EQ(o->Content()->height(), 451);
    EXPECT_EQ(o->ui->categoryList->geometry(), QRect(20, 22, 288, 361));
    EXPECT_EQ(o->ui->PBSave->geometry(), QRect(20, 411, 80, 20));
    EXPECT_EQ(o->ui->PBClose->geometry(), QRect(228, 411, 80, 20));
}

TEST_F(CategoryWindowsTest, RenameKeepsTheIdAndRefusesANameInUse)
{
    manageCats* m = openManager();
    m->ui->renameCatsB->click();
    editCategoriesW* r = renameWindow();
    // The popup opens on row 0 (Baked Sweets); row 24 holds Recipes, which is why kRecipes is
    // expected at order position 24 further down.
    EXPECT_EQ(r->ui->PopupMenu1->ListIndex(), 0);
    EXPECT_EQ(LabelText(r->ui->originalName), "Baked Sweets");
    r->ui->PopupMenu1->SetListIndex(24);
    EXPECT_EQ(LabelText(r->ui->originalName), "Recipes");

    // A name in use, the chosen one's own among them: refused, the file still written.
    for (const char* taken : {"Soups", "Recipes"}) {
        // The row is chosen again on each pass because a refused rename may leave the popup
        // elsewhere.
        r->ui->PopupMenu1->SetListIndex(24);
        r->ui->EFNewName->setText(taken);
        answer(true);
        // The inode is taken before Accept; a different inode afterwards shows the category file
        // was replaced by a new one even though the name was refused.
        const ino_t before = inode(userFile("Ann", "categoryNames"));
        r->ui->PBaccept->click();
        EXPECT_EQ(rec->messages.back(), "That Category Already Exists\rPlease use a Unique Category Name");
        EXPECT_NE(inode(userFile("Ann", "categoryNames")), before);
        EXPECT_EQ(Globals::gCategory[kRecipes], "Recipes");
        // A refused name is cleared from the field, so the next attempt starts empty.
        EXPECT_EQ(r->ui->EFNewName->text(), "");
    }

    r->ui->PopupMenu1->SetListIndex(24);
    r->ui->EFNewName->setText("My Recipes");
    answer(true);
    r->ui->PBaccept->click();
    // The confirmation carries four texts: two prompts, then the old name and the new one.
    EXPECT_EQ(script.Shown().back().texts,
              (Names{"Do you want to change the Category Name: ", "To the new name:  ", "Recipes", "My Recipes"}));
    EXPECT_EQ(Globals::gCategory[kRecipes], "My Recipes");
    // The category keeps its id and its place in the order; only the text stored under kRecipes
    // changes.
    EXPECT_EQ(Globals::gCatOrder[24], kRecipes);
    // After a rename the popup returns to row 0, yet row 24 already lists the new name.
    EXPECT_EQ(r->ui->PopupMenu1->ListIndex(), 0);
    EXPECT_EQ(r->ui->PopupMenu1->List(24), "My Recipes");
    std::vector<std::string> onDisk;
    // categoryFileReads parses the bytes into names and fails on a file it cannot read, so ASSERT
    // stops the test before indexing an empty vector.
    ASSERT_TRUE(categoryFileReads(readBytes(userFile("Ann", "categoryNames")), &onDisk));
    EXPECT_EQ(onDisk.back(), "My Recipes");

    // Closing the window refreshes the manager's preview.
    r->ui->PBClose->click();
    // The manager's preview ends with the new name, so closing the rename window refilled it.
    EXPECT_EQ(rows(m->ui->CategoriesPopUp).back(), "My Recipes");
}

// The confirmation's OK is its default button: Return renames, also with the
// focus on Cancel; Escape cancels.
TEST_F(CategoryWindowsTest, RenameConfirmationAnswersFromTheKeyboard)
{
    manageCats* m = openManager();
    m->ui->renameCatsB->click();
    editCategoriesW* r = renameWindow();
    // Each case pairs a trace name with keys typed into the confirmation; a null renamedTo means
    // the typed "Tarts" must not be applied.
    const struct {
        const char* name;
        std::vector<Qt::Key> keys;
        const char* renamedTo;   // nullptr: kept
    } cases[] = {
        {"Escape", {Qt::Key_Escape}, nullptr},
        {"Return", {Qt::Key_Return}, "Cakes"},
        {"Tab to Cancel, Return", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, "Pies"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run in order on the same category, so before is whatever the previous case
        // left: Baked Sweets, then Cakes, which the Tab case renames to Pies.
        const std::string before = Globals::gCategory[22];
        r->ui->PopupMenu1->SetListIndex(0);
        r->ui->EFNewName->setText(c.renamedTo ? c.renamedTo : "Tarts");
        // The handler runs while the confirmation is showing; checking that it is closed after the
        // keys proves each sequence dismisses it rather than leaving it open.
        script.Answer([&c](Window& w) {
            TestSupport::typeKeys(&w, c.keys);
            EXPECT_FALSE(w.IsOpen());
        });
        r->ui->PBaccept->click();
        // Row 0 is first in the file as well, so the name in memory and the file's first entry
        // must agree.
        const std::string now = c.renamedTo ? c.renamedTo : before;
        EXPECT_EQ(Globals::gCategory[22], now);
        std::vector<std::string> onDisk;
        ASSERT_TRUE(categoryFileReads(readBytes(userFile("Ann", "categoryNames")), &onDisk));
        EXPECT_EQ(onDisk.front(), now);
    }
}

// Renaming, resetting and importing, with the longest category and user names.
TEST_F(CategoryWindowsTest, ConfirmationsShowWholeWithTheLongestNames)
{
    const std::string longUser = TestSupport::longestName(248);
    // A 248-character user becomes the fourth user, reached below as index 3 of the user popup.
    Globals::gUserName.push_back(longUser);
    Globals::gUserCount = 4;
    Globals::gCategory[kRecipes] = TestSupport::longestName(255);
    // The 255-character name is saved before the manager opens, so the manager reads it from disk.
    ASSERT_TRUE(Globals::gCurrentData->saveCategories());
    manageCats* m = openManager();
    m->ui->UserNamesPopUp->SetListIndex(3);
    // Each of the three confirmations (import, reset, rename) is answered by readWholeThenPress
    // with cancelPB, so none of the operations takes place.
    script.Answer(TestSupport::readWholeThenPress("cancelPB"));
    m->ui->importCats->click();
    script.Answer(TestSupport::readWholeThenPress("cancelPB"));
    m->ui->resetCategories->click();

    m->ui->renameCatsB->click();
    editCategoriesW* r = renameWindow();
    r->ui->PopupMenu1->SetListIndex(24);
    r->ui->EFNewName->setText(QString::fromStdString(std::string(255, 'W')));
    script.Answer(TestSupport::readWholeThenPress("cancelPB"));
    r->ui->PBaccept->click();
    // Exactly three confirmations were shown, and cancelling the last left the long name in place.
    ASSERT_EQ(script.Shown().size(), 3u);
    EXPECT_EQ(Globals::gCategory[kRecipes], TestSupport::longestName(255));
}

// A category of 60 characters as the original name: within its label,
// shortened between letters, the whole name as the tooltip; a short one
// chosen next shows whole with no tooltip.
TEST_F(CategoryWindowsTest, TheOriginalNameFitsItsLabel)
{
    // The 60-character category is given id 0; its row is then found by name rather than assumed.
    Globals::gCategory[0] = TestSupport::kLongCategory;
    manageCats* m = openManager();
    m->ui->renameCatsB->click();
    editCategoriesW* r = renameWindow();
    for (int row = 0; row < r->ui->PopupMenu1->ListCount(); ++row)
        if (r->ui->PopupMenu1->List(row) == TestSupport::kLongCategory)
            r->ui->PopupMenu1->SetListIndex(row);
    ASSERT_EQ(r->ui->PopupMenu1->Text(), TestSupport::kLongCategory);
    TestSupport::expectShowsName(r->ui->originalName, TestSupport::kLongCategory);
    EXPECT_EQ(LabelText(r->ui->originalName), TestSupport::kLongCategory);

    // The last row is picked as the short name, which must show whole with no tooltip.
    r->ui->PopupMenu1->SetListIndex(r->ui->PopupMenu1->ListCount() - 1);
    TestSupport::expectShowsName(r->ui->originalName, r->ui->PopupMenu1->Text());
}

TEST_F(CategoryWindowsTest, RenameEdges)
{
    manageCats* m = openManager();
    m->ui->renameCatsB->click();
    editCategoriesW* r = renameWindow();

    // Typing stops at 255 bytes, on a character boundary.
    r->ui->EFNewName->setText(QString(200, QChar(0x00E9)));
    EXPECT_EQ(FromTyped(r->ui->EFNewName->text()).size(), 254u);

    // A confirmation cancelled changes nothing.
    r->ui->EFNewName->setText("Cakes");
    // Declining the confirmation leaves the name as it was.
    answer(false);
    r->ui->PBaccept->click();
    EXPECT_EQ(Globals::gCategory[22], "Baked Sweets");

    // No row chosen: nothing at all (no confirmation, no save).
    const ino_t before = inode(userFile("Ann", "categoryNames"));
    r->ui->EFNewName->setText("Cakes");
    // With no row chosen, Accept does nothing: the unchanged inode shows no save and no
    // confirmation was scripted.
    r->ui->PopupMenu1->SetListIndex(-1);
    r->ui->PBaccept->click();
    EXPECT_EQ(inode(userFile("Ann", "categoryNames")), before);
    EXPECT_EQ(Globals::gCategory[22], "Baked Sweets");

    // A save that fails puts the old name back.
    QFile::remove(userFile("Ann", "categoryNames"));
    // A directory created at the file's own path makes the save fail, so the rename must be undone
    // in memory and in the popup.
    QDir().mkpath(userFile("Ann", "categoryNames"));
    r->ui->PopupMenu1->SetListIndex(0);
    r->ui->EFNewName->setText("Cakes");
    answer(true);
    r->ui->PBaccept->click();
    EXPECT_EQ(Globals::gCategory[22], "Baked Sweets");
    EXPECT_EQ(r->ui->PopupMenu1->List(0), "Baked Sweets");
    ASSERT_FALSE(rec->messages.empty());
    // The error message names the file that could not be written.
    EXPECT_NE(rec->messages.back().find("categoryNames"), std::string::npos);
}

TEST_F(CategoryWindowsTest, RecipesDraggedToTheTopLeadsEveryCategoryList)
{
    // The base list is read first to prove reordering writes only the category file.
    const std::string annsBase = readBytes(userFile("Ann", "baseList"));
    manageCats* m = openManager();
    m->ui->rearrangeCatsB->click();
    rearrangeCatW* o = reorderWindow();
    EXPECT_EQ(rows(o->ui->categoryList), shownNames());

    // Save with nothing moved (or moved back) writes nothing.
    ASSERT_TRUE(TestSupport::dragRow(*o->ui->categoryList, 3, 5));
    ASSERT_TRUE(TestSupport::dragRow(*o->ui->categoryList, 5, 3));
    const ino_t before = inode(userFile("Ann", "categoryNames"));
    o->ui->PBSave->click();
    EXPECT_FALSE(o->IsOpen());
    EXPECT_EQ(inode(userFile("Ann", "categoryNames")), before);

    m->ui->rearrangeCatsB->click();
    o = reorderWindow();
    // Row 24 (Recipes) goes to the top, pushing Baked Sweets down to row 1.
    ASSERT_TRUE(TestSupport::dragRow(*o->ui->categoryList, 24, 0));
    o->ui->PBSave->click();
    EXPECT_EQ(Globals::gCatOrder[0], kRecipes);
    EXPECT_EQ(Globals::gCategory[kRecipes], "Recipes");
    std::vector<std::string> onDisk;
    ASSERT_TRUE(categoryFileReads(readBytes(userFile("Ann", "categoryNames")), &onDisk));
    EXPECT_EQ(onDisk.front(), "Recipes");
    EXPECT_EQ(onDisk[1], "Baked Sweets");
    EXPECT_EQ(rows(m->ui->CategoriesPopUp).front(), "Recipes");
    EXPECT_EQ(readBytes(userFile("Ann", "baseList")), annsBase);

    // "Close" after a drag writes nothing; the next opening shows the stored order.
    m->ui->rearrangeCatsB->click();
    o = reorderWindow();
    // The drag is undone before Close, so the next opening shows the saved order with Recipes
    // still first.
    ASSERT_TRUE(TestSupport::dragRow(*o->ui->categoryList, 0, 24));
    o->ui->PBClose->click();
    m->ui->rearrangeCatsB->click();
    EXPECT_EQ(rows(reorderWindow()->ui->categoryList).front(), "Recipes");
}

// The preview of the loaded user's own categories is refilled from memory: a
// child window's closing loads nobody's diary.
TEST_F(CategoryWindowsTest, ClosingAChildRefreshesThePreviewWithoutLoadingTheUserAgain)
{
    manageCats* m = openManager();
    // The loaded userData pointer is kept to show that no new user data is loaded when the child
    // windows close.
    const userData* loaded = Globals::gCurrentData.get();
    m->ui->rearrangeCatsB->click();
    ASSERT_TRUE(TestSupport::dragRow(*reorderWindow()->ui->categoryList, 24, 0));
    reorderWindow()->ui->PBSave->click();
    EXPECT_EQ(rows(m->ui->CategoriesPopUp), shownNames());
    EXPECT_EQ(rows(m->ui->CategoriesPopUp).front(), "Recipes");
    // The preview's selection returns to its first row after the refill.
    EXPECT_EQ(m->ui->CategoriesPopUp->ListIndex(), 0);

    m->ui->renameCatsB->click();
    renameWindow()->Close();
    EXPECT_EQ(Globals::gCurrentData.get(), loaded);
    EXPECT_EQ(app->loadedUser(), "Ann");
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(CategoryWindowsTest, AListOutOfStepWithTheCategoriesIsFilledAgainNotSaved)
{
    manageCats* m = openManager();
    m->ui->rearrangeCatsB->click();
    rearrangeCatW* o = reorderWindow();
    // Importing while the reorder window is open changes the categories behind its list, so the
    // drag below is made on a stale list.
    m->ui->UserNamesPopUp->SetListIndex(1);
    answer(true);
    m->ui->importCats->click();   // now Bob's three categories
    ASSERT_TRUE(TestSupport::dragRow(*o->ui->categoryList, 24, 0));
    const std::string file = readBytes(userFile("Ann", "categoryNames"));
    rec->messages.clear();
    o->ui->PBSave->click();
    // Save is refused: the window stays open, one message is shown, the list is refilled with
    // Bob's three categories and the file's bytes stay the same.
    EXPECT_TRUE(o->IsOpen());
    EXPECT_EQ(rec->messages.size(), 1u);
    EXPECT_EQ(rows(o->ui->categoryList), (Names{"Meat", "Bread", "Fruit"}));
    EXPECT_EQ(readBytes(userFile("Ann", "categoryNames")), file);

    // Once refilled, the list matches the categories, so the next drag and Save succeed and close
    // the window.
    ASSERT_TRUE(TestSupport::dragRow(*o->ui->categoryList, 2, 0));
    o->ui->PBSave->click();
    EXPECT_FALSE(o->IsOpen());
    std::vector<std::string> onDisk;
    ASSERT_TRUE(categoryFileReads(readBytes(userFile("Ann", "categoryNames")), &onDisk));
    EXPECT_EQ(onDisk, (Names{"Fruit", "Meat", "Bread"}));
}

// Any mix of reset, import, rename, drag and Save, with the reorder window left
// open across the others, leaves a category file that the next start reads.
TEST_F(CategoryWindowsTest, NoSequenceLeavesAFileTheNextStartRefuses)
{
    // Bob has two categories of one name, so rows match names more than one way.
    writeBytes(userFile("Bob", "categoryNames"),
               bytes({0, 3, 3}) + "Dup" + bytes({4}) + "Solo" + bytes({3}) + "Dup" + bytes({0, 2, 0, 1, 0, 0}));
    // Seed 15 makes all 120 steps repeat on every run; pick(n) returns a value from 0 to n-1 by
    // modulo.
    std::mt19937 random(15);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    manageCats* m = openManager();
    for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Values 0 to 3 reset, import, rename or open the reorder window; 4 and 5 both fall to
        // default, so drag-and-Save is chosen twice as often.
        switch (pick(6)) {
        case 0:
            // The reset confirmation is accepted or declined at random, covering both paths.
            answer(pick(2) == 0);
            m->ui->resetCategories->click();
            break;
        case 1:
            m->ui->UserNamesPopUp->SetListIndex(pick(3));
            answer(true);
            m->ui->importCats->click();
            break;
        case 2: {
            m->ui->renameCatsB->click();
            editCategoriesW* r = renameWindow();
            r->ui->PopupMenu1->SetListIndex(pick(r->ui->PopupMenu1->ListCount()));
            // "Dup" repeats Bob's duplicated name, and only four "Name k" values exist, so renames
            // often hit names already in use.
            r->ui->EFNewName->setText(pick(2) ? "Dup" : QString("Name %1").arg(pick(4)));
            answer(true);
            r->ui->PBaccept->click();
            break;
        }
        case 3:
            // The flag keeps a second click from being made while the window is open, so it stays
            // open across other steps.
            if (!windowOpenFlags::gRearrangeCatsOpen)
                m->ui->rearrangeCatsB->click();
            break;
        default:
            if (windowOpenFlags::gRearrangeCatsOpen) {
                Listbox* list = reorderWindow()->ui->categoryList;
                // A drag needs at least two rows; from and to may be the same row.
                if (list->ListCount() > 1)
                    TestSupport::dragRow(*list, pick(list->ListCount()), pick(list->ListCount()));
                reorderWindow()->ui->PBSave->click();
            }
            break;
        }
        // After each step no scripted answer is left unused, Ann's file still parses and Ann is
        // still the loaded user.
        ASSERT_EQ(script.Pending(), 0u);
        ASSERT_TRUE(categoryFileReads(readBytes(userFile("Ann", "categoryNames"))));
        ASSERT_EQ(app->loadedUser(), "Ann");
    }
    // The next start reads it without a word.
    rec->messages.clear();
    // Switching to Ann reloads her data the way a new start would, and no message may appear.
    switchTo("Ann");
    EXPECT_EQ(Globals::gCurrentData->categoriesRead(), FileRead::Read);
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(CategoryWindowsTest, ReorderWindowReachesTheYearFoldersThroughItsOwnStore)
{
    manageCats* m = openManager();
    m->ui->rearrangeCatsB->click();
    rearrangeCatW* o = reorderWindow();
    // A food logged in category 22 is saved to a month file, so a log exists for the window to
    // find.
    Globals::gCurrentData->addFoodLogItem(TestSupport::Food("Tea").category(22), "snack", 2, 3);
    ASSERT_TRUE(Globals::gCurrentData->saveFoodLogMonth(3));
    // readLogF fails before findUserLogs has listed any files, and still fails until the window
    // has a tempData store of its own.
    EXPECT_FALSE(o->readLogF(1));   // nothing listed yet
    ASSERT_TRUE(o->findUserLogs());
    ASSERT_EQ(o->theData->logFileCount, 1);
    EXPECT_FALSE(o->readLogF(1));   // no store of its own yet
    o->tempData = std::make_shared<userData>();
    o->tempData->init();
    ASSERT_TRUE(o->readLogF(1));
    // The entry read through the window's store still carries category 22.
    EXPECT_EQ(o->tempData->foodLog[3]->theDay[2]->snack[1]->foodTypIndex, 22);
    ASSERT_TRUE(o->saveLogF(1));
    // With only one log file listed, saving index 2 is expected to fail, and neither call shows a
    // message.
    EXPECT_FALSE(o->saveLogF(2));
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(CategoryWindowsTest, LabelsShowTheirWholeText)
{
    manageCats* m = openManager();
    // Each window's content is checked in turn, with its class name passed to
    // expectLabelsShowWholeText.
    TestSupport::expectLabelsShowWholeText(m->Content(), "manageCats");
    m->ui->renameCatsB->click();
    TestSupport::expectLabelsShowWholeText(renameWindow()->Content(), "editCategoriesW");
    m->ui->rearrangeCatsB->click();
    TestSupport::expectLabelsShowWholeText(reorderWindow()->Content(), "rearrangeCatW");
}

}
