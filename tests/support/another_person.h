#pragma once
// Another person on this computer, for the tests only root can run: a child
// process takes their ids and groups and does what the test gives it, in a
// folder it reaches by where it stands, so that the folders above it (a
// private temporary folder) need not be open to them. What it did comes back
// as text. The ids need no entry in /etc/passwd or /etc/group.
#include <QByteArray>
#include <functional>
#include <string>
#include <vector>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_guard.h"

namespace TestSupport {

struct Person {
    const char* name;
    uid_t uid;
    gid_t group;                // their own group
    std::vector<gid_t> groups;  // the others they belong to
};

// What `act` answered, done as `who` in `folder` with the umask `mask`; a
// text in brackets where the child could not become them or did not end well.
inline std::string asPerson(const Person& who, const QByteArray& folder, const std::function<std::string()>& act,
                            mode_t mask = 022)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return "(no pipe)";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        std::string answer;
        if (::chdir(folder.constData()) != 0 || ::setgroups(who.groups.size(), who.groups.data()) != 0 ||
            ::setresgid(who.group, who.group, who.group) != 0 || ::setresuid(who.uid, who.uid, who.uid) != 0) {
            answer = std::string("(could not become ") + who.name + ")";
        } else {
            ::umask(mask);
            answer = act();
        }
        for (size_t done = 0; done < answer.size();) {
            const ssize_t n = ::write(ends[1], answer.data() + done, answer.size() - done);
            if (n <= 0)
                ::_exit(2);
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    ChildGuard child(pid);
    std::string answer;
    char buffer[512];
    ssize_t n;
    while (pid > 0 && (n = ::read(ends[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, static_cast<size_t>(n));
    ::close(ends[0]);
    if (pid < 0)
        return "(no child)";
    const int status = child.wait();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "(the child as " + std::string(who.name) + " did not end well: " + std::to_string(status) + ")";
    return answer;
}

}
