#pragma once
// Qt's start, watched. Qt finds the window system itself (what it reads to
// find the display is its own). When it cannot start, it aborts with advice to
// reinstall the program, which is seldom the fault. While a QtStartWatch
// lives, that abort keeps every line Qt printed, adds at most one line of its
// own (and the command it gives on the next) and ends the program with
// status 1:
// - X11 was given no display: how to start the program on a virtual screen;
// - X11 could not reach the display named: its name and the same advice;
// - a Wayland display is named (WAYLAND_DISPLAY), Qt has no Wayland plug-in
//   and X11 failed for its display: what works instead (XWayland, the
//   plug-in's package, a virtual screen);
// - Qt's Wayland plug-in could not reach its compositor ("Failed to create
//   wl_display", a Wayland display named that is gone): that display, X11's
//   failure when it failed too, and the virtual screen;
// - the person's QT_QPA_PLATFORM asks for Wayland and Qt has no Wayland
//   plug-in: its package, or to unset QT_QPA_PLATFORM for X11 (XWayland) or
//   the virtual screen;
// - it asks for a platform Qt has no plug-in for at all: to unset it or name
//   one Qt lists (Qt's own ending says to reinstall the program);
// - anything else (a plug-in failing, also on a display that answers):
//   nothing more, Qt's own lines say what failed.
// The virtual screen's command stands on a line of its own (CommandLine),
// and is one that runs where it was printed: where
// QT_QPA_PLATFORM asks for more than X11, the shell it is pasted into still
// exports it, so the command unsets it (env -u).
// What happened is read from Qt's own lines: each platform Qt tries that
// fails gets one "qt.qpa.plugin" line, after X11's "qt.qpa.xcb: could not
// connect to display ..." when the display was the reason. Where a Wayland
// display is named or the session is Wayland, Qt tries Wayland before X11.
//
// Made just before the Qt application, ended once it is made. Where a display
// is named (DISPLAY) and no platform was asked for (QT_QPA_PLATFORM), it
// asks Qt for X11: the windows are placed where they were designed, which
// Wayland does not let a program do (on a Wayland desktop X11 is XWayland).
// So the program needs no Wayland plug-in: Debian ships it apart, in
// qt6-wayland, which qt6-base-dev does not bring.
#include <string>
#include <vector>

class QtStartWatch {
public:
    // The advice names the running program.
    QtStartWatch();
    // The advice names this command instead: its words, leading NAME=value
    // words set for it (they go before xvfb-run).
    explicit QtStartWatch(std::vector<std::string> command);
    ~QtStartWatch();
    QtStartWatch(const QtStartWatch&) = delete;
    QtStartWatch& operator=(const QtStartWatch&) = delete;
};
