#pragma once
// Which user's diary a program beside kavora works on, found as the program
// finds its user: kavora-export reads it, kavora-foods adds to its food lists.
#include <optional>
#include <string>
#include "platform/core/folderitem.h"

namespace Installation {

// The diary of one user: the data folder it lies in, the user's name as the
// user list holds it, the user's folder (nullptr when the user has none
// there), and how the user was chosen, for a message ("the start-up user of
// the preferences \"...\"").
struct Diary {
    FolderItemPtr dataFolder;
    std::string user;
    FolderItemPtr userFolder;
    std::string chosenBy;
};

// The diary of `user` in the data folder beside the program (a link in its
// place followed, as the program follows it), read from the user list and the
// preferences as the program reads them. Without a user: the start-up user
// of the preferences, else the only user. Nothing, with one line saying what
// is wrong in `problem`, for a data folder that cannot be read, an unknown
// user (the line lists the users), several users and none named, or a
// user's folder that cannot be read. A user matches the name that gives the
// same folder, so a name stored in Mac Roman is found as it is shown; else
// the name as shown, case and accents aside ("ann" finds "Ann"; where it
// finds several, nothing, and `problem` names them).
std::optional<Diary> findDiary(const std::string& user, std::string& problem);

}
