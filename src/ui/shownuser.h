#pragma once
// A window acts only for the user it shows. Another window may make someone
// else current while it is open (the preferences window does); the window's
// next operation that would switch users or write must then do neither.
#include <functional>
#include <string>

// True when `shown` is still the current user. Otherwise `refill` makes the
// window show the current user, a message says who that is and that nothing was
// changed, and the result is false: the caller stops with nothing written.
bool ShowsCurrentUser(const std::string& shown, const std::function<void()>& refill);
