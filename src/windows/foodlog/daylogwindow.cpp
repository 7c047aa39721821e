/*
 * Both food log forms share this behaviour for the day of Globals::gCurrentDate: wiring the
 * controls, setting up and filling the six lists, and logging, changing and removing entries. An
 * add runs in a fixed order. The source row's key column picks the food, a copy is named and added
 * to the chosen meal, and the lists are refilled. The new last entry is selected and the servings
 * dialog opens with Globals::gAddFlag set. If the dialog sets Globals::gCancelAdd, the entry is
 * removed again. Any change to a day whose month was not read goes through mayChangeShownDay,
 * which retries the read and refuses the change.
 */
#include "windows/foodlog/daylogwindow.h"

#include <optional>
#include <utility>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include "common/globals.h"
#include "ui/selone.h"
#include "ui/notreadnote.h"
#include "ui/sourcelists.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "platform/core/scopedflag.h"
#include "platform/gui/labeltext.h"
#include "platform/gui/popupmenu.h"
#include "store/userdata.h"
#include "ui_foodlog.h"
#include "ui_foodlogsml.h"
#include "windows/foodlog/editservingw.h"
#include "windows/foodlog/foodlogcommon.h"

namespace {
// Chr(13) breaks the message onto a second line.
const std::string kNoRowChosen = "Please Select an Item " + Chr(13) + "And Try Again.";

// This can be null when no user's data is loaded, so every caller tests it before use.
userData* store() { return Globals::gCurrentData.get(); }

// One meal of the day shown; nullopt when the store holds no such day or the
// key names no meal.
std::optional<Meal> mealShown(const std::string& meal)
{
    const foodLogDayPtr shown = FoodLogCommon::dayShown();
    return shown ? shown->meal(meal) : std::nullopt;
}
}

template <class Form>
DayLogWindow<Form>::DayLogWindow(std::unique_ptr<Form> form) : ui(std::move(form))
{
    // The form builds its controls inside the window's content widget, and this must happen before
    // connectDayControls reads any ui member.
    ui->setupUi(Content());
}

template <class Form>
DayLogWindow<Form>::~DayLogWindow() = default;

template <class Form>
void DayLogWindow<Form>::connectDayControls()
{
    // The meal lists have no heading row; the source lists have one, because clicking it sorts
    // them.
    for (selOne* list : {ui->sel1Morning, ui->sel1Midday, ui->sel1Evening, ui->sel1Snack})
        list->SetHasHeading(false);
    for (selOne* list : {ui->favListSelOne, ui->baseListSelOne})
        list->SetHasHeading(true);
    // Each button is bound to a member-function pointer, and this window is the connection's
    // context object, so Qt drops the connection when the window is destroyed.
    auto onClick = [this](QPushButton* b, void (DayLogWindow::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(ui->addFromFavsPB, &DayLogWindow::addFromFavsPB_Action);
    onClick(ui->addFromBasePB, &DayLogWindow::addFromBasePB_Action);
    onClick(ui->removePB, &DayLogWindow::removePB_Action);
    onClick(ui->cancelPB, &DayLogWindow::cancelPB_Action);
    onClick(ui->changeServingPB, &DayLogWindow::changeServingPB_Action);
    onClick(ui->clearDayPB, &DayLogWindow::clearDayPB_Action);
    onClick(ui->newDatePB, &DayLogWindow::newDatePB_Action);
    // Entering a meal list checks that meal's radio button, so currentMeal follows the list the
    // user last worked in.
    ui->sel1Morning->GotFocus = [this] { sel1Morning_GotFocus(); };
    ui->sel1Midday->GotFocus = [this] { sel1Midday_GotFocus(); };
    ui->sel1Evening->GotFocus = [this] { sel1Evening_GotFocus(); };
    ui->sel1Snack->GotFocus = [this] { sel1Snack_GotFocus(); };
    // The value ClearChoiceBeforeSort returns is handed back to the list that raised
    // HeaderPressed.
    ui->favListSelOne->HeaderPressed = [this](int column) { return favListSelOne_HeaderPressed(column); };
    ui->baseListSelOne->HeaderPressed = [this](int column) { return baseListSelOne_HeaderPressed(column); };
    ui->typToShow->Change = [this] { typToShow_Change(); };

    // Over the four meal lists, which a day not read leaves empty.
    QRect meals = ui->sel1Morning->geometry();
    // The four meal list rectangles are united so the note covers all of them at once.
    for (selOne* list : {ui->sel1Midday, ui->sel1Evening, ui->sel1Snack})
        meals = meals.united(list->geometry());
    notReadNote = MakeNotReadNote(ui->sel1Morning->parentWidget(), meals, "notReadNote");
    sourceNotes.make(*ui->favListSelOne, *ui->baseListSelOne);
}

template <class Form>
void DayLogWindow<Form>::setUpDayLists()
{
    // The columns first: choosing the first category fills the source lists.
    SourceLists::SetUpColumns(*ui->baseListSelOne, "To Sort, Click here");
    SourceLists::SetUpColumns(*ui->favListSelOne, "To Sort, Click here");
    for (selOne* list : {ui->sel1Morning, ui->sel1Midday, ui->sel1Evening, ui->sel1Snack})
        SourceLists::SetUpColumns(*list, "Food Name");
    // rePopMainLists is passed as the callback that runs whenever a category is chosen.
    SourceLists::ShowCategories(*ui->typToShow, [this] { rePopMainLists(); });
}

template <class Form>
void DayLogWindow<Form>::rePopMainLists()
{
    // Both source lists are filled from the category chosen in typToShow, and then the notes show
    // which lists or categories were not read.
    SourceLists::Fill(*ui->baseListSelOne, *ui->typToShow, SourceLists::StoreList("base"), basIndexRef, basTypCnt);
    SourceLists::Fill(*ui->favListSelOne, *ui->typToShow, SourceLists::StoreList("favorites"), favIndexRef,
                      favTypCnt);
    sourceNotes.show();
}

template <class Form>
void DayLogWindow<Form>::readUnread()
{
    // The meal lists are refilled only when readUnreadDay reports that the day's month has just
    // been read.
    if (FoodLogCommon::readUnreadDay())
        rePopulateDayLists();
    SourceLists::ReadAgain({}, {ui->typToShow, [this] { rePopMainLists(); }});
}

template <class Form>
void DayLogWindow<Form>::fillMealLists()
{
    const foodLogDayPtr day = FoodLogCommon::dayShown();
    // The way on: the note stays until something reads the month again.
    ShowNotRead(notReadNote, "This day's food log could not be read, so it is not shown.", FoodLogCommon::dayUnread(),
                "Save, Cancel Changes or your next change of this day reads it again");
    for (int m = 0; m < foodLogDay::kMeals; ++m) {
        selOne* list = mealList(foodLogDay::mealKey(m));
        // The list is cleared even when no day is shown, so no rows from the previous day remain.
        list->DeleteAllRows();
        if (day) {
            // std::as_const selects the const overload, so filling the list only reads the meal.
            const ConstMeal meal = std::as_const(*day).meal(m);
            Listbox::Rows rows = list->NewRows(meal.readable());
            // Entries are numbered from 1, and each number is written as the key column text that
            // removeItem and changeServing read back. Empty slots are skipped, so a row's position
            // can differ from its key.
            for (int32_t i = 1; i <= meal.readable(); ++i)
                if (meal.entries[i])
                    rows.Add({Str(i), {}, meal.entries[i]->name.view()});
            list->AddRows(rows);
        }
        // A selection of -1 means no row is chosen, so a later remove or serving change shows
        // kNoRowChosen.
        list->prevSelection = -1;
        list->mySelection = -1;
    }
}

template <class Form>
std::string DayLogWindow<Form>::currentMeal() const
{
    // The first checked button wins. The empty key it returns when none is checked makes mealList
    // return null.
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

template <class Form>
selOne* DayLogWindow<Form>::mealList(const std::string& meal) const
{
    // mealNumber maps a meal key to 0..3; any other key gives nullptr.
    switch (foodLogDay::mealNumber(meal)) {
    case 0: return ui->sel1Morning;
    case 1: return ui->sel1Midday;
    case 2: return ui->sel1Evening;
    case 3: return ui->sel1Snack;
    default: return nullptr;
    }
}

template <class Form>
void DayLogWindow<Form>::clearDayData()
{
    // The day is cleared only when a store exists and the day may be changed, but the lists are
    // refilled in every case.
    if (store() && mayChangeShownDay())
        store()->clearFoodLogDay(Globals::gCurrentDate.Day(), Globals::gCurrentDate.Month());
    rePopulateDayLists();
}

template <class Form>
void DayLogWindow<Form>::removeItem()
{
    const std::string meal = currentMeal();
    selOne* list = mealList(meal);
    // When no meal button is checked this returns silently, without a message.
    if (!list || !mayChangeShownDay())
        return;
    if (list->mySelection < 0 || list->mySelection >= list->ListCount()) {
        MsgBox(kNoRowChosen);
        return;
    }
    // The entry number comes from the key column, not the row. For example, row 0 with key "3"
    // deletes entry 3 of the meal.
    const int32_t index = DoubleToInt32(Val(list->Cell(list->mySelection, 0)));
    if (store())
        store()->deleteFoodLogItem(index, meal, Globals::gCurrentDate.Day(), Globals::gCurrentDate.Month());
    rePopulateDayLists();
}

template <class Form>
void DayLogWindow<Form>::chooseNewDate()
{
    // Nothing changes unless FoodLogCommon::chooseNewDate reports that a new date was chosen.
    if (!FoodLogCommon::chooseNewDate(newDate))
        return;
    rePopulateDayLists();
    SetLabelText(ui->dateST, Globals::gCurrentDate.LongDate());
}

template <class Form>
void DayLogWindow<Form>::addFood(selOne& source, const std::vector<int32_t>& indexRef, const std::string& whichDB)
{
    // A list not read is read again and shown, to choose from anew.
    if (SourceLists::ReadAgain(whichDB, {ui->typToShow, [this] { rePopMainLists(); }}))
        return;
    if (source.mySelection < 0 || source.mySelection >= source.ListCount()) {
        MsgBox("No Selection Made");
        return;
    }
    // The key column, not the row, names the food: the user may have re-sorted.
    const SourceLists::FoodList foods = SourceLists::StoreList(whichDB);
    // A position of 0 means no food could be found for the chosen row, and the add stops there.
    const int32_t p = SourceLists::CheckedPosition(source, indexRef, foods);
    const std::string meal = currentMeal();
    userData* data = store();
    if (p == 0 || meal.empty() || !data)
        return;
    // A month read only now takes the food on top of what its file holds.
    if (!FoodLogCommon::mayChangeDay()) {
        rePopulateDayLists();
        return;
    }
    // The list's item is copied, and the copy is what nameNewEntry may rename and what the meal
    // stores.
    const foodItemPtr entry = data->copyItem(*foods.at(p));
    nameNewEntry(entry);

    // If the store refuses the entry, the lists are refilled and no servings dialog opens.
    if (!data->addFoodLogItem(entry, meal, Globals::gCurrentDate.Day(), Globals::gCurrentDate.Month())) {
        rePopulateDayLists();
        return;
    }
    rePopulateDayLists();
    // The new entry is the meal's last one, so selecting it makes changeServing act on it.
    selectNewestItem(meal);
    {
        // Globals::gAddFlag is set while the dialog runs, which makes "Do Not Add" and the close
        // box set Globals::gCancelAdd.
        ScopedFlag adding(Globals::gAddFlag);
        changeServing();
    }
    if (Globals::gCancelAdd) {
        // The store's flag keeps its value: the removal reads gCancelAdd.
        removeItem();
        // The flag is reset here so it cannot take back the entry of a later add.
        Globals::gCancelAdd = false;
    }
}

template <class Form>
void DayLogWindow<Form>::addAFavFood() { addFood(*ui->favListSelOne, favIndexRef, "favorites"); }

template <class Form>
void DayLogWindow<Form>::addABaseFood() { addFood(*ui->baseListSelOne, basIndexRef, "base"); }

template <class Form>
void DayLogWindow<Form>::changeServing()
{
    const std::string meal = currentMeal();
    selOne* list = mealList(meal);
    if (!list || !mayChangeShownDay())
        return;
    const int row = list->mySelection;
    if (row < 0 || row >= list->ListCount()) {
        MsgBox(kNoRowChosen);
        return;
    }
    editServing(DoubleToInt32(Val(list->Cell(row, 0))), meal);
    rePopulateDayLists();
    // Afterwards the meal's last entry is chosen, just as after an add.
    selectNewestItem(meal);
}

template <class Form>
void DayLogWindow<Form>::editServing(int32_t index, const std::string& meal)
{
    userData* data = store();
    if (!data)
        return;
    // The dialog is made anew for each use, and unique_ptr destroys it here once init returns.
    std::unique_ptr<editServingW> dialog(Window::Make<editServingW>());
    const foodItemPtr result = data->copyItem(dialog->init(index, meal));
    dialog.reset();
    // Only the dialog's "OK" marks the store as changed; otherwise the day's entry is left as it
    // is.
    if (!data->dataHasChanged)
        return;
    std::optional<Meal> m = mealShown(meal);
    // The index is checked against 1..readable before the meal's entry slot is replaced.
    if (m && index >= 1 && index <= m->readable())
        m->entries[index] = data->copyItem(result);
}

template <class Form>
bool DayLogWindow<Form>::mayChangeShownDay()
{
    // An empty reason means the day's month was read, so changes may go ahead.
    if (FoodLogCommon::dayUnread().empty())
        return true;
    // The lists show what was read, if anything, and the person chooses again.
    FoodLogCommon::mayChangeDay();
    rePopulateDayLists();
    return false;
}

template <class Form>
void DayLogWindow<Form>::selectNewestItem(const std::string& meal)
{
    selOne* list = mealList(meal);
    const std::optional<Meal> m = mealShown(meal);
    const int32_t n = m ? m->count : 0;
    // This guard keeps the row inside the list, for example when no meal is shown or the list
    // holds fewer rows than the count.
    if (!list || n <= 0 || n > list->ListCount())
        return;
    // Entries 1..count sit in rows 0..count-1, so for example count 3 selects row 2.
    const int row = n - 1;
    list->mySelection = row;
    // Remembered as the checked row too, so the next click and the arrow keys
    // start from it.
    list->prevSelection = row;
    // Column 1 is the list's check-box column.
    list->SetCellCheck(row, 1, true);
    list->SetSelected(row, true);
}

template <class Form>
void DayLogWindow<Form>::addFromFavsPB_Action() { addAFavFood(); }
template <class Form>
void DayLogWindow<Form>::addFromBasePB_Action() { addABaseFood(); }
template <class Form>
void DayLogWindow<Form>::removePB_Action() { removeItem(); }
template <class Form>
void DayLogWindow<Form>::changeServingPB_Action() { changeServing(); }
template <class Form>
void DayLogWindow<Form>::clearDayPB_Action() { clearDayData(); }
template <class Form>
void DayLogWindow<Form>::newDatePB_Action() { chooseNewDate(); }
template <class Form>
void DayLogWindow<Form>::typToShow_Change() { rePopMainLists(); }

template <class Form>
void DayLogWindow<Form>::cancelPB_Action()
{
    FoodLogCommon::cancelChanges([this] { SaveDayData(); });
    // The lists are refilled whatever cancelChanges did.
    rePopulateDayLists();
}

template <class Form>
void DayLogWindow<Form>::sel1Morning_GotFocus() { ui->morningRB->setChecked(true); }
template <class Form>
void DayLogWindow<Form>::sel1Midday_GotFocus() { ui->middayRB->setChecked(true); }
template <class Form>
void DayLogWindow<Form>::sel1Evening_GotFocus() { ui->eveningRB->setChecked(true); }
template <class Form>
void DayLogWindow<Form>::sel1Snack_GotFocus() { ui->snackRB->setChecked(true); }

template <class Form>
bool DayLogWindow<Form>::favListSelOne_HeaderPressed(int32_t)
{
    return SourceLists::ClearChoiceBeforeSort(*ui->favListSelOne);
}

template <class Form>
bool DayLogWindow<Form>::baseListSelOne_HeaderPressed(int32_t)
{
    return SourceLists::ClearChoiceBeforeSort(*ui->baseListSelOne);
}

// Both forms are instantiated here; the header declares them extern so other files do not
// instantiate them.
template class DayLogWindow<Ui::foodLog>;
template class DayLogWindow<Ui::foodLogSml>;
