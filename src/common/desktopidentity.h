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
// without links) under the id `id` (its entry's and icons' name; EntryId
// where not given): "Kavora" for a package under "kavora" and for the copy
// in `defaultFolder`, "Kavora (<folder's name>)" for any other, whose
// comment also gives the whole path, so that two copies in the menu are told
// apart. A package's folder there is its prefix, the one above its "bin".
DesktopEntry EntryFor(const std::string& folder, Layout layout, const std::string& defaultFolder,
                      const std::string& id = {});
// The entry's file name without ".desktop", the icons' name, and the
// instance part of every window's WM_CLASS, which its StartupWMClass names
// (the class part is the same for every copy): "kavora" for a package, as
// every packaged program is named after itself, so that `gtk-launch kavora`
// finds it; for an application folder, FolderId.
std::string EntryId(const std::string& folder, Layout layout);
// The id from the folder's path (DesktopEntryId), its own whatever other
// copies there are: an application folder's, and that of every entry
// written into a person's menu.
std::string FolderId(const std::string& folder);

// Whether the desktop entry `file` starts the program that lies in `folder`.
bool EntryStarts(const std::string& file, const std::string& folder);

// The id under which the desktop's menu knows the copy whose program lies in
// `folder` now (DesktopEntryFound), which the running program gives its
// windows: for a package "kavora" where the "kavora" entry the desktop takes
// starts this copy (the package's own, for everyone, or one an earlier
// version wrote into a person's menu); otherwise FolderId, the id of every
// entry `kavora-menu add` writes for a person, so that no copy takes the
// "kavora" of a package installed later, nor hides it.
std::string MenuId(const std::string& folder, Layout layout);
}
