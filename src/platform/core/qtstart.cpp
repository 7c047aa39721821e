#include "qtstart.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <QByteArray>
#include <QString>
#include "standarderror.h"
#include "text.h"

namespace {
struct Watch {
    QtMessageHandler previous = nullptr;
    std::vector<std::string> command;
    // X11 said it could not connect to `display` ("" when it was given
    // none); Qt's line for that platform has not come yet.
    bool displayPending = false;
    std::string display;
    bool displayFailed = false;   // some platform failed for its display
    bool waylandMissing = false;  // Qt tried Wayland and has no plug-in for it
    bool waylandPending = false;  // its Wayland plug-in could not reach the compositor
    bool waylandUnreachable = false;   // and so that platform failed
    bool pluginFailed = false;    // some platform failed for another reason
    std::string missing;          // the first other platform Qt has no plug-in for
    std::string waylandDisplay;   // WAYLAND_DISPLAY
    bool platformAsked = false;   // the person's QT_QPA_PLATFORM names platforms
    // and not X11 alone, so the shell that printed the advice would ask for
    // them again on the virtual screen
    bool platformUnset = false;
};
Watch* gWatch = nullptr;
const char* const kCouldNotConnect = "could not connect to display";

bool startsWith(const QString& text, const char* head)
{
    return text.startsWith(QLatin1String(head));
}

// Debian's qt6-wayland brings every one of these.
bool isWayland(const std::string& platform)
{
    return platform == "wayland" || platform.rfind("wayland-", 0) == 0;
}

// The platform that Qt's line 'Could not find the Qt platform plugin "NAME" ...' names.
std::string platformNamed(const QString& text)
{
    const qsizetype open = text.indexOf(QLatin1Char('"'));
    const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('"'), open + 1);
    return close < 0 ? std::string() : text.mid(open + 1, close - open - 1).toStdString();
}

void note(Watch& watch, const char* category, const QString& text)
{
    // The Wayland plug-in's own line has no category.
    if (startsWith(text, "Failed to create wl_display")) {
        watch.waylandPending = true;
        return;
    }
    if (!category)
        return;
    if (std::strcmp(category, "qt.qpa.xcb") == 0 && startsWith(text, kCouldNotConnect)) {
        watch.display = text.mid(qsizetype(std::strlen(kCouldNotConnect))).trimmed().toStdString();
        watch.displayPending = true;
        return;
    }
    if (std::strcmp(category, "qt.qpa.plugin") != 0)
        return;
    if (startsWith(text, "Could not find the Qt platform plugin") && !watch.displayPending) {
        const std::string platform = platformNamed(text);
        if (isWayland(platform))
            watch.waylandMissing = true;
        else if (watch.missing.empty())
            watch.missing = platform;
        return;
    }
    if (watch.waylandPending && startsWith(text, "Could not load the Qt platform plugin \"wayland\"")) {
        watch.waylandUnreachable = true;
        watch.waylandPending = false;
        return;
    }
    if (startsWith(text, "Could not load the Qt platform plugin") ||
        startsWith(text, "Could not find the Qt platform plugin")) {
        (watch.displayPending ? watch.displayFailed : watch.pluginFailed) = true;
        watch.displayPending = false;
    }
}

bool isAssignment(const std::string& word)
{
    const size_t equals = word.find('=');
    return equals != std::string::npos && equals > 0 &&
           word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") == equals &&
           !std::isdigit(static_cast<unsigned char>(word[0]));
}

ShellCommand virtualScreenCommand(const Watch& watch)
{
    const std::vector<std::string>& words = watch.command;
    ShellCommand command;
    size_t at = 0;
    for (; at < words.size() && isAssignment(words[at]); ++at) {
        const std::string_view word = words[at];
        const size_t value = word.find('=') + 1;
        command.own(word.substr(0, value)).name(word.substr(value)).own(" ");
    }
    if (watch.platformUnset)
        command.own("env -u QT_QPA_PLATFORM ");
    command.own("xvfb-run -a -s '-screen 0 1280x1024x24'");
    for (; at < words.size(); ++at)
        command.own(" ").name(words[at]);
    return command;
}

// QT_QPA_PLATFORM asked only for platforms Qt has no plug-in for: Qt's
// ending then says to reinstall the program, which is not the fault.
std::string missingPluginAdvice(const Watch& watch)
{
    if (!watch.platformAsked)
        return {};
    if (watch.waylandMissing && watch.missing.empty()) {
        const std::string unset =
            "QT_QPA_PLATFORM asks for Wayland and Qt has no plug-in for it; install the Debian package "
            "qt6-wayland (its windows then open where the desktop puts them, not where they are designed), or "
            "unset QT_QPA_PLATFORM to start it through X11 (XWayland on a Wayland desktop) or, without a "
            "desktop, on a virtual screen";
        return WithCommand(unset + " (Debian packages xvfb and xauth)", virtualScreenCommand(watch),
                           unset + " with xvfb-run (Debian packages xvfb and xauth)");
    }
    if (!watch.missing.empty())
        return "QT_QPA_PLATFORM asks for " + Quoted(watch.missing) +
               ", for which Qt has no plug-in here; unset it, or name one that Qt lists above";
    return {};
}

std::string advice(const Watch& watch)
{
    if (watch.pluginFailed)
        return {};
    if (!watch.displayFailed && !watch.waylandUnreachable)
        return missingPluginAdvice(watch);
    std::string x11;
    if (watch.displayFailed)
        x11 = watch.display.empty() ? std::string("there is no display (DISPLAY is unset or empty)")
                                    : "the display " + Quoted(watch.display) + " cannot be reached";
    const std::string virtualScreen =
        WithCommand("start it on a virtual screen (Debian packages xvfb and xauth)", virtualScreenCommand(watch),
                    "start it on a virtual screen with xvfb-run (Debian packages xvfb and xauth)");
    if (watch.waylandUnreachable) {
        // Wayland's own default when none is named.
        const std::string wayland =
            "the Wayland display " +
            Quoted(watch.waylandDisplay.empty() ? std::string("wayland-0") : watch.waylandDisplay) +
            " cannot be reached";
        return (x11.empty() ? wayland : x11 + " and " + wayland) + "; without a desktop, " + virtualScreen;
    }
    if (!watch.waylandMissing || watch.waylandDisplay.empty())
        return x11 + "; without a desktop, " + virtualScreen;
    // A Wayland desktop without XWayland.
    return x11 + " and Qt has no plug-in for the Wayland display " + Quoted(watch.waylandDisplay) +
           "; start it where XWayland runs (Debian package xwayland; it sets DISPLAY), or install the Debian "
           "package qt6-wayland (its windows then open where the desktop puts them, not where they are designed), "
           "or, unseen, " + virtualScreen;
}

void watchQtStart(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    Watch& watch = *gWatch;
    watch.previous(type, context, text);
    if (type != QtFatalMsg) {
        note(watch, context.category, text);
        return;
    }
    // Qt could not start: a missing window system is no crash.
    const std::string line = advice(watch);
    if (!line.empty())
        sayOnStandardError(line);
    std::fflush(nullptr);
    std::_Exit(1);
}

std::string ownPath()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("kavora") : exe.string();
}
}

QtStartWatch::QtStartWatch() : QtStartWatch(std::vector<std::string>{ownPath()}) {}

QtStartWatch::QtStartWatch(std::vector<std::string> command)
{
    gWatch = new Watch;
    gWatch->platformAsked = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    gWatch->platformUnset = gWatch->platformAsked && qgetenv("QT_QPA_PLATFORM") != "xcb";
    if (!gWatch->platformAsked && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    gWatch->command = std::move(command);
    gWatch->waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY").toStdString();
    gWatch->previous = qInstallMessageHandler(watchQtStart);
}

QtStartWatch::~QtStartWatch()
{
    qInstallMessageHandler(gWatch->previous);
    delete gWatch;
    gWatch = nullptr;
}
