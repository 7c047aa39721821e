#include "app/foodlistimport.h"

#include <utility>
#include <vector>
#include "app/app.h"
#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "store/userdata.h"

namespace FoodListImport {

Result importList(const std::string& fromUser, const std::string& whichDB)
{
    class App& app = App();
    const std::string own = app.loadedUser();

    Globals::gWhichUser = fromUser;
    if (!app.setCurrentUser())
        return Result::NotSwitched;
    std::vector<foodItemPtr> copies = Globals::gCurrentData->copyList(whichDB);

    Globals::gWhichUser = own;
    if (!app.setCurrentUser()) {
        // Writing now would put the copies into the other user's own list.
        MsgBox("Import Aborted:  " + own + " could not be made the current user again." + Chr(13) +
               "The current user is " + app.loadedUser() + ".");
        return Result::NotSwitchedBack;
    }
    if (UBound(copies) < 1) {
        MsgBox("Import Aborted:  No Data Available from " + fromUser);
        return Result::NoData;
    }
    userData& data = *Globals::gCurrentData;
    data.changeList(whichDB, [&] {
        data.replaceList(whichDB, std::move(copies));
        return true;
    });
    return Result::Imported;
}

}
