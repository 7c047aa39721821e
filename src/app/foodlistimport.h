#pragma once
// Importing another user's whole food list: their list is read without
// opening their diary (store/uservisit.h), and copies of its foods take the
// place of the own list of the user whose store is loaded (every category),
// which is saved at once; when the save fails the own list stays as it was and
// the save's message names the file. The current user never changes. Category
// ids are kept as they are.
#include <string>

namespace FoodListImport {

enum class Result {
    Imported,   // the own list was replaced and saved, or kept after a failed save
    NoData,     // the other user's list is empty: nothing changed
    NotRead,    // the other user's list could not be read: nothing changed
};

// Imports `fromUser`'s list `whichDB` ("base" or "favorites") into the list of
// the user whose store is loaded. Every outcome but Imported ends with a
// message; a failed save shows its own.
Result importList(const std::string& fromUser, const std::string& whichDB);

}
