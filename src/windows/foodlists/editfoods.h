#pragma once
// The edit dialog: changes or deletes one item of the base or favorites list.
// Made anew for every use and shown modally by the food list browser:
//
//   std::unique_ptr<editFoods> w(Window::Make<editFoods>());
//   w->init("base", position);
//   w->ShowModal();
//
// It works on a copy: "Save Changes" puts a new copy into the entry's place
// and saves that list; "Cancel", Escape and the close box change nothing.
// Saving an untouched item stores the very values it was opened with. Return
// never saves.
#include <cstdint>
#include <string>
#include "windows/foodlists/fooditemform.h"

namespace Ui { class editFoods; }

class editFoods final : public foodItemForm<Ui::editFoods> {
public:
    editFoods();
    ~editFoods() override;

    // whichDB "base" or "favorites", index the entry's position (1..count).
    // Another key or a position with no entry opens an empty item that
    // "Save Changes" does not store.
    void init(const std::string& whichDB, int32_t index);

    void cancelPB_Action();
    void deleteItemPB_Action();
    void savePB_Action();

protected:
    int32_t theIndex = 0;
    std::string theDB;
};
