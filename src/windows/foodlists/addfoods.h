#pragma once
// The add dialog: one new food item for the base list, the favorites list or
// both. Made anew for every use and shown modally by the food list browser:
//
//   std::unique_ptr<addFoods> w(Window::Make<addFoods>());
//   w->init(readAgain);
//   w->ShowModal();
//
// "Save Food Item" appends the item to each chosen list of the store, saves
// each list at once and closes; where a chosen list was not read, it reads
// that list again (through `readAgain`, which shows it anew behind) and
// stays open with nothing added; "Cancel", Escape and the close box store
// nothing. Return never saves.
#include <functional>
#include <string>
#include "windows/foodlists/fooditemform.h"

namespace Ui { class addFoods; }

class addFoods final : public foodItemForm<Ui::addFoods> {
public:
    addFoods();
    ~addFoods() override;

    // A new empty item: category at display position 0, measure "item",
    // fraction "0", to be added to both lists. `readAgain` reads again the
    // lists given (SourceLists::ReadAgain's `which`) where they were not read
    // and shows them anew; true where one was not read. By default the lists
    // are read and nothing is shown.
    void init(std::function<bool(const std::string&)> readAgain = {});

    void cancel_Action();
    void saveFoodItemPB_Action();
    void addToBaseRB_Action();
    void addToFavsRB_Action();
    void addToBothRB_Action();

    bool baseList = false;

protected:
    bool favList = false;

private:
    std::function<bool(const std::string&)> readAgain_;
};
