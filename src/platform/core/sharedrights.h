#pragma once
// The rights of everything the program makes in a folder (a save's new file,
// a folder, the lock file), decided by one rule from what the folder gives
// and what the kernel will keep, so that the people who share a folder can
// go on working on what another of them made.
//
// A folder is shared through its group where its group may write it, it has
// no ACL (a folder with ACLs gives its rights through them: a default ACL
// decides what is made in it), and what is made there belongs to its group
// (the folder has the setgid bit, or the maker's own group is the folder's).
// In such a folder:
// - With the setgid bit (the sign that the folder was given to its group on
//   purpose) what is made follows the folder's group, whatever the maker's
//   umask: a new file gets the group's read and write as the folder gives
//   them (a folder of group rwx: rw), a new folder the folder's own group
//   bits (rwx) and keeps the setgid bit. So a month file made under umask 077
//   in a diary the group shares is the group's to read and rewrite, and a
//   year folder root makes there keeps the group's write.
// - Without it the umask decides whether the group may read what is made,
//   and where it may, it may write it too.
// - A person's own diary folder (OwnFolder) is always decided so: under
//   umask 077 it is made theirs alone (2700), and so is all that is made in
//   it, since that folder then gives its group nothing.
// - In a sticky folder only a file's owner may rename or remove it, but any
//   who may write a file can empty it: a new file there gets no group write.
// - A folder keeps the setgid bit it was made with: where the kernel would
//   drop it at the change (a maker outside its group without CAP_FSETID),
//   nothing is changed, or all below would lose the group.
// Elsewhere the umask decides, and a file a save replaces keeps the old
// file's rights (see AtomicSave::Open).
//
// The lock file (new or already there; changed only by its owner, and never
// where it has a second name, which could be any file of theirs) must be
// openable by everyone who may write the folder, or their copies hold the
// folder's lock alone, which on a network folder keeps out nobody elsewhere;
// and by nobody else, who could lock it for reading and so keep a copy from
// telling whether another runs (see FolderLock):
// - Its owner reads and writes it.
// - In a folder that its group may write, it is given the folder's group,
//   with read and write for it (also in a sticky folder: it holds no data).
// - In a folder that others may write, others may read and write it too.
// - Nobody else may read it. Where another made it in a folder only its
//   owner may write (root in a person's own folder), it is given to the
//   folder's owner and group.
// - In a folder with an access ACL, the file gets an ACL of its own: read
//   and write for each named user and group who may write the folder (the
//   folder's owner and group too where they are not the file's), others
//   only where the folder lets them write, and nothing for the rest.
// Where the file cannot be given the owner, the group or the ACL it needs,
// it is its owner's alone (and others' too where the folder lets them write
// it): never open to one who may only read the folder. Give() then says what
// it could not give, and the copy that holds it knows that its lock keeps out
// those others on this computer only (see FolderLock). A file another person
// made keeps what they gave it until their next start (only its owner may
// change it): a file an earlier build left open to reading stays so meanwhile.
//
// Decide() is the rule alone, from the facts; Give() gathers the facts of a
// real folder, file and process and does what the rule says. No failure of
// Give() is a reason to fail what made the item: the maker's own work goes on.
#include <QByteArray>
#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace SharedRights {

enum class Kind {
    File,       // a file a save makes new
    Folder,     // a folder the people of the folder share (a year of a diary, programData)
    OwnFolder,  // a person's own diary folder: their umask decides whether the group may enter
    LockFile,   // the lock file every copy locks
};

// One entry of a POSIX ACL, as the kernel keeps it (system.posix_acl_access).
struct AclEntry {
    enum Tag : uint16_t { Owner = 0x01, User = 0x02, OwningGroup = 0x04, Group = 0x08, Mask = 0x10, Others = 0x20 };
    uint16_t tag;
    uint16_t permissions;                 // 4 read, 2 write, 1 search
    uint32_t id = 0xFFFFFFFF;             // for User and Group
    bool operator==(const AclEntry&) const = default;
};
using Acl = std::vector<AclEntry>;

// The kernel's form of an ACL and back; an empty Acl where the bytes are none.
Acl AclFromBytes(const QByteArray& bytes);
QByteArray AclBytes(const Acl& acl);

struct FolderFacts {
    mode_t mode = 0;    // with setgid and sticky
    uid_t owner = 0;
    gid_t group = 0;
    Acl access;         // empty where it has none
    bool defaultAcl = false;
};

struct ItemFacts {
    Kind kind = Kind::File;
    mode_t mode = 0;    // as made (or as found: the lock file)
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 1;
};

struct MakerFacts {
    uid_t uid = 0;
    std::vector<gid_t> groups;   // the effective group and the supplementary ones
    bool keepsSetgid = false;    // CAP_FSETID: the kernel keeps setgid at a change outside the group
};

// What to do to the item: give it an owner or group, then set its ACL or
// its mode. `fallback` is the mode where what the rule asks is refused (the
// owner or group cannot be given, the ACL cannot be set).
struct Rights {
    std::optional<uid_t> owner;
    std::optional<gid_t> group;
    std::optional<Acl> acl;
    std::optional<mode_t> mode;
    std::optional<mode_t> fallback;
    bool operator==(const Rights&) const = default;
};

Rights Decide(const FolderFacts& folder, const ItemFacts& item, const MakerFacts& maker);

// What Give() could not give where that leaves some who may write the folder
// unable to open the item (the fallback then holds; Mode: the mode change
// itself was refused), and the system's reason. `leftOpen`: where a mode
// change that would narrow the item was refused (a drive such as Samba
// through smbnetfs keeps its own modes), the system's reason: some who may
// only read the folder may open it; 0 where not. A mode change counts by the
// mode the item ends with, not by the call's answer: where the call answered
// that it was made and the mode stayed (smbnetfs), the reason is kModeKept.
inline constexpr int kModeKept = -1;
struct Shortfall {
    enum class Part { None, Owner, Group, Acl, Mode } part = Part::None;
    int error = 0;
    int leftOpen = 0;
    bool operator==(const Shortfall&) const = default;
};

// The rule for `item`, just made (or, the lock file, opened) in `folder`, by
// this process: both open descriptors. GiveAt finds the folder from `made`,
// the path the item was made at.
Shortfall Give(int folder, int item, Kind kind);
void GiveAt(const QByteArray& made, int item, Kind kind);

}
