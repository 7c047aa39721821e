// A start without a display, or with one that cannot be reached, says so and
// how to start the program on a virtual screen, and ends with status 1,
// instead of Qt's abort with advice to reinstall.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>
#include "child_guard.h"
#include "startup/display.h"

namespace {
struct Ending {
    int status;   // the exit status, or 128 + the signal that ended it
    std::string errors;
};

// Runs the program with the given environment and the sanitizers' settings
// only; how it ended and what it wrote on standard error.
Ending runProgram(std::vector<std::string> env)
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
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(KAVORA_EXECUTABLE), nullptr};
        ::execve(KAVORA_EXECUTABLE, argv, envp.data());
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

const std::string kVirtualScreen = "without a desktop, start it on a virtual screen: xvfb-run -a -s '-screen 0 1280x1024x24' ";
}

TEST(StartWithoutDisplay, SaysHowToStartOnAVirtualScreenAndEnds)
{
    const std::string program = std::filesystem::canonical(KAVORA_EXECUTABLE).string();
    const std::string none = "kavora: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set); " +
                             kVirtualScreen + program + "\n";
    const std::string unused = unusedDisplay();
    const struct {
        const char* what;
        std::vector<std::string> env;
        std::string lastLine;
    } cases[] = {
        {"an empty environment", {}, none},
        {"empty display variables and the X11 platform", {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb"}, none},
        {"a display nothing listens on", {"DISPLAY=" + unused},
         "kavora: the window system could not be started on the display \"" + unused + "\"; " + kVirtualScreen +
             program + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Ending ending = runProgram(c.env);
        EXPECT_EQ(ending.status, 1) << ending.errors;
        const size_t lastLine = ending.errors.rfind('\n', ending.errors.size() - 2);
        EXPECT_EQ(ending.errors.substr(lastLine == std::string::npos ? 0 : lastLine + 1), c.lastLine)
            << ending.errors;
        EXPECT_EQ(ending.errors.find("Reinstalling"), std::string::npos) << ending.errors;
    }
}

// A display, or a Qt platform that needs none (as the tests use), lets the
// program start; a platform that needs one does not.
TEST(StartWithoutDisplay, OnlyAPlatformThatNeedsADisplayIsRefused)
{
    const struct {
        std::map<std::string, std::string> env;
        bool refused;
    } cases[] = {
        {{}, true},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, true},
        {{{"DISPLAY", ":0"}}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, false},
        {{{"QT_QPA_PLATFORM", "offscreen:configfile=/tmp/screens.json"}}, false},
        {{{"QT_QPA_PLATFORM", "minimal"}}, false},
        {{{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, false},
        {{{"QT_QPA_PLATFORM", ""}}, true},
        {{{"QT_QPA_PLATFORM", "xcb"}}, true},
        {{{"QT_QPA_PLATFORM", "wayland;xcb"}}, true},
        {{{"QT_QPA_PLATFORM", "wayland-egl"}}, true},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, false},
    };
    for (const auto& c : cases) {
        std::string what;
        for (const auto& [name, value] : c.env)
            what += name + "=" + value + " ";
        SCOPED_TRACE(what);
        const auto env = [&c](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        const std::string message = NoDisplayMessage(env, "/opt/my Kavora/kavora");
        EXPECT_EQ(!message.empty(), c.refused) << message;
        if (c.refused) {
            EXPECT_EQ(message, "there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set); " + kVirtualScreen +
                                   "'/opt/my Kavora/kavora'");
        }
    }
}
