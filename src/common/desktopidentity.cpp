/*
 * Derives the names a copy of the program goes by on the desktop from the folder its executable
 * lies in. RealFolder resolves that folder the way the running program sees it. LayoutOf tells a
 * package from an application folder. EntryId, FolderId and MenuId choose the id, and EntryFor
 * builds the menu entry from it. EntryStarts and MenuId read entry files already installed to
 * decide whether the package id may be used.
 */
#include "desktopidentity.h"

#include <algorithm>
#include <climits>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include "platform/core/folderitem.h"

namespace DesktopIdentity {
namespace {
// The program of the copy whose program lies in `folder`.
std::string programIn(const std::string& folder)
{
    // The root folder gives "/kavora" rather than "//kavora".
    return (folder == "/" ? std::string() : folder) + "/" + kExecutable;
}

// The names of `path` from its last to its first, as a stack to take from.
void pushNames(const std::string& path, std::vector<std::string>& names)
{
    // Empty names from repeated or trailing slashes are skipped: "/a//b/" pushes "b" then "a", so
    // "a" is taken first.
    for (size_t end = path.size(); end > 0;) {
        const size_t slash = path.rfind('/', end - 1);
        const size_t begin = slash == std::string::npos ? 0 : slash + 1;
        if (end > begin)
            names.push_back(path.substr(begin, end - begin));
        if (slash == std::string::npos)
            break;
        end = slash;
    }
}
}

std::string RealFolder(const std::string& path, const std::string& stage)
{
    std::vector<std::string> names;
    pushNames(path, names);
    // The working folder's names go on top of the stack, so they are resolved before the relative
    // path. If getcwd fails, the path is resolved from the root.
    if (path.empty() || path[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd))
            pushNames(cwd, names);
    }
    std::string done;   // "" is the root
    bool exists = true;
    int links = 0;
    while (!names.empty()) {
        const std::string name = std::move(names.back());
        names.pop_back();
        if (name == ".")
            continue;
        if (name == "..") {
            // ".." at the root stays at the root; otherwise it drops the last name, so "/a"
            // becomes "".
            done.erase(done.empty() ? 0 : done.rfind('/'));
            continue;
        }
        const std::string next = done + "/" + name;
        struct stat st;
        // Once one name is missing, later names are never checked with lstat, so links past that
        // point are not followed.
        if (exists && lstat((stage + next).c_str(), &st) != 0)
            exists = false;   // nothing there yet: the rest is as written
        if (exists && S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            const ssize_t length = readlink((stage + next).c_str(), target, sizeof target);
            // A loop of links, as the system would refuse it: the rest as written.
            if (length > 0 && static_cast<size_t>(length) < sizeof target && ++links <= 40) {
                const std::string to(target, static_cast<size_t>(length));
                // The target's names are processed before the rest of the path. A relative target
                // is resolved from the link's parent; an absolute one starts again at the root.
                pushNames(to, names);
                if (to[0] == '/')
                    done.clear();
                continue;
            }
            exists = false;
        }
        done = next;
    }
    return done.empty() ? "/" : done;
}

Layout LayoutOf(const std::string& folder)
{
    return SpecialFolder::LaidOutAsPackage(QFile::decodeName(folder.c_str())) ? Layout::Package
                                                                                : Layout::ApplicationFolder;
}

DesktopEntry EntryFor(const std::string& folder, Layout layout, const std::string& defaultFolder, const std::string& id)
{
    DesktopEntry entry;
    entry.name = kName;
    entry.genericName = "Diet Diary";
    entry.comment = "Keep a diary of the food you eat and of your weight";
    entry.icon = id.empty() ? EntryId(folder, layout) : id;
    const bool package = layout == Layout::Package;
    // A package gets the plain name only under the id "kavora"; an application folder gets it only
    // in the default folder.
    if (package ? entry.icon != kExecutable : folder != defaultFolder) {
        // A package's copy is its prefix, above "bin".
        const std::string copy =
            package ? folder.substr(0, std::max<size_t>(folder.find_last_of('/'), 1)) : folder;
        const std::string own = copy.substr(copy.find_last_of('/') + 1);
        entry.name += " (" + (own.empty() ? copy : own) + ")";
        entry.comment += " (the copy in " + copy + ")";
    }
    entry.program = programIn(folder);
    entry.categories = {"Utility"};
    entry.keywords = {"diet", "food", "calories", "nutrition", "weight", "diary"};
    // The window instance is the entry id, so StartupWMClass matches it.
    entry.startupWMClass = entry.icon;
    return entry;
}

std::string EntryId(const std::string& folder, Layout layout)
{
    return layout == Layout::Package ? kExecutable : FolderId(folder);
}

std::string FolderId(const std::string& folder)
{
    return DesktopEntryId(kExecutable, folder);
}

bool EntryStarts(const std::string& file, const std::string& folder)
{
    // The leading and trailing newlines make only a whole TryExec line with exactly this program
    // match.
    return DesktopEntryBytes(file).find("\nTryExec=" + DesktopValue(programIn(folder)) + "\n") != std::string::npos;
}

std::string MenuId(const std::string& folder, Layout layout)
{
    if (layout == Layout::Package) {
        const std::string taken = DesktopEntryFound(kExecutable);
        // The package id is kept only when an entry under it exists and starts this very copy;
        // otherwise the folder's own id is used.
        if (!taken.empty() && EntryStarts(taken, folder))
            return kExecutable;
    }
    return FolderId(folder);
}
}
