// The food list manager: both lists by category, the four whole-list operations
// and the imports, each after its confirmation, the files checked byte by byte;
// and a manager left open across a change of user.
#include "window_test_support.h"
#include "label_checks.h"
#include "message_checks.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <sys/stat.h>
#include "app/app.h"
#include "common/globals.h"
#include "common/ui/message.h"
#include "common/ui/selone.h"
#include "food_builder.h"
#include "fixed_clock.h"
#include "platform/core/dialogs.h"
#include "platform/gui/labeltext.h"
#include "platform/gui/modalseam.h"
#include "platform/gui/popupmenu.h"
#include "store/userdata.h"
#include "user_folder.h"
#include "windows/foodlists/managefoodlistw.h"
#include "windows/main/main.h"

namespace {
using Names = std::vector<std::string>;
// The categories the built-in order shows first and second.
constexpr int32_t kFirst = 22, kSecond = 20;
const std::string kWarning = "\r\rThis action cannot be undone !";

Names column(const Listbox* list, int c)
{
    Names out;
    for (int r = 0; r < list->ListCount(); ++r)
        out.push_back(list->Cell(r, c));
    return out;
}
Names rows(const PopupMenu* p)
{
    Names out;
    for (int r = 0; r < p->ListCount(); ++r)
        out.push_back(p->List(r));
    return out;
}

std::string bytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}
ino_t inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A control of a window, by its design name.
template <class T>
T* ctl(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        throw std::runtime_error(std::string("no control ") + name);
    return c;
}

// The confirmation's answer: OK or Cancel.
std::function<void(Window&)> press(const char* button)
{
    return [button](Window& w) { w.findChild<QPushButton*>(button)->click(); };
}
}

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Globals::resetToFirstValues();
        TestSupport::setClockToMarch15();
        folder.pointGlobals();
        // Defaults: two breads (in the category shown first) and a fruit; one favorite.
        std::vector<foodItemPtr> base{nullptr, TestSupport::Food("Rye").category(kFirst),
                                      TestSupport::Food("Apple").category(kSecond), TestSupport::Food("Bagel").category(kFirst)};
        std::vector<foodItemPtr> favorites{nullptr, TestSupport::Food("Toast").category(kFirst)};
        ASSERT_TRUE(saveFoodListFile(*Globals::gProgramDataFolder->Child("baseList"), base, 3));
        ASSERT_TRUE(saveFoodListFile(*Globals::gProgramDataFolder->Child("favoritesList"), favorites, 1));
        Globals::gUserName = {"", "Ann", "Bob"};
        Globals::gUserCount = 2;

        rec = &Seam::Record();
        app = &App();
        TestSupport::forgetAppWindows(*app);
        main = new Main;
        app->myMainW = main;

        // Bob's lists: his own two breads.
        switchTo("Bob");
        for (auto* key : {"base", "favorites"}) {
            store().clearList(key);
            store().addFoodItem(TestSupport::Food("Pumpernickel").category(kFirst).kcal(80), key);
            store().addFoodItem(TestSupport::Food("Pita").category(kFirst).kcal(90), key);
            ASSERT_TRUE(store().saveDB(key));
        }
        switchTo("Ann");
        rec->messages.clear();
    }

    void TearDown() override { TestSupport::tearDownWindows(); }

    static userData& store() { return *Globals::gCurrentData; }
    static void switchTo(const std::string& name)
    {
        Globals::gWhichUser = name;
        ASSERT_TRUE(App().setCurrentUser());
    }
public:
    QString file(const std::string& user, const std::string& whichDB) const
    {
        return folder.root() + "/kavora Data/" + QString::fromStdString(user) + "'s Data/" +
               (whichDB == "base" ? "baseList" : "favoritesList");
    }
    QString defaults(const std::string& whichDB) const
    {
        return folder.root() + "/kavora Data/programData/" + (whichDB == "base" ? "baseList" : "favoritesList");
    }

protected:
    // Opens the manager as the main window's button does.
    manageFoodListW* open()
    {
        main->findChild<QPushButton*>("foodLists_files_button")->click();
        return dynamic_cast<manageFoodListW*>(app->listFileW.data());
    }

    TestSupport::UserFolder folder;
    ModalScript script{[](const std::string& m) { ADD_FAILURE() << m; }};
    Seam::Recorder* rec = nullptr;
    class App* app = nullptr;
    Main* main = nullptr;
};

TEST_F(ManagerTest, OpensOnTheFirstCategoryAndTheCurrentUser)
{
    manageFoodListW* w = open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(windowOpenFlags::gListFileWOpen);
    EXPECT_EQ(w->Title(), "Manage Food List Files");
    EXPECT_EQ(w->Width(), 644);
    EXPECT_EQ(w->Height(), 545);
    EXPECT_EQ(w->callingW.data(), main);
    EXPECT_EQ(LabelText(ctl<QLabel>(w, "userNameST")), "Ann");
    EXPECT_EQ(LabelText(ctl<QLabel>(w, "StaticText5")), "Current User : ");
    EXPECT_EQ(ctl<QPushButton>(w, "clearFavsB")->text().toStdString(), "Clear Favorites List  ALL CATEGORIES");
    EXPECT_EQ(ctl<QPushButton>(w, "clearBaseB")->text().toStdString(), "Clear Base List   ALL CATEGORIES");

    ASSERT_EQ(ctl<PopupMenu>(w, "typToShow")->ListCount(), Globals::gCategoryCount);
    EXPECT_EQ(ctl<PopupMenu>(w, "typToShow")->ListIndex(), 0);
    EXPECT_EQ(ctl<PopupMenu>(w, "typToShow")->List(0), Globals::gCategory[Globals::gCatOrder[0]]);
    EXPECT_EQ(column(ctl<selOne>(w, "baseListSelOne"), 2), (Names{"Rye", "Bagel"}));
    EXPECT_EQ(column(ctl<selOne>(w, "baseListSelOne"), 0), (Names{"1", "2"}));
    EXPECT_EQ(column(ctl<selOne>(w, "favListSelOne"), 2), Names{"Toast"});
    EXPECT_EQ(ctl<selOne>(w, "favListSelOne")->Heading(2), "to Sort, Click Here");
    for (selOne* list : {ctl<selOne>(w, "baseListSelOne"), ctl<selOne>(w, "favListSelOne")}) {
        EXPECT_EQ(list->mySelection, -1);
        EXPECT_EQ(list->prevSelection, -1);
    }
    EXPECT_EQ(rows(ctl<PopupMenu>(w, "UserNamesPopUp")), (Names{"Ann", "Bob"}));
    EXPECT_EQ(ctl<PopupMenu>(w, "UserNamesPopUp")->ListIndex(), 0);
    EXPECT_EQ(w->saveTheUser, "Ann");
    EXPECT_EQ(w->importUser, "Ann");
    EXPECT_FALSE(w->firstRun);

    // The category pop-up refills both lists; the user pop-up only names the
    // user to import from.
    ctl<PopupMenu>(w, "typToShow")->SetListIndex(1);
    EXPECT_EQ(column(ctl<selOne>(w, "baseListSelOne"), 2), Names{"Apple"});
    EXPECT_EQ(column(ctl<selOne>(w, "favListSelOne"), 2), Names{});
    ctl<PopupMenu>(w, "UserNamesPopUp")->SetListIndex(1);
    EXPECT_EQ(w->importUser, "Bob");
    EXPECT_EQ(LabelText(ctl<QLabel>(w, "userNameST")), "Ann");
    EXPECT_EQ(column(ctl<selOne>(w, "baseListSelOne"), 2), Names{"Apple"});

    // "Finished" closes it; the button makes a new one.
    ctl<QPushButton>(w, "finishedPB")->click();
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(windowOpenFlags::gListFileWOpen);
    manageFoodListW* again = open();
    EXPECT_NE(again, w);
    EXPECT_EQ(again->importUser, "Ann");
    again->close();   // the close box
    EXPECT_FALSE(windowOpenFlags::gListFileWOpen);
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(ManagerTest, UserPopUpChoosesTheLastEqualNameAndNoneForAStranger)
{
    const struct {
        std::vector<std::string> users;
        int row;
    } cases[] = {
        {{"", "Ann", "Bob", "Ann"}, 2},
        {{"", "Bob", "Carl"}, -1},
    };
    for (const auto& c : cases) {
        Globals::gUserName = c.users;
        Globals::gUserCount = static_cast<int32_t>(c.users.size()) - 1;
        manageFoodListW* w = open();
        EXPECT_EQ(ctl<PopupMenu>(w, "UserNamesPopUp")->ListIndex(), c.row);
        EXPECT_EQ(w->importUser, "Ann");
        w->Close();
    }
}

TEST_F(ManagerTest, HeaderClickForgetsTheCheckedRow)
{
    manageFoodListW* w = open();
    selOne* base = ctl<selOne>(w, "baseListSelOne");
    base->mySelection = base->prevSelection = 1;
    base->SetCellCheck(1, 1, true);
    EXPECT_FALSE(base->HeaderPressed(2));
    EXPECT_EQ(base->mySelection, -1);
    EXPECT_EQ(base->prevSelection, -1);
    EXPECT_FALSE(base->CellCheck(1, 1));
}

TEST_F(ManagerTest, WholeListOperationsAskFirstAndSaveAtOnce)
{
    struct Case {
        const char* button;
        std::string question;
        std::string changed;    // the list whose file changes
        std::function<std::string(ManagerTest&)> expected;   // its file afterwards
    };
    const std::string empty("\0\0", 2);
    const Case cases[] = {
        {"clearFavsB", "Do you wish to Clear all the Favorites food items ?", "favorites",
         [&](ManagerTest&) { return empty; }},
        {"clearBaseB", "Do you wish to Clear all the Base food items ?", "base",
         [&](ManagerTest&) { return empty; }},
        {"resertFavsB", "Do you wish to set all user Favorites food items to the Base values?",
         "favorites", [](ManagerTest& t) { return bytes(t.file("Ann", "base")); }},
        {"resertBaseB",
         "Do you wish to set all user Base food items to the program default values?", "base",
         [](ManagerTest& t) { return bytes(t.defaults("base")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        // Ann's lists differ from everything they may become.
        store().clearList("base");
        store().addFoodItem(TestSupport::Food("Rye").category(kFirst).kcal(70), "base");
        store().clearList("favorites");
        store().addFoodItem(TestSupport::Food("Scone").category(kFirst), "favorites");
        store().addFoodItem(TestSupport::Food("Muffin").category(kFirst), "favorites");
        ASSERT_TRUE(store().saveDB("base"));
        ASSERT_TRUE(store().saveDB("favorites"));
        const std::string other = c.changed == "base" ? "favorites" : "base";
        manageFoodListW* w = open();
        QPushButton* button = ctl<QPushButton>(w, c.button);

        // Cancel changes nothing.
        const std::string before = bytes(file("Ann", c.changed));
        const ino_t inodeBefore = inode(file("Ann", c.changed));
        script.Answer(press("cancelPB"));
        button->click();
        EXPECT_EQ(script.Shown().back().texts.at(0), c.question + kWarning);
        EXPECT_EQ(inode(file("Ann", c.changed)), inodeBefore);
        EXPECT_EQ(bytes(file("Ann", c.changed)), before);

        const std::string otherBefore = bytes(file("Ann", other));
        const ino_t otherInode = inode(file("Ann", other));
        const std::string expected = c.expected(*this);
        script.Answer(press("OKPB"));
        button->click();
        EXPECT_EQ(bytes(file("Ann", c.changed)), expected);
        EXPECT_EQ(inode(file("Ann", other)), otherInode);
        EXPECT_EQ(bytes(file("Ann", other)), otherBefore);
        // Memory holds what the file holds, entry 0 the placeholder.
        std::vector<foodItemPtr> read;
        int32_t n = 0;
        ASSERT_TRUE(loadFoodListFile(*FolderItem::FromPath(file("Ann", c.changed)), read, n));
        const auto& list = c.changed == "base" ? store().userBase : store().userFavorites;
        ASSERT_EQ(UBound(list), n);
        EXPECT_TRUE(list[0]);
        for (int32_t i = 1; i <= n; ++i)
            EXPECT_EQ(list[i]->name, read[i]->name);
        // The lists show it.
        selOne* shown = c.changed == "base" ? ctl<selOne>(w, "baseListSelOne") : ctl<selOne>(w, "favListSelOne");
        EXPECT_EQ(static_cast<int32_t>(column(shown, 2).size()),
                  static_cast<int32_t>(std::count_if(list.begin() + 1, list.end(),
                                                     [](const foodItemPtr& f) { return f->foodTypIndex == kFirst; })));
        w->Close();
    }
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(ManagerTest, ImportsAnotherUsersListAndEndsOnTheOwnUser)
{
    manageFoodListW* w = open();
    ctl<PopupMenu>(w, "UserNamesPopUp")->SetListIndex(1);
    const std::string favorites = bytes(file("Ann", "favorites"));
    const ino_t favoritesInode = inode(file("Ann", "favorites"));

    script.Answer(press("OKPB"));
    ctl<QPushButton>(w, "importBaseB")->click();
    EXPECT_EQ(script.Shown().back().texts.at(0),
              "Do you wish to import all Base Food Items :\r\rUser:  Bob" + kWarning);
    EXPECT_EQ(bytes(file("Ann", "base")), bytes(file("Bob", "base")));
    EXPECT_EQ(inode(file("Ann", "favorites")), favoritesInode);
    EXPECT_EQ(bytes(file("Ann", "favorites")), favorites);
    EXPECT_EQ(App().loadedUser(), "Ann");
    EXPECT_EQ(LabelText(main->findChild<QLabel*>("userNameST")), "Ann");
    EXPECT_EQ(LabelText(ctl<QLabel>(w, "userNameST")), "Ann");
    EXPECT_EQ(column(ctl<selOne>(w, "baseListSelOne"), 2), (Names{"Pumpernickel", "Pita"}));
    EXPECT_TRUE(w->IsOpen());
    EXPECT_TRUE(rec->messages.empty());

    // Nothing there: the abort message, nothing written.
    switchTo("Bob");
    store().clearList("favorites");
    ASSERT_TRUE(store().saveDB("favorites"));
    switchTo("Ann");
    w->populateLists();
    script.Answer(press("OKPB"));
    ctl<QPushButton>(w, "importFavs")->click();
    EXPECT_EQ(script.Shown().back().texts.at(0),
              "Do you wish to import all Favorite Food Items from :\r\rUser:  Bob" + kWarning);
    EXPECT_EQ(rec->messages, Names{"Import Aborted:  No Data Available from Bob"});
    EXPECT_EQ(inode(file("Ann", "favorites")), favoritesInode);
    EXPECT_EQ(App().loadedUser(), "Ann");

    // Cancel switches no user at all.
    rec->messages.clear();
    script.Answer(press("cancelPB"));
    ctl<QPushButton>(w, "importBaseB")->click();
    EXPECT_EQ(App().loadedUser(), "Ann");
    EXPECT_TRUE(rec->messages.empty());
}

// Every confirmation, the imports naming a user with the longest name there is.
TEST_F(ManagerTest, ConfirmationsShowWholeWithTheLongestUserName)
{
    Globals::gUserName.push_back(TestSupport::longestName(248));
    Globals::gUserCount = 3;
    manageFoodListW* w = open();
    ctl<PopupMenu>(w, "UserNamesPopUp")->SetListIndex(2);
    const char* const buttons[] = {"clearFavsB", "clearBaseB", "resertFavsB", "resertBaseB", "importBaseB", "importFavs"};
    for (const char* b : buttons) {
        SCOPED_TRACE(b);
        script.Answer(TestSupport::readWholeThenPress("cancelPB"));
        ctl<QPushButton>(w, b)->click();
    }
    EXPECT_EQ(script.Shown().size(), std::size(buttons));
    EXPECT_EQ(App().loadedUser(), "Ann");
}

TEST_F(ManagerTest, ActsOnlyOnTheUserItShows)
{
    manageFoodListW* w = open();
    switchTo("Bob");   // as the preferences window may, while the manager stays open
    ASSERT_TRUE(w->IsOpen());
    const std::string ann = bytes(file("Ann", "favorites"));
    const std::string bob = bytes(file("Bob", "favorites"));

    // No confirmation: the window first shows whose lists it now holds.
    const auto buttons = {ctl<QPushButton>(w, "clearFavsB"), ctl<QPushButton>(w, "importFavs")};
    for (QPushButton* b : buttons) {
        rec->messages.clear();
        switchTo(b == ctl<QPushButton>(w, "clearFavsB") ? "Bob" : "Ann");
        b->click();
        ASSERT_EQ(rec->messages.size(), 1u);
        EXPECT_EQ(rec->messages[0].rfind("The current user is now ", 0), 0u);
        EXPECT_EQ(LabelText(ctl<QLabel>(w, "userNameST")), App().loadedUser());
        EXPECT_EQ(w->saveTheUser, App().loadedUser());
    }
    EXPECT_EQ(bytes(file("Ann", "favorites")), ann);
    EXPECT_EQ(bytes(file("Bob", "favorites")), bob);
    EXPECT_EQ(App().loadedUser(), "Ann");

    // Now it acts on the user shown.
    script.Answer(press("OKPB"));
    ctl<QPushButton>(w, "clearFavsB")->click();
    EXPECT_EQ(bytes(file("Ann", "favorites")), std::string("\0\0", 2));
    EXPECT_EQ(bytes(file("Bob", "favorites")), bob);
}

TEST_F(ManagerTest, LabelsShowTheirWholeText)
{
    TestSupport::expectLabelsShowWholeText(open()->Content(), "manageFoodListW");
}
