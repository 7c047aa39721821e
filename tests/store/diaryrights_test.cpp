// What helps where an item of a data folder shared through its group keeps a
// person out, worded from owners as the system reports them: who may run which
// command, root named once; the command, pasted into a shell, acts on the
// item it names and on nothing else, whatever its path holds.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "platform/core/text.h"
#include "shell_paste.h"
#include "store/diaryrights.h"

namespace {
constexpr gid_t kOtherGroup = 4242;   // a group this person is not of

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

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

gid_t groupOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : static_cast<gid_t>(-1);
}

// The command that ends what a message says, as the person copies it: from
// the line after the words that lead to it, indent and all, to the end.
std::string commandIn(const std::string& said, const std::string& leadIn)
{
    const std::string shown = ToDisplayUtf8(said);
    const size_t at = shown.find(leadIn + "\n");
    EXPECT_NE(at, std::string::npos) << shown;
    if (at == std::string::npos)
        return {};
    const std::string line = shown.substr(at + leadIn.size() + 1);
    EXPECT_EQ(line.substr(0, 4), "    ") << shown;
    return line;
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
         "its group is not the data folder's group \"diary\"; the account \"bob\" (or root) can give it to that group:\r"
         "    chgrp -R 'diary' '/d/Bob'\\''s Data' && chmod -R g+rwX '/d/Bob'\\''s Data'"},
        {"another group, root's folder", owner(0, "root", 0, "root", S_IFDIR | 0755), true,
         "its group is not the data folder's group \"diary\"; the account \"root\" can give it to that group:\r"
         "    chgrp -R 'diary' '/d/Bob'\\''s Data' && chmod -R g+rwX '/d/Bob'\\''s Data'"},
        {"the group may not write root's file", owner(0, "root", 100, "diary", S_IFREG | 0640), false,
         "its group \"diary\" may not write it (its rights are rw-r-----, as its maker's umask or rights left it); "
         "the account \"root\" can let the group write it:\r    chmod g+rw '/d/Bob'\\''s Data'"},
        {"the group may not write a person's folder", owner(1001, "", 100, "diary", S_IFDIR | 0700), true,
         "its group \"diary\" may not write it (its rights are rwx------, as its maker's umask or rights left it); "
         "the account with number 1001 (or root) can let the group write it:\r    chmod -R g+rwX '/d/Bob'\\''s Data'"},
        {"a person not of the group yet", owner(1001, "bob", 100, "diary", S_IFDIR | 02775), true,
         "you are not of its group \"diary\" yet; root adds you, which holds from your next login:\r    adduser " +
             ShellWord(YourAccountName()) + " 'diary'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DiaryRights::shareCommand("/d/Bob's Data", c.item, data, c.folder), c.says);
    }
}

// Each command run by /bin/sh for a folder (or a file) whose name would run
// something, or name another folder, if the shell took it apart: the item
// named gets the group and its rights; the decoy folder keeps its own and
// nothing ran.
TEST(DiaryRights, TheCommandPastedIntoAShellActsOnWhatItNamesAndNothingElse)
{
    const gid_t yours = ::getegid();
    const group* g = ::getgrgid(yours);
    const std::string groupName = g ? g->gr_name : "";
    const Owner data = owner(1000, "ann", yours, groupName.c_str(), S_IFDIR | 02775, true);
    const struct {
        const char* what;
        Owner item;
        bool folder;
        const char* leadIn;
    } cases[] = {
        {"another group, a folder", owner(1001, "bob", yours + 1, "bob", S_IFDIR | 0755), true, "that group:"},
        {"another group, a file", owner(1001, "bob", yours + 1, "bob", S_IFREG | 0644), false, "that group:"},
        {"the group may not write a folder", owner(1001, "bob", yours, "", S_IFDIR | 0700), true, "write it:"},
        {"the group may not write a file", owner(1001, "bob", yours, "", S_IFREG | 0600), false, "write it:"},
    };
    for (const auto& c : cases) {
        for (const std::string& name : TestSupport::HostileNames()) {
            SCOPED_TRACE(std::string(c.what) + ": " + name);
            QTemporaryDir top;
            ASSERT_TRUE(top.isValid());
            const QString decoy = top.filePath("decoy");
            const QString item = top.filePath(QString::fromStdString(name));
            ASSERT_TRUE(QDir().mkpath(decoy + "/inner"));
            for (const QString& folder : {decoy + "/inner", decoy})
                ::chmod(QFile::encodeName(folder).constData(), 0700);
            if (c.folder) {
                ASSERT_TRUE(QDir().mkpath(item + "/2010"));
                QFile month(item + "/2010/wtLog3");
                ASSERT_TRUE(month.open(QIODevice::WriteOnly));
                month.close();
                ::chmod(QFile::encodeName(item + "/2010/wtLog3").constData(), 0600);
                for (const QString& folder : {item + "/2010", item})
                    ::chmod(QFile::encodeName(folder).constData(), 0700);
            } else {
                QFile file(item);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.close();
                ::chmod(QFile::encodeName(item).constData(), 0600);
            }
            // Root can start them in another group, which the command changes.
            if (::geteuid() == 0) {
                for (const QString& path : {decoy, item})
                    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 0, kOtherGroup), 0);
            }
            const gid_t decoyGroup = groupOf(decoy), itemGroup = groupOf(item);
            const std::string said = DiaryRights::shareCommand(item.toStdString(), c.item, data, c.folder);
            if (name.find('\n') != std::string::npos) {
                // No command copied from a message can hold a line break: none
                // is given, the words say why, and no line of them runs a thing.
                EXPECT_FALSE(GivesCommand(said)) << said;
                EXPECT_NE(said.find(WhyNoCommand(item.toStdString())), std::string::npos) << said;
                TestSupport::ExpectNoLineRunsAName(said, top.path());
                EXPECT_EQ(modeOf(item), c.folder ? 0700u : 0600u);
                continue;
            }
            const TestSupport::Pasted run = TestSupport::PasteIntoShell(commandIn(said, c.leadIn), top.path());
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_FALSE(QFileInfo::exists(top.filePath("pwned")));
            EXPECT_EQ(modeOf(decoy), 0700u);
            EXPECT_EQ(modeOf(decoy + "/inner"), 0700u);
            EXPECT_EQ(groupOf(decoy), decoyGroup);
            EXPECT_EQ(QDir(top.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);
            if (c.folder) {
                EXPECT_EQ(modeOf(item), 0770u);
                EXPECT_EQ(modeOf(item + "/2010"), 0770u);
                EXPECT_EQ(modeOf(item + "/2010/wtLog3"), 0660u);
            } else {
                EXPECT_EQ(modeOf(item), 0660u);
            }
            EXPECT_EQ(groupOf(item), c.item.group != data.group ? yours : itemGroup);
        }
    }
}

// Root's command to make a person one of the group, for a group whose name
// would run something: adduser gets the person's account and the group's
// name as its two words, and nothing else runs.
TEST(DiaryRights, TheCommandThatAddsAPersonToTheGroupGivesAdduserBothNamesWhole)
{
    for (const std::string& name : TestSupport::HostileNames()) {
        SCOPED_TRACE(name);
        QTemporaryDir top;
        ASSERT_TRUE(top.isValid());
        const QString record = top.filePath("adduser.words");
        TestSupport::WriteRecordingProgram(top.filePath("bin"), "adduser", record);
        const Owner data = owner(1000, "ann", 4242, name.c_str(), S_IFDIR | 02775, false);
        const Owner item = owner(1001, "bob", 4242, name.c_str(), S_IFDIR | 02775, false);
        const std::string said = DiaryRights::shareCommand("/d/Bob's Data", item, data, true);
        if (name.find('\n') != std::string::npos) {
            EXPECT_FALSE(GivesCommand(said)) << said;
            EXPECT_NE(said.find(WhyNoCommand(name)), std::string::npos) << said;
            TestSupport::ExpectNoLineRunsAName(said, top.path());
            continue;
        }
        const TestSupport::Pasted run =
            TestSupport::PasteIntoShell(commandIn(said, "next login:"), top.path(), top.filePath("bin"));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(TestSupport::RecordedWords(record), (std::vector<std::string>{YourAccountName(), name}));
        EXPECT_FALSE(QFileInfo::exists(top.filePath("pwned")));
    }
}
