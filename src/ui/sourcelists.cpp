/*
 * Joins the current store (Globals::gCurrentData) to the windows' category pop-up and check lists.
 * BuildIndexMap maps keys 1..typCnt to the food-list positions of the chosen category. Fill writes
 * one row per key, with the key in hidden column 0. PositionOfRow goes back from a row through its
 * key and the map to a position. Anything taken from the store is first checked with Unread, so
 * nothing not read is offered as data; ReadAgain reads again what was not read, then refills, and
 * Notes shows the same Unread state over the lists.
 */
#include "ui/sourcelists.h"

#include <algorithm>
#include <QLabel>
#include "common/categories.h"
#include "common/globals.h"
#include "ui/notreadnote.h"
#include "ui/selone.h"
#include "platform/core/text.h"
#include "platform/gui/popupmenu.h"
#include "store/userdata.h"

namespace SourceLists {

const foodItemPtr* FoodList::at(int32_t position) const
{
    // count alone does not bound the vector, so the position is tested against both count and
    // UBound, and a null slot is refused too.
    if (!foods || position < 1 || position > count || position > UBound(*foods) || !(*foods)[position])
        return nullptr;
    return &(*foods)[position];
}

FoodList StoreList(const std::string& which)
{
    userData* data = Globals::gCurrentData.get();
    // What memory holds of a list not read is not the list.
    if (!data || !Unread(which).empty())
        return {};
    // Any other key gives an empty FoodList, as does having no store.
    if (which == "base")
        return {&data->userBase, data->baseCount};
    if (which == "favorites")
        return {&data->userFavorites, data->favoriteCount};
    return {};
}

std::string Unread(const std::string& which)
{
    const userData* data = Globals::gCurrentData.get();
    if (!data)
        return {};
    // Only "categories" goes to its own query; any other key is passed to listUnread as it is.
    return which == "categories" ? data->categoriesUnread() : data->listUnread(which);
}

void FillCategoryPopUp(PopupMenu& typToShow)
{
    typToShow.DeleteAllRows();
    // Categories not read would be named as the built-in ones.
    const bool read = Unread("categories").empty();
    // Disabled and left empty together: with the categories not read, the pop-up neither shows nor
    // offers a category.
    typToShow.setEnabled(read);
    const auto& order = Globals::gCatOrder;
    // Bounded by gCategoryCount and by the order's size, whichever is smaller: a count of 12 with
    // 10 ids in order gives 10 rows.
    for (int i = 0; read && i < Globals::gCategoryCount && i < static_cast<int>(order.size()); ++i)
        typToShow.AddRow(Categories::NameOf(order[i]));
}

void ShowCategories(PopupMenu& typToShow, const std::function<void()>& fillLists)
{
    FillCategoryPopUp(typToShow);
    // Choosing row 0 fills the lists through the pop-up's Change, so fillLists is called directly
    // only when there is no row, for instance with the categories not read.
    if (typToShow.ListCount() > 0)
        typToShow.SetListIndex(0);
    else
        fillLists();
}

namespace {
// The lists `which` and the categories, each where it was not read, read as
// the user's opening reads them, in its order; true where one was not read.
bool readUnread(userData& data, const std::string& which)
{
    bool any = false;
    // "" matches both lists and "categories" matches neither, so with "categories" only the
    // categories can be read again.
    for (const char* list : {"base", "favorites"})
        if ((which.empty() || which == list) && !data.listUnread(list).empty()) {
            data.readDB(list);
            any = true;
        }
    // The categories are read again whenever they were not read, whatever `which` names.
    if (!data.categoriesUnread().empty()) {
        data.readCategories();
        any = true;
    }
    return any;
}
}

bool ReadAgain(const std::string& which, const Shown& shown)
{
    userData* data = Globals::gCurrentData.get();
    // False when everything was read: the caller goes on, and nothing shown is refilled.
    if (!data || !readUnread(*data, which))
        return false;
    if (!shown.typToShow)
        return true;
    // Categories not read before left the pop-up empty; still not read, it is emptied.
    if (shown.typToShow->ListCount() == 0 || !Unread("categories").empty())
        ShowCategories(*shown.typToShow, shown.fillLists);
    else
        shown.fillLists();
    // True even when the read failed again: the action still stops.
    return true;
}

bool CategoryShown(const PopupMenu& typToShow, int32_t& id)
{
    const int row = typToShow.ListIndex();
    // Row -1 (nothing chosen) and rows past the ids in display order are refused.
    if (row < 0 || row >= Globals::gCategoryCount || row >= static_cast<int>(Globals::gCatOrder.size()))
        return false;
    id = Globals::gCatOrder[row];
    return true;
}

std::string CategoryNameShown(const PopupMenu& typToShow)
{
    int32_t id = 0;
    // The id stays 0 and unused when no category is shown.
    return CategoryShown(typToShow, id) ? CategoryName(id) : std::string();
}

std::string CategoryName(int32_t id)
{
    // While the categories are not read, even a known id gives "".
    return Unread("categories").empty() ? Categories::NameOf(id) : std::string();
}

void SetUpColumns(selOne& list, const std::string& heading)
{
    // Column 0 is the key, column 1 the check box, column 2 the name; its 0% width hides the key.
    list.SetColumnCount(3);
    list.SetHeading(1, " ");
    list.SetHeading(2, heading);
    list.SetColumnWidths("0%,10%,90%");
    list.SetColumnType(1, Listbox::TypeCheckbox);
}

void BuildIndexMap(const PopupMenu& typToShow, const FoodList& foods, std::vector<int32_t>& indexRef, int32_t& typCnt)
{
    // The map is emptied first, then grows by one entry per match, and entry 0 stays unused.
    // Matches at positions 3 and 7 give indexRef[1] = 3, indexRef[2] = 7 and typCnt 2.
    Redim(indexRef, 0);
    typCnt = 0;
    int32_t id = 0;
    if (!foods.foods || !CategoryShown(typToShow, id))
        return;
    // The smaller of count and UBound, so the loop never reads past the vector.
    const int32_t n = std::min<int32_t>(foods.count, UBound(*foods.foods));
    for (int32_t i = 1; i <= n; ++i) {
        const foodItemPtr& item = (*foods.foods)[i];
        if (!item || item->foodTypIndex != id)
            continue;
        ++typCnt;
        Redim(indexRef, typCnt);
        indexRef[typCnt] = i;
    }
}

void Fill(selOne& list, const PopupMenu& typToShow, const FoodList& foods, std::vector<int32_t>& indexRef,
          int32_t& typCnt)
{
    BuildIndexMap(typToShow, foods, indexRef, typCnt);
    list.DeleteAllRows();
    Listbox::Rows rows = list.NewRows(typCnt);
    // Row k gets key Str(k), an empty check cell and the name of the item at indexRef[k]; typCnt
    // is 0 whenever foods.foods is null, so nothing is dereferenced then.
    for (int32_t k = 1; k <= typCnt; ++k)
        rows.Add({Str(k), {}, (*foods.foods)[indexRef[k]]->name.view()});
    list.AddRows(rows);
    // The rows were replaced, so any earlier row numbers name nothing.
    list.prevSelection = -1;
    list.mySelection = -1;
    // An empty food list leaves the scroll position as it was.
    if (foods.foods && foods.count > 0)
        list.SetScrollPosition(0);
}

int32_t PositionOfRow(const selOne& list, int row, const std::vector<int32_t>& indexRef, const FoodList& foods)
{
    if (row < 0 || row >= list.ListCount())
        return 0;
    // The key, not the row number, is followed, so a re-sorted list still maps: row 0 carrying key
    // "5" gives indexRef[5].
    const int32_t k = DoubleToInt32(Val(list.Cell(row, 0)));
    if (k < 1 || k > UBound(indexRef))
        return 0;
    const int32_t p = indexRef[k];
    // The position is checked against the list as it is now, so one changed since the map was
    // built gives 0.
    return foods.at(p) ? p : 0;
}

int32_t CheckedPosition(const selOne& list, const std::vector<int32_t>& indexRef, const FoodList& foods)
{
    // A mySelection of -1 fails the row test in PositionOfRow and gives 0.
    return PositionOfRow(list, list.mySelection, indexRef, foods);
}

bool ClearChoiceBeforeSort(selOne& list)
{
    // Touch only the checked rows: each change makes the view look its row up.
    for (int r = 0; r < list.ListCount(); ++r)
        if (list.CellCheck(r, 1))
            list.SetCellCheck(r, 1, false);
    // No row is left selected, so no selection points at a row the sort moves.
    list.SetListIndex(-1);
    list.mySelection = -1;
    // The checked row's number means nothing once the rows move.
    list.prevSelection = -1;
    list.SetScrollPosition(0);
    return false;
}

void Notes::make(selOne& favoritesList, selOne& baseList)
{
    QWidget* parent = favoritesList.parentWidget();
    // The notes are made on the favorites list's parent at each list's place; the categories note
    // covers the area joining both lists.
    favorites = MakeNotReadNote(parent, favoritesList.geometry(), "favoritesNotReadNote");
    base = MakeNotReadNote(parent, baseList.geometry(), "baseNotReadNote");
    categories = MakeNotReadNote(parent, favoritesList.geometry().united(baseList.geometry()),
                                 "categoriesNotReadNote");
}

void Notes::show()
{
    const std::string categoriesUnread = Unread("categories");
    // The categories' reason is fetched once and also decides whether the list notes are shown.
    ShowNotRead(categories, "The categories could not be read, so no food list is shown by them.", categoriesUnread,
                "Opening this window again, or your next action on a list, reads them again");
    // Under the categories' note a list's own would only be hidden.
    const auto list = [&](QLabel* note, const std::string& which, const std::string& name) {
        // An empty reason hides the note, so while the categories are not read, both list notes
        // stay hidden.
        ShowNotRead(note, "The " + name + " could not be read, so it is not shown.",
                    categoriesUnread.empty() ? Unread(which) : std::string(),
                    "Opening this window again, or your next action on this list, reads it again");
    };
    list(favorites, "favorites", "favorites list");
    list(base, "base", "base list");
}

}
