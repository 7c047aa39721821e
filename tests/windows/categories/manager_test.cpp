// The category manager: what it shows, the preview of another user's
// categories, the reset and the import, and the user it leaves current.
#include "categories_fixture.h"
#include "listbox_checks.h"
#include "message_checks.h"
#include "popup_checks.h"
#include "folder_rights.h"
#include "root_bound.h"
#include "save_blockers.h"
#include "open_answered.h"
#include "platform/core/dialogs.h"
#include <functional>
#include <optional>

namespace {
using Names = std::vector<std::string>;
const Names kBobShown = {"Meat", "Bread", "Fruit"};

TEST_F(CategoryWindowsTest, ManagerDesign)
{
    manageCats* m = openManager();
    EXPECT_EQ(m->windowTitle().toStdString(), "Manage Categories");
    EXPECT_EQ(m->Width(), 473);
    EXPECT_EQ(m->Content()->height(), 361);
    EXPECT_TRUE(m->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(m->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    const struct { QWidget* w; QRect at; } controls[] = {
        {m->ui->finishedPB, {368, 321, 85, 20}},       {m->ui->rearrangeCatsB, {25, 88, 178, 20}},
        {m->ui->renameCatsB, {25, 56, 178, 20}},       {m->ui->resetCategories, {25, 120, 254, 20}},
        {m->ui->importCats, {25, 196, 178, 20}},       {m->ui->CategoriesPopUp, {228, 253, 225, 26}},
        {m->ui->UserNamesPopUp, {25, 252, 177, 20}},   {m->ui->StaticText1, {25, 234, 191, 14}},
        {m->ui->StaticText2, {228, 232, 145, 18}},     {m->ui->Separator2, {0, 169, 473, 1}},
        {m->ui->StaticText3, {25, 16, 100, 20}},       {m->ui->currentUserName, {135, 16, 228, 20}},
    };
    for (const auto& c : controls)
        EXPECT_EQ(c.w->geometry(), c.at) << c.w->objectName().toStdString();
    EXPECT_EQ(m->ui->resetCategories->text(), "Set Categories to Program Defaults");
    EXPECT_TRUE(m->ui->resetCategories->property("cancel").toBool());
}

TEST_F(CategoryWindowsTest, ManagerShowsTheCurrentUserWithoutSwitching)
{
    const ino_t before = inode(userFile("Ann", "categoryNames"));
    manageCats* m = openManager();
    EXPECT_EQ(LabelText(m->ui->currentUserName), "Ann");
    EXPECT_EQ(rows(m->ui->CategoriesPopUp), shownNames());
    EXPECT_EQ(rows(m->ui->CategoriesPopUp).front(), "Baked Sweets");
    EXPECT_EQ(rows(m->ui->UserNamesPopUp), (Names{"Ann", "Bob", "Cy"}));
    EXPECT_EQ(m->ui->UserNamesPopUp->ListIndex(), 0);
    EXPECT_FALSE(QFileInfo::exists(dataDir + "/Cy's Data"));
    EXPECT_EQ(inode(userFile("Ann", "categoryNames")), before);

    // A name not on the list, or on it twice: no row, or the later one.
    m->Close();
    Globals::gUserName = {"", "Ann", "Bob", "Ann"};
    m = openManager();
    EXPECT_EQ(m->ui->UserNamesPopUp->ListIndex(), 2);
    m->Close();
    Globals::gUserName = {"", "Bob", "Cy"};
    Globals::gUserCount = 2;
    m = openManager();
    EXPECT_EQ(m->ui->UserNamesPopUp->ListIndex(), -1);
    EXPECT_EQ(rows(m->ui->CategoriesPopUp), shownNames());
}

TEST_F(CategoryWindowsTest, PreviewListsTheChosenUsersCategoriesAndStaysOnTheCurrentUser)
{
    const std::string annsFile = readBytes(userFile("Ann", "categoryNames"));
    manageCats* m = openManager();
    m->ui->UserNamesPopUp->SetListIndex(1);   // Bob
    EXPECT_EQ(rows(m->ui->CategoriesPopUp), kBobShown);
    EXPECT_EQ(m->importUser, "Bob");
    EXPECT_EQ(app->loadedUser(), "Ann");
    EXPECT_EQ(Globals::gWhichUser, "Ann");
    EXPECT_EQ(Globals::gCategoryCount, 25);
    EXPECT_EQ(LabelText(main->ui->userNameST), "Ann");

    // A user never opened shows the built-in categories; nothing is made in
    // that user's diary.
    m->ui->UserNamesPopUp->SetListIndex(2);
    EXPECT_EQ(rows(m->ui->CategoriesPopUp).size(), 25u);
    EXPECT_EQ(rows(m->ui->CategoriesPopUp), shownNames());   // Ann's are the built-in ones too
    EXPECT_FALSE(QFileInfo::exists(dataDir + "/Cy's Data"));
    EXPECT_EQ(readBytes(userFile("Ann", "categoryNames")), annsFile);
    EXPECT_EQ(app->loadedUser(), "Ann");
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(CategoryWindowsTest, ImportTakesOverTheOtherUsersFileAndKeepsEveryFoodsId)
{
    const std::string annsBase = readBytes(userFile("Ann", "baseList"));
    manageCats* m = openManager();
    m->ui->UserNamesPopUp->SetListIndex(1);

    answer(false);
    const ino_t before = inode(userFile("Ann", "categoryNames"));
    m->ui->importCats->click();
    EXPECT_EQ(inode(userFile("Ann", "categoryNames")), before);
    EXPECT_EQ(Globals::gCategoryCount, 25);

    answer(true);
    m->ui->importCats->click();
    EXPECT_EQ(script.Shown().back().texts.at(0),
              "Do you wish to import all category names and their order from :\r\rUser:  Bob\r\r"
              "This action cannot be undone !");
    EXPECT_EQ(readBytes(userFile("Ann", "categoryNames")), bobsFile());
    EXPECT_EQ(shownNames(), kBobShown);
    EXPECT_EQ(rows(m->ui->CategoriesPopUp), kBobShown);
    EXPECT_EQ(app->loadedUser(), "Ann");
    EXPECT_EQ(readBytes(userFile("Ann", "baseList")), annsBase);
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(CategoryWindowsTest, ImportFromAUserWhoseCategoriesCannotBeReadStops)
{
    const struct { const char* what; std::string file; const char* message; } cases[] = {
        {"damaged", bytes({0, 2, 1}), "The categories of \"Bob\" could not be read.\rNothing was imported."},
        {"no categories", bytes({0, 0}), "\"Bob\" has no categories.\rNothing was imported."},
    };
    const std::string annsFile = readBytes(userFile("Ann", "categoryNames"));
    manageCats* m = openManager();
    m->ui->UserNamesPopUp->SetListIndex(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(userFile("Bob", "categoryNames"), c.file);
        rec->messages.clear();
        answer(true);
        m->ui->importCats->click();
        ASSERT_FALSE(rec->messages.empty());
        EXPECT_EQ(rec->messages.back(), c.message);
        EXPECT_EQ(readBytes(userFile("Ann", "categoryNames")), annsFile);
        EXPECT_EQ(Globals::gCategoryCount, 25);
        EXPECT_EQ(app->loadedUser(), "Ann");
    }
}

// Another user's categories are read without opening their diary, so a diary
// this person may not write serves the preview, the refresh that closing the
// rename window asks for, and the import, as any other: Bob's folder
// read-only, another person's, or shared through a group Ann is not in
// (people whose groups differ from the test's own). Ann stays current, only
// her own category file changes, and nothing is written in Bob's diary.
TEST_F(CategoryWindowsTest, PreviewRefreshAndImportReadADiaryThisPersonMayNotWrite)
{
    const QString bob = dataDir + "/Bob's Data";
    const struct {
        const char* what;
        std::function<std::string(RightsWhile&)> block;
    } cases[] = {
        {"Bob's folder is read-only",
         [&](RightsWhile& r) { return r.readOnly(bob); }},
        {"Bob's folder is another person's",
         [&](RightsWhile& r) { return r.givenAway(bob, 0755, 0644); }},
        {"Bob's folder is shared through a group Ann is not in",
         [&](RightsWhile& r) { return r.givenAway(bob, 0775, 0664); }},
    };
    const std::string annsFile = readBytes(userFile("Ann", "categoryNames"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(userFile("Ann", "categoryNames"), annsFile);
        switchTo("Ann");
        manageCats* m = openManager();
        const QStringList bobsBefore = QDir(bob).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const std::string bobsFileBefore = readBytes(userFile("Bob", "categoryNames"));
        rec->messages.clear();
        {
            RightsWhile rights;
            if (const std::string why = c.block(rights); !why.empty())
                GTEST_SKIP() << why;
            RootBoundByPermissions bound;
            ASSERT_TRUE(bound.binds()) << bound.why();

            m->ui->UserNamesPopUp->SetListIndex(1);
            EXPECT_EQ(rows(m->ui->CategoriesPopUp), kBobShown);
            EXPECT_EQ(m->importUser, "Bob");

            m->ui->renameCatsB->click();
            m->ui->CategoriesPopUp->SetListIndex(2);
            renameWindow()->ui->PBClose->click();   // its refresh reads Bob's again
            EXPECT_EQ(rows(m->ui->CategoriesPopUp), kBobShown);
            EXPECT_EQ(m->ui->CategoriesPopUp->ListIndex(), 0);

            answer(true);
            m->ui->importCats->click();
        }
        EXPECT_TRUE(rec->messages.empty()) << rec->messages.front();
        EXPECT_EQ(readBytes(userFile("Ann", "categoryNames")), bobsFile());
        EXPECT_EQ(shownNames(), kBobShown);
        EXPECT_EQ(app->loadedUser(), "Ann");
        EXPECT_EQ(Globals::gWhichUser, "Ann");
        EXPECT_EQ(Globals::gUserFolder->NativePath(), dataDir + "/Ann's Data");
        EXPECT_EQ(LabelText(main->ui->userNameST), "Ann");
        EXPECT_EQ(QDir(bob).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), bobsBefore);
        EXPECT_EQ(readBytes(userFile("Bob", "categoryNames")), bobsFileBefore);
        m->Close();
    }
}

// Where Ann's own folder cannot be written any more (read-only or immutable
// since the start), an import never leaves her in Bob's diary: the save of her
// category file says it failed, naming the file and why, and her categories
// stay as that file holds them.
TEST_F(CategoryWindowsTest, AnImportIntoAnOwnFolderThatCannotBeWrittenKeepsItsUser)
{
    const std::string annsFile = readBytes(userFile("Ann", "categoryNames"));
    const Names annsShown = shownNames();
    manageCats* m = openManager();
    m->ui->UserNamesPopUp->SetListIndex(1);
    for (const SaveBlock block : {SaveBlock::ReadOnlyFolder, SaveBlock::ImmutableFolder}) {
        SCOPED_TRACE(saveBlockName(block));
        rec->messages.clear();
        {
            SaveBlocker blocker(block, userFile("Ann", "categoryNames"), nullptr, 0);
            if (const std::string why = blocker.apply(); !why.empty())
                GTEST_SKIP() << why;
            answer(true);
            m->ui->importCats->click();
        }
        ASSERT_EQ(rec->messages.size(), 1u);
        const std::string saveFailed = "The file \"" + userFile("Ann", "categoryNames").toStdString() +
                                       "\" could not be saved: its new copy could not be made in its folder (";
        EXPECT_EQ(rec->messages[0].rfind(saveFailed, 0), 0u) << rec->messages[0];
        // A folder the person's rights keep them out of is named with the
        // command that lets them in; an immutable one needs no such command.
        const std::string folder = QFileInfo(userFile("Ann", "categoryNames")).absolutePath().toStdString();
        const std::string wayThrough = wayThroughAfter(block, folder);
        EXPECT_TRUE(rec->messages[0].ends_with((wayThrough.empty() ? ")." : wayThrough) +
                                               "\rThe file on disk was left as it was."))
            << rec->messages[0];
        EXPECT_EQ(readBytes(userFile("Ann", "categoryNames")), annsFile);
        EXPECT_EQ(shownNames(), annsShown);
        EXPECT_EQ(app->loadedUser(), "Ann");
        EXPECT_EQ(Globals::gWhichUser, "Ann");
        EXPECT_EQ(Globals::gUserFolder->NativePath(), dataDir + "/Ann's Data");
        EXPECT_EQ(LabelText(main->ui->userNameST), "Ann");
        EXPECT_EQ(rows(m->ui->CategoriesPopUp), kBobShown);   // the preview still shows whom it shows
        EXPECT_EQ(readBytes(userFile("Bob", "categoryNames")), bobsFile());
    }
}

TEST_F(CategoryWindowsTest, ResetPutsBackTheBuiltInFile)
{
    const std::string builtIn = readBytes(userFile("Ann", "categoryNames"));
    writeBytes(userFile("Ann", "categoryNames"), bobsFile());
    switchTo("Ann");
    manageCats* m = openManager();
    m->ui->renameCatsB->click();

    // Cancelled: nothing written, nobody switched (the rename window stays open).
    answer(false);
    const ino_t before = inode(userFile("Ann", "categoryNames"));
    m->ui->resetCategories->click();
    EXPECT_EQ(script.Shown().back().texts.at(0),
              "Do you wish to set all category names and their order to the program default values?\r\r"
              "This action cannot be undone !");
    EXPECT_EQ(inode(userFile("Ann", "categoryNames")), before);
    EXPECT_TRUE(renameWindow()->IsOpen());

    answer(true);
    m->ui->resetCategories->click();
    EXPECT_EQ(readBytes(userFile("Ann", "categoryNames")), builtIn);
    EXPECT_EQ(rows(m->ui->CategoriesPopUp).front(), "Baked Sweets");
    EXPECT_EQ(app->loadedUser(), "Ann");
}

// Opened as Ann, the manager stays open while the preferences window makes Bob
// current. Whatever would switch users or write then shows Bob instead, says so
// once and writes nothing; closing a child (the switch closes the rename
// window) shows Bob without a word.
TEST_F(CategoryWindowsTest, ActsOnlyForTheUserItShows)
{
    const std::string kNowBob = "The current user is now \"Bob\".\rNothing was changed.";
    const struct {
        const char* what;
        std::function<void(manageCats*)> before;   // while Ann is current
        std::function<void(manageCats*)> act;      // after Bob became current
        bool told;
    } cases[] = {
        {"import", [](manageCats*) {}, [](manageCats* m) { m->ui->importCats->click(); }, true},
        {"reset", [](manageCats*) {}, [](manageCats* m) { m->ui->resetCategories->click(); }, true},
        {"preview", [](manageCats*) {}, [](manageCats* m) { m->ui->UserNamesPopUp->SetListIndex(2); }, true},
        {"reorder save", [](manageCats* m) { m->ui->rearrangeCatsB->click(); },
         [this](manageCats*) {
             ASSERT_TRUE(TestSupport::dragRow(*reorderWindow()->ui->categoryList, 24, 0));
             reorderWindow()->ui->PBSave->click();
         },
         true},
        {"rename window open", [](manageCats* m) { m->ui->renameCatsB->click(); }, [](manageCats*) {}, false},
    };
    const std::string ann = readBytes(userFile("Ann", "categoryNames"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        switchTo("Ann");
        manageCats* m = openManager();
        c.before(m);
        rec->messages.clear();
        makeCurrentFromPreferences(1);   // Bob
        ASSERT_EQ(app->loadedUser(), "Bob");
        ASSERT_TRUE(m->IsOpen());
        c.act(m);

        EXPECT_EQ(rec->messages, c.told ? Names{kNowBob} : Names{});
        EXPECT_TRUE(readBytes(userFile("Ann", "categoryNames")) == ann);
        EXPECT_TRUE(readBytes(userFile("Bob", "categoryNames")) == bobsFile());
        EXPECT_FALSE(QFileInfo::exists(dataDir + "/Cy's Data"));
        EXPECT_EQ(app->loadedUser(), "Bob");
        EXPECT_EQ(Globals::gWhichUser, "Bob");
        EXPECT_EQ(LabelText(m->ui->currentUserName), "Bob");
        EXPECT_EQ(rows(m->ui->CategoriesPopUp), kBobShown);
        EXPECT_EQ(m->ui->UserNamesPopUp->ListIndex(), 1);
        EXPECT_EQ(m->saveTheUser, "Bob");
        EXPECT_EQ(m->importUser, "Bob");
        if (windowOpenFlags::gRearrangeCatsOpen) {
            EXPECT_EQ(rows(reorderWindow()->ui->categoryList), kBobShown);
        }
        m->Close();
    }

    // Now it acts for Bob, the user it shows.
    manageCats* m = openManager();
    makeCurrentFromPreferences(1);
    answer(true);
    m->ui->resetCategories->click();
    EXPECT_EQ(readBytes(userFile("Bob", "categoryNames")), ann);
    EXPECT_EQ(app->loadedUser(), "Bob");

    // A switch that is refused stops the preview: the choice goes back.
    Globals::gUserName[3] = "../Cy";
    m->ui->UserNamesPopUp->SetListIndex(0);
    m->ui->UserNamesPopUp->SetListIndex(2);
    EXPECT_EQ(m->ui->UserNamesPopUp->ListIndex(), 0);
    EXPECT_EQ(m->importUser, "Ann");
    EXPECT_EQ(app->loadedUser(), "Bob");
}

TEST_F(CategoryWindowsTest, ChildWindowsOneAtATime)
{
    manageCats* m = openManager();
    m->ui->renameCatsB->click();
    editCategoriesW* rename = renameWindow();
    ASSERT_TRUE(rename && rename->IsOpen());
    rename->ui->EFNewName->setText("typed");
    m->ui->renameCatsB->click();   // the same window, filled again; the typed text stays
    EXPECT_EQ(renameWindow(), rename);
    EXPECT_EQ(rename->ui->EFNewName->text(), "typed");
    EXPECT_EQ(rename->ui->PopupMenu1->ListCount(), 25);

    m->ui->rearrangeCatsB->click();
    EXPECT_FALSE(rename->IsOpen());
    EXPECT_FALSE(windowOpenFlags::gEditCategoriesOpen);
    rearrangeCatW* reorder = reorderWindow();
    ASSERT_TRUE(reorder && reorder->IsOpen());
    ASSERT_TRUE(TestSupport::dragRow(*reorder->ui->categoryList, 24, 0));
    m->ui->rearrangeCatsB->click();   // filled again: the drag is dropped
    EXPECT_EQ(reorderWindow(), reorder);
    EXPECT_EQ(rows(reorder->ui->categoryList), shownNames());

    m->ui->renameCatsB->click();
    EXPECT_FALSE(reorder->IsOpen());
    ASSERT_TRUE(renameWindow()->IsOpen());
    m->ui->finishedPB->click();
    EXPECT_FALSE(renameWindow()->IsOpen());
    EXPECT_FALSE(windowOpenFlags::gManageCatsWOpen || windowOpenFlags::gEditCategoriesOpen ||
                 windowOpenFlags::gRearrangeCatsOpen);
    EXPECT_EQ(app->loadedUser(), "Ann");
    EXPECT_TRUE(rec->messages.empty());
}

// Users with names of 80 and 248 bytes and categories of 60 characters and of
// 255 bytes: every pop-up of the category windows shows each row whole or
// shortened in its middle, whole as its tooltip, and the user chosen is the
// whole name. The 248-byte name and the 255-byte category are wider than the
// screen, so even the open list cuts them.
TEST_F(CategoryWindowsTest, PopUpsShowLongNamesReadably)
{
    const std::string longest = TestSupport::longestName(248), longestCategory = TestSupport::longestName(255);
    Globals::gUserName = {"", "Ann", "Bob", TestSupport::longestName(80), longest};
    Globals::gUserCount = 4;
    ASSERT_NE(Globals::gCatOrder[1], 0);
    Globals::gCategory[0] = TestSupport::kLongCategory;
    Globals::gCategory[static_cast<size_t>(Globals::gCatOrder[1])] = longestCategory;
    ASSERT_TRUE(Globals::gCurrentData->saveCategories());
    manageCats* m = openManager();
    TestSupport::expectReached(TestSupport::expectEveryRowReadable(m->ui->CategoriesPopUp),
                               {TestSupport::kLongCategory, longestCategory}, {longestCategory});
    TestSupport::expectReached(TestSupport::expectEveryRowReadable(m->ui->UserNamesPopUp),
                               {TestSupport::longestName(80), longest}, {longest});
    m->ui->UserNamesPopUp->SetListIndex(3);
    EXPECT_EQ(m->ui->UserNamesPopUp->Text(), longest);
    EXPECT_EQ(m->importUser, longest);
    TestSupport::expectChosenRowReadable(m->ui->UserNamesPopUp);
    m->ui->renameCatsB->click();
    TestSupport::expectReached(TestSupport::expectEveryRowReadable(renameWindow()->ui->PopupMenu1),
                               {TestSupport::kLongCategory, longestCategory}, {longestCategory});
    EXPECT_EQ(app->loadedUser(), "Ann");
    EXPECT_TRUE(rec->messages.empty());
}
}

namespace {

// Ann's categories, whose file holds Bob's three, could not be read: the
// manager and its children show them as not read, with the reason, never the
// built-in names memory still holds. Opening the manager and each button read
// them again first; refused still, each says so once and nothing is saved
// over the file. Once the file can be read, the next button reads it, the
// windows fill and the button's own work goes on.
TEST_F(CategoryWindowsTest, CategoriesNotReadAreShownAsNotReadUntilAButtonReadsThem)
{
    const QString file = userFile("Ann", "categoryNames");
    writeBytes(file, bobsFile());
    const std::string before = readBytes(file);
    const std::string heading = "Your categories could not be read, so they are not shown.\r\r";
    const std::string wayOn = "\r\rOpening this window again, or your next change of them, reads them again.";
    manageCats* m = openManager();
    m->ui->renameCatsB->click();
    editCategoriesW* rename = renameWindow();
    ASSERT_TRUE(rename && rename->IsOpen());
    std::string why;
    {
        const TestSupport::OpenAnswered refused(EIO, file);
        Globals::gCurrentData = std::make_shared<userData>();   // Ann's files read anew
        Globals::gCurrentData->init();
        Globals::gCurrentData->loadUserFiles();
        why = Globals::gCurrentData->categoriesUnread();
        ASSERT_EQ(why.rfind("The file \"" + file.toStdString() + "\" could not be read: ", 0), 0u) << why;

        // The rename window left open reads them again at its button.
        PersonsAction::Begin();
        rec->messages.clear();
        rename->ui->EFNewName->setText("Fish");
        rename->ui->PBaccept->click();
        ASSERT_EQ(rec->messages.size(), 1u);
        EXPECT_EQ(rec->messages.front().rfind(why, 0), 0u) << rec->messages.front();
        EXPECT_TRUE(rename->notReadNote->isVisible());
        EXPECT_EQ(LabelText(rename->notReadNote), heading + why + wayOn);
        EXPECT_EQ(rename->ui->PopupMenu1->ListCount(), 0);
        EXPECT_FALSE(rename->ui->PopupMenu1->isEnabled());
        EXPECT_EQ(readBytes(file), before);
        m->ui->finishedPB->click();

        PersonsAction::Begin();
        rec->messages.clear();
        m = openManager();
        EXPECT_EQ(rec->messages, Names{why + "\rNothing was changed."});   // opening read them again
        EXPECT_TRUE(m->notReadNote->isVisible());
        EXPECT_EQ(LabelText(m->notReadNote), heading + why + wayOn);
        EXPECT_EQ(m->ui->CategoriesPopUp->ListCount(), 0);
        EXPECT_FALSE(m->ui->CategoriesPopUp->isEnabled());

        for (QPushButton* button : {m->ui->resetCategories, m->ui->importCats, m->ui->renameCatsB,
                                    m->ui->rearrangeCatsB}) {
            SCOPED_TRACE(button->objectName().toStdString());
            PersonsAction::Begin();
            rec->messages.clear();
            button->click();   // refused before any question
            ASSERT_EQ(rec->messages.size(), 1u);
            EXPECT_EQ(rec->messages.front().rfind(why, 0), 0u) << rec->messages.front();
            EXPECT_TRUE(m->notReadNote->isVisible());
            EXPECT_FALSE(windowOpenFlags::gEditCategoriesOpen || windowOpenFlags::gRearrangeCatsOpen);
            EXPECT_EQ(readBytes(file), before) << "nothing saved over what could not be read";
        }
        EXPECT_TRUE(script.Shown().empty());
    }
    // Readable again: the next button reads them, the preview fills, and the
    // child opens on them.
    PersonsAction::Begin();
    rec->messages.clear();
    m->ui->rearrangeCatsB->click();
    EXPECT_TRUE(rec->messages.empty()) << rec->messages.front();
    EXPECT_FALSE(m->notReadNote->isVisible());
    EXPECT_EQ(rows(m->ui->CategoriesPopUp), kBobShown);
    rearrangeCatW* reorder = reorderWindow();
    ASSERT_TRUE(reorder && reorder->IsOpen());
    EXPECT_FALSE(reorder->notReadNote->isVisible());
    EXPECT_EQ(rows(reorder->ui->categoryList), kBobShown);
    EXPECT_EQ(readBytes(file), before);
}

}
