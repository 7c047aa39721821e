#include "sharedrights.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace SharedRights {

namespace {
constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";
constexpr uint32_t kAclVersion = 2;
constexpr uint16_t kRead = 4, kWrite = 2;

uint32_t littleEndian(const char* bytes, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[i]);
    return value;
}
}

Acl AclFromBytes(const QByteArray& bytes)
{
    Acl acl;
    if (bytes.size() < 4 || (bytes.size() - 4) % 8 != 0 || littleEndian(bytes.constData(), 4) != kAclVersion)
        return acl;
    for (qsizetype at = 4; at < bytes.size(); at += 8) {
        const char* entry = bytes.constData() + at;
        acl.push_back({static_cast<uint16_t>(littleEndian(entry, 2)), static_cast<uint16_t>(littleEndian(entry + 2, 2)),
                       littleEndian(entry + 4, 4)});
    }
    return acl;
}

QByteArray AclBytes(const Acl& acl)
{
    QByteArray bytes;
    const auto put = [&bytes](uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    put(kAclVersion, 4);
    for (const AclEntry& e : acl) {
        put(e.tag, 2);
        put(e.permissions, 2);
        put(e.id, 4);
    }
    return bytes;
}

namespace {
bool inGroup(const MakerFacts& maker, gid_t group)
{
    return std::find(maker.groups.begin(), maker.groups.end(), group) != maker.groups.end();
}

// Who may write a folder with an access ACL: its entries' write, where the
// mask lets it (the owner and others are not masked).
struct AclWriters {
    bool owner = false, owningGroup = false, others = false;
    std::vector<uid_t> users;
    std::vector<gid_t> groups;
};

AclWriters writersOf(const Acl& acl)
{
    uint16_t mask = 7;
    for (const AclEntry& e : acl)
        if (e.tag == AclEntry::Mask)
            mask = e.permissions;
    AclWriters writers;
    for (const AclEntry& e : acl) {
        const bool writes = (e.permissions & kWrite) != 0, masked = (e.permissions & mask & kWrite) != 0;
        switch (e.tag) {
        case AclEntry::Owner: writers.owner = writes; break;
        case AclEntry::Others: writers.others = writes; break;
        case AclEntry::OwningGroup: writers.owningGroup = masked; break;
        case AclEntry::User:
            if (masked)
                writers.users.push_back(e.id);
            break;
        case AclEntry::Group:
            if (masked)
                writers.groups.push_back(e.id);
            break;
        default: break;
        }
    }
    return writers;
}

void addOnce(Acl& acl, AclEntry entry)
{
    if (std::find_if(acl.begin(), acl.end(), [&](const AclEntry& e) { return e.tag == entry.tag && e.id == entry.id; }) ==
        acl.end())
        acl.push_back(entry);
}

// The lock file's own ACL in a folder with an access ACL: read and write for
// whoever may write the folder, others' write only where they may write it.
Rights lockFileInAclFolder(const FolderFacts& folder, const ItemFacts& item)
{
    const AclWriters writers = writersOf(folder.access);
    const uint16_t rw = kRead | kWrite;
    Acl named;
    for (const uid_t user : writers.users)
        if (user != item.owner)
            addOnce(named, {AclEntry::User, rw, user});
    if (writers.owner && folder.owner != item.owner && folder.owner != 0)   // root writes it anyway
        addOnce(named, {AclEntry::User, rw, folder.owner});
    for (const gid_t group : writers.groups)
        if (group != item.group)
            addOnce(named, {AclEntry::Group, rw, group});
    const bool groupWrites = std::find(writers.groups.begin(), writers.groups.end(), item.group) != writers.groups.end() ||
                             (writers.owningGroup && item.group == folder.group);
    if (writers.owningGroup && item.group != folder.group)
        addOnce(named, {AclEntry::Group, rw, folder.group});
    // One who may only read the folder may not open it.
    const uint16_t owningGroup = groupWrites ? rw : 0;
    const uint16_t others = writers.others ? rw : 0;
    std::sort(named.begin(), named.end(),
              [](const AclEntry& a, const AclEntry& b) { return a.tag != b.tag ? a.tag < b.tag : a.id < b.id; });
    Acl acl{{AclEntry::Owner, rw}};
    for (const AclEntry& e : named)
        if (e.tag == AclEntry::User)
            acl.push_back(e);
    acl.push_back({AclEntry::OwningGroup, owningGroup});
    for (const AclEntry& e : named)
        if (e.tag == AclEntry::Group)
            acl.push_back(e);
    acl.push_back({AclEntry::Mask, named.empty() ? owningGroup : rw});
    acl.push_back({AclEntry::Others, others});
    Rights rights;
    rights.acl = std::move(acl);
    rights.fallback = S_IRUSR | S_IWUSR | (writers.others ? S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH : 0);
    return rights;
}

Rights lockFile(const FolderFacts& folder, const ItemFacts& item, const MakerFacts& maker)
{
    Rights rights;
    if (item.owner != maker.uid || item.links != 1)
        return rights;
    const mode_t was = item.mode & 0777;
    if (!folder.access.empty())
        return lockFileInAclFolder(folder, item);
    // Where the folder lets anyone write it, anyone may open the file; where
    // the owner or group it needs cannot be given, nobody else may.
    const bool anyoneWrites = (folder.mode & S_IWOTH) != 0;
    const mode_t ownersOnly = S_IRUSR | S_IWUSR | (anyoneWrites ? S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH : 0);
    // Read and write for whoever may write the folder, nothing for the rest.
    mode_t mode = S_IRUSR | S_IWUSR;
    if (folder.mode & S_IWGRP) {
        mode |= S_IRGRP | S_IWGRP;
        if (item.group != folder.group) {
            rights.group = folder.group;
            rights.fallback = ownersOnly;
        }
    }
    if (anyoneWrites)
        mode |= S_IROTH | S_IWOTH;
    if (!(folder.mode & (S_IWGRP | S_IWOTH)) && folder.owner != item.owner) {
        // Made by one who may write any folder (root) in another person's.
        rights.owner = folder.owner;
        if (item.group != folder.group)
            rights.group = folder.group;
        rights.fallback = ownersOnly;
    }
    if (mode != was || rights.owner || rights.group)
        rights.mode = mode;
    return rights;
}
}

Rights Decide(const FolderFacts& folder, const ItemFacts& item, const MakerFacts& maker)
{
    if (item.kind == Kind::LockFile)
        return lockFile(folder, item, maker);
    Rights rights;
    const bool shared = (folder.mode & S_IWGRP) && folder.access.empty() && !folder.defaultAcl &&
                        item.group == folder.group;
    if (!shared)
        return rights;
    const mode_t was = item.mode & 07777;
    const bool file = item.kind == Kind::File;
    // A folder that follows the setgid folder's group, or the umask's word.
    const bool followsTheFolder = (folder.mode & S_ISGID) && item.kind != Kind::OwnFolder;
    const bool sticky = (folder.mode & S_ISVTX) != 0;
    mode_t mode = was;
    if (followsTheFolder)
        mode = (was & ~S_IRWXG) | (folder.mode & (file ? S_IRGRP | S_IWGRP : S_IRWXG));
    else if (was & S_IRGRP)
        mode = was | S_IWGRP;
    if (file && sticky)
        mode &= ~S_IWGRP;
    if (!file && (was & S_ISGID) && !inGroup(maker, item.group) && !maker.keepsSetgid)
        return rights;   // the change would drop the setgid bit
    if (mode != was)
        rights.mode = mode;
    return rights;
}

namespace {
Acl accessAclOf(int fd, const char* path)
{
    char bytes[1024];
    const ssize_t n = path ? ::getxattr(path, kAccessAcl, bytes, sizeof bytes)
                           : ::fgetxattr(fd, kAccessAcl, bytes, sizeof bytes);
    return n > 0 ? AclFromBytes(QByteArray(bytes, n)) : Acl();
}

bool hasDefaultAcl(int fd, const char* path)
{
    return (path ? ::getxattr(path, kDefaultAcl, nullptr, 0) : ::fgetxattr(fd, kDefaultAcl, nullptr, 0)) >= 0;
}

// The folder by its descriptor, or by its path where `path` is given.
bool folderFacts(int fd, const char* path, FolderFacts& facts)
{
    struct stat st {};
    if ((path ? ::stat(path, &st) : ::fstat(fd, &st)) != 0 || !S_ISDIR(st.st_mode))
        return false;
    facts = {st.st_mode & 07777, st.st_uid, st.st_gid, accessAclOf(fd, path), hasDefaultAcl(fd, path)};
    return true;
}

bool keepsSetgid()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return (data[CAP_FSETID / 32].effective & (1u << (CAP_FSETID % 32))) != 0;
}

MakerFacts thisProcess()
{
    MakerFacts maker{::geteuid(), {::getegid()}, keepsSetgid()};
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<size_t>(count));
        const int got = ::getgroups(count, groups.data());
        for (int i = 0; i < got; ++i)
            maker.groups.push_back(groups[static_cast<size_t>(i)]);
    }
    return maker;
}

// What `rights` leave undone where `part` was refused for `error`: nothing
// where the fallback still lets everyone open the item (a folder anyone may
// write).
Shortfall shortOf(const Rights& rights, Shortfall::Part part, int error)
{
    if (!rights.fallback || (*rights.fallback & S_IWOTH))
        return {};
    return {part, error};
}

// The item's mode, `now`, changed to `wanted`; where the mode it ends with
// is not that, what that leaves, by the system's reason: some it would let
// read or write the item shut out (Mode), some it would keep out let in
// (leftOpen).
Shortfall changeMode(int item, mode_t now, mode_t wanted)
{
    if ((now & 07777) == wanted)
        return {};
    int why = 0;
    mode_t ended = now;
    if (::fchmod(item, wanted) != 0) {
        why = errno;
    } else {
        struct stat st {};
        if (::fstat(item, &st) != 0 || (st.st_mode & 0777) == (wanted & 0777))
            return {};
        // Answered as made, and the drive kept a mode of its own (smbnetfs).
        why = kModeKept;
        ended = st.st_mode;
    }
    constexpr mode_t others = S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    Shortfall shortfall;
    if (wanted & ~ended & others)
        shortfall = {Shortfall::Part::Mode, why};
    if (ended & ~wanted & others)
        shortfall.leftOpen = why;
    return shortfall;
}

Shortfall give(const FolderFacts& folder, int item, Kind kind)
{
    struct stat st {};
    if (::fstat(item, &st) != 0)
        return {};
    const Rights rights =
        Decide(folder, {kind, st.st_mode & 07777, st.st_uid, st.st_gid, st.st_nlink}, thisProcess());
    const auto fallBack = [&](Shortfall::Part part, int error) {
        Shortfall shortfall = shortOf(rights, part, error);
        if (rights.fallback && ::fstat(item, &st) == 0) {
            const int leftOpen = changeMode(item, st.st_mode, *rights.fallback).leftOpen;
            if (shortfall.part != Shortfall::Part::None)
                shortfall.leftOpen = leftOpen;
        }
        return shortfall;
    };
    if (rights.owner || rights.group) {
        const uid_t owner = rights.owner.value_or(static_cast<uid_t>(-1));
        const gid_t group = rights.group.value_or(static_cast<gid_t>(-1));
        const Shortfall::Part part = rights.owner ? Shortfall::Part::Owner : Shortfall::Part::Group;
        if (::fchown(item, owner, group) != 0)
            return fallBack(part, errno);
        // The filesystem may keep its own (a server that maps ids): what it kept counts.
        if (::fstat(item, &st) != 0 || (rights.owner && st.st_uid != owner) || (rights.group && st.st_gid != group))
            return fallBack(part, EPERM);
    }
    if (rights.acl) {
        const QByteArray wanted = AclBytes(*rights.acl);
        char bytes[1024];
        const ssize_t n = ::fgetxattr(item, kAccessAcl, bytes, sizeof bytes);
        if ((n < 0 || QByteArray(bytes, n) != wanted) &&
            ::fsetxattr(item, kAccessAcl, wanted.constData(), static_cast<size_t>(wanted.size()), 0) != 0)
            return fallBack(Shortfall::Part::Acl, errno);
        return {};
    }
    if (rights.mode && ::fstat(item, &st) == 0)
        return changeMode(item, st.st_mode, *rights.mode);
    return {};
}
}

Shortfall Give(int folder, int item, Kind kind)
{
    FolderFacts facts;
    return folderFacts(folder, nullptr, facts) ? give(facts, item, kind) : Shortfall{};
}

void GiveAt(const QByteArray& made, int item, Kind kind)
{
    const qsizetype slash = made.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : made.left(slash);
    FolderFacts facts;
    if (folderFacts(-1, folder.constData(), facts))
        give(facts, item, kind);
}

}
