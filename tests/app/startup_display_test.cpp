// Qt's start, as the program and scripts/run.sh's check meet it: Qt tries the
// window system itself; when it cannot start, Qt's own lines stay, at most one
// line of advice that fits what happened follows, and the program ends with
// status 1. Where Qt starts, nothing is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QTemporaryDir>
#include "child_guard.h"

namespace {
struct Ending {
    int status;   // the exit status, or 128 + the signal that ended it
    std::string errors;
};

// Runs a program with the given arguments and environment, and the
// sanitizers' settings only; how it ended and what it wrote on standard error.
Ending runProgram(const char* program, std::vector<std::string> args, std::vector<std::string> env)
{
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    int err[2];
    if (::pipe(err) != 0)
        return {-1, "no pipe"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(err[1], STDERR_FILENO);
        ::close(err[0]);
        ::close(err[1]);
        std::vector<char*> envp, argv{const_cast<char*>(program)};
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execve(program, argv.data(), envp.data());
        ::_exit(127);
    }
    TestSupport::ChildGuard child(pid);
    ::close(err[1]);
    std::string errors;
    char buffer[4096];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0)
            errors.append(buffer, static_cast<size_t>(n));
    }
    ::close(err[0]);
    const int status = child.wait();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), errors};
}

// A display number nothing listens on.
std::string unusedDisplay()
{
    int n = 900;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)))
        ++n;
    return ":" + std::to_string(n);
}

// An X server that answers: Xvfb on a display it chose free, for as long as
// this lives. display() is "" when it could not be started.
class VirtualScreen {
public:
    VirtualScreen()
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        pid_ = pid;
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
    pid_t pid_ = -1;
    std::string display_;
};

// The file's inode number, 0 where there is none.
ino_t fileNumber(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

std::string program()
{
    return std::filesystem::canonical(KAVORA_EXECUTABLE).string();
}

const std::string kQtGaveUp = "This application failed to start because no Qt platform plugin could be initialized.";
const std::string kVirtualScreen =
    "; without a desktop, start it on a virtual screen (Debian packages xvfb and xauth): "
    "xvfb-run -a -s '-screen 0 1280x1024x24' ";

struct Case {
    const char* what;
    std::vector<std::string> env;
    std::string qtSays;   // a line of Qt's own; "" where Qt starts
    std::string advice;   // the program's one line after Qt's, "" for none
};

// Each case through the program and through run.sh's check (naming the
// program): both end alike, Qt's lines kept. Where Qt starts, only the check
// runs (the program would go on to open its diary) and nothing is printed.
void expectEnding(const Case& c)
{
    SCOPED_TRACE(c.what);
    const Ending check = runProgram(KAVORA_DISPLAYCHECK, {program()}, c.env);
    if (c.qtSays.empty()) {
        EXPECT_EQ(check.status, 0) << check.errors;
        EXPECT_EQ(check.errors, "");
        return;
    }
    const Ending ending = runProgram(KAVORA_EXECUTABLE, {}, c.env);
    EXPECT_EQ(ending.status, 1) << ending.errors;
    EXPECT_NE(ending.errors.find(c.qtSays + "\n"), std::string::npos) << ending.errors;
    EXPECT_NE(ending.errors.find(kQtGaveUp), std::string::npos) << ending.errors;
    const size_t ours = ending.errors.find("kavora: ");
    if (c.advice.empty()) {
        EXPECT_EQ(ours, std::string::npos) << ending.errors;
    } else {
        // One line, the last, after all of Qt's.
        EXPECT_EQ(ending.errors.substr(std::min(ours, ending.errors.size())), "kavora: " + c.advice + "\n")
            << ending.errors;
    }
    EXPECT_EQ(check.status, ending.status);
    EXPECT_EQ(check.errors, ending.errors);
}
}

TEST(QtStart, WithoutADisplayThatAnswersQtsLinesStayAndTheAdviceFits)
{
    const std::string unused = unusedDisplay();
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Where a Wayland compositor would listen without WAYLAND_DISPLAY naming
    // it: bound, not listening, so that a Wayland plug-in is refused at once.
    const std::string socketPath = runtime.path().toStdString() + "/wayland-0";
    const int waylandSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(waylandSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string wayland = "XDG_RUNTIME_DIR=" + runtime.path().toStdString();
    const std::string none = "there is no display (DISPLAY is unset or empty)" + kVirtualScreen + program();
    const Case cases[] = {
        {"no display", {wayland}, "qt.qpa.xcb: could not connect to display ", none},
        {"an empty display, X11 asked for", {wayland, "DISPLAY=", "QT_QPA_PLATFORM=xcb"},
         "qt.qpa.xcb: could not connect to display ", none},
        {"a display that cannot be reached", {wayland, "DISPLAY=" + unused},
         "qt.qpa.xcb: could not connect to display " + unused,
         "the display \"" + unused + "\" cannot be reached" + kVirtualScreen + program()},
        // Qt goes to Wayland itself; Debian's Qt lacks that plug-in, which is
        // no matter for a virtual screen.
        {"a Wayland socket without WAYLAND_DISPLAY", {wayland, "XDG_SESSION_TYPE=wayland"},
         "qt.qpa.plugin: Could not find the Qt platform plugin \"wayland\" in \"\"", ""},
        {"the offscreen platform", {wayland, "QT_QPA_PLATFORM=offscreen"}, "", ""},
        {"the minimal platform", {wayland, "QT_QPA_PLATFORM=minimal"}, "", ""},
        {"the vnc platform", {wayland, "QT_QPA_PLATFORM=vnc:size=800x600"}, "", ""},
    };
    for (const Case& c : cases)
        expectEnding(c);
    ::close(waylandSocket);
}

TEST(QtStart, OnADisplayThatAnswersOnlyQtSaysWhatFailed)
{
    std::string socketPath;
    ino_t socketNumber = 0;
    {
        const VirtualScreen screen;
        if (screen.display().empty())
            GTEST_SKIP() << "Xvfb could not be started (the Debian package xvfb, scripts/deps.sh)";
        socketPath = "/tmp/.X11-unix/X" + screen.display().substr(1);
        socketNumber = fileNumber(socketPath);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string runtime = "XDG_RUNTIME_DIR=" + dir.path().toStdString();
        // The X11 plug-in's own Qt library, broken: the plug-in cannot load.
        std::ofstream(dir.path().toStdString() + "/libQt6XcbQpa.so.6") << "not a library";
        const std::string display = "DISPLAY=" + screen.display();
        const Case cases[] = {
            {"a broken plug-in", {runtime, display, "LD_LIBRARY_PATH=" + dir.path().toStdString()},
             "qt.qpa.plugin: Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.", ""},
            {"an X display", {runtime, display}, "", ""},
            // X11 through XWayland, not Qt's warning for its missing Wayland plug-in.
            {"a Wayland desktop with an X display",
             {runtime, display, "XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-0"}, "", ""},
        };
        for (const Case& c : cases)
            expectEnding(c);
    }
    // The screen, ended, left no socket in the system's temporary folder
    // (Xvfb given -displayfd makes no lock file); another X server may have
    // taken its number since.
    EXPECT_NE(socketNumber, 0u) << socketPath;
    EXPECT_NE(fileNumber(socketPath), socketNumber) << socketPath << " was left behind";
}

// The advice names the command given to run.sh's check as a shell takes it
// back, settings before xvfb-run.
TEST(QtStart, TheAdviceNamesTheCommandAsAShellTakesItBack)
{
    const struct {
        std::vector<std::string> command;
        std::string named;
    } cases[] = {
        {{"./scripts/run.sh"}, "xvfb-run -a -s '-screen 0 1280x1024x24' ./scripts/run.sh"},
        {{"/opt/my Kavora/kavora"}, "xvfb-run -a -s '-screen 0 1280x1024x24' '/opt/my Kavora/kavora'"},
        {{"KAVORA_HOME=/home/a b/Kavora's", "scripts/run.sh"},
         "KAVORA_HOME='/home/a b/Kavora'\\''s' xvfb-run -a -s '-screen 0 1280x1024x24' scripts/run.sh"},
        {{"KAVORA_HOME=/srv/k", "A=1", "./run", "B=2"}, "KAVORA_HOME=/srv/k A=1 xvfb-run -a -s '-screen 0 1280x1024x24' ./run B=2"},
    };
    const std::string unused = unusedDisplay();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const Ending check = runProgram(KAVORA_DISPLAYCHECK, c.command, {"DISPLAY=" + unused});
        EXPECT_EQ(check.status, 1) << check.errors;
        const std::string tail = "start it on a virtual screen (Debian packages xvfb and xauth): " + c.named + "\n";
        ASSERT_GE(check.errors.size(), tail.size()) << check.errors;
        EXPECT_EQ(check.errors.substr(check.errors.size() - tail.size()), tail) << check.errors;
    }
}
