#pragma once
// The time of day a date holds, read from its seconds: the program carries it
// through every change of date but never asks for it.
#include <cstdint>
#include "platform/core/date.h"

struct TimeOfDay {
    int hour, minute, second;
};

inline TimeOfDay timeOfDay(const Date& d)
{
    constexpr int64_t kDay = 86400;
    const auto secs = static_cast<int64_t>(d.TotalSeconds());
    const int64_t tod = (secs % kDay + kDay) % kDay;   // dates before 1904 count below zero
    return {static_cast<int>(tod / 3600), static_cast<int>(tod / 60 % 60), static_cast<int>(tod % 60)};
}
