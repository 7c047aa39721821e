#pragma once
// How an installed copy of Kavora is known to the desktop. The program names
// itself with these at start (its windows' class, its entry), and the
// installation writes the copy's menu entry from them, so the two agree.
#include <string>
#include "platform/core/desktopentry.h"

namespace DesktopIdentity {
// The application's name: the class part of every window's WM_CLASS, and
// what untitled windows show.
inline constexpr char kName[] = "Kavora";
// The executable in the application folder.
inline constexpr char kExecutable[] = "kavora";
// The folder ("~/Kavora") that scripts/run.sh installs into by default.
inline constexpr char kDefaultFolderName[] = "Kavora";

// The entry of the copy in `folder` (an absolute path without links; its
// entry and icons are named by EntryId): "Kavora" for the copy in
// `defaultFolder`, "Kavora (<folder's name>)" for any other, whose comment
// also gives the whole path, so that two copies in the menu are told apart.
DesktopEntry EntryFor(const std::string& folder, const std::string& defaultFolder);
// The entry's file name without ".desktop", the icons' name, and the
// instance part of every window's WM_CLASS, which its StartupWMClass names
// (the class part is the same for every copy).
std::string EntryId(const std::string& folder);
}
