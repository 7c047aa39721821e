// The calendar's state without a window: grids, clamps, year limits, Today, leaving.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "platform/core/date.h"
#include "seam_recorder.h"
#include "time_of_day.h"
#include "windows/calendar/calendarmodel.h"

namespace {

// Each case starts with a fresh recorder from Seam::Record(), and TearDown resets the seams and
// puts back the real clock, so a beep count, an option flag or a fixed today never carries into
// the next test.
struct CalendarModelTest : ::testing::Test {
    // The year tests set its option flag before a step and read its beep count after; the cases
    // show that with option set a step moves ten years instead of one.
    Seam::Recorder* rec = nullptr;
    void SetUp() override { rec = &Seam::Record(); }
    void TearDown() override
    {
        Seam::Reset();
        Date::SetClock(nullptr);
    }
    // Fixes "now" at 9:00:00 on the given day; TearDown's SetClock(nullptr) undoes it.
    static void setToday(int y, int m, int d)
    {
        Date::SetClock([=] { return Date::Fields{y, m, d, 9, 0, 0}; });
    }
};

// No zero padding, so a date reads "2009-2-28", the form the expected strings use.
std::string ymd(const Date& d)
{
    return std::to_string(d.Year()) + "-" + std::to_string(d.Month()) + "-" + std::to_string(d.Day());
}

struct GridCase {
    int year, month;
    int offset;     // weekday of the 1st, 1 = Sunday
    int length;
};

// With day 1 under weekday `offset` (1 = Sunday), day d sits at cell offset + d - 2. For May 2010
// (offset 7), day 1 is at cell 6 and day 31 at cell 36; every other cell must report 0.
TEST_F(CalendarModelTest, GridPlacesEachDayUnderItsWeekday)
{
    const GridCase cases[] = {
        {2010, 5, 7, 31},   // starts on Saturday: day 31 on the last used cell, 36
        {2009, 2, 1, 28},   // starts on Sunday: exactly four rows
        {2000, 2, 3, 29},   // divisible by 400: leap
        {1600, 2, 3, 29},
        {1900, 2, 5, 28},   // divisible by 100 only: common
        {1700, 2, 2, 28},
        {2100, 2, 2, 28},
        {1582, 10, 6, 31},  // the first year shown, proleptic Gregorian
        {2399, 12, 4, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
        CalendarModel m;
        m.open(Date(c.year, c.month, 1, 12, 0, 0));
        EXPECT_EQ(m.offset(), c.offset);
        EXPECT_EQ(m.monthLength(c.month), c.length);
        int shown = 0;
        for (int i = 0; i < CalendarModel::kDayCells; ++i) {
            const int d = m.dayAt(i);
            if (d == 0) continue;
            ++shown;
            EXPECT_EQ(i, c.offset + d - 2);
        }
        EXPECT_EQ(shown, c.length);
        // Each date opened is the 1st, so the pressed cell is day 1's cell, offset - 1, and the
        // pressed month button is the month's 0-based index.
        EXPECT_EQ(m.pressedDayCell(), c.offset - 1);
        EXPECT_EQ(m.pressedMonthButton(), c.month - 1);
    }
}

// Walks every month of every year the calendar allows, switching months with pressMonth, so month
// lengths and grid placement are checked against Date itself, leap rules included.
TEST_F(CalendarModelTest, EveryMonthOfTheRangeFitsTheGridAndMatchesDayOfWeek)
{
    for (int y = CalendarModel::kFirstYear; y <= CalendarModel::kLastYear; ++y) {
        CalendarModel m;
        m.open(Date(y, 1, 1));
        for (int mo = 1; mo <= 12; ++mo) {
            m.pressMonth(mo - 1);
            const int len = m.monthLength(mo);
            ASSERT_EQ(len, Date::DaysInMonth(y, mo)) << y << "-" << mo;
            // The latest a month can end is offset 7 with 31 days: 7 + 31 - 2 = 36, so no month
            // needs more than six rows.
            ASSERT_LE(m.cellOf(len), 36) << y << "-" << mo;
            // Column 0 is Sunday: the cell of the 1st, taken mod 7, equals DayOfWeek() - 1.
            ASSERT_EQ(m.cellOf(1) % 7, Date(y, mo, 1).DayOfWeek() - 1) << y << "-" << mo;
        }
    }
}

enum class Op { Month, Day, Right, Left, Today };
struct Step {
    Op op;
    int arg = 0;   // month 1..12 for Month, day of month for Day
};
struct ClampCase {
    const char* name;
    Date start;
    std::vector<Step> steps;
    const char* expected;   // the returned date, year-month-day
    Date::Fields today{2010, 4, 30, 9, 0, 0};
};

// Every start is at 13:45:10, and each step may only move the date, never the time; a day too
// large for the new month drops to that month's last day, and Today takes the fixed clock's date.
TEST_F(CalendarModelTest, ChoicesNeverLandOnAWrongDayAndKeepTheTimeOfDay)
{
    const ClampCase cases[] = {
        {"31 Jan to Feb", Date(2009, 1, 31, 13, 45, 10), {{Op::Month, 2}}, "2009-2-28"},
        {"then Mar keeps the lowered day", Date(2009, 1, 31, 13, 45, 10), {{Op::Month, 2}, {Op::Month, 3}}, "2009-3-28"},
        {"31 Jan to Feb, leap year", Date(2008, 1, 31, 13, 45, 10), {{Op::Month, 2}}, "2008-2-29"},
        {"31 Mar to Apr", Date(2010, 3, 31, 13, 45, 10), {{Op::Month, 4}}, "2010-4-30"},
        {"29 Feb to next year", Date(2008, 2, 29, 13, 45, 10), {{Op::Right}}, "2009-2-28"},
        {"and back stays 28", Date(2008, 2, 29, 13, 45, 10), {{Op::Right}, {Op::Left}}, "2008-2-28"},
        {"Today from 28 Feb", Date(2009, 2, 28, 13, 45, 10), {{Op::Today}}, "2010-4-30"},
        {"Today 31 Mar from Feb", Date(2009, 2, 28, 13, 45, 10), {{Op::Today}}, "2010-3-31", {2010, 3, 31, 9, 0, 0}},
        {"Today from another month and year", Date(1999, 11, 5, 13, 45, 10), {{Op::Month, 7}, {Op::Today}}, "2010-4-30"},
        {"day then month", Date(2010, 5, 1, 13, 45, 10), {{Op::Day, 31}, {Op::Month, 6}}, "2010-6-30"},
        {"same day again", Date(2010, 5, 17, 13, 45, 10), {{Op::Day, 17}}, "2010-5-17"},
    };
    // A lambda per case, so that a failed ASSERT ends only that case.
    auto run = [](const ClampCase& c) {
        SCOPED_TRACE(c.name);
        const auto t = c.today;
        Date::SetClock([t] { return t; });
        CalendarModel m;
        m.open(c.start);
        for (const auto& s : c.steps) {
            switch (s.op) {
            case Op::Month: m.pressMonth(s.arg - 1); break;
            // pressDay takes a cell index, not a day, so the day is turned into its cell first.
            case Op::Day: m.pressDay(m.cellOf(s.arg)); break;
            case Op::Right: m.yearRight(); break;
            case Op::Left: m.yearLeft(); break;
            case Op::Today: m.today(); break;
            }
            // Between events the fields, the returned date and the grid agree.
            const Date& r = *m.returnDate();
            ASSERT_EQ(r.Day(), m.day());
            ASSERT_EQ(r.Month(), m.month());
            ASSERT_EQ(r.Year(), m.year());
            ASSERT_EQ(m.dayAt(m.pressedDayCell()), m.day());
        }
        const Date& r = *m.returnDate();
        EXPECT_EQ(ymd(r), c.expected);
        EXPECT_EQ(timeOfDay(r).hour, 13);
        EXPECT_EQ(timeOfDay(r).minute, 45);
        EXPECT_EQ(timeOfDay(r).second, 10);
    };
    for (const auto& c : cases)
        run(c);
}

struct YearCase {
    int start;
    bool option;
    bool right;
    int expected;
    int beeps;
};

TEST_F(CalendarModelTest, YearStepsStopAtTheLimitsWithABeep)
{
    // Years stop at 1582 and 2399; a step that would pass a limit lands on it and beeps once, so
    // 2395 with option to the right ends at 2399 with one beep, while 2389 reaches 2399 exactly
    // and stays silent.
    const YearCase cases[] = {
        {2000, false, true, 2001, 0},
        {2000, true, true, 2010, 0},
        {2000, true, false, 1990, 0},
        {2389, true, true, 2399, 0},
        {2395, true, true, 2399, 1},
        {2399, false, true, 2399, 1},
        {1592, true, false, 1582, 0},
        {1590, true, false, 1582, 1},
        {1582, false, false, 1582, 1},
        {2399, true, false, 2389, 0},   // each button tests only its own limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.option ? " option" : "") + (c.right ? " right" : " left"));
        CalendarModel m;
        m.open(Date(c.start, 6, 15, 8, 0, 0));
        rec->beeps = 0;
        rec->option = c.option;
        if (c.right) m.yearRight(); else m.yearLeft();
        EXPECT_EQ(m.year(), c.expected);
        EXPECT_EQ(rec->beeps, c.beeps);
        EXPECT_EQ(m.returnDate()->Year(), c.expected);
        // After the step the grid is rebuilt for the new year: the offset is June 1's weekday in
        // that year.
        EXPECT_EQ(m.offset(), Date(c.expected, 6, 1).DayOfWeek());
    }
}

TEST_F(CalendarModelTest, PressingTheMonthShownOrAHiddenCellChangesNothing)
{
    CalendarModel m;
    m.open(Date(2009, 2, 14, 7, 0, 0));   // 28 days from Sunday: cells 28..41 hidden
    const double before = m.returnDate()->TotalSeconds();
    // Index 1 is February, the month already shown, and cells 28 and 41 hold no day; each press
    // returns false and the date stays as it was.
    EXPECT_FALSE(m.pressMonth(1));
    EXPECT_FALSE(m.pressDay(28));
    EXPECT_FALSE(m.pressDay(41));
    EXPECT_EQ(m.returnDate()->TotalSeconds(), before);
    EXPECT_EQ(m.day(), 14);
    EXPECT_EQ(m.month(), 2);
}

// OK and the close box keep the day chosen, and Cancel brings back the date the calendar was
// opened with even after a move; moving away and then back to the 31st also counts as unchanged.
TEST_F(CalendarModelTest, ThreeWaysOfLeaving)
{
    const Date current(2009, 1, 31, 22, 15, 30);
    struct Case {
        CalendarModel::Leave how;
        bool moveAway, comeBack;
        bool unchanged;
    };
    const Case cases[] = {
        {CalendarModel::Leave::OK, false, false, true},
        {CalendarModel::Leave::OK, true, true, true},
        {CalendarModel::Leave::OK, true, false, false},
        {CalendarModel::Leave::CloseBox, true, false, false},
        {CalendarModel::Leave::CloseBox, false, false, true},
        {CalendarModel::Leave::Cancel, true, false, true},
    };
    for (const auto& c : cases) {
        // The trace is how * 10 plus the two flags, which is enough to tell the cases apart in a
        // failure.
        SCOPED_TRACE(int(c.how) * 10 + c.moveAway + c.comeBack);
        CalendarModel m;
        m.open(current);
        const auto handedOut = m.returnDate();
        if (c.moveAway) m.pressDay(m.cellOf(3));
        if (c.comeBack) m.pressDay(m.cellOf(31));
        m.leave(c.how, current);
        // leave() changes the handed-out date in place rather than replacing it, so a caller
        // holding the pointer from open sees the outcome.
        EXPECT_EQ(handedOut.get(), m.returnDate().get());   // the same object all along
        EXPECT_EQ(handedOut->TotalSeconds() == current.TotalSeconds(), c.unchanged);
        if (!c.unchanged) {
            // The one move in these cases is to the 3rd, so a changed date must read 2009-1-3, and
            // its hour is still 22.
            EXPECT_EQ(ymd(*handedOut), "2009-1-3");
        }
        EXPECT_EQ(timeOfDay(*handedOut).hour, 22);
    }
}

// open() accepts a year outside the limits the year buttons stop at; it is shown and returned as
// it stands, without being moved to the nearest limit.
TEST_F(CalendarModelTest, StartYearOutsideTheLimitsIsShownAsIs)
{
    CalendarModel m;
    m.open(Date(1500, 3, 10));
    EXPECT_EQ(m.year(), 1500);
    EXPECT_EQ(m.returnDate()->Year(), 1500);
}

}  // namespace
