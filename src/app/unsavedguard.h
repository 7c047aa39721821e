#pragma once
// The guard of every action that would leave the food log's unsaved changes
// behind: closing a food log window, quitting, changing users, choosing a new
// date. Where Save or Cancel Changes can take the changes, the action is
// refused with its own message. Where neither can now (their folder cannot be
// used, the data folder is out of reach), a refusal would leave no way on:
// the person is told why and chooses to wait (the default; nothing changes)
// or to go on without the changes, which names what is then lost. A new date
// is no way on from there: it is refused with why, and points to Close.
#include <string>

namespace UnsavedGuard {

enum class Way { Close, Quit, ChangeUsers, NewDate };

// True where the action may go on: there are no unsaved changes, or the
// person chose to go on without them (dropped: UnsavedLog::drop). False
// where it was refused: "Changes have been made" and `refusal` on the next
// line, or the choice answered "Wait" (a new date: why, in a message).
bool mayGoOn(const std::string& refusal, Way way);

}
