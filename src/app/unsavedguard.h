#pragma once
// The guard of every action that would leave the food log's unsaved changes
// behind: closing a food log window, quitting, changing users, renaming the
// current user, opening a window that closes the food log, choosing a new
// date. Where Save or Cancel Changes can take the changes, the action is
// refused with its own message. Where neither can now (their folder cannot be
// used, the data folder is out of reach), a refusal would leave no way on:
// the person is told why and chooses to wait (the default; nothing changes)
// or to go on without the changes, a button that names the action it then
// takes, the text naming what is then lost. A new date is no way on from
// there: it is refused with why, and points to Close.
#include <string>

namespace UnsavedGuard {

enum class Way { Close, Quit, ChangeUsers, RenameUser, CloseFoodLog, NewDate };

// True where the action may go on: there are no unsaved changes, or the
// person chose to go on without them (dropped: UnsavedLog::drop). False
// where it was refused: "Changes have been made" and `refusal` on the next
// line, or the choice answered "Wait" (a new date: why, in a message).
bool mayGoOn(const std::string& refusal, Way way);

// While one lives, the food log windows' own guard (Way::Close) speaks for
// the action that closes them on its way (`way`, with its `refusal`): a
// person who changes users from the user manager or the preferences, or
// opens another window, is asked about that action, never about a close
// they did not ask for. One made inside another gives way to the outer one.
class ClosingFor {
public:
    ClosingFor(Way way, std::string refusal);
    ~ClosingFor();
    ClosingFor(const ClosingFor&) = delete;
    ClosingFor& operator=(const ClosingFor&) = delete;

private:
    bool outer_;
};

// The refusals of the actions that speak through ClosingFor, and of the users button.
inline constexpr char kChangeUsersRefusal[] = "Please save or cancel changes before changing users.";
inline constexpr char kRenameRefusal[] = "Please save or cancel changes before renaming the current user.";
inline constexpr char kCloseRefusal[] = "Please Save or Cancel before closing.";

}
