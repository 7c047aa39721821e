// Qt's start, as the program and scripts/run.sh's check meet it: Qt tries the
// window system itself; when it cannot start, Qt's own lines stay, at most one
// line of advice that fits what happened follows (and the command it gives,
// on a line of its own), and the program ends with status 1. Where Qt
// starts, nothing is printed.
//
// What is checked is what Qt and the program print. A library may write on
// standard error itself (fontconfig, when it cannot write a font cache): its
// lines are no line of the program's and never fail a check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <tuple>
#include <utility>
#include <string>
#include <thread>
#include <vector>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include "child_guard.h"
#include "platform/core/standarderror.h"
#include "platform/core/text.h"
#include "on_path.h"
#include "shell_paste.h"
#include "virtual_screen.h"

namespace {
// Qt's default message pattern between two marks, given to every program:
// each message Qt writes stands between them, told apart from what a library
// writes itself.
const char kQtStart = '\x02';
const char kQtEnd = '\x03';
const std::string kMarkQtsLines =
    std::string("QT_MESSAGE_PATTERN=") + kQtStart + "%{if-category}%{category}: %{endif}%{message}" + kQtEnd;

struct Ending {
    int status;           // the exit status, or 128 + the signal that ended it
    std::string errors;   // all it wrote on standard error
    std::string own;      // of that, Qt's lines and the program's ("kavora: ", and a command's line,
                          // set in, after one), as they read unmarked
    std::string others;   // the rest: what libraries wrote themselves
};

void splitLines(Ending& ending)
{
    const std::string& errors = ending.errors;
    bool afterOwn = false;   // the line before was the program's
    for (size_t at = 0; at < errors.size();) {
        if (errors[at] == kQtStart) {
            const size_t end = std::min(errors.find(kQtEnd, at), errors.size());
            ending.own.append(errors, at + 1, end - at - 1).append("\n");
            at = end + 1;
            if (at < errors.size() && errors[at] == '\n')
                ++at;
            afterOwn = false;
            continue;
        }
        const size_t next = std::min(errors.find('\n', at), errors.size() - 1) + 1;
        afterOwn = errors.compare(at, 8, "kavora: ") == 0 ||
                   (afterOwn && errors.compare(at, kCommandIndent.size(), kCommandIndent) == 0);
        (afterOwn ? ending.own : ending.others).append(errors, at, next - at);
        at = next;
    }
}

using TestSupport::giveOwnFolders;
using TestSupport::startProgram;
using TestSupport::VirtualScreen;

// A sanitizer that found a fault ends the program with this status, which no
// case expects: its report is no library's line.
const int kSanitizerFound = 86;

// Runs a program with the given arguments and environment, a home and cache
// folder of its own, and the sanitizers' settings; how it ended and what it
// wrote on standard error.
Ending runProgram(const char* program, std::vector<std::string> args, std::vector<std::string> env)
{
    const QTemporaryDir own;
    if (!own.isValid())
        return {-1, "no temporary folder", "", ""};
    giveOwnFolders(env, own);
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* value = std::getenv(name);
        env.push_back(std::string(name) + "=" + (value && *value ? std::string(value) + ":" : "") +
                      "exitcode=" + std::to_string(kSanitizerFound));
    }
    env.push_back(kMarkQtsLines);
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0)
        return {-1, "no pipe", "", ""};
    TestSupport::ChildGuard child(startProgram(program, std::move(args), std::move(env), err[1]));
    ::close(err[1]);
    Ending ending{-1, "", "", ""};
    char buffer[4096];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0)
            ending.errors.append(buffer, static_cast<size_t>(n));
    }
    ::close(err[0]);
    const int status = child.wait();
    ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    splitLines(ending);
    EXPECT_NE(ending.status, kSanitizerFound) << program << ": " << ending.errors;
    return ending;
}

// A display number nothing listens on.
std::string unusedDisplay()
{
    int n = 900;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)))
        ++n;
    return ":" + std::to_string(n);
}


// The file's inode number, 0 where there is none.
ino_t fileNumber(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// A TCP port that this holds on the loopback address, for as long as it lives.
class LoopbackPort {
public:
    LoopbackPort() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(socket_, 1) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~LoopbackPort() { ::close(socket_); }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;
    int port() const { return port_; }   // 0 when none could be held

private:
    int socket_;
    int port_ = 0;
};

// Where fontconfig finds a font folder it has no cache for and can write none
// (no home, cache or system cache folder can be made, not even by root: they
// lie below a file), as on a fresh machine whose system font cache is out of
// date, for a user without a home: fontconfig says so on standard error.
class NoWritableCache {
public:
    NoWritableCache()
    {
        const std::string dir = dir_.path().toStdString();
        std::filesystem::create_directory(dir + "/fonts");
        std::ofstream(dir + "/file") << "not a folder";
        std::ofstream(dir + "/fonts.conf") << "<fontconfig><dir>" << dir << "/fonts</dir><cachedir>" << dir
                                           << "/file/fontconfig</cachedir></fontconfig>\n";
        env_ = {"FONTCONFIG_FILE=" + dir + "/fonts.conf", "HOME=" + dir + "/file/home",
                "XDG_CACHE_HOME=" + dir + "/file/cache"};
    }
    const std::vector<std::string>& env() const { return env_; }

private:
    const QTemporaryDir dir_;
    std::vector<std::string> env_;
};

std::string program()
{
    return std::filesystem::canonical(KAVORA_EXECUTABLE).string();
}

const std::string kQtGaveUp = "This application failed to start because no Qt platform plugin could be initialized.";
// The command on a line of its own, set in, so that the whole line can be
// copied into a shell.
const std::string kVirtualScreen =
    "; without a desktop, start it on a virtual screen (Debian packages xvfb and xauth):\n"
    "    xvfb-run -a -s '-screen 0 1280x1024x24' ";

struct Case {
    const char* what;
    std::vector<std::string> env;
    std::string qtSays;   // a line of Qt's own; "" where Qt starts
    std::string advice;   // the program's one line after Qt's (and its command's), "" for none
    // Where Qt has its Wayland plug-in (Debian's qt6-wayland, not part of a
    // fresh install), what Qt and the program say instead, when it differs.
    std::optional<std::pair<std::string, std::string>> withWaylandPlugin = {};
};

// Whether Qt's Wayland plug-in is installed: Qt then tries it and says other lines.
bool waylandPluginInstalled()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
    return !platforms.entryList({"libqwayland*"}, QDir::Files).isEmpty();
}

// Each case through the program and through run.sh's check (naming the
// program): both end alike, Qt's lines kept. Where Qt starts, only the check
// runs (the program would go on to open its diary) and nothing is printed.
// Returns whether a library wrote a line of its own.
bool expectEnding(const Case& c, const std::vector<std::string>& more)
{
    std::vector<std::string> env = c.env;
    env.insert(env.end(), more.begin(), more.end());
    const Ending check = runProgram(KAVORA_DISPLAYCHECK, {program()}, env);
    if (c.qtSays.empty()) {
        EXPECT_EQ(check.status, 0) << check.errors;
        EXPECT_EQ(check.own, "") << check.errors;
        return !check.others.empty();
    }
    const Ending ending = runProgram(KAVORA_EXECUTABLE, {}, env);
    const std::string& own = ending.own;
    EXPECT_EQ(ending.status, 1) << ending.errors;
    EXPECT_NE(own.find(c.qtSays + "\n"), std::string::npos) << ending.errors;
    EXPECT_NE(own.find(kQtGaveUp), std::string::npos) << ending.errors;
    const size_t ours = own.find("kavora: ");
    if (c.advice.empty()) {
        EXPECT_EQ(ours, std::string::npos) << ending.errors;
    } else {
        // One line (and the command's), the last, after all of Qt's.
        EXPECT_EQ(own.substr(std::min(ours, own.size())), "kavora: " + c.advice + "\n") << ending.errors;
    }
    EXPECT_EQ(check.status, ending.status);
    EXPECT_EQ(check.own, ending.own);
    return !check.others.empty() || !ending.others.empty();
}

// Every case as the tests start programs, then again where fontconfig can
// write no cache for fonts that have none, which changes nothing of what Qt
// and the program say.
void expectEndings(std::vector<Case> cases)
{
    if (waylandPluginInstalled()) {
        for (Case& c : cases)
            if (c.withWaylandPlugin)
                std::tie(c.qtSays, c.advice) = *c.withWaylandPlugin;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectEnding(c, {});
    }
    const NoWritableCache noCache;
    bool librarySpoke = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", no writable font cache");
        librarySpoke = expectEnding(c, noCache.env()) || librarySpoke;
    }
    // Some case met fonts, or this round showed nothing.
    EXPECT_TRUE(librarySpoke) << "fontconfig said nothing of the cache it could not write";
}
}

// Where no display answers: a runtime folder where a Wayland compositor
// would listen, its socket bound but not listening, so that a Wayland
// plug-in is refused at once; and a port for Qt's vnc platform. Qt's vnc
// platform serves on every interface, without a password, once an event
// loop runs; the check runs none. Its port is held here on the loopback
// address all the same, so that it could listen nowhere (and would say so).
class NoDisplayAnswers {
public:
    NoDisplayAnswers()
    {
        const std::string socketPath = runtime_.path().toStdString() + "/wayland-0";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
        ready_ = runtime_.isValid() && waylandSocket_ >= 0 &&
                 ::bind(waylandSocket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 vncPort_.port() != 0;
    }
    ~NoDisplayAnswers() { ::close(waylandSocket_); }
    NoDisplayAnswers(const NoDisplayAnswers&) = delete;
    NoDisplayAnswers& operator=(const NoDisplayAnswers&) = delete;
    bool ready() const { return ready_; }
    std::string runtime() const { return "XDG_RUNTIME_DIR=" + runtime_.path().toStdString(); }
    int vncPort() const { return vncPort_.port(); }

private:
    const QTemporaryDir runtime_;
    const int waylandSocket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const LoopbackPort vncPort_;
    bool ready_ = false;
};

// Every way the window system fails to start, or starts, where no display answers.
std::vector<Case> noDisplayCases(const NoDisplayAnswers& here)
{
    const std::string unused = unusedDisplay();
    const std::string wayland = here.runtime();
    const std::string none = "there is no display (DISPLAY is unset or empty)" + kVirtualScreen + ShellWord(program());
    const std::string noWaylandPlugin = "qt.qpa.plugin: Could not find the Qt platform plugin \"wayland\" in \"\"";
    // Qt's Wayland plug-in, installed, finds no compositor listening.
    const std::string waylandGone =
        "qt.qpa.plugin: Could not load the Qt platform plugin \"wayland\" in \"\" even though it was found.";
    const std::string waylandUnreachable = "the Wayland display \"wayland-0\" cannot be reached";
    const std::string bothGone =
        "there is no display (DISPLAY is unset or empty) and " + waylandUnreachable + kVirtualScreen + ShellWord(program());
    const std::string waylandOnly =
        "there is no display (DISPLAY is unset or empty) and Qt has no plug-in for the Wayland display \"wayland-0\"; "
        "start it where XWayland runs (Debian package xwayland; it sets DISPLAY), or install the Debian package "
        "qt6-wayland (its windows then open where the desktop puts them, not where they are designed), or, unseen, "
        "start it on a virtual screen (Debian packages xvfb and xauth):\n    xvfb-run -a -s '-screen 0 1280x1024x24' " +
        ShellWord(program());
    // The shell the advice is pasted into still asks for Wayland: the
    // command unsets it.
    const std::string waylandAsked =
        "QT_QPA_PLATFORM asks for Wayland and Qt has no plug-in for it; install the Debian package qt6-wayland (its "
        "windows then open where the desktop puts them, not where they are designed), or unset QT_QPA_PLATFORM to "
        "start it through X11 (XWayland on a Wayland desktop) or, without a desktop, on a virtual screen (Debian "
        "packages xvfb and xauth):\n    env -u QT_QPA_PLATFORM xvfb-run -a -s '-screen 0 1280x1024x24' " +
        ShellWord(program());
    const std::string waylandAskedGone = waylandUnreachable +
                                         "; without a desktop, start it on a virtual screen (Debian packages xvfb "
                                         "and xauth):\n    env -u QT_QPA_PLATFORM xvfb-run -a -s '-screen 0 1280x1024x24' " +
                                         ShellWord(program());
    return {
        {"no display", {wayland}, "qt.qpa.xcb: could not connect to display ", none},
        {"an empty display, X11 asked for", {wayland, "DISPLAY=", "QT_QPA_PLATFORM=xcb"},
         "qt.qpa.xcb: could not connect to display ", none},
        {"a display that cannot be reached", {wayland, "DISPLAY=" + unused},
         "qt.qpa.xcb: could not connect to display " + unused,
         "the display \"" + unused + "\" cannot be reached" + kVirtualScreen + ShellWord(program())},
        // Qt tries Wayland first, then X11; Debian's qt6-base has no Wayland
        // plug-in. No display named: a virtual screen is the way.
        {"a Wayland session, no display named", {wayland, "XDG_SESSION_TYPE=wayland"}, noWaylandPlugin, none,
         std::pair{waylandGone, bothGone}},
        // A Wayland desktop without XWayland.
        {"a Wayland display, no X11 display", {wayland, "WAYLAND_DISPLAY=wayland-0"}, noWaylandPlugin, waylandOnly,
         std::pair{waylandGone, bothGone}},
        {"a Wayland session, an empty X11 display",
         {wayland, "XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-0", "DISPLAY="}, noWaylandPlugin, waylandOnly,
         std::pair{waylandGone, bothGone}},
        // Wayland asked for by name (as some desktop profiles do): Qt's
        // ending says to reinstall the program, so the program says what
        // helps, or that the compositor cannot be reached.
        {"the Wayland platform asked for", {wayland, "WAYLAND_DISPLAY=wayland-0", "QT_QPA_PLATFORM=wayland"},
         noWaylandPlugin, waylandAsked, std::pair{waylandGone, waylandAskedGone}},
        {"a platform Qt has no plug-in for", {wayland, "QT_QPA_PLATFORM=nonsense"},
         "qt.qpa.plugin: Could not find the Qt platform plugin \"nonsense\" in \"\"",
         "QT_QPA_PLATFORM asks for \"nonsense\", for which Qt has no plug-in here; unset it, or name one that Qt "
         "lists above"},
        {"the offscreen platform", {wayland, "QT_QPA_PLATFORM=offscreen"}, "", ""},
        {"the minimal platform", {wayland, "QT_QPA_PLATFORM=minimal"}, "", ""},
        {"the vnc platform", {wayland, "QT_QPA_PLATFORM=vnc:size=800x600:port=" + std::to_string(here.vncPort())}, "",
         ""},
    };
}

TEST(QtStart, WithoutADisplayThatAnswersQtsLinesStayAndTheAdviceFits)
{
    const NoDisplayAnswers here;
    ASSERT_TRUE(here.ready());
    expectEndings(noDisplayCases(here));
}

// The virtual-screen command of the advice that ends `own`, its whole line
// as a person copies it; "" where it gives none.
std::string printedCommand(const std::string& own)
{
    const std::string head = "(Debian packages xvfb and xauth):\n";
    const size_t at = own.rfind(head);
    if (at == std::string::npos || own.empty() || own.back() != '\n')
        return {};
    return own.substr(at + head.size(), own.size() - 1 - at - head.size());
}

// Every virtual-screen command the advice gives starts the program when
// pasted into the shell that printed it, whose environment still holds what
// made Qt fail (QT_QPA_PLATFORM among it). The check names itself here, bare
// and after a setting as run.sh names itself; the program's own advice is the
// check's with the program's name (above).
TEST(QtStart, EveryPrintedCommandStartsWhereItWasPrinted)
{
    if (!TestSupport::OnPath("xvfb-run") || !TestSupport::OnPath("xauth"))
        GTEST_SKIP() << "xvfb-run or xauth is not installed (the Debian packages xvfb and xauth, scripts/deps.sh)";
    const NoDisplayAnswers here;
    ASSERT_TRUE(here.ready());
    // What a person's shell has besides, and the tests' own temporary folder
    // for xvfb-run's.
    std::vector<std::string> shell;
    for (const char* name : {"PATH", "TMPDIR"})
        if (const char* value = std::getenv(name))
            shell.push_back(std::string(name) + "=" + value);
    const std::string check = std::filesystem::canonical(KAVORA_DISPLAYCHECK).string();
    int ran = 0;
    // Each case's command, and where it unsets a platform, the same after a
    // setting, as run.sh's check prints it.
    const auto runPrinted = [&](const Case& c, const std::vector<std::string>& naming) {
        std::vector<std::string> env = c.env;
        env.insert(env.end(), shell.begin(), shell.end());
        const Ending printed = runProgram(KAVORA_DISPLAYCHECK, naming, env);
        const std::string command = printedCommand(printed.own);
        if (command.empty())
            return command;
        ++ran;
        const Ending pasted = runProgram("/bin/sh", {"-c", command}, env);
        EXPECT_EQ(pasted.status, 0) << command << "\n" << pasted.errors;
        EXPECT_EQ(pasted.own, "") << command << "\n" << pasted.errors;
        return command;
    };
    for (const Case& c : noDisplayCases(here)) {
        SCOPED_TRACE(c.what);
        if (runPrinted(c, {check}).rfind("    env -u ", 0) == 0) {
            SCOPED_TRACE("after a setting");
            runPrinted(c, {"KAVORA_HOME=/srv/my kavora", check});
        }
    }
    // Seven of the cases give a command, one of them unsets a platform.
    EXPECT_EQ(ran, 8);
}

TEST(QtStart, OnADisplayThatAnswersOnlyQtSaysWhatFailed)
{
    std::string socketPath;
    ino_t socketNumber = 0;
    {
        const VirtualScreen screen;
        if (screen.display().empty())
            GTEST_SKIP() << screen.whyNot();
        socketPath = "/tmp/.X11-unix/X" + screen.display().substr(1);
        socketNumber = fileNumber(socketPath);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string runtime = "XDG_RUNTIME_DIR=" + dir.path().toStdString();
        // The X11 plug-in's own Qt library, broken: the plug-in cannot load.
        std::ofstream(dir.path().toStdString() + "/libQt6XcbQpa.so.6") << "not a library";
        const std::string display = "DISPLAY=" + screen.display();
        expectEndings({
            {"a broken plug-in", {runtime, display, "LD_LIBRARY_PATH=" + dir.path().toStdString()},
             "qt.qpa.plugin: Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.", ""},
            {"an X display", {runtime, display}, "", ""},
            // X11 through XWayland, not Qt's warning for its missing Wayland plug-in.
            {"a Wayland desktop with an X display",
             {runtime, display, "XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-0"}, "", ""},
        });
    }
    // The screen, ended, left no socket in the system's temporary folder
    // (Xvfb given -displayfd makes no lock file); another X server may have
    // taken its number since.
    EXPECT_NE(socketNumber, 0u) << socketPath;
    EXPECT_NE(fileNumber(socketPath), socketNumber) << socketPath << " was left behind";
}

// The advice names the command given to run.sh's check as a shell takes it
// back, settings before xvfb-run, each word in single quotes.
TEST(QtStart, TheAdviceNamesTheCommandAsAShellTakesItBack)
{
    const struct {
        std::vector<std::string> command;
        std::string named;
    } cases[] = {
        {{"./scripts/run.sh"}, "xvfb-run -a -s '-screen 0 1280x1024x24' './scripts/run.sh'"},
        {{"/opt/my Kavora/kavora"}, "xvfb-run -a -s '-screen 0 1280x1024x24' '/opt/my Kavora/kavora'"},
        {{"KAVORA_HOME=/home/a b/Kavora's", "scripts/run.sh"},
         "KAVORA_HOME='/home/a b/Kavora'\\''s' xvfb-run -a -s '-screen 0 1280x1024x24' 'scripts/run.sh'"},
        {{"KAVORA_HOME=/srv/k", "A=1", "./run", "B=2"},
         "KAVORA_HOME='/srv/k' A='1' xvfb-run -a -s '-screen 0 1280x1024x24' './run' 'B=2'"},
    };
    const std::string unused = unusedDisplay();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const Ending check = runProgram(KAVORA_DISPLAYCHECK, c.command, {"DISPLAY=" + unused});
        EXPECT_EQ(check.status, 1) << check.errors;
        const std::string tail = "start it on a virtual screen (Debian packages xvfb and xauth):\n    " + c.named + "\n";
        ASSERT_GE(check.own.size(), tail.size()) << check.errors;
        EXPECT_EQ(check.own.substr(check.own.size() - tail.size()), tail) << check.errors;
    }
}

// The advice for an application folder whose name would run something in a
// shell, pasted into /bin/sh as the terminal showed it: xvfb-run gets the
// setting and every word whole, and nothing else runs. A name that holds a
// line break gets no command, as no copied line can hold it: the advice says
// why, the name shown escaped, and no line of it runs anything.
TEST(QtStart, TheAdvicePastedIntoAShellGivesEachWordWholeAndRunsNothingElse)
{
    const std::string unused = unusedDisplay();
    for (const std::string& name : TestSupport::HostileNames()) {
        SCOPED_TRACE(name);
        QTemporaryDir top;
        ASSERT_TRUE(top.isValid());
        const QString record = top.filePath("xvfb-run.words");
        TestSupport::WriteRecordingProgram(top.filePath("bin"), "xvfb-run", record, "KAVORA_HOME");
        const std::string home = top.path().toStdString() + "/" + name;
        const std::string runScript = home + "/scripts/run.sh";
        const Ending check = runProgram(KAVORA_DISPLAYCHECK, {"KAVORA_HOME=" + home, runScript}, {"DISPLAY=" + unused});
        EXPECT_EQ(check.status, 1) << check.errors;
        const std::string command = printedCommand(check.own);
        if (ShellCommand().name(home).unfit()) {
            EXPECT_TRUE(command.empty()) << check.own;
            TestSupport::ExpectNoLineRunsAName(check.own, top.path());
            EXPECT_NE(check.own.find("on a virtual screen with xvfb-run (Debian packages xvfb and xauth). " +
                                     WhyNoCommand(home)),
                      std::string::npos)
                << check.own;
            EXPECT_TRUE(TestSupport::RecordedWords(record).empty());
            continue;
        }
        ASSERT_FALSE(command.empty()) << check.errors;
        const TestSupport::Pasted run = TestSupport::PasteIntoShell(command, top.path(), top.filePath("bin"));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(TestSupport::RecordedWords(record),
                  (std::vector<std::string>{home, "-a", "-s", "-screen 0 1280x1024x24", runScript}));
        EXPECT_FALSE(QFileInfo::exists(top.filePath("pwned")));
    }
}
