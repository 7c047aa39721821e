#pragma once
// The food lists of one category as the windows show them: a category pop-up
// in display order, and check lists whose rows carry a hidden key in column 0.
// The index map of a list gives at entry k (1..count) the food list position of
// the row whose key is k; entry 0 is unused. Rows may be re-sorted by a header
// click: the key, never the row number, names the item.
//
// Used by every window that shows the favorites and base lists by category.
//
// A list or the categories that could not be read are shown as not read,
// never as empty: the list has no rows and a note over it says why (with
// the categories not read, no list is shown by them and one note over both
// says so), the pop-up lists no category, and no category is named.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "common/records.h"

class PopupMenu;
class QLabel;
class selOne;

namespace SourceLists {

// One food list: its entries (entry 0 unused) and count; no entries when the
// store holds no such list or could not read it.
struct FoodList {
    const std::vector<foodItemPtr>* foods = nullptr;
    int32_t count = 0;
    // The item at a position, nullptr outside 1..count.
    const foodItemPtr* at(int32_t position) const;
};
// The current user's list of that key ("base", "favorites").
FoodList StoreList(const std::string& which);

// Why the current user's list "base" or "favorites", or with "categories"
// their categories, could not be read; "" where it was read (or found
// missing, or found damaged and kept aside at the next save).
std::string Unread(const std::string& which);

// Empties the pop-up and adds the category names in display order; no row
// chosen. Categories not read give no row, and the pop-up is disabled.
void FillCategoryPopUp(PopupMenu& typToShow);
// Fills the pop-up and chooses its first row, which fills the lists through
// its Change event; where it has no row, `fillLists` fills them.
void ShowCategories(PopupMenu& typToShow, const std::function<void()>& fillLists);

// What a window shows of the lists by category: its pop-up, and what fills
// its lists for the category shown. None for a window that shows no list.
struct Shown {
    PopupMenu* typToShow = nullptr;
    std::function<void()> fillLists;
};
// Before an action: reads again, as opening the user does, the categories
// where they were not read and the list `which` ("base", "favorites", "" for
// both, "categories" for none) where it was not, and then shows `shown` anew
// (the pop-up anew where the categories had left it empty or are still not
// read, otherwise the lists alone). True where one was not read: an action
// on it then goes no further, so that the person acts on what is shown now.
// A read refused again says why, once in the person's action.
bool ReadAgain(const std::string& which = {}, const Shown& shown = {});

// The category id at the pop-up's chosen row; false when no row (or a row with
// no display position) is chosen.
bool CategoryShown(const PopupMenu& typToShow, int32_t& id);
// The name of the category shown, "" when none is (or its id has no name).
std::string CategoryNameShown(const PopupMenu& typToShow);
// The name of a category id, "" for an id with no name or where the
// categories were not read.
std::string CategoryName(int32_t id);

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

// The notes over a window's favorites and base lists (see the top).
class Notes {
public:
    // Made hidden, over each list and over both.
    void make(selOne& favorites, selOne& base);
    // Shown or hidden as the store stands now.
    void show();

    QLabel* favorites = nullptr;
    QLabel* base = nullptr;
    QLabel* categories = nullptr;
};

}
