// The food log windows while the data folder's drive is away: a day whose
// month could not be read is shown as not read, never as an empty day; adding,
// clearing, saving and Cancel Changes are refused with the reason and change
// nothing; once the drive is back the month is read first and what is logged
// then is saved with what the server's month holds.
#include <memory>
#include <QDialog>
#include <sys/stat.h>
#include "file_bytes.h"
#include "folder_rights.h"
#include "root_bound.h"
#include "platform/core/text.h"
#include "foodlog_fixture.h"
#include "folder_gone_messages.h"
#include "drive_away.h"
#include "fuse_mount.h"
#include "platform/core/folderlock.h"
#include "platform/core/dialogs.h"
#include "platform/gui/application.h"
#include "windows/calendar/calendarwindow.h"
#include "windows/foodlog/editservingw.h"
#include "ui_calendarwindow.h"
#include "ui_editservingw.h"
#include "ui_foodlog.h"
#include "ui_foodlogsml.h"
#include "ui_main.h"

namespace {
using Names = std::vector<std::string>;
using TestSupport::FuseMount;

// Where the date moves to March 2011 from.
enum class From { FoodLog, CompactLog, MainWindow };
using Away = TestSupport::DriveAway::Way;

class FoodLogGoneDriveTest : public FoodLogTest {
protected:
    void TearDown() override
    {
        lock.reset();
        FoodLogTest::TearDown();
    }

    QString data() const { return tmp.root() + "/kavora Data"; }
    std::string gone() const { return away.gone(); }
    // The year chosen while the drive is away, the food log's.
    std::string yearRefused() const { return away.yearRefused(Globals::gCurrentDate.Year()); }

    // The data folder locked, and behind the drive where `how` needs one;
    // false where that cannot be mounted here.
    bool start(Away how)
    {
        if (!away.start(how))
            return false;
        lock = std::make_unique<FolderLock>(FolderItem(data()));
        EXPECT_EQ(lock->outcome(), FolderLock::Outcome::Taken);
        return true;
    }

    // The messages of the person's last action, let go.
    Names said() { return TestSupport::saidInAction(rec->messages); }

    // A favorite logged into the morning, the servings dialog saving one.
    void addPopcorn(selOne* favorites, QPushButton* add)
    {
        clickRow(favorites, 0);
        script.Answer([](Window& w) { dynamic_cast<editServingW&>(w).ui->Save->click(); });
        add->click();
    }

    // What the food-log month file holds, read by a store of its own.
    std::vector<Names> fileDay(int day, int month, int year)
    {
        userData other;
        other.init();
        const FolderItem file(tmp.yearPath(year) + "/foodLog" + QString::number(month));
        EXPECT_TRUE(other.readFoodLogMonthFrom(file, month));
        std::vector<Names> meals;
        for (int m = 0; m < foodLogDay::kMeals; ++m) {
            const ConstMeal meal = std::as_const(*other.foodLog[month]->theDay[day]).meal(m);
            Names names;
            for (int i = 1; i <= meal.count; ++i)
                names.push_back(meal.entries[i]->name);
            meals.push_back(names);
        }
        return meals;
    }

    TestSupport::DriveAway away{tmp.root(), data()};
    std::unique_ptr<FolderLock> lock;
};

class NewYearWhileAwayTest : public FoodLogGoneDriveTest, public ::testing::WithParamInterface<std::pair<From, Away>> {};

std::string caseName(const ::testing::TestParamInfo<std::pair<From, Away>>& info)
{
    static const char* const from[] = {"FoodLog", "CompactLog", "MainWindow"};
    return std::string(from[static_cast<int>(info.param.first)]) +
           (info.param.second == Away::Moved ? "Moved" : "Killed");
}

void nextYear(Window& cal)
{
    auto& c = static_cast<CalendarWindow&>(cal);
    c.ui->YearRight->click();
    c.ui->OKButton->click();
}
}

// A year chosen while the drive is away: its March is not read, and the day
// says so instead of showing no food; nothing done to it reaches the file.
// Back, the window opened again reads it, and a food logged then is saved
// beside what the server's month held.
TEST_P(NewYearWhileAwayTest, TheDayIsShownAsNotReadAndNothingReachesItsFile)
{
    const auto [from, how] = GetParam();
    store().changeYear(2011);
    log("evening", food("Next year", 300));
    ASSERT_TRUE(store().saveFoodLogMonth(3));
    store().changeYear(2010);
    log("morning", food("Oats", 100));
    ASSERT_TRUE(store().saveFoodLogMonth(3));
    if (!start(how)) {
        FuseMount::excuseSkipWhereItCannotBe();
        GTEST_SKIP() << away.whyNot();
    }
    const QString nextMarch = tmp.yearPath(2011) + "/foodLog3";
    const std::string before = TestSupport::fileBytes(nextMarch);
    foodLog* w = open();
    said();

    away.goAway();
    script.Answer(nextYear);
    if (from == From::MainWindow) {
        main->ui->PBDate->click();
        EXPECT_EQ(said(), Names{yearRefused()});
        w = open();
    } else if (from == From::CompactLog) {
        w->ui->openSmallW->click();
        windowAs<foodLogSml>(app->foodLogSmlW)->ui->newDatePB->click();
    } else {
        w->ui->newDatePB->click();
    }
    if (from != From::MainWindow) {
        EXPECT_EQ(said(), Names{yearRefused()});
    }
    EXPECT_EQ(Globals::gCurrentDate.ShortDate(), "3/15/2011");

    // What each window shows of the day, and what it refuses.
    const auto check = [&](auto* window, QLabel* total) {
        auto& u = *window->ui;
        EXPECT_TRUE(window->notReadNote->isVisible());
        // The folder moved: the command that puts it back is in the message, not broken in the note.
        EXPECT_NE(text(window->notReadNote).find(WithoutCommands(gone())), std::string::npos)
            << text(window->notReadNote);
        EXPECT_EQ(text(window->notReadNote).find("    mv "), std::string::npos) << text(window->notReadNote);
        for (selOne* list : {u.sel1Morning, u.sel1Midday, u.sel1Evening, u.sel1Snack})
            EXPECT_EQ(list->ListCount(), 0);
        EXPECT_EQ(text(total), "");
        clickRow(u.favListSelOne, 2);
        u.addFromFavsPB->click();   // no servings dialog: none is answered
        EXPECT_EQ(said(), Names{yearRefused()});
        u.clearDayPB->click();
        EXPECT_EQ(said(), Names{yearRefused()});
        u.cancelPB->click();
        EXPECT_EQ(said(), Names{yearRefused()});
        EXPECT_TRUE(window->notReadNote->isVisible());
        EXPECT_FALSE(store().dataHasChanged);
    };
    if (from == From::CompactLog) {
        foodLogSml* small = windowAs<foodLogSml>(app->foodLogSmlW);
        check(small, small->ui->totCalST);
        small->ui->savePB->click();
        EXPECT_EQ(said(), Names{yearRefused()});
        small->ui->CloseBP->click();
        EXPECT_FALSE(small->IsOpen());
    } else {
        check(w, w->ui->totCalST);
        EXPECT_EQ(text(w->ui->totFatST), "");
        w->HandlefilePrintDayLog();   // no print dialog: none is answered
        EXPECT_EQ(said(), Names{"This day's food log could not be read, so it was not printed.\r" + yearRefused()});
        w->ui->SavePB->click();
        EXPECT_EQ(said(), Names{yearRefused()});
        w->ui->ClosePB->click();
        EXPECT_FALSE(w->IsOpen());
    }
    EXPECT_TRUE(said().empty()) << "nothing unsaved";

    away.comeBack();
    EXPECT_EQ(TestSupport::fileBytes(nextMarch), before);
    w = open();
    EXPECT_FALSE(w->notReadNote->isVisible());
    EXPECT_EQ(names(w->ui->sel1Evening), Names{"Next year"});
    EXPECT_EQ(text(w->ui->totCalST), "300");
    addPopcorn(w->ui->favListSelOne, w->ui->addFromFavsPB);
    w->ui->SavePB->click();
    EXPECT_TRUE(said().empty());
    EXPECT_EQ(fileDay(15, 3, 2011), (std::vector<Names>{{"Popcorn"}, {}, {"Next year"}, {}}));
    EXPECT_EQ(fileDay(15, 3, 2010), (std::vector<Names>{{"Oats"}, {}, {}, {}}));
}

INSTANTIATE_TEST_SUITE_P(Windows, NewYearWhileAwayTest,
                         ::testing::Values(std::pair{From::FoodLog, Away::Moved},
                                           std::pair{From::CompactLog, Away::Moved},
                                           std::pair{From::MainWindow, Away::Moved},
                                           std::pair{From::FoodLog, Away::Killed}),
                         caseName);

// A day shown as not read says how it is read again; with the window still
// open once the drive is back, Save and Cancel Changes each read it and show
// it as its file holds it, and Save writes back no less.
TEST_F(FoodLogGoneDriveTest, SaveOrCancelShowsADayNotReadOnceItCanBeRead)
{
    for (const int year : {2011, 2012}) {
        store().changeYear(year);
        log("evening", food("Next year", 300));
        ASSERT_TRUE(store().saveFoodLogMonth(3));
    }
    store().changeYear(2010);
    ASSERT_TRUE(start(Away::Moved));
    foodLog* w = open();
    said();
    for (QPushButton* button : {w->ui->cancelPB, w->ui->SavePB}) {
        SCOPED_TRACE(button->text().toStdString());
        away.goAway();
        script.Answer(nextYear);
        w->ui->newDatePB->click();
        EXPECT_EQ(said(), Names{yearRefused()});
        ASSERT_TRUE(w->notReadNote->isVisible());
        EXPECT_NE(text(w->notReadNote)
                      .find("Save, Cancel Changes or your next change of this day reads it again; its message gives "
                            "the command to run."),
                  std::string::npos)
            << text(w->notReadNote);

        away.comeBack();
        button->click();
        EXPECT_TRUE(said().empty());
        EXPECT_FALSE(w->notReadNote->isVisible());
        EXPECT_EQ(names(w->ui->sel1Evening), Names{"Next year"});
        EXPECT_EQ(text(w->ui->totCalST), "300");
        EXPECT_EQ(fileDay(15, 3, Globals::gCurrentDate.Year()), (std::vector<Names>{{}, {}, {"Next year"}, {}}));
    }
    EXPECT_EQ(Globals::gCurrentDate.ShortDate(), "3/15/2012");
}

// A window opened on a day whose month could not be read reads it again,
// and says why over the note: no number of the window's design stands
// behind the message, nor after it.
TEST_F(FoodLogGoneDriveTest, AWindowOpeningOnADayNotReadShowsNoNumberBehindItsMessage)
{
    ASSERT_TRUE(QDir().mkpath(tmp.yearPath(2011)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(monthFile(3, 2011)).constData(), 0600), 0);
    foodLog* w = open();
    script.Answer(nextYear);
    w->ui->newDatePB->click();
    ASSERT_EQ(said().size(), 1u);
    w->ui->ClosePB->click();
    ASSERT_FALSE(w->IsOpen());

    std::vector<Names> behind;
    Seam::SetMsgBoxHandler([&](const std::string& message) {
        rec->messages.push_back(message);
        const foodLog* opening = windowAs<foodLog>(app->foodLogW);
        behind.push_back({text(opening->ui->totCalST), text(opening->ui->totFatST), text(opening->ui->perFatCalST),
                          text(opening->ui->STMcals)});
        EXPECT_TRUE(opening->notReadNote->isVisible());
    });
    w = open();
    Seam::SetMsgBoxHandler([this](const std::string& message) { rec->messages.push_back(message); });
    ASSERT_EQ(said().size(), 1u) << "the read tried again says why";
    EXPECT_EQ(behind, (std::vector<Names>{{"", "", "", ""}}));
    EXPECT_TRUE(w->notReadNote->isVisible());
    for (QLabel* label : {w->ui->totCalST, w->ui->totFatST, w->ui->perFatCalST, w->ui->STMcals})
        EXPECT_EQ(text(label), "");
}

// A day whose read the person's rights refused: the message gives the
// command that lets them in on a line of its own; the note, too narrow to
// show it whole, names what is at fault and says where the command comes.
TEST_F(FoodLogGoneDriveTest, TheNoteOverADayRefusedByRightsNeverBreaksItsCommand)
{
    store().changeYear(2011);
    log("evening", food("Next year", 300));
    ASSERT_TRUE(store().saveFoodLogMonth(3));
    store().changeYear(2010);
    const QString month = monthFile(3, 2011);
    const ModeWhile closed(month, 0);
    ASSERT_TRUE(closed.changed());
    const RootBoundByPermissions bound;
    ASSERT_TRUE(bound.binds()) << bound.why();
    foodLog* w = open();
    said();
    script.Answer(nextYear);
    w->ui->newDatePB->click();
    const Names shown = said();
    ASSERT_EQ(shown.size(), 1u);
    const std::string command = "chmod u+rw " + ShellWord(month.toStdString());
    EXPECT_NE(shown[0].find("this gives them back:" + CommandLine(command) + "\r"), std::string::npos) << shown[0];
    ASSERT_TRUE(w->notReadNote->isVisible());
    const std::string note = text(w->notReadNote);
    EXPECT_EQ(note.find("chmod"), std::string::npos) << note;
    EXPECT_NE(note.find("Permission denied"), std::string::npos) << note;
    EXPECT_NE(note.find("reads it again; its message gives the command to run."), std::string::npos) << note;
}

// Cancel Changes while the drive is away changes nothing: the day keeps what
// was logged, the close guard still asks (saying why the changes wait), and
// once the drive is back Save writes it all. A file that cannot be looked at is never taken for none.
TEST_F(FoodLogGoneDriveTest, CancelWhileTheDriveIsAwayChangesNothing)
{
    for (const Away how : {Away::Moved, Away::Killed}) {
        SCOPED_TRACE(how == Away::Moved ? "moved" : "killed");
        store().clearFoodLogDay(15, 3);
        log("morning", food("Oats", 100));
        ASSERT_TRUE(store().saveFoodLogMonth(3));
        if (!start(how)) {
            FuseMount::excuseSkipWhereItCannotBe();
            GTEST_SKIP() << away.whyNot();
        }
        foodLog* w = open();
        addPopcorn(w->ui->favListSelOne, w->ui->addFromFavsPB);
        ASSERT_TRUE(store().dataHasChanged);
        said();

        away.goAway();
        w->ui->cancelPB->click();
        EXPECT_EQ(said(), Names{gone()});
        EXPECT_EQ(names(w->ui->sel1Morning), (Names{"Oats", "Popcorn"}));
        EXPECT_TRUE(store().dataHasChanged);
        // Neither Save nor Cancel Changes can work: the close guard says why,
        // and waiting (Escape) keeps the window and its changes.
        script.AnswerQuestion([](QDialog& box) { QTest::keyClick(&box, Qt::Key_Escape); });
        w->ui->ClosePB->click();
        EXPECT_EQ(script.Shown().back().texts.at(0),
                  "Changes have been made\rThey can be neither saved nor cancelled now:\r" + gone() +
                      "\rSave and Cancel Changes work again once that folder can be used. Or close without them: "
                      "what was changed in the food log of Monday, March 15, 2010 is then lost.");
        EXPECT_TRUE(said().empty());
        EXPECT_TRUE(w->IsOpen());
        w->ui->SavePB->click();
        EXPECT_EQ(said(), Names{gone()});
        EXPECT_TRUE(w->IsOpen());

        away.comeBack();
        w->ui->SavePB->click();
        EXPECT_TRUE(said().empty());
        EXPECT_EQ(fileDay(15, 3, 2010), (std::vector<Names>{{"Oats", "Popcorn"}, {}, {}, {}}));
        w->ui->ClosePB->click();
        EXPECT_FALSE(w->IsOpen());

        lock.reset();
        away.end();
    }
}

// The message of a read said as the window opens belongs to that window, not
// to the main window the action began in (which the window system may still
// have active): the window the action opened is in front once it is closed.
TEST_F(FoodLogGoneDriveTest, TheWindowOpenedOwnsTheMessageOfItsRead)
{
    ASSERT_TRUE(QFile::remove(monthFile(3)) || !QFile::exists(monthFile(3)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(monthFile(3)).constData(), 0600), 0);
    store().changeYear(2010);   // every month not read yet
    std::vector<QWidget*> owners;
    Seam::SetMsgBoxHandler([&](const std::string& message) {
        rec->messages.push_back(message);
        owners.push_back(MessageParent());
    });
    main->Show();
    QApplication::processEvents();
    main->ui->DailyLog_button->click();
    Seam::SetMsgBoxHandler([this](const std::string& message) { rec->messages.push_back(message); });
    ASSERT_EQ(said().size(), 1u);
    ASSERT_TRUE(app->foodLogW);
    EXPECT_EQ(owners, std::vector<QWidget*>{app->foodLogW.data()});
}
