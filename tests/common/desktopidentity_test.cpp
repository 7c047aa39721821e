#include <gtest/gtest.h>

#include "common/desktopidentity.h"

// Each copy's entry runs that copy and carries its own name and icon; the
// copy in the default folder is plain "Kavora", any other says which it is.
TEST(DesktopIdentity, EachCopyHasItsOwnEntry)
{
    const std::string home = "/home/ann/Kavora";
    const struct { std::string folder; const char* name; const char* path; } cases[] = {
        {home, "Kavora", ""},
        {"/home/ann/Kavora-test", "Kavora (Kavora-test)", " (the copy in /home/ann/Kavora-test)"},
        {"/media/disk/Kavora", "Kavora (Kavora)", " (the copy in /media/disk/Kavora)"},
        {"/home/ann/My \"Diet\" $1", "Kavora (My \"Diet\" $1)", " (the copy in /home/ann/My \"Diet\" $1)"},
        {"/", "Kavora (/)", " (the copy in /)"},
    };
    for (const auto& c : cases) {
        const DesktopEntry entry = DesktopIdentity::EntryFor(c.folder, home);
        EXPECT_EQ(entry.name, c.name);
        EXPECT_EQ(entry.comment, std::string("Keep a diary of the food you eat and of your weight") + c.path);
        EXPECT_EQ(entry.program, (c.folder == "/" ? "" : c.folder) + "/kavora");
        EXPECT_EQ(entry.icon, DesktopIdentity::EntryId(c.folder));
        EXPECT_EQ(entry.startupWMClass, DesktopIdentity::EntryId(c.folder));
        EXPECT_EQ(entry.genericName, "Diet Diary");
    }
    EXPECT_NE(DesktopIdentity::EntryId(home), DesktopIdentity::EntryId("/home/ann/Kavora-test"));
    EXPECT_EQ(DesktopIdentity::EntryId(home), DesktopEntryId("kavora", home));
}
