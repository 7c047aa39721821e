#pragma once
// The servings dialog: sets the number of servings of one entry of the day's
// food log, rescaling a working copy as the user chooses.
//
//   auto* w = Window::Make<editServingW>();           // made anew for every use
//   foodItemPtr result = w->init(index, meal);
//
// init runs the dialog modally and returns a copy of the entry: rescaled after
// "OK", unchanged otherwise. The dialog reports through two flags and never
// writes the store's meals itself:
//   - "OK" sets the store's dataHasChanged: always during an add
//     (Globals::gAddFlag), when editing only if the servings changed;
//   - during an add, "Do Not Add", Escape and the close box set
//     Globals::gCancelAdd, so the caller takes the new entry back;
//   - when editing, "Cancel Changes", Escape and the close box change nothing.
#include <cstdint>
#include <memory>
#include <string>
#include "common/records.h"
#include "platform/gui/window.h"

class QFrame;
class QLabel;
class QPushButton;
class PopupMenu;
namespace Ui { class editServingW; }

class editServingW final : public Window {
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::editServingW> ui;

    editServingW();
    ~editServingW() override;

    // index: the entry's number in the meal (from 1); meal: "morning", "midday",
    // "evening" or "snack", on the day of Globals::gCurrentDate.
    foodItemPtr init(int32_t index, const std::string& meal);

    void servFractPopUp_Change();
    void servWholePopUp_Change();
    void Save_Action();
    void DonNotAddPB_Action();

    foodItemPtr tempItem;      // the working copy the pop-ups rescale
    double currentRatio = 0;   // the servings tempItem's values stand for
    bool firstRun = false;     // while true the pop-ups' changes do nothing

protected:
    void Event_Open() override;
    void Event_Close() override;

    double newRatio = 0;       // the servings chosen in the pop-ups
    foodItemPtr returnItem;    // what init returns

    void reCalculateItem();
    void rePopulateTxtFields();

private:
    void popUpChanged();

    bool answered_ = false;    // closed by one of the two buttons
};
