/*
 * Implements the form that the add and edit dialogs share. Every control's handler is wired in the
 * constructor. nutrients_ ties each of the six nutrient fields to the matching member of foodItem,
 * so one set of handlers serves all six. Text changes write at once into tempFood, the item being
 * edited. Pop-up changes are ignored while fillingForm is raised. allowKey, recomputed from the
 * field's length on each change, decides whether the key handlers swallow further number keys. The
 * template is built only for the add and edit forms.
 */
#include "windows/foodlists/fooditemform.h"

#include <QLabel>
#include "app/menu.h"
#include "common/foodlistrules.h"
#include "common/helpers.h"
#include "ui/sourcelists.h"
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "platform/gui/popupmenu.h"
#include "platform/gui/textfield.h"
#include "ui_addfoods.h"
#include "ui_editfoods.h"
#include "ui/designfonts.h"

namespace {
// Counts the field's text length as its QString size.
int chars(const TextField* field) { return static_cast<int>(field->text().size()); }
}

template <class Form>
foodItemForm<Form>::foodItemForm() : ui(std::make_unique<Form>())
{
    Form& u = *ui;
    u.setupUi(Content());
    SetFrame(Frame::Modal, true);
    setMenuBar(Menu().newMenuBar());
    applyDesignFontSizes(Content());
    // Without auto-fill the content area would not paint the white window colour set next.
    Content()->setAutoFillBackground(true);
    QPalette white = Content()->palette();
    white.setColor(QPalette::Window, Qt::white);
    Content()->setPalette(white);

    // Each nutrient pairs a field with a pointer to its member of foodItem, starting at length 0;
    // the array's order is the focus ring order.
    nutrients_ = {{{u.caloriesEF, &foodItem::kiloCalories, 0},
                   {u.fatEF, &foodItem::fatGrams, 0},
                   {u.fiberEF, &foodItem::fiberGrams, 0},
                   {u.proteinEF, &foodItem::protienGrams, 0},
                   {u.sugarEF, &foodItem::sugarGrams, 0},
                   {u.carbsEF, &foodItem::carbGrams, 0}}};
    for (const Nutrient& n : nutrients_) {
        TextField* f = n.field;
        // Each lambda captures its own field, so the shared handlers know which nutrient raised
        // the event.
        f->GotFocus = [this, f] { nutrientEF_GotFocus(f); };
        f->LostFocus = [this, f] { nutrientEF_LostFocus(f); };
        f->TextChange = [this, f] { nutrientEF_TextChange(f); };
        f->KeyDown = [this, f](const std::string& key) { return nutrientEF_KeyDown(f, key); };
    }
    u.foodNameEF->SetMaxBytes(kMaxStoredText);
    u.foodNameEF->TextChange = [this] { foodNameEF_TextChange(); };
    u.foodNameEF->MouseExit = [this] { foodNameEF_MouseExit(); };
    u.foodNameEF->KeyDown = [this](const std::string& key) { return foodNameEF_KeyDown(key); };
    u.foodNameEF->LostFocus = [this] { foodNameEF_LostFocus(); };
    u.foodTypPopUp->Change = [this] { foodTypPopUp_Change(); };
    u.measureTypPopUp->Change = [this] { measureTypPopUp_Change(); };
    u.servFractPopUp->Change = [this] { servFractPopUp_Change(); };
    // A file keeps the whole servings in 16 bits: four digits always fit.
    u.servWholeEF->setMaxLength(FoodListRules::kWholeServingsChars);
    u.servWholeEF->GotFocus = [this] { servWholeEF_GotFocus(); };
    u.servWholeEF->LostFocus = [this] { servWholeEF_LostFocus(); };
    u.servWholeEF->TextChange = [this] { servWholeEF_TextChange(); };
    u.servWholeEF->KeyDown = [this](const std::string& key) { return servWholeEF_KeyDown(key); };
}

template <class Form>
foodItemForm<Form>::~foodItemForm() = default;

template <class Form>
typename foodItemForm<Form>::Nutrient* foodItemForm<Form>::nutrient(TextField* field)
{
    // A linear search over the six nutrients; null for any other field.
    for (Nutrient& n : nutrients_)
        if (n.field == field)
            return &n;
    return nullptr;
}

template <class Form>
void foodItemForm<Form>::newItemForm()
{
    allowKey = true;
    tempFood = std::make_shared<foodItem>();
    tempFood->init();
    // The pop-up is filled in display order, so row 0 is display position 0.
    SourceLists::FillCategoryPopUp(*ui->foodTypPopUp);
    ui->foodTypPopUp->SetListIndex(0);
}

template <class Form>
void foodItemForm<Form>::nutrientEF_GotFocus(TextField* field)
{
    // Selecting all makes the first key typed replace the old value.
    field->SelectAll();
    allowKey = true;
}

template <class Form>
void foodItemForm<Form>::nutrientEF_LostFocus(TextField* field)
{
    // Shown with one decimal; the item keeps what was typed.
    field->SetText(Globals::fixDecPlaceStr(field->Text()));
    allowKey = true;
}

template <class Form>
void foodItemForm<Form>::nutrientEF_TextChange(TextField* field)
{
    Nutrient* n = nutrient(field);
    if (!n)
        return;
    n->length = chars(field);
    // KeysOpen compares the length with the six-character cap and decides whether more number keys
    // are let through.
    allowKey = FoodListRules::KeysOpen(n->length, FoodListRules::kNutrientChars);
    if (tempFood)
        (*tempFood).*(n->value) = Val(field->Text());
}

template <class Form>
bool foodItemForm<Form>::nutrientEF_KeyDown(TextField* field, const std::string& key)
{
    const int c = FoodListRules::KeyCode(key);
    // Tab is never swallowed, so focus can leave the field.
    if (c == 9)
        return false;
    int step = 0;
    if (c == 13 || c == 3 || c == 31)
        step = 1;
    else if (c == 30)
        step = -1;
    if (step != 0) {
        const int count = static_cast<int>(nutrients_.size());
        for (int i = 0; i < count; ++i) {
            if (nutrients_[i].field != field)
                continue;
            field->SetText(Globals::fixDecPlaceStr(field->Text()));
            // The index wraps both ways: from calories (0) the up arrow gives (0 - 1 + 6) % 6 = 5,
            // carbs, and from carbs (5) Return gives (5 + 1 + 6) % 6 = 0.
            nutrients_[(i + step + count) % count].field->SetFocus();
            break;
        }
    }
    // The last argument is true here and false in the whole-servings field, which takes digits
    // only.
    return FoodListRules::NumberKeySwallowed(key, allowKey, true);
}

template <class Form>
void foodItemForm<Form>::foodNameEF_TextChange()
{
    // Marks the name as typed in, so foodNameEF_MouseExit copies it from now on.
    nameEdited_ = true;
    if (tempFood)
        tempFood->name = ui->foodNameEF->Text();
}

template <class Form>
void foodItemForm<Form>::foodNameEF_MouseExit()
{
    // An untouched name stays as stored, byte for byte.
    if (nameEdited_ && tempFood)
        tempFood->name = ui->foodNameEF->Text();
}

template <class Form>
bool foodItemForm<Form>::foodNameEF_KeyDown(const std::string& key)
{
    const int c = FoodListRules::KeyCode(key);
    if (c == 13 || c == 3)
        commitName();
    // Return and Enter commit the name but are never swallowed.
    return false;
}

template <class Form>
void foodItemForm<Form>::foodNameEF_LostFocus()
{
    commitName();
}

template <class Form>
void foodItemForm<Form>::commitName()
{
    foodName = ui->foodNameEF->Text();
    // The committed name is shown, fitted, in foodNameST.
    ShowFittedName(ui->foodNameST, {}, foodName);
    foodNameEF_MouseExit();
}

template <class Form>
void foodItemForm<Form>::foodTypPopUp_Change()
{
    int32_t id = 0;
    // The item keeps its category when no shown row maps to a category id.
    if (fillingForm || !tempFood || !SourceLists::CategoryShown(*ui->foodTypPopUp, id))
        return;
    tempFood->foodTypIndex = id;
}

template <class Form>
void foodItemForm<Form>::measureTypPopUp_Change()
{
    if (fillingForm || !tempFood || ui->measureTypPopUp->ListIndex() < 0)
        return;
    tempFood->measureTyp = ui->measureTypPopUp->Text();
}

template <class Form>
void foodItemForm<Form>::servFractPopUp_Change()
{
    const int row = ui->servFractPopUp->ListIndex();
    if (fillingForm || !tempFood || row < 0)
        return;
    tempFood->servSizPartTxt = ui->servFractPopUp->Text();
    // The fraction's value is taken from its row index, and its text from the row.
    tempFood->servSizPart = Globals::convertFractMenuToDouble(row);
}

template <class Form>
void foodItemForm<Form>::servWholeEF_GotFocus()
{
    ui->servWholeEF->SelectAll();
    allowKey = true;
}

template <class Form>
void foodItemForm<Form>::servWholeEF_LostFocus()
{
    allowKey = true;
}

template <class Form>
void foodItemForm<Form>::servWholeEF_TextChange()
{
    // Lets Return and Enter store the field again once it has been typed in.
    wholeEdited_ = true;
    servSizeWholeLen = chars(ui->servWholeEF);
    allowKey = FoodListRules::KeysOpen(servSizeWholeLen, FoodListRules::kWholeServingsChars);
    if (tempFood)
        tempFood->servSizWhole = DoubleToInt32(Val(ui->servWholeEF->Text()));
}

template <class Form>
bool foodItemForm<Form>::servWholeEF_KeyDown(const std::string& key)
{
    const int c = FoodListRules::KeyCode(key);
    if (c == 9)
        return false;
    if ((c == 13 || c == 3) && wholeEdited_ && tempFood)
        tempFood->servSizWhole = DoubleToInt32(Val(ui->servWholeEF->Text()));
    return FoodListRules::NumberKeySwallowed(key, allowKey, false);
}

template <class Form>
void foodItemForm<Form>::Event_MouseEnter()
{
    // Any entry of the pointer moves the focus to calories, whichever field had it.
    ui->caloriesEF->SetFocus();
}

// The template's bodies live only in this file, so only these two forms can be used.
template class foodItemForm<Ui::addFoods>;
template class foodItemForm<Ui::editFoods>;
