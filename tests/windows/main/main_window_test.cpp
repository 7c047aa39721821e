// The main window: opening the data windows one at a time, the unsaved-changes
// guards, quitting and the remark.
#include "window_test_support.h"
#include "label_checks.h"
#include "fixed_clock.h"
#include "user_folder.h"
#include <gtest/gtest.h>

#include <map>
#include <QApplication>
#include <set>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include "app/app.h"
#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "seam_recorder.h"
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "modal_script.h"
#include "store/userdata.h"
#include "windows/calendar/calendarwindow.h"
#include "windows/categories/editcategoriesw.h"
#include "windows/categories/managecats.h"
#include "windows/categories/rearrangecatw.h"
#include "windows/foodlists/foodlist.h"
#include "windows/foodlists/managefoodlistw.h"
#include "windows/foodlog/foodlog.h"
#include "windows/foodlog/foodlogsml.h"
#include "windows/main/main.h"
#include "windows/users/chooseuser.h"
#include "windows/weight/wt_bmi_main.h"
#include "ui_calendarwindow.h"
#include "ui_foodlog.h"
#include "ui_foodlogsml.h"
#include "ui_main.h"
#include "window_refs.h"

namespace {
// Message bodies are compared byte for byte with rec->messages, and "\r" splits each into its two
// shown lines.
const std::string kRefusal = "Changes have been made\rPlease Save or Cancel before closing.";
// The users button and quitting each report their own wording, so every test expects the text that
// matches the path it takes.
const std::string kUsersRefusal = "Changes have been made\rPlease save or cancel changes before changing users.";
const std::string kQuitRefusal = "Changes have been made\rPlease save or cancel changes before quitting.";

// Records the order in which windows go away.
class CloseLog : public QObject {
public:
    // Names of watched widgets in the order their Close events arrived; tests clear it before a
    // new run.
    std::vector<std::string> order;
    // Must be called before the widget closes, or its close is never seen; a widget that receives
    // two Close events is listed twice.
    void watch(QWidget* w, const std::string& name)
    {
        names_[w] = name;
        w->installEventFilter(this);
    }
    // Only observes: returning false lets the window's own close handling run, so the log never
    // changes whether a close happens.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Close)
            order.push_back(names_[o]);
        return false;
    }

private:
    // Keyed by the watched object, so eventFilter can name whatever object the Close event
    // reaches.
    std::map<QObject*, std::string> names_;
};

// Each test starts from reset globals, a real user folder, a fixed clock, fresh user data and a
// freshly made Main that App knows as its main window.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset first, so the assignments below are not undone and nothing from an earlier test
        // survives.
        Globals::resetToFirstValues();
        // A real user folder: the weight window reads its year's weight files.
        ASSERT_TRUE(folder.pointGlobals());
        TestSupport::setClockToMarch15();
        Globals::gCurrentData = std::make_shared<userData>();
        Globals::gWhichUser = "Ann";
        // Message dialogs land here; tests read rec->messages instead of seeing a dialog.
        rec = &Seam::Record();
        app = &App();
        TestSupport::forgetAppWindows(*app);
        // Quitting records its status instead of ending the process, so tests check quits.
        app->setQuitHandler([this](int status) { quits.push_back(status); });
        main = Window::Make<Main>();
        // Registered as the app's main window, so App code that reaches for it finds this one.
        app->myMainW = main;
    }

    void TearDown() override
    {
        // The handler captures this fixture, which is about to be destroyed, so it is cleared
        // first.
        app->setQuitHandler(nullptr);
        TestSupport::tearDownWindows();
    }

    // Looks the button up by object name; the result is null when no such child exists, which the
    // design test asserts against.
    QPushButton* button(const char* name) { return main->findChild<QPushButton*>(name); }

    // Makes a data window, stores it in the app's reference and only then runs init with main, so
    // the reference already names the window while init runs.
    template <class W>
    W* openData(QPointer<Window>& ref)
    {
        W* w = Window::Make<W>();
        ref = w;
        w->init(main);
        return w;
    }
    // The state a press should be judged in: the main window in front.
    void mainInFront() { main->Show(); }

    // Lives as long as the fixture; SetUp points the globals at it.
    TestSupport::UserFolder folder;
    // Modal windows are answered from queued answers; any problem the script reports becomes a
    // test failure with its message.
    ModalScript script{[](const std::string& m) { ADD_FAILURE() << m; }};
    Seam::Recorder* rec = nullptr;
    class App* app = nullptr;
    Main* main = nullptr;
    // Every status passed to the quit handler, in call order.
    std::vector<int> quits;
};

TEST_F(MainWindowTest, DesignAndStartUpFill)
{
    EXPECT_EQ(main->Width(), 589);
    EXPECT_EQ(main->Content()->height(), 329);
    EXPECT_EQ(main->windowTitle().toStdString(), "Kavora 1.07");
    // The title bar offers no close button.
    EXPECT_FALSE(main->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(main->isVisible());
    // The date comes from the clock fixed in SetUp; LabelText reads the label's stored form.
    EXPECT_EQ(LabelText(main->ui->stDate), "Mon, Mar 15, 2010");

    // Each button's object name, geometry within the content and caption.
    const struct { const char* name; QRect geometry; const char* caption; } buttons[] = {
        {"add_edit_users_button", {19, 289, 199, 20}, "Select, Add or Edit User(s)"},
        {"DailyLog_button", {19, 105, 80, 20}, "Daily Log"},
        {"add_edit_foodList_button", {19, 137, 184, 20}, "Add / Edit Food List Items"},
        {"PBDate", {462, 13, 107, 20}, "Change Date"},
        {"quit_button", {489, 289, 80, 20}, "Quit"},
        {"foodLists_files_button", {19, 228, 178, 20}, "Manage Food List Files"},
        {"edit_cats_button", {19, 196, 153, 20}, "Manage Categories"},
        {"Wt_BMI_button", {238, 105, 109, 20}, "Weight Chart"},
    };
    for (const auto& b : buttons) {
        QPushButton* pb = button(b.name);
        ASSERT_NE(pb, nullptr) << b.name;
        EXPECT_EQ(pb->geometry(), b.geometry) << b.name;
        EXPECT_EQ(pb->text().toStdString(), b.caption);
        // No button is default or auto-default, which is why Return presses nothing in the next
        // test.
        EXPECT_FALSE(pb->autoDefault() || pb->isDefault()) << b.name;
    }
    EXPECT_EQ(button("add_edit_users_button")->toolTip(), "choose or create a user");

    // The labels: name and date at 12 points, the remark at the default size on
    // several lines; then the two double rules.
    const int defaultPoints = QApplication::font().pointSize();
    const struct { QLabel* label; const char* name; QRect geometry; int points; bool multiline; } labels[] = {
        {main->ui->userNameST, "userNameST", {19, 14, 250, 20}, 12, false},
        {main->ui->stDate, "stDate", {281, 14, 163, 20}, 12, false},
        {main->ui->motivateTxt, "motivateTxt", {19, 42, 313, 35}, defaultPoints, true},
    };
    for (const auto& l : labels) {
        ASSERT_NE(l.label, nullptr) << l.name;
        EXPECT_EQ(l.label->objectName().toStdString(), l.name);
        EXPECT_EQ(l.label->geometry(), l.geometry) << l.name;
        EXPECT_EQ(l.label->font().pointSize(), l.points) << l.name;
        EXPECT_FALSE(l.label->font().bold() || l.label->font().italic() || l.label->font().underline()) << l.name;
        EXPECT_EQ(l.label->wordWrap(), l.multiline) << l.name;
        EXPECT_TRUE(l.label->alignment() & Qt::AlignLeft) << l.name;
        // Every label draws its text in black.
        EXPECT_EQ(l.label->palette().color(l.label->foregroundRole()), QColor(Qt::black)) << l.name;
    }
    // Separators 3 and 2, and then 5 and 4, sit six pixels apart, making the two double rules.
    const struct { const char* name; QRect geometry; } rules[] = {
        {"Separator2", {0, 175, 589, 9}},
        {"Separator3", {-1, 169, 590, 9}},
        {"Separator4", {0, 266, 589, 9}},
        {"Separator5", {0, 260, 589, 9}},
    };
    for (const auto& r : rules) {
        const auto* line = main->findChild<QFrame*>(r.name);
        ASSERT_NE(line, nullptr) << r.name;
        EXPECT_EQ(line->geometry(), r.geometry) << r.name;
        EXPECT_EQ(line->frameShape(), QFrame::HLine) << r.name;
    }

    // The name and the remark are plain text, never markup.
    Globals::gWhichUser = "<b>Bo</b> & Co";
    // With remarks on and the personal quote chosen, init shows gUserQuoteStr; markup-like strings
    // prove it is shown literally.
    Globals::gWisdom = Globals::gPersonalWisdom = true;
    Globals::gUserQuoteStr = "<i>Keep going</i>";
    // The available geometry leaves out areas such as task bars.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Starting 250 pixels in from the screen's left gives init's 200-pixel leftward move room to
    // finish without clamping.
    main->SetLeft(screen.left() + 250);   // room for init's move
    const int left = main->Left();
    // init refills the name, date and remark from the globals and moves the window left.
    main->init();
    EXPECT_EQ(main->ui->userNameST->text(), "<b>Bo</b> & Co");
    EXPECT_EQ(main->ui->motivateTxt->text(), "<i>Keep going</i>");
    for (QLabel* l : {main->ui->userNameST, main->ui->stDate, main->ui->motivateTxt})
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
    // init moved the window exactly 200 pixels left, e.g. from screen.left() + 250 to
    // screen.left() + 50.
    EXPECT_EQ(main->Left(), left - 200);

    // After the start-up's move back to the right it lies on the screen.
    main->SetLeft(main->Left() + 20);
    // frameGeometry includes the window frame, so the whole frame must be on the screen.
    EXPECT_TRUE(screen.contains(main->frameGeometry())) << main->Left() << "," << main->Top();
    // Without room, init's move stops with the frame at the screen's left edge.
    main->init();
    // Left now lies some 70 pixels from the screen's edge, less than the 200-pixel move, so a
    // second init stops at the edge.
    EXPECT_EQ(main->frameGeometry().left(), screen.left());
}

TEST_F(MainWindowTest, ReturnPressesNothingEscapeChangesTheDate)
{
    int dateClicks = 0;
    QObject::connect(button("PBDate"), &QPushButton::clicked, [&] { ++dateClicks; });
    // Return activates nothing, since no button is default.
    QTest::keyClick(main, Qt::Key_Return);
    EXPECT_EQ(dateClicks, 0);
    // The date button opens the calendar modally; this queued answer closes it without choosing a
    // date.
    script.Answer([](Window& calendar) { calendar.Close(); });
    // Escape activates the date button, as the click count shows.
    QTest::keyClick(main, Qt::Key_Escape);
    EXPECT_EQ(dateClicks, 1);
    EXPECT_EQ(script.Pending(), 0u);
    // A calendar closed without a choice leaves the date unchanged.
    EXPECT_EQ(LabelText(main->ui->stDate), "Mon, Mar 15, 2010");
}

TEST_F(MainWindowTest, StartPositionStaysOnScreenAtEveryStep)
{
    // The frame size that firstPosition is asked to place.
    const QSize frame(605, 399);
    // Widths around the window's own, +180 and +200 (and the old 965 limit), with
    // screens that do not start at 0.
    const QRect screens[] = {
        QRect(0, 0, 1920, 1080), QRect(1920, 0, 1024, 768), QRect(0, 24, 640, 480), QRect(-800, 0, 800, 600),
        QRect(0, 0, 605, 400),   QRect(0, 0, 700, 500),     QRect(0, 0, 785, 600),  QRect(100, 0, 786, 600),
        QRect(0, 0, 804, 600),   QRect(0, 0, 805, 600),     QRect(-900, 30, 900, 700), QRect(0, 0, 964, 700),
        QRect(0, 0, 965, 700),   QRect(0, 0, 500, 300),
    };
    for (const QRect& screen : screens) {
        SCOPED_TRACE(std::to_string(screen.x()) + "+" + std::to_string(screen.width()));
        // The window is made at firstPosition, moved kInitShift left by init and ends kStartShift
        // left of where it was made; steps holds those three places.
        const QPoint first = Main::firstPosition(screen, frame);
        const QRect steps[] = {
            QRect(first, frame),                                  // as made
            QRect(first - QPoint(Main::kInitShift, 0), frame),    // after init
            QRect(first - QPoint(Main::kStartShift, 0), frame),   // where it ends
        };
        // room is the horizontal slack; fits tells whether the frame's height fits the screen.
        const int room = screen.width() - frame.width();
        const bool fits = screen.height() >= frame.height();
        for (int i = 0; i < 3; ++i) {
            // All steps must fit when room covers the init shift, the first also when room covers
            // the start shift, the last always; e.g. the 500x300 screen fails fits, so only the
            // corner checks below apply.
            const bool mustFit = room >= Main::kInitShift || (i == 0 && room >= Main::kStartShift) || i == 2;
            if (fits && room >= 0 && mustFit) {
                EXPECT_TRUE(screen.contains(steps[i])) << "step " << i << " at " << steps[i].x();
            }
        }
        // Too small a screen: the top left corner of where it ends is still on it.
        EXPECT_GE(steps[2].left(), screen.left());
        EXPECT_GE(steps[2].top(), screen.top());
    }
    // With room to spare it ends centred.
    EXPECT_EQ(Main::firstPosition(QRect(0, 0, 1920, 1080), frame),
              QPoint((1920 - 605) / 2 + Main::kStartShift, (1080 - 399) / 2));
    // A screen starting at x = 1920 adds its offset: 1920 + 209 plus kStartShift, and y 184.
    EXPECT_EQ(Main::firstPosition(QRect(1920, 0, 1024, 768), frame),
              QPoint(1920 + (1024 - 605) / 2 + Main::kStartShift, (768 - 399) / 2));
}

// One set of remark settings given to init and what init should show. draws are the values the
// stubbed random source returns in turn.
struct RemarkCase {
    const char* what;
    bool wisdom, personal, random;
    std::string quote;
    std::vector<int> draws;
    std::string shown;   // stored form, lines joined by CR
    int quoteNumber;     // 0: nothing drawn
};

TEST_F(MainWindowTest, RemarkFollowsTheSettings)
{
    const std::string cr = "\r";
    // Remarks off beat both choices; personal beats random; an empty personal quote shows empty
    // rather than a random saying; 1 and 31 are the draw range's ends.
    const RemarkCase cases[] = {
        {"no remark wins over both", false, true, true, "mine", {7}, "", 0},
        {"personal quote wins over random", true, true, true, "Walk daily.", {7}, "Walk daily.", 0},
        {"empty personal quote", true, true, false, "", {7}, "", 0},
        {"lowest draw", true, false, true, "", {1}, "Eat Well and Prosper.", 1},
        {"highest draw", true, false, true, "", {31},
         "He who does not overeat " + cr + "Does not lose sight of his footing.", 31},
        {"neither: design text", true, false, false, "", {7}, "Motivational Message" + cr + "goes here" + cr, 0},
    };
    for (const RemarkCase& c : cases) {
        // A fresh Main for each case, so nothing from an earlier init, such as quoteNumber,
        // carries over; app->myMainW is updated because the old window is deleted.
        delete main;
        main = Window::Make<Main>();
        app->myMainW = main;
        Globals::gWisdom = c.wisdom;
        Globals::gPersonalWisdom = c.personal;
        Globals::gRandomWisdom = c.random;
        Globals::gUserQuoteStr = c.quote;
        std::vector<std::pair<int, int>> asked;
        std::vector<int> draws = c.draws;
        // Records each range init asks for and returns the case's draws front first.
        Seam::SetRandomHandler([&](int low, int high) {
            asked.emplace_back(low, high);
            const int v = draws.front();
            draws.erase(draws.begin());
            return v;
        });
        main->init();
        EXPECT_EQ(LabelText(main->ui->motivateTxt), c.shown) << c.what;
        EXPECT_EQ(main->quoteNumber, c.quoteNumber) << c.what;
        // A saying is drawn exactly once, over 1 to 31, only when a quote number is expected;
        // otherwise nothing is drawn.
        const std::vector<std::pair<int, int>> expectedAsks =
            c.quoteNumber ? std::vector<std::pair<int, int>>{{1, 31}} : std::vector<std::pair<int, int>>{};
        EXPECT_EQ(asked, expectedAsks) << c.what;
    }
}

TEST_F(MainWindowTest, SayingTableSharesAndDetails)
{
    // Counts how many of the numbers 1 to 31 give each distinct saying.
    std::map<std::string, int> share;
    for (int n = 1; n <= 31; ++n) {
        const std::string s = Main::saying(n);
        ASSERT_FALSE(s.empty()) << n;
        // No saying ends in a CR.
        EXPECT_NE(s.back(), '\r') << n;
        ++share[s];
    }
    // 31 numbers map to 17 sayings: 5 + 3 + 3 + 6 × 2 + 8 × 1 = 31, which the sizes below spell
    // out.
    EXPECT_EQ(share.size(), 17u);
    std::multiset<int> sizes;
    for (const auto& [text, count] : share)
        sizes.insert(count);
    EXPECT_EQ(sizes, (std::multiset<int>{5, 3, 3, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1}));
    // Saying 3 is the one shared by five numbers.
    EXPECT_EQ(share[Main::saying(3)], 5);
    // Sayings keep their exact text, including trailing spaces and double spaces.
    EXPECT_EQ(Main::saying(4), "Don\xE2\x80\x99t snack between snacks. ");
    EXPECT_EQ(Main::saying(13), "Your \"diet\" is simply what you eat.");
    EXPECT_EQ(Main::saying(11), "Get over yourself.  No one is really looking.");
    // These two pairs give different sayings.
    EXPECT_NE(Main::saying(1), Main::saying(25));
    EXPECT_NE(Main::saying(12), Main::saying(22));
    EXPECT_EQ(Main::saying(22), "You need to eat right\rYou don't have to radiate eternal happiness.");
    // Numbers outside 1 to 31 give an empty saying.
    EXPECT_EQ(Main::saying(0), "");
    EXPECT_EQ(Main::saying(32), "");
}

TEST_F(MainWindowTest, CloseOthersClosesInOrderAndReportsARefusal)
{
    CloseLog log;
    // Makes the five data windows held by the app through openData, plus a weight window held by
    // Main, each watched under a short name.
    auto openAll = [&] {
        log.watch(openData<foodList>(app->foodListW), "foodList");
        log.watch(openData<foodLog>(app->foodLogW), "foodLog");
        log.watch(openData<foodLogSml>(app->foodLogSmlW), "foodLogSml");
        log.watch(openData<manageCats>(app->manageCatsW), "manageCats");
        log.watch(openData<manageFoodListW>(app->listFileW), "listFile");
        main->WeightMainW = Window::Make<Wt_BMI_Main>();
        log.watch(main->WeightMainW, "weight");
    };

    openAll();
    // Every window but the one named closes, in the order logged; false means no window refused.
    EXPECT_FALSE(main->closeOthers("app.manageCatsW"));
    EXPECT_EQ(log.order, (std::vector<std::string>{"foodList", "foodLog", "foodLogSml", "listFile", "weight"}));
    EXPECT_TRUE(windowOpenFlags::gManageCatsWOpen);
    EXPECT_TRUE(rec->messages.empty());

    // Both food logs refuse with unsaved changes; the others still close.
    app->manageCatsW->Close();
    log.order.clear();
    openAll();
    log.order.clear();
    // Unsaved changes make both food logs refuse: each reports kRefusal once and stays open,
    // closeOthers returns true, and the rest close in the same order.
    Globals::gCurrentData->dataHasChanged = true;
    EXPECT_TRUE(main->closeOthers("app.calW"));
    EXPECT_EQ(log.order, (std::vector<std::string>{"foodList", "manageCats", "listFile", "weight"}));
    EXPECT_EQ(rec->messages, (std::vector<std::string>{kRefusal, kRefusal}));
    EXPECT_TRUE(windowOpenFlags::gFoodLogWOpen);
    EXPECT_TRUE(windowOpenFlags::gFoodLogSmlWOpen);
    // The weight window still closed despite the refusals.
    EXPECT_FALSE(windowOpenFlags::gWtBMI_MainOpen);

    // A view switch in progress never refuses.
    rec->messages.clear();
    // A log switching views does not refuse even while dataHasChanged is still true, so
    // closeOthers returns false with no message.
    windowAs<foodLog>(app->foodLogW)->goingToSmallW = true;
    windowAs<foodLogSml>(app->foodLogSmlW)->goingToLargeW = true;
    EXPECT_FALSE(main->closeOthers("app.chooseUserW"));
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(MainWindowTest, ClosingTheCategoryManagerClosesItsWindows)
{
    // The category manager with its edit and rearrange windows, each initialised with the manager.
    openData<manageCats>(app->manageCatsW);
    app->editCategories = Window::Make<editCategoriesW>();
    windowAs<editCategoriesW>(app->editCategories)->init(windowAs<manageCats>(app->manageCatsW));
    app->rearrangeCats = Window::Make<rearrangeCatW>();
    windowAs<rearrangeCatW>(app->rearrangeCats)->init(windowAs<manageCats>(app->manageCatsW));
    // Closing others for the food log closes the manager together with both of its windows, so all
    // three flags end false.
    EXPECT_FALSE(main->closeOthers("app.foodLogW"));
    EXPECT_FALSE(windowOpenFlags::gManageCatsWOpen || windowOpenFlags::gEditCategoriesOpen ||
                 windowOpenFlags::gRearrangeCatsOpen);
}

// Each data-window button, pressed while another data window is open.
struct ButtonCase {
    // The button's object name, a check of its window's open flag, and a way to fetch the window
    // it made from App or, for weight, from Main.
    const char* button;
    bool (*isOpen)();
    Window* (*made)(class App&, Main&);
};

// The six buttons that open data windows; the users entry reads its flag from App rather than from
// windowOpenFlags.
const ButtonCase kButtons[] = {
    {"DailyLog_button", [] { return windowOpenFlags::gFoodLogWOpen; },
     [](class App& a, Main&) -> Window* { return a.foodLogW; }},
    {"add_edit_foodList_button", [] { return windowOpenFlags::gFoodListWOpen; },
     [](class App& a, Main&) -> Window* { return a.foodListW; }},
    {"foodLists_files_button", [] { return windowOpenFlags::gListFileWOpen; },
     [](class App& a, Main&) -> Window* { return a.listFileW; }},
    {"edit_cats_button", [] { return windowOpenFlags::gManageCatsWOpen; },
     [](class App& a, Main&) -> Window* { return a.manageCatsW; }},
    {"Wt_BMI_button", [] { return windowOpenFlags::gWtBMI_MainOpen; },
     [](class App&, Main& m) -> Window* { return m.WeightMainW; }},
    {"add_edit_users_button", [] { return App().chooseUserWOpen; },
     [](class App& a, Main&) -> Window* { return a.chooseUserW; }},
};

TEST_F(MainWindowTest, ButtonsOpenTheirWindowAndCloseTheOthers)
{
    for (const ButtonCase& c : kButtons) {
        // Another data window is open: the weight window, or the food list browser
        // for the weight button.
        const bool weight = std::string(c.button) == "Wt_BMI_button";
        // The weight button gets the food list browser as the other open window; every other
        // button gets a weight window held in main->WeightMainW.
        Window* other = weight ? static_cast<Window*>(openData<foodList>(app->foodListW)) : Window::Make<Wt_BMI_Main>();
        if (!weight)
            main->WeightMainW = static_cast<Wt_BMI_Main*>(other);
        // Presses are judged with the main window in front.
        mainInFront();
        button(c.button)->click();
        EXPECT_TRUE(c.isOpen()) << c.button;
        // Opening this button's window closed the other data window.
        EXPECT_FALSE(other->IsOpen()) << c.button;
        Window* made = c.made(*app, *main);
        ASSERT_NE(made, nullptr) << c.button;
        EXPECT_TRUE(made->IsOpen() && made->isVisible()) << c.button;

        // Pressed again: the same window comes to the front, nothing new is made.
        mainInFront();
        button(c.button)->click();
        // A second press returns the same window and brings it to the front.
        EXPECT_EQ(c.made(*app, *main), made) << c.button;
        EXPECT_EQ(Window::Front(), made) << c.button;
        made->Close();
        // Closing the window clears its open flag.
        EXPECT_FALSE(c.isOpen()) << c.button;
    }
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(MainWindowTest, AClosedWindowIsFreedWhenItsButtonMakesANewOne)
{
    // Delivers pending deferred deletes now, so a window released with deleteLater is freed at
    // once and a QPointer to it becomes null.
    const auto freeDeferred = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    for (const ButtonCase& c : kButtons) {
        SCOPED_TRACE(c.button);
        mainInFront();
        button(c.button)->click();
        const QPointer<Window> first = c.made(*app, *main);
        ASSERT_TRUE(first);
        // Pressed while it is open: it stays.
        mainInFront();
        button(c.button)->click();
        freeDeferred();
        // A press while the window is open frees nothing.
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->IsOpen());

        first->Close();
        freeDeferred();
        // A closed window stays allocated until its button makes a replacement.
        ASSERT_TRUE(first) << "closing alone frees nothing";
        mainInFront();
        button(c.button)->click();
        const QPointer<Window> second = c.made(*app, *main);
        ASSERT_TRUE(second);
        EXPECT_NE(second, first);
        freeDeferred();
        // Once a new window is made and deferred deletes run, the first one is gone.
        EXPECT_FALSE(first);
        ASSERT_TRUE(second);
        EXPECT_TRUE(second->IsOpen());
        second->Close();
    }

    // The calendar of Change Date, made anew each time.
    script.Answer([](Window& w) { w.Close(); }).Answer([](Window& w) { w.Close(); });
    button("PBDate")->click();
    const QPointer<Window> firstCalendar = app->calW.data();
    ASSERT_TRUE(firstCalendar);
    // The second press makes a new calendar, and the first is freed once deferred deletes run.
    button("PBDate")->click();
    freeDeferred();
    EXPECT_FALSE(firstCalendar);
    EXPECT_TRUE(app->calW);
    EXPECT_EQ(script.Pending(), 0u);
}

TEST_F(MainWindowTest, UnsavedChangesRefuseAndBringTheLogToTheFront)
{
    // Every button, first with the full log open and then with the compact log.
    for (const bool compact : {false, true}) {
        for (const ButtonCase& c : kButtons) {
            Window* log = compact ? static_cast<Window*>(openData<foodLogSml>(app->foodLogSmlW))
                                  : static_cast<Window*>(openData<foodLog>(app->foodLogW));
            Globals::gCurrentData->dataHasChanged = true;
            rec->messages.clear();
            // The window the button would reuse, kept to show that a refused press makes nothing
            // new.
            Window* before = c.made(*app, *main);
            mainInFront();
            button(c.button)->click();

            const std::string b = c.button;
            std::vector<std::string> expected;
            // The users button refuses in its own words, the log's own button reports nothing, and
            // every other button reports the log's refusal to close.
            if (b == "add_edit_users_button")
                expected = {kUsersRefusal};
            else if (b != "DailyLog_button")
                expected = {kRefusal};   // the log's own refusal to close
            EXPECT_EQ(rec->messages, expected) << b << compact;
            EXPECT_TRUE(log->IsOpen()) << b;
            // In every case the open log comes to the front.
            EXPECT_EQ(Window::Front(), log) << b << compact;
            if (b != "DailyLog_button") {
                EXPECT_EQ(c.made(*app, *main), before) << b << ": nothing new is made";
            }
            // With the compact log open, the Daily Log button does not open the full log.
            EXPECT_FALSE(compact && windowOpenFlags::gFoodLogWOpen) << "the compact log is not replaced";

            // Changes cleared so this log's own close goes through.
            Globals::gCurrentData->dataHasChanged = false;
            log->Close();
        }
    }
}

TEST_F(MainWindowTest, QuitGoesThroughOneGuard)
{
    // The Quit button, the menu's Quit and the window manager's close.
    const std::function<void()> ways[] = {
        [&] { button("quit_button")->click(); },
        [&] { app->quitRequested(); },
        [&] { main->Close(); },
    };
    // The compact log stays open through all three refused attempts.
    openData<foodLogSml>(app->foodLogSmlW);
    for (const auto& quit : ways) {
        // Each way is refused once with kQuitRefusal; nothing quits, the main window stays open
        // and the log comes to the front.
        Globals::gCurrentData->dataHasChanged = true;
        rec->messages.clear();
        mainInFront();
        quit();
        EXPECT_EQ(rec->messages, std::vector<std::string>{kQuitRefusal});
        EXPECT_TRUE(quits.empty());
        EXPECT_TRUE(main->IsOpen());
        EXPECT_EQ(Window::Front(), app->foodLogSmlW.data());
    }
    // Without changes each way quits exactly once with status 0; quits is cleared before each.
    for (const auto& quit : ways) {
        Globals::gCurrentData->dataHasChanged = false;
        rec->messages.clear();
        quits.clear();
        quit();
        EXPECT_TRUE(rec->messages.empty());
        EXPECT_EQ(quits, std::vector<int>{0});
    }
}

TEST_F(MainWindowTest, LabelsShowTheirWholeText)
{
    // Every label in the main window's content must show its whole text.
    TestSupport::expectLabelsShowWholeText(main->Content(), "Main");
}

}
