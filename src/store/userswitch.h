#pragma once
// The part of the user switch that needs no window: the user-name rule and the
// loading of a user's folders and data store.
#include <string>

namespace UserSwitch {

// The one rule for user names, which become folder names: not empty, no "/",
// NUL or other control characters, not "." or "..", no leading ".", at most
// 248 bytes (so that "<name>'s Data" fits a file name).
bool isValidUserName(const std::string& name);
constexpr size_t kMaxUserNameBytes = 248;

// Shows the message for a name that fails the rule.
void reportInvalidName(const std::string& name);

// Points the user's folder and file variables of Globals at `name`'s folder in
// Globals::gDataFolder and at the year folder of Globals::gCurrentDate, making
// the folders when missing, then puts a freshly loaded store in
// Globals::gCurrentData. False, after a message naming the folder, when a folder
// cannot be made or the name is refused; Globals are then left as they were.
bool loadUser(const std::string& name);

}
