#pragma once
// What the user manager and the preferences window do to the user list, the
// user folders and the start-up user, apart from their windows. Each operation
// shows its own messages and either completes (the user list file, the
// preferences file and the current user agree with memory) or changes nothing.
// Names are compared byte for byte; a new name is refused when its folder would
// be that of a user on the list.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace UserManager {

// The entry (1 to Globals::gUserCount) of the first user named `name`; 0 when
// there is none.
int32_t findUser(const std::string& name);

// gWhichUser = name, then the user switch, which asks about unsaved food-log
// changes as a change of users; false when the switch refused.
bool makeCurrent(const std::string& name);

// Appends a new user and saves the list. Refused, with a message, for an empty
// name, a name that cannot name a folder and a name already on the list. No
// folder is made: the switch makes it when the user first becomes current.
bool addUser(const std::string& name);

// At a start whose diary was refused, a user added is the one the start goes
// on with: refused like addUser, then the new user is made current (the
// switch's own check and message), and only then is the list saved, so that
// a start that ends has written nothing. True once the new user is current
// (a list that could not be saved is said by its own message).
bool addAndOpen(const std::string& name);

// Renames the user `oldName`: the folder first, then the list, the start-up
// user in the preferences file and the current user. Refused, with a message,
// when oldName is not on the list, the new name is not usable or already on
// the list, a folder of the new name exists already (a deleted user's diary is
// never handed to someone else), or the folder cannot be renamed; for the
// current user, also when the diary could not be opened again (the switch's
// own check, before anything is asked or changed) or the food log's unsaved
// changes are kept (the close guard, as a rename); whatever fails later is
// undone, so a refusal changes nothing. A new name equal to the
// old one changes nothing and succeeds.
bool renameUser(const std::string& oldName, const std::string& newName);

enum class DeleteResult {
    Deleted,     // off the list and the list saved; the folder stays
    Protected,   // the current or the start-up user: refused with a message
    NotDone,     // no such user, or the list could not be saved
};
// Takes a user off the list. The user's folder stays, so the user can be recovered.
DeleteResult deleteUser(const std::string& name);

// Users whose folder is in the data folder but who are not on the list: each
// visible folder (never a link) named exactly "<name>'s Data" for a valid user
// name whose folder that very one is. In the order of the folder listing.
std::vector<std::string> recoverableUsers();

// Puts a deleted user back at the end of the list and saves it; refused like
// addUser, and, with a message, unless the user's folder is one that
// recoverableUsers offers.
bool recoverUser(const std::string& name);

// The preferences window's Save: the start-up user becomes `chosen` (or stays,
// when no row was chosen), becomes the current user too when makeCurrent, and
// the quote and the three remark settings are stored, then the preferences file
// is written. Returns false, with nothing changed or written, when the start-up
// user to keep is not on the user list, the switch refused, or a new start-up
// user's diary could not be opened (the switch's own check, its folders made as
// its opening would make them; the message then says that the start-up user,
// and the current user where asked, were not changed); false too when the
// file could not be written (its own message said so), with the settings in
// memory as they were, though a switch asked for has been made.
struct PrefsChoice {
    std::optional<std::string> chosen;
    bool makeCurrent = false;
    std::string quote;
    bool wisdom = true;
    bool personalWisdom = false;
    bool randomWisdom = true;
};
bool savePreferences(const PrefsChoice& choice);

}
