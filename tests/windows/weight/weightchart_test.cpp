// Laying a weight chart out by chart code, collecting its weights from the
// store (years before included) and the texts of its messages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "store/userdata.h"
#include "fresh_store.h"
#include "windows/weight/weightchart.h"

namespace {

// Gives each test or loop pass a chart reset by setDefaults, so no layout or weights carry over
// from an earlier use.
GridChart openedChart()
{
    GridChart chart;
    chart.setDefaults();
    return chart;
}

TEST(WeightChartLayout, OneMonth)
{
    GridChart chart = openedChart();
    chart.minYValue = 140;   // left by an earlier check: kept
    // Lays the chart out as one month for 15 March 2010: a 30-row by 31-column grid, a label on
    // every second column, the month name as the axis title, and the month and year slots left at
    // zero.
    WeightChart::layOut(chart, WeightChart::kOneMonth, Date(2010, 3, 15));
    EXPECT_EQ(chart.RowCount, 30);
    EXPECT_EQ(chart.ColumnCount, 31);
    EXPECT_EQ(chart.chartTitle, "");
    EXPECT_EQ(chart.xAxisTitle, "March");
    EXPECT_EQ(chart.xShowLabelFactor, 2);
    EXPECT_EQ(chart.yDataGridRatio, 2);
    EXPECT_EQ(chart.weightData[0][0], 0);
    EXPECT_EQ(chart.dataMonth, (std::array<int32_t, 4>{}));
    EXPECT_EQ(chart.minYValue, 140);
    EXPECT_EQ(chart.myWeightDate.TotalSeconds(), Date(2010, 3, 15).TotalSeconds());
}

TEST(WeightChartLayout, ThreeMonthsReachIntoTheYearBefore)
{
    // Each case holds a chart month and its expected slots. Index 0 is unused and indexes 1 to 3
    // hold the three months, oldest first, so for January the first two fall in 2009.
    const struct {
        int month;
        std::array<int32_t, 4> months, years;
        const char* names[3];
    } cases[] = {
        {1, {0, 11, 12, 1}, {0, 2009, 2009, 2010}, {"November", "December", "January"}},
        {2, {0, 12, 1, 2}, {0, 2009, 2010, 2010}, {"December", "January", "February"}},
        {3, {0, 1, 2, 3}, {0, 2010, 2010, 2010}, {"January", "February", "March"}},
        {12, {0, 10, 11, 12}, {0, 2010, 2010, 2010}, {"October", "November", "December"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month);
        GridChart chart = openedChart();
        WeightChart::layOut(chart, WeightChart::kThreeMonths, Date(2010, c.month, 10));
        EXPECT_EQ(chart.ColumnCount, 92);
        EXPECT_EQ(chart.xShowLabelFactor, 4);
        // The three-month layout writes 999 into weightData[0][0]. Laying the same chart out again
        // as one month puts 0 back, as checked below.
        EXPECT_EQ(chart.weightData[0][0], 999);
        EXPECT_EQ(chart.dataMonth, c.months);
        EXPECT_EQ(chart.dataYear, c.years);
        // The names are spaced by 26 and then 31 blanks; for January that gives "November", 26
        // spaces, "December", 31 spaces, "January".
        EXPECT_EQ(chart.xAxisTitle, std::string(c.names[0]) + std::string(26, ' ') + c.names[1] +
                                        std::string(31, ' ') + c.names[2]);
        EXPECT_EQ(chart.monthString, c.names[2]);
        // Laid out again as one month, the marker goes.
        WeightChart::layOut(chart, WeightChart::kOneMonth, Date(2010, c.month, 10));
        EXPECT_EQ(chart.weightData[0][0], 0);
    }

    // An unknown code keeps the grid it had.
    GridChart chart = openedChart();
    // Code 2 is neither layout constant, yet the column count is 31 and the axis title is still
    // the month name, "May".
    WeightChart::layOut(chart, 2, Date(2010, 5, 1));
    EXPECT_EQ(chart.ColumnCount, 31);
    EXPECT_EQ(chart.xAxisTitle, "May");
}

TEST(WeightChartTexts, RangeMessageNamesDaysAndMonths)
{
    const std::string cr = "\r";
    GridChart one = openedChart();
    WeightChart::layOut(one, WeightChart::kOneMonth, Date(2010, 3, 15));
    // In a one-month check result {0,6,7,3,3}, elements 1 and 2 are the days of the minimum and
    // maximum, and elements 3 and 4 are month numbers, here both March.
    EXPECT_EQ(WeightChart::rangeMessage(one, {0, 6, 7, 3, 3}),
              "Data Range is Too Large" + cr + "Please Check for Input Errors" + cr + cr +
                  "Min Data Point found on Day: 6" + cr + "  Month:  March" + cr +
                  "Max Data Point found on Day: 7" + cr + "  Month:  March");

    GridChart three = openedChart();
    WeightChart::layOut(three, WeightChart::kThreeMonths, Date(2010, 1, 15));
    // In the three-month layout for January, elements 3 and 4 are slots: slot 1 is November and
    // slot 3 is January, so the message ends on "January" and its last character is 'y'.
    const std::string text = WeightChart::rangeMessage(three, {0, 30, 2, 1, 3});
    EXPECT_NE(text.find("Day: 30" + cr + "  Month:  November" + cr), std::string::npos) << text;
    EXPECT_NE(text.find("Day: 2" + cr + "  Month:  January"), std::string::npos) << text;
    EXPECT_EQ(text.back(), 'y');

    // The year follows the month name after a comma and two spaces.
    EXPECT_EQ(WeightChart::clearQuestion("March", 2010),
              "This action will DELETE all WEIGHT data for " + cr + "the MONTH of March,  2010 from your Data File." +
                  cr + cr + "Do you wish to continue ?" + cr + cr +
                  "NOTE: To delete individual days; change to that data and enter a zero.");
}

// A user folder with the store's weight files on one year.
class WeightChartStore : public TestSupport::FreshStoreTest {
protected:
    // Saves weights of one month of a year into its file; the store ends on `storeYear`.
    void saveMonth(int year, int month, std::vector<std::pair<int, int>> dayWeights, int storeYear)
    {
        // Switches the store to `year` so the month is written to that year's file. Switching back
        // to `storeYear` and reading all twelve months leaves memory holding `storeYear` again,
        // not the values just written.
        store->changeWeightYear(year);
        for (auto [day, weight] : dayWeights)
            store->WtLog[month]->theDay[day] = weight;
        ASSERT_TRUE(store->saveWtLogMonth(month));
        store->changeWeightYear(storeYear);
        for (int m = 1; m <= 12; ++m)
            store->readWtLogMonth(m);
    }
    QString yearFolder(int year) const { return tmp.yearPath(year); }
};

TEST_F(WeightChartStore, OneMonthCopiesAllThirtyOneDaysFromMemory)
{
    store->changeWeightYear(2010);
    // Days 1 to 28 get 151 to 178, and day 0 and days 29 to 31 get zero, since February 2010 has
    // 28 days.
    for (int d = 0; d <= 31; ++d)
        store->WtLog[2]->theDay[d] = d <= 28 ? 150 + d : 0;
    // March's day 1 must not spill into the February chart.
    store->WtLog[3]->theDay[1] = 170;
    GridChart chart = openedChart();
    const Date date(2010, 2, 14);
    WeightChart::layOut(chart, WeightChart::kOneMonth, date);
    WeightChart::collect(chart, *store, date);
    for (size_t d = 1; d <= 31; ++d)
        EXPECT_EQ(chart.weightData[0][d], d <= 28 ? 150 + static_cast<int32_t>(d) : 0) << d;
    EXPECT_EQ(chart.weightData[0][0], 0);
    // A one-month chart fills only row 0 of weightData.
    EXPECT_EQ(chart.weightData[1], (std::array<int32_t, 32>{}));
    EXPECT_EQ(chart.weightData[0][5], 155);   // the sample weight was replaced
}

TEST_F(WeightChartStore, MonthsOfTheSameYearComeFromMemory)
{
    store->changeWeightYear(2012);
    store->WtLog[2]->theDay[29] = 140;
    store->WtLog[2]->theDay[30] = 141;   // no such day: not copied
    store->WtLog[4]->theDay[30] = 150;
    // Raising the dirty flag shows that collecting months of the store's own year neither saves
    // them nor clears the flag.
    store->dataHasChanged = true;
    GridChart chart = openedChart();
    const Date date(2012, 4, 3);
    WeightChart::layOut(chart, WeightChart::kThreeMonths, date);
    WeightChart::collect(chart, *store, date);
    // 2012 is a leap year, so February 29 is copied into slot 1, while the stored 30th is not.
    EXPECT_EQ(chart.weightData[1][29], 140);
    EXPECT_EQ(chart.weightData[1][30], 0);
    EXPECT_EQ(chart.weightData[3][30], 150);
    EXPECT_TRUE(store->dataHasChanged);
    // Nothing is written into the 2012 folder and no 2011 folder is made, because all three months
    // come from memory.
    EXPECT_TRUE(QDir(yearFolder(2012)).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(yearFolder(2011)));
}

TEST_F(WeightChartStore, JanuaryAndFebruaryVisitTheYearBeforeAndComeBack)
{
    // Saves November and December 2011 and January, February and July 2012; memory ends on 2012.
    saveMonth(2011, 11, {{30, 161}}, 2012);
    saveMonth(2011, 12, {{1, 162}, {31, 163}}, 2012);
    saveMonth(2012, 1, {{15, 164}}, 2012);
    saveMonth(2012, 2, {{29, 165}}, 2012);
    saveMonth(2012, 7, {{4, 166}}, 2012);

    // Cells are (slot, day, weight). For January the slots are November 2011, December 2011 and
    // January 2012; for February they are December 2011, January 2012 and February 2012.
    const struct { int month; std::vector<std::tuple<size_t, size_t, int32_t>> cells; } cases[] = {
        {1, {{1, 30, 161}, {2, 1, 162}, {2, 31, 163}, {3, 15, 164}}},
        {2, {{1, 1, 162}, {1, 31, 163}, {2, 15, 164}, {3, 29, 165}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month);
        // Memory holds an unsaved change of the chart's year: it is read again from the files.
        store->WtLog[7]->theDay[4] = 1;
        GridChart chart = openedChart();
        const Date date(2012, c.month, 20);
        WeightChart::layOut(chart, WeightChart::kThreeMonths, date);
        WeightChart::collect(chart, *store, date);
        for (auto [slot, day, weight] : c.cells)
            EXPECT_EQ(chart.weightData[slot][day], weight) << slot << "/" << day;
        // After visiting 2011, the global month file and year folder point into 2012 again.
        EXPECT_EQ(Globals::gUserMonthlyWtLog[1]->NativePath(), yearFolder(2012) + "/wtLog1");
        EXPECT_EQ(Globals::gYearFolder->NativePath(), yearFolder(2012));
        // July's day 4 is back to 166 from the file, so the unsaved 1 was dropped when the store
        // returned to 2012.
        EXPECT_EQ(store->WtLog[7]->theDay[4], 166);
        // November in memory holds 2012's empty month, not the 161 saved for 2011.
        EXPECT_EQ(store->WtLog[11]->theDay[30], 0);
    }
    // Neither pass recorded a dialog message.
    EXPECT_TRUE(rec->messages.empty());

    // A year before without a folder gets an empty one and empty months.
    GridChart chart = openedChart();
    const Date date(2013, 1, 2);
    // The store moves to 2013, whose year before, 2012, has no saved November or December.
    store->changeWeightYear(2013);
    WeightChart::layOut(chart, WeightChart::kThreeMonths, date);
    WeightChart::collect(chart, *store, date);
    // After collecting, the 2012 folder is a directory and slots 1 and 2 hold only zeros.
    EXPECT_TRUE(QFileInfo(yearFolder(2012)).isDir());
    EXPECT_EQ(chart.weightData[1], (std::array<int32_t, 32>{}));
    EXPECT_EQ(chart.weightData[2], (std::array<int32_t, 32>{}));
    EXPECT_EQ(Globals::gYearFolder->NativePath(), yearFolder(2013));
}

TEST_F(WeightChartStore, CheckFollowsTheLayout)
{
    store->changeWeightYear(2010);
    store->WtLog[5]->theDay[3] = 120;
    store->WtLog[5]->theDay[9] = 250;
    GridChart chart = openedChart();
    const Date date(2010, 5, 1);
    WeightChart::layOut(chart, WeightChart::kOneMonth, date);
    WeightChart::collect(chart, *store, date);
    // For May 2010 with 120 on day 3 and 250 on day 9, the check gives {0,3,9,5,5}: minimum on day
    // 3, maximum on day 9, both in month 5, and fits is false.
    auto result = WeightChart::check(chart);
    EXPECT_FALSE(WeightChart::fits(result));
    EXPECT_EQ(result, (GridChart::CheckResult{0, 3, 9, 5, 5}));

    store->WtLog[5]->theDay[9] = 170;
    // With the maximum lowered to 170 and a three-month layout (March to May), the result fits.
    // Element 3 then holds slot 3 rather than month 5, and element 0 equals the chart's minYValue.
    WeightChart::layOut(chart, WeightChart::kThreeMonths, date);
    WeightChart::collect(chart, *store, date);
    result = WeightChart::check(chart);
    EXPECT_TRUE(WeightChart::fits(result));
    EXPECT_EQ(result[3], 3);   // the month slot
    EXPECT_EQ(result[0], chart.minYValue);
}

// A month whose weights could not be read (a FIFO in its file's place) shows
// no weights, and the chart's title names it, in either layout.
TEST_F(WeightChartStore, AMonthNotReadIsNamedInTheTitle)
{
    saveMonth(2010, 4, {{1, 170}}, 2010);
    const QString march = yearFolder(2010) + "/wtLog3";
    // A FIFO takes the place of March's file; mkfifo returns 0 when it is made.
    ASSERT_EQ(::mkfifo(QFile::encodeName(march).constData(), 0600), 0);
    store->changeWeightYear(2010);
    for (int m = 1; m <= 12; ++m)
        store->readWtLogMonth(m);
    rec->messages.clear();
    GridChart chart = openedChart();
    const Date date(2010, 3, 15);
    WeightChart::layOut(chart, WeightChart::kOneMonth, date);
    WeightChart::collect(chart, *store, date);
    EXPECT_EQ(chart.chartTitle, "The weights of March 2010 could not be read");
    EXPECT_EQ(chart.weightData[0], (std::array<int32_t, 32>{}));

    const Date april(2010, 4, 1);
    // April's three-month window runs from February to April, so March is still in it and the
    // title stays, while April's day 1 lands in slot 3.
    WeightChart::layOut(chart, WeightChart::kThreeMonths, april);
    WeightChart::collect(chart, *store, april);
    EXPECT_EQ(chart.chartTitle, "The weights of March 2010 could not be read");
    EXPECT_EQ(chart.weightData[3][1], 170);
    WeightChart::layOut(chart, WeightChart::kOneMonth, april);
    WeightChart::collect(chart, *store, april);
    // The one-month April chart no longer covers March, so the title is emptied.
    EXPECT_EQ(chart.chartTitle, "");
}

}
