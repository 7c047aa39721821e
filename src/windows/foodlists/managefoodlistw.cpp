/*
 * Drives the food list manager. The constructor wires each control to its handler. init fills the
 * user pop-up and the categories, then reads the lists, and populateLists refills both list boxes
 * for the category shown. Every button that changes a list goes through mayActOn
 * (showsCurrentUser, then readAgain) and a confirmation, makes its change through the store's
 * changeList, then refills the lists. saveTheUser, set at each refill, is the user every action
 * checks against; importUser, set by the pop-up, is the user an import reads from.
 */
#include "windows/foodlists/managefoodlistw.h"

#include <QPushButton>
#include "app/foodlistimport.h"
#include "app/menu.h"
#include "common/globals.h"
#include "ui/designfonts.h"
#include "ui/message.h"
#include "ui/selone.h"
#include "ui/shownuser.h"
#include "ui/sourcelists.h"
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "platform/gui/popupmenu.h"
#include "store/userdata.h"
#include "ui_managefoodlistw.h"

namespace {
// OK in a confirmation that ends with the warning that it cannot be undone.
bool confirmed(const std::string& question)
{
    // The message's init returns false for OK, so its result is negated; the two carriage returns
    // set the warning apart from the question.
    std::unique_ptr<message> m(Window::Make<message>());
    return !m->init(question + Chr(13) + Chr(13) + "This action cannot be undone !");
}
}

manageFoodListW::manageFoodListW() : ui(std::make_unique<Ui::manageFoodListW>())
{
    ui->setupUi(Content());
    SetTitle("Manage Food List Files");
    SetFrame(Frame::Document, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setMenuBar(Menu().newMenuBar());
    applyDesignFontSizes(Content());
    Ui::manageFoodListW& u = *ui;
    for (selOne* list : {u.favListSelOne, u.baseListSelOne})
        list->SetHasHeading(true);
    notes_.make(*u.favListSelOne, *u.baseListSelOne);

    // Connects a button's click to a member handler, so each button below takes one line.
    auto onClick = [this](QPushButton* b, void (manageFoodListW::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(u.finishedPB, &manageFoodListW::finishedPB_Action);
    u.favListSelOne->HeaderPressed = [this](int column) { return favListSelOne_HeaderPressed(column); };
    u.baseListSelOne->HeaderPressed = [this](int column) { return baseListSelOne_HeaderPressed(column); };
    u.typToShow->Change = [this] { typToShow_Change(); };
    onClick(u.clearFavsB, &manageFoodListW::clearFavsB_Action);
    onClick(u.resertFavsB, &manageFoodListW::resertFavsB_Action);
    onClick(u.clearBaseB, &manageFoodListW::clearBaseB_Action);
    onClick(u.resertBaseB, &manageFoodListW::resertBaseB_Action);
    onClick(u.importBaseB, &manageFoodListW::importBaseB_Action);
    onClick(u.importFavs, &manageFoodListW::importFavs_Action);
    u.UserNamesPopUp->Change = [this] { UserNamesPopUp_Change(); };
}

manageFoodListW::~manageFoodListW() = default;

void manageFoodListW::init(Window* opener)
{
    using namespace Globals;
    Ui::manageFoodListW& u = *ui;
    callingW = opener;
    // Set here and cleared only by Event_Close.
    windowOpenFlags::gListFileWOpen = true;
    ShowFittedName(u.userNameST, {}, gWhichUser);
    // The columns first: choosing the first category fills the lists.
    SourceLists::SetUpColumns(*u.baseListSelOne, "to Sort, Click Here");
    SourceLists::SetUpColumns(*u.favListSelOne, "to Sort, Click Here");
    SourceLists::ShowCategories(*u.typToShow, [this] { populateLists(); });

    u.UserNamesPopUp->DeleteAllRows();
    int current = -1;
    // Names are 1-based with entry 0 unused, so pop-up row i - 1 holds name i, and the loop also
    // stops at the vector's end when gUserCount is larger. Example: a current user at index 3
    // selects row 2.
    for (int32_t i = 1; i <= gUserCount && i < static_cast<int32_t>(gUserName.size()); ++i) {
        u.UserNamesPopUp->AddRow(gUserName[i]);
        if (gUserName[i] == gWhichUser)
            current = i - 1;   // the last equal name wins
    }
    if (current >= 0)
        u.UserNamesPopUp->SetListIndex(current);
    saveTheUser = gWhichUser;
    importUser = gWhichUser;
    // Cleared only after the pop-up is set, so any Change event raised by AddRow or SetListIndex
    // is ignored by UserNamesPopUp_Change, and importUser stays the current user.
    firstRun = false;
    // Filled first: a message of the read shows over the notes.
    readAgain();
}

bool manageFoodListW::readAgain(const std::string& which)
{
    return SourceLists::ReadAgain(which, {ui->typToShow, [this] { populateLists(); }});
}

void manageFoodListW::populateLists()
{
    Ui::manageFoodListW& u = *ui;
    // From here on, showsCurrentUser compares the current user with this one.
    saveTheUser = Globals::gWhichUser;
    ShowFittedName(u.userNameST, {}, saveTheUser);
    SourceLists::Fill(*u.baseListSelOne, *u.typToShow, SourceLists::StoreList("base"), basIndexRef, basTypCnt);
    SourceLists::Fill(*u.favListSelOne, *u.typToShow, SourceLists::StoreList("favorites"), favIndexRef, favTypCnt);
    notes_.show();
}

bool manageFoodListW::showsCurrentUser()
{
    // Another user's categories: the pop-up is filled anew.
    return ShowsCurrentUser(saveTheUser,
                            [this] { SourceLists::ShowCategories(*ui->typToShow, [this] { populateLists(); }); });
}

bool manageFoodListW::mayActOn(const std::string& which)
{
    // A changed current user refills the categories and stops the action before any list is read.
    if (!showsCurrentUser())
        return false;
    // Read again, or refused once more with the read's message: the person
    // sees the list before a change of the whole of it.
    return !readAgain(which);
}

void manageFoodListW::finishedPB_Action() { Close(); }

bool manageFoodListW::favListSelOne_HeaderPressed(int32_t)
{
    return SourceLists::ClearChoiceBeforeSort(*ui->favListSelOne);
}

bool manageFoodListW::baseListSelOne_HeaderPressed(int32_t)
{
    return SourceLists::ClearChoiceBeforeSort(*ui->baseListSelOne);
}

void manageFoodListW::typToShow_Change() { populateLists(); }

void manageFoodListW::clearList(const std::string& whichDB, const std::string& question)
{
    if (!mayActOn(whichDB) || !confirmed(question))
        return;
    userData& data = *Globals::gCurrentData;
    // The lambda returns true to report that the list changed; the refill after changeList shows
    // whatever the list then holds.
    data.changeList(whichDB, [&] {
        data.clearList(whichDB);
        return true;
    });
    populateLists();
}

void manageFoodListW::clearFavsB_Action()
{
    clearList("favorites", "Do you wish to Clear all the Favorites food items ?");
}

void manageFoodListW::clearBaseB_Action()
{
    clearList("base", "Do you wish to Clear all the Base food items ?");
}

void manageFoodListW::resertFavsB_Action()
{
    // The favorites become copies of the base list.
    if (!mayActOn({}) || !confirmed("Do you wish to set all user Favorites food items to the Base values?"))
        return;
    // The copies are made of the base list as its file holds it.
    userData& data = *Globals::gCurrentData;
    // mayActOn({}) above checks both lists, since this change reads one and writes the other; when
    // knowList("base") is false no copy is made, and the lists are refilled either way.
    if (data.knowList("base"))
        data.changeList("favorites", [&] {
            data.favFromBase();
            return true;
        });
    populateLists();
}

void manageFoodListW::resertBaseB_Action()
{
    if (!mayActOn("base") ||
        !confirmed("Do you wish to set all user Base food items to the program default values?"))
        return;
    // A missing default leaves the list as it was, with nothing to save.
    userData& data = *Globals::gCurrentData;
    data.changeList("base", [&] { return data.loadDefaultList("base"); });
    populateLists();
}

void manageFoodListW::importList(const std::string& whichDB, const std::string& question)
{
    // The confirmation names importUser, escaped, so the person sees whose list will be read.
    if (!mayActOn(whichDB) || !confirmed(question + Chr(13) + Chr(13) + "User:  " + Escaped(importUser)))
        return;
    // Any other result leaves the lists as shown, with no refill.
    if (FoodListImport::importList(importUser, whichDB) == FoodListImport::Result::Imported)
        populateLists();
}

void manageFoodListW::importBaseB_Action()
{
    importList("base", "Do you wish to import all Base Food Items :");
}

void manageFoodListW::importFavs_Action()
{
    importList("favorites", "Do you wish to import all Favorite Food Items from :");
}

void manageFoodListW::UserNamesPopUp_Change()
{
    // Row r holds gUserName[r + 1]. The change is ignored while init fills the pop-up, when no row
    // is chosen (-1), and when the row is past gUserCount or the vector. Example: row 0 picks
    // gUserName[1].
    const int row = ui->UserNamesPopUp->ListIndex();
    if (firstRun || row < 0 || row + 1 > Globals::gUserCount || row + 1 >= static_cast<int>(Globals::gUserName.size()))
        return;
    importUser = Globals::gUserName[row + 1];
}

// Clears the open flag that init set.
void manageFoodListW::Event_Close() { windowOpenFlags::gListFileWOpen = false; }
