// The one rights rule: the rule alone for every kind of folder, maker and
// item (any person can run it), then what people with groups of their own
// meet in real folders (root only).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <linux/capability.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/core/folderitem.h"
#include "platform/core/folderlock.h"
#include "platform/core/sharedrights.h"
#include "another_person.h"
#include "needs_root.h"
#include "posix_acl.h"

namespace {
using Entry = SharedRights::AclEntry;
using SharedRights::Decide;
using SharedRights::FolderFacts;
using SharedRights::ItemFacts;
using SharedRights::Kind;
using SharedRights::MakerFacts;
using SharedRights::Rights;

constexpr uid_t kRoot = 0, kAnn = 4001, kBob = 4002, kCarl = 4003, kBea = 4005;
constexpr gid_t kAnnsOwn = 4101, kBobsOwn = 4102, kCarlsOwn = 4103, kBeasOwn = 4105, kDiary = 4200, kWriters = 4300;

const MakerFacts root{kRoot, {0}, true}, rootWithoutFsetid{kRoot, {0}, false};
const MakerFacts ann{kAnn, {kAnnsOwn, kDiary, kWriters}, false}, bob{kBob, {kBobsOwn, kDiary}, false},
    carl{kCarl, {kCarlsOwn}, false}, bea{kBea, {kBeasOwn}, false};

FolderFacts folder(mode_t mode, uid_t owner, gid_t group, SharedRights::Acl access = {})
{
    FolderFacts f;
    f.mode = mode;
    f.owner = owner;
    f.group = group;
    f.access = std::move(access);
    return f;
}

Rights mode(mode_t m)
{
    Rights r;
    r.mode = m;
    return r;
}

Rights givenTo(uid_t owner, gid_t group, mode_t m, mode_t fallback)
{
    Rights r;
    r.owner = owner;
    r.group = group;
    r.mode = m;
    r.fallback = fallback;
    return r;
}

// Where the ACL cannot be set, the file is its owner's alone, unless anyone
// may write the folder.
Rights withAcl(SharedRights::Acl acl, mode_t fallback = 0600)
{
    Rights r;
    r.acl = std::move(acl);
    r.fallback = fallback;
    return r;
}

std::string said(const Rights& r)
{
    std::string text;
    const auto octal = [](mode_t m) { return QString::number(m, 8).toStdString(); };
    if (r.owner)
        text += " owner " + std::to_string(*r.owner);
    if (r.group)
        text += " group " + std::to_string(*r.group);
    if (r.mode)
        text += " mode " + octal(*r.mode);
    if (r.acl) {
        text += " acl";
        for (const Entry& e : *r.acl)
            text += " " + std::to_string(e.tag) + ":" + std::to_string(e.permissions) +
                    (e.id == 0xFFFFFFFF ? std::string() : ":" + std::to_string(e.id));
    }
    if (r.fallback)
        text += " else " + octal(*r.fallback);
    return text.empty() ? "as made" : text;
}
}

// What the rule gives each item: the folder's group decides in a setgid
// folder its group may write, the umask elsewhere; the kernel's keeping of
// the setgid bit, the sticky bit, the folder's owner and its ACL count.
TEST(SharedRightsRule, EachItemGetsWhatItsFolderGivesAndTheKernelKeeps)
{
    const FolderFacts annsSetgidGroupFolder = folder(02775, kAnn, kDiary), groupFolder = folder(0775, kAnn, kDiary),
                      annsOwnFolder = folder(0755, kAnn, kAnnsOwn), stickyGroupFolder = folder(03775, kRoot, kDiary),
                      folderGroupMayNotWrite = folder(02755, kAnn, kDiary),
                      folderOthersMayWrite = folder(0757, kAnn, kAnnsOwn),
                      folderNotInItsGroup = folder(0775, 4004, kDiary);
    const FolderFacts withAccessAcl = folder(
        02775, kAnn, kDiary,
        {{Entry::Owner, 7}, {Entry::OwningGroup, 7}, {Entry::Mask, 7}, {Entry::Others, 5}});
    FolderFacts withDefaultAcl = annsSetgidGroupFolder;
    withDefaultAcl.defaultAcl = true;
    // Shared through an ACL: the group `kWriters` and Bea may write it, the
    // folder's own group and others only read and enter it.
    const FolderFacts aclShared = folder(0775, kRoot, kDiary,
                                         {{Entry::Owner, 7},
                                          {Entry::User, 7, kBea},
                                          {Entry::OwningGroup, 5},
                                          {Entry::Group, 7, kWriters},
                                          {Entry::Mask, 7},
                                          {Entry::Others, 5}});
    const FolderFacts annsAclFolder = folder(0775, kAnn, kAnnsOwn,
                                             {{Entry::Owner, 7}, {Entry::User, 7, kBea}, {Entry::OwningGroup, 5},
                                              {Entry::Mask, 7}, {Entry::Others, 5}});
    const FolderFacts aclMaskedToRead = folder(0755, kRoot, kDiary,
                                               {{Entry::Owner, 7}, {Entry::OwningGroup, 5},
                                                {Entry::Group, 7, kWriters}, {Entry::Mask, 5}, {Entry::Others, 5}});
    const FolderFacts aclOthersMayWrite = folder(0777, kRoot, kDiary,
                                                 {{Entry::Owner, 7}, {Entry::OwningGroup, 5},
                                                  {Entry::Group, 7, kWriters}, {Entry::Mask, 7}, {Entry::Others, 7}});
    struct Case {
        const char* name;
        FolderFacts folder;
        ItemFacts item;
        MakerFacts maker;
        Rights rights;
    };
    // A lock file in the ACL-shared folder: the folder's named user and group
    // write it, those who may only read the folder may not open it.
    const Rights aclSharedLockFile = withAcl({{Entry::Owner, 6},
                                              {Entry::User, 6, kBea},
                                              {Entry::OwningGroup, 0},
                                              {Entry::Group, 6, kWriters},
                                              {Entry::Mask, 6},
                                              {Entry::Others, 0}});
    const Case cases[] = {
        // Files a save makes.
        {"a 077 maker's file in a setgid group folder", annsSetgidGroupFolder, {Kind::File, 0600, kBob, kDiary}, bob,
         mode(0660)},
        {"a 022 maker's file there", annsSetgidGroupFolder, {Kind::File, 0644, kBob, kDiary}, bob, mode(0664)},
        {"root's file there", annsSetgidGroupFolder, {Kind::File, 0644, kRoot, kDiary}, root, mode(0664)},
        {"a 077 maker's file in a group folder without setgid", groupFolder, {Kind::File, 0600, kBob, kDiary}, bob,
         {}},
        {"a 022 maker's file there", groupFolder, {Kind::File, 0644, kBob, kDiary}, bob, mode(0664)},
        {"a file not of the folder's group", groupFolder, {Kind::File, 0644, kBob, kBobsOwn}, bob, {}},
        {"a file in a setgid folder its group may not write", folderGroupMayNotWrite, {Kind::File, 0600, kBob, kDiary},
         bob, {}},
        {"a file in a folder with an access ACL", withAccessAcl, {Kind::File, 0600, kBob, kDiary}, bob, {}},
        {"a file in a folder with a default ACL", withDefaultAcl, {Kind::File, 0600, kBob, kDiary}, bob, {}},
        {"a 022 maker's file in a sticky setgid group folder", stickyGroupFolder, {Kind::File, 0644, kBob, kDiary}, bob,
         {}},
        {"a 002 maker's file there", stickyGroupFolder, {Kind::File, 0664, kBob, kDiary}, bob, mode(0644)},
        {"a 077 maker's file there", stickyGroupFolder, {Kind::File, 0600, kBob, kDiary}, bob, mode(0640)},
        {"a 002 maker's file in a sticky group folder without setgid", folder(01775, kRoot, kDiary),
         {Kind::File, 0664, kBob, kDiary}, bob, mode(0644)},
        // Folders.
        {"root's year folder in Ann's setgid group folder", annsSetgidGroupFolder, {Kind::Folder, 02755, kRoot, kDiary},
         root, mode(02775)},
        {"the same by root without CAP_FSETID, whose change would drop setgid", annsSetgidGroupFolder,
         {Kind::Folder, 02755, kRoot, kDiary}, rootWithoutFsetid, {}},
        {"a folder made there by one outside its group", folder(02777, kAnn, kDiary),
         {Kind::Folder, 02755, kCarl, kDiary}, carl, {}},
        {"a year folder made under 077 in a shared diary", annsSetgidGroupFolder, {Kind::Folder, 02700, kBob, kDiary},
         bob, mode(02770)},
        {"a person's own diary folder made under 077", annsSetgidGroupFolder, {Kind::OwnFolder, 02700, kBob, kDiary},
         bob, {}},
        {"a person's own diary folder made under 022", annsSetgidGroupFolder, {Kind::OwnFolder, 02755, kBob, kDiary},
         bob, mode(02775)},
        {"a folder made under 077 in a group folder without setgid", groupFolder, {Kind::Folder, 0700, kBob, kDiary},
         bob, {}},
        {"a folder made under 027 there", groupFolder, {Kind::Folder, 0750, kBob, kDiary}, bob, mode(0770)},
        {"a folder made under 077 in a sticky setgid group folder", stickyGroupFolder,
         {Kind::Folder, 02700, kBob, kDiary}, bob, mode(02770)},
        // The lock file.
        {"root's new lock file in Ann's own folder", annsOwnFolder, {Kind::LockFile, 0600, kRoot, 0}, root,
         givenTo(kAnn, kAnnsOwn, 0600, 0600)},
        {"an older build's 0666 lock file of root's there", annsOwnFolder, {Kind::LockFile, 0666, kRoot, 0}, root,
         givenTo(kAnn, kAnnsOwn, 0600, 0600)},
        {"Ann's own 0666 lock file there", annsOwnFolder, {Kind::LockFile, 0666, kAnn, kAnnsOwn}, ann, mode(0600)},
        {"Ann's own 0644 lock file of an earlier build there", annsOwnFolder, {Kind::LockFile, 0644, kAnn, kAnnsOwn},
         ann, mode(0600)},
        {"Ann's own lock file as it should be", annsOwnFolder, {Kind::LockFile, 0600, kAnn, kAnnsOwn}, ann, {}},
        {"a lock file made in a setgid group folder", annsSetgidGroupFolder, {Kind::LockFile, 0600, kBob, kDiary},
         bob, mode(0660)},
        {"an earlier build's lock file there, others reading it", annsSetgidGroupFolder,
         {Kind::LockFile, 0664, kBob, kDiary}, bob, mode(0660)},
        {"a lock file of the maker's own group in a group folder", groupFolder, {Kind::LockFile, 0600, kBob, kBobsOwn},
         bob, [] {
             Rights r = mode(0660);
             r.group = kDiary;
             r.fallback = 0600;
             return r;
         }()},
        {"a lock file in a group folder whose owner is outside its group", folderNotInItsGroup,
         {Kind::LockFile, 0600, 4004, 4104}, MakerFacts{4004, {4104}, false}, [] {
             Rights r = mode(0660);
             r.group = kDiary;
             r.fallback = 0600;
             return r;
         }()},
        {"the same in a group folder anyone may write", folder(0777, 4004, kDiary), {Kind::LockFile, 0600, 4004, 4104},
         MakerFacts{4004, {4104}, false}, [] {
             Rights r = mode(0666);
             r.group = kDiary;
             r.fallback = 0666;
             return r;
         }()},
        {"a lock file in a sticky group folder keeps the group's write", stickyGroupFolder,
         {Kind::LockFile, 0600, kBob, kDiary}, bob, mode(0660)},
        {"a lock file in a folder others may write", folderOthersMayWrite, {Kind::LockFile, 0600, kAnn, kAnnsOwn}, ann,
         mode(0606)},
        {"another person's lock file, as an earlier build made it", annsSetgidGroupFolder,
         {Kind::LockFile, 0644, kAnn, kDiary}, bob, {}},
        {"a lock file with a second name", annsOwnFolder, {Kind::LockFile, 0666, kAnn, kAnnsOwn, 2}, ann, {}},
        {"a lock file in a folder shared through an ACL", aclShared, {Kind::LockFile, 0644, kAnn, kAnnsOwn}, ann,
         aclSharedLockFile},
        {"an older build's 0666 lock file there", aclShared, {Kind::LockFile, 0666, kAnn, kAnnsOwn}, ann,
         aclSharedLockFile},
        {"a lock file of the writers' group there", aclShared, {Kind::LockFile, 0644, kAnn, kWriters}, ann,
         withAcl({{Entry::Owner, 6},
                  {Entry::User, 6, kBea},
                  {Entry::OwningGroup, 6},
                  {Entry::Mask, 6},
                  {Entry::Others, 0}})},
        {"the lock file a named user makes in Ann's ACL folder", annsAclFolder, {Kind::LockFile, 0644, kBea, kBeasOwn},
         bea,
         withAcl({{Entry::Owner, 6},
                  {Entry::User, 6, kAnn},
                  {Entry::OwningGroup, 0},
                  {Entry::Mask, 6},
                  {Entry::Others, 0}})},
        {"a lock file where the ACL's mask takes the write", aclMaskedToRead, {Kind::LockFile, 0644, kAnn, kAnnsOwn},
         ann, withAcl({{Entry::Owner, 6}, {Entry::OwningGroup, 0}, {Entry::Mask, 0}, {Entry::Others, 0}})},
        {"a lock file where the ACL lets others write", aclOthersMayWrite, {Kind::LockFile, 0644, kAnn, kAnnsOwn}, ann,
         withAcl({{Entry::Owner, 6},
                  {Entry::OwningGroup, 0},
                  {Entry::Group, 6, kWriters},
                  {Entry::Mask, 6},
                  {Entry::Others, 6}},
                 0666)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(said(Decide(c.folder, c.item, c.maker)), said(c.rights)) << c.name;
}

// An ACL in the kernel's own form: what the tests' writer sets reads back as
// its entries, and those give the same bytes again; anything else is none.
TEST(SharedRightsRule, AclsAreReadAndWrittenInTheKernelsForm)
{
    using namespace TestSupport;
    QTemporaryDir tmp;
    const QByteArray file = QFile::encodeName(tmp.path() + "/file");
    QFile(tmp.path() + "/file").open(QIODevice::WriteOnly);
    const SharedRights::Acl acl{{Entry::Owner, 6}, {Entry::User, 6, 4005}, {Entry::OwningGroup, 4},
                                {Entry::Group, 6, 4300}, {Entry::Mask, 6}, {Entry::Others, 4}};
    EXPECT_EQ(SharedRights::AclFromBytes(SharedRights::AclBytes(acl)), acl);
    EXPECT_TRUE(SharedRights::AclFromBytes("").empty());
    EXPECT_TRUE(SharedRights::AclFromBytes(SharedRights::AclBytes(acl).chopped(1)).empty());
    QByteArray otherVersion = SharedRights::AclBytes(acl);
    otherVersion[0] = 3;
    EXPECT_TRUE(SharedRights::AclFromBytes(otherVersion).empty());
    if (const int error = setAcl(file, AclKind::Access,
                                 {{kAclOwner, 6}, {kAclUser, 6, 4005}, {kAclOwningGroup, 4}, {kAclGroup, 6, 4300},
                                  {kAclMask, 6}, {kAclOthers, 4}}))
        GTEST_SKIP() << "the temporary folder's filesystem keeps no ACLs: " << std::strerror(error);
    char bytes[256];
    const ssize_t n = ::getxattr(file.constData(), "system.posix_acl_access", bytes, sizeof bytes);
    ASSERT_GT(n, 0) << std::strerror(errno);
    EXPECT_EQ(SharedRights::AclFromBytes(QByteArray(bytes, n)), acl);
    EXPECT_EQ(SharedRights::AclBytes(acl), QByteArray(bytes, n));
}

namespace {
mode_t modeOf(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string octal(mode_t m) { return QString::number(m, 8).toStdString(); }
}

// The lock file's own ACL, set by any person in their own folder shared
// through an ACL: the writers it names may write the file, nobody else.
TEST(SharedRightsRule, TheLockFileInAnAclSharedFolderGetsItsWritersOnly)
{
    using namespace TestSupport;
    const auto umaskBack = qScopeGuard([before = ::umask(022)] { ::umask(before); });
    QTemporaryDir tmp;
    const QByteArray folder = QFile::encodeName(tmp.path());
    if (const int error = setAcl(folder, AclKind::Access,
                                 {{kAclOwner, 7}, {kAclOwningGroup, 5}, {kAclGroup, 7, 64300}, {kAclMask, 7},
                                  {kAclOthers, 5}}))
        GTEST_SKIP() << "the temporary folder's filesystem keeps no ACLs: " << std::strerror(error);
    const QByteArray file = folder + "/" + FolderLock::kLockFileName;
    { FolderLock lock{FolderItem(tmp.path())}; }
    EXPECT_EQ(octal(modeOf(file)), "660") << "the mask is the group's bits, others nothing";
    char bytes[256];
    const ssize_t n = ::getxattr(file.constData(), "system.posix_acl_access", bytes, sizeof bytes);
    ASSERT_GT(n, 0) << std::strerror(errno);
    const SharedRights::Acl acl = SharedRights::AclFromBytes(QByteArray(bytes, n));
    EXPECT_NE(std::find(acl.begin(), acl.end(), Entry{Entry::Group, 6, 64300}), acl.end());
    // An older build's file that anyone could write loses the others' rights.
    ASSERT_EQ(::removexattr(file.constData(), "system.posix_acl_access"), 0);
    ASSERT_EQ(::chmod(file.constData(), 0666), 0);
    { FolderLock lock{FolderItem(tmp.path())}; }
    EXPECT_EQ(octal(modeOf(file)), "660");
}

namespace {
using TestSupport::asPerson;
using TestSupport::Person;

const Person annP{"Ann", kAnn, kAnnsOwn, {kDiary, kWriters}}, bobP{"Bob", kBob, kBobsOwn, {kDiary}},
    carlP{"Carl", kCarl, kCarlsOwn, {}}, beaP{"Bea", kBea, kBeasOwn, {}}, doraP{"Dora", 4004, 4104, {kDiary}};

// A save of `path` (relative to where the person stands): "" where it was saved.
std::string save(const char* path)
{
    std::string refusal;
    const auto out = FolderItem(path).CreateBinaryFile("kavoraData", &refusal);
    if (!out)
        return refusal;
    out->WriteShort(1);
    return out->Close() ? std::string() : out->Failure();
}

// The file read: "" where it was.
std::string readBack(const char* path)
{
    std::string why;
    return FolderItem(path).OpenAsBinaryFile(false, UINT64_MAX, nullptr, &why) ? std::string() : why;
}

std::string made(const char* path, Kind kind = Kind::Folder)
{
    int error = 0;
    return FolderItem(path).CreateAsFolder(&error, kind) ? std::string() : std::strerror(error);
}

// What the steps answered, joined; a braced list runs them in order.
std::string inOrder(std::initializer_list<std::string> steps)
{
    std::string answers;
    for (const std::string& step : steps)
        answers += step;
    return answers;
}

std::string lockOutcome()
{
    switch (FolderLock(FolderItem(".")).outcome()) {
    case FolderLock::Outcome::Taken: return "taken";
    case FolderLock::Outcome::TakenOnThisComputer: return "on this computer only";
    case FolderLock::Outcome::HeldElsewhere: return "held elsewhere";
    case FolderLock::Outcome::NotPossible: return "not possible";
    }
    return "?";
}

std::string ownerOf(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 ? std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) : "none";
}

// A capability out of this thread's effective set while this lives.
class WithoutCapability {
public:
    explicit WithoutCapability(int capability)
    {
        if (::syscall(SYS_capget, &header_, kept_) != 0)
            return;
        __user_cap_data_struct less[_LINUX_CAPABILITY_U32S_3];
        std::memcpy(less, kept_, sizeof less);
        less[capability / 32].effective &= ~(1u << (capability % 32));
        done_ = ::syscall(SYS_capset, &header_, less) == 0;
    }
    ~WithoutCapability()
    {
        if (done_)
            ::syscall(SYS_capset, &header_, kept_);
    }
    WithoutCapability(const WithoutCapability&) = delete;
    WithoutCapability& operator=(const WithoutCapability&) = delete;
    bool done() const { return done_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct kept_[_LINUX_CAPABILITY_U32S_3] = {};
    bool done_ = false;
};

class SharedRightsPeople : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0) {
            markNeedsRoot();
            GTEST_SKIP() << "only root can act as other people";
        }
        ASSERT_TRUE(tmp_.isValid());
        data = QFile::encodeName(tmp_.path() + "/kavora Data");
        ASSERT_EQ(::mkdir(data.constData(), 0700), 0);
        umaskBefore_ = ::umask(022);
    }
    void TearDown() override
    {
        if (umaskBefore_)
            ::umask(*umaskBefore_);
    }
    // The data folder given to `owner` and `group` with `mode`.
    void give(uid_t owner, gid_t group, mode_t mode)
    {
        ASSERT_EQ(::chown(data.constData(), owner, group), 0);
        ASSERT_EQ(::chmod(data.constData(), mode), 0);
    }
    QByteArray at(const char* name) const { return data + "/" + name; }

    QTemporaryDir tmp_;
    QByteArray data;
    std::optional<mode_t> umaskBefore_;
};
}

// Root opening Ann's diary in a new year makes the year folder in her setgid
// group folder: it keeps the group's write and the setgid bit, so her next
// start can save there; root's file there is the group's to rewrite. Where
// root lacks CAP_FSETID, the kernel would drop the setgid bit at a change, so
// the folder is left as made: the group below it is kept.
TEST_F(SharedRightsPeople, RootsFoldersInASetgidGroupFolderKeepTheGroupsWrite)
{
    give(kAnn, kDiary, 02775);
    ASSERT_EQ(made(at("2026")), "");
    EXPECT_EQ(octal(modeOf(at("2026"))), "2775");
    ASSERT_EQ(save(at("userList")), "");
    EXPECT_EQ(octal(modeOf(at("userList"))), "664");
    EXPECT_EQ(asPerson(annP, data, [] { return inOrder({save("2026/foodLog1"), save("userList")}); }), "");
    {
        WithoutCapability without(CAP_FSETID);
        ASSERT_TRUE(without.done());
        ASSERT_EQ(made(at("2027")), "");
    }
    EXPECT_EQ(octal(modeOf(at("2027"))), "2755");
}

// Root's lock file in Ann's own folder (0755) is hers, new or left by an
// older build anyone could write: her starts lock it, not the folder alone.
TEST_F(SharedRightsPeople, RootsLockFileInAPersonsOwnFolderIsTheirs)
{
    give(kAnn, kAnnsOwn, 0755);
    const QByteArray file = at(FolderLock::kLockFileName);
    for (const mode_t before : {mode_t{0}, mode_t{0666}}) {
        SCOPED_TRACE(before ? "an older build's 0666 file" : "a new file");
        ::unlink(file.constData());
        if (before) {
            const int fd = ::open(file.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            ::fchmod(fd, before);
            ::close(fd);
        }
        { FolderLock lock{FolderItem(QFile::decodeName(data))}; }
        EXPECT_EQ(ownerOf(file), std::to_string(kAnn) + ":" + std::to_string(kAnnsOwn));
        EXPECT_EQ(octal(modeOf(file)), "600") << "nobody else may open it";
        EXPECT_EQ(asPerson(annP, data, lockOutcome), "taken");
    }
}

// A folder shared through an ACL with a group and a person: its lock file is
// theirs to lock, and Carl, who may only read and enter the folder, cannot
// open it to hold its lock, not even for reading.
TEST_F(SharedRightsPeople, AnAclSharedFoldersLockFileIsOnlyItsWriters)
{
    using namespace TestSupport;
    give(kRoot, kDiary, 0755);
    if (const int error = setAcl(data, AclKind::Access,
                                 {{kAclOwner, 7}, {kAclUser, 7, kBea}, {kAclOwningGroup, 5}, {kAclGroup, 7, kWriters},
                                  {kAclMask, 7}, {kAclOthers, 5}}))
        GTEST_SKIP() << "the temporary folder's filesystem keeps no ACLs: " << std::strerror(error);
    const auto mayWrite = [] {
        const int fd = ::open(FolderLock::kLockFileName, O_RDWR | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        return fd >= 0 ? std::string("writes") : std::strerror(errno);
    };
    EXPECT_EQ(asPerson(annP, data, lockOutcome), "taken") << "Ann, of the ACL's group, makes it";
    EXPECT_EQ(asPerson(beaP, data, lockOutcome), "taken") << "Bea, named in the ACL";
    const auto mayRead = [] {
        const int fd = ::open(FolderLock::kLockFileName, O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        return fd >= 0 ? std::string("reads") : std::strerror(errno);
    };
    for (const auto& may : {std::function<std::string()>(mayWrite), std::function<std::string()>(mayRead)}) {
        EXPECT_EQ(asPerson(carlP, data, may), std::strerror(EACCES)) << "Carl, an outsider";
        EXPECT_EQ(asPerson(doraP, data, may), std::strerror(EACCES)) << "Dora, of the folder's group, which only reads";
    }
}

// In a sticky group folder only a file's owner may replace or remove it, but
// a member who may write it could empty it: a new file gets no group write.
// The lock file, which holds nothing, stays the group's to lock.
TEST_F(SharedRightsPeople, InAStickyGroupFolderNoMemberCanEmptyAnothersFile)
{
    give(kRoot, kDiary, 03775);
    ASSERT_EQ(asPerson(annP, data, [] { return inOrder({save("userList"), lockOutcome()}); }, 002), "taken");
    EXPECT_EQ(octal(modeOf(at("userList"))), "644");
    EXPECT_EQ(asPerson(bobP, data,
                       [] {
                           const int fd = ::open("userList", O_WRONLY | O_TRUNC | O_CLOEXEC);
                           if (fd >= 0)
                               ::close(fd);
                           return fd >= 0 ? std::string("emptied") : std::strerror(errno);
                       }),
              std::strerror(EACCES));
    EXPECT_EQ(asPerson(bobP, data, [] { return readBack("userList"); }), "");
    EXPECT_EQ(asPerson(bobP, data, lockOutcome), "taken");
}

// The shared installation of a group's setgid folder: Ann installs and starts
// it under umask 077, then Bob of the group, also under 077. What every person
// must read or rewrite follows the folder's group: programData, the user
// list, the lock file, a year folder of the shared "New User" diary and Bob's
// month file there, which Ann reads and saves at her next start. A diary made
// under 077 as a person's own (Ann's, Bob's) stays its maker's.
TEST_F(SharedRightsPeople, WhatEveryPersonOfASharedFolderMustRewriteFollowsItsGroup)
{
    give(kAnn, kDiary, 02775);
    const auto annStarts = [] {
        return inOrder({lockOutcome(), made("programData"), save("userList"), made("Ann's Data", Kind::OwnFolder)});
    };
    ASSERT_EQ(asPerson(annP, data, annStarts, 077), "taken");
    EXPECT_EQ(octal(modeOf(at("programData"))), "2770");
    EXPECT_EQ(octal(modeOf(at("userList"))), "660");
    EXPECT_EQ(octal(modeOf(at(FolderLock::kLockFileName))), "660");
    EXPECT_EQ(octal(modeOf(at("Ann's Data"))), "2700") << "a diary made under 077 is its maker's";
    // The shared "New User", made under the common umask.
    ASSERT_EQ(asPerson(doraP, data, [] { return inOrder({made("New User's Data", Kind::OwnFolder), made("New User's Data/2026")}); }),
              "");
    EXPECT_EQ(octal(modeOf(at("New User's Data"))), "2775");

    const auto bobStarts = [] {
        return inOrder({lockOutcome(), readBack("userList"), save("userList"), made("New User's Data/2027"),
                        save("New User's Data/2026/foodLog11"), made("Bob's Data", Kind::OwnFolder),
                        save("Bob's Data/userInfo")});
    };
    ASSERT_EQ(asPerson(bobP, data, bobStarts, 077), "taken");
    EXPECT_EQ(octal(modeOf(at("New User's Data/2026/foodLog11"))), "660");
    EXPECT_EQ(octal(modeOf(at("New User's Data/2027"))), "2770");
    EXPECT_EQ(octal(modeOf(at("Bob's Data"))), "2700");
    EXPECT_EQ(octal(modeOf(at("Bob's Data/userInfo"))), "600");

    const auto annStartsAgain = [] {
        return inOrder({lockOutcome(), readBack("New User's Data/2026/foodLog11"),
                        save("New User's Data/2026/foodLog11"), save("New User's Data/2027/foodLog1")});
    };
    EXPECT_EQ(asPerson(annP, data, annStartsAgain, 077), "taken");
    EXPECT_NE(asPerson(annP, data, [] { return readBack("Bob's Data/userInfo"); }), "") << "Bob's own diary is his";
}
