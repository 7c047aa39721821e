#pragma once
// The food item view: one item of a food list, read-only, in a small untitled
// window that is not modal. The food list browser makes it, fills its labels
// and keeps it while it is open; at most one is open at a time
// (windowOpenFlags::gDisplayFoodWOpen is true while one is).
#include <memory>
#include "platform/gui/window.h"

namespace Ui { class displayFoodItem; }

class displayFoodItem final : public Window {
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::displayFoodItem> ui;

    displayFoodItem();
    ~displayFoodItem() override;

    void cancel_Action();

protected:
    void Event_Open() override;
    void Event_Close() override;

};
