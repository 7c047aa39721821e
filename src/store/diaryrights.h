#pragma once
// Who may write a diary, said to the person it keeps out: whose the refused
// folder is and what helps (who may run which command, or which group to
// join), and what a start whose diary was refused can still offer. Worded
// from the owners and rights the system reports, so that a start, a switch
// and the preferences say the same thing of the same folder.
#include <optional>
#include <string>
#include <vector>
#include "platform/core/folderitem.h"
#include "platform/core/owner.h"

namespace DiaryRights {

// "the account "name"", or its number where the system has no name for it.
std::string accountOf(const Owner& owner);

// What helps where `item` (at `path`; a folder, changed with what it holds,
// or a file) of a data folder shared through its group (`data`) keeps this
// person out: its owner (or root) gives it the folder's group and the group's
// read and write, or root makes the person one of the group. It ends with
// the command on a line of its own (WithCommand), each path and name in it
// one word for the shell, and no full stop follows it; or, where a path or
// name cannot be copied from a message in one line, with why no command is
// given, full stop and all.
std::string shareCommand(const std::string& path, const Owner& item, const Owner& data, bool folder);

// Whose `folder` of `user`'s diary in `dataFolder` is, and where it is another
// person's, why this person may not write it and what helps; empty where its
// owner cannot be asked.
std::string whoseFolder(const FolderItem& dataFolder, const std::string& user, const FolderItem& folder);

// What the user manager can offer at a start that refused the diary of
// `refused`: choosing another listed user whose diary can be opened as it is
// now (Globals' user list and data folder), adding one where the user list
// can be saved (`userListRead`: it was read, or there is none) and a diary
// made in the data folder.
struct StartOffer {
    bool choose = false;
    bool add = false;
    // Where adding cannot work: "No user can be added here: " why, and who
    // may change that.
    std::string whyNoAdd;
    // Where choosing cannot work: for each other listed user, why their
    // diary cannot be opened either, in one line and the command that helps
    // on its own.
    std::vector<std::string> whyNotChosen;
};
StartOffer offerAtRefusedStart(const FolderItem& dataFolder, const std::string& refused, bool userListRead);

}
