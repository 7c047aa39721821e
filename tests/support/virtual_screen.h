#pragma once
// Programs a test starts with an environment of its own, and an X server
// (Xvfb) for those that need a display that answers.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QTemporaryDir>
#include "child_guard.h"
#include "on_path.h"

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

// An X server that answers: Xvfb on a display of its own, for as long as
// this lives. display() is "" when it could not be started.
//
// Xvfb given -displayfd makes no lock file, and a server that starts on a
// number removes the socket file found there: two of the tests' screens
// choosing numbers at once (test programs run side by side), or one starting
// on the number of one that is just ending, leave a screen no program can
// reach. So each screen claims its number first, across processes, by an
// abstract socket named for it, which it holds until its server has ended
// (the kernel lets it go when the process ends, and it leaves no file), and
// takes no number another server shows signs of using. Numbers start at 300,
// away from a person's displays and from xvfb-run's (99 upwards).
// It never resets: a server resets when its last client leaves (a test's
// xwininfo, say), and in doing so closes its abstract socket, dropping a
// program that was connecting ("could not connect to display").
class VirtualScreen {
public:
    VirtualScreen()
    {
        if (!folders_.isValid()) {
            why_ = "no temporary folder for Xvfb could be made";
            return;
        }
        // Decided before any start: a missing Xvfb would otherwise be tried
        // on every free number, minutes before the test skips.
        if (!OnPath("Xvfb")) {
            why_ = "Xvfb is not installed (the Debian package xvfb, scripts/deps.sh)";
            return;
        }
        std::vector<std::string> env;
        if (const char* path = std::getenv("PATH"))
            env.push_back(std::string("PATH=") + path);
        giveOwnFolders(env, folders_);
        const int first = 300 + static_cast<int>(::getpid() % 400);
        // A number taken meanwhile by another server is the one reason to try
        // the next: an Xvfb that ends on free numbers again and again cannot start here.
        int ended = 0;
        for (int tried = 0; tried < 400 && display_.empty() && ended < kEndingsBeforeGivingUp; ++tried) {
            const int number = 300 + (first - 300 + tried) % 400;
            if (!claim(number))
                continue;
            if (inUse(number)) {
                release();
                continue;
            }
            if (!start(number, env)) {
                release();
                ++ended;
                continue;
            }
            display_ = ":" + std::to_string(number);
        }
        if (display_.empty())
            why_ = ended >= kEndingsBeforeGivingUp ? "Xvfb ended before it took a display, " +
                                                         std::to_string(ended) + " times: " + lastWords()
                                                   : "no display number was free for Xvfb";
    }
    // Ended as a person ends it (SIGTERM), Xvfb removes its socket from
    // /tmp; SIGKILL, which would leave it there, only if it hangs. The number
    // is let go once the server has ended.
    ~VirtualScreen()
    {
        stop();
        release();
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;
    const std::string& display() const { return display_; }
    // Why display() is empty: what the test that skips says.
    const std::string& whyNot() const { return why_; }
    // Whether the server still runs, or how it ended, for a failure's message.
    std::string state()
    {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) == 0)
            return pid_ > 0 ? "Xvfb on " + display_ + " still runs" : "no Xvfb";
        pid_ = -1;
        return "Xvfb on " + display_ + (WIFSIGNALED(status) ? " was ended by signal " + std::to_string(WTERMSIG(status))
                                                             : " ended with status " + std::to_string(WEXITSTATUS(status)));
    }

private:
    static constexpr int kEndingsBeforeGivingUp = 3;

    std::string errorsPath() const { return folders_.path().toStdString() + "/Xvfb errors"; }

    // The last line Xvfb wrote on standard error before it ended.
    std::string lastWords() const
    {
        std::ifstream errors(errorsPath());
        std::string line, last;
        while (std::getline(errors, line))
            if (!line.empty())
                last = line;
        return last.empty() ? "it said nothing" : last;
    }

    bool claim(int number)
    {
        claim_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (claim_ < 0)
            return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = "kavora-tests-display-" + std::to_string(number);
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        if (::bind(claim_, reinterpret_cast<const sockaddr*>(&address),
                   static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())) == 0)
            return true;
        release();
        return false;
    }
    void release()
    {
        if (claim_ >= 0)
            ::close(claim_);
        claim_ = -1;
    }
    // Another X server's lock file or socket, in the file system or abstract.
    static bool inUse(int number)
    {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        if (::access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0 ||
            ::access(socket.c_str(), F_OK) == 0)
            return true;
        std::ifstream sockets("/proc/net/unix");
        std::string line;
        while (std::getline(sockets, line))
            if (line.size() > socket.size() + 1 && line.compare(line.size() - socket.size() - 1, std::string::npos,
                                                                "@" + socket) == 0)
                return true;
        return false;
    }
    // Xvfb on `number`, once it takes connections; false if it ended first.
    bool start(int number, const std::vector<std::string>& env)
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return false;
        ::fcntl(ready[1], F_SETFD, 0);   // Xvfb writes its display number there when it is ready
        const int errors = ::open(errorsPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        pid_ = startProgram("Xvfb",
                            {":" + std::to_string(number), "-displayfd", std::to_string(ready[1]), "-nolisten", "tcp",
                             "-noreset", "-screen", "0", "640x480x24"},
                            env, errors);
        ::close(ready[1]);
        if (errors >= 0)
            ::close(errors);
        std::string written;
        pollfd wait{ready[0], POLLIN, 0};
        char c;
        while (::poll(&wait, 1, 30000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n')
            written += c;
        ::close(ready[0]);
        if (written == std::to_string(number))
            return true;
        stop();
        return false;
    }
    void stop()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        for (int tries = 0; tries < 1000; ++tries) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        TestSupport::ChildGuard(pid_).kill();
        pid_ = -1;
    }

    const QTemporaryDir folders_;
    int claim_ = -1;
    pid_t pid_ = -1;
    std::string display_;
    std::string why_;
};

}
