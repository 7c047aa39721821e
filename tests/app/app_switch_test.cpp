// The user switch: folders and defaults of a new user, names that must never
// become folders, the food log guard, and a switch re-entered from a Close event.
#include "app_fixture.h"
#include "label_checks.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <pwd.h>
#include <unistd.h>
#include "platform/gui/labeltext.h"
#include "windows/categories/editcategoriesw.h"
#include "windows/foodlists/foodlist.h"
#include "windows/foodlog/foodlog.h"
#include "windows/foodlog/foodlogsml.h"
#include "windows/main/main.h"
#include "windows/weight/wt_bmi_main.h"
#include "folder_rights.h"
#include "root_bound.h"
#include "ui_foodlog.h"
#include "ui_foodlogsml.h"
#include "ui_main.h"
#include "window_refs.h"

using AppSwitch = AppFixture;

// With defaults present, the first switch to a user makes her folder and its year folder, copies
// the base and favorite lists byte for byte, loads their counts, and leaves nothing marked as
// changed.
TEST_F(AppSwitch, FirstSwitchMakesTheFoldersAndCopiesTheDefaults)
{
    makeDataFolder();
    makeDefaults();
    App().myMainW = Window::Make<Main>();
    switchTo("Ann");

    const QString user = dataDir + "/Ann's Data";
    EXPECT_TRUE(QFileInfo(user + "/2010").isDir());
    EXPECT_EQ(bytes(user + "/baseList"), bytes(dataDir + "/programData/baseList"));
    EXPECT_EQ(bytes(user + "/favoritesList"), bytes(dataDir + "/programData/favoritesList"));
    // The category names file is checked only by its size, not by its content.
    EXPECT_EQ(bytes(user + "/categoryNames").size(), 498u);
    EXPECT_EQ(Globals::gCurrentData->baseCount, 3);
    EXPECT_EQ(Globals::gCurrentData->favoriteCount, 1);
    EXPECT_FALSE(Globals::gCurrentData->dataHasChanged);
    // The monthly arrays are indexed by the number that ends each file name: entry 3 is foodLog3
    // and entry 12 is wtLog12, both inside the user's 2010 folder.
    EXPECT_EQ(Globals::gUserMonthlyLog[3]->NativePath(), user + "/2010/foodLog3");
    EXPECT_EQ(Globals::gUserMonthlyWtLog[12]->NativePath(), user + "/2010/wtLog12");
    EXPECT_EQ(windowAs<Main>(App().myMainW)->ui->userNameST->text(), "Ann");
    EXPECT_EQ(App().loadedUser(), "Ann");
    EXPECT_TRUE(rec->messages.empty());
}

// With no defaults in programData, the switch still goes ahead, but it reports both missing lists
// in order and copies nothing, so the store holds no base foods.
TEST_F(AppSwitch, MissingDefaultsAreReportedBaseFirstAndNothingIsWritten)
{
    makeDataFolder();
    switchTo("Ann");
    ASSERT_EQ(rec->messages.size(), 2u);
    // rfind with position 0 can only match at the start, so this checks that the message begins
    // with the text.
    EXPECT_EQ(rec->messages[0].rfind("default Base food lists are missing;", 0), 0u);
    EXPECT_EQ(rec->messages[1].rfind("default Favorite food lists are missing;", 0), 0u);
    EXPECT_FALSE(exists(dataDir + "/Ann's Data/baseList"));
    EXPECT_FALSE(exists(dataDir + "/Ann's Data/favoritesList"));
    EXPECT_EQ(Globals::gCurrentData->baseCount, 0);
}

// Every name below is refused: it escapes the data folder through a separator or dots, is hidden
// or empty, holds a control byte, or passes 255 bytes once "'s Data" (7 bytes) is added. For
// example, 249 'n' bytes plus 7 makes 256.
TEST_F(AppSwitch, HostileNamesNeverBecomeFolders)
{
    makeDataFolder();
    makeDefaults();
    switchTo("Ann");
    const auto store = Globals::gCurrentData;
    const auto before = tree(root.path());
    // std::string("a\0b", 3) uses the length constructor, so the NUL byte stays inside the name
    // instead of ending it.
    for (const std::string& name :
         {std::string("../x"), std::string("a/b"), std::string("."), std::string(".."), std::string(".hidden"),
          std::string(300, 'n'), std::string(249, 'n'), std::string(), std::string("a\rb"),
          std::string("a\0b", 3), std::string("../../../etc"),
          // C1 controls in UTF-8 (NEL, APC)
          std::string("a\xC2\x85" "b"), std::string("\xC2\x9F"),
          // Mac Roman names grow when the folder name is written as UTF-8:
          // 125 x U+00E9 or 83 x U+2020 pass 255 bytes with "'s Data".
          std::string(125, '\x8E'), std::string(83, '\xA0')}) {
        SCOPED_TRACE(name.size() > 20 ? std::to_string(name.size()) + " bytes" : name);
        PersonsAction::Begin();   // each name is a try of its own
        rec->messages.clear();
        Globals::gWhichUser = name;
        // A refusal must leave everything as it was: one message, the previous user name, the same
        // store object, and a folder tree identical to the snapshot.
        EXPECT_FALSE(App().setCurrentUser());
        EXPECT_EQ(rec->messages.size(), 1u);
        EXPECT_EQ(Globals::gWhichUser, "Ann");
        EXPECT_EQ(Globals::gCurrentData, store);
        EXPECT_EQ(tree(root.path()), before);
    }
    // The longest names allowed still fit a folder name; in Mac Roman the bytes
    // 0x80..0x9F are letters, not controls.
    switchTo(std::string(248, 'n'));
    // 124 bytes of 0x8E become 124 two-byte U+00E9 characters, which is 248 bytes; adding "'s
    // Data" gives exactly 255.
    switchTo(std::string(124, '\x8E'));
    EXPECT_TRUE(QFileInfo(dataDir + "/" + QString(124, QChar(0xE9)) + "'s Data").isDir());
    switchTo("Caf\x8E \x80");
}

TEST_F(AppSwitch, FoodLogWithUnsavedChangesStopsTheSwitch)
{
    makeDataFolder();
    makeDefaults();
    switchTo("Ann");
    // Pass 0 uses the full food log and switches toward Bob; pass 1 uses the compact log and
    // switches toward Cy. Each pass therefore checks that its own target folder is not made.
    for (int compact = 0; compact < 2; ++compact) {
        SCOPED_TRACE(compact ? "compact food log" : "food log");
        const std::string other = compact ? "Cy" : "Bob";
        Window* log = nullptr;
        if (compact) {
            App().foodLogSmlW = Window::Make<foodLogSml>();
            windowAs<foodLogSml>(App().foodLogSmlW)->init(nullptr);
            log = App().foodLogSmlW;
        } else {
            App().foodLogW = Window::Make<foodLog>();
            windowAs<foodLog>(App().foodLogW)->init(nullptr);
            log = App().foodLogW;
        }
        const auto store = Globals::gCurrentData;
        // Setting the flag directly stands in for unsaved edits in the open log.
        store->dataHasChanged = true;
        rec->messages.clear();

        Globals::gWhichUser = other;
        EXPECT_FALSE(App().setCurrentUser());
        // \r separates the lines of the message box text.
        EXPECT_EQ(rec->messages,
                  std::vector<std::string>{"Changes have been made\rPlease Save or Cancel before closing."});
        EXPECT_EQ(Globals::gWhichUser, "Ann");
        EXPECT_EQ(Globals::gCurrentData, store);
        EXPECT_TRUE(store->dataHasChanged);
        EXPECT_TRUE(log->IsOpen());
        EXPECT_FALSE(exists(dataDir + "/" + QString::fromStdString(other) + "'s Data"));

        // Once saved (or cancelled), the switch closes the window and goes on.
        store->dataHasChanged = false;
        // With the flag cleared, the same request now succeeds and closes the log window itself.
        switchTo(other);
        EXPECT_FALSE(log->IsOpen());
        EXPECT_FALSE(windowOpenFlags::gFoodLogWOpen || windowOpenFlags::gFoodLogSmlWOpen);
        // Going back to Ann makes the next pass start from her store again.
        switchTo("Ann");
    }
}

// Whether the diary can be opened is asked before any window closes: a
// refused switch leaves the food log and weight windows of the user still
// current open, and makes nothing for the user refused.
TEST_F(AppSwitch, ARefusedSwitchLeavesThePreviousUsersWindowsOpen)
{
    makeDataFolder();
    makeDefaults();
    auto* main = Window::Make<Main>();
    App().myMainW = main;
    // Bob is switched to first so his folder exists for the read-only case.
    switchTo("Bob");
    const QString bob = dataDir + "/Bob's Data";
    // Each case's block builds the obstacle and returns the first line the refusal must show;
    // whose names the subject of the second line.
    const struct {
        const char* name;
        std::string user;
        std::function<std::string(RightsWhile&)> block;   // the first line of the refusal
        std::string whose;                                 // whose its folder is, the line after
    } cases[] = {
        {"something that is not a folder has the user's folder's name", "Cy",
         [this](RightsWhile&) {
             writeBytes(dataDir + "/Cy's Data", "not a folder");
             return "The folder \"" + (dataDir + "/Cy's Data").toStdString() +
                    "\" cannot be used: something that is not a folder has its name.";
         },
         "The diary of \"Cy\""},
        {"the user's folder is read-only", "Bob",
         [bob](RightsWhile& rights) {
             // If readOnly returns a non-empty string, that string becomes the expected first line
             // instead of the permission text.
             const std::string why = rights.readOnly(bob);
             return why.empty() ? "The folder \"" + bob.toStdString() + "\" cannot be written (Permission denied)."
                                : why;
         },
         "The diary of \"Bob\""},
        {"a new user's folder would be made in a data folder that cannot be written", "Dee",
         [this](RightsWhile& rights) {
             const std::string why = rights.readOnly(dataDir);
             return why.empty() ? "The folder \"" + dataDir.toStdString() + "\" cannot be written (Permission denied)."
                                : why;
         },
         "The data folder"},
    };
    // Each case starts again as Ann, with her weight window and food log open.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        switchTo("Ann");
        main->Wt_BMI_button_Action();
        App().foodLogW = Window::Make<foodLog>();
        windowAs<foodLog>(App().foodLogW)->init(nullptr);
        ASSERT_TRUE(windowOpenFlags::gWtBMI_MainOpen && windowOpenFlags::gFoodLogWOpen);
        const auto store = Globals::gCurrentData;
        RightsWhile rights;
        RootBoundByPermissions bound;
        ASSERT_TRUE(bound.binds()) << bound.why();
        // The obstacle is made before the snapshot, so it counts as part of the state that the
        // refusal must not change.
        const std::string refusal = c.block(rights);
        const auto before = tree(root.path());
        rec->messages.clear();

        Globals::gWhichUser = c.user;
        EXPECT_FALSE(App().setCurrentUser());
        // The message names the account of the effective user id, which is looked up here the same
        // way.
        const passwd* you = ::getpwuid(::geteuid());
        ASSERT_TRUE(you);
        // The single box is made of three lines joined by \r: the refusal, whose diary or folder
        // it is, and that the user was not changed.
        EXPECT_EQ(rec->messages, std::vector<std::string>{refusal + "\r" + c.whose + " is your own (the account \"" +
                                                           you->pw_name + "\").\rThe user was not changed."});
        EXPECT_EQ(App().loadedUser(), "Ann");
        EXPECT_EQ(Globals::gCurrentData, store);
        EXPECT_TRUE(App().foodLogW->IsOpen());
        EXPECT_TRUE(windowOpenFlags::gFoodLogWOpen);
        ASSERT_TRUE(main->WeightMainW);
        EXPECT_TRUE(main->WeightMainW->IsOpen());
        EXPECT_TRUE(windowOpenFlags::gWtBMI_MainOpen);
        EXPECT_EQ(tree(root.path()), before);
        // Closing both windows and removing Cy's file lets the next case open them again from a
        // clean state; remove simply fails where no file was made.
        main->WeightMainW->Close();
        App().foodLogW->Close();
        QFile::remove(dataDir + "/Cy's Data");
    }
}

TEST_F(AppSwitch, ClosesThePreviousUsersWindows)
{
    makeDataFolder();
    makeDefaults();
    switchTo("Ann");
    App().foodListW = Window::Make<foodList>();
    windowAs<foodList>(App().foodListW)->init(nullptr);
    App().foodLogW = Window::Make<foodLog>();
    windowAs<foodLog>(App().foodLogW)->init(nullptr);
    // Switching to Bob closes both of Ann's windows and clears their open flags.
    switchTo("Bob");
    EXPECT_FALSE(App().foodListW->IsOpen());
    EXPECT_FALSE(App().foodLogW->IsOpen());
    EXPECT_FALSE(windowOpenFlags::gFoodListWOpen || windowOpenFlags::gFoodLogWOpen);
}

namespace {
// Switches users from inside a window's closing, as the category rename window
// does when it refreshes its manager.
class SwitchOnClose : public QObject {
public:
    // These users are switched to in order, on the first Close event only. The list is then
    // cleared, so later Close events do nothing.
    std::vector<std::string> users;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close) {
            for (const std::string& u : users) {
                Globals::gWhichUser = u;
                // Each nested switch has to succeed even though the outer switch is still running.
                EXPECT_TRUE(App().setCurrentUser());
            }
            users.clear();
        }
        // Returning false lets the Close event reach the window as usual.
        return false;
    }
};
}

TEST_F(AppSwitch, ReenteredSwitchStillEndsWithTheRequestedUser)
{
    makeDataFolder();
    makeDefaults();
    App().myMainW = Window::Make<Main>();
    switchTo("Ann");
    App().editCategories = Window::Make<editCategoriesW>();
    windowAs<editCategoriesW>(App().editCategories)->init(nullptr);
    SwitchOnClose nested;
    // The outer switch to Dee closes the category window, and its Close event runs these two
    // switches inside that switch.
    nested.users = {"Bob", "Cy"};
    App().editCategories->installEventFilter(&nested);

    // After the nested switches to Bob and then Cy, every path and label must still be Dee's.
    // Leftover state from the inner switches would fail here.
    switchTo("Dee");
    EXPECT_TRUE(nested.users.empty());                        // the nested switches ran
    // The inner switches really ran, since they made Cy's folder and its defaults.
    EXPECT_TRUE(exists(dataDir + "/Cy's Data/categoryNames"));
    EXPECT_EQ(App().loadedUser(), "Dee");
    EXPECT_EQ(Globals::gUserFolder->NativePath(), dataDir + "/Dee's Data");
    EXPECT_EQ(Globals::gUserBaseF->NativePath(), dataDir + "/Dee's Data/baseList");
    EXPECT_EQ(Globals::gUserMonthlyLog[1]->NativePath(), dataDir + "/Dee's Data/2010/foodLog1");
    EXPECT_EQ(windowAs<Main>(App().myMainW)->ui->userNameST->text(), "Dee");
    EXPECT_FALSE(windowOpenFlags::gEditCategoriesOpen);
}

// Every window that shows the current user's name shows a name too long for
// its place shortened in the middle, never cut through its letters, and whole
// in its tooltip; the switch itself keeps the whole name.
TEST_F(AppSwitch, ALongUserNameFitsEveryWindowThatShowsIt)
{
    makeDataFolder();
    makeDefaults();
    auto* main = Window::Make<Main>();
    App().myMainW = main;
    std::string name;
    // 248 bytes is the longest name allowed, because 248 plus "'s Data" is 255.
    while (name.size() < 248)
        name += "Bartholomew Maximilian Featherstonehaugh-Worthington the Third ";
    name.resize(248);
    switchTo(name);
    // These four button actions open the food log, food list, list file and category manager
    // windows.
    main->DailyLog_button_Action();
    main->add_edit_foodList_button_Action();
    main->foodLists_files_button_Action();
    main->edit_cats_button_Action();
    int checked = 0;
    for (const QPointer<Window>& w : {App().myMainW, App().foodLogW, App().foodListW, App().listFileW,
                                      App().manageCatsW}) {
        ASSERT_TRUE(w);
        // A window may use either control name, and one without both is skipped.
        for (const char* control : {"userNameST", "currentUserName"}) {
            const auto* label = w->findChild<QLabel*>(control);
            if (!label)
                continue;
            SCOPED_TRACE(w->objectName().toStdString() + " " + control);
            ++checked;
            const QFontMetrics fm(label->font());
            const QStringList lines = label->text().split('\n');
            // Using the larger of the label's height and one line's height allows at least one
            // line in a label shorter than its font.
            EXPECT_LE(lines.size() * fm.lineSpacing(), std::max(label->height(), fm.height()));
            for (const QString& line : lines)
                EXPECT_LE(fm.horizontalAdvance(line), label->width()) << line.toStdString();
            // U+2026 is the ellipsis character, so the name must have been shortened.
            EXPECT_TRUE(label->text().contains(QChar(0x2026)));
            TestSupport::expectNameShortenedToFit(label, "", QString::fromStdString(name), "");
            EXPECT_EQ(label->toolTip(), QString::fromStdString(name));
            // LabelText gives back the whole name, not the shortened text on screen.
            EXPECT_EQ(LabelText(label), name);
        }
    }
    // Five labels are found in all, so a window that lost its name label fails here.
    EXPECT_EQ(checked, 5);
    // The switch itself keeps all 248 bytes of the name.
    EXPECT_EQ(App().loadedUser(), name);
    EXPECT_TRUE(rec->messages.empty());
}
