/*
 * Compact daily food log window, built on DayLogWindow with its Designer form. It shows the
 * current date and the day's calorie total, saves the shown month, hands over to the large foodLog
 * window and prints through it. init must follow construction: it records the caller, raises
 * gFoodLogSmlWOpen, sets up and fills the day lists, then reads a month not yet read. Event_Close
 * lowers the flag. Event_CancelClose skips the unsaved-changes guard only while goingToLargeW is
 * set.
 */
#include "windows/foodlog/foodlogsml.h"

#include <QLabel>
#include <QPushButton>
#include "app/app.h"
#include "app/menu.h"
#include "app/unsavedguard.h"
#include "common/daytotals.h"
#include "common/globals.h"
#include "common/helpers.h"
#include "ui/designfonts.h"
#include "ui/pagesetup.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "store/userdata.h"
#include "ui_foodlogsml.h"
#include "windows/foodlog/foodlog.h"
#include "windows/foodlog/foodlogcommon.h"

foodLogSml::foodLogSml() : DayLogWindow(std::make_unique<Ui::foodLogSml>())
{
    SetTitle("Daily Foods");
    SetFrame(Frame::Document, true);
    // Fixed size: no minimise box either.
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setMenuBar(Menu().newMenuBar());
    applyDesignFontSizes(Content());
    connectDayControls();
    connect(ui->openLargerW, &QPushButton::clicked, this, [this] { openLargerW_Action(); });
    connect(ui->savePB, &QPushButton::clicked, this, [this] { savePB_Action(); });
    connect(ui->CloseBP, &QPushButton::clicked, this, [this] { CloseBP_Action(); });
    // Handlers go in after the buttons are connected, with this window as their owner.
    AddMenuHandlers();
}

foodLogSml::~foodLogSml() = default;

// Opens 50 px to the right of the main window's left edge.
void foodLogSml::Event_Open() { SetLeft(App().mainLeft + 50); }

void foodLogSml::init(Window* caller)
{
    // Each init starts with a fresh Date, so no earlier date change carries over.
    newDate = std::make_shared<Date>();
    SetLabelText(ui->dateST, Globals::gCurrentDate.LongDate());
    goingToLargeW = false;
    callingW = caller;
    windowOpenFlags::gFoodLogSmlWOpen = true;
    setUpDayLists();
    // Filled first: a message of the read shows over the note, never over
    // the numbers the design holds.
    rePopulateDayLists();
    readUnread();
}

void foodLogSml::rePopulateDayLists()
{
    fillMealLists();
    // For a day not read, dayShown is nullptr and that null pointer is what .get() passes to
    // dayTotals.
    totCals = dayTotals(FoodLogCommon::dayShown().get()).calories;
    // No number stands for a day that could not be read.
    SetLabelText(ui->totCalST, FoodLogCommon::dayUnread().empty() ? Globals::oneDecimal(totCals) : std::string());
}

// The argument is unused. True (refuse) only when the guard refuses, never while switching to the
// large window.
bool foodLogSml::Event_CancelClose(bool)
{
    if (goingToLargeW)
        return false;
    return !UnsavedGuard::mayGoOn(UnsavedGuard::kCloseRefusal, UnsavedGuard::Way::Close);
}

void foodLogSml::Event_Close()
{
    windowOpenFlags::gFoodLogSmlWOpen = false;
}

void foodLogSml::SaveDayData()
{
    // Reading the months back after a failed save would drop the unsaved changes.
    if (FoodLogCommon::saveShownMonth())
        for (int32_t m = 1; m <= 12; ++m)
            Globals::gCurrentData->readFoodLogMonth(m);
    rePopulateDayLists();
}

void foodLogSml::openLargerW_Action()
{
    // Set before Close, so Event_CancelClose lets this window go even with unsaved changes. The
    // large window either gets a fresh init with the same caller or, already open, comes forward.
    goingToLargeW = true;
    class App& app = App();
    if (!windowOpenFlags::gFoodLogWOpen) {
        Window::MakeInto<foodLog>(app.foodLogW)->init(callingW);
    } else {
        app.foodLogW->Show();
    }
    Close();
}

void foodLogSml::savePB_Action() { SaveDayData(); }
void foodLogSml::CloseBP_Action() { Close(); }

void foodLogSml::AddMenuHandlers()
{
    FoodLogCommon::installPrintHandlers(
        this, [this] { _FilePrintDayLog_Action(); }, [this] { _FilePageSetup_Action(); });
}

void foodLogSml::Event_EnableMenuItems() { FoodLogCommon::enablePrintItems(); }

bool foodLogSml::_FilePrintDayLog_Action()
{
    // The hidden window it prints through would take the open one's place.
    if (windowOpenFlags::gFoodLogWOpen) {
        MsgBox("Error in foodLogSml / menuHandler/FilePrintDayLog");
        return false;
    }
    // Prints through a hidden foodLog made for the job, handing on the caller.
    foodLog::printThroughHiddenWindow(callingW);
    return false;
}

bool foodLogSml::_FilePageSetup_Action()
{
    Globals::pageSetUp();
    return false;
}
