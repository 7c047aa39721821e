#pragma once
// The state behind the calendar window, free of widgets so it can be tested alone:
// the month grid, the chosen day, the year steps and the date handed back.
#include <array>
#include <memory>
#include "platform/core/date.h"

class CalendarModel {
public:
    static constexpr int kFirstYear = 1582;
    static constexpr int kLastYear = 2399;
    static constexpr int kDayCells = 42;   // six rows of seven, Sunday first

    // How the window was left; the close box keeps the choice, as OK does.
    enum class Leave { OK, Cancel, CloseBox };

    // Starts on `current`, time of day included. The start year is not held to the limits.
    void open(const Date& current);

    // Fits the day to the month shown and lays out the grid for month and year.
    void SetUpCalendar();
    // Writes day, month and year into the returned date at once; its time of day stays.
    void saveDate();

    // Each returns whether the chosen date or the grid changed.
    bool pressMonth(int index);     // 0 = January .. 11 = December
    bool pressDay(int index);       // 0 .. 41; a hidden cell is ignored
    void yearRight();               // +1, or +10 with Option/Alt; beeps at 2399
    void yearLeft();                // -1, or -10 with Option/Alt; beeps at 1582
    void today();                   // today's day, month and year; keeps the time of day
    void leave(Leave how, const Date& current);

    int month() const { return month_; }
    int day() const { return day_; }
    int year() const { return year_; }
    int offset() const { return offset_; }          // weekday of the 1st, 1 = Sunday
    int monthLength(int m) const { return monthLength_.at(m); }
    // The day shown on cell `index`, 0 when the cell is hidden.
    int dayAt(int index) const;
    int cellOf(int dayOfMonth) const { return offset_ + dayOfMonth - 2; }
    int pressedDayCell() const { return cellOf(day_); }
    int pressedMonthButton() const { return month_ - 1; }

    // The date handed back: the same object for the whole life of the calendar,
    // shared so that it outlives the window.
    const std::shared_ptr<Date>& returnDate() const { return returnDate_; }

    static bool isLeapYear(int y) { return y % 4 == 0 && !(y % 100 == 0 && y % 400 != 0); }

private:
    int month_ = 1;
    int day_ = 1;
    int year_ = kFirstYear;
    int offset_ = 1;
    std::array<int, 13> monthLength_{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::shared_ptr<Date> returnDate_ = std::make_shared<Date>();
};
