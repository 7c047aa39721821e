/*
 * Keeps a date and time as one signed count of whole seconds from 1904-01-01 and derives every
 * field from that count. The constructors and setYMD turn fields into the count through
 * secsFromFields, which rolls any field that runs over into the next larger one. The getters and
 * formatters split the count back through split, which works in whole days so that a negative
 * count still falls on the right day. Date() takes its fields from a clock set by SetClock, or
 * from the system's local time when none is set.
 */
#include "date.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {
constexpr int64_t kSecsPerDay = 86400;
// Keeps arithmetic far from overflow (about +-3 million years).
constexpr double kMaxSecs = 1e14;

// Days from 1970-01-01 on the proleptic Gregorian calendar (any year).
constexpr int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years are counted from March, so a leap day falls at the end of a year. An era is 400 years
    // of 146097 days, and the final offset makes 1970-01-01 day 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int* y, int* m, int* d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t dd = doy - (153 * mp + 2) / 5 + 1;
    const int64_t mm = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<int>(yoe + era * 400 + (mm <= 2));
    *m = static_cast<int>(mm);
    *d = static_cast<int>(dd);
}

constexpr int64_t kEpochDays = daysFromCivil(1904, 1, 1);

// Rounds toward negative infinity: floorDiv(-1, 12) is -1, where -1 / 12 is 0.
constexpr int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Seconds for the given fields, rolling any field over into the next larger one.
int64_t secsFromFields(int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi, int64_t s)
{
    // Months roll into years first, so month 14 of 2009 is February 2010. The other fields are
    // then added as they are, so day 32 of January is February 1.
    y += floorDiv(mo - 1, 12);
    mo = mo - 1 - floorDiv(mo - 1, 12) * 12 + 1;
    const int64_t days = daysFromCivil(y, mo, 1) - kEpochDays + (d - 1);
    return days * kSecsPerDay + h * 3600 + mi * 60 + s;
}

Date::Fields systemNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

std::function<Date::Fields()>& nowClock()
{
    static std::function<Date::Fields()> c;   // function-local: safe during static set-up
    return c;
}

const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January", "February", "March", "April", "May", "June", "July",
                                   "August", "September", "October", "November", "December"};
}

Date::Date()
{
    const Fields f = nowClock() ? nowClock()() : systemNow();
    secs_ = secsFromFields(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

// The fields are not checked: Date(2010, 2, 30) is March 2, 2010.
Date::Date(int year, int month, int day, int hour, int minute, int second)
    : secs_(secsFromFields(year, month, day, hour, minute, second))
{
}

void Date::SetClock(std::function<Fields()> c) { nowClock() = std::move(c); }

// The double is exact for any count within the ±1e14 that SetTotalSeconds allows.
double Date::TotalSeconds() const { return static_cast<double>(secs_); }

void Date::SetTotalSeconds(double s)
{
    if (std::isnan(s))
        s = 0;
    // The value is clamped, then rounded down: -0.5 becomes -1.
    secs_ = static_cast<int64_t>(std::floor(std::clamp(s, -kMaxSecs, kMaxSecs)));
}

namespace {
struct Split { int y, mo, d, h, mi, s; int64_t days; };
Split split(int64_t secs)
{
    Split r{};
    // Keeps the time of day in 0..86399 for negative counts: a count of -1 is day -1 at 86399,
    // which is 1903-12-31 23:59:59.
    r.days = floorDiv(secs, kSecsPerDay);
    const int64_t tod = secs - r.days * kSecsPerDay;
    civilFromDays(r.days + kEpochDays, &r.y, &r.mo, &r.d);
    r.h = static_cast<int>(tod / 3600);
    r.mi = static_cast<int>(tod / 60 % 60);
    r.s = static_cast<int>(tod % 60);
    return r;
}
}

int Date::Year() const { return split(secs_).y; }
int Date::Month() const { return split(secs_).mo; }
int Date::Day() const { return split(secs_).d; }

void Date::setYMD(int year, int month, int day)
{
    const Split p = split(secs_);
    // The month rolls into the year (month 13 is January of the next year);
    // the day is then held inside that month.
    int64_t y = year + floorDiv(static_cast<int64_t>(month) - 1, 12);
    const int mo = static_cast<int>(month - 1 - floorDiv(static_cast<int64_t>(month) - 1, 12) * 12 + 1);
    // The day is clamped after the month is normalized: (2010, 2, 31) gives February 28, and
    // (2010, 0, 5) gives December 5, 2009.
    const int d = std::clamp(day, 1, DaysInMonth(static_cast<int>(y), mo));
    secs_ = secsFromFields(y, mo, d, p.h, p.mi, p.s);
}

int Date::DayOfWeek() const
{
    // 1904-01-01 was a Friday (6).
    const int64_t w = (split(secs_).days % 7 + 7) % 7;
    // Day -1 gives w = 6 and returns 5, which is Thursday.
    return static_cast<int>((w + 5) % 7) + 1;
}

std::string Date::ShortDate() const
{
    const Split p = split(secs_);
    return std::to_string(p.mo) + "/" + std::to_string(p.d) + "/" + std::to_string(p.y);
}

std::string Date::AbbreviatedDate() const
{
    const Split p = split(secs_);
    return std::string(kDayNames[DayOfWeek() - 1], 3) + ", " + std::string(kMonthNames[p.mo - 1], 3) + " " +
           std::to_string(p.d) + ", " + std::to_string(p.y);
}

std::string Date::LongDate() const
{
    const Split p = split(secs_);
    return std::string(kDayNames[DayOfWeek() - 1]) + ", " + kMonthNames[p.mo - 1] + " " + std::to_string(p.d) +
           ", " + std::to_string(p.y);
}

bool Date::IsLeapYear(int year)
{
    // 1900 is not a leap year; 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::string Date::MonthName(int month)
{
    return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "";
}

int Date::DaysInMonth(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1..12 answers 31.
    if (month < 1 || month > 12)
        return 31;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}
