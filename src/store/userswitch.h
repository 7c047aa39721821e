#pragma once
// The part of the user switch that needs no window: the user-name rule and the
// loading of a user's folders and data store.
#include <string>
#include "platform/core/folderitem.h"

namespace UserSwitch {

// The one rule for user names, which become folder names: not empty, no "/",
// NUL or other control characters (C1 included), not "." or "..", no leading
// ".", at most 248 bytes, and "<name>'s Data" as written on disk (UTF-8) at
// most 255 bytes, so that it fits a file name.
bool isValidUserName(const std::string& name);
constexpr size_t kMaxUserNameBytes = 248;
// A user's folder is the name followed by this.
constexpr const char* kUserFolderSuffix = "'s Data";

// The name of the folder a user name becomes on disk (UTF-8). Two spellings of
// one name (Mac Roman and UTF-8) give the same folder, and so one diary.
std::string userFolderName(const std::string& name);

// The message for a name that fails the rule, and showing it.
std::string invalidNameMessage(const std::string& name);
void reportInvalidName(const std::string& name);

// Why a diary could not be opened: the message's first line (the folder and
// the system's reason, or why the name cannot be used), the folder it names
// (nullptr for a refused name), and whose that folder is and what helps
// (store/diaryrights.h; empty where that cannot be said).
struct Refusal {
    std::string message;
    FolderItemPtr folder;
    std::string whose;
    // Whether it tells of the data folder out of reach, which an action is
    // told once, whatever says it.
    bool dataFolderAway = false;
    // The message with whose the folder is, as every refusal says it.
    std::string said() const;
    // Said to the person: said() and `after` on a line of its own in a
    // message box, and on standard error too where it gives a command, so
    // that one started from a terminal can copy it from there; once in the
    // person's action (StoreFile::sayOnce).
    void show(const std::string& after) const;
};

// Opens `name`'s diary to work in: points the user's folder and file
// variables of Globals at `name`'s folder in Globals::gDataFolder and at the
// year folder of Globals::gCurrentDate, making the folders when missing, then
// puts a freshly loaded store in Globals::gCurrentData. The previous store is
// let go when the event loop is next idle (at once without one). The category
// variables start from the built-in categories, which stay (unsaved) when the
// category file cannot be read.
// Before anything changes, both folders must take saves (a file is made in
// each for real): a diary this person may not write is said when it is
// opened, not at the first save. A single file there that may not be replaced
// is said by its own save, with its reason.
// False, after a message naming the folder and why, whose it is and what
// helps, when a folder cannot be made or written or the name is refused;
// Globals are then left as they were. Given `refusal`, the message is not
// shown but put there, without the line that says the user was not changed,
// for a caller that says what follows.
bool loadUser(const std::string& name, Refusal* refusal = nullptr);

// Whether `name`'s diary could be opened to work in, without opening it, with
// loadUser's message (or the refusal put in `refusal`) where not.
// Folders::Made: loadUser's own checks, the folders made when missing as the
// opening would make them; for a choice that opens the diary later (the
// start-up user).
// Folders::AsTheyAre: nothing is made, for a caller that asks before it
// closes or writes anything: each of the diary's folders that is there must
// take saves, and the folder a missing one would be made in too.
enum class Folders { Made, AsTheyAre };
bool mayOpen(const std::string& name, Refusal* refusal = nullptr, Folders folders = Folders::Made);

// The program's own visits (an import, the category manager's preview) read
// another user's lists or categories without opening their diary: see
// store/uservisit.h. They never ask whether it may be written.

}
