#pragma once
// The add dialog: one new food item for the base list, the favorites list or
// both. Made anew for every use and shown modally by the food list browser:
//
//   std::unique_ptr<addFoods> w(Window::Make<addFoods>());
//   w->init();
//   w->ShowModal();
//
// "Save Food Item" appends the item to each chosen list of the store, saves
// each list at once and closes; "Cancel", Escape and the close box store
// nothing. Return never saves.
#include "windows/foodlists/fooditemform.h"

namespace Ui { class addFoods; }

class addFoods final : public foodItemForm<Ui::addFoods> {
public:
    addFoods();
    ~addFoods() override;

    // A new empty item: category at display position 0, measure "item",
    // fraction "0", to be added to both lists.
    void init();

    void cancel_Action();
    void saveFoodItemPB_Action();
    void addToBaseRB_Action();
    void addToFavsRB_Action();
    void addToBothRB_Action();

    bool baseList = false;

protected:
    bool favList = false;
};
