#pragma once
// The program's own visits to another user's diary: an import of their food
// list or categories, the category manager's preview. A visit reads what it
// needs through the store's readers into objects of its own, without opening
// that diary: the current user, their store, folders and category variables
// stay as they are, so there is no way back to fail. Nothing is written and no
// folder is made in the visited diary, and whether this person may write it
// is never asked: reading needs no right to write.
//
// A user whose diary was never opened has what the first opening would give
// them: the program's default food lists and the built-in categories.
#include <optional>
#include <string>
#include <vector>
#include "common/categories.h"
#include "common/records.h"

namespace UserVisit {

// `user`'s food list "base" or "favorites": entry 0 the placeholder, then the
// foods in stored order, each an object of its own. Nothing after a message
// that says what could not be read and why (a name that is no user's, a
// folder that cannot be entered or is no folder, a file that cannot be read
// or is damaged, a missing default list), or for an unknown list key.
std::optional<std::vector<foodItemPtr>> readList(const std::string& user, const std::string& whichDB);

// `user`'s categories: count, names by id and display order. Nothing after a
// message, as readList.
std::optional<Categories::Snapshot> readCategories(const std::string& user);

}
