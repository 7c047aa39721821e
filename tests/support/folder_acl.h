#pragma once
// A folder shared through an access ACL, as `setfacl -m g:<group>:rwx` shares
// one: the group named gets read, write and search, the mask lets it, and the
// folder's mode shows the mask as its group's bits. Written as the kernel's
// own xattr, so that no ACL tool is needed.
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/types.h>
#include <sys/xattr.h>

namespace TestSupport {

// "" where it is shared so; why not otherwise (a filesystem without ACLs).
inline std::string shareThroughAcl(const QString& folder, gid_t group)
{
    struct Entry {
        uint16_t tag, permissions;
        uint32_t id;
    };
    constexpr uint32_t none = 0xFFFFFFFF;
    // In the kernel's order: owner, owning group, named groups, mask, others.
    const Entry entries[] = {{0x01, 7, none}, {0x04, 5, none}, {0x08, 7, group}, {0x10, 7, none}, {0x20, 5, none}};
    std::string value(4, '\0');
    const uint32_t version = 2;
    std::memcpy(value.data(), &version, 4);
    for (const Entry& e : entries) {
        char bytes[8];
        std::memcpy(bytes, &e.tag, 2);
        std::memcpy(bytes + 2, &e.permissions, 2);
        std::memcpy(bytes + 4, &e.id, 4);
        value.append(bytes, 8);
    }
    if (::setxattr(QFile::encodeName(folder).constData(), "system.posix_acl_access", value.data(), value.size(), 0) != 0)
        return std::string("an ACL cannot be set on the test's folder: ") + std::strerror(errno);
    return {};
}

}
