/*
 * Finds the diary a helper program works on, in the order the program itself uses: the data folder
 * the installation names (a link followed), then the user list and the preferences' start-up user.
 * Each user list built here keeps a blank slot 0, so users start at index 1 and a list of size 2
 * holds one user. findDiary tries the list's spelling by folder name, then the start-up user, then
 * a folder on disk where the list was refused, then the name as shown. Each failure ends with one
 * message in `problem`.
 */
#include "store/finddiary.h"

#include <algorithm>
#include <vector>
#include "common/typedname.h"
#include "platform/core/text.h"
#include "store/installation.h"
#include "store/storefile.h"
#include "store/userswitch.h"

namespace Installation {

namespace {

// A user's name as it is shown, in quotes.
std::string quoted(const std::string& name)
{
    return Quoted(DecodeBytes(name).toStdString());
}

// The users of a list as they are shown.
std::string listOf(const std::vector<std::string>& users)
{
    std::string text;
    // Starts at 1 because slot 0 of every list here is a blank, not a user.
    for (size_t i = 1; i < users.size(); ++i)
        text += (text.empty() ? "" : ", ") + quoted(users[i]);
    return text;
}

// The user list as the program starts with it: the list file, or, where
// there is none, the start-up user alone. `refused` when the file was refused.
std::vector<std::string> usersOf(const FolderItem& dataFolder, const std::string& startUser, bool& refused)
{
    // Slot 0 stays blank so that the users start at index 1, as every loop here expects.
    std::vector<std::string> users(1);
    const FolderItemPtr file = Installation::userListFile(dataFolder);
    const Installation::Read read = file ? Installation::readUserList(*file, users) : Installation::Read::Missing;
    refused = read == Installation::Read::Refused;
    // Only a missing list file puts the start-up user in its place. A refused list gives no users,
    // and findDiary then looks for folders on disk.
    if (read == Installation::Read::Missing && !startUser.empty())
        users.push_back(startUser);
    // A name listed twice is one user.
    std::vector<std::string> once(1);
    // Keeps the first of equal names. For example, {"", "Ann", "Bob", "Ann"} becomes {"", "Ann",
    // "Bob"}.
    for (size_t i = 1; i < users.size(); ++i)
        if (std::find(once.begin() + 1, once.end(), users[i]) == once.end())
            once.push_back(users[i]);
    return once;
}

// The listed user whose folder `wanted` names, as the list spells it.
std::optional<std::string> listedAs(const std::vector<std::string>& users, const std::string& wanted)
{
    // Comparing folder names lets a name given in another spelling find the stored spelling that
    // makes the same folder.
    const std::string folder = UserSwitch::userFolderName(wanted);
    for (size_t i = 1; i < users.size(); ++i)
        if (UserSwitch::userFolderName(users[i]) == folder)
            return users[i];
    return std::nullopt;
}

// The user among `users` (and the start-up user) whose shown name `wanted`
// is, case and accents aside; nothing, with `problem` set where it names
// several.
std::optional<std::string> typedAs(std::vector<std::string> users, const std::string& startUser,
                                   const std::string& wanted, const std::string& where, std::string& problem)
{
    // Drops the blank slot, so the indices TypedName::Named returns for `shown` also index
    // `users`.
    users.erase(users.begin());
    if (!startUser.empty() && std::find(users.begin(), users.end(), startUser) == users.end())
        users.push_back(startUser);
    std::vector<std::string> shown;
    for (const std::string& user : users)
        shown.push_back(DecodeBytes(user).toStdString());
    const std::vector<size_t> named = TypedName::Named(shown, wanted);
    if (named.size() == 1)
        return users[named.front()];
    if (named.size() > 1)
        problem = Quoted(wanted) + " names more than one user in " + where + ": " + TypedName::Listed(shown, named) +
                  "; give the name as it is written.";
    return std::nullopt;
}
}

std::optional<Diary> findDiary(const std::string& wanted, std::string& problem)
{
    std::string why;
    const FolderItemPtr named = Installation::namedDataFolder(&why);
    Diary diary;
    // A named folder that cannot be followed leaves `dataFolder` null. `why` then says what went
    // wrong, whether naming or following failed.
    diary.dataFolder = named ? named->FollowedFolder(why) : nullptr;
    if (!diary.dataFolder) {
        problem = "The data folder " + (named ? Quoted(named->NativePath().toStdString()) + " " : "") +
                  "cannot be read: " + why + ".";
        return std::nullopt;
    }
    const std::string where = "the data folder " + Quoted(diary.dataFolder->NativePath().toStdString());

    Installation::Prefs prefs;
    // Where there is no preferences file, `prefs` keeps its defaults and no start-up user is set.
    if (const FolderItemPtr file = Installation::prefsFile(false))
        Installation::readPrefs(*file, prefs);
    bool listRefused = false;
    const std::vector<std::string> users = usersOf(*diary.dataFolder, prefs.startUser, listRefused);

    if (!wanted.empty()) {
        std::optional<std::string> listed = listedAs(users, wanted);
        // The start-up user may be absent from the list, so a valid name is matched to it by
        // folder name too.
        if (!listed && UserSwitch::isValidUserName(wanted) &&
            UserSwitch::userFolderName(wanted) == UserSwitch::userFolderName(prefs.startUser))
            listed = prefs.startUser;
        // Without the list, a diary on disk is still one.
        if (!listed && listRefused && UserSwitch::isValidUserName(wanted) &&
            diary.dataFolder->Child(wanted + UserSwitch::kUserFolderSuffix)->Directory())
            listed = wanted;
        // The name as shown is tried only after every spelling match fails. If it names several
        // users, `problem` is set and the search ends.
        if (!listed)
            listed = typedAs(users, prefs.startUser, wanted, where, problem);
        if (!listed && !problem.empty())
            return std::nullopt;
        if (!listed) {
            problem = "There is no user " + Quoted(wanted) + " in " + where +
                      (users.size() > 1 ? "; its users are " + listOf(users) + "."
                       : listRefused    ? ", and its user list could not be read: name a user whose folder is there."
                                        : ", which has no user yet.");
            return std::nullopt;
        }
        diary.user = *listed;
        diary.chosenBy = "named with --user";
    } else if (!prefs.startUser.empty()) {
        diary.user = prefs.startUser;
        const FolderItemPtr file = Installation::prefsFile(false);
        diary.chosenBy = "the start-up user of the preferences" +
                         (file ? " " + Quoted(file->NativePath().toStdString()) : std::string()) +
                         ", which every copy of Kavora you install shares";
    } else if (users.size() == 2) {
        diary.user = users[1];
        diary.chosenBy = "the only user of its user list";
    } else if (users.size() < 2) {
        problem = listRefused ? "The user list of " + where + " could not be read and no start-up user is set: "
                                "name the user with --user."
                              : "There is no user in " + where + " yet.";
        return std::nullopt;
    } else {
        problem = "Several users keep a diary in " + where + " and no start-up user is set: name one with --user (" +
                  listOf(users) + ").";
        return std::nullopt;
    }

    if (!UserSwitch::isValidUserName(diary.user)) {
        problem = UserSwitch::invalidNameMessage(diary.user);
        // Keeps only the message's first line. find gives npos where there is no '\r', and min
        // then keeps the whole message.
        problem.resize(std::min(problem.find('\r'), problem.size()));
        return std::nullopt;
    }
    diary.userFolder =
        StoreFile::existingFolderIn(diary.dataFolder, diary.user + UserSwitch::kUserFolderSuffix, problem);
    // A null folder with an empty `problem` means the user has no folder yet, and that diary is
    // still returned.
    if (!diary.userFolder && !problem.empty())
        return std::nullopt;
    return diary;
}

}
