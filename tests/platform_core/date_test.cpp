/*
 * Tests the Date class through its public calls only. These cover the three text forms, the signed
 * second count from 1904-01-01 at midnight, and a day-by-day walk from 1582 through 2400 that
 * keeps fields, weekday and seconds in step. They also cover leap rules, month names, how
 * out-of-range fields clamp in setYMD but roll over in the constructor, and naive times that
 * ignore daylight saving. The last test covers a clock that can be swapped in and restored.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <cstdlib>
#include <ctime>

#include "platform/core/date.h"
#include "time_of_day.h"

TEST(Date, TextForms)
{
    const struct { int y, m, d; const char *shortD, *abbr, *longD; } cases[] = {
        {2010, 3, 15, "3/15/2010", "Mon, Mar 15, 2010", "Monday, March 15, 2010"},
        {2000, 2, 29, "2/29/2000", "Tue, Feb 29, 2000", "Tuesday, February 29, 2000"},
        {1904, 1, 1, "1/1/1904", "Fri, Jan 1, 1904", "Friday, January 1, 1904"},
        {1582, 10, 15, "10/15/1582", "Fri, Oct 15, 1582", "Friday, October 15, 1582"},
        {2399, 12, 31, "12/31/2399", "Fri, Dec 31, 2399", "Friday, December 31, 2399"},
        {2024, 9, 1, "9/1/2024", "Sun, Sep 1, 2024", "Sunday, September 1, 2024"},
    };
    for (const auto& c : cases) {
        const Date d(c.y, c.m, c.d);
        EXPECT_EQ(d.ShortDate(), c.shortD);
        EXPECT_EQ(d.AbbreviatedDate(), c.abbr);
        EXPECT_EQ(d.LongDate(), c.longD);
    }
}

TEST(Date, TotalSecondsFrom1904)
{
    EXPECT_EQ(Date(1904, 1, 1).TotalSeconds(), 0);
    EXPECT_EQ(Date(1904, 1, 2, 0, 0, 1).TotalSeconds(), 86401);
    // There are 66 years from 1904 to 1970, with 17 leap years (1904 through 1968), so
    // (66*365+17)*86400 gives 2082844800.
    EXPECT_EQ(Date(1970, 1, 1).TotalSeconds(), 2082844800.0);
    // One second before the epoch gives -1, so the count is signed and dates before 1904 stay
    // usable.
    EXPECT_EQ(Date(1903, 12, 31, 23, 59, 59).TotalSeconds(), -1);

    Date d(2000, 1, 1);
    d.SetTotalSeconds(Date(2010, 3, 15, 13, 45, 7).TotalSeconds());
    EXPECT_EQ(d.Year(), 2010);
    EXPECT_EQ(d.Month(), 3);
    EXPECT_EQ(d.Day(), 15);
    EXPECT_EQ(timeOfDay(d).hour, 13);
    EXPECT_EQ(timeOfDay(d).minute, 45);
    EXPECT_EQ(timeOfDay(d).second, 7);
}

namespace {
// Counted from the seconds, so it checks the fields against the day count.
int dayOfYear(const Date& d)
{
    const TimeOfDay t = timeOfDay(d);
    // Subtracting January 1 at the same time of day leaves whole days. For example, 2011-03-01
    // lies 31+28=59 days after January 1, which gives 60.
    return static_cast<int>((d.TotalSeconds() - Date(d.Year(), 1, 1, t.hour, t.minute, t.second).TotalSeconds()) / 86400) + 1;
}
}

TEST(Date, EveryDayOfTheCalendarRangeRoundTrips)
{
    // Walk 1582..2400 one day at a time: fields, weekday and seconds stay in step.
    Date d(1582, 1, 1, 12, 0, 0);
    // The weekday is taken from Date itself at the start, so the walk checks only that each day
    // advances it by one.
    int y = 1582, m = 1, day = 1, dow = d.DayOfWeek(), doy = 1;
    while (y <= 2400) {
        ASSERT_EQ(d.Year(), y);
        ASSERT_EQ(d.Month(), m);
        ASSERT_EQ(d.Day(), day);
        ASSERT_EQ(d.DayOfWeek(), dow);
        ASSERT_EQ(dayOfYear(d), doy);
        ASSERT_EQ(Date(y, m, day, 12, 0, 0).TotalSeconds(), d.TotalSeconds());
        d.SetTotalSeconds(d.TotalSeconds() + 86400);
        // dow % 7 + 1 sends 1..6 to 2..7 and 7 back to 1, so weekdays run 1 through 7.
        dow = dow % 7 + 1;
        ++doy;
        // The day-of-year counter resets only when the month wraps past December.
        if (++day > Date::DaysInMonth(y, m)) {
            day = 1;
            if (++m > 12) { m = 1; ++y; doy = 1; }
        }
    }
}

TEST(Date, LeapYearsAndMonthLengths)
{
    EXPECT_FALSE(Date::IsLeapYear(1900));
    EXPECT_TRUE(Date::IsLeapYear(2000));
    EXPECT_TRUE(Date::IsLeapYear(2012));
    EXPECT_FALSE(Date::IsLeapYear(2100));
    EXPECT_FALSE(Date::IsLeapYear(2011));
    EXPECT_EQ(Date::DaysInMonth(2012, 2), 29);
    EXPECT_EQ(Date::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(Date::DaysInMonth(2011, 4), 30);
    EXPECT_EQ(Date::DaysInMonth(2011, 12), 31);
    EXPECT_EQ(dayOfYear(Date(2012, 12, 31)), 366);
    EXPECT_EQ(dayOfYear(Date(2011, 3, 1)), 60);
}

TEST(Date, MonthNames)
{
    EXPECT_EQ(Date::MonthName(1), "January");
    EXPECT_EQ(Date::MonthName(9), "September");
    EXPECT_EQ(Date::MonthName(12), "December");
    for (int outside : {0, 13, -1})
        EXPECT_EQ(Date::MonthName(outside), "") << outside;
}

TEST(Date, SetYMDClampsTheDayAndKeepsTheTime)
{
    // The day is clamped to the month's length: Feb 31 becomes 28, or 29 in leap 2012, and day 0
    // becomes 1. Month 13 becomes January of the next year, and month 0 becomes December of the
    // year before.
    const struct { int y, m, d; int wy, wm, wd; } cases[] = {
        {2010, 2, 31, 2010, 2, 28},
        {2012, 2, 30, 2012, 2, 29},
        {2011, 4, 31, 2011, 4, 30},
        {2010, 4, 0, 2010, 4, 1},
        {2010, 13, 5, 2011, 1, 5},
        {2010, 0, 31, 2009, 12, 31},
    };
    for (const auto& c : cases) {
        // The start carries the time 10:20:30, so each comparison also shows that setYMD leaves
        // the time unchanged.
        Date d(2010, 1, 31, 10, 20, 30);
        d.setYMD(c.y, c.m, c.d);
        EXPECT_EQ(d.TotalSeconds(), Date(c.wy, c.wm, c.wd, 10, 20, 30).TotalSeconds()) << c.y << '-' << c.m << '-' << c.d;
    }
}

TEST(Date, FieldsRollOverInTheConstructor)
{
    // The constructor rolls over instead of clamping: 2010 has a 28-day February, so Feb 30
    // becomes March 2.
    EXPECT_EQ(Date(2010, 2, 30).TotalSeconds(), Date(2010, 3, 2).TotalSeconds());
    EXPECT_EQ(Date(2010, 1, 1, 24, 0, 0).TotalSeconds(), Date(2010, 1, 2).TotalSeconds());
}

TEST(Date, NaiveTimeAcrossDaylightSaving)
{
    // The clocks of New York skip 2:00-3:00 on 2010-03-14 and repeat 1:00-2:00 on
    // 2010-11-07; naive dates ignore both.
    setenv("TZ", "America/New_York", 1);
    tzset();
    const Date skipped(2010, 3, 14, 2, 30, 0);
    EXPECT_EQ(timeOfDay(skipped).hour, 2);
    EXPECT_EQ(timeOfDay(skipped).minute, 30);
    EXPECT_EQ(skipped.Day(), 14);
    // The 2:30 time is 2.5 hours, or 9000 seconds, after midnight, even though that local hour
    // never occurred.
    EXPECT_EQ(skipped.TotalSeconds() - Date(2010, 3, 14).TotalSeconds(), 9000);
    EXPECT_EQ(Date(2010, 3, 15).TotalSeconds() - Date(2010, 3, 14).TotalSeconds(), 86400);
    EXPECT_EQ(Date(2010, 11, 8).TotalSeconds() - Date(2010, 11, 7).TotalSeconds(), 86400);

    Date copy(2000, 1, 1);
    copy.SetTotalSeconds(skipped.TotalSeconds());
    EXPECT_EQ(copy.TotalSeconds(), skipped.TotalSeconds());
    EXPECT_EQ(timeOfDay(copy).hour, 2);
}

TEST(Date, ClockCanBeSet)
{
    Date::SetClock([] { return Date::Fields{2010, 3, 15, 9, 30, 0}; });
    const Date fixed;
    // Passing nullptr returns Date to the system clock, which the last check compares against Qt's
    // current year.
    Date::SetClock(nullptr);
    EXPECT_EQ(fixed.TotalSeconds(), Date(2010, 3, 15, 9, 30, 0).TotalSeconds());
    EXPECT_EQ(Date().Year(), QDate::currentDate().year());
}
