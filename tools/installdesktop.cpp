// Puts an installed copy of Kavora into the person's desktop menu: run by
// `cmake --install` once the program is in its folder,
//   installdesktop <application folder> <icons folder>
// it writes the copy's desktop entry into "<data>/applications" and the
// emblem's images ("emblem-<size>.png" of the icons folder) into the hicolor
// icon theme, "<data>/icons/hicolor/<size>x<size>/apps", where <data> is
// XDG_DATA_HOME or ~/.local/share, as the installation finds them, below
// DESTDIR when that is set. Entry and icons carry the copy's own name (see
// DesktopIdentity::EntryId), so removing one copy's leaves the others whole.
// Nothing else is written, and nothing into a data folder of another person
// (root installing with their HOME). Where something cannot be written it says what and
// why on standard error and ends with status 0: the program itself is
// installed and starts by its path.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include "common/desktopidentity.h"
#include "platform/core/atomicsave.h"

namespace {
std::string home()
{
    if (const char* h = std::getenv("HOME"); h && h[0] != '\0')
        return h;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// The path with links resolved where it exists; otherwise made absolute as
// written. A copy installed below DESTDIR is judged by where it will run.
std::string realFolder(const std::string& path, bool staged)
{
    char resolved[PATH_MAX];
    if (!staged && realpath(path.c_str(), resolved))
        return resolved;
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[PATH_MAX];
        absolute = std::string(getcwd(cwd, sizeof cwd) ? cwd : "") + "/" + absolute;
    }
    while (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    return absolute;
}

// Each missing folder of `path` made 0700, as desktops make their data folders.
std::string makeFolders(const std::string& path)
{
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/')
            continue;
        const std::string folder = path.substr(0, at);
        struct stat st;
        if (mkdir(folder.c_str(), 0700) != 0 && !(errno == EEXIST && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
            return folder + ": " + std::strerror(errno == EEXIST ? ENOTDIR : errno);
    }
    return {};
}

// Empty when `bytes` is now the file at `path`, replaced whole; otherwise why not.
std::string writeFile(const std::string& path, const std::string& bytes)
{
    const size_t slash = path.find_last_of('/');
    if (std::string failed = makeFolders(path.substr(0, slash)); !failed.empty())
        return "its folder " + failed;
    std::string refusal;
    const std::unique_ptr<AtomicSave> save = AtomicSave::open(QFile::decodeName(path.c_str()), &refusal);
    if (!save)
        return refusal;
    if (!save->write(bytes.data(), bytes.size()) || !save->commit())
        return save->failure();
    std::printf("-- Installing: %s\n", path.c_str());
    return {};
}

// The icons' images by size: "emblem-<size>.png" in `folder`.
std::map<int, std::string> emblemImages(const std::string& folder)
{
    std::map<int, std::string> images;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return images;
    while (const dirent* item = readdir(dir)) {
        int size = 0;
        char rest[8] = {};
        if (std::sscanf(item->d_name, "emblem-%d.%7s", &size, rest) == 2 && size > 0 &&
            std::strcmp(rest, "png") == 0)
            images[size] = folder + "/" + item->d_name;
    }
    closedir(dir);
    return images;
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
    return "the folder " + at + " is " + owner + "'s, and what " + installer + " wrote there " + owner +
           " could not change: install as " + owner + ", or with a home of " + installer + "'s (HOME)";
}

int warn(const std::string& what)
{
    std::fprintf(stderr, "Kavora's desktop menu entry: %s\n", what.c_str());
    return 0;
}
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: installdesktop <application folder> <icons folder>\n");
        return 2;
    }
    const char* destdir = std::getenv("DESTDIR");
    const std::string staging = destdir ? destdir : "";
    const std::string folder = realFolder(argv[1], !staging.empty());
    const DesktopEntry entry =
        DesktopIdentity::EntryFor(folder, realFolder(home() + "/" + DesktopIdentity::kDefaultFolderName, false));
    const std::string started = "; Kavora is installed and starts as " + entry.program;
    if (std::string why = WhyNotDesktopValue(folder); !why.empty())
        return warn("not written: the path of the folder " + folder + " cannot be written into one: " + why + started);
    const std::string data = DesktopDataHome(std::getenv("XDG_DATA_HOME"), home().c_str());
    if (data.empty())
        return warn("not written: there is no home folder (HOME is not set) to put it in" + started);
    const std::string id = DesktopIdentity::EntryId(folder);
    if (std::string why = whyNotOwnFolder(staging + data); !why.empty())
        return warn("not written: " + why + started);

    const std::map<int, std::string> images = emblemImages(argv[2]);
    if (images.empty())
        return warn(std::string("not written: the icons are missing from ") + argv[2] + started);
    const std::string theme = staging + data + "/icons/hicolor";
    for (const auto& [size, source] : images) {
        std::ifstream in(source, std::ios::binary);
        if (!in)
            return warn("not written: " + source + " could not be read: " + std::strerror(errno) + started);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string target = theme + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" + id + ".png";
        if (std::string why = writeFile(target, bytes); !why.empty())
            return warn("the icon " + target + " could not be written: " + why + started);
    }
    // GTK trusts an icon theme cache that is newer than the theme's folder.
    utimensat(AT_FDCWD, theme.c_str(), nullptr, 0);

    const std::string file = staging + data + "/applications/" + id + ".desktop";
    if (std::string why = writeFile(file, DesktopEntryText(entry)); !why.empty())
        return warn(file + " could not be written: " + why + started);
    return 0;
}
