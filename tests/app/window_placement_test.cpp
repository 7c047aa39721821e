// A first hour with the program, window by window: each opens with its whole
// frame on the available screen area (title bar reachable) and keeps its
// designed left edge where that fits; the main window stands where start-up
// recorded it. The test program also runs on screens of other sizes and places
// (tests/CMakeLists.txt).
#include "app_fixture.h"

#include <optional>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include "app/menu.h"
#include "label_checks.h"
#include "modal_script.h"
#include "platform/gui/disclosuretriangle.h"
#include "windows/foodlists/addfoods.h"
#include "windows/foodlog/foodlog.h"
#include "windows/foodlog/foodlogsml.h"
#include "windows/foodlog/foodnamew.h"
#include "windows/main/main.h"
#include "windows/users/aboutw.h"
#include "ui_aboutw.h"
#include "ui_foodlog.h"
#include "window_refs.h"

namespace {
std::string text(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The whole frame on the area; along a side where the area is too small, the
// frame starts at the area's start.
void expectOnScreen(const Window* w, const std::string& name)
{
    SCOPED_TRACE(name);
    ASSERT_TRUE(w && w->isVisible());
    const QRect frame = w->windowHandle()->frameGeometry();
    const QRect area = w->screen()->availableGeometry();
    SCOPED_TRACE("frame " + text(frame) + " on " + text(area));
    if (frame.width() <= area.width()) {
        EXPECT_TRUE(frame.left() >= area.left() && frame.right() <= area.right());
    } else {
        EXPECT_EQ(frame.left(), area.left());
    }
    if (frame.height() <= area.height()) {
        EXPECT_TRUE(frame.top() >= area.top() && frame.bottom() <= area.bottom());
    } else {
        EXPECT_EQ(frame.top(), area.top());
    }
}

// The food log windows open at the main window's recorded left + 50 where their
// frame fits there.
void expectDesignedLeft(const Window* w)
{
    const QMargins m = w->windowHandle()->frameMargins();
    const QRect area = w->screen()->availableGeometry();
    const int left = App().mainLeft + 50;
    const int frameWidth = w->windowHandle()->frameGeometry().width();
    if (left - m.left() >= area.left() && left - m.left() + frameWidth - 1 <= area.right()) {
        EXPECT_EQ(w->Left(), left);
    }
}

void click(Window* w, const char* button)
{
    QPushButton* b = w->findChild<QPushButton*>(button);
    ASSERT_TRUE(b) << button;
    b->click();
    QApplication::processEvents();
}
}

using WindowPlacement = AppFixture;

// Start-up moves the main window 200 pixels left, then 20 right. However little
// room the step between has, it ends exactly 180 left of its first place, at
// the same top, where that place fits on the screen.
TEST_F(WindowPlacement, MainWindowEnds180PixelsLeftOfItsFirstPlace)
{
    makeDataFolder();
    makeDefaults();
    std::optional<QPoint> first;
    std::optional<QRect> firstFrame;
    App::setMainWindowMaker([&]() -> Window* {
        Main* w = Window::Make<Main>();
        first = QPoint(w->Left(), w->Top());
        firstFrame = w->windowHandle()->frameGeometry();
        w->setMenuBar(Menu().newMenuBar());
        w->init();
        return w;
    });
    App().Event_Open();
    InstallMainWindowMaker();
    ASSERT_TRUE(first && firstFrame);
    Window* main = App().myMainW;
    const QPoint end = *first - QPoint(180, 0);
    QTest::qWait(50);
    expectOnScreen(main, "main window");
    EXPECT_EQ(QPoint(App().mainLeft, App().mainTop), QPoint(main->Left(), main->Top()));
    EXPECT_EQ(main->Top(), first->y());
    // A screen too narrow for the window 180 pixels left of where it first
    // stood: then only on the screen.
    const QRect area = main->screen()->availableGeometry();
    if (area.contains(firstFrame->translated(-180, 0))) {
        EXPECT_EQ(QPoint(main->Left(), main->Top()), end);
        EXPECT_EQ(main->windowHandle()->geometry().topLeft(), end);
    }
}

TEST_F(WindowPlacement, EveryWindowOpensOnTheScreen)
{
    makeDataFolder();
    makeDefaults();
    _ApplicationAddMenuHandlers();
    App().Event_Open();
    Window* main = App().myMainW;
    expectOnScreen(main, "main window");
    // However late the window system's own events arrive, the main window stays
    // where start-up recorded it.
    QTest::qWait(50);
    EXPECT_EQ(main->Left(), App().mainLeft);
    EXPECT_EQ(main->Top(), App().mainTop);
    EXPECT_EQ(main->windowHandle()->geometry().topLeft(), QPoint(App().mainLeft, App().mainTop));

    click(main, "DailyLog_button");
    expectOnScreen(App().foodLogW, "daily food log");
    expectDesignedLeft(App().foodLogW);
    windowAs<foodLog>(App().foodLogW)->ui->openSmallW->click();
    QApplication::processEvents();
    expectOnScreen(App().foodLogSmlW, "compact food log");
    expectDesignedLeft(App().foodLogSmlW);

    const struct {
        const char* button;
        QPointer<Window>& opened;
    } dataWindows[] = {
        {"add_edit_foodList_button", App().foodListW},
        {"foodLists_files_button", App().listFileW},
        {"edit_cats_button", App().manageCatsW},
        {"add_edit_users_button", App().chooseUserW},
    };
    for (const auto& d : dataWindows) {
        click(main, d.button);
        expectOnScreen(d.opened, d.button);
    }
    // Preferences opens once no modal window is up.
    App().chooseUserW->Close();
    QApplication::processEvents();
    Menu().trigger("preferences");
    expectOnScreen(App().prefW, "preferences");

    // Modal windows: checked while they are up.
    ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
    const auto check = [](const char* name) {
        return [name](Window& w) {
            expectOnScreen(&w, name);
            w.Close();
        };
    };
    script.Answer(check("About")).Answer(check("calendar")).Answer(check("food name dialog"));
    Menu().trigger("AppleAbout");
    click(main, "PBDate");
    std::unique_ptr<editFoodNameW> name(Window::Make<editFoodNameW>());
    name->init("Snack");
    EXPECT_EQ(script.Pending(), 0u);
}

// "More" grows the About window while it is up: it stays wholly on the screen,
// moving up where it must, also when it stood at the screen's bottom; where the
// screen is too low for it, its title bar stays at the top.
TEST_F(WindowPlacement, AboutGrownByMoreStaysOnTheScreen)
{
    _ApplicationAddMenuHandlers();
    ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
    script.Answer([](Window& w) {
        auto& about = dynamic_cast<aboutW&>(w);
        const auto turnTriangle = [&](int height, const char* name) {
            QTest::mouseClick(about.ui->DisclosureTriangle1, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(about.Height(), height);
            expectOnScreen(&about, name);
        };
        expectOnScreen(&about, "collapsed");
        turnTriangle(aboutW::kExpandedHeight, "expanded where it opened");
        turnTriangle(aboutW::kCollapsedHeight, "collapsed again");
        // Moved down to the screen's bottom edge, as the user may drag it.
        about.SetTop(about.screen()->availableGeometry().bottom());
        QApplication::processEvents();
        turnTriangle(aboutW::kExpandedHeight, "expanded at the bottom");
        turnTriangle(aboutW::kCollapsedHeight, "collapsed at the bottom");
        about.Close();
    });
    Menu().trigger("AppleAbout");
    EXPECT_EQ(script.Pending(), 0u);
}

// Every check box and radio button caption, in each window that has them.
TEST_F(WindowPlacement, EveryChoiceCaptionShowsWhole)
{
    makeDataFolder();
    makeDefaults();
    _ApplicationAddMenuHandlers();
    App().Event_Open();
    click(App().myMainW, "add_edit_users_button");
    TestSupport::expectChoiceCaptionsWhole(App().chooseUserW->Content(), "user manager");
    App().chooseUserW->Close();
    QApplication::processEvents();
    Menu().trigger("preferences");
    TestSupport::expectChoiceCaptionsWhole(App().prefW->Content(), "preferences");
    std::unique_ptr<addFoods> add(Window::Make<addFoods>());
    TestSupport::expectChoiceCaptionsWhole(add->Content(), "add dialog");
}
