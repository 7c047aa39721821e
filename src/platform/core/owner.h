#pragma once
// Who owns a file or folder, as the system names people and groups: for a
// message that says whose a diary is and who may change it.
#include <optional>
#include <string>
#include <sys/types.h>
#include <QString>

struct Owner {
    uid_t uid = 0;
    std::string name;   // the account's name; empty where the system has none for it
    bool you = false;   // the person running the program (its effective user)
    // Its group, named as the account is, and whether the person running the
    // program is of it now (a membership added since their login is not).
    gid_t group = 0;
    std::string groupName;
    bool yourGroup = false;
    mode_t mode = 0;    // its type and permission bits
};

// The owner of what is at `path` (a link itself, never followed); nothing
// where nothing can be asked there.
std::optional<Owner> OwnerOf(const QString& path);

// The name of the account running the program (its effective user); its
// number where the system has no name for it.
std::string YourAccountName();
