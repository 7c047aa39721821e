// The tests' own helpers, where a fault in them would pass for a fault of the
// program in later tests or hide one: what a test leaves behind is found at
// any depth, and root's overrides of permissions come back however save
// blockers nest.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#include "leftovers.h"
#include "needs_root.h"
#include "save_blockers.h"

namespace {

void makeFile(const std::filesystem::path& file) { std::ofstream(file) << "x"; }

// A folder as a test program's temporary folder is when a test starts; then
// what a test leaves, where it could leave it.
TEST(Leftovers, WhatATestLeavesAtAnyDepthIsNamedAndRemovedAndNothingElse)
{
    const QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::filesystem::path dir = tmp.path().toStdString();
    std::filesystem::create_directories(dir / "home/.config");
    std::filesystem::create_directories(dir / "home/.cache");
    std::filesystem::create_directories(dir / "runtime-root");
    std::filesystem::create_directories(dir / "elsewhere");
    makeFile(dir / "elsewhere/kept");
    makeFile(dir / "home/.config/old");
    const TestSupport::TreeEntries before = TestSupport::treeEntries(dir);
    EXPECT_TRUE(TestSupport::removeLeftovers(dir, before).empty());

    makeFile(dir / "home/.config/kavora2010_Prefs");
    std::filesystem::create_directories(dir / "home/.config/kavora/deeper");
    makeFile(dir / "home/.config/kavora/deeper/file");
    makeFile(dir / "runtime-root/socket");
    makeFile(dir / "home/\xff\xfe");   // a name that is no text
    std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "home/link");
    std::filesystem::remove(dir / "home/.config/old");   // gone is not left

    EXPECT_EQ(TestSupport::removeLeftovers(dir, before),
              (TestSupport::TreeEntries{"home/.config/kavora", "home/.config/kavora2010_Prefs", "home/link",
                                        "home/\xff\xfe", "runtime-root/socket"}));
    TestSupport::TreeEntries now = before;
    now.erase("home/.config/old");
    EXPECT_EQ(TestSupport::treeEntries(dir), now) << "what was left is removed; the link, not where it leads";
}

// This thread's effective capabilities.
__u32 effectiveCapabilities()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3]{};
    return ::syscall(SYS_capget, &header, caps) == 0 ? caps[0].effective : 0;
}

bool setEffectiveCapabilities(__u32 effective)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, caps) != 0)
        return false;
    caps[0].effective = effective;
    return ::syscall(SYS_capset, &header, caps) == 0;
}

const __u32 kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Whether a file can be made in `folder` (it is removed again).
bool canMakeFileIn(const QString& folder)
{
    const QByteArray probe = QFile::encodeName(folder + "/probe");
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

// Two read-only folders at once: root's overrides stay aside until the last
// blocker lifts, then come back, whichever lifts first.
TEST(SaveBlockers, NestedReadOnlyFoldersGiveRootsOverridesBackInEitherOrder)
{
    if (::geteuid() != 0) {
        markNeedsRoot();
        GTEST_SKIP() << "only root has overrides of permissions to set aside";
    }
    const QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const __u32 atStart = effectiveCapabilities();
    ASSERT_EQ(atStart & kOverrides, kOverrides);
    // The tests after this one (and the folder's removal) get root's
    // overrides back whatever happens here.
    const auto giveBack = qScopeGuard([&] { setEffectiveCapabilities(atStart); });
    const QString first = tmp.path() + "/first", second = tmp.path() + "/second";
    ASSERT_TRUE(QDir().mkpath(first));
    ASSERT_TRUE(QDir().mkpath(second));
    // Only root's override lets a file be made in a folder no one may write.
    const QString closed = tmp.path() + "/closed";
    ASSERT_TRUE(QDir().mkpath(closed));
    const QByteArray closedName = QFile::encodeName(closed);
    ASSERT_EQ(::chmod(closedName.constData(), 0555), 0);
    const auto reopen = qScopeGuard([&] { ::chmod(closedName.constData(), 0755); });
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "lifted in the reverse order" : "lifted in the order applied");
        SaveBlocker outer(SaveBlock::ReadOnlyFolder, first + "/file", nullptr, 0);
        SaveBlocker inner(SaveBlock::ReadOnlyFolder, second + "/file", nullptr, 0);
        const std::string blocked = outer.apply();
        if (!blocked.empty())
            GTEST_SKIP() << blocked;
        ASSERT_EQ(inner.apply(), "");
        (reverse ? inner : outer).lift();
        EXPECT_EQ(effectiveCapabilities() & kOverrides, 0u) << "one blocker still holds";
        EXPECT_FALSE(canMakeFileIn(reverse ? first : second));
        (reverse ? outer : inner).lift();
        EXPECT_EQ(effectiveCapabilities(), atStart);
        EXPECT_TRUE(canMakeFileIn(closed)) << "root's override of permissions is back";
        setEffectiveCapabilities(atStart);
    }
}

}
