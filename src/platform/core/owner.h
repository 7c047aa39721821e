#pragma once
// Who owns a file or folder, as the system names people: for a message that
// says whose a diary is.
#include <optional>
#include <string>
#include <sys/types.h>
#include <QString>

struct Owner {
    uid_t uid = 0;
    std::string name;   // the account's name; empty where the system has none for it
    bool you = false;   // the person running the program (its effective user)
};

// The owner of what is at `path` (a link itself, never followed); nothing
// where nothing can be asked there.
std::optional<Owner> OwnerOf(const QString& path);
