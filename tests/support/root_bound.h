#pragma once
// Root ignores permissions; while one of these lives, root's overrides of them
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) leave this thread's effective
// capabilities, so that the permissions of the test's files bind it as they
// bind their owner. The permitted set keeps them, so they come back. Without
// root there is nothing to set aside. They may nest: the first sets them aside
// and keeps the capabilities it found, and those come back when the last one
// goes, in whatever order they go.
#include <cerrno>
#include <cstring>
#include <string>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class RootBoundByPermissions {
public:
    RootBoundByPermissions()
    {
        Aside& aside = asideNow();
        if (::geteuid() != 0 || aside.holders++ > 0)
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3]{};
        if (::syscall(SYS_capget, &header, caps) != 0) {
            aside.why = std::string("capget: ") + std::strerror(errno);
            return;
        }
        aside.effective = caps[0].effective;
        caps[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        if (::syscall(SYS_capset, &header, caps) != 0)
            aside.why = std::string("cannot set root's override of permissions aside: ") + std::strerror(errno);
        else
            aside.set = true;
    }
    ~RootBoundByPermissions()
    {
        Aside& aside = asideNow();
        if (::geteuid() != 0 || --aside.holders > 0)
            return;
        if (aside.set) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3]{};
            if (::syscall(SYS_capget, &header, caps) == 0) {
                caps[0].effective = aside.effective;
                ::syscall(SYS_capset, &header, caps);
            }
        }
        aside = {};
    }
    RootBoundByPermissions(const RootBoundByPermissions&) = delete;
    RootBoundByPermissions& operator=(const RootBoundByPermissions&) = delete;

    // Whether permissions bind this thread now; why not where they do not.
    bool binds() const { return ::geteuid() != 0 || asideNow().set; }
    const std::string& why() const { return asideNow().why; }

private:
    struct Aside {
        int holders = 0;
        bool set = false;
        __u32 effective = 0;   // as it was before the first
        std::string why;
    };
    static Aside& asideNow()
    {
        static Aside aside;
        return aside;
    }
};
