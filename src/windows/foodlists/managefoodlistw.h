#pragma once
// The food list manager: both food lists of the current user side by side, one
// category at a time, and the buttons that clear either list, make the
// favorites a copy of the base list, put the base list back to the program's
// defaults, or import another user's list. Each asks first and saves at once;
// a failed save leaves the list, and what the window shows, as the file has it.
//
// The window acts only on the user it shows: when the current user changed
// while it was open, a button first shows the current user's lists, says so
// and does nothing else.
//
// A list or the categories not read are shown as not read (SourceLists):
// opening the window reads them again, and so does a button that changes a
// list, which then goes no further; a list read goes through the store's
// gate at its change.
//
// Made by the main window into App().listFileW (Window::MakeInto), then
// init(opener).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <QPointer>
#include "platform/gui/window.h"
#include "ui/sourcelists.h"

namespace Ui { class manageFoodListW; }

class manageFoodListW final : public Window {
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::manageFoodListW> ui;

    manageFoodListW();
    ~manageFoodListW() override;

    // Fills the window for the current user and marks it open.
    void init(Window* opener);
    // Refills both lists for the category shown and shows the current user,
    // who becomes the user the window acts on.
    void populateLists();

    // Control handlers
    void finishedPB_Action();
    bool favListSelOne_HeaderPressed(int32_t column);
    bool baseListSelOne_HeaderPressed(int32_t column);
    void typToShow_Change();
    void clearFavsB_Action();
    void resertFavsB_Action();
    void clearBaseB_Action();
    void resertBaseB_Action();
    void importBaseB_Action();
    void importFavs_Action();
    void UserNamesPopUp_Change();

    QPointer<Window> callingW;   // the opener; only kept
    bool firstRun = true;        // true until init has chosen the current user
    std::string saveTheUser;     // the user the window shows and acts on
    std::string importUser;      // the user an import copies from

protected:
    void Event_Close() override;

private:
    // False, after showing the current user's lists and saying so, when the
    // current user is no longer the one shown.
    bool showsCurrentUser();
    // Before a change of the list `which` ("" for both): showsCurrentUser,
    // then, where it or the categories were not read, they are read again
    // and shown, and the change goes no further.
    bool mayActOn(const std::string& which);
    // SourceLists::ReadAgain for this window's lists.
    bool readAgain(const std::string& which = {});
    void clearList(const std::string& whichDB, const std::string& question);
    void importList(const std::string& whichDB, const std::string& question);

    int32_t favTypCnt = 0;
    int32_t basTypCnt = 0;
    std::vector<int32_t> favIndexRef = std::vector<int32_t>(1, 0);
    std::vector<int32_t> basIndexRef = std::vector<int32_t>(1, 0);
    SourceLists::Notes notes_;
};
