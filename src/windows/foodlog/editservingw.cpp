/*
 * This modal dialog sets the servings of one meal entry. init makes two copies of the stored
 * entry. tempItem is rescaled as the pop-ups change, and returnItem is what the caller gets back.
 * Each pop-up change recomputes newRatio, rescales tempItem from currentRatio to newRatio, and
 * refreshes the labels. "OK" copies the working item into returnItem and marks the store. During
 * an add, declining in any way sets Globals::gCancelAdd for the caller.
 */
#include "windows/foodlog/editservingw.h"
#include "windows/foodlog/foodlogcommon.h"

#include <utility>
#include <QLabel>
#include <QPushButton>
#include "app/menu.h"
#include "common/globals.h"
#include "common/helpers.h"
#include "common/servings_math.h"
#include "ui/designfonts.h"
#include "ui/sourcelists.h"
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

}

editServingW::editServingW() : ui(std::make_unique<Ui::editServingW>())
{
    ui->setupUi(Content());
    SetTitle("");
    SetFrame(Frame::Modal, true);
    setMenuBar(Menu().newMenuBar());
    applyDesignFontSizes(Content());
    // Escape declines: it presses the second button, never "OK".
    SetCancelButton(ui->DonNotAddPB);

    ui->servFractPopUp->Change = [this] { servFractPopUp_Change(); };
    ui->servWholePopUp->Change = [this] { servWholePopUp_Change(); };
    connect(ui->Save, &QPushButton::clicked, this, [this] { Save_Action(); });
    connect(ui->DonNotAddPB, &QPushButton::clicked, this, [this] { DonNotAddPB_Action(); });
}

editServingW::~editServingW() = default;

void editServingW::Event_Open() { firstRun = true; }

foodItemPtr editServingW::init(int32_t index, const std::string& meal)
{
    userData* data = Globals::gCurrentData.get();
    // Both items start fresh, so init still returns an item when there is no entry or no store.
    tempItem = std::make_shared<foodItem>();
    tempItem->init();
    returnItem = std::make_shared<foodItem>();
    returnItem->init();
    // Two separate copies are made: tempItem is rescaled, while returnItem stays as stored for the
    // unchanged result and for the servings test in Save_Action.
    if (const foodItemPtr entry = entryOf(index, meal); entry && data) {
        tempItem = data->copyItem(entry);
        returnItem = data->copyItem(entry);
    }

    rePopulateTxtFields();
    // The stored servings are split into a row of the whole-number pop-up and a row of the
    // fraction pop-up.
    const servingsMath::PopupRows rows = servingsMath::rowsFor(tempItem->servings);
    ui->servWholePopUp->SetListIndex(rows.whole);
    ui->servFractPopUp->SetListIndex(rows.fraction);
    // Both ratios start at the stored servings, so the first rescale starts from the values the
    // entry holds.
    newRatio = currentRatio = servingsMath::usableServings(tempItem->servings);
    // firstRun is cleared only after the pop-up rows are set, so setting them above did not
    // rescale anything.
    firstRun = false;
    if (!Globals::gAddFlag)
        SetButtonCaption(ui->DonNotAddPB, "Cancel Changes");

    // ShowModal returns when the dialog closes, and by then returnItem holds the result.
    ShowModal();
    return returnItem;
}

void editServingW::servFractPopUp_Change() { popUpChanged(); }

void editServingW::servWholePopUp_Change() { popUpChanged(); }

void editServingW::popUpChanged()
{
    if (firstRun)
        return;
    newRatio = servingsMath::chosenServings(ui->servWholePopUp->ListIndex(), ui->servFractPopUp->ListIndex());
    tempItem->servings = newRatio;
    reCalculateItem();
    rePopulateTxtFields();
}

void editServingW::reCalculateItem()
{
    // currentRatio is moved to newRatio after rescaling, so the next change rescales from the
    // values now shown rather than from the stored entry.
    servingsMath::rescale(*tempItem, currentRatio, newRatio);
    currentRatio = newRatio;
}

void editServingW::rePopulateTxtFields()
{
    const foodItem& item = *tempItem;
    ShowFittedName(ui->foodNameST, {}, item.name);
    SetLabelText(ui->caloriesST, Globals::oneDecimal(item.kiloCalories));
    SetLabelText(ui->fatST, Globals::oneDecimal(item.fatGrams));
    SetLabelText(ui->fiberST, Globals::oneDecimal(item.fiberGrams));
    SetLabelText(ui->proteinST, Globals::oneDecimal(item.protienGrams));
    SetLabelText(ui->sugarST, Globals::oneDecimal(item.sugarGrams));
    SetLabelText(ui->carbsST, Globals::oneDecimal(item.carbGrams));
    ShowFittedName(ui->foodTypST, {}, SourceLists::CategoryName(item.foodTypIndex));
    SetLabelText(ui->servSizeST, servingsMath::servingSizeText(item));
}

void editServingW::Save_Action()
{
    answered_ = true;
    if (userData* data = Globals::gCurrentData.get()) {
        // During an add the store is always marked; when editing, it is marked only if the
        // servings differ from the stored entry.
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
