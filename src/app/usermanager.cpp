#include "app/usermanager.h"

#include <cstring>

#include <tuple>
#include "app/app.h"
#include "app/unsavedguard.h"
#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/folderitem.h"
#include "platform/core/text.h"
#include "store/userswitch.h"

namespace UserManager {

namespace {
using Globals::gUserCount;
using Globals::gUserName;

const char* const kNoSelection = "No Selection";

// The list as it was, to put back when a later step fails.
struct ListSnapshot {
    std::vector<std::string> names = gUserName;
    int32_t count = gUserCount;
    void restore() const
    {
        gUserName = names;
        gUserCount = count;
    }
};

// Both names name one folder: the folder of a name is its decoded text.
bool sameFolder(const std::string& a, const std::string& b) { return a == b || DecodeBytes(a) == DecodeBytes(b); }

// The first entry other than `except` whose folder is `name`'s folder; 0 for none.
int32_t listedFolder(const std::string& name, int32_t except = 0)
{
    for (int32_t i = 1; i <= gUserCount && static_cast<size_t>(i) < gUserName.size(); ++i)
        if (i != except && sameFolder(gUserName[static_cast<size_t>(i)], name))
            return i;
    return 0;
}

// A name that may join the list; `except` is the entry being renamed.
bool usableNewName(const std::string& name, int32_t except = 0)
{
    if (!UserSwitch::isValidUserName(name)) {
        UserSwitch::reportInvalidName(name);
        return false;
    }
    const int32_t listed = listedFolder(name, except);
    if (listed != 0)
        MsgBox(Quoted(name) + " is already on the user list.");
    return listed == 0;
}

// Appends a name checked by usableNewName and saves the list; undone when the save fails.
bool appendAndSave(const std::string& name)
{
    const ListSnapshot before;
    ++gUserCount;
    Redim(gUserName, gUserCount);
    gUserName[static_cast<size_t>(gUserCount)] = name;
    if (App().saveUserList())
        return true;
    before.restore();
    return false;
}

FolderItemPtr userFolder(const std::string& name)
{
    return Globals::gDataFolder ? Globals::gDataFolder->Child(name + UserSwitch::kUserFolderSuffix) : nullptr;
}

// The user whose folder `item` is: a visible folder of its own (never a link)
// named exactly "<valid name>'s Data", the one a switch to that name would use.
std::optional<std::string> userOfFolder(const FolderItem& item)
{
    const std::string folder = item.Name();
    const std::string suffix = UserSwitch::kUserFolderSuffix;
    if (!item.Visible() || !item.Directory() || folder.size() <= suffix.size() ||
        folder.compare(folder.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    std::string name = folder.substr(0, folder.size() - suffix.size());
    if (!UserSwitch::isValidUserName(name) || UserSwitch::userFolderName(name) != folder)
        return std::nullopt;
    return name;
}

// Moves `oldName`'s folder to `newName`'s. `moved` tells whether there was one
// to move; false, after a message, when the new folder exists or the move failed.
bool moveUserFolder(const std::string& oldName, const std::string& newName, bool& moved)
{
    moved = false;
    const FolderItemPtr from = userFolder(oldName);
    const FolderItemPtr to = userFolder(newName);
    if (!from || !to) {
        MsgBox("The data folder cannot be reached." + Chr(13) + "The user name was not changed.");
        return false;
    }
    if (to->Exists()) {
        MsgBox("The data folder already holds a folder " + Quoted(to->Name()) + "." + Chr(13) +
               "Please choose another name.");
        return false;
    }
    if (!from->Exists())
        return true;   // never current yet: nothing to move
    if (int error = 0; !from->Rename(to->Name(), &error)) {
        // Renaming changes the data folder: where that cannot be written, it
        // is the folder at fault.
        const FolderItemPtr data = Globals::gDataFolder;
        if (const int dataError = data ? data->WriteError() : 0)
            MsgBox("The folder " + Quoted(data->NativePath().toStdString()) + " cannot be written (" +
                   std::strerror(dataError) + ")." + Chr(13) + "The user name was not changed.");
        else
            MsgBox("The folder " + Quoted(from->Name()) + " could not be renamed (" + std::strerror(error) + ")." +
                   Chr(13) + "The user name was not changed.");
        return false;
    }
    moved = true;
    return true;
}

// The switch asks about unsaved food-log changes as a change of users: the
// food log windows it closes on its way are not what the person closes.
bool switchUsers(UserSwitch::Refusal* refusal = nullptr)
{
    const UnsavedGuard::ClosingFor switching(UnsavedGuard::Way::ChangeUsers, UnsavedGuard::kChangeUsersRefusal);
    return App().setCurrentUser(refusal);
}
}

int32_t findUser(const std::string& name)
{
    for (int32_t i = 1; i <= gUserCount && static_cast<size_t>(i) < gUserName.size(); ++i)
        if (gUserName[static_cast<size_t>(i)] == name)
            return i;
    return 0;
}

bool makeCurrent(const std::string& name)
{
    Globals::gWhichUser = name;
    return switchUsers();
}

bool addUser(const std::string& name)
{
    if (name.empty()) {
        MsgBox("Please Enter a Name");
        return false;
    }
    return usableNewName(name) && appendAndSave(name);
}

bool addAndOpen(const std::string& name)
{
    if (name.empty()) {
        MsgBox("Please Enter a Name");
        return false;
    }
    if (!usableNewName(name) || !makeCurrent(name))
        return false;
    appendAndSave(name);
    return true;
}

bool renameUser(const std::string& oldName, const std::string& newName)
{
    using namespace Globals;
    const int32_t entry = findUser(oldName);
    if (entry == 0) {
        MsgBox("Error finding user name to edit");
        return false;
    }
    if (newName == oldName)
        return true;
    if (!usableNewName(newName, entry))
        return false;

    if (oldName == gWhichUser) {
        // The diary is opened again under its new name at the end: one that
        // could not be is refused now, before the food log's changes could
        // be given up for a rename that would then be undone.
        UserSwitch::Refusal refusal;
        if (!UserSwitch::mayOpen(oldName, &refusal, UserSwitch::Folders::AsTheyAre)) {
            refusal.show("The user name was not changed.");
            return false;
        }
        // Unsaved food-log changes are asked about while their folder is
        // still where they would be saved.
        if (!UnsavedGuard::mayGoOn(UnsavedGuard::kRenameRefusal, UnsavedGuard::Way::RenameUser))
            return false;
    }
    // The folder first: the list never names a user whose diary is elsewhere.
    bool moved = false;
    if (!sameFolder(oldName, newName) && !moveUserFolder(oldName, newName, moved))
        return false;
    const ListSnapshot listBefore;
    const std::string startBefore = gStartUser;
    const auto undo = [&](bool listSaved, bool prefsWritten) {
        gStartUser = startBefore;
        if (prefsWritten)
            App().writePrefs();
        listBefore.restore();
        if (listSaved)
            App().saveUserList();
        if (moved)
            userFolder(newName)->Rename(userFolder(oldName)->Name());
    };

    gUserName[static_cast<size_t>(entry)] = newName;
    if (!App().saveUserList()) {
        undo(false, false);
        return false;
    }
    const bool renamesStartUser = oldName == gStartUser;
    if (renamesStartUser) {
        gStartUser = newName;
        if (!App().writePrefs()) {
            undo(true, false);
            return false;
        }
    }
    // The current user's store is read again from the renamed folder.
    if (oldName == gWhichUser && !makeCurrent(newName)) {
        undo(true, renamesStartUser);
        return false;
    }
    return true;
}

DeleteResult deleteUser(const std::string& name)
{
    using namespace Globals;
    if (name == gWhichUser) {
        MsgBox("Please do not delete the current User Name");
        return DeleteResult::Protected;
    }
    if (name == gStartUser) {
        MsgBox("Please do not delete the startup (preference) user");
        return DeleteResult::Protected;
    }
    if (name.empty() || name == kNoSelection || gUserCount <= 0)
        return DeleteResult::NotDone;
    const int32_t entry = findUser(name);
    if (entry == 0) {
        MsgBox("Name not found in global array");
        return DeleteResult::NotDone;
    }
    const ListSnapshot before;
    gUserName.erase(gUserName.begin() + entry);
    --gUserCount;
    if (App().saveUserList())
        return DeleteResult::Deleted;
    before.restore();
    return DeleteResult::NotDone;
}

std::vector<std::string> recoverableUsers()
{
    std::vector<std::string> names;
    const FolderItemPtr data = Globals::gDataFolder;
    if (!data || !data->Directory())
        return names;
    const int count = data->Count();
    for (int i = 1; i <= count; ++i) {
        const FolderItemPtr item = data->Item(i);
        if (!item)
            continue;
        if (const std::optional<std::string> name = userOfFolder(*item); name && listedFolder(*name) == 0)
            names.push_back(*name);
    }
    return names;
}

bool recoverUser(const std::string& name)
{
    if (!usableNewName(name))
        return false;
    // Only a user whose own folder is there, as the recoverable list offers it:
    // a link, a file or nothing in its place would leave a user no switch accepts.
    const FolderItemPtr folder = userFolder(name);
    const std::optional<std::string> owner = folder ? userOfFolder(*folder) : std::nullopt;
    if (!owner || !sameFolder(*owner, name)) {
        MsgBox("The data folder holds no user folder " + Quoted(UserSwitch::userFolderName(name)) + " to recover." +
               Chr(13) + "The user list was not changed.");
        return false;
    }
    return appendAndSave(name);
}

bool savePreferences(const PrefsChoice& choice)
{
    using namespace Globals;
    const std::string startUser = choice.chosen.value_or(gStartUser);
    if ((choice.chosen || choice.makeCurrent) && findUser(startUser) == 0) {
        MsgBox(Quoted(startUser) + " is no longer on the user list." + Chr(13) +
               "Please choose the startup user again.");
        return false;
    }
    // A start-up user whose diary cannot be opened would stop every start.
    UserSwitch::Refusal refusal;
    if (choice.makeCurrent) {
        gWhichUser = startUser;
        if (!switchUsers(&refusal)) {
            // A food log that keeps its changes said so itself.
            if (!refusal.message.empty())
                refusal.show("Neither the current user nor the startup user was changed.");
            return false;
        }
    } else if (startUser != gStartUser && !UserSwitch::mayOpen(startUser, &refusal)) {
        refusal.show("The startup user was not changed.");
        return false;
    }
    const auto before = std::tuple{gStartUser, gUserQuoteStr, gWisdom, gPersonalWisdom, gRandomWisdom};
    gStartUser = startUser;
    gUserQuoteStr = choice.quote;
    gWisdom = choice.wisdom;
    gPersonalWisdom = choice.personalWisdom;
    gRandomWisdom = choice.randomWisdom;
    if (App().writePrefs())
        return true;
    // Memory keeps what the file holds, so the next start brings no surprise.
    std::tie(gStartUser, gUserQuoteStr, gWisdom, gPersonalWisdom, gRandomWisdom) = before;
    return false;
}

}
