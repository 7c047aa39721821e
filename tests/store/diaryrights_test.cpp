// What helps where an item of a data folder shared through its group keeps a
// person out, worded from owners as the system reports them: who may run which
// command, root named once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include "store/diaryrights.h"

namespace {
Owner owner(uid_t uid, const char* name, gid_t group, const char* groupName, mode_t mode, bool yourGroup = false)
{
    Owner o;
    o.uid = uid;
    o.name = name;
    o.group = group;
    o.groupName = groupName;
    o.mode = mode;
    o.yourGroup = yourGroup;
    return o;
}
}

TEST(DiaryRights, TheCommandThatHelpsNamesWhoMayRunItAndRootOnce)
{
    const Owner data = owner(1000, "ann", 100, "diary", S_IFDIR | 02775, true);
    const struct {
        const char* what;
        Owner item;
        bool folder;
        std::string says;
    } cases[] = {
        {"another group, a person's folder", owner(1001, "bob", 1001, "bob", S_IFDIR | 0755), true,
         "its group is not the data folder's group \"diary\"; the account \"bob\" (or root) can give it to that group: "
         "chgrp -R diary \"/d/Bob's Data\" && chmod -R g+rwX \"/d/Bob's Data\""},
        {"another group, root's folder", owner(0, "root", 0, "root", S_IFDIR | 0755), true,
         "its group is not the data folder's group \"diary\"; the account \"root\" can give it to that group: "
         "chgrp -R diary \"/d/Bob's Data\" && chmod -R g+rwX \"/d/Bob's Data\""},
        {"the group may not write root's file", owner(0, "root", 100, "diary", S_IFREG | 0640), false,
         "its group \"diary\" may not write it (its rights are rw-r-----, as its maker's umask or rights left it); "
         "the account \"root\" can let the group write it: chmod g+rw \"/d/Bob's Data\""},
        {"the group may not write a person's folder", owner(1001, "", 100, "diary", S_IFDIR | 0700), true,
         "its group \"diary\" may not write it (its rights are rwx------, as its maker's umask or rights left it); "
         "the account with number 1001 (or root) can let the group write it: chmod -R g+rwX \"/d/Bob's Data\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DiaryRights::shareCommand("/d/Bob's Data", c.item, data, c.folder), c.says);
    }
}
