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

// How a copy is laid out (cmake/layout.cmake): an application folder, of
// which a person may have several, or a package, the computer's one Kavora.
enum class Layout { ApplicationFolder, Package };
// The layout of the copy whose program lies in `folder`, found as the
// running program finds it (SpecialFolder::LaidOutAsPackage).
Layout LayoutOf(const std::string& folder);

// The folder `path` as the program lying in it finds itself when it runs:
// absolute, with ".", ".." and every link resolved as far as the path exists,
// the rest as written. With a `stage` (an installation's DESTDIR, which is
// to become "/"), the path is judged as it will be there: the links below
// the stage are followed, those with an absolute target from the stage.
// The installation and the running program name the copy by it, so that a
// linked folder gives both the same id.
std::string RealFolder(const std::string& path, const std::string& stage = {});

// The entry of the copy whose program lies in `folder` (an absolute path
// without links; its entry and icons are named by EntryId): "Kavora" for a
// package and for the copy in `defaultFolder`, "Kavora (<folder's name>)"
// for any other, whose comment also gives the whole path, so that two copies
// in the menu are told apart.
DesktopEntry EntryFor(const std::string& folder, Layout layout, const std::string& defaultFolder);
// The entry's file name without ".desktop", the icons' name, and the
// instance part of every window's WM_CLASS, which its StartupWMClass names
// (the class part is the same for every copy): "kavora" for a package, as
// every packaged program is named after itself, so that `gtk-launch kavora`
// finds it; for an application folder, one from its path (DesktopEntryId).
std::string EntryId(const std::string& folder, Layout layout);
}
