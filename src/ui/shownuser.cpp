#include "ui/shownuser.h"

#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"

bool ShowsCurrentUser(const std::string& shown, const std::function<void()>& refill)
{
    if (Globals::gWhichUser == shown)
        return true;
    refill();
    MsgBox("The current user is now " + Globals::gWhichUser + "." + Chr(13) + "Nothing was changed.");
    return false;
}
