#include "windows/foodlog/editservingw.h"
#include "windows/foodlog/foodlogcommon.h"

#include <utility>
#include <QLabel>
#include <QPushButton>
#include "app/menu.h"
#include "common/globals.h"
#include "common/helpers.h"
#include "common/servings_math.h"
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "platform/gui/popupmenu.h"
#include "store/userdata.h"
#include "ui_editservingw.h"

namespace {
// The stored entry `index` of a meal on the day of the current date; nullptr
// when there is none.
foodItemPtr entryOf(int32_t index, const std::string& meal)
{
    const foodLogDayPtr shown = FoodLogCommon::dayShown();
    if (!shown)
        return nullptr;
    const auto entries = std::as_const(*shown).meal(meal);
    return entries ? entries->at(index) : nullptr;
}

std::string oneDecimal(double v) { return Globals::fixDecPlaceStr(Str(v)); }
}

editServingW::editServingW() : ui_(std::make_unique<Ui::editServingW>())
{
    ui_->setupUi(Content());
    SetTitle("");
    SetFrame(Frame::Modal, true);
    setMenuBar(Menu().newMenuBar());

    Ui::editServingW& u = *ui_;
    StaticText5 = u.StaticText5;
    foodNameST = u.foodNameST;
    StaticText1 = u.StaticText1;
    caloriesST = u.caloriesST;
    StaticText9 = u.StaticText9;
    proteinST = u.proteinST;
    StaticText2 = u.StaticText2;
    fatST = u.fatST;
    StaticText10 = u.StaticText10;
    sugarST = u.sugarST;
    StaticText3 = u.StaticText3;
    fiberST = u.fiberST;
    StaticText11 = u.StaticText11;
    carbsST = u.carbsST;
    StaticText4 = u.StaticText4;
    foodTypST = u.foodTypST;
    StaticText8 = u.StaticText8;
    servSizeST = u.servSizeST;
    StaticText13 = u.StaticText13;
    Separator1 = u.Separator1;
    Separator2 = u.Separator2;
    Separator3 = u.Separator3;
    Separator4 = u.Separator4;
    Separator6 = u.Separator6;
    servWholePopUp = u.servWholePopUp;
    servFractPopUp = u.servFractPopUp;
    DonNotAddPB = u.DonNotAddPB;
    Save = u.Save;

    FoodLogCommon::applyDesignFontSizes(Content());
    // Escape declines: it presses the second button, never "OK".
    SetCancelButton(DonNotAddPB);

    servFractPopUp->Change = [this] { servFractPopUp_Change(); };
    servWholePopUp->Change = [this] { servWholePopUp_Change(); };
    connect(Save, &QPushButton::clicked, this, [this] { Save_Action(); });
    connect(DonNotAddPB, &QPushButton::clicked, this, [this] { DonNotAddPB_Action(); });
    finishMaking();
}

editServingW::~editServingW() = default;

void editServingW::Event_Open() { firstRun = true; }

foodItemPtr editServingW::init(int32_t index, const std::string& meal)
{
    userData* data = Globals::gCurrentData.get();
    tempItem = std::make_shared<foodItem>();
    tempItem->init();
    returnItem = std::make_shared<foodItem>();
    returnItem->init();
    if (const foodItemPtr entry = entryOf(index, meal); entry && data) {
        tempItem = data->copyItem(entry);
        returnItem = data->copyItem(entry);
    }

    rePopulateTxtFields();
    const servingsMath::PopupRows rows = servingsMath::rowsFor(tempItem->servings);
    servWholePopUp->SetListIndex(rows.whole);
    servFractPopUp->SetListIndex(rows.fraction);
    newRatio = currentRatio = servingsMath::usableServings(tempItem->servings);
    firstRun = false;
    if (!Globals::gAddFlag)
        DonNotAddPB->setText("Cancel Changes");

    ShowModal();
    return returnItem;
}

void editServingW::servFractPopUp_Change() { popUpChanged(); }

void editServingW::servWholePopUp_Change() { popUpChanged(); }

void editServingW::popUpChanged()
{
    if (firstRun)
        return;
    newRatio = servingsMath::chosenServings(servWholePopUp->ListIndex(), servFractPopUp->ListIndex());
    tempItem->servings = newRatio;
    reCalculateItem();
    rePopulateTxtFields();
}

void editServingW::reCalculateItem()
{
    servingsMath::rescale(*tempItem, currentRatio, newRatio);
    currentRatio = newRatio;
}

void editServingW::rePopulateTxtFields()
{
    const foodItem& item = *tempItem;
    SetLabelText(foodNameST, item.name);
    SetLabelText(caloriesST, oneDecimal(item.kiloCalories));
    SetLabelText(fatST, oneDecimal(item.fatGrams));
    SetLabelText(fiberST, oneDecimal(item.fiberGrams));
    SetLabelText(proteinST, oneDecimal(item.protienGrams));
    SetLabelText(sugarST, oneDecimal(item.sugarGrams));
    SetLabelText(carbsST, oneDecimal(item.carbGrams));
    const auto& names = Globals::gCategory;
    const int32_t id = item.foodTypIndex;
    SetLabelText(foodTypST, id >= 0 && id < static_cast<int32_t>(names.size()) ? names[id] : std::string());
    SetLabelText(servSizeST, servingsMath::servingSizeText(item));
}

void editServingW::Save_Action()
{
    answered_ = true;
    if (userData* data = Globals::gCurrentData.get()) {
        if (Globals::gAddFlag || tempItem->servings != returnItem->servings)
            data->dataHasChanged = true;
        returnItem = data->copyItem(tempItem);
    }
    Close();
}

void editServingW::DonNotAddPB_Action()
{
    answered_ = true;
    if (Globals::gAddFlag)
        Globals::gCancelAdd = true;
    Close();
}

void editServingW::Event_Close()
{
    // Closed other than by a button: during an add that is a refusal, so the
    // new entry never stays in the day without the store being marked.
    if (!answered_ && Globals::gAddFlag)
        Globals::gCancelAdd = true;
}
