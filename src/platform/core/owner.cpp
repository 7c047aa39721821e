/*
 * Reads a path's owner, group and mode with lstat and names owner and group through the system's
 * account and group databases, leaving a name empty where none exists.
 */
#include "owner.h"

#include <QFile>
#include <grp.h>
#include <pwd.h>
#include <vector>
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
    owner.group = st.st_gid;
    owner.mode = st.st_mode;
    if (const group* g = ::getgrgid(st.st_gid))
        owner.groupName = g->gr_name;
    owner.yourGroup = st.st_gid == ::getegid();
    // getgroups(0) asks only for the count; the list is checked only where the second call returns
    // that same count, otherwise only the effective group decides.
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<size_t>(count) : 0);
    if (count > 0 && ::getgroups(count, groups.data()) == count)
        for (gid_t g : groups)
            owner.yourGroup = owner.yourGroup || g == st.st_gid;
    return owner;
}

std::string YourAccountName()
{
    const uid_t you = ::geteuid();
    const passwd* account = ::getpwuid(you);
    // An account with no entry is named by its number, such as "1001".
    return account ? std::string(account->pw_name) : std::to_string(you);
}
