#pragma once
// Programs a test starts with an environment of its own, and an X server
// (Xvfb) for those that need a display that answers.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QTemporaryDir>
#include "child_guard.h"

namespace TestSupport {

// Whether the environment sets `name`.
inline bool names(const std::vector<std::string>& env, const std::string& name)
{
    return std::any_of(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
}

// A home and a cache folder of the program's own, in `dir`, where the
// environment names none: it writes nothing of a person's, nor needs the
// system's font cache to be up to date (which only root may write).
inline void giveOwnFolders(std::vector<std::string>& env, const QTemporaryDir& dir)
{
    for (const char* name : {"HOME", "XDG_CACHE_HOME"}) {
        const std::string folder = dir.path().toStdString() + "/" + name;
        if (!names(env, name) && std::filesystem::create_directory(folder))
            env.push_back(std::string(name) + "=" + folder);
    }
}

// Starts `program` (looked up on PATH when it has no "/") with these words
// and this environment only; its standard error goes to `errors` unless
// that is -1. Descriptors without close-on-exec are inherited.
inline pid_t startProgram(const std::string& program, std::vector<std::string> args, std::vector<std::string> env,
                          int errors)
{
    std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (errors >= 0)
            ::dup2(errors, STDERR_FILENO);
        ::execvpe(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

// An X server that answers: Xvfb on a display it chose free, for as long as
// this lives. display() is "" when it could not be started.
class VirtualScreen {
public:
    VirtualScreen()
    {
        int ready[2];
        if (!folders_.isValid() || ::pipe2(ready, O_CLOEXEC) != 0)
            return;
        ::fcntl(ready[1], F_SETFD, 0);   // Xvfb writes its display number there
        std::vector<std::string> env;
        if (const char* path = std::getenv("PATH"))
            env.push_back(std::string("PATH=") + path);
        giveOwnFolders(env, folders_);
        pid_ = startProgram("Xvfb",
                            {"-displayfd", std::to_string(ready[1]), "-nolisten", "tcp", "-screen", "0", "640x480x24"},
                            env, -1);
        ::close(ready[1]);
        // Xvfb writes its display number once it takes connections.
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c;
        while (::poll(&wait, 1, 30000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    // Ended as a person ends it (SIGTERM), Xvfb removes its socket from
    // /tmp; SIGKILL, which would leave it there, only if it hangs.
    ~VirtualScreen()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        for (int tries = 0; tries < 1000; ++tries) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        TestSupport::ChildGuard(pid_).kill();
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;
    const std::string& display() const { return display_; }

private:
    const QTemporaryDir folders_;
    pid_t pid_ = -1;
    std::string display_;
};

}
