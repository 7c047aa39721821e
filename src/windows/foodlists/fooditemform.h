#pragma once
// The food item form that the add and the edit dialog share: six nutrient
// fields, the name field, the category, measure and fraction pop-ups and the
// whole-servings field. Every edit of the user goes at once into tempFood, the
// item being added or edited; the save buttons read no control.
//
// Only the user's own edits reach tempFood: what the dialog shows while it
// fills itself (fillingForm set), and the one-decimal reformatting of a
// nutrient field, change what is shown, never the item. The name is capped at
// 255 bytes and the whole servings at four digits, so every item stays
// saveable.
//
// Keys: the nutrient fields take digits and "." up to six characters, the
// whole-servings field digits up to four (one key flag, allowKey, for all
// seven); Return, Enter and the down arrow move round the six nutrient fields,
// the up arrow back; the pointer entering the dialog puts the focus into the
// calories field.
//
// Form is the dialog's Designer form; both forms name the shared controls alike.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include "common/records.h"
#include "platform/gui/window.h"

class TextField;

template <class Form>
class foodItemForm : public Window {
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Form> ui;

    ~foodItemForm() override;

    foodItemPtr tempFood;
    // The name as last committed from the name field (shown in foodNameST).
    std::string foodName;
    bool allowKey = false;
    int32_t servSizeWholeLen = 0;

    // The six nutrient fields, each for the field that raised the event.
    void nutrientEF_GotFocus(TextField* field);
    void nutrientEF_LostFocus(TextField* field);
    void nutrientEF_TextChange(TextField* field);
    bool nutrientEF_KeyDown(TextField* field, const std::string& key);

    void foodNameEF_TextChange();
    void foodNameEF_MouseExit();
    bool foodNameEF_KeyDown(const std::string& key);
    void foodNameEF_LostFocus();
    void foodTypPopUp_Change();
    void measureTypPopUp_Change();
    void servFractPopUp_Change();
    void servWholeEF_GotFocus();
    void servWholeEF_LostFocus();
    void servWholeEF_TextChange();
    bool servWholeEF_KeyDown(const std::string& key);

protected:
    foodItemForm();

    // A new empty item, the key flag open, the categories in display order with
    // row 0 chosen. Call with fillingForm raised (ScopedFlag): while it is,
    // choosing rows and showing texts leave tempFood alone.
    void newItemForm();
    bool fillingForm = false;

    void Event_MouseEnter() override;

private:
    struct Nutrient {
        TextField* field;
        double foodItem::*value;
        int32_t length;
    };
    Nutrient* nutrient(TextField* field);
    void commitName();

    std::array<Nutrient, 6> nutrients_;   // in the order of the focus ring
    bool nameEdited_ = false;
    bool wholeEdited_ = false;
};
