// The preferences file and the user list file.
#include "app/app.h"

#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/folderitem.h"
#include "platform/core/text.h"
#include "store/installation.h"

namespace {
// The three wisdom flags are stored as the texts "true" and "false"; readPrefs turns only an exact
// "true" back into true.
const char* boolText(bool b) { return b ? "true" : "false"; }

// Built by appending: GCC 12 warns (-Warray-bounds) about "literal" + ... chains here.
std::string noFolderMessage(const char* file, const char* folder)
{
    std::string text = "The file ";
    text.append(Quoted(file)).append(" could not be saved: there is no ").append(folder).append(" folder.");
    return text;
}
}

// Asks for the preferences file with creation allowed, then writes the five fields in this order:
// start-up user, quote, then the random, personal and general wisdom flags.
bool App::writePrefs()
{
    using namespace Globals;
    const FolderItemPtr file = Installation::prefsFile(true);
    if (!file) {
        MsgBox(noFolderMessage("kavora2010_Prefs", "preferences"));
        return false;
    }
    return Installation::writePrefs(
        *file, {gStartUser, gUserQuoteStr, boolText(gRandomWisdom), boolText(gPersonalWisdom), boolText(gWisdom)});
}

bool App::readPrefs()
{
    using namespace Globals;
    // Cleared first, so the flag tells only about this read.
    prefsRefused_ = false;
    const FolderItemPtr file = Installation::prefsFile(false);
    if (!file) {
        MsgBox("Error occured in making a preference file");
        return false;
    }
    Installation::Prefs prefs;
    switch (Installation::readPrefs(*file, prefs)) {
    // No file yet, as on a first run, is no failure: the globals and scratch texts keep their
    // values.
    case Installation::Read::Missing:
        return true;
    // The file exists but was refused: the flag is set and nothing in memory changes.
    case Installation::Read::Refused:
        prefsRefused_ = true;
        return false;
    case Installation::Read::Done:
        break;
    }
    gStartUser = prefs.startUser;
    gUserQuoteStr = prefs.quote;
    tempRandom = prefs.randomWisdom;
    tempPersonal = prefs.personalWisdom;
    tempWisdom = prefs.wisdom;
    // A field read as "True" or "1" gives false; only "true" gives true.
    gRandomWisdom = tempRandom == "true";
    gPersonalWisdom = tempPersonal == "true";
    gWisdom = tempWisdom == "true";
    return true;
}

bool App::saveUserList()
{
    using namespace Globals;
    // Without its folder the save fails like any other, with a message naming the file.
    const FolderItemPtr file = gDataFolder ? Installation::userListFile(*gDataFolder) : nullptr;
    if (!file) {
        MsgBox(noFolderMessage("userList", "data"));
        return false;
    }
    return Installation::saveUserList(*file, gUserName, gUserCount);
}

bool App::readUserList()
{
    bool madeFromStartUser = false;
    // A list made in memory from the start-up user is saved at once; when that save fails the
    // result is false, though the list stays in memory.
    return loadUserList(madeFromStartUser) && (!madeFromStartUser || saveUserList());
}

// The list as the file holds it; where there is no file, made from the
// start-up user in memory (`madeFromStartUser`), for the caller to save.
bool App::loadUserList(bool& madeFromStartUser)
{
    using namespace Globals;
    userListRefused_ = false;
    madeFromStartUser = false;
    if (!gDataFolder || !gDataFolder->Exists()) {
        MsgBox("No data folder/ error location= App method readUserList");
        return false;
    }
    const FolderItemPtr file = Installation::userListFile(*gDataFolder);
    if (!file) {
        MsgBox("Something is amiss in App/readUserList, - dataFile=nil");
        return false;
    }
    std::vector<std::string> names;
    switch (Installation::readUserList(*file, names)) {
    case Installation::Read::Missing:
        break;
    case Installation::Read::Refused:
        userListRefused_ = true;
        return false;
    case Installation::Read::Done:
        gUserName = std::move(names);
        // Entry 0 is never a user, so the count is the last index: a list read into three entries
        // gives a count of 2, as the list built below from the start-up user has two entries and a
        // count of 1.
        gUserCount = static_cast<int32_t>(gUserName.size()) - 1;
        return true;
    }
    // No file and no start-up user: the list stays as it was and there is nothing to save.
    if (gStartUser.empty())
        return true;
    // The start-up user also becomes the user to switch to.
    gWhichUser = gStartUser;
    gUserCount = 1;
    gUserName.assign(2, std::string());
    gUserName[1] = gStartUser;
    madeFromStartUser = true;
    return true;
}
