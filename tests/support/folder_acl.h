#pragma once
// A folder shared through an access ACL, as `setfacl -m g:<group>:rwx` shares
// one: the group named gets read, write and search, the mask lets it, and the
// folder's mode shows the mask as its group's bits.
#include <QFile>
#include <QString>
#include <cstring>
#include <string>
#include <sys/types.h>
#include "posix_acl.h"

namespace TestSupport {

// "" where it is shared so; why not otherwise (a filesystem without ACLs).
inline std::string shareThroughAcl(const QString& folder, gid_t group)
{
    const int error = setAcl(QFile::encodeName(folder), AclKind::Access,
                             {{kAclOwner, 7}, {kAclOwningGroup, 5}, {kAclGroup, 7, group}, {kAclMask, 7}, {kAclOthers, 5}});
    if (error != 0)
        return std::string("an ACL cannot be set on the test's folder: ") + std::strerror(error);
    return {};
}

}
