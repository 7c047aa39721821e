/*
 * Adds one food item to the base list, the favorites list or both, from the shared item form. The
 * three radio buttons set the baseList and favList pair, and init resets the form and chooses
 * both. Save first lets the caller's readAgain, or SourceLists::ReadAgain, read the chosen lists
 * again and stops when it did. It then hands tempFood to addAndSave once for each chosen list.
 */
#include "windows/foodlists/addfoods.h"

#include <QPushButton>
#include <QRadioButton>
#include "common/globals.h"
#include "platform/core/scopedflag.h"
#include "common/helpers.h"
#include "platform/gui/popupmenu.h"
#include "store/userdata.h"
#include "ui/sourcelists.h"
#include "ui_addfoods.h"

addFoods::addFoods()
{
    SetTitle("Add a Food Item");
    Ui::addFoods& u = *ui;
    connect(u.cancel, &QPushButton::clicked, this, [this] { cancel_Action(); });
    connect(u.saveFoodItemPB, &QPushButton::clicked, this, [this] { saveFoodItemPB_Action(); });
    connect(u.addToBaseRB, &QRadioButton::clicked, this, [this] { addToBaseRB_Action(); });
    connect(u.addToFavsRB, &QRadioButton::clicked, this, [this] { addToFavsRB_Action(); });
    connect(u.addToBothRB, &QRadioButton::clicked, this, [this] { addToBothRB_Action(); });
}

addFoods::~addFoods() = default;

void addFoods::init(std::function<bool(const std::string&)> readAgain)
{
    readAgain_ = std::move(readAgain);
    Ui::addFoods& u = *ui;
    u.addToBothRB->setChecked(true);
    favList = true;
    baseList = true;
    // Held for the rest of init, so the pop-up rows chosen below do not reach tempFood through
    // their change handlers; the item fields are set directly instead.
    ScopedFlag filling(fillingForm);
    newItemForm();
    if (!Globals::gCatOrder.empty() && Globals::gCategoryCount > 0)
        tempFood->foodTypIndex = Globals::gCatOrder[0];
    u.measureTypPopUp->SetListIndex(3);
    tempFood->measureTyp = u.measureTypPopUp->Text();
    u.servFractPopUp->SetListIndex(0);
    tempFood->servSizPartTxt = u.servFractPopUp->Text();
    tempFood->servSizPart = Globals::convertFractMenuToDouble(0);
    tempFood->name.clear();
}

void addFoods::cancel_Action() { Close(); }

void addFoods::saveFoodItemPB_Action()
{
    // A chosen list not read is read first and nothing joins it now: the
    // person sees it, and saves again (or chooses the other list).
    const std::string chosen = baseList && favList ? "" : baseList ? "base" : "favorites";
    if (readAgain_ ? readAgain_(chosen) : SourceLists::ReadAgain(chosen))
        return;
    if (userData* data = Globals::gCurrentData.get()) {
        // After a failed save the other list is left alone: one message.
        if ((!baseList || data->addAndSave(tempFood, "base")) && favList)
            data->addAndSave(tempFood, "favorites");
    }
    Close();
}

void addFoods::addToBaseRB_Action()
{
    baseList = true;
    favList = false;
}

void addFoods::addToFavsRB_Action()
{
    baseList = false;
    favList = true;
}

void addFoods::addToBothRB_Action()
{
    baseList = true;
    favList = true;
}
