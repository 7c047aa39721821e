/*
 * Edits or deletes one entry of the base or favorites list through the shared item form. init
 * copies the entry into tempFood and shows its values with fillingForm raised. Save writes a new
 * copy of tempFood into the entry's place inside changeList. Delete asks first, then removes the
 * entry through gCurrentData.
 */
#include "windows/foodlists/editfoods.h"

#include <QPushButton>
#include "common/globals.h"
#include "platform/core/scopedflag.h"
#include "common/helpers.h"
#include "ui/message.h"
#include "ui/sourcelists.h"
#include "platform/core/text.h"
#include "platform/gui/popupmenu.h"
#include "platform/gui/textfield.h"
#include "store/userdata.h"
#include "ui_editfoods.h"

editFoods::editFoods()
{
    SetTitle("Edit a Food Item");
    Ui::editFoods& u = *ui;
    connect(u.cancelPB, &QPushButton::clicked, this, [this] { cancelPB_Action(); });
    connect(u.deleteItemPB, &QPushButton::clicked, this, [this] { deleteItemPB_Action(); });
    connect(u.savePB, &QPushButton::clicked, this, [this] { savePB_Action(); });
}

editFoods::~editFoods() = default;

void editFoods::init(const std::string& whichDB, int32_t index)
{
    Ui::editFoods& u = *ui;
    theDB = whichDB;
    theIndex = index;
    ScopedFlag filling(fillingForm);
    newItemForm();
    // at() gives null when there is no entry at this position; then tempFood stays the empty item
    // from newItemForm. copyItem makes sure edits never touch the stored object.
    if (const foodItemPtr* entry = SourceLists::StoreList(theDB).at(theIndex))
        tempFood = Globals::gCurrentData->copyItem(*entry);
    const foodItem& f = *tempFood;
    u.foodNameEF->SetText(f.name);
    const std::pair<TextField*, double> shown[] = {
        {u.caloriesEF, f.kiloCalories}, {u.fatEF, f.fatGrams},     {u.fiberEF, f.fiberGrams},
        {u.proteinEF, f.protienGrams},  {u.sugarEF, f.sugarGrams}, {u.carbsEF, f.carbGrams},
    };
    for (const auto& [field, value] : shown)
        field->SetText(Globals::oneDecimal(value));
    // The last display position that holds the item's category, else the first.
    int row = 0;
    // The loop does not break, so the last match wins: with gCatOrder {2, 0, 2} and a category id
    // of 2, row 2 is chosen.
    for (int p = 0; p < Globals::gCategoryCount && p < static_cast<int>(Globals::gCatOrder.size()); ++p)
        if (Globals::gCatOrder[p] == f.foodTypIndex)
            row = p;
    u.foodTypPopUp->SetListIndex(row);
    u.measureTypPopUp->SetListIndex(Globals::getMeasureMenuIndex(f.measureTyp));
    u.servFractPopUp->SetListIndex(Globals::getServSizMenuIndex(f.servSizPartTxt));
    u.servWholeEF->SetText(Str(f.servSizWhole));
}

void editFoods::cancelPB_Action() { Close(); }

void editFoods::deleteItemPB_Action()
{
    std::unique_ptr<message> ask(Window::Make<message>());
    // A true answer from the message is a refusal: the item stays and the dialog stays open.
    if (ask->init("Do you wish to delete this item ?"))
        return;
    if (userData* data = Globals::gCurrentData.get())
        data->deleteFoodItem(theIndex, theDB);
    Close();
}

void editFoods::savePB_Action()
{
    userData* data = Globals::gCurrentData.get();
    // Returns without closing when there is no store or the entry is gone, so nothing is stored.
    if (!data || !SourceLists::StoreList(theDB).at(theIndex))
        return;
    std::vector<foodItemPtr>& list = theDB == "base" ? data->userBase : data->userFavorites;
    // The item is swapped for a fresh copy rather than changed in place, so lists that share the
    // old object keep it as it was.
    data->changeList(theDB, [&] {
        list[theIndex] = data->copyItem(tempFood);
        return true;
    });
    Close();
}
