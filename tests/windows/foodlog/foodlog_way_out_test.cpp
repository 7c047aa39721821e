// Unsaved changes that neither Save nor Cancel Changes can take: their year
// folder cannot be entered, or the data folder's drive is away. Every guard
// that refuses for unsaved changes then says why, naming the folder, and lets
// the person wait (the default: nothing changes) or go on without the
// changes, which names the day whose changes are lost and leaves nothing
// half-done: the months not read, the flag clear, nothing written. Where
// Save or Cancel Changes can still work, the guards refuse as before.
#include <memory>
#include <sys/stat.h>
#include <QDialog>
#include "drive_away.h"
#include "file_bytes.h"
#include "foodlog_fixture.h"
#include "keyboard.h"
#include "message_checks.h"
#include "root_bound.h"
#include "platform/core/folderlock.h"
#include "platform/core/text.h"
#include "windows/calendar/calendarwindow.h"
#include "windows/foodlog/editservingw.h"
#include "windows/users/chooseuser.h"
#include "ui_calendarwindow.h"
#include "ui_editservingw.h"
#include "ui_foodlog.h"
#include "ui_foodlogsml.h"
#include "ui_main.h"

namespace {
using Names = std::vector<std::string>;

enum class Obstacle { ClosedYearFolder, DriveMoved };

// A guard: what the person does, and whether the action went on.
struct Guard {
    const char* name;
    const char* verb;      // in "Or <verb> without them"
    const char* goOn;      // the button that goes on
    std::function<void()> act;
    std::function<bool()> wentOn;
};

class FoodLogWayOutTest : public FoodLogTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FoodLogTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(resetDay());
        ASSERT_TRUE(away.start(TestSupport::DriveAway::Way::Moved));
        lock = std::make_unique<FolderLock>(FolderItem(data()));
        ASSERT_EQ(lock->outcome(), FolderLock::Outcome::Taken);
        app->setQuitHandler([this](int status) { quits.push_back(status); });
    }
    void TearDown() override
    {
        unblock();
        lock.reset();
        app->setQuitHandler(nullptr);
        FoodLogTest::TearDown();
    }

    QString data() const { return tmp.root() + "/kavora Data"; }
    // The day back to Oats alone, saved.
    void resetDay()
    {
        store().clearFoodLogDay(15, 3);
        log("morning", food("Oats", 100));
        ASSERT_TRUE(store().saveFoodLogMonth(3));
    }
    Names said() { return TestSupport::saidInAction(rec->messages); }

    // The daily food log window with Popcorn logged and not saved.
    foodLog* openWithChanges()
    {
        foodLog* w = open();
        clickRow(w->ui->favListSelOne, 0);
        script.Answer([](Window& d) { dynamic_cast<editServingW&>(d).ui->Save->click(); });
        w->ui->addFromFavsPB->click();
        EXPECT_TRUE(store().dataHasChanged);
        EXPECT_EQ(names(w->ui->sel1Morning), (Names{"Oats", "Popcorn"}));
        said();
        return w;
    }

    void block(Obstacle o)
    {
        obstacle = o;
        if (o == Obstacle::DriveMoved) {
            away.goAway();
            return;
        }
        ASSERT_EQ(::chmod(QFile::encodeName(tmp.yearPath()).constData(), 0), 0);
        bound = std::make_unique<RootBoundByPermissions>();
        ASSERT_TRUE(bound->binds()) << bound->why();
    }
    void unblock()
    {
        if (!obstacle)
            return;
        if (*obstacle == Obstacle::DriveMoved) {
            away.comeBack();
        } else {
            bound.reset();
            ::chmod(QFile::encodeName(tmp.yearPath()).constData(), 0755);
        }
        obstacle.reset();
    }
    // Why the changes wait, as the guard says it.
    std::string why(Obstacle o) const
    {
        if (o == Obstacle::DriveMoved)
            return away.gone();
        // The person's own folder: the command that lets them in again.
        return "The folder \"" + tmp.yearPath().toStdString() +
               "\" cannot be entered (Permission denied).\rIt is your own, and its rights keep you out; this gives "
               "them back:" +
               CommandLine("chmod u+rwx " + ShellWord(tmp.yearPath().toStdString()));
    }
    static std::string choice(const std::string& why, const std::string& verb)
    {
        return "Changes have been made\rThey can be neither saved nor cancelled now:\r" + why +
               "\rSave and Cancel Changes work again once that folder can be used. Or " + verb +
               " without them: what was changed in the food log of Monday, March 15, 2010 is then lost.";
    }

    // The guards that refuse for unsaved changes, from an open daily food log window.
    std::vector<Guard> guards(foodLog*& w)
    {
        auto logClosed = [this] { return !windowOpenFlags::gFoodLogWOpen && !windowOpenFlags::gFoodLogSmlWOpen; };
        return {
            {"Close", "close", "Close Without Changes", [&w] { w->ui->ClosePB->click(); }, logClosed},
            {"the window manager's close", "close", "Close Without Changes", [&w] { w->close(); }, logClosed},
            {"the compact window's Close", "close", "Close Without Changes",
             [this] { windowAs<foodLogSml>(app->foodLogSmlW)->ui->CloseBP->click(); }, logClosed},
            {"Quit", "quit", "Quit Without Changes", [this] { main->ui->quit_button->click(); },
             [this] { return quits == std::vector<int>{0}; }},
            {"Select, Add or Edit User(s)", "change users", "Change Users Without Changes",
             [this] { main->ui->add_edit_users_button->click(); },
             [this, logClosed] { return app->chooseUserW && app->chooseUserW->IsOpen() && logClosed(); }},
        };
    }

    TestSupport::DriveAway away{tmp.root(), data()};
    std::unique_ptr<FolderLock> lock;
    std::unique_ptr<RootBoundByPermissions> bound;
    std::optional<Obstacle> obstacle;
    std::vector<int> quits;
};

QPushButton* button(QDialog& box, const char* name) { return box.findChild<QPushButton*>(name); }

// Every guard says why and offers the way on; waiting (Escape, Return, or
// Return with the focus on the other button) changes nothing and leaves the
// log in front with its changes.
TEST_F(FoodLogWayOutTest, EveryGuardSaysWhyAndWaitingChangesNothing)
{
    const std::string file = TestSupport::fileBytes(monthFile(3));
    foodLog* w = nullptr;
    for (const Guard& g : guards(w)) {
        SCOPED_TRACE(g.name);
        w = openWithChanges();
        if (std::string(g.name) == "the compact window's Close")
            w->ui->openSmallW->click();
        block(Obstacle::ClosedYearFolder);
        const std::pair<const char*, std::vector<Qt::Key>> waits[] = {
            {"Escape", {Qt::Key_Escape}}, {"Return", {Qt::Key_Return}}, {"Tab, Return", {Qt::Key_Tab, Qt::Key_Return}}};
        for (const auto& [how, keys] : waits) {
            SCOPED_TRACE(how);
            script.AnswerQuestion([&, keys = keys](QDialog& box) {
                EXPECT_EQ(button(box, "stay")->text(), "Wait");
                EXPECT_EQ(button(box, "goOn")->text(), g.goOn);
                TestSupport::typeKeys(&box, keys);
            });
            g.act();
            ASSERT_FALSE(script.Shown().empty());
            EXPECT_EQ(script.Shown().back().texts, Names{choice(why(Obstacle::ClosedYearFolder), g.verb)});
            EXPECT_TRUE(said().empty());
            EXPECT_FALSE(g.wentOn());
            EXPECT_TRUE(store().dataHasChanged);
            EXPECT_EQ(Window::Front(), windowOpenFlags::gFoodLogWOpen ? app->foodLogW.data() : app->foodLogSmlW.data());
        }
        unblock();
        EXPECT_EQ(TestSupport::fileBytes(monthFile(3)), file);
        // Saved once the folder can be entered again: nothing was dropped.
        if (windowOpenFlags::gFoodLogSmlWOpen)
            windowAs<foodLogSml>(app->foodLogSmlW)->ui->savePB->click();
        else
            w->ui->SavePB->click();
        EXPECT_TRUE(said().empty());
        EXPECT_FALSE(store().dataHasChanged);
        EXPECT_EQ(meal(15, "morning"), (Names{"Oats", "Popcorn"}));
        ASSERT_NO_FATAL_FAILURE(resetDay());
        (windowOpenFlags::gFoodLogWOpen ? app->foodLogW : app->foodLogSmlW)->Close();
    }
}

// Going on without the changes: the action goes on, the changes are gone from
// memory and from no file (nothing written), the month is known as not read,
// and the action said nothing more. The log opened again once the folder can
// be used shows the day as its file holds it.
TEST_F(FoodLogWayOutTest, GoingOnDropsTheChangesAndWritesNothing)
{
    const std::string file = TestSupport::fileBytes(monthFile(3));
    const QStringList yearFolder = QDir(tmp.yearPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const Obstacle o : {Obstacle::ClosedYearFolder, Obstacle::DriveMoved}) {
        foodLog* w = nullptr;
        for (const Guard& g : guards(w)) {
            SCOPED_TRACE(std::string(g.name) + (o == Obstacle::DriveMoved ? ", drive moved" : ", folder closed"));
            quits.clear();
            w = openWithChanges();
            if (std::string(g.name) == "the compact window's Close")
                w->ui->openSmallW->click();
            block(o);
            script.AnswerQuestion([](QDialog& box) { button(box, "goOn")->click(); });
            g.act();
            ASSERT_FALSE(script.Shown().empty());
            EXPECT_EQ(script.Shown().back().texts, Names{choice(why(o), g.verb)});
            EXPECT_TRUE(g.wentOn());
            // The question said why: the year switch that forgets the months
            // does not say it again in the same action.
            EXPECT_EQ(said(), Names{});
            EXPECT_FALSE(store().dataHasChanged);
            EXPECT_EQ(store().foodMonthRead(3), FileRead::NotRead);

            unblock();
            EXPECT_EQ(TestSupport::fileBytes(monthFile(3)), file);
            EXPECT_EQ(QDir(tmp.yearPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), yearFolder);
            // Quitting would have ended here; the user manager is left.
            if (app->chooseUserW && app->chooseUserW->IsOpen())
                app->chooseUserW->Close();
            if (windowOpenFlags::gFoodLogWOpen)
                app->foodLogW->Close();
            w = open();
            EXPECT_FALSE(w->notReadNote->isVisible());
            EXPECT_EQ(names(w->ui->sel1Morning), Names{"Oats"});
            EXPECT_TRUE(said().empty());
            w->Close();
        }
    }
}

// A button of the main window that opens another window closes the food log
// on the way: its question names that close ("Close Food Log Without
// Changes"), not a close of the window the person pressed in. Waiting keeps
// the log and its changes and opens nothing; going on closes the log, drops
// its changes and opens the window.
TEST_F(FoodLogWayOutTest, AWindowOpenedFromTheMainWindowAsksAboutClosingTheFoodLog)
{
    using namespace windowOpenFlags;
    const struct {
        const char* name;
        QPushButton* Ui::Main::*button;
        std::function<bool()> opened;
    } ways[] = {
        {"Add / Edit Food List Items", &Ui::Main::add_edit_foodList_button, [] { return gFoodListWOpen; }},
        {"Manage Food List Files", &Ui::Main::foodLists_files_button, [] { return gListFileWOpen; }},
        {"Manage Categories", &Ui::Main::edit_cats_button, [] { return gManageCatsWOpen; }},
        {"Weight Chart", &Ui::Main::Wt_BMI_button, [] { return gWtBMI_MainOpen; }},
        {"Change Date", &Ui::Main::PBDate,
         [this] { return !script.Shown().empty() && script.Shown().back().what == "CalendarWindow"; }},
    };
    for (const auto& w : ways) {
        for (const bool goOn : {false, true}) {
            SCOPED_TRACE(std::string(w.name) + (goOn ? ", going on" : ", waiting"));
            foodLog* log = openWithChanges();
            block(Obstacle::ClosedYearFolder);
            script.AnswerQuestion([goOn](QDialog& box) {
                EXPECT_EQ(button(box, "stay")->text(), "Wait");
                EXPECT_EQ(button(box, "goOn")->text(), "Close Food Log Without Changes");
                button(box, goOn ? "goOn" : "stay")->click();
            });
            const bool calendar = w.button == &Ui::Main::PBDate;
            if (goOn && calendar)
                script.Answer([](Window& c) { static_cast<CalendarWindow&>(c).ui->CancelButton->click(); });
            (main->ui.get()->*w.button)->click();
            const auto& shown = script.Shown();
            ASSERT_GE(shown.size(), goOn && calendar ? 2u : 1u);
            EXPECT_EQ(shown[shown.size() - (goOn && calendar ? 2 : 1)].texts,
                      Names{choice(why(Obstacle::ClosedYearFolder), "close the food log")});
            EXPECT_EQ(log->IsOpen(), !goOn);
            EXPECT_EQ(store().dataHasChanged, !goOn);
            EXPECT_EQ(w.opened(), goOn);
            unblock();
            said();
            ASSERT_NO_FATAL_FAILURE(resetDay());
            main->closeOthers({});
        }
    }
}

// A new date is no way on: it says why and points to Close, changing nothing.
TEST_F(FoodLogWayOutTest, NewDateSaysWhyAndPointsToClose)
{
    for (const bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "compact" : "daily");
        foodLog* w = openWithChanges();
        QPushButton* newDate = w->ui->newDatePB;
        if (compact) {
            w->ui->openSmallW->click();
            newDate = windowAs<foodLogSml>(app->foodLogSmlW)->ui->newDatePB;
        }
        block(Obstacle::ClosedYearFolder);
        newDate->click();   // no calendar: none is answered
        EXPECT_EQ(said(), Names{"Changes have been made\rThey can be neither saved nor cancelled now:\r" +
                                why(Obstacle::ClosedYearFolder) +
                                "\rSave and Cancel Changes work again once that folder can be used. Until then, "
                                "Close offers to close this window without them."});
        EXPECT_TRUE(store().dataHasChanged);
        EXPECT_EQ(Globals::gCurrentDate.ShortDate(), "3/15/2010");
        unblock();
        newDate->click();
        EXPECT_EQ(said(), Names{"Changes have been made\rPlease Save or Cancel before Continuing."});
        ASSERT_NO_FATAL_FAILURE(resetDay());
        (compact ? app->foodLogSmlW : app->foodLogW)->Close();
    }
}

// Where Save or Cancel Changes can still work, the guards refuse as before:
// a year folder that cannot be written but read (Cancel Changes reads the
// month back), and a month file gone from a folder that takes saves.
TEST_F(FoodLogWayOutTest, WhereSaveOrCancelStillWorksTheGuardsRefuseAsBefore)
{
    const struct {
        const char* name;
        std::function<void()> change, undo;
    } states[] = {
        {"year folder read-only",
         [this] { ASSERT_EQ(::chmod(QFile::encodeName(tmp.yearPath()).constData(), 0555), 0); },
         [this] { ::chmod(QFile::encodeName(tmp.yearPath()).constData(), 0755); }},
        {"month file gone", [this] { ASSERT_TRUE(QFile::remove(monthFile(3))); }, [] {}},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.name);
        foodLog* w = openWithChanges();
        RootBoundByPermissions bound;
        ASSERT_TRUE(bound.binds()) << bound.why();
        s.change();
        w->ui->ClosePB->click();
        EXPECT_EQ(said(), Names{"Changes have been made\rPlease Save or Cancel before closing."});
        main->ui->quit_button->click();
        EXPECT_EQ(said(), Names{"Changes have been made\rPlease save or cancel changes before quitting."});
        main->ui->add_edit_users_button->click();
        EXPECT_EQ(said(), Names{"Changes have been made\rPlease save or cancel changes before changing users."});
        EXPECT_TRUE(w->IsOpen());
        EXPECT_TRUE(quits.empty());
        s.undo();
        ASSERT_NO_FATAL_FAILURE(resetDay());
        w->Close();
    }
}

}
