#pragma once
// Naive wall-clock date and time. TotalSeconds counts seconds from
// 1904-01-01 00:00:00 on the proleptic Gregorian calendar, with no time-zone
// or daylight-saving arithmetic.
#include <cstdint>
#include <functional>
#include <string>

class Date {
public:
    Date();  // now, from the settable clock
    Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    double TotalSeconds() const;
    void SetTotalSeconds(double s);

    int Year() const;
    int Month() const;
    int Day() const;
    void setYMD(int year, int month, int day);  // keeps the time of day; day clamped to the month
    int DayOfWeek() const;   // 1 = Sunday .. 7 = Saturday

    std::string ShortDate() const;        // "3/15/2010"
    std::string AbbreviatedDate() const;  // "Mon, Mar 15, 2010"
    std::string LongDate() const;         // "Monday, March 15, 2010"

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);
    // "January" .. "December"; the empty text outside 1..12.
    static std::string MonthName(int month);

    // The clock behind Date(). Tests set it; nullptr restores the system's local time.
    // The function returns the wall-clock fields of "now".
    struct Fields { int year, month, day, hour, minute, second; };
    static void SetClock(std::function<Fields()> clock);

private:
    int64_t secs_ = 0;
};
