#include <gtest/gtest.h>

#include <filesystem>
#include <QTemporaryDir>
#include "common/desktopidentity.h"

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
