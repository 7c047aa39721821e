/*
 * Decides whether an action may leave the loaded store's unsaved changes behind. A single static
 * slot, filled only by the outermost live ClosingFor, lets a food log window's own Close guard
 * speak for the action that is closing it. mayGoOn refuses with the plain refusal while Save or
 * Cancel Changes can still take the changes. Where UnsavedLog gives a reason they cannot, it
 * refuses a new date, or else asks whether to wait or go on, and drops the changes only when the
 * person goes on.
 */
#include "app/unsavedguard.h"

#include <optional>
#include <utility>

#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "platform/gui/question.h"
#include "store/unsavedlog.h"
#include "store/userdata.h"

namespace UnsavedGuard {

namespace {
constexpr const char* kWait = "Wait";

struct GoOn {
    const char* verb;
    const char* caption;
};

GoOn goOn(Way way)
{
    switch (way) {
    case Way::Close: return {"close", "Close Without Changes"};
    case Way::Quit: return {"quit", "Quit Without Changes"};
    case Way::ChangeUsers: return {"change users", "Change Users Without Changes"};
    case Way::RenameUser: return {"rename the user", "Rename User Without Changes"};
    case Way::CloseFoodLog: return {"close the food log", "Close Food Log Without Changes"};
    case Way::NewDate: break;
    }
    // A new date offers no going on, so it gets empty texts; mayGoOn returns before it would use
    // them.
    return {"", ""};
}

// The action a food log window's close is part of, while a ClosingFor lives.
struct Closing {
    Way way;
    std::string refusal;
};
std::optional<Closing>& closingFor()
{
    // A function-local static: one slot for the whole program, empty until a ClosingFor fills it.
    static std::optional<Closing> closing;
    return closing;
}

std::string whyTheyWait(const std::string& why)
{
    const std::string cr = Chr(13);
    return "Changes have been made" + cr + "They can be neither saved nor cancelled now:" + cr + why + cr +
           "Save and Cancel Changes work again once that folder can be used.";
}
}

// outer_ is true only when no ClosingFor was live, so a nested one neither fills the slot nor
// empties it when it goes.
ClosingFor::ClosingFor(Way way, std::string refusal) : outer_(!closingFor())
{
    if (outer_)
        closingFor() = Closing{way, std::move(refusal)};
}

ClosingFor::~ClosingFor()
{
    if (outer_)
        closingFor().reset();
}

bool mayGoOn(const std::string& asked, Way askedWay)
{
    // Only a Close is redirected: during a user switch under ClosingFor(ChangeUsers), a food log's
    // Close is asked about with the change-users refusal, verb and button caption.
    const bool forAnother = askedWay == Way::Close && closingFor();
    const std::string& refusal = forAnother ? closingFor()->refusal : asked;
    const Way way = forAnother ? closingFor()->way : askedWay;
    userData* store = Globals::gCurrentData.get();
    if (!store || !store->dataHasChanged)
        return true;
    const UnsavedLog::Why waiting = UnsavedLog::whyTheyWait(*store);
    const std::string& why = waiting.text;
    // No reason from UnsavedLog means Save or Cancel can still take the changes, so the plain
    // refusal is enough.
    if (why.empty()) {
        MsgBox("Changes have been made" + Chr(13) + refusal);
        return false;
    }
    // Another date is no way on: the window's Close is, and this says so.
    if (way == Way::NewDate) {
        MsgBox(whyTheyWait(why) + " Until then, Close offers to close this window without them.");
        UnsavedLog::told(waiting);
        return false;
    }
    const GoOn on = goOn(way);
    const std::string text = whyTheyWait(why) + " Or " + on.verb +
                             " without them: what was changed in the food log of " +
                             Globals::gCurrentDate.LongDate() + " is then lost.";
    const bool goesOn = AskBeforeGoingOn(text, kWait, on.caption);
    UnsavedLog::told(waiting);
    if (!goesOn)
        return false;
    // The changes are dropped only after the person chose to go on without them.
    UnsavedLog::drop(*store);
    return true;
}

}
