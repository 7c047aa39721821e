#pragma once
// POSIX ACLs set the way the kernel keeps them (the system.posix_acl_access
// and system.posix_acl_default attributes), so that the tests need no acl
// package: {tag, permissions, id}, in the order setfacl writes them (by tag,
// then id). The kernel sets the mode's group bits from the mask of an access ACL.
#include <QByteArray>
#include <cerrno>
#include <cstdint>
#include <vector>
#include <sys/xattr.h>

namespace TestSupport {

enum AclTag : uint16_t {
    kAclOwner = 0x01,
    kAclUser = 0x02,
    kAclOwningGroup = 0x04,
    kAclGroup = 0x08,
    kAclMask = 0x10,
    kAclOthers = 0x20,
};

struct AclEntry {
    AclTag tag;
    uint16_t permissions;   // 4 read, 2 write, 1 enter (execute)
    uint32_t id = 0xFFFFFFFF;   // for kAclUser and kAclGroup
};

enum class AclKind { Access, Default };

// 0 when set, else errno (EOPNOTSUPP where the filesystem keeps no ACLs).
inline int setAcl(const QByteArray& path, AclKind kind, const std::vector<AclEntry>& entries)
{
    QByteArray value;
    auto put = [&value](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            value += static_cast<char>(v >> (8 * i) & 0xFF);   // little-endian, as the kernel reads it
    };
    put(2, 4);   // the version
    for (const AclEntry& e : entries) {
        put(e.tag, 2);
        put(e.permissions, 2);
        put(e.id, 4);
    }
    const char* name = kind == AclKind::Access ? "system.posix_acl_access" : "system.posix_acl_default";
    return ::setxattr(path.constData(), name, value.constData(), static_cast<size_t>(value.size()), 0) == 0 ? 0
                                                                                                           : errno;
}

}
