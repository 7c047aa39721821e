/*
 * Holds the calendar's chosen day, month and year and the weekday of the month's 1st. Every change
 * to them goes through SetUpCalendar, which fits February to the year, clamps the day to the
 * month, writes the date into the shared returnDate_ and works out the grid offset.
 */
#include "windows/calendar/calendarmodel.h"
#include "platform/core/dialogs.h"

void CalendarModel::open(const Date& current)
{
    // The whole instant is copied, so the time of day survives every later saveDate.
    returnDate_->SetTotalSeconds(current.TotalSeconds());
    day_ = returnDate_->Day();
    month_ = returnDate_->Month();
    year_ = returnDate_->Year();
    SetUpCalendar();
}

void CalendarModel::SetUpCalendar()
{
    // This comes before the clamp: leaving 29 February 2024 for 2023 gives February 28 days, so
    // day_ becomes 28.
    monthLength_[2] = isLeapYear(year_) ? 29 : 28;
    if (day_ > monthLength_[month_])
        day_ = monthLength_[month_];
    saveDate();
    offset_ = Date(year_, month_, 1).DayOfWeek();
}

void CalendarModel::saveDate()
{
    // All three at once: one at a time would let a day 31 roll over into the next month.
    returnDate_->setYMD(year_, month_, day_);
}

int CalendarModel::dayAt(int index) const
{
    // Cell 0 is the first Sunday slot: with offset_ 4 (the 1st on a Wednesday), index 3 gives
    // 3-4+2 = 1.
    const int d = index - offset_ + 2;
    return d >= 1 && d <= monthLength_[month_] ? d : 0;
}

bool CalendarModel::pressMonth(int index)
{
    if (index < 0 || index > 11 || index == month_ - 1)
        return false;
    month_ = index + 1;
    SetUpCalendar();
    return true;
}

bool CalendarModel::pressDay(int index)
{
    const int d = dayAt(index);
    if (d == 0)
        return false;
    day_ = d;
    SetUpCalendar();
    return true;
}

void CalendarModel::yearRight()
{
    year_ += Keyboard::OptionKey() ? 10 : 1;
    if (year_ > kLastYear) {
        Beep();
        year_ = kLastYear;
    }
    SetUpCalendar();
}

void CalendarModel::yearLeft()
{
    year_ -= Keyboard::OptionKey() ? 10 : 1;
    if (year_ < kFirstYear) {
        Beep();
        year_ = kFirstYear;
    }
    SetUpCalendar();
}

void CalendarModel::today()
{
    const Date now;
    day_ = now.Day();
    month_ = now.Month();
    year_ = now.Year();
    SetUpCalendar();
}

void CalendarModel::leave(Leave how, const Date& current)
{
    // OK and CloseBox leave returnDate_ as the last saveDate wrote it.
    if (how == Leave::Cancel)
        returnDate_->SetTotalSeconds(current.TotalSeconds());
}
