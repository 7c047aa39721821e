/*
 * Shows the current user's base and favorites lists side by side, filtered to the category chosen
 * in typToShow. For each list, side() bundles its key, its selOne control, an index map from shown
 * rows to store positions, and the count of items shown. Fill and BuildIndexMap keep that map and
 * count up to date. Each action first calls readAgain for the lists it touches and stops when a
 * list had to be read. Modal add and edit dialogs are made, run and destroyed before populateLists
 * refills both lists. The non-modal item view is kept in myDisplay and closed together with this
 * window.
 */
#include "windows/foodlists/foodlist.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include "app/menu.h"
#include "common/foodlistrules.h"
#include "common/categories.h"
#include "common/globals.h"
#include "common/helpers.h"
#include "ui/message.h"
#include "ui/pictures.h"
#include "ui/selone.h"
#include "ui/sourcelists.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "platform/gui/popupmenu.h"
#include "store/userdata.h"
#include "ui_displayfooditem.h"
#include "ui_foodlist.h"
#include "windows/foodlists/addfoods.h"
#include "windows/foodlists/displayfooditem.h"
#include "windows/foodlists/editfoods.h"
#include "ui/designfonts.h"
#include "common/servings_math.h"

namespace {
// The heading text given to both list columns.
const char* const kHeading = "to Sort, Click Here";

void setIcon(QToolButton* button, const PicturePtr& picture)
{
    // A null picture leaves the button without an icon.
    if (picture)
        button->setIcon(picture->Icon());
}

}

foodList::foodList() : ui(std::make_unique<Ui::foodList>())
{
    Ui::foodList& u = *ui;
    u.setupUi(Content());
    SetTitle("Food Lists");
    SetFrame(Frame::Document, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setMenuBar(Menu().newMenuBar());
    applyDesignFontSizes(Content());
    setIcon(u.BevelButton1, arrow2());
    setIcon(u.BevelButton2, arrowLft2());
    for (selOne* list : {u.favListSelOne, u.baseListSelOne})
        list->SetHasHeading(true);
    notes.make(*u.favListSelOne, *u.baseListSelOne);

    // Connects a button's click to one of this window's member functions.
    auto onClick = [this](QAbstractButton* b, void (foodList::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(u.finishedPB, &foodList::finishedPB_Action);
    onClick(u.addNewPB, &foodList::addNewPB_Action);
    onClick(u.editFavsPB, &foodList::editFavsPB_Action);
    u.favListSelOne->HeaderPressed = [this](int column) { return favListSelOne_HeaderPressed(column); };
    u.baseListSelOne->HeaderPressed = [this](int column) { return baseListSelOne_HeaderPressed(column); };
    onClick(u.editBasePB, &foodList::editBasePB_Action);
    onClick(u.displayFavItemPB, &foodList::displayFavItemPB_Action);
    onClick(u.displayBaseItemPB, &foodList::displayBaseItemPB_Action);
    u.typToShow->Change = [this] { typToShow_Change(); };
    onClick(u.BevelButton1, &foodList::BevelButton1_Action);
    onClick(u.BevelButton2, &foodList::BevelButton2_Action);
    onClick(u.deleteFavsPB, &foodList::deleteFavsPB_Action);
    onClick(u.deleteBasePB, &foodList::deleteBasePB_Action);
    onClick(u.SaveSortFav, &foodList::SaveSortFav_Action);
    onClick(u.saveSortBase, &foodList::saveSortBase_Action);
    onClick(u.deleteALLBasePB, &foodList::deleteALLBasePB_Action);
    onClick(u.deleteALLFavsPB, &foodList::deleteALLFavsPB_Action);
}

// The browser owns the item view and deletes it with itself.
foodList::~foodList() { delete myDisplay.data(); }

void foodList::init(Window* caller)
{
    Ui::foodList& u = *ui;
    callingW = caller;
    // Cleared again in Event_Close.
    windowOpenFlags::gFoodListWOpen = true;
    ShowFittedName(u.userNameST, {}, Globals::gWhichUser);
    // The columns first, so that the fill below makes each row whole at once
    // instead of every row being touched again afterwards.
    SourceLists::SetUpColumns(*u.baseListSelOne, kHeading);
    SourceLists::SetUpColumns(*u.favListSelOne, kHeading);
    SourceLists::ShowCategories(*u.typToShow, [this] { populateLists(); });
    // Filled first: a message of the read shows over the notes.
    readAgain();
}

bool foodList::readAgain(const std::string& which)
{
    // True when a given list was not read; it is then read again and both lists are refilled
    // through populateLists.
    return SourceLists::ReadAgain(which, {ui->typToShow, [this] { populateLists(); }});
}

// True only when every list given was already read.
bool foodList::mayActOn(const std::string& which) { return !readAgain(which); }

foodList::Side foodList::side(const std::string& which)
{
    // Any key other than "base" gives the favorites side; indexRef and typCnt are the members
    // themselves, so filling through a Side updates them.
    if (which == "base")
        return {"base", ui->baseListSelOne, basIndexRef, basTypCnt};
    return {"favorites", ui->favListSelOne, favIndexRef, favTypCnt};
}

void foodList::populateLists()
{
    Ui::foodList& u = *ui;
    ShowFittedName(u.userNameST, {}, Globals::gWhichUser);
    for (const char* which : {"base", "favorites"}) {
        Side s = side(which);
        SourceLists::Fill(*s.list, *u.typToShow, SourceLists::StoreList(which), s.indexRef, s.typCnt);
    }
    notes.show();
}

void foodList::ResetReferences()
{
    for (const char* which : {"base", "favorites"}) {
        Side s = side(which);
        // Rebuilds only the index maps and counts for the current category, without refilling the
        // rows.
        SourceLists::BuildIndexMap(*ui->typToShow, SourceLists::StoreList(which), s.indexRef, s.typCnt);
    }
}

int32_t foodList::checkedItem(const std::string& which)
{
    const Side s = side(which);
    // No selection gives 0, which every caller takes as "do nothing".
    if (s.list->mySelection < 0) {
        MsgBox("No Selection Made");
        return 0;
    }
    // Turns the selected row into the item's position in the store through the index map.
    return SourceLists::CheckedPosition(*s.list, s.indexRef, SourceLists::StoreList(which));
}

void foodList::finishedPB_Action() { Close(); }

void foodList::Event_Close()
{
    windowOpenFlags::gFoodListWOpen = false;
    // Closes the item view only while one is open.
    if (windowOpenFlags::gDisplayFoodWOpen && myDisplay)
        myDisplay->Close();
}

void foodList::typToShow_Change() { populateLists(); }

bool foodList::favListSelOne_HeaderPressed(int32_t)
{
    // The selection is dropped before the column sorts, so it cannot point at a row that has
    // moved.
    return SourceLists::ClearChoiceBeforeSort(*ui->favListSelOne);
}

bool foodList::baseListSelOne_HeaderPressed(int32_t)
{
    return SourceLists::ClearChoiceBeforeSort(*ui->baseListSelOne);
}

// ---- item operations

void foodList::addNewPB_Action()
{
    // A list read only now is shown before anything joins it: the person adds
    // at the next press, to the list as it is. One refused again leaves the
    // other to add to. The item's category is chosen from the categories read.
    const auto readNow = [](const char* which, bool before) { return before && SourceLists::Unread(which).empty(); };
    // Records which lists were unread before the read below.
    const bool base = !SourceLists::Unread("base").empty(), favorites = !SourceLists::Unread("favorites").empty();
    // Stops when the categories are still unread, or when a list that was unread has just been
    // read: with base unread and read now, the person presses Add again. A list that is still
    // unread after this does not stop the dialog, which can add to the other list.
    if (readAgain() && (!SourceLists::Unread("categories").empty() || readNow("base", base) ||
                        readNow("favorites", favorites)))
        return;
    {
        // The block destroys the dialog before the lists are refilled.
        std::unique_ptr<addFoods> w(Window::Make<addFoods>());
        // Lets the dialog read a chosen list again and show it anew in this window.
        w->init([this](const std::string& which) { return readAgain(which); });
        w->ShowModal();
    }
    populateLists();
}

void foodList::editItem(const std::string& which)
{
    // checkedItem runs only when the list is read, so a list just read never acts on a stale
    // selection.
    const int32_t p = mayActOn(which) ? checkedItem(which) : 0;
    if (p == 0)
        return;
    {
        std::unique_ptr<editFoods> w(Window::Make<editFoods>());
        w->init(which, p);
        w->ShowModal();
    }
    populateLists();
}

void foodList::editFavsPB_Action() { editItem("favorites"); }
void foodList::editBasePB_Action() { editItem("base"); }

void foodList::copyAcross(const std::string& from, const std::string& to)
{
    // Both lists: a copy into a list read only now would not see what it holds.
    const int32_t p = mayActOn({}) ? checkedItem(from) : 0;
    userData* data = Globals::gCurrentData.get();
    if (p == 0 || !data)
        return;
    // The same object goes into the other list; edits replace objects, never change them.
    data->addAndSave(*SourceLists::StoreList(from).at(p), to);
    populateLists();
}

void foodList::BevelButton1_Action() { copyAcross("favorites", "base"); }
void foodList::BevelButton2_Action() { copyAcross("base", "favorites"); }

void foodList::deleteFavsPB_Action()
{
    if (const int32_t p = mayActOn("favorites") ? checkedItem("favorites") : 0)
        DeleteItem(p, "favorites");
}

void foodList::deleteBasePB_Action()
{
    if (const int32_t p = mayActOn("base") ? checkedItem("base") : 0)
        DeleteItem(p, "base");
}

void foodList::DeleteItem(int32_t index, const std::string& which)
{
    const foodItemPtr* entry = SourceLists::StoreList(which).at(index);
    userData* data = Globals::gCurrentData.get();
    if (entry && data) {
        const std::string text = Chr(13) + "Do you wish to delete" + Chr(13) + Chr(13) + (*entry)->name + " ?";
        std::unique_ptr<message> ask(Window::Make<message>());
        // A false answer from the message is the confirmation.
        if (!ask->init(text))
            data->deleteFoodItem(index, which);
    }
    populateLists();
}

void foodList::deleteALLFavsPB_Action() { DeleteAll("favorites"); }
void foodList::deleteALLBasePB_Action() { DeleteAll("base"); }

void foodList::DeleteAll(const std::string& which)
{
    if (!mayActOn(which))
        return;
    Side s = side(which);
    // The number of items shown for the current category.
    const int32_t n = s.typCnt;
    if (n < 1) {
        MsgBox("There are no Items in this Category");
        return;
    }
    const std::string what = which == "favorites" ? "Do you wish to delete ALL Favorites List Items for"
                                                  : "Do you wish to delete ALL BaseList Items for";
    const std::string text =
        Chr(13) + what + Chr(13) + Chr(13) + SourceLists::CategoryNameShown(*ui->typToShow) + " ?";
    std::unique_ptr<message> ask(Window::Make<message>());
    userData* data = Globals::gCurrentData.get();
    if (!ask->init(text) && data) {
        // One save for the whole category, so a failure says so once.
        std::vector<int32_t> items;
        // The map is read from position 1 up to the count; UBound keeps k inside it.
        for (int32_t k = 1; k <= n && k <= UBound(s.indexRef); ++k)
            items.push_back(s.indexRef[k]);
        // The store positions of all items shown go to deleteFoodItems together.
        data->deleteFoodItems(items, which);
    }
    populateLists();
}

// ---- sort order

void foodList::SaveSortFav_Action() { saveTheSort("favorites"); }
void foodList::saveSortBase_Action() { saveTheSort("base"); }

void foodList::saveTheSort(const std::string& which)
{
    userData* data = Globals::gCurrentData.get();
    // Keys other than "base" and "favorites" are refused before anything is read.
    if (!data || (which != "base" && which != "favorites") || !mayActOn(which))
        return;
    const Side s = side(which);
    const SourceLists::FoodList foods = SourceLists::StoreList(which);
    std::vector<int32_t> shown;
    // For each shown row k, counted from 0, the store position in the order the rows are shown
    // now, for example after a column sort.
    for (int32_t k = 0; k < s.typCnt; ++k)
        shown.push_back(SourceLists::PositionOfRow(*s.list, k, s.indexRef, foods));
    std::vector<foodItemPtr>& list = which == "base" ? data->userBase : data->userFavorites;
    // The edit runs only once the list is known: a list refused before it said why.
    bool edited = false, written = false;
    const bool saved = data->changeList(which, [&] {
        edited = true;
        // WriteShownOrder rewrites the list in the shown order; a false result also becomes the
        // lambda's result.
        written = FoodListRules::WriteShownOrder(list, foods.count, shown);
        return written;
    });
    // edited stays false when changeList refused the list without running the edit, and it has
    // already said why.
    if (edited && !written) {
        MsgBox(which == "base" ? "Error; minimum not found in  the Base List"
                               : "Error; minimum not found in Favorites List");
        return;
    }
    // Read back only what was written: a failed save has put the old order back.
    if (saved)
        data->readDB(which);
    populateLists();
}

// ---- the food item view

void foodList::showItem(const std::string& which)
{
    const int32_t p = mayActOn(which) ? checkedItem(which) : 0;
    if (p == 0)
        return;
    // At most one item view is open: any earlier one is closed first.
    if (windowOpenFlags::gDisplayFoodWOpen && myDisplay)
        myDisplay->Close();
    displayFoodItem(p, which);
}

void foodList::displayFavItemPB_Action() { showItem("favorites"); }
void foodList::displayBaseItemPB_Action() { showItem("base"); }

void foodList::displayFoodItem(int32_t index, const std::string& which)
{
    // Closed again here for callers that do not pass through showItem.
    if (myDisplay && myDisplay->IsOpen())
        myDisplay->Close();
    // Makes a new view and stores it in myDisplay, replacing the closed one.
    auto* view = Window::MakeInto<::displayFoodItem>(myDisplay);
    const foodItemPtr* entry = SourceLists::StoreList(which).at(index);
    if (!entry)
        return;
    // The view shows a copy, never the stored item.
    const foodItemPtr item = Globals::gCurrentData->copyItem(*entry);
    Ui::displayFoodItem& v = *view->ui;
    ShowFittedName(v.foodNameST, {}, item->name);
    SetLabelText(v.caloriesST, Globals::oneDecimal(item->kiloCalories));
    SetLabelText(v.fatST, Globals::oneDecimal(item->fatGrams));
    SetLabelText(v.fiberST, Globals::oneDecimal(item->fiberGrams));
    SetLabelText(v.proteinST, Globals::oneDecimal(item->protienGrams));
    SetLabelText(v.sugarST, Globals::oneDecimal(item->sugarGrams));
    SetLabelText(v.carbsST, Globals::oneDecimal(item->carbGrams));
    // The category id is turned into its name for display.
    ShowFittedName(v.foodTypST, {}, SourceLists::CategoryName(item->foodTypIndex));
    SetLabelText(v.servSizeST, servingsMath::servingSizeText(*item));
}
