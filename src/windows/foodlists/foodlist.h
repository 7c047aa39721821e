#pragma once
// The food list browser: the favorites list (left) and the base list (right)
// of the current user, one category at a time. From it the user adds, edits,
// copies across, deletes and re-sorts food items; every change is saved to the
// list's file before the handler ends (one save per action), a change whose save
// failed is taken back, and the store's unsaved-changes flag is never touched.
//
// A list or the categories not read are shown as not read (SourceLists):
// opening the window reads them again, and so does the next action on a
// list, which then goes no further (an add goes on once they are read, each
// list read first by the store's gate).
//
// Made by the main window (App().foodListW), then init(callingW). It never
// refuses to close; closing it closes an open food item view too.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <QPointer>
#include "platform/gui/window.h"
#include "ui/sourcelists.h"

class selOne;
namespace Ui { class foodList; }

class foodList final : public Window {
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::foodList> ui;

    foodList();
    ~foodList() override;

    QPointer<Window> callingW;
    // The food item view made last (Window::MakeInto); used only while it is
    // open. The browser frees the one it still holds when it goes.
    QPointer<Window> myDisplay;

    // Rows of the category shown: entry k (1..count) of an index map is the food
    // list position of the row whose key column holds k. Entry 0 is unused.
    int32_t favTypCnt = 0;
    int32_t basTypCnt = 0;
    std::vector<int32_t> favIndexRef = std::vector<int32_t>(1, 0);
    std::vector<int32_t> basIndexRef = std::vector<int32_t>(1, 0);

    // Fills the window for the current user, on the first category shown.
    void init(Window* callingW);
    // Refills both lists and their maps for the category shown; no row checked.
    void populateLists();
    // The notes over the lists, or the categories, not read.
    SourceLists::Notes notes;
    // Rebuilds both maps and counts alone, leaving the rows as they are.
    void ResetReferences();
    // Writes the order the list box of "base" or "favorites" shows back into
    // the list and its file.
    void saveTheSort(const std::string& which);
    // Opens a view of the entry at that position of "base" or "favorites".
    void displayFoodItem(int32_t index, const std::string& which);
    // Ask first, then delete one entry, or every item of the category shown.
    void DeleteItem(int32_t index, const std::string& which);
    void DeleteAll(const std::string& which);

    // Control handlers
    void finishedPB_Action();
    void addNewPB_Action();
    void editFavsPB_Action();
    bool favListSelOne_HeaderPressed(int32_t column);
    bool baseListSelOne_HeaderPressed(int32_t column);
    void editBasePB_Action();
    void displayFavItemPB_Action();
    void displayBaseItemPB_Action();
    void typToShow_Change();
    void BevelButton1_Action();
    void BevelButton2_Action();
    void deleteFavsPB_Action();
    void deleteBasePB_Action();
    void SaveSortFav_Action();
    void saveSortBase_Action();
    void deleteALLBasePB_Action();
    void deleteALLFavsPB_Action();

protected:
    void Event_Close() override;

private:
    struct Side {
        const char* key;
        selOne* list;
        std::vector<int32_t>& indexRef;
        int32_t& typCnt;
    };
    Side side(const std::string& which);
    // Before an action on a list: where it or the categories were not read,
    // they are read again and shown, and the action goes no further.
    bool mayActOn(const std::string& which);
    // SourceLists::ReadAgain for this window's lists.
    bool readAgain(const std::string& which = {});
    // The store position of the checked row of that list; 0 (after the
    // message) when no row is checked.
    int32_t checkedItem(const std::string& which);
    void editItem(const std::string& which);
    void copyAcross(const std::string& from, const std::string& to);
    void showItem(const std::string& which);

};
