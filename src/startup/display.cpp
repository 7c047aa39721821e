/*
 * Checks before Qt starts that a display is at hand, and while a PlatformFailureReport lives turns
 * Qt's fatal message into a plain error. Both errors end with a command that reruns the program on
 * a virtual X screen.
 */
#include "startup/display.h"

#include <cstdlib>
#include <filesystem>
#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include "platform/core/standarderror.h"

namespace {
bool set(const char* value)
{
    return value && *value;
}

// The path as a shell takes it back.
std::string shellQuoted(const std::string& path)
{
    // Paths of only these characters stay bare; others are single-quoted, and each inner quote is
    // closed, escaped and reopened as '\''.
    if (path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._+-") ==
        std::string::npos)
        return path;
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string virtualScreen(const std::string& program)
{
    return "without a desktop, start it on a virtual screen: xvfb-run -a -s '-screen 0 1280x1024x24' " +
           shellQuoted(program);
}

std::string ownPath()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Where the link cannot be read, the fixed name is used instead.
    return error ? std::string("kavora") : exe.string();
}

QtMessageHandler qtHandler = nullptr;

void reportPlatformFailure(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        // Non-fatal messages go on to the handler replaced at construction.
        qtHandler(type, context, text);
        return;
    }
    // The one abort while the Qt application is made: no window system.
    const char* display = std::getenv("DISPLAY");
    sayOnStandardError("the window system could not be started" +
        (set(display) ? " on the display \"" + std::string(display) + "\"" : std::string()) + "; " +
        virtualScreen(ownPath()));
    // _Exit ends the process before control returns to Qt, running no atexit handlers or static
    // destructors.
    std::_Exit(1);
}
}

std::string NoDisplayMessage(const std::function<const char*(const char*)>& env, const std::string& program)
{
    if (set(env("DISPLAY")) || set(env("WAYLAND_DISPLAY")))
        return {};
    // Qt tries the platforms listed in turn; the X11 and Wayland ones need a display.
    const char* platforms = env("QT_QPA_PLATFORM");
    if (set(platforms)) {
        // Any entry other than xcb or wayland* names a platform that may run without a display, so
        // no message is returned. For "wayland;xcb" the message stands. Options after ':' are
        // ignored.
        for (const QByteArray& entry : QByteArray(platforms).split(';')) {
            const QByteArray name = entry.split(':').first().trimmed();
            if (!name.isEmpty() && name != "xcb" && !name.startsWith("wayland"))
                return {};
        }
    }
    return "there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set); " + virtualScreen(program);
}

void RequireDisplay()
{
    const std::string message = NoDisplayMessage([](const char* name) { return std::getenv(name); }, ownPath());
    if (message.empty())
        return;
    sayOnStandardError(message);
    std::exit(1);
}

PlatformFailureReport::PlatformFailureReport()
{
    // The replaced handler is kept for passing non-fatal messages on and for restoring in the
    // destructor.
    qtHandler = qInstallMessageHandler(reportPlatformFailure);
}

PlatformFailureReport::~PlatformFailureReport()
{
    qInstallMessageHandler(qtHandler);
}
