#pragma once
// The small store the food list and food log windows are tried on: Ann's, with
// three categories shown in an order that differs from their ids and a base
// and favorites list spread over them.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "common/globals.h"
#include "common/records.h"
#include "store/userdata.h"
#include "user_folder.h"

namespace TestSupport {

struct SampleCategories {
    // Category ids 0..2, shown as Snacks, Breads, Fruits.
    static constexpr int kBreads = 0, kFruits = 1, kSnacks = 2;
};

// Puts the Globals back to their first values and makes the sample store, with
// the foods `food(name, category)` makes, the current data of Ann in the
// folder, its lists and categories saved (so read, as a user's opening reads
// them); false when the folders could not be made or a save failed.
inline bool startSampleStore(const UserFolder& folder,
                             const std::function<foodItemPtr(const std::string& name, int category)>& food)
{
    using C = SampleCategories;
    Globals::resetToFirstValues();
    Globals::gWhichUser = "Ann";
    if (!folder.pointGlobals())
        return false;
    Globals::gCurrentData = std::make_shared<userData>();
    userData& store = *Globals::gCurrentData;
    store.init();

    Globals::gCategoryCount = 3;
    Globals::gCategory[C::kBreads] = "Breads";
    Globals::gCategory[C::kFruits] = "Fruits";
    Globals::gCategory[C::kSnacks] = "Snacks";
    Globals::gCatOrder = {C::kSnacks, C::kBreads, C::kFruits};

    for (auto [name, cat] : std::vector<std::pair<std::string, int>>{
             {"Rye bread", C::kBreads}, {"Pretzels", C::kSnacks}, {"Apple", C::kFruits}, {"Crackers", C::kSnacks},
             {"Almonds", C::kSnacks}, {"Bagel", C::kBreads}, {"Zucchini chips", C::kSnacks}})
        store.addFoodItem(food(name, cat), "base");
    for (auto [name, cat] : std::vector<std::pair<std::string, int>>{
             {"Banana", C::kFruits}, {"Popcorn", C::kSnacks}, {"Toast", C::kBreads}})
        store.addFoodItem(food(name, cat), "favorites");
    return store.saveDB("base") && store.saveDB("favorites") && store.saveCategories();
}

}
