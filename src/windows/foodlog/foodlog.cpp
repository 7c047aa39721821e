#include "windows/foodlog/foodlog.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include "app/app.h"
#include "app/menu.h"
#include "common/daytotals.h"
#include "common/globals.h"
#include "common/helpers.h"
#include "common/ui/designfonts.h"
#include "common/ui/selone.h"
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
const std::string kNoRowChosen = "Please Select an Item " + Chr(13) + "And Try Again.";

userData* store() { return Globals::gCurrentData.get(); }

void setColor(QLabel* label, uint32_t rgb)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgb(rgb));
    label->setPalette(p);
}

void showRated(QLabel* label, const foodLog::Rated& r)
{
    setColor(label, r.color);
    SetLabelText(label, r.text);
}

std::string oneDecimal(double v) { return Globals::fixDecPlaceStr(Str(v)); }

void setUpColumns(selOne* list, const char* nameHeading)
{
    list->SetColumnCount(3);
    list->SetHeading(1, " ");
    list->SetHeading(2, nameHeading);
    list->SetColumnWidths("0%,10%,90%");
    list->SetColumnType(1, Listbox::TypeCheckbox);
}
}

foodLog::foodLog(bool visibleWhenMade) : ui(std::make_unique<Ui::foodLog>())
{
    ui->setupUi(Content());
    SetTitle("Daily Foods");
    SetFrame(Frame::Document, true);
    // Fixed size: no minimise box either.
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setMenuBar(Menu().newMenuBar());
    applyDesignFontSizes(Content());
    for (selOne* list : {ui->sel1Morning, ui->sel1Midday, ui->sel1Evening, ui->sel1Snack})
        list->SetHasHeading(false);
    for (selOne* list : {ui->favListSelOne, ui->baseListSelOne})
        list->SetHasHeading(true);

    auto onClick = [this](QPushButton* b, void (foodLog::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(ui->addFromFavsPB, &foodLog::addFromFavsPB_Action);
    onClick(ui->removePB, &foodLog::removePB_Action);
    onClick(ui->cancelPB, &foodLog::cancelPB_Action);
    ui->sel1Morning->GotFocus = [this] { sel1Morning_GotFocus(); };
    ui->sel1Midday->GotFocus = [this] { sel1Midday_GotFocus(); };
    ui->sel1Evening->GotFocus = [this] { sel1Evening_GotFocus(); };
    ui->sel1Snack->GotFocus = [this] { sel1Snack_GotFocus(); };
    ui->favListSelOne->HeaderPressed = [this](int column) { return favListSelOne_HeaderPressed(column); };
    ui->baseListSelOne->HeaderPressed = [this](int column) { return baseListSelOne_HeaderPressed(column); };
    onClick(ui->addFromBasePB, &foodLog::addFromBasePB_Action);
    onClick(ui->ClosePB, &foodLog::ClosePB_Action);
    onClick(ui->newDatePB, &foodLog::newDatePB_Action);
    ui->typToShow->Change = [this] { typToShow_Change(); };
    onClick(ui->changeServingPB, &foodLog::changeServingPB_Action);
    onClick(ui->SavePB, &foodLog::SavePB_Action);
    onClick(ui->clearDayPB, &foodLog::clearDayPB_Action);
    onClick(ui->openSmallW, &foodLog::openSmallW_Action);

    AddMenuHandlers(this);
    SetVisibleWhenMade(visibleWhenMade);
}

foodLog::~foodLog()
{
    delete setNameW.data();
}

void foodLog::Event_Open() { SetLeft(App().mainLeft + 50); }

bool foodLog::Event_CancelClose(bool)
{
    if (goingToSmallW)
        return false;
    if (store() && store()->dataHasChanged) {
        MsgBox("Changes have been made" + Chr(13) + "Please Save or Cancel before closing.");
        return true;
    }
    return false;
}

void foodLog::Event_Close() { windowOpenFlags::gFoodLogWOpen = false; }

void foodLog::init(Window* caller)
{
    newDate = std::make_shared<Date>();
    SetLabelText(ui->dateST, Globals::gCurrentDate.LongDate());
    goingToSmallW = false;
    callingW = caller;
    SetLabelText(ui->userNameST, Globals::gWhichUser);
    windowOpenFlags::gFoodLogWOpen = true;

    ui->typToShow->DeleteAllRows();
    const int count = Globals::gCategoryCount;
    for (int i = 0; i < count && i < static_cast<int>(Globals::gCatOrder.size()); ++i) {
        const int id = Globals::gCatOrder[i];
        ui->typToShow->AddRow(id >= 0 && id < static_cast<int>(Globals::gCategory.size()) ? Globals::gCategory[id] : std::string());
    }
    // Choosing the first row fills the source lists through its Change event;
    // with no categories there is no row to choose, and the lists stay empty.
    if (ui->typToShow->ListCount() > 0)
        ui->typToShow->SetListIndex(0);
    else
        rePopMainLists();

    setUpColumns(ui->baseListSelOne, "To Sort, Click here");
    setUpColumns(ui->favListSelOne, "To Sort, Click here");
    for (selOne* list : {ui->sel1Morning, ui->sel1Midday, ui->sel1Evening, ui->sel1Snack})
        setUpColumns(list, "Food Name");
    rePopulateDayLists();
}

void foodLog::rePopMainLists()
{
    SetLabelText(ui->userNameST, Globals::gWhichUser);
    Redim(favIndexRef, 0);
    Redim(basIndexRef, 0);
    favTypCnt = 0;
    basTypCnt = 0;

    // The category id of the pop-up's chosen row; none while the pop-up has no
    // chosen row (no categories, or while it is being refilled).
    auto shownCategory = [this](int32_t& id) {
        const int row = ui->typToShow->ListIndex();
        if (row < 0 || row >= Globals::gCategoryCount || row >= static_cast<int>(Globals::gCatOrder.size()))
            return false;
        id = Globals::gCatOrder[row];
        return true;
    };

    auto rebuild = [&](selOne* list, int32_t& typCnt, std::vector<int32_t>& indexRef,
                       const std::vector<foodItemPtr>* foods, int32_t foodCount) {
        if (!foods || foodCount <= 0) {
            list->DeleteAllRows();
            list->prevSelection = -1;
            list->mySelection = -1;
            return;
        }
        const int n = std::min<int>(foodCount, UBound(*foods));
        list->DeleteAllRows();
        for (int i = 1; i <= n; ++i) {
            int32_t id = 0;
            const foodItemPtr& item = (*foods)[i];
            if (!shownCategory(id) || !item || item->foodTypIndex != id)
                continue;
            ++typCnt;
            Redim(indexRef, typCnt);
            indexRef[typCnt] = i;
            // Key (the row's number), check box, name: each cell set once.
            list->AddRow({Str(typCnt), std::string(), item->name});
        }
        list->prevSelection = -1;
        list->mySelection = -1;
        list->SetScrollPosition(0);
    };

    userData* data = store();
    rebuild(ui->baseListSelOne, basTypCnt, basIndexRef, data ? &data->userBase : nullptr, data ? data->baseCount : 0);
    rebuild(ui->favListSelOne, favTypCnt, favIndexRef, data ? &data->userFavorites : nullptr, data ? data->favoriteCount : 0);
}

foodLog::Rated foodLog::rate(double value, double low, double high)
{
    Rated r{oneDecimal(value), kWithinColor};
    const double v = Val(r.text);
    if (v < low)
        r.color = kBelowColor;
    if (v > high)
        r.color = kAboveColor;
    return r;
}

foodLog::Rated foodLog::carbShare(double cals, double fat, double protein)
{
    if (!(cals > 0))
        return {"0", 0x000000};
    return rate(((cals - fat * 9) - protein * 4) / cals * 100, 45, 65);
}

foodLog::Rated foodLog::fatShare(double cals, double fat)
{
    if (!(cals > 0))
        return {"0", 0x000000};
    return rate((fat * 9) / cals * 100, 20, 35);
}

foodLog::Rated foodLog::protShare(double cals, double protein)
{
    if (!(cals > 0))
        return {"0", 0x000000};
    return rate((protein * 4) / cals * 100, 10, 35);
}

void foodLog::rePopulateDayLists()
{
    const foodLogDayPtr shown = FoodLogCommon::dayShown();
    const foodLogDay* day = shown.get();
    const DayTotals totals = dayTotals(day);
    totCals = totals.calories;
    totCarbs = totals.carbs;
    totFat = totals.fat;
    totFiber = totals.fiber;
    totProtein = totals.protein;
    totSugar = totals.sugar;

    selOne* lists[] = {ui->sel1Morning, ui->sel1Midday, ui->sel1Evening, ui->sel1Snack};
    QLabel* calLabels[] = {ui->STMcals, ui->STMDcals, ui->STEvCals, ui->STSnCals};
    for (int k = 0; k < foodLogDay::kMeals; ++k) {
        selOne* list = lists[k];
        list->DeleteAllRows();
        const int n = day ? day->meal(k).readable() : 0;
        for (int i = 1; i <= n; ++i) {
            const foodItemPtr& stored = day->meal(k).entries[i];
            if (!stored)
                continue;
            // Key, check box, name: each cell set once, before the row is shown.
            list->AddRow({Str(static_cast<int32_t>(i)), std::string(), stored->name});
        }
        list->prevSelection = -1;
        list->mySelection = -1;
    }

    SetLabelText(ui->totCalST, oneDecimal(totCals));
    SetLabelText(ui->totCarbsST, oneDecimal(totCarbs));
    showRated(ui->perCarbCalST, carbShare(totCals, totFat, totProtein));
    SetLabelText(ui->totFatST, oneDecimal(totFat));
    showRated(ui->perFatCalST, fatShare(totCals, totFat));
    showRated(ui->totFiberST, rate(totFiber, 25, 38));
    SetLabelText(ui->totProteinST, oneDecimal(totProtein));
    showRated(ui->perProtCalST, protShare(totCals, totProtein));
    SetLabelText(ui->totSugarST, oneDecimal(totSugar));
    for (int k = 0; k < foodLogDay::kMeals; ++k)
        SetLabelText(calLabels[k], totals.mealCalories[k] > 0 ? Str(totals.mealCalories[k]) : std::string());
}

std::string foodLog::currentMeal() const
{
    if (ui->morningRB->isChecked())
        return "morning";
    if (ui->middayRB->isChecked())
        return "midday";
    if (ui->eveningRB->isChecked())
        return "evening";
    if (ui->snackRB->isChecked())
        return "snack";
    return {};
}

selOne* foodLog::mealList(const std::string& meal) const
{
    if (meal == "morning")
        return ui->sel1Morning;
    if (meal == "midday")
        return ui->sel1Midday;
    if (meal == "evening")
        return ui->sel1Evening;
    if (meal == "snack")
        return ui->sel1Snack;
    return nullptr;
}

void foodLog::clearDayData()
{
    if (store())
        store()->clearFoodLogDay(Globals::gCurrentDate.Day(), Globals::gCurrentDate.Month());
    rePopulateDayLists();
}

void foodLog::removeItem()
{
    const std::string meal = currentMeal();
    selOne* list = mealList(meal);
    if (!list)
        return;
    if (list->mySelection < 0 || list->mySelection >= list->ListCount()) {
        MsgBox(kNoRowChosen);
        return;
    }
    const int32_t index = DoubleToInt32(Val(list->Cell(list->mySelection, 0)));
    if (store())
        store()->deleteFoodLogItem(index, meal, Globals::gCurrentDate.Day(), Globals::gCurrentDate.Month());
    rePopulateDayLists();
}

void foodLog::SaveDayData()
{
    FoodLogCommon::saveShownMonth();
    rePopulateDayLists();
}

void foodLog::chooseNewDate()
{
    if (!FoodLogCommon::chooseNewDate(newDate))
        return;
    rePopulateDayLists();
    SetLabelText(ui->dateST, Globals::gCurrentDate.LongDate());
}

void foodLog::removePB_Action() { removeItem(); }

void foodLog::cancelPB_Action()
{
    FoodLogCommon::cancelChanges([this] { SaveDayData(); });
    rePopulateDayLists();
}

void foodLog::sel1Morning_GotFocus() { ui->morningRB->setChecked(true); }
void foodLog::sel1Midday_GotFocus() { ui->middayRB->setChecked(true); }
void foodLog::sel1Evening_GotFocus() { ui->eveningRB->setChecked(true); }
void foodLog::sel1Snack_GotFocus() { ui->snackRB->setChecked(true); }

namespace {
// Drops the list's choice before it sorts itself by the pressed column.
bool clearChoiceBeforeSort(selOne* list)
{
    for (int r = 0; r < list->ListCount(); ++r) {
        list->SetCellCheck(r, 1, false);
        list->SetSelected(r, false);
    }
    list->mySelection = -1;
    // The checked row's number means nothing once the rows move.
    list->prevSelection = -1;
    list->SetScrollPosition(0);
    return false;
}
}

bool foodLog::favListSelOne_HeaderPressed(int32_t) { return clearChoiceBeforeSort(ui->favListSelOne); }
bool foodLog::baseListSelOne_HeaderPressed(int32_t) { return clearChoiceBeforeSort(ui->baseListSelOne); }

void foodLog::ClosePB_Action() { Close(); }
void foodLog::newDatePB_Action() { chooseNewDate(); }
void foodLog::typToShow_Change() { rePopMainLists(); }
void foodLog::SavePB_Action() { SaveDayData(); }
void foodLog::clearDayPB_Action() { clearDayData(); }

void foodLog::openSmallW_Action()
{
    goingToSmallW = true;
    class App& app = App();
    if (!windowOpenFlags::gFoodLogSmlWOpen) {
        Window::MakeInto<foodLogSml>(app.foodLogSmlW)->init(callingW);
    } else {
        app.foodLogSmlW->Show();
    }
    Close();
}

void foodLog::printThroughHiddenWindow(Window* callingW)
{
    class App& app = App();
    foodLog* w = Window::MakeInto<foodLog>(app.foodLogW, false);
    w->init(callingW);
    w->HandlefilePrintDayLog();
    // The hidden window must not stay open behind the compact one, unsaved
    // changes or not.
    w->goingToSmallW = true;
    w->Close();
}
