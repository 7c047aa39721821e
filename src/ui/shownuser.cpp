#include "ui/shownuser.h"

#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"

bool ShowsCurrentUser(const std::string& shown, const std::function<void()>& refill)
{
    if (Globals::gWhichUser == shown)
        return true;
    refill();
    // A name may hold a character that turns the line around or breaks it.
    MsgBox("The current user is now " + Escaped(Globals::gWhichUser) + "." + Chr(13) + "Nothing was changed.");
    return false;
}
