#pragma once
// Importing another user's whole food list. Only one user's store is in memory,
// so the import switches to that user, copies the list, switches back to the
// user who was current and puts the copies in place of that user's own list
// (every category), which is saved at once; when the save fails the own list
// stays as it was. Category ids are kept as they are.
#include <string>

namespace FoodListImport {

enum class Result {
    Imported,          // the own list was replaced and saved, or kept after a failed save
    NoData,            // the other user's list is empty: nothing changed
    NotSwitched,       // the switch to the other user was refused: nothing changed
    NotSwitchedBack,   // the switch back was refused: the other user stays
                       // current and nothing was written
};

// Imports `fromUser`'s list `whichDB` ("base" or "favorites") into the list of
// the user whose store is loaded. Every outcome but Imported and NotSwitched
// ends with a message; a refused switch shows its own.
Result importList(const std::string& fromUser, const std::string& whichDB);

}
