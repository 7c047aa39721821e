#include "owner.h"

#include <QFile>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<Owner> OwnerOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    Owner owner;
    owner.uid = st.st_uid;
    owner.you = st.st_uid == ::geteuid();
    // A container or a network folder may carry a number no account here has.
    if (const passwd* account = ::getpwuid(st.st_uid))
        owner.name = account->pw_name;
    return owner;
}
