#pragma once
// A start without a display. Qt, given none, aborts with advice to reinstall
// the program, which is wrong on a server: say instead that there is no
// display and how to start the program on a virtual screen, and end with
// status 1.
#include <functional>
#include <string>

// What to say when the program would start without a display, or "" when it
// has one (DISPLAY or WAYLAND_DISPLAY set) or its Qt platform needs none
// (QT_QPA_PLATFORM offscreen, minimal, vnc ...). `env` gives a variable's
// value, nullptr when it is unset; `program` is the executable's path.
std::string NoDisplayMessage(const std::function<const char*(const char*)>& env, const std::string& program);

// Before the Qt application is made: without a display, says so on standard
// error and ends the program with status 1.
void RequireDisplay();

// While one lives, Qt's abort for a window system it could not start (a
// display that cannot be reached) says so, with the same advice, and ends the
// program with status 1. Made around the making of the Qt application.
class PlatformFailureReport {
public:
    PlatformFailureReport();
    ~PlatformFailureReport();
    PlatformFailureReport(const PlatformFailureReport&) = delete;
    PlatformFailureReport& operator=(const PlatformFailureReport&) = delete;
};
