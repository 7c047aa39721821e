/*
 * Reads another user's food list or categories for a visit, without opening their diary.
 * visitedFile checks the name and looks up the user's folder without making it. readList and
 * readCategories keep a StoreFile::Visiting for the whole read and hand the store's readers the
 * file, or nullptr for a user with no folder.
 */
#include "store/uservisit.h"

#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "store/storefile.h"
#include "store/userdata.h"
#include "store/userswitch.h"

namespace UserVisit {

namespace {
// The file `name` in `user`'s folder, to read. `file` stays nullptr for a user
// who has no folder yet; false after a message.
bool visitedFile(const std::string& user, const std::string& name, FolderItemPtr& file)
{
    file = nullptr;
    if (!UserSwitch::isValidUserName(user)) {
        UserSwitch::reportInvalidName(user);
        return false;
    }
    std::string why;
    const FolderItemPtr folder =
        Globals::gDataFolder ? StoreFile::existingFolderIn(Globals::gDataFolder, user + UserSwitch::kUserFolderSuffix, why)
                             : nullptr;
    // A missing data folder is refused with its own reason.
    if (!Globals::gDataFolder)
        why = "No data folder.";
    if (!why.empty()) {
        MsgBox(why + Chr(13) + "Nothing was changed.");
        return false;
    }
    // With no error but no folder, `file` stays nullptr: a user never opened.
    if (folder)
        file = folder->Child(name);
    return true;
}
}

std::optional<std::vector<foodItemPtr>> readList(const std::string& user, const std::string& whichDB)
{
    if (whichDB != "base" && whichDB != "favorites")
        return std::nullopt;
    const StoreFile::Visiting visit;
    FolderItemPtr file;
    if (!visitedFile(user, whichDB == "base" ? "baseList" : "favoritesList", file))
        return std::nullopt;
    std::vector<foodItemPtr> list;
    int32_t count = 0;
    // A file that is there but cannot be reached gives nothing, and the default list is not tried.
    if (file && !StoreFile::reachable(*file))
        return std::nullopt;
    // Only a list the open found not there is shown as the default one.
    bool missing = !file;
    // The default list is used only when `file` is nullptr or loadFoodListFile leaves `missing`
    // true, so a damaged file is never shown as the defaults.
    const bool read = (file && loadFoodListFile(*file, list, count, &missing)) ||
                      (missing && loadDefaultFoodList(whichDB, list, count));
    if (!read)
        return std::nullopt;
    return list;
}

std::optional<Categories::Snapshot> readCategories(const std::string& user)
{
    const StoreFile::Visiting visit;
    FolderItemPtr file;
    if (!visitedFile(user, "categoryNames", file))
        return std::nullopt;
    // `file` may be nullptr here.
    return categoriesOrBuiltIn(file);
}

}
