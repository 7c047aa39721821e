// Puts an installed copy of Kavora into a desktop menu, and takes it out.
//
//   installdesktop [--system] <prefix>
// is run by `cmake --install` once the program is in its folder. It writes
// the copy's desktop entry into "<data>/applications" and the emblem's images
// (built in, one per size) into the hicolor icon theme,
// "<data>/icons/hicolor/<size>x<size>/apps", below DESTDIR when that is set.
// With --system (a copy laid out as packages are, cmake/layout.cmake) the
// program is "<prefix>/bin/kavora" and <data> is "<prefix>/share", for
// everyone; otherwise the program is "<prefix>/kavora" and <data> the
// installing person's XDG_DATA_HOME or ~/.local/share.
//
//   kavora-menu add | remove [<folder>]
// is the same program installed beside Kavora: it adds the entry of the copy
// it lies beside to the menu of the person who runs it (their data folder,
// never another's), or removes that entry and its icons, with the folders
// that are left empty. So every person of a shared installation can have it.
// Given a folder, it removes the entry of the copy there instead, also one
// of a build without this command or one already deleted.
//
// Entry and icons carry the copy's own name. A package's entry for everyone,
// which the installation writes, is "kavora", as packages are named after
// their program. Every entry `add` writes into a person's menu has the id of
// the copy's folder (DesktopIdentity::FolderId), an application folder's and
// a package's alike, so that it never takes or hides the "kavora" of a
// package installed later; `add` writes none for a package whose "kavora"
// entry for everyone the desktop finds, and moves the "kavora" entry an
// earlier version wrote into the person's menu for this copy to that id.
// `remove` takes out the folder's id, and a "kavora" entry of the person's
// where it starts this copy (an earlier version's). Nothing else is written.
// At installation, where something cannot be written it says what and why on
// standard error and ends with status 0: the program itself is installed and
// starts by its path.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include "common/desktopidentity.h"
#include "platform/core/atomicsave.h"
#include "platform/core/text.h"

extern char** environ;

namespace {
// `path` without repeated or trailing slashes.
std::string tidy(const std::string& path)
{
    std::string tidied;
    for (const char c : path)
        if (!(c == '/' && !tidied.empty() && tidied.back() == '/'))
            tidied += c;
    while (tidied.size() > 1 && tidied.back() == '/')
        tidied.pop_back();
    return tidied;
}

// A path or name as this program's lines show it: a control character in
// it escaped, as every message of Kavora's shows one, so that none starts
// a line of its own.
std::string shown(const std::string& text) { return WithControlsEscaped(text); }

// Each missing folder of `path` made with `mode`: 0700 for a person's, as
// desktops make their data folders. Those made are added to `made`, where given.
std::string makeFolders(const std::string& path, mode_t mode, std::vector<std::string>* made = nullptr)
{
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/')
            continue;
        const std::string folder = path.substr(0, at);
        struct stat st;
        if (mkdir(folder.c_str(), mode) == 0) {
            if (made)
                made->push_back(folder);
        } else if (!(errno == EEXIST && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
            return shown(folder) + ": " + std::strerror(errno == EEXIST ? ENOTDIR : errno);
        }
    }
    return {};
}

// Where the entry goes, and how what is written is said.
struct Menu {
    std::string data;       // holds "applications" and "icons/hicolor"
    bool everyone;          // a system-wide menu: its folders 0755
    bool rebuildCache;      // the icon cache may be rebuilt (not in a package being built)
    const char* said;       // put before each file written or removed
    std::vector<std::string>* made = nullptr;   // where given, gets each folder made
};

// Empty when `bytes` is now the file at `path`, replaced whole; otherwise why not.
std::string writeFile(const Menu& menu, const std::string& path, const QByteArray& bytes)
{
    const size_t slash = path.find_last_of('/');
    if (std::string failed = makeFolders(path.substr(0, slash), menu.everyone ? 0755 : 0700, menu.made);
        !failed.empty())
        return "its folder " + failed;
    std::string refusal;
    const std::unique_ptr<AtomicSave> save = AtomicSave::open(QFile::decodeName(path.c_str()), &refusal);
    if (!save)
        return refusal;
    if (!save->write(bytes.constData(), static_cast<size_t>(bytes.size())) || !save->commit())
        return save->failure();
    std::printf("%s%s\n", menu.said, shown(path).c_str());
    return {};
}

// True when `program` ran from PATH with `args` and ended with status 0.
bool runs(const char* program, std::vector<std::string> args)
{
    std::vector<char*> argv{const_cast<char*>(program)};
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Makes the theme's icons seen at once. GTK and Qt read the theme's icon
// cache, where there is one, unless the theme's folder is newer than it (GTK
// in whole seconds): the cache is rebuilt where gtk-update-icon-cache is
// there, or else the folder is made a second newer than the cache. Where no
// cache is, the folder's new time tells running programs to look again.
// None is made where there was none: a cache nobody keeps up to date would
// hide the icons other programs add later.
void freshenIcons(const Menu& menu)
{
    const std::string theme = menu.data + "/icons/hicolor";
    struct stat cache;
    const bool cached = stat((theme + "/icon-theme.cache").c_str(), &cache) == 0;
    if (cached && menu.rebuildCache && runs("gtk-update-icon-cache", {"--force", "--ignore-theme-index", "--quiet", theme}))
        return;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec times[2] = {{0, UTIME_OMIT}, {cached ? std::max(now.tv_sec, cache.st_mtime + 1) : now.tv_sec, 0}};
    if (utimensat(AT_FDCWD, theme.c_str(), times, 0) != 0 && errno != ENOENT)
        std::fprintf(stderr, "Kavora's desktop menu entry: the time of %s could not be set (%s): its icons may show only "
                             "after the next login\n", shown(theme).c_str(), std::strerror(errno));
}

std::string userName(uid_t uid)
{
    const passwd* pw = getpwuid(uid);
    return pw && pw->pw_name ? pw->pw_name : "user " + std::to_string(uid);
}

// Empty when the installing user owns the nearest folder of `path` that
// exists; otherwise why nothing is written there. Root installing with
// another person's HOME (sudo -E keeps it) would leave root's files there,
// and root's private folders, which that person could not even open.
std::string whyNotOwnFolder(const std::string& path)
{
    std::string at = path;
    struct stat st;
    while (stat(at.c_str(), &st) != 0) {
        if (errno != ENOENT || at.size() <= 1)
            return {};   // the write that follows says what is wrong
        const size_t slash = at.find_last_of('/');
        at = slash == 0 || slash == std::string::npos ? "/" : at.substr(0, slash);
    }
    if (st.st_uid == geteuid())
        return {};
    const std::string owner = userName(st.st_uid), installer = userName(geteuid());
    return "the folder " + shown(at) + " is " + shown(owner) + "'s, and what " + installer + " wrote there " + owner +
           " could not change: install as " + owner + ", or with a home of " + installer + "'s (HOME)";
}

// The person's own data folder, or empty with why in `why`.
std::string personsData(std::string* why)
{
    const std::string data = PersonsDataHomePath();
    if (data.empty())
        *why = "there is no home folder (HOME is not set) to put it in";
    return data;
}

// Writes the icons, then the entry that names them. Empty when both are
// there; otherwise what could not be written and why.
std::string addEntry(const Menu& menu, const DesktopEntry& entry)
{
    const QStringList images = QDir(QStringLiteral(":/menu-icons")).entryList({QStringLiteral("emblem-*.png")});
    if (images.isEmpty())
        return "not written: this program was built without the icons";
    const std::string theme = menu.data + "/icons/hicolor";
    for (const QString& image : images) {
        QFile in(QStringLiteral(":/menu-icons/") + image);
        const int size = image.mid(7, image.size() - 11).toInt();
        if (size <= 0 || !in.open(QIODevice::ReadOnly))
            return "not written: the icon " + image.toStdString() + " built into this program could not be read";
        const std::string target =
            theme + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" + entry.icon + ".png";
        if (std::string why = writeFile(menu, target, in.readAll()); !why.empty())
            return "the icon " + shown(target) + " could not be written: " + why;
    }
    freshenIcons(menu);
    const std::string file = menu.data + "/applications/" + entry.icon + ".desktop";
    if (std::string why = writeFile(menu, file, QByteArray::fromStdString(DesktopEntryText(entry))); !why.empty())
        return shown(file) + " could not be written: " + why;
    return {};
}

// Removes the entry `id` and its icons from the menu, and each folder that
// held them once it is empty. Empty when nothing of it is left there;
// otherwise what could not be removed and why. `removed` is whether there
// was anything to remove.
std::string removeEntry(const Menu& menu, const std::string& id, bool* removed)
{
    std::string failed;
    const auto remove = [&](const std::string& path) {
        if (unlink(path.c_str()) == 0) {
            *removed = true;
            std::printf("%s%s\n", menu.said, shown(path).c_str());
            return true;
        }
        if (errno != ENOENT)
            failed += (failed.empty() ? "" : "; ") + shown(path) + " could not be removed: " + std::strerror(errno);
        return false;
    };
    // rmdir only ever removes an empty folder.
    const auto removeIfEmpty = [](const std::string& folder) { rmdir(folder.c_str()); };
    const std::string theme = menu.data + "/icons/hicolor";
    bool icons = false;
    if (DIR* dir = opendir(theme.c_str())) {
        std::vector<std::string> sizes;
        while (const dirent* item = readdir(dir))
            if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
                sizes.push_back(theme + "/" + item->d_name);
        closedir(dir);
        for (const std::string& size : sizes) {
            if (remove(size + "/apps/" + id + ".png")) {
                icons = true;
                removeIfEmpty(size + "/apps");
                removeIfEmpty(size);
            }
        }
    }
    if (icons) {
        removeIfEmpty(theme);
        removeIfEmpty(menu.data + "/icons");
        freshenIcons(menu);
    }
    if (remove(menu.data + "/applications/" + id + ".desktop"))
        removeIfEmpty(menu.data + "/applications");
    return failed;
}

// Whether the "kavora" entry the desktop takes is everyone's (not the
// person's) and starts the package in `folder`, which then needs no entry of
// the person's; said, with what `follows`.
bool inEveryonesMenu(const std::string& folder, const char* follows)
{
    bool persons = false;
    const std::string shared = DesktopEntryFound(DesktopIdentity::kExecutable, &persons);
    if (shared.empty() || persons || !DesktopIdentity::EntryStarts(shared, folder))
        return false;
    std::printf("The copy of Kavora in %s is in everyone's menu already (%s): %s.\n", shown(folder).c_str(),
                shown(shared).c_str(), follows);
    return true;
}

// `kavora-menu add` or `remove`, for the copy this program lies beside or,
// to remove, the one in `other`.
int personsMenu(const std::string& command, const char* other)
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (!other && length <= 0) {
        std::fprintf(stderr, "kavora-menu: the folder of this copy of Kavora could not be found (%s)\n",
                     std::strerror(errno));
        return 1;
    }
    const std::string program(self, static_cast<size_t>(std::max<ssize_t>(length, 0)));
    const std::string folder = DesktopIdentity::RealFolder(other ? other : program.substr(0, program.find_last_of('/')));
    std::string why;
    const Menu menu{personsData(&why), false, true, command == "add" ? "Written: " : "Removed: "};
    if (menu.data.empty()) {
        std::fprintf(stderr, "kavora-menu: nothing changed: %s\n", why.c_str());
        return 1;
    }
    if (command == "remove") {
        // The entry of the folder's own id (an application folder's, or a
        // package's that an earlier version added so), and the "kavora" one
        // where it starts this copy, also a copy already removed.
        bool removed = false;
        using DesktopIdentity::Layout;
        std::string failed = removeEntry(menu, DesktopIdentity::FolderId(folder), &removed);
        const std::string package = DesktopIdentity::EntryId(folder, Layout::Package);
        if (failed.empty() && DesktopIdentity::EntryStarts(menu.data + "/applications/" + package + ".desktop", folder))
            failed = removeEntry(menu, package, &removed);
        if (!failed.empty()) {
            std::fprintf(stderr, "kavora-menu: %s\n", failed.c_str());
            return 1;
        }
        if (!removed)
            std::printf("The copy of Kavora in %s has no entry in your menu (%s/applications): nothing to remove.\n",
                        shown(folder).c_str(), shown(menu.data).c_str());
        return 0;
    }
    if (std::string why = WhyNotDesktopValue(folder); !why.empty()) {
        std::fprintf(stderr, "kavora-menu: not written: the path of the folder %s cannot be written into a menu entry: %s\n",
                     shown(folder).c_str(), why.c_str());
        return 1;
    }
    const DesktopIdentity::Layout layout = DesktopIdentity::LayoutOf(folder);
    const bool package = layout == DesktopIdentity::Layout::Package;
    // A package's "kavora" entry that an earlier version wrote into this
    // person's menu: it would hide a package installed later, so it gives
    // way to the copy's own id.
    const std::string plain = DesktopIdentity::EntryId(folder, DesktopIdentity::Layout::Package);
    const bool earlier =
        package && DesktopIdentity::EntryStarts(menu.data + "/applications/" + plain + ".desktop", folder);
    if (package && !earlier && inEveryonesMenu(folder, "nothing to add"))
        return 0;
    if (std::string why = whyNotOwnFolder(menu.data); !why.empty()) {
        std::fprintf(stderr, "kavora-menu: not written: %s\n", why.c_str());
        return 1;
    }
    const std::string id = DesktopIdentity::FolderId(folder);
    const DesktopEntry entry = DesktopIdentity::EntryFor(
        folder, layout, DesktopIdentity::RealFolder(PersonsHome() + "/" + DesktopIdentity::kDefaultFolderName), id);
    if (std::string failed = addEntry(menu, entry); !failed.empty()) {
        std::fprintf(stderr, "kavora-menu: %s\n", failed.c_str());
        return 1;
    }
    if (!earlier)
        return 0;
    const Menu taking{menu.data, false, true, "Removed: "};
    bool removed = false;
    std::string failed = removeEntry(taking, plain, &removed);
    // Behind it, the package's own entry for everyone: the one just written
    // would only stand beside it.
    if (failed.empty() && inEveryonesMenu(folder, "the entry in yours is taken out"))
        failed = removeEntry(taking, id, &removed);
    if (!failed.empty()) {
        std::fprintf(stderr, "kavora-menu: %s\n", failed.c_str());
        return 1;
    }
    return 0;
}

// The folders a straight installation into a system prefix made for its
// entry and icons, below <prefix>/share, one a line, deepest first, so that
// the removal lines in the README take out those and no folder that stood
// there before (an icon size folder of another program's, empty or not).
constexpr char kFoldersMade[] = "kavora/installed-folders";

// Adds `made` (below menu.data) to the list of those made earlier, which a
// reinstallation finds there already. Empty when the list holds them all.
std::string noteFoldersMade(const Menu& menu, const std::vector<std::string>& made)
{
    const std::string list = menu.data + "/" + kFoldersMade;
    std::vector<std::string> names;
    const std::string unread = "the list of the folders it made, " + list + ", could not be read: ";
    if (const int fd = open(list.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); fd >= 0) {
        std::string text;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
            text.append(buffer, static_cast<size_t>(std::max<ssize_t>(got, 0)));
        const int readError = got < 0 ? errno : 0;
        close(fd);
        if (readError != 0)
            return unread + std::strerror(readError);
        for (size_t begin = 0, end = 0; begin < text.size(); begin = end + 1) {
            end = std::min(text.find('\n', begin), text.size());
            if (end > begin)
                names.push_back(text.substr(begin, end - begin));
        }
    } else if (errno != ENOENT) {
        return unread + std::strerror(errno);
    }
    for (const std::string& folder : made)
        if (folder.size() > menu.data.size() + 1 && folder.compare(0, menu.data.size() + 1, menu.data + "/") == 0)
            names.push_back(folder.substr(menu.data.size() + 1));
    const auto depth = [](const std::string& name) { return std::count(name.begin(), name.end(), '/'); };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return depth(a) != depth(b) ? depth(a) > depth(b) : a < b;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    QByteArray bytes;
    for (const std::string& name : names)
        bytes += QByteArray::fromStdString(name) + '\n';
    const Menu listing{menu.data, menu.everyone, false, menu.said};
    if (std::string why = writeFile(listing, list, bytes); !why.empty())
        return "the list of the folders it made, " + list + ", could not be written: " + why;
    return {};
}

int warn(const std::string& what)
{
    std::fprintf(stderr, "Kavora's desktop menu entry: %s\n", shown(what).c_str());
    return 0;
}

// The installation's entry, for the copy installed with `prefix`: laid out
// as packages are, and so for everyone, or not.
int install(const std::string& prefix, bool everyone)
{
    const char* destdir = std::getenv("DESTDIR");
    const std::string staging = destdir ? destdir : "";
    const std::string written = tidy(prefix);
    const std::string folder = DesktopIdentity::RealFolder(everyone ? written + "/bin" : written, staging);
    const DesktopEntry entry = DesktopIdentity::EntryFor(
        folder, everyone ? DesktopIdentity::Layout::Package : DesktopIdentity::Layout::ApplicationFolder,
        DesktopIdentity::RealFolder(PersonsHome() + "/" + DesktopIdentity::kDefaultFolderName));
    const std::string started = "; Kavora is installed and starts as " + entry.program;
    if (std::string why = WhyNotDesktopValue(folder); !why.empty())
        return warn("not written: the path of the folder " + folder + " cannot be written into one: " + why + started);
    // A system-wide entry goes where the folder's links lead in the stage,
    // as the program does.
    std::string why;
    const std::string shared = DesktopIdentity::RealFolder(written, staging);
    const std::string data = everyone ? (shared == "/" ? "" : shared) + "/share" : personsData(&why);
    if (data.empty())
        return warn("not written: " + why + started);
    if (!everyone) {
        if (std::string why = whyNotOwnFolder(staging + data); !why.empty())
            return warn("not written: " + why + started);
    } else {
        // Everyone reads it, whatever the installer's umask.
        umask(022);
    }
    std::vector<std::string> made;
    // A stage becomes a package, whose system knows the folders it brings.
    const bool notesFolders = everyone && staging.empty();
    const Menu menu{staging + data, everyone, staging.empty(), "-- Installing: ", notesFolders ? &made : nullptr};
    std::string failed = addEntry(menu, entry);
    if (notesFolders)
        if (std::string why = noteFoldersMade(menu, made); !why.empty())
            failed += (failed.empty() ? "" : "; ") + why;
    if (!failed.empty())
        return warn(failed + started);
    return 0;
}
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "add") == 0)
        return personsMenu(argv[1], nullptr);
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "remove") == 0)
        return personsMenu(argv[1], argc == 3 ? argv[2] : nullptr);
    const bool everyone = argc == 3 && std::strcmp(argv[1], "--system") == 0;
    if (argc != 2 + everyone || argv[1][0] == '\0' || (!everyone && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: kavora-menu add | remove [<folder>]\n"
                             "  adds this copy of Kavora to your desktop menu, or removes it (or the copy in\n"
                             "  <folder>) from there\n");
        return 2;
    }
    return install(argv[1 + everyone], everyone);
}
