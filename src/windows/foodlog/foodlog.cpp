/*
 * This is the daily food log window, built on DayLogWindow. It adds the close, save and
 * compact-view buttons, the unsaved-changes close guard, and the day's totals. rePopulateDayLists
 * computes the shown day's totals, fills the meal lists, and writes the totals. It colours the
 * calorie shares of carbs, fat and protein, and the fiber total, against fixed ranges. A day whose
 * month was not read shows blank totals instead. Opening the compact view and closing the hidden
 * print window both set goingToSmallW so the close guard lets them through.
 */
#include "windows/foodlog/foodlog.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include "app/app.h"
#include "app/menu.h"
#include "app/unsavedguard.h"
#include "common/daytotals.h"
#include "common/globals.h"
#include "common/helpers.h"
#include "ui/designfonts.h"
#include "ui/selone.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "platform/gui/popupmenu.h"
#include "store/userdata.h"
#include "ui_foodlog.h"
#include "windows/foodlog/foodlogcommon.h"
#include "windows/foodlog/foodlogsml.h"
#include "windows/foodlog/foodnamew.h"

namespace {
void showRated(QLabel* label, const foodLog::Rated& r)
{
    // The rating's 0xRRGGBB value becomes the label's text colour.
    SetLabelColor(label, QColor::fromRgb(r.color));
    SetLabelText(label, r.text);
}

}

// The base constructor has already built the form, so connectDayControls below can reach every
// control.
foodLog::foodLog(bool visibleWhenMade) : DayLogWindow(std::make_unique<Ui::foodLog>())
{
    SetTitle("Daily Foods");
    SetFrame(Frame::Document, true);
    // Fixed size: no minimise box either.
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setMenuBar(Menu().newMenuBar());
    applyDesignFontSizes(Content());
    connectDayControls();
    auto onClick = [this](QPushButton* b, void (foodLog::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(ui->ClosePB, &foodLog::ClosePB_Action);
    onClick(ui->SavePB, &foodLog::SavePB_Action);
    onClick(ui->openSmallW, &foodLog::openSmallW_Action);

    AddMenuHandlers(this);
    SetVisibleWhenMade(visibleWhenMade);
}

foodLog::~foodLog()
{
    // The QPointer is null once the name dialog is gone, and deleting null does nothing.
    delete setNameW.data();
}

void foodLog::Event_Open() { SetLeft(App().mainLeft + 50); }

bool foodLog::Event_CancelClose(bool)
{
    // Returning false lets the window close; true keeps it open.
    if (goingToSmallW)
        return false;
    return !UnsavedGuard::mayGoOn(UnsavedGuard::kCloseRefusal, UnsavedGuard::Way::Close);
}

void foodLog::Event_Close() { windowOpenFlags::gFoodLogWOpen = false; }

void foodLog::init(Window* caller)
{
    // A fresh date object is made for the calendar.
    newDate = std::make_shared<Date>();
    SetLabelText(ui->dateST, Globals::gCurrentDate.LongDate());
    // This is cleared so the close guard applies again in a reused window.
    goingToSmallW = false;
    callingW = caller;
    ShowFittedName(ui->userNameST, {}, Globals::gWhichUser);
    windowOpenFlags::gFoodLogWOpen = true;

    setUpDayLists();
    // Filled first: a message of the read shows over the note, never over
    // the numbers the design holds.
    rePopulateDayLists();
    readUnread();
}

// The rating parses the one-decimal text back, so a value whose shown text equals a bound counts
// as within the range.
foodLog::Rated foodLog::rate(double value, double low, double high)
{
    Rated r{Globals::oneDecimal(value), kWithinColor};
    const double v = Val(r.text);
    // Both bounds are inclusive; with low at most high, only one of the two colours can apply.
    if (v < low)
        r.color = kBelowColor;
    if (v > high)
        r.color = kAboveColor;
    return r;
}

foodLog::Rated foodLog::shareRated(const DayTotals& totals, CalorieSource source, double low, double high)
{
    const std::optional<double> share = calorieShare(totals, source);
    // With no calories there is no share, so the shown text is drawn in black and left unrated.
    if (!share)
        return {shownShare(totals, source), 0x000000};
    return rate(*share, low, high);
}

void foodLog::rePopulateDayLists()
{
    if (!FoodLogCommon::dayUnread().empty()) {
        showDayNotRead();
        return;
    }
    const foodLogDayPtr shown = FoodLogCommon::dayShown();
    const foodLogDay* day = shown.get();
    // A null day is passed on when no day is shown.
    const DayTotals totals = dayTotals(day);
    totCals = totals.calories;
    totCarbs = totals.carbs;
    totFat = totals.fat;
    totFiber = totals.fiber;
    totProtein = totals.protein;
    totSugar = totals.sugar;

    fillMealLists();
    QLabel* calLabels[] = {ui->STMcals, ui->STMDcals, ui->STEvCals, ui->STSnCals};

    SetLabelText(ui->totCalST, Globals::oneDecimal(totCals));
    SetLabelText(ui->totCarbsST, Globals::oneDecimal(totCarbs));
    showRated(ui->perCarbCalST, shareRated(totals, CalorieSource::Carbs, 45, 65));
    SetLabelText(ui->totFatST, Globals::oneDecimal(totFat));
    showRated(ui->perFatCalST, shareRated(totals, CalorieSource::Fat, 20, 35));
    // Fiber is rated on its own total, not as a share of calories.
    showRated(ui->totFiberST, rate(totFiber, 25, 38));
    SetLabelText(ui->totProteinST, Globals::oneDecimal(totProtein));
    showRated(ui->perProtCalST, shareRated(totals, CalorieSource::Protein, 10, 35));
    SetLabelText(ui->totSugarST, Globals::oneDecimal(totSugar));
    for (int k = 0; k < foodLogDay::kMeals; ++k)
        SetLabelText(calLabels[k], totals.mealCalories[k] > 0 ? Str(totals.mealCalories[k]) : std::string());
}

void foodLog::showDayNotRead()
{
    fillMealLists();
    // The stored totals are zeroed so nothing of a previously shown day remains.
    totCals = totCarbs = totFat = totFiber = totProtein = totSugar = 0;
    // No number stands for what could not be read.
    for (QLabel* label : {ui->STMcals, ui->STMDcals, ui->STEvCals, ui->STSnCals, ui->totCalST, ui->totCarbsST,
                          ui->perCarbCalST, ui->totFatST, ui->perFatCalST, ui->totFiberST, ui->totProteinST,
                          ui->perProtCalST, ui->totSugarST})
        SetLabelText(label, "");
}

void foodLog::SaveDayData()
{
    FoodLogCommon::saveShownMonth();
    rePopulateDayLists();
}

void foodLog::ClosePB_Action() { Close(); }
void foodLog::SavePB_Action() { SaveDayData(); }

void foodLog::openSmallW_Action()
{
    // Setting goingToSmallW first lets the Close below skip the unsaved-changes test. The compact
    // window is made and initialised if it is not open, and just shown otherwise.
    goingToSmallW = true;
    class App& app = App();
    if (!windowOpenFlags::gFoodLogSmlWOpen) {
        // callingW is handed on to the compact window.
        Window::MakeInto<foodLogSml>(app.foodLogSmlW)->init(callingW);
    } else {
        app.foodLogSmlW->Show();
    }
    Close();
}

void foodLog::printThroughHiddenWindow(Window* callingW)
{
    class App& app = App();
    // This window is made without being shown and is kept in app.foodLogW.
    foodLog* w = Window::MakeInto<foodLog>(app.foodLogW, false);
    w->init(callingW);
    w->HandlefilePrintDayLog();
    // The hidden window must not stay open behind the compact one, unsaved
    // changes or not.
    w->goingToSmallW = true;
    // Close runs with goingToSmallW set, so unsaved changes do not stop it.
    w->Close();
}
