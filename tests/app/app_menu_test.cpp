// The menu bar, its enabling by the front window, Quit (menu, window manager,
// Ctrl+Q in any window) through the unsaved-changes guard, the Preferences
// command, and the end on an unhandled error.
#include "app_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include "ui/message.h"
#include "app/menu.h"
#include "startup/startup.h"
#include "modal_script.h"
#include "platform/gui/window.h"
#include "windows/calendar/calendarwindow.h"
#include "windows/main/main.h"
#include "windows/users/aboutw.h"
#include "windows/users/preferences.h"
#include "seam_recorder.h"
#include "window_refs.h"

namespace {
// A window that serves the two printing items, as the food log windows do.
class PrintingWindow : public Window {
public:
    // Counts how often the FilePrintDayLog handler has run for this window, so the test can tell
    // whether a trigger reached it.
    int prints = 0;
    PrintingWindow()
    {
        // The window carries a menu bar made from the shared menu, and the handler installed next
        // is bound to this window, so a trigger of the shared item runs it only while this window
        // serves that item.
        setMenuBar(Menu().newMenuBar());
        Menu().installHandler(this, "FilePrintDayLog", [this] { ++prints; });
        finishMaking();
    }

protected:
    // Runs when the menu's enabling is worked out for this window; while it is in front, both
    // printing items are on, and they go off when a window without this override is in front.
    void Event_EnableMenuItems() override
    {
        Menu().Enable("FilePrintDayLog");
        Menu().Enable("FilePageSetup");
    }
};

// Looks the item up by name in the shared menu, so the answer reflects whichever window last set
// the enabling.
bool enabled(const char* name) { return Menu().Child(name)->isEnabled(); }

// Events are processed twice: the first pass drains activations still queued from earlier windows,
// so they cannot steal the front afterwards; the second lets the new activation and the enabling
// it causes take effect before the caller reads the menu.
void bringToFront(QWidget* w)
{
    // Activations still queued from windows shown earlier come first.
    QApplication::processEvents();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}
}

using AppMenu = AppFixture;

TEST_F(AppMenu, FileAndEditMenus)
{
    // Menu() answers with one shared object on each call.
    EXPECT_EQ(&Menu(), &Menu());
    // The bar belongs to no window here, so the unique_ptr owns and deletes it.
    std::unique_ptr<QMenuBar> bar(Menu().newMenuBar());
    const QList<QAction*> menus = bar->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), "File");
    EXPECT_EQ(menus[1]->text(), "Edit");
    // Writes each item as "text|shortcut" and each separator as "-"; an item with no shortcut ends
    // in a bare bar, as "Clear|" does.
    const auto items = [](QAction* menu) {
        std::vector<std::string> out;
        for (QAction* a : menu->menu()->actions())
            out.push_back(a->isSeparator() ? "-"
                                           : a->text().toStdString() + "|" + a->shortcut().toString().toStdString());
        return out;
    };
    EXPECT_EQ(items(menus[0]), (std::vector<std::string>{"Page Setup ...|", "Print Day Log ...|Ctrl+P",
                                                         "Quit|Ctrl+Q", "Preferences...|"}));
    EXPECT_EQ(items(menus[1]), (std::vector<std::string>{"Undo|Ctrl+Z", "-", "Cut|Ctrl+X", "Copy|Ctrl+C",
                                                         "Paste|Ctrl+V", "Clear|", "About|"}));
}

TEST_F(AppMenu, PrintingItemsServeOnlyAFoodLogInFront)
{
    _ApplicationAddMenuHandlers();
    makeDataFolder();
    App().myMainW = Window::Make<Main>();
    App().myMainW->setMenuBar(Menu().newMenuBar());
    PrintingWindow log;

    bringToFront(&log);
    EXPECT_TRUE(enabled("FilePrintDayLog"));
    EXPECT_TRUE(enabled("FilePageSetup"));
    // With the log in front, the trigger reaches its handler and prints goes from 0 to 1.
    Menu().trigger("FilePrintDayLog");
    EXPECT_EQ(log.prints, 1);

    bringToFront(App().myMainW);
    EXPECT_FALSE(enabled("FilePrintDayLog"));
    EXPECT_FALSE(enabled("FilePageSetup"));
    // The item is disabled with the main window in front, so this trigger does not reach the log
    // and prints stays at 1.
    Menu().trigger("FilePrintDayLog");
    EXPECT_EQ(log.prints, 1);
    for (const char* name : {"AppleAbout", "preferences", "FileQuit"})
        EXPECT_TRUE(enabled(name)) << name;
    for (const char* name : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear"})
        EXPECT_FALSE(enabled(name)) << name;
}

TEST_F(AppMenu, QuitFromTheMenuOrTheWindowManagerPassesTheGuard)
{
    _ApplicationAddMenuHandlers();
    makeDataFolder();
    makeDefaults();
    App().myMainW = Window::Make<Main>();
    switchTo("Ann");
    // Unsaved data makes the quit guard refuse, whichever way the quit is asked for.
    Globals::gCurrentData->dataHasChanged = true;

    // The menu item and the window manager's close both pass the guard: two identical refusals, no
    // status recorded, and the window stays open.
    Menu().trigger("FileQuit");
    App().myMainW->close();   // the window manager's close
    EXPECT_TRUE(quits.empty());
    EXPECT_TRUE(App().myMainW->IsOpen());
    EXPECT_EQ(rec->messages, std::vector<std::string>(2, "Changes have been made\rPlease save or cancel changes "
                                                         "before quitting."));

    Globals::gCurrentData->dataHasChanged = false;
    Menu().trigger("FileQuit");
    // The quit handler records the status instead of ending the process, so each later quit
    // appends another 0.
    EXPECT_EQ(quits, std::vector<int>{0});
    App().myMainW->close();
    EXPECT_EQ(quits, (std::vector<int>{0, 0}));
}

TEST_F(AppMenu, PreferencesWhileOpenBringsTheSameWindowToTheFront)
{
    _ApplicationAddMenuHandlers();
    Menu().trigger("preferences");
    // A QPointer, so it turns null if the window it names is deleted.
    const QPointer<Window> first = App().prefW;
    ASSERT_TRUE(first);
    EXPECT_TRUE(windowOpenFlags::gPreferencesOpen);
    Menu().trigger("preferences");
    EXPECT_EQ(App().prefW, first);

    // Once the window is closed, the next Preferences command makes a new window instead of
    // raising the old one.
    first->Close();
    Menu().trigger("preferences");
    EXPECT_NE(App().prefW.data(), nullptr);
    EXPECT_NE(App().prefW, first);
}

TEST_F(AppMenu, AboutShowsANewWindowModallyEachTime)
{
    _ApplicationAddMenuHandlers();
    ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
    std::vector<Window*> shown;
    const auto closeIt = [&shown](Window& w) {
        shown.push_back(&w);
        w.Close();
    };
    // One answer per About command: each records the window shown modally and closes it, which
    // lets the modal call return.
    script.Answer(closeIt).Answer(closeIt);
    Menu().trigger("AppleAbout");
    Menu().trigger("AppleAbout");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0], shown[1]);
    // The application keeps only the About window shown last.
    EXPECT_EQ(App().myAboutW.data(), shown[1]);
    EXPECT_EQ(script.Pending(), 0u);
}

TEST_F(AppMenu, CtrlQQuitsOnceThroughTheGuardFromEveryWindow)
{
    _ApplicationAddMenuHandlers();
    makeDataFolder();
    makeDefaults();
    App().myMainW = Window::Make<Main>();
    App().myMainW->setMenuBar(Menu().newMenuBar());
    switchTo("Ann");
    ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
    const auto ctrlQ = [](QWidget* w) {
        bringToFront(w);
        // The window is brought to the front first so the shortcut is resolved in that window.
        QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);
    };
    // Ctrl+Q pressed inside a window shown modally, which the answer then closes.
    const auto ctrlQInside = [&](std::function<void()> show) {
        // The answer is queued before show(), because a modal show does not return until the
        // answer closes the window.
        script.Answer([&](Window& w) {
            ctrlQ(&w);
            w.Close();
        });
        show();
    };
    const struct {
        const char* what;
        bool hasMenuBar;
        std::function<void()> press;
    } cases[] = {
        {"main window", true, [&] { ctrlQ(App().myMainW); }},
        {"About window", true, [&] { ctrlQInside([] { Menu().trigger("AppleAbout"); }); }},
        {"message window", false,
         [&] { ctrlQInside([] { Window::Make<message>()->init("Delete this item?"); }); }},
        {"calendar", false, [&] {
             ctrlQInside([] {
                 App().calW = Window::Make<CalendarWindow>();
                 windowAs<CalendarWindow>(App().calW)->init();
                 App().calW->ShowModal();
             });
         }},
    };
    const std::string refusal = "Changes have been made\rPlease save or cancel changes before quitting.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Unsaved changes: the guard speaks once and nothing quits.
        Globals::gCurrentData->dataHasChanged = true;
        rec->messages.clear();
        quits.clear();
        // With unsaved changes the guard refuses once, even from inside a modal window.
        c.press();
        EXPECT_EQ(rec->messages, std::vector<std::string>{refusal});
        EXPECT_TRUE(quits.empty());

        Globals::gCurrentData->dataHasChanged = false;
        rec->messages.clear();
        // With the changes cleared, the same press quits with status 0 and no message.
        c.press();
        EXPECT_TRUE(rec->messages.empty());
        EXPECT_EQ(quits, std::vector<int>{0});
    }
    // Each modal case used one answer per press, so three cases times two presses consumed all six
    // queued answers.
    EXPECT_EQ(script.Pending(), 0u);

    // The About window carries the shared menu bar, Quit included.
    ASSERT_TRUE(App().myAboutW);
    ASSERT_TRUE(App().myAboutW->menuWidget());
    bool hasQuit = false;
    // Searches each top-level menu of the About window's bar for the shared Quit action itself,
    // not an item with the same text.
    for (QAction* menu : App().myAboutW->menuWidget()->actions())
        hasQuit = hasQuit || (menu->menu() && menu->menu()->actions().contains(Menu().Child("FileQuit")));
    EXPECT_TRUE(hasQuit);
}

TEST(AppUnhandledDeathTest, ShowsItsMessageAndEndsWithAFailureStatus)
{
    // The threadsafe style runs each death statement in a freshly started copy of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Seam::Reset();   // the plain message handler writes the message to stderr
    // Both kinds of exception end the process with status 1; the \s+ in the pattern matches
    // whatever separates the two sentences of the message.
    EXPECT_EXIT(App().Event_UnhandledException(std::make_exception_ptr(NilObjectException())),
                ::testing::ExitedWithCode(1), "A Nil Object Exception error has Occurred\\s+The Program will Quit");
    EXPECT_EXIT(App().Event_UnhandledException(std::make_exception_ptr(std::runtime_error("x"))),
                ::testing::ExitedWithCode(1), "A Error has Occurred\\s+The Program will Quit");
}
