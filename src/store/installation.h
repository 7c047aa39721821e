#pragma once
// The files of one installation apart from the users' diaries: the data folder
// ("kavora Data" beside the program, or the folder a link of that name leads
// to; each person's own for a copy laid out as packages are), the
// preferences file in the desktop's configuration folder and the user list in
// the data folder. The program, kavora-export and kavora-foods find and read
// them the same way, through these.
#include <cstdint>
#include <string>
#include <vector>
#include "platform/core/folderitem.h"

namespace Installation {

constexpr const char* kDataFolderName = "kavora Data";
// The data folder of a copy laid out as packages are, in the person's data folder.
constexpr const char* kPersonsDataFolderName = "kavora";

// The data folder as it is named (a link the person put there included):
// "kavora Data" beside the program, or, for a copy laid out as packages are
// (SpecialFolder::LaidOutAsPackage), the person's own
// "$XDG_DATA_HOME/kavora" (~/.local/share/kavora). nullptr, with why in
// `why` when given, when its place is unknown.
FolderItemPtr namedDataFolder(std::string* why = nullptr);
// Makes the missing folders above a person's own data folder (a new account
// may have no ~/.local/share yet), for them alone, as desktops make them.
// False, with why in `problem`, when one could not be made.
bool makeFoldersAbove(const FolderItem& dataFolder, std::string& problem);
// The folder of the default food lists, "programData": in the data folder,
// or, for a copy laid out as packages are, with what the program reads.
FolderItemPtr programDataFolder(const FolderItem& dataFolder);

enum class Read {
    Missing,   // there is no such file
    Done,      // read whole
    Refused,   // a message named the file and said why
};

// The preferences file "kavora2010_Prefs"; with `makeFolder` the configuration
// folder is made when missing (a new account may not have it yet). nullptr
// when the desktop names no configuration folder.
FolderItemPtr prefsFile(bool makeFolder);

// The five texts of the preferences file, as stored.
struct Prefs {
    std::string startUser, quote, randomWisdom, personalWisdom, wisdom;
};
// Refused for a file that cannot be read, is damaged, or names a start-up
// user that cannot name a folder; `prefs` is then as it was.
Read readPrefs(const FolderItem& file, Prefs& prefs);
bool writePrefs(const FolderItem& file, const Prefs& prefs);

// The user list file "userList" of a data folder.
FolderItemPtr userListFile(const FolderItem& dataFolder);
// Entries 1..n of `names` become the users of the file, entry 0 empty. Two
// different names whose folders are the same are never both kept: the later
// is left off, with a message. Refused (`names` as it was) for a file that
// cannot be read, is damaged or holds a name that cannot name a folder.
Read readUserList(const FolderItem& file, std::vector<std::string>& names);
// Writes entries 1..count of `names`; refused when they do not fit the file.
bool saveUserList(const FolderItem& file, const std::vector<std::string>& names, int32_t count);

}
