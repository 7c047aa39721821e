#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <QTemporaryDir>
#include "common/desktopidentity.h"
#include "menu_folders.h"

namespace fs = std::filesystem;

// Each copy's entry runs that copy and carries its own name and icon; the
// copy in the default folder is plain "Kavora", any other application folder
// says which it is. A package is the computer's plain "Kavora", its id
// "kavora" wherever it lies, as every packaged program's.
TEST(DesktopIdentity, EachCopyHasItsOwnEntry)
{
    using DesktopIdentity::Layout;
    const std::string home = "/home/ann/Kavora";
    const struct { std::string folder; Layout layout; const char* name; const char* path; std::string id; } cases[] = {
        {home, Layout::ApplicationFolder, "Kavora", "", DesktopEntryId("kavora", home)},
        {"/home/ann/Kavora-test", Layout::ApplicationFolder, "Kavora (Kavora-test)",
         " (the copy in /home/ann/Kavora-test)", DesktopEntryId("kavora", "/home/ann/Kavora-test")},
        {"/media/disk/Kavora", Layout::ApplicationFolder, "Kavora (Kavora)", " (the copy in /media/disk/Kavora)",
         DesktopEntryId("kavora", "/media/disk/Kavora")},
        {"/home/ann/My \"Diet\" $1", Layout::ApplicationFolder, "Kavora (My \"Diet\" $1)",
         " (the copy in /home/ann/My \"Diet\" $1)", DesktopEntryId("kavora", "/home/ann/My \"Diet\" $1")},
        {"/", Layout::ApplicationFolder, "Kavora (/)", " (the copy in /)", DesktopEntryId("kavora", "/")},
        {"/usr/bin", Layout::Package, "Kavora", "", "kavora"},
        {"/opt/kavora/bin", Layout::Package, "Kavora", "", "kavora"},
        {home, Layout::Package, "Kavora", "", "kavora"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const DesktopEntry entry = DesktopIdentity::EntryFor(c.folder, c.layout, home);
        EXPECT_EQ(entry.name, c.name);
        EXPECT_EQ(entry.comment, std::string("Keep a diary of the food you eat and of your weight") + c.path);
        EXPECT_EQ(entry.program, (c.folder == "/" ? "" : c.folder) + "/kavora");
        EXPECT_EQ(DesktopIdentity::EntryId(c.folder, c.layout), c.id);
        EXPECT_EQ(entry.icon, c.id);
        EXPECT_EQ(entry.startupWMClass, c.id);
        EXPECT_EQ(entry.genericName, "Diet Diary");
    }
    EXPECT_NE(DesktopEntryId("kavora", home), DesktopEntryId("kavora", "/home/ann/Kavora-test"));
}

// A copy's folder is named by where its links lead, as the running program
// finds itself: links relative and absolute, "." and "..", a part not there
// yet (kept as written), a loop of links; and in a package's stage, the
// stage's own links, with an absolute one read from the stage.
TEST(DesktopIdentity, AFolderIsNamedByWhereItsLinksLead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = fs::canonical(dir.path().toStdString());
    fs::create_directories(root / "real/sub");
    fs::create_directory_symlink("real", root / "rel");
    fs::create_directory_symlink(root / "real/sub", root / "abs");
    fs::create_directory_symlink("loop", root / "loop");
    fs::create_directories(root / "stage/opt/Kavora-1.0");
    fs::create_directory_symlink("/opt/Kavora-1.0", root / "stage/opt/Kavora");
    const std::string r = root.string();
    const struct { std::string path, stage, real; } cases[] = {
        {r + "/real", "", r + "/real"},
        {r + "//rel/./sub/", "", r + "/real/sub"},
        {r + "/abs/../sub", "", r + "/real/sub"},
        {r + "/rel/new/../Kavora", "", r + "/real/Kavora"},
        {r + "/loop/Kavora", "", r + "/loop/Kavora"},
        {"/opt/Kavora", r + "/stage", "/opt/Kavora-1.0"},
        {"/opt/Kavora/", r + "/stage", "/opt/Kavora-1.0"},
        {"/", "", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DesktopIdentity::RealFolder(c.path, c.stage), c.real);
    }
    // A relative path, from the working folder.
    const fs::path before = fs::current_path();
    fs::current_path(root / "rel");
    EXPECT_EQ(DesktopIdentity::RealFolder("sub/x"), r + "/real/sub/x");
    fs::current_path(before);
}

// The id a copy has in the menu, as the desktop finds its entries (the
// person's data folder first, then XDG_DATA_DIRS): a package is "kavora"
// only where that entry starts it; where there is none, or the "kavora"
// entry the desktop takes starts another copy (the person's, or a package's
// own seen through XDG_DATA_DIRS) or is no Kavora's, it is the one of its
// folder, as it is where only an entry of that id starts it: a copy never
// claims the "kavora" of a package installed later. A package-laid copy
// under its folder's id is named by its prefix.
TEST(DesktopIdentity, APackageTakesNoOtherCopysEntry)
{
    using DesktopIdentity::Layout;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string r = fs::canonical(dir.path().toStdString()).string();
    const std::string a = "/opt/a/bin", b = "/opt/b/bin", app = "/home/ann/Kavora";
    const std::string aOwn = DesktopIdentity::FolderId(a), bOwn = DesktopIdentity::FolderId(b);
    // Where an entry lies: the person's data folder, a share folder of
    // XDG_DATA_DIRS, or one only named there relative (which is ignored).
    struct Entry { std::string where, id, starts; };   // `starts` empty: another program's
    const struct {
        const char* what;
        std::vector<Entry> entries;
        const char* dirs;   // XDG_DATA_DIRS, "@" for the test's folder of menus
        std::string aId, bId;
    } cases[] = {
        {"no entry", {}, "@/a", aOwn, bOwn},
        {"the person's starts a", {{"home", "kavora", a}}, "@/a", "kavora", bOwn},
        {"a's own in XDG_DATA_DIRS", {{"a", "kavora", a}}, "@/b:@/a/", "kavora", bOwn},
        {"the person's starts a and hides b's own", {{"home", "kavora", a}, {"b", "kavora", b}}, "@/b", "kavora", bOwn},
        {"b's own comes first", {{"a", "kavora", a}, {"b", "kavora", b}}, "@/b:@/a", aOwn, "kavora"},
        {"b under its own id", {{"home", bOwn, b}}, "@/a", aOwn, bOwn},
        {"another program's", {{"a", "kavora", ""}}, "@/a", aOwn, bOwn},
        {"a relative folder, from where it would lead", {{"a", "kavora", a}}, ":a:", aOwn, bOwn},
    };
    const fs::path before = fs::current_path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(r + "/menus");
        for (const Entry& e : c.entries) {
            const fs::path folder = r + "/menus/" + e.where + "/applications";
            fs::create_directories(folder);
            std::ofstream out(folder / (e.id + ".desktop"));
            out << (e.starts.empty() ? "[Desktop Entry]\nType=Application\nName=Kavora\nExec=kavora\n"
                                     : DesktopEntryText(DesktopIdentity::EntryFor(e.starts, Layout::Package, app, e.id)));
        }
        fs::create_directories(r + "/menus/home");
        fs::current_path(r + "/menus");
        std::string dirs = c.dirs;
        for (size_t at; (at = dirs.find('@')) != std::string::npos;)
            dirs.replace(at, 1, r + "/menus");
        const MenuFolders menu(QByteArray::fromStdString(r + "/menus/home"), QByteArray::fromStdString(dirs));
        EXPECT_EQ(DesktopIdentity::MenuId(a, Layout::Package), c.aId);
        EXPECT_EQ(DesktopIdentity::MenuId(b, Layout::Package), c.bId);
        EXPECT_EQ(DesktopIdentity::MenuId(app, Layout::ApplicationFolder), DesktopIdentity::FolderId(app));
    }
    fs::current_path(before);

    const DesktopEntry own = DesktopIdentity::EntryFor(b, Layout::Package, app, bOwn);
    EXPECT_EQ(own.name, "Kavora (b)");
    EXPECT_EQ(own.comment, "Keep a diary of the food you eat and of your weight (the copy in /opt/b)");
    EXPECT_EQ(own.program, "/opt/b/bin/kavora");
    EXPECT_EQ(own.icon, bOwn);
    EXPECT_EQ(own.startupWMClass, bOwn);
    EXPECT_EQ(DesktopIdentity::EntryFor("/bin", Layout::Package, app, DesktopIdentity::FolderId("/bin")).name,
              "Kavora (/)");
}
