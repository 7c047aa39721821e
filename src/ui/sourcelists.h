#pragma once
// The food lists of one category as the windows show them: a category pop-up
// in display order, and check lists whose rows carry a hidden key in column 0.
// The index map of a list gives at entry k (1..count) the food list position of
// the row whose key is k; entry 0 is unused. Rows may be re-sorted by a header
// click: the key, never the row number, names the item.
//
// Used by every window that shows the favorites and base lists by category.
#include <cstdint>
#include <string>
#include <vector>
#include "common/records.h"

class PopupMenu;
class selOne;

namespace SourceLists {

// One food list: its entries (entry 0 unused) and count; no entries when the
// store holds no such list.
struct FoodList {
    const std::vector<foodItemPtr>* foods = nullptr;
    int32_t count = 0;
    // The item at a position, nullptr outside 1..count.
    const foodItemPtr* at(int32_t position) const;
};
// The current user's list of that key ("base", "favorites").
FoodList StoreList(const std::string& which);

// Empties the pop-up and adds the category names in display order; no row chosen.
void FillCategoryPopUp(PopupMenu& typToShow);
// The category id at the pop-up's chosen row; false when no row (or a row with
// no display position) is chosen.
bool CategoryShown(const PopupMenu& typToShow, int32_t& id);
// The name of the category shown, "" when none is (or its id has no name).
std::string CategoryNameShown(const PopupMenu& typToShow);

// Three columns: the hidden key, the check box, the names under `heading`.
void SetUpColumns(selOne& list, const std::string& heading);

// Rebuilds the index map and count of one food list for the category shown,
// without touching any list rows. No category shown gives an empty map.
void BuildIndexMap(const PopupMenu& typToShow, const FoodList& foods, std::vector<int32_t>& indexRef, int32_t& typCnt);
// Fills a check list with the rows of one food list for the category shown, in
// stored order, keys 1..count, and rebuilds its map and count. No row is
// checked afterwards; a filled list is scrolled to the top.
void Fill(selOne& list, const PopupMenu& typToShow, const FoodList& foods, std::vector<int32_t>& indexRef,
          int32_t& typCnt);

// The food list position of a row through its key, 0 when the row, its key or
// the position names no item.
int32_t PositionOfRow(const selOne& list, int row, const std::vector<int32_t>& indexRef, const FoodList& foods);
// The same for the checked row (mySelection).
int32_t CheckedPosition(const selOne& list, const std::vector<int32_t>& indexRef, const FoodList& foods);

// A header click: clears the check marks, the selection and the remembered
// checked row, scrolls to the top, and returns false so the list sorts itself.
bool ClearChoiceBeforeSort(selOne& list);

}
