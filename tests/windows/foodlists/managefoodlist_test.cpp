// The food list manager: both lists by category, the four whole-list operations
// and the imports, each after its confirmation, the files checked byte by byte;
// a manager left open across a change of user; and every change of a list, from
// the browser too, whose save fails.
#include "window_test_support.h"
#include "check_lists.h"
#include "label_checks.h"
#include "save_blockers.h"
#include "listbox_checks.h"
#include "message_checks.h"
#include "popup_checks.h"
#include "open_answered.h"
#include "platform/core/dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <sys/stat.h>
#include "app/app.h"
#include "common/globals.h"
#include "ui/message.h"
#include "ui/selone.h"
#include "food_builder.h"
#include "fixed_clock.h"
#include "seam_recorder.h"
#include "platform/gui/labeltext.h"
#include "modal_script.h"
#include "platform/gui/popupmenu.h"
#include "platform/gui/textfield.h"
#include "store/userdata.h"
#include "user_folder.h"
#include "windows/foodlists/managefoodlistw.h"
#include "windows/main/main.h"

namespace {
using Names = std::vector<std::string>;
// The categories the built-in order shows first and second.
constexpr int32_t kFirst = 22, kSecond = 20;
// Every confirmation's first text is expected to be its question with this ending appended, the
// two carriage returns included, so a change to either side breaks the exact comparisons.
const std::string kWarning = "\r\rThis action cannot be undone !";

// Reads column c of each row from the top as displayed text. In the manager's lists column 2 holds
// the food names and column 0 the row numbers, so two rows give {"1", "2"}.
Names column(const Listbox* list, int c)
{
    Names out;
    for (int r = 0; r < list->ListCount(); ++r)
        out.push_back(list->Cell(r, c));
    return out;
}
// The items of a pop-up menu, top row first, as they are listed.
Names rows(const PopupMenu* p)
{
    Names out;
    for (int r = 0; r < p->ListCount(); ++r)
        out.push_back(p->List(r));
    return out;
}

// Returns the whole file as a std::string built from the byte array's size, so embedded zero bytes
// are kept and compared. A file that cannot be opened gives "<missing>", which differs from the
// bytes of any empty or saved list.
std::string bytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}
// The file's inode number from POSIX stat, or 0 when stat fails. An equal number before and after
// an action, together with equal bytes, shows the file was neither rewritten in place nor replaced
// by a new file.
ino_t inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A control of a window, by its design name.
template <class T>
T* ctl(QWidget* w, const char* name)
{
    // findChild searches all descendants by object name. Throwing makes gtest report the missing
    // control by name as a failure, instead of the test dereferencing a null pointer.
    T* c = w->findChild<T*>(name);
    if (!c)
        throw std::runtime_error(std::string("no control ") + name);
    return c;
}

// The confirmation's answer: OK or Cancel.
std::function<void(Window&)> press(const char* button)
{
    // The lambda clicks the named button of the confirmation window it is given. It is handed to
    // script.Answer before the click that shows that confirmation.
    return [button](Window& w) { w.findChild<QPushButton*>(button)->click(); };
}
}

// Each test starts with two users, Ann loaded and Bob holding his own lists, program default lists
// on disk, and a Main window whose buttons open the windows under test.
class ManagerTest : public ::testing::Test {
protected:
    // The order matters: globals are reset and pointed at the temporary folder before any file is
    // written, and the default lists exist before any user is made current.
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
        // Entry 0 of each vector is an unused placeholder and the counts exclude it: three base
        // items and one favorite. Rye and Bagel are in kFirst and Apple is in kSecond.
        ASSERT_TRUE(saveFoodListFile(*Globals::gProgramDataFolder->Child("baseList"), base, 3));
        ASSERT_TRUE(saveFoodListFile(*Globals::gProgramDataFolder->Child("favoritesList"), favorites, 1));
        // User names are 1-based with entry 0 empty, so gUserCount is the vector size minus one.
        Globals::gUserName = {"", "Ann", "Bob"};
        Globals::gUserCount = 2;

        // Application windows are forgotten so that each open() builds a fresh window. The new
        // Main is registered as the main window because open() and openBrowser() click its
        // buttons.
        rec = &Seam::Record();
        app = &App();
        TestSupport::forgetAppWindows(*app);
        main = new Main;
        app->myMainW = main;

        // Bob's lists: his own two breads.
        switchTo("Bob");
        for (auto* key : {"base", "favorites"}) {
            // The list is cleared before the adds, so each of Bob's lists holds only Pumpernickel
            // and Pita, in that order.
            store().clearList(key);
            store().addFoodItem(TestSupport::Food("Pumpernickel").category(kFirst).kcal(80), key);
            store().addFoodItem(TestSupport::Food("Pita").category(kFirst).kcal(90), key);
            ASSERT_TRUE(store().saveDB(key));
        }
        // Ann is left as the loaded user, with lists as the defaults give them. The setup's
        // messages are dropped so that each test starts counting from none.
        switchTo("Ann");
        rec->messages.clear();
    }

    void TearDown() override { TestSupport::tearDownWindows(); }

    static userData& store() { return *Globals::gCurrentData; }
    // ASSERT_TRUE inside a void helper returns only from the helper. The failure is recorded, but
    // the calling test goes on.
    static void switchTo(const std::string& name)
    {
        Globals::gWhichUser = name;
        ASSERT_TRUE(App().setCurrentUser());
    }
public:
    // Builds the path of a user's list file under the temporary root, for example "<root>/kavora
    // Data/Ann's Data/favoritesList". Any key other than "base" names the favorites file.
    QString file(const std::string& user, const std::string& whichDB) const
    {
        return folder.root() + "/kavora Data/" + QString::fromStdString(user) + "'s Data/" +
               (whichDB == "base" ? "baseList" : "favoritesList");
    }
    // The program default files that SetUp writes, under programData.
    QString defaults(const std::string& whichDB) const
    {
        return folder.root() + "/kavora Data/programData/" + (whichDB == "base" ? "baseList" : "favoritesList");
    }

protected:
    // Opens the manager as the main window's button does.
    manageFoodListW* open()
    {
        // The click creates the manager, and the app holds it in listFileW. dynamic_cast yields
        // null if that slot holds no manager, which the tests catch with ASSERT_TRUE(w).
        main->findChild<QPushButton*>("foodLists_files_button")->click();
        return dynamic_cast<manageFoodListW*>(app->listFileW.data());
    }

    TestSupport::UserFolder folder;
    // Anything the script reports is a non-fatal test failure, so the test keeps running after it.
    ModalScript script{[](const std::string& m) { ADD_FAILURE() << m; }};
    Seam::Recorder* rec = nullptr;
    // The class keyword is needed because App also names a function, App(), which SetUp calls.
    class App* app = nullptr;
    Main* main = nullptr;
};

TEST_F(ManagerTest, OpensOnTheFirstCategoryAndTheCurrentUser)
{
    manageFoodListW* w = open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(windowOpenFlags::gListFileWOpen);
    EXPECT_EQ(w->windowTitle().toStdString(), "Manage Food List Files");
    // Fixed window geometry: a 644 width and a content height of 545.
    EXPECT_EQ(w->Width(), 644);
    EXPECT_EQ(w->Content()->height(), 545);
    EXPECT_EQ(w->callingW.data(), main);
    EXPECT_EQ(LabelText(ctl<QLabel>(w, "userNameST")), "Ann");
    EXPECT_EQ(LabelText(ctl<QLabel>(w, "StaticText5")), "Current User : ");
    EXPECT_EQ(ctl<QPushButton>(w, "clearFavsB")->text().toStdString(), "Clear Favorites List  ALL CATEGORIES");
    EXPECT_EQ(ctl<QPushButton>(w, "clearBaseB")->text().toStdString(), "Clear Base List   ALL CATEGORIES");

    // The category pop-up has one row per category, in gCatOrder order. Row 0 is the category
    // shown first, so both lists start on kFirst.
    ASSERT_EQ(ctl<PopupMenu>(w, "typToShow")->ListCount(), Globals::gCategoryCount);
    EXPECT_EQ(ctl<PopupMenu>(w, "typToShow")->ListIndex(), 0);
    EXPECT_EQ(ctl<PopupMenu>(w, "typToShow")->List(0), Globals::gCategory[Globals::gCatOrder[0]]);
    // Only kFirst items appear, in stored order: Apple, which is in kSecond, is left out of the
    // base list.
    EXPECT_EQ(column(ctl<selOne>(w, "baseListSelOne"), 2), (Names{"Rye", "Bagel"}));
    EXPECT_EQ(column(ctl<selOne>(w, "baseListSelOne"), 0), (Names{"1", "2"}));
    EXPECT_EQ(column(ctl<selOne>(w, "favListSelOne"), 2), Names{"Toast"});
    EXPECT_EQ(TestSupport::heading(*ctl<selOne>(w, "favListSelOne"), 2), "to Sort, Click Here");
    for (selOne* list : {ctl<selOne>(w, "baseListSelOne"), ctl<selOne>(w, "favListSelOne")}) {
        // A selection of -1 means that no row is chosen in either list on opening.
        EXPECT_EQ(list->mySelection, -1);
        EXPECT_EQ(list->prevSelection, -1);
    }
    // The user pop-up lists gUserName[1..gUserCount] and starts on the row of the current user,
    // Ann.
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
    // Choosing Bob only changes importUser. The loaded user, the label and the lists stay as they
    // were.
    ctl<PopupMenu>(w, "UserNamesPopUp")->SetListIndex(1);
    EXPECT_EQ(w->importUser, "Bob");
    EXPECT_EQ(LabelText(ctl<QLabel>(w, "userNameST")), "Ann");
    EXPECT_EQ(column(ctl<selOne>(w, "baseListSelOne"), 2), Names{"Apple"});

    // "Finished" closes it; the button makes a new one.
    ctl<QPushButton>(w, "finishedPB")->click();
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(windowOpenFlags::gListFileWOpen);
    // A reopened manager is a new object whose import user is again the current user, not the Bob
    // chosen before.
    manageFoodListW* again = open();
    EXPECT_NE(again, w);
    EXPECT_EQ(again->importUser, "Ann");
    again->close();   // the close box
    EXPECT_FALSE(windowOpenFlags::gListFileWOpen);
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(ManagerTest, UserPopUpChoosesTheLastEqualNameAndNoneForAStranger)
{
    // Each case gives a user table and the pop-up row expected for Ann. Row indices count from 0
    // over entries 1 and up.
    const struct {
        std::vector<std::string> users;
        int row;
    } cases[] = {
        {{"", "Ann", "Bob", "Ann"}, 2},
        {{"", "Bob", "Carl"}, -1},
    };
    for (const auto& c : cases) {
        Globals::gUserName = c.users;
        // The count excludes the empty entry 0; {"", "Ann", "Bob", "Ann"} gives 3.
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
    // Row 1 is marked both selected and checked so the header click has something to forget.
    base->mySelection = base->prevSelection = 1;
    base->SetCellCheck(1, 1, true);
    // A click on the name heading is expected to return false, to reset both selections to -1, and
    // to uncheck the row.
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
    // The two-argument constructor keeps both zero bytes. A plain literal would end at the first
    // zero and give an empty string. These are the bytes expected in the file of a cleared list.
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
        // The list the button must not touch, checked for unchanged bytes and inode after OK.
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
        // Computed before OK, so the expectation comes from the files as they stood before the
        // change.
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
    // Row 1 of the user pop-up is Bob, the user to import from.
    ctl<PopupMenu>(w, "UserNamesPopUp")->SetListIndex(1);
    const std::string favorites = bytes(file("Ann", "favorites"));
    const ino_t favoritesInode = inode(file("Ann", "favorites"));

    script.Answer(press("OKPB"));
    ctl<QPushButton>(w, "importBaseB")->click();
    EXPECT_EQ(script.Shown().back().texts.at(0),
              "Do you wish to import all Base Food Items :\r\rUser:  Bob" + kWarning);
    // After the import, Ann's base file must be byte-equal to Bob's, with her favorites file
    // untouched in bytes and inode.
    EXPECT_EQ(bytes(file("Ann", "base")), bytes(file("Bob", "base")));
    EXPECT_EQ(inode(file("Ann", "favorites")), favoritesInode);
    EXPECT_EQ(bytes(file("Ann", "favorites")), favorites);
    // The import must end with Ann loaded again, shown as such by both windows, and with Bob's
    // breads listed in the manager.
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
    // With no favorites to import, one abort message naming Bob is expected, Ann's favorites file
    // is left as it was, and Ann stays loaded.
    EXPECT_EQ(rec->messages, Names{"Import Aborted:  No Data Available from \"Bob\""});
    EXPECT_EQ(inode(file("Ann", "favorites")), favoritesInode);
    EXPECT_EQ(App().loadedUser(), "Ann");

    // Cancel switches no user at all.
    rec->messages.clear();
    // Cancelling the import must switch no user and report nothing.
    script.Answer(press("cancelPB"));
    ctl<QPushButton>(w, "importBaseB")->click();
    EXPECT_EQ(App().loadedUser(), "Ann");
    EXPECT_TRUE(rec->messages.empty());
}

// A list whose read was refused is shown as not read, with the reason, never
// as an empty list. Opening the manager and each button that changes the list
// read it again first and go no further: refused still, the read says so once,
// nothing is asked and nothing is saved over the file. Once the file can be
// read, the next button reads it and the list fills; the one after goes on.
TEST_F(ManagerTest, AListNotReadIsShownAsNotReadAndReadBeforeAnyChange)
{
    struct Case {
        const char* which;
        const char* note;
        const char* list;
        std::vector<const char*> buttons;
        Names filled;   // the first category, once read
    };
    // The base case includes resertFavsB because copying base to favorites also needs the base
    // list read first. filled is what the first category shows once the file is read.
    const Case cases[] = {
        {"base", "baseNotReadNote", "baseListSelOne", {"clearBaseB", "resertBaseB", "importBaseB", "resertFavsB"},
         {"Rye", "Bagel"}},
        {"favorites", "favoritesNotReadNote", "favListSelOne", {"clearFavsB", "resertFavsB", "importFavs"},
         {"Toast"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        // Both lists are saved first, so before is exactly what memory held when the read was last
        // possible.
        ASSERT_TRUE(store().saveDB("base") && store().saveDB("favorites"));
        const QString path = file("Ann", c.which);
        const std::string before = bytes(path);
        manageFoodListW* w = nullptr;
        {
            // While refused lives, opening path is answered with EIO. The block's closing brace
            // ends the refusal, and the code after it runs with the file readable.
            const TestSupport::OpenAnswered refused(EIO, path);
            // A new store reads Ann's files during the refusal, so the list is marked unread.
            // listUnread gives the reason, which must start with the quoted path.
            Globals::gCurrentData = std::make_shared<userData>();   // Ann's files read anew
            store().init();
            store().loadUserFiles();
            const std::string why = store().listUnread(c.which);
            ASSERT_EQ(why.rfind("The file \"" + path.toStdString() + "\" could not be read: ", 0), 0u) << why;
            PersonsAction::Begin();   // the main window's button, pressed
            rec->messages.clear();
            w = open();
            ASSERT_TRUE(w);
            // Opening the manager reads the list again. It reports the same reason with "\rNothing
            // was changed." added, once and only once.
            EXPECT_EQ(rec->messages, Names{why + "\rNothing was changed."});   // opening read it again
            auto* note = ctl<QLabel>(w, c.note);
            EXPECT_TRUE(note->isVisible());
            EXPECT_EQ(LabelText(note), "The " + std::string(c.which) + " list could not be read, so it is not shown.\r\r" +
                                           why +
                                           "\r\rOpening this window again, or your next action on this list, reads "
                                           "it again.");
            EXPECT_TRUE(column(ctl<selOne>(w, c.list), 2).empty());
            // The number of confirmations shown so far. Each refused button must leave it
            // unchanged, because nothing is asked about a list that is not shown.
            const size_t asked = script.Shown().size();
            for (const char* name : c.buttons) {
                SCOPED_TRACE(name);
                PersonsAction::Begin();
                rec->messages.clear();
                ctl<QPushButton>(w, name)->click();
                EXPECT_EQ(rec->messages, Names{why + "\rNothing was changed."});
                EXPECT_EQ(script.Shown().size(), asked);   // nothing asked of a list not shown
                EXPECT_TRUE(note->isVisible());
                // The file's bytes must stay as they were, so nothing is ever saved over the file
                // that could not be read.
                EXPECT_EQ(bytes(path), before) << "nothing saved over what could not be read";
            }
        }
        PersonsAction::Begin();
        rec->messages.clear();
        // The refusal has ended. The first button now only reads the list: no message, the note
        // hidden, the first category filled, and the file unchanged.
        ctl<QPushButton>(w, c.buttons.front())->click();
        EXPECT_TRUE(rec->messages.empty()) << rec->messages.front();
        EXPECT_FALSE(ctl<QLabel>(w, c.note)->isVisible());
        EXPECT_EQ(column(ctl<selOne>(w, c.list), 2), c.filled);
        EXPECT_EQ(bytes(path), before);
        // Read, the list is cleared as asked.
        script.Answer(press("OKPB"));
        ctl<QPushButton>(w, c.buttons.front())->click();
        EXPECT_TRUE(column(ctl<selOne>(w, c.list), 2).empty());
        EXPECT_FALSE(ctl<QLabel>(w, c.note)->isVisible());
        EXPECT_EQ(bytes(path), std::string("\0\0", 2));
        w->Close();
    }
}

// Every confirmation, the imports naming a user with the longest name there is.
TEST_F(ManagerTest, ConfirmationsShowWholeWithTheLongestUserName)
{
    // A 248-byte name is added as user 3, and row 2 of the pop-up selects it, so both imports name
    // it in their question.
    Globals::gUserName.push_back(TestSupport::longestName(248));
    Globals::gUserCount = 3;
    manageFoodListW* w = open();
    ctl<PopupMenu>(w, "UserNamesPopUp")->SetListIndex(2);
    const char* const buttons[] = {"clearFavsB", "clearBaseB", "resertFavsB", "resertBaseB", "importBaseB", "importFavs"};
    for (const char* b : buttons) {
        SCOPED_TRACE(b);
        // Each confirmation's text is read whole and then cancelled. Exactly one confirmation per
        // button must be shown, and Ann must stay loaded after the cancelled imports.
        script.Answer(TestSupport::readWholeThenPress("cancelPB"));
        ctl<QPushButton>(w, b)->click();
    }
    EXPECT_EQ(script.Shown().size(), std::size(buttons));
    EXPECT_EQ(App().loadedUser(), "Ann");
}

TEST_F(ManagerTest, ActsOnlyOnTheUserItShows)
{
    manageFoodListW* w = open();
    // The current user changes under the open manager, which still shows Ann.
    switchTo("Bob");   // as the preferences window may, while the manager stays open
    ASSERT_TRUE(w->IsOpen());
    const std::string ann = bytes(file("Ann", "favorites"));
    const std::string bob = bytes(file("Bob", "favorites"));

    // No confirmation: the window first shows whose lists it now holds.
    const auto buttons = {ctl<QPushButton>(w, "clearFavsB"), ctl<QPushButton>(w, "importFavs")};
    for (QPushButton* b : buttons) {
        rec->messages.clear();
        // The loaded user is set to the one the window does not show: Bob before clearFavsB, then
        // Ann before importFavs. Each click must therefore only bring the window up to date.
        switchTo(b == ctl<QPushButton>(w, "clearFavsB") ? "Bob" : "Ann");
        b->click();
        // Exactly one message, starting "The current user is now ", and no confirmation. The label
        // and saveTheUser then name the loaded user.
        ASSERT_EQ(rec->messages.size(), 1u);
        EXPECT_EQ(rec->messages[0].rfind("The current user is now ", 0), 0u);
        EXPECT_EQ(LabelText(ctl<QLabel>(w, "userNameST")), App().loadedUser());
        EXPECT_EQ(w->saveTheUser, App().loadedUser());
    }
    // Neither user's favorites file may change during the switches.
    EXPECT_EQ(bytes(file("Ann", "favorites")), ann);
    EXPECT_EQ(bytes(file("Bob", "favorites")), bob);
    EXPECT_EQ(App().loadedUser(), "Ann");

    // Now it acts on the user shown.
    script.Answer(press("OKPB"));
    // With the window again showing Ann, OK clears only Ann's favorites. Bob's file keeps its
    // bytes.
    ctl<QPushButton>(w, "clearFavsB")->click();
    EXPECT_EQ(bytes(file("Ann", "favorites")), std::string("\0\0", 2));
    EXPECT_EQ(bytes(file("Bob", "favorites")), bob);
}

// Users with names of 80 and 248 bytes and categories of 60 characters and of
// 255 bytes: both pop-ups show each row whole or shortened in its middle,
// whole as its tooltip, and the user chosen is the whole name. The 248-byte
// name and the 255-byte category are wider than the screen, so even the open
// list cuts them.
TEST_F(ManagerTest, PopUpsShowLongNamesReadably)
{
    const std::string longest = TestSupport::longestName(248), longestCategory = TestSupport::longestName(255);
    Globals::gUserName = {"", "Ann", "Bob", TestSupport::longestName(80), longest};
    Globals::gUserCount = 4;
    // The long category goes into kFirst, so row 0 of the category pop-up holds it. saveCategories
    // persists the change before the window reads it.
    Globals::gCategory[kFirst] = TestSupport::kLongCategory;
    Globals::gCategory[kSecond] = longestCategory;
    ASSERT_TRUE(store().saveCategories());
    manageFoodListW* w = open();
    // The second set lists the rows expected to be shortened in their middle, and the third the
    // rows cut even in the open list.
    TestSupport::expectReached(TestSupport::expectEveryRowReadable(ctl<PopupMenu>(w, "typToShow")),
                               {TestSupport::kLongCategory, longestCategory}, {longestCategory});
    TestSupport::expectReached(TestSupport::expectEveryRowReadable(ctl<PopupMenu>(w, "UserNamesPopUp")),
                               {TestSupport::longestName(80), longest}, {longest});
    // Row 3 is gUserName[4], the 248-byte name. Both the pop-up's text and importUser must hold it
    // whole, not shortened.
    ctl<PopupMenu>(w, "UserNamesPopUp")->SetListIndex(3);
    EXPECT_EQ(ctl<PopupMenu>(w, "UserNamesPopUp")->Text(), longest);
    EXPECT_EQ(w->importUser, longest);
    EXPECT_EQ(ctl<PopupMenu>(w, "typToShow")->List(0), TestSupport::kLongCategory);
}

TEST_F(ManagerTest, LabelsShowTheirWholeText)
{
    TestSupport::expectLabelsShowWholeText(open()->Content(), "manageFoodListW");
}

// Every change of a food list, from the browser and from the manager, on a full
// disk: one message naming the list's file, both files as they were, and memory
// and the window back to what the files hold.
class ListSavesOnAFullDiskTest : public ManagerTest {
protected:
    // The small disk is made before the base SetUp, so every file that SetUp writes lies on it.
    // TearDown closes the windows before the disk is released.
    void SetUp() override
    {
        disk = std::make_unique<SmallDisk>(folder.root());
        ManagerTest::SetUp();
        // Ann's lists differ from the defaults and from Bob's.
        store().addFoodItem(TestSupport::Food("Scone").category(kFirst), "base");
        store().addFoodItem(TestSupport::Food("Muffin").category(kFirst), "favorites");
        ASSERT_TRUE(store().saveDB("base"));
        ASSERT_TRUE(store().saveDB("favorites"));
    }
    void TearDown() override
    {
        ManagerTest::TearDown();
        disk.reset();
    }

    Window* openBrowser()
    {
        main->findChild<QPushButton*>("add_edit_foodList_button")->click();
        return app->foodListW.data();
    }
    // "name kcal" of entries 1..count.
    static Names described(const std::vector<foodItemPtr>& list, int32_t count)
    {
        Names out;
        for (int32_t i = 1; i <= count && i < static_cast<int32_t>(list.size()); ++i)
            out.push_back(list[i]->name + " " + Str(list[i]->kiloCalories));
        return out;
    }
    Names inMemory(const std::string& whichDB) const
    {
        return whichDB == "base" ? described(store().userBase, store().baseCount)
                                 : described(store().userFavorites, store().favoriteCount);
    }
    Names onDisk(const std::string& whichDB) const
    {
        std::vector<foodItemPtr> list;
        int32_t count = 0;
        // Reads the file freshly from disk. A failed read is reported through EXPECT_TRUE, and
        // whatever was read is still returned.
        EXPECT_TRUE(loadFoodListFile(*FolderItem::FromPath(file("Ann", whichDB)), list, count));
        return described(list, count);
    }
    // The names of the category shown, in stored order, as the window lists them.
    static Names ofCategoryShown(Window& w, const std::string& whichDB)
    {
        // The pop-up row is mapped through gCatOrder to a category number. The whole vector after
        // the placeholder is scanned, not just up to the count.
        const int32_t category = Globals::gCatOrder[ctl<PopupMenu>(&w, "typToShow")->ListIndex()];
        const auto& list = whichDB == "base" ? store().userBase : store().userFavorites;
        Names out;
        for (size_t i = 1; i < list.size(); ++i)
            if (list[i]->foodTypIndex == category)
                out.push_back(list[i]->name);
        return out;
    }
    void check(Window& w, const char* list, const std::string& name)
    {
        const Names shown = column(ctl<selOne>(&w, list), 2);
        // The row is found by its displayed name and clicked. A missing name makes ASSERT_NE end
        // the helper, and the test records a failure.
        const auto at = std::find(shown.begin(), shown.end(), name);
        ASSERT_NE(at, shown.end()) << name;
        TestSupport::clickRow(ctl<selOne>(&w, list), static_cast<int>(at - shown.begin()));
    }

    std::unique_ptr<SmallDisk> disk;
};

TEST_F(ListSavesOnAFullDiskTest, EveryChangeIsTakenBackWithOneMessage)
{
    using Act = std::function<void(Window&)>;
    // Builds an action that queues the given answer and then clicks the button. The answer
    // defaults to OK on the confirmation.
    const auto pressing = [this](const char* button, std::function<void(Window&)> answer = press("OKPB")) -> Act {
        return [this, button, answer](Window& w) {
            script.Answer(answer);
            ctl<QAbstractButton>(&w, button)->click();
        };
    };
    const struct {
        const char* what;
        bool browser;
        std::string list;   // the list whose save fails
        Act act;
    } cases[] = {
        {"browser add", true, "base", pressing("addNewPB", press("saveFoodItemPB"))},
        {"browser edit", true, "base",
         [this](Window& w) {
             check(w, "baseListSelOne", "Rye");
             // Types " roll" after Rye's name in the edit dialog and saves it, so the edit changes
             // base.
             script.Answer([](Window& d) {
                 auto* name = d.findChild<TextField*>("foodNameEF");
                 name->SetFocus();
                 QTest::keyClicks(name, " roll");
                 d.findChild<QPushButton*>("savePB")->click();
             });
             ctl<QAbstractButton>(&w, "editBasePB")->click();
         }},
        {"browser delete one", true, "base",
         [this, pressing](Window& w) {
             check(w, "baseListSelOne", "Bagel");
             pressing("deleteBasePB")(w);
         }},
        {"browser delete all of a category", true, "base", pressing("deleteALLBasePB")},
        {"browser copy across", true, "base",
         [this](Window& w) {
             // Muffin, checked in favorites, is copied into base by BevelButton1. It is the base
             // save that fails.
             check(w, "favListSelOne", "Muffin");
             ctl<QAbstractButton>(&w, "BevelButton1")->click();
         }},
        {"browser save sort order", true, "base",
         [](Window& w) {
             // A click on the name heading sorts the shown base rows as Bagel, Rye, Scone.
             // saveSortBase then tries to store that order.
             TestSupport::clickHeader(ctl<selOne>(&w, "baseListSelOne"), 2);
             ASSERT_EQ(column(ctl<selOne>(&w, "baseListSelOne"), 2), (Names{"Bagel", "Rye", "Scone"}));
             ctl<QAbstractButton>(&w, "saveSortBase")->click();
         }},
        {"manager clear", false, "base", pressing("clearBaseB")},
        {"manager copy to favorites", false, "favorites", pressing("resertFavsB")},
        {"manager reset to defaults", false, "base", pressing("resertBaseB")},
        {"manager import", false, "base",
         [this, pressing](Window& w) {
             // Row 1 is Bob, whose base list is imported over Ann's.
             ctl<PopupMenu>(&w, "UserNamesPopUp")->SetListIndex(1);   // Bob
             pressing("importBaseB")(w);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string other = c.list == "base" ? "favorites" : "base";
        const Names memoryBefore = inMemory(c.list);
        const std::string before = bytes(file("Ann", c.list)), otherBefore = bytes(file("Ann", other));
        Window* w = c.browser ? openBrowser() : open();
        ASSERT_TRUE(w);
        rec->messages.clear();
        {
            // While full lives, saving Ann's list file fails as on a full disk. A non-empty reason
            // from apply means the block could not be set up, and GTEST_SKIP ends the whole test,
            // not only this case.
            SaveBlocker full(SaveBlock::FullDisk, file("Ann", c.list), disk.get(), 0);
            const std::string why = full.apply();
            if (!why.empty())
                GTEST_SKIP() << why;
            c.act(*w);
        }
        // Exactly one message is expected, and it must contain the list file's path. Pending must
        // be 0, so every queued answer was used.
        ASSERT_EQ(rec->messages.size(), 1u);
        EXPECT_NE(rec->messages[0].find(file("Ann", c.list).toStdString()), std::string::npos) << rec->messages[0];
        EXPECT_EQ(script.Pending(), 0u);
        EXPECT_TRUE(bytes(file("Ann", c.list)) == before);
        EXPECT_TRUE(bytes(file("Ann", other)) == otherBefore);
        // Memory is back to what it held before the action, and for both lists it equals what the
        // files hold.
        EXPECT_EQ(inMemory(c.list), memoryBefore);
        for (const std::string& list : {c.list, other}) {
            EXPECT_EQ(inMemory(list), onDisk(list)) << list;
            // The window shows, for the category chosen, exactly the names memory holds, in stored
            // order.
            EXPECT_EQ(column(ctl<selOne>(w, list == "base" ? "baseListSelOne" : "favListSelOne"), 2),
                      ofCategoryShown(*w, list)) << list;
        }
        EXPECT_EQ(app->loadedUser(), "Ann");
        w->Close();
    }
}
