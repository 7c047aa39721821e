// Adding a food to a meal, changing an entry's servings, and choosing the
// newest entry of a meal.
#include <optional>
#include <QRadioButton>
#include "common/globals.h"
#include "common/ui/selone.h"
#include "platform/core/dialogs.h"
#include "platform/core/scopedflag.h"
#include "platform/core/text.h"
#include "platform/gui/popupmenu.h"
#include "store/userdata.h"
#include "ui_foodlog.h"
#include "windows/foodlog/editservingw.h"
#include "windows/foodlog/foodlog.h"
#include "windows/foodlog/foodlogcommon.h"
#include "windows/foodlog/foodnamew.h"

namespace {
// One meal of the day of the current date; nullopt when the store holds no
// such day or the key names no meal.
std::optional<Meal> mealOfToday(const std::string& meal)
{
    const foodLogDayPtr shown = FoodLogCommon::dayShown();
    return shown ? shown->meal(meal) : std::nullopt;
}

// The name of the category shown in the pop-up, "" when none is shown.
std::string categoryShown(const PopupMenu& typToShow)
{
    const int row = typToShow.ListIndex();
    const auto& order = Globals::gCatOrder;
    if (row < 0 || row >= static_cast<int>(order.size()))
        return {};
    const int32_t id = order[row];
    const auto& names = Globals::gCategory;
    return id >= 0 && id < static_cast<int32_t>(names.size()) ? names[id] : std::string();
}

// The add, from either source list: log a copy of the chosen food in the meal
// whose button is on, then let the servings dialog confirm it or take it back.
void addFood(foodLog& w, selOne& source, const std::vector<int32_t>& indexRef,
             const std::vector<foodItemPtr>& foods, int32_t foodCount)
{
    const int row = source.mySelection;
    if (row < 0 || row >= source.ListCount()) {
        MsgBox("No Selection Made");
        return;
    }
    // The key column, not the row, names the food: the user may have re-sorted.
    const int32_t k = DoubleToInt32(Val(source.Cell(row, 0)));
    if (k < 1 || k >= static_cast<int32_t>(indexRef.size()))
        return;
    const int32_t p = indexRef[k];
    if (p < 1 || p > foodCount || p >= static_cast<int32_t>(foods.size()) || !foods[p])
        return;
    w.tempFoodItem = foods[p]->copyItem(foods[p]);

    const std::string meal = w.currentMeal();
    userData* data = Globals::gCurrentData.get();
    if (meal.empty() || !data)
        return;

    if (categoryShown(*w.ui->typToShow) == "Miscellaneous Calories") {
        const std::string name = Window::MakeInto<editFoodNameW>(w.setNameW)->init(w.tempFoodItem->name);
        if (!name.empty())
            w.tempFoodItem->name = name;
    }

    data->addFoodLogItem(w.tempFoodItem, meal, Globals::gCurrentDate.Day(), Globals::gCurrentDate.Month());
    w.rePopulateDayLists();
    w.selectNewestItem(meal);
    {
        ScopedFlag adding(Globals::gAddFlag);
        w.changeServing();
    }
    if (Globals::gCancelAdd) {
        // The store's flag keeps its value: the removal reads gCancelAdd.
        w.removeItem();
        Globals::gCancelAdd = false;
    }
}
}

void foodLog::addAFavFood()
{
    if (userData* data = Globals::gCurrentData.get())
        addFood(*this, *ui->favListSelOne, favIndexRef, data->userFavorites, data->favoriteCount);
}

void foodLog::addABaseFood()
{
    if (userData* data = Globals::gCurrentData.get())
        addFood(*this, *ui->baseListSelOne, basIndexRef, data->userBase, data->baseCount);
}

void foodLog::changeServing()
{
    const std::string meal = currentMeal();
    selOne* list = mealList(meal);
    if (!list)
        return;
    const int row = list->mySelection;
    if (row < 0 || row >= list->ListCount()) {
        MsgBox("Please Select an Item " + Chr(13) + "And Try Again.");
        return;
    }
    editServing(DoubleToInt32(Val(list->Cell(row, 0))), meal);
    rePopulateDayLists();
    selectNewestItem(meal);
}

void foodLog::editServing(int32_t index, const std::string& meal)
{
    userData* data = Globals::gCurrentData.get();
    if (!data)
        return;
    std::unique_ptr<editServingW> dialog(Window::Make<editServingW>());
    const foodItemPtr result = data->copyItem(dialog->init(index, meal));
    dialog.reset();
    if (!data->dataHasChanged)
        return;
    const auto m = mealOfToday(meal);
    if (m && index >= 1 && index <= m->readable())
        m->entries[index] = data->copyItem(result);
}

void foodLog::selectNewestItem(const std::string& meal)
{
    selOne* list = mealList(meal);
    const auto m = mealOfToday(meal);
    const int32_t n = m ? m->count : 0;
    if (!list || n <= 0 || n > list->ListCount())
        return;
    const int row = n - 1;
    list->mySelection = row;
    // Remembered as the checked row too, so the next click and the arrow keys
    // start from it.
    list->prevSelection = row;
    list->SetCellCheck(row, 1, true);
    list->SetSelected(row, true);
}

void foodLog::addFromFavsPB_Action() { addAFavFood(); }

void foodLog::addFromBasePB_Action() { addABaseFood(); }

void foodLog::changeServingPB_Action() { changeServing(); }
