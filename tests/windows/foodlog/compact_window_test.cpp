// The compact food log window: the switch there and back with unsaved changes,
// its Save, Cancel Changes and New Date, printing from it, the print items
// following the front window, and the frames of both food log windows.
#include "foodlog_fixture.h"
#include "label_checks.h"
#include "message_checks.h"
#include "popup_checks.h"

#include <QAction>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>
#include "app/menu.h"
#include "windows/calendar/calendarwindow.h"
#include "windows/foodlog/editservingw.h"
#include "ui_calendarwindow.h"
#include "ui_editservingw.h"
#include "ui_foodlog.h"
#include "ui_foodlogsml.h"
#include "ui_main.h"
#include "window_refs.h"

namespace {
using Names = std::vector<std::string>;
const std::string kCloseRefusal = "Changes have been made\rPlease Save or Cancel before closing.";
const std::string kDateRefusal = "Changes have been made\rPlease Save or Cancel before Continuing.";

bool enabled(const char* item) { return Menu().Child(item)->isEnabled(); }

void bringToFront(QWidget* w)
{
    // Activations still queued from windows shown earlier come first.
    QApplication::processEvents();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

// A store whose month files can no longer be written.
struct UnwritableStore : userData {
    bool saveFoodLogMonth(int32_t) override { return false; }
};
}

class CompactTest : public FoodLogTest {
protected:
    foodLogSml* fewerDetails(foodLog* w)
    {
        w->ui->openSmallW->click();
        QApplication::processEvents();
        return windowAs<foodLogSml>(app->foodLogSmlW);
    }
    QString pdf() const { return tmp.root() + "/day.pdf"; }
};

TEST_F(CompactTest, FewerAndMoreDetailsKeepTheUnsavedChanges)
{
    log("morning", food("Oats", 150.25));
    log("snack", food("Nuts", 200.25));
    foodLog* large = open();
    clickRow(large->ui->sel1Morning, 0);
    large->ui->removePB->click();
    ASSERT_TRUE(store().dataHasChanged);
    large->SetLeft(400);

    foodLogSml* small = fewerDetails(large);
    ASSERT_TRUE(small);
    EXPECT_FALSE(large->IsOpen());
    EXPECT_FALSE(windowOpenFlags::gFoodLogWOpen);
    EXPECT_TRUE(windowOpenFlags::gFoodLogSmlWOpen);
    EXPECT_EQ(small->windowTitle().toStdString(), "Daily Foods");
    EXPECT_EQ(small->Width(), 665);
    EXPECT_EQ(small->Content()->height(), 617);
    EXPECT_EQ(small->Left(), 20);   // beside the main window, wherever the other one was
    ASSERT_TRUE(small->menuWidget());
    EXPECT_EQ(small->menuWidget()->actions().at(0)->text(), "File");
    EXPECT_EQ(small->callingW.data(), main);
    EXPECT_FALSE(small->goingToLargeW);
    EXPECT_EQ(text(small->ui->dateST), "Monday, March 15, 2010");
    EXPECT_EQ(text(small->ui->totCalST), "200.2");
    EXPECT_EQ(small->ui->openLargerW->text(), "more details");

    // It may not close with the changes unsaved; Daily Log brings it forward.
    small->close();
    EXPECT_EQ(rec->messages, Names{kCloseRefusal});
    EXPECT_TRUE(small->IsOpen());
    main->findChild<QPushButton*>("DailyLog_button")->click();
    EXPECT_EQ(app->foodLogSmlW.data(), small);
    EXPECT_EQ(app->foodLogW.data(), large);
    EXPECT_FALSE(windowOpenFlags::gFoodLogWOpen);

    // "more details" is the way back: a new daily food log window, same day, same changes.
    small->ui->openLargerW->click();
    EXPECT_FALSE(small->IsOpen());
    EXPECT_FALSE(windowOpenFlags::gFoodLogSmlWOpen);
    EXPECT_TRUE(windowOpenFlags::gFoodLogWOpen);
    foodLog* again = windowAs<foodLog>(app->foodLogW);
    ASSERT_TRUE(again);
    EXPECT_NE(again, large);
    EXPECT_TRUE(again->IsOpen());
    EXPECT_EQ(again->callingW.data(), main);
    EXPECT_EQ(again->Left(), 20);
    EXPECT_EQ(names(again->ui->sel1Morning), Names{});
    EXPECT_EQ(names(again->ui->sel1Snack), Names{"Nuts"});
    EXPECT_EQ(text(again->ui->totCalST), "200.2");
    EXPECT_TRUE(store().dataHasChanged);
    EXPECT_EQ(rec->messages.size(), 1u);

    // And round again, as often as the user likes.
    foodLogSml* second = fewerDetails(again);
    EXPECT_NE(second, small);
    EXPECT_EQ(text(second->ui->totCalST), "200.2");
    EXPECT_TRUE(store().dataHasChanged);
    EXPECT_EQ(rec->messages.size(), 1u);
}

TEST_F(CompactTest, SaveAndCancelChanges)
{
    log("morning", food("Oats", 100));
    log("midday", food("April", 50), 2, 4);
    ASSERT_TRUE(store().saveFoodLogMonth(4));
    foodLogSml* small = fewerDetails(open());

    // Save writes the month and reads every month back from its file.
    log("snack", food("Tea", 5));
    store().clearFoodLogDay(2, 4);
    store().dataHasChanged = true;
    small->ui->savePB->click();
    EXPECT_TRUE(exists(3));
    EXPECT_FALSE(store().dataHasChanged);
    EXPECT_EQ(meal(2, "midday", 4), Names{"April"});
    EXPECT_EQ(text(small->ui->totCalST), "105");

    // Cancel Changes brings the saved month back.
    store().clearFoodLogDay(15, 3);
    small->ui->cancelPB->click();
    EXPECT_FALSE(store().dataHasChanged);
    EXPECT_EQ(meal(15, "morning"), Names{"Oats"});
    EXPECT_EQ(meal(15, "snack"), Names{"Tea"});
    EXPECT_EQ(text(small->ui->totCalST), "105");

    // Now it closes.
    small->close();
    EXPECT_FALSE(small->IsOpen());
    EXPECT_FALSE(windowOpenFlags::gFoodLogSmlWOpen);
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(CompactTest, CancelChangesInAMonthNeverSavedEmptiesTheDayAndSavesIt)
{
    log("morning", food("Oats", 100));
    store().dataHasChanged = true;
    foodLogSml* small = fewerDetails(open());
    EXPECT_EQ(text(small->ui->totCalST), "100");

    small->ui->cancelPB->click();
    EXPECT_EQ(meal(15, "morning"), Names{});
    EXPECT_FALSE(store().dataHasChanged);
    EXPECT_EQ(QFileInfo(monthFile(3)).size(), 256);   // 32 empty days
    EXPECT_EQ(text(small->ui->totCalST), "0");
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(CompactTest, AFailedSaveKeepsTheUnsavedChanges)
{
    log("morning", food("Oats", 100));
    ASSERT_TRUE(store().saveFoodLogMonth(3));
    auto unwritable = std::make_shared<UnwritableStore>();
    static_cast<userData&>(*unwritable) = store();
    Globals::gCurrentData = unwritable;
    foodLogSml* small = fewerDetails(open());

    log("snack", food("Tea", 5));
    store().dataHasChanged = true;
    small->ui->savePB->click();
    // Reading the old file back would drop the tea and clear the flag.
    EXPECT_TRUE(store().dataHasChanged);
    EXPECT_EQ(meal(15, "snack"), Names{"Tea"});
    EXPECT_EQ(text(small->ui->totCalST), "105");
    small->close();
    EXPECT_TRUE(small->IsOpen());
}

TEST_F(CompactTest, NewDate)
{
    log("morning", food("Oats", 100));
    log("morning", food("April", 120), 2, 4);
    ASSERT_TRUE(store().saveFoodLogMonth(4));
    foodLogSml* small = fewerDetails(open());

    // Refused while changes are unsaved: no calendar is queued, none may show.
    store().dataHasChanged = true;
    small->ui->newDatePB->click();
    EXPECT_EQ(rec->messages, Names{kDateRefusal});
    EXPECT_EQ(Globals::gCurrentDate.ShortDate(), "3/15/2010");

    small->ui->savePB->click();
    script.Answer([](Window& cal) {
        auto& c = static_cast<CalendarWindow&>(cal);
        c.MonthButton[3]->click();
        c.DayButton[c.model().cellOf(2)]->click();
        c.ui->OKButton->click();
    });
    small->ui->newDatePB->click();
    EXPECT_EQ(Globals::gCurrentDate.ShortDate(), "4/2/2010");
    EXPECT_EQ(text(small->ui->dateST), "Friday, April 2, 2010");
    EXPECT_EQ(text(small->ui->totCalST), "120");
    EXPECT_EQ(LabelText(main->ui->stDate), "Fri, Apr 2, 2010");
    EXPECT_EQ(small->newDate.get(), windowAs<CalendarWindow>(app->calW)->init().get());
    EXPECT_EQ(rec->messages.size(), 1u);
}

TEST_F(CompactTest, CtrlPPrintsThroughAHiddenWindowThatAlwaysCloses)
{
    log("morning", food("Oats", 150));
    store().dataHasChanged = true;
    foodLog* large = open();
    foodLogSml* small = fewerDetails(large);
    bringToFront(small);
    EXPECT_TRUE(enabled("FilePrintDayLog"));
    EXPECT_TRUE(enabled("FilePageSetup"));

    script.PrintTo(pdf());
    script.AnswerPageSetup(true).AnswerPrint(true);
    QTest::keyClick(small, Qt::Key_P, Qt::ControlModifier);
    EXPECT_GT(QFileInfo(pdf()).size(), 0);
    ASSERT_TRUE(app->foodLogW);
    EXPECT_NE(app->foodLogW.data(), large);
    EXPECT_FALSE(app->foodLogW->IsOpen());
    EXPECT_FALSE(app->foodLogW->isVisible());
    EXPECT_FALSE(windowOpenFlags::gFoodLogWOpen);
    EXPECT_TRUE(small->IsOpen());
    EXPECT_TRUE(windowOpenFlags::gFoodLogSmlWOpen);
    EXPECT_TRUE(store().dataHasChanged);
    EXPECT_TRUE(rec->messages.empty());

    // Page setup from the menu, and a second print that asks no page setup.
    script.AnswerPageSetup(true);
    Menu().trigger("FilePageSetup");
    script.AnswerPrint(true);
    Menu().trigger("FilePrintDayLog");
    std::vector<std::string> shown;
    for (const auto& r : script.Shown())
        shown.push_back(r.what);
    EXPECT_EQ(shown, (Names{"PageSetup", "Print", "PageSetup", "Print"}));
    EXPECT_FALSE(windowOpenFlags::gFoodLogWOpen);
}

// The hidden window the compact one prints through would replace an open daily
// food log window: with one open, a message and no printout.
TEST_F(CompactTest, PrintIsRefusedWhileADailyFoodLogWindowIsOpen)
{
    log("morning", food("Oats", 150));
    foodLogSml* small = fewerDetails(open());
    foodLog* large = Window::MakeInto<foodLog>(app->foodLogW);
    large->init(main);
    ASSERT_TRUE(windowOpenFlags::gFoodLogWOpen);
    bringToFront(small);

    // No dialog is queued: a page setup or print dialog would fail the test.
    script.PrintTo(pdf());
    QTest::keyClick(small, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(rec->messages, std::vector<std::string>{"Error in foodLogSml / menuHandler/FilePrintDayLog"});
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_FALSE(QFileInfo::exists(pdf()));
    EXPECT_EQ(app->foodLogW.data(), large);
    EXPECT_TRUE(large->IsOpen());
    EXPECT_TRUE(windowOpenFlags::gFoodLogWOpen);
    EXPECT_TRUE(small->IsOpen());

    // Once it is closed, the compact window prints again.
    large->Close();
    rec->messages.clear();
    script.AnswerPageSetup(true).AnswerPrint(true);
    QTest::keyClick(small, Qt::Key_P, Qt::ControlModifier);
    EXPECT_GT(QFileInfo(pdf()).size(), 0);
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(CompactTest, CtrlPPrintsAndThePrintItemsFollowTheFrontWindow)
{
    log("morning", food("Oats", 150));
    foodLog* w = open();
    bringToFront(w);
    EXPECT_TRUE(enabled("FilePrintDayLog"));
    EXPECT_TRUE(enabled("FilePageSetup"));
    script.PrintTo(pdf());
    script.AnswerPageSetup(true).AnswerPrint(true);
    QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
    EXPECT_GT(QFileInfo(pdf()).size(), 0);
    EXPECT_EQ(script.Shown().size(), 2u);

    // The main window in front: both off, and Ctrl+P there prints nothing
    // (no dialog is queued, so one shown would fail the test).
    main->Show();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), main);
    EXPECT_FALSE(enabled("FilePrintDayLog"));
    EXPECT_FALSE(enabled("FilePageSetup"));
    QTest::keyClick(main, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(script.Shown().size(), 2u);

    // The food log in front again: both on.
    w->Show();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), w);
    EXPECT_TRUE(enabled("FilePrintDayLog"));
    EXPECT_TRUE(enabled("FilePageSetup"));
}

TEST_F(CompactTest, BothFoodLogWindowsHaveAFixedFrameWithOnlyACloseBox)
{
    foodLog* large = open();
    foodLogSml* compact = Window::Make<foodLogSml>();
    for (Window* w : {static_cast<Window*>(large), static_cast<Window*>(compact)}) {
        SCOPED_TRACE(w->metaObject()->className());
        const Qt::WindowFlags f = w->windowFlags();
        EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(w->minimumSize(), w->maximumSize());
    }
}

// Every one-line label shows its whole design text, and no control covers it.
TEST_F(CompactTest, LabelsShowTheirWholeText)
{
    log("morning", food("Oats", 150, 3, 4, 5, 1, 27));
    const std::pair<const char*, Window*> windows[] = {
        {"foodLog", open()}, {"foodLogSml", Window::Make<foodLogSml>()}, {"editServingW", Window::Make<editServingW>()}};
    for (auto [name, w] : windows)
        TestSupport::expectLabelsShowWholeText(w->Content(), name);
    delete windows[2].second;
}

// A category of 60 characters, too wide for the closed pop-up, and one of 255
// bytes, wider than the screen and so cut even in the open list, in the
// category pop-up of both food log windows.
TEST_F(CompactTest, PopUpsShowALongCategoryReadably)
{
    const std::string longest = TestSupport::longestName(255);
    Globals::gCategory[static_cast<size_t>(Globals::gCatOrder[0])] = TestSupport::kLongCategory;
    Globals::gCategory[static_cast<size_t>(Globals::gCatOrder[1])] = longest;
    foodLog* w = open();
    TestSupport::expectReached(TestSupport::expectEveryPopUpReadable(w->Content()),
                               {TestSupport::kLongCategory, longest}, {longest});
    EXPECT_EQ(w->ui->typToShow->Text(), TestSupport::kLongCategory);
    TestSupport::expectReached(TestSupport::expectEveryPopUpReadable(fewerDetails(w)->Content()),
                               {TestSupport::kLongCategory, longest}, {longest});
}

TEST_F(CompactTest, ShowsTheSourceListsAndEditsTheDayLikeTheDailyLog)
{
    log("morning", food("Oats", 150));
    foodLogSml* small = fewerDetails(open());
    auto& u = *small->ui;
    EXPECT_EQ(u.typToShow->ListCount(), 3);
    EXPECT_EQ(u.typToShow->List(0), "Snacks");
    EXPECT_EQ(names(u.baseListSelOne), (Names{"Pretzels", "Crackers", "Almonds", "Zucchini chips"}));
    EXPECT_EQ(keys(u.baseListSelOne), (Names{"1", "2", "3", "4"}));
    EXPECT_EQ(names(u.favListSelOne), Names{"Popcorn"});
    EXPECT_EQ(names(u.sel1Morning), Names{"Oats"});
    EXPECT_EQ(text(u.totCalST), "150");
    EXPECT_TRUE(u.morningRB->isChecked());

    // A favorite logged with 2 servings into the snack.
    small->sel1Snack_GotFocus();   // the snack list takes the focus
    clickRow(u.favListSelOne, 0);
    script.Answer([](Window& w) {
        auto& d = dynamic_cast<editServingW&>(w);
        d.ui->servWholePopUp->SetListIndex(2);
        d.ui->servFractPopUp->SetListIndex(0);
        d.ui->Save->click();
    });
    u.addFromFavsPB->click();
    EXPECT_EQ(meal(15, "snack"), Names{"Popcorn"});
    EXPECT_EQ(Globals::gCurrentData->foodLog[3]->theDay[15]->snack[1]->servings, 2);
    EXPECT_EQ(text(u.totCalST), "350");
    EXPECT_EQ(u.sel1Snack->mySelection, 0);
    EXPECT_TRUE(store().dataHasChanged);

    // Declined: "Do Not Add", Escape and the close box alike.
    store().dataHasChanged = false;
    const std::function<void(Window&)> declines[] = {
        [](Window& w) { dynamic_cast<editServingW&>(w).ui->DonNotAddPB->click(); },
        [](Window& w) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&w, &press);
        },
        [](Window& w) { w.Close(); },
    };
    for (const auto& decline : declines) {
        script.Answer(decline);
        u.addFromFavsPB->click();
        EXPECT_EQ(meal(15, "snack"), Names{"Popcorn"});
        EXPECT_FALSE(store().dataHasChanged);
    }

    // Removed without asking; then the close guard, the user switch and Quit refuse.
    u.sel1Snack->mySelection = 0;
    u.removePB->click();
    EXPECT_EQ(meal(15, "snack"), Names{});
    EXPECT_TRUE(store().dataHasChanged);
    rec->messages.clear();
    EXPECT_FALSE(small->Close());
    const auto before = Globals::gCurrentData;
    Globals::gWhichUser = "Bob";
    EXPECT_FALSE(app->setCurrentUser());
    EXPECT_EQ(Globals::gCurrentData, before);
    EXPECT_FALSE(app->quitRequested());
    EXPECT_TRUE(small->IsOpen());
    EXPECT_EQ(rec->messages.front(), kCloseRefusal);
}
