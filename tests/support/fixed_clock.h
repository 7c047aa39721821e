#pragma once
// The day most window tests run on.
#include "common/globals.h"
#include "platform/core/date.h"

namespace TestSupport {

// The clock, and the current date with it, on Monday 15 March 2010, 9:30.
inline void setClockToMarch15()
{
    Date::SetClock([] { return Date::Fields{2010, 3, 15, 9, 30, 0}; });
    Globals::gCurrentDate = Date();
}

}
