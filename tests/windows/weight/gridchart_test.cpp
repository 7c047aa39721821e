// The grid chart as a model: placing weights, range checks, month arithmetic,
// and its drawing as recorded operations.
#include <gtest/gtest.h>

#include <map>
#include "recording_graphics.h"
#include "windows/weight/gridchart.h"

namespace {

using Mark = GridChart::Mark;
using Op = Graphics::Op;

// A chart as it stands after its defaults, without the sample weights.
GridChart emptyChart(int32_t rows = 30, int32_t cols = 31)
{
    // setDefaults fills slot 0 with sample weights; zeroing slot 0 removes them, and DefineGrid
    // then sizes the grid (30 rows by 31 columns unless told otherwise).
    GridChart chart;
    chart.setDefaults();
    chart.weightData[0].fill(0);
    chart.DefineGrid(rows, cols);
    return chart;
}

// The marked cells of a column, row by row.
std::map<int32_t, Mark> marksOfColumn(const GridChart& chart, int32_t column)
{
    std::map<int32_t, Mark> marks;
    // Runs up to RowCount inclusive, so row 0 is included too; only cells whose mark is not None
    // enter the map.
    for (int32_t r = 0; r <= chart.RowCount; ++r)
        if (chart.markAt(r, column) != Mark::None)
            marks[r] = chart.markAt(r, column);
    return marks;
}

void threeMonths(GridChart& chart, std::array<int32_t, 3> months, std::array<int32_t, 3> years)
{
    // Three months need 92 columns, and the marker in weightData[0][0] puts the chart in
    // three-month mode, where slots 1 to 3 are read and slot 0 is not.
    chart.DefineGrid(30, 92);
    chart.weightData[0][0] = GridChart::kThreeMonthMarker;
    for (size_t k = 1; k <= 3; ++k) {
        chart.dataMonth[k] = months[k - 1];
        chart.dataYear[k] = years[k - 1];
    }
}

TEST(GridChartPlacing, RowAndHalfOfEachWeight)
{
    // With 2 pounds a row and a lower bound of 100, 150 goes to row 30 - 50/2 = 5 (Low), and 159
    // goes to row 30 - 59/2 = 1 with an odd pound left over, so it is High. Weights of 160 and up
    // or below 100 fall off the 30 rows. With a ratio of 1 each pound fills a whole row; ratios of
    // 3 and 0 place nothing.
    const struct { int32_t ratio, weight, row; Mark mark; } cases[] = {
        {2, 100, 30, Mark::Low},  {2, 101, 30, Mark::High}, {2, 102, 29, Mark::Low},
        {2, 150, 5, Mark::Low},   {2, 159, 1, Mark::High},  {2, 160, 0, Mark::None},
        {2, 999, 0, Mark::None},  {2, 99, 0, Mark::None},   {2, 1, 0, Mark::None},
        {1, 100, 30, Mark::Whole}, {1, 129, 1, Mark::Whole}, {1, 130, 0, Mark::None},
        {3, 130, 0, Mark::None},  {0, 130, 0, Mark::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " weight " << c.weight);
        GridChart chart = emptyChart();
        chart.yDataGridRatio = c.ratio;
        // A placed weight clears this old mark, so the expected map holds only the new cell. A
        // weight that places nothing leaves the old mark in place.
        chart.GridData[12][9] = Mark::High;   // what the column held before
        chart.weightData[0][9] = c.weight;
        chart.populateGridData();
        if (c.mark == Mark::None) {
            EXPECT_EQ(marksOfColumn(chart, 9), (std::map<int32_t, Mark>{{12, Mark::High}}));
        } else {
            EXPECT_EQ(marksOfColumn(chart, 9), (std::map<int32_t, Mark>{{c.row, c.mark}}));
        }
    }
}

TEST(GridChartPlacing, NoWeightPlacesAndEmptiesNothing)
{
    GridChart chart = emptyChart();
    chart.GridData[5][3] = Mark::Low;
    // A weight of 0 leaves the column's old mark, and a negative weight places nothing either.
    chart.weightData[0][3] = 0;
    chart.weightData[0][4] = -20;
    chart.populateGridData();
    EXPECT_EQ(marksOfColumn(chart, 3), (std::map<int32_t, Mark>{{5, Mark::Low}}));
    EXPECT_TRUE(marksOfColumn(chart, 4).empty());
}

TEST(GridChartPlacing, AChangedDayKeepsOnlyItsNewMarkWhenLimited)
{
    for (bool limited : {true, false}) {
        SCOPED_TRACE(limited);
        GridChart chart = emptyChart();
        // 150 goes to row 5 and then 140 to row 10. When limited, the second pass clears row 5;
        // when not, both marks stay.
        chart.limitData = limited;
        chart.weightData[0][12] = 150;
        chart.populateGridData();
        chart.weightData[0][12] = 140;
        chart.populateGridData();
        std::map<int32_t, Mark> expected{{10, Mark::Low}};
        if (!limited)
            expected[5] = Mark::Low;
        EXPECT_EQ(marksOfColumn(chart, 12), expected);
    }

    GridChart chart = emptyChart();
    for (int32_t r = 0; r <= 30; ++r)
        chart.GridData[static_cast<size_t>(r)][7] = Mark::High;
    // Clears every row from 1 to 30 except the one named. Row 0 is never touched, so the first
    // call leaves rows 0 and 1 and the second leaves rows 0 and 30.
    chart.clearOldColumnData(1, 7);
    EXPECT_EQ(marksOfColumn(chart, 7), (std::map<int32_t, Mark>{{0, Mark::High}, {1, Mark::High}}));
    chart.GridData[30][7] = Mark::Low;
    chart.clearOldColumnData(30, 7);
    EXPECT_EQ(marksOfColumn(chart, 7), (std::map<int32_t, Mark>{{0, Mark::High}, {30, Mark::Low}}));
}

TEST(GridChartPlacing, ThreeMonthsRunSideBySide)
{
    // November 2009 has 30 days, so slots run over columns 1-30, 31-61 and 62-92. February 2012
    // has 29 days, leaving column 92 empty. February 2011 has 28 days, leaving 91 and 92 empty. A
    // month of 0 places nothing and moves May and June to the front.
    const struct {
        std::array<int32_t, 3> months, years;
        int32_t firstColumn[3];   // of each slot; 0 for a slot that places nothing
        int32_t lastColumn;
    } cases[] = {
        {{11, 12, 1}, {2009, 2009, 2010}, {1, 31, 62}, 92},
        {{1, 2, 3}, {2012, 2012, 2012}, {1, 32, 61}, 91},
        {{1, 2, 3}, {2011, 2011, 2011}, {1, 32, 60}, 90},
        {{0, 5, 6}, {2010, 2010, 2010}, {0, 1, 32}, 61},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.months[0] << "/" << c.years[0]);
        GridChart chart = emptyChart();
        threeMonths(chart, c.months, c.years);
        // Every day of every slot weighs 100 + its slot, one row per slot.
        for (size_t k = 1; k <= 3; ++k)
            for (size_t d = 1; d <= 31; ++d)
                chart.weightData[k][d] = 100 + 2 * static_cast<int32_t>(k);
        chart.weightData[0].fill(0);
        chart.weightData[0][0] = GridChart::kThreeMonthMarker;
        // Read as a one-month chart, this weight would mark row 5 of column 5, which the
        // expectation below rules out.
        chart.weightData[0][5] = 150;   // slot 0 is not read on three months
        chart.populateGridData();
        for (int32_t col = 1; col <= 92; ++col) {
            int32_t slot = 0;
            // A later slot whose first column has been reached overrides an earlier one, so each
            // column falls to the last slot that began at or before it.
            for (int32_t k = 1; k <= 3; ++k)
                if (c.firstColumn[k - 1] != 0 && col >= c.firstColumn[k - 1] && col <= c.lastColumn)
                    slot = k;
            const auto marks = marksOfColumn(chart, col);
            if (slot == 0) {
                EXPECT_TRUE(marks.empty()) << "column " << col;
            } else {
                EXPECT_EQ(marks, (std::map<int32_t, Mark>{{30 - slot, Mark::Low}})) << "column " << col;
            }
        }
    }
}

TEST(GridChartRange, BoundMovesOnlyWhenAWeightLeavesTheGrid)
{
    const struct {
        std::vector<std::pair<int32_t, int32_t>> dayWeights;
        int32_t minY;
        GridChart::CheckResult result;
    } cases[] = {
        {{{3, 150}, {9, 150}, {20, 120}}, 100, {100, 20, 3, 3, 3}},
        {{{4, 180}, {8, 200}}, 160, {160, 4, 8, 3, 3}},
        {{{1, 150}, {2, 209}}, 149, {0, 1, 2, 3, 3}},
        {{{1, 150}, {2, 208}}, 149, {149, 1, 2, 3, 3}},
        {{{6, 5}, {7, 150}}, 5, {0, 6, 7, 3, 3}},
        {{{10, 30}}, 0, {0, 10, 10, 3, 3}},
        {{{11, 99}, {12, 159}}, 99, {0, 11, 12, 3, 3}},   // a spread of 60 pounds
        {{}, 100, {100, 0, 0, 3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case with " << c.dayWeights.size() << " weights, bound " << c.minY);
        GridChart chart = emptyChart();
        chart.setMonthString(Date(2010, 3, 15));
        for (auto [day, weight] : c.dayWeights)
            chart.weightData[0][static_cast<size_t>(day)] = weight;
        EXPECT_EQ(chart.checkData1(), c.result);
        EXPECT_EQ(chart.minYValue, c.minY);
    }
}

TEST(GridChartRange, ThreeMonthsNameSlotsAndFirstWins)
{
    GridChart chart = emptyChart();
    threeMonths(chart, {7, 8, 9}, {2010, 2010, 2010});
    // With no weights every field is 0 except the bound.
    EXPECT_EQ(chart.checkData2(), (GridChart::CheckResult{100, 0, 0, 0, 0}));

    // 155 on day 31 of slot 1 ties with 155 on day 1 of slot 2, and the earlier slot is kept as
    // the highest. Slot 0's 300 is ignored.
    chart.weightData[1][31] = 155;
    chart.weightData[2][1] = 155;
    chart.weightData[3][4] = 120;
    chart.weightData[3][30] = 120;
    chart.weightData[0][9] = 300;   // slot 0 is not checked
    EXPECT_EQ(chart.checkData2(), (GridChart::CheckResult{100, 4, 31, 3, 1}));
    chart.weightData[2][20] = 250;
    // 250 widens the spread past what the grid holds, so the first field drops to 0 and the
    // highest moves to day 20 of slot 2.
    EXPECT_EQ(chart.checkData2(), (GridChart::CheckResult{0, 4, 20, 3, 2}));
}

TEST(GridChartMonths, DaysNamesAndDayOffsets)
{
    // The leap years follow the Gregorian rules: 2000 counts and 1900 does not. Month numbers
    // outside 1 to 12 give 0 days.
    const struct { int32_t month, year, days; } lengths[] = {
        {2, 2000, 29}, {2, 1900, 28}, {2, 2012, 29}, {2, 2011, 28}, {4, 2011, 30}, {12, 2011, 31},
        {0, 2011, 0}, {13, 2011, 0},
    };
    for (const auto& c : lengths)
        EXPECT_EQ(GridChart::findMonthDays(c.month, c.year), c.days) << c.month << "/" << c.year;

    GridChart chart;
    chart.setInteger2Month(9);
    EXPECT_EQ(chart.monthString, "September");
    // Out-of-range month numbers leave the previous name in place.
    chart.setInteger2Month(0);
    chart.setInteger2Month(13);
    EXPECT_EQ(chart.monthString, "September");
    Date date(2010, 3, 15);
    // Changing the local date after this call leaves monthString and myWeightDate unchanged.
    chart.setMonthString(date);
    date.setYMD(2011, 7, 1);
    EXPECT_EQ(chart.monthString, "March");
    EXPECT_EQ(chart.myWeightDate.Month(), 3);

    const struct {
        std::array<int32_t, 3> months, years;
        std::vector<std::pair<int32_t, int32_t>> columnOffsets;
    } offsets[] = {
        {{11, 12, 1}, {2009, 2009, 2010}, {{1, 0}, {30, 0}, {31, 30}, {61, 30}, {62, 61}, {92, 61}}},
        {{2, 3, 4}, {2011, 2011, 2011}, {{28, 0}, {29, 28}, {59, 28}, {60, 59}, {89, 59}, {92, 59}}},
        {{0, 0, 0}, {0, 0, 0}, {{1, 0}, {31, 0}, {92, 0}}},
    };
    for (const auto& c : offsets) {
        GridChart chart3 = emptyChart();
        threeMonths(chart3, c.months, c.years);
        for (auto [column, offset] : c.columnOffsets) {
            chart3.gridCellHorizontal = column;
            chart3.findDay1Offset();
            EXPECT_EQ(chart3.day1Offset, offset) << "months from " << c.months[0] << ", column " << column;
        }
    }
}

TEST(GridChartClear, ForgetsWeightsKeepsTheMarkerAndRedrawsAtOnce)
{
    // Overriding drawNow counts the redraws instead of painting.
    struct Counting : GridChart {
        int drawn = 0;
        void drawNow() override { ++drawn; }
    } chart;
    chart.setDefaults();
    threeMonths(chart, {1, 2, 3}, {2010, 2010, 2010});
    chart.weightData[2][14] = 150;
    chart.weightData[3][0] = 7;
    chart.populateGridData();
    // Column 45 is February 14: January's 31 columns plus 14.
    ASSERT_NE(marksOfColumn(chart, 45).size(), 0u);
    chart.clearTheChart();
    EXPECT_EQ(chart.drawn, 1);
    // Index 0 of every slot survives the clear, whether it holds the marker or another value,
    // while the daily weights go to 0.
    EXPECT_EQ(chart.weightData[0][0], GridChart::kThreeMonthMarker);
    EXPECT_EQ(chart.weightData[3][0], 7);
    EXPECT_EQ(chart.weightData[2][14], 0);
    for (int32_t col = 0; col <= 92; ++col)
        EXPECT_TRUE(marksOfColumn(chart, col).empty());
}

// ---- drawing ----

std::vector<std::string> textsAt(const RecordingGraphics& g, double y)
{
    // Compares y exactly, so only texts drawn on that very line are returned.
    std::vector<std::string> texts;
    for (const Op& op : g.OpsOf(Op::String))
        if (op.y == y)
            texts.push_back(op.text);
    return texts;
}

TEST(GridChartDrawing, OneMonthGridLabelsAndHalfCells)
{
    GridChart chart = emptyChart();
    chart.chartTitle.clear();
    chart.xAxisTitle = "March";
    chart.weightData[0][3] = 150;   // row 5, lower half
    chart.weightData[0][4] = 159;   // row 1, upper half
    RecordingGraphics g(565, 500);
    chart.DrawGrid(g);
    // The 31 columns of 17 pixels span x 30 to 557, and the 30 rows of 14 pixels span y 30 to 450.
    EXPECT_EQ(chart.cellWidth, 17);
    EXPECT_EQ(chart.cellHeight, 14);

    // Background first, white over the whole canvas.
    const auto fills = g.OpsOf(Op::Fill);
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0].state.color, QColor(255, 255, 255));
    EXPECT_EQ(QRectF(fills[0].x, fills[0].y, fills[0].width, fills[0].height), QRectF(0, 0, 565, 500));
    // Row 1 comes first: the upper 6 pixels of column 4, then the lower 7 of row 5, column 3.
    EXPECT_EQ(QRectF(fills[1].x, fills[1].y, fills[1].width, fills[1].height), QRectF(30 + 3 * 17 + 1, 31, 16, 6));
    EXPECT_EQ(QRectF(fills[2].x, fills[2].y, fills[2].width, fills[2].height),
              QRectF(30 + 2 * 17 + 1, 30 + 4 * 14 + 1 + 6, 16, 7));
    EXPECT_EQ(fills[1].state.color, QColor(93, 186, 202));

    // 31 column lines, 30 row lines, the top border and the pound axis; dark grey.
    const auto lines = g.OpsOf(Op::Line);
    // 31 + 30 + 1 + 1 = 63 lines.
    ASSERT_EQ(lines.size(), 63u);
    EXPECT_EQ(lines[0].state.color, QColor(100, 100, 100));
    EXPECT_EQ(QLineF(lines[0].x, lines[0].y, lines[0].x2, lines[0].y2), QLineF(30, 30, 557, 30));
    EXPECT_EQ(lines[1].state.penWidth, 3);
    EXPECT_EQ(QLineF(lines[1].x, lines[1].y, lines[1].x2, lines[1].y2), QLineF(30, 30, 30, 450));
    EXPECT_EQ(lines.back().state.penWidth, 3);
    EXPECT_EQ(lines.back().state.color, QColor(0, 0, 0));
    EXPECT_EQ(QLineF(lines.back().x, lines.back().y, lines.back().x2, lines.back().y2), QLineF(30, 450, 557, 450));
    EXPECT_EQ(lines[40].state.penWidth, 1);

    // Pound labels on every line, 160 at the top border down to 100; days under even columns.
    std::vector<std::string> pounds, days;
    for (const Op& op : g.OpsOf(Op::String)) {
        if (op.x == 3)
            pounds.push_back(op.text);
        if (op.y == 30 + 420 + 15)
            days.push_back(op.text);
        EXPECT_EQ(op.state.color, QColor(0, 0, 0)) << op.text;
    }
    ASSERT_EQ(pounds.size(), 31u);
    // 31 labels run from 160 down to 100 in steps of 2.
    EXPECT_EQ(pounds.front(), "160");
    EXPECT_EQ(pounds[1], "158");
    EXPECT_EQ(pounds.back(), "100");
    const auto tops = g.OpsOf(Op::String);
    // A row label stands half a row below its line, less 5 pixels: 30 + 7 - 5 = 32.
    EXPECT_EQ(tops[2].y, 30 + 14 / 2 - 5);
    // Days 2, 4, ..., 30 make 15 labels.
    ASSERT_EQ(days.size(), 15u);
    EXPECT_EQ(days.front(), "2");
    EXPECT_EQ(days.back(), "30");
    // The day label of column 2 begins 5 pixels left of its middle.
    const auto dayOps = g.OpsOf(Op::String);
    for (const Op& op : dayOps)
        if (op.text == "2" && op.y == 465) {
            // 30 + 34 - 8.5 - 5 = 50.5, cut to 50.
            EXPECT_EQ(op.x, static_cast<int>(30 + 2 * 17 - 17 / 2.0 - 5));
        }
}

TEST(GridChartDrawing, TitlesStandWhereTheyDidAndAnEmptyTitleShowsNothing)
{
    GridChart chart = emptyChart();
    chart.xAxisTitle = "March";
    RecordingGraphics first(565, 500);
    chart.DrawGrid(first);
    const int32_t h = first.StringHeight("By", 20);
    const auto titled = textsAt(first, h);
    ASSERT_EQ(titled.size(), 2u);
    EXPECT_EQ(titled[0], "Weight in pounds VS Day of the Month");
    EXPECT_EQ(titled[1], "Weight in pounds");

    chart.chartTitle.clear();
    RecordingGraphics again(565, 500);
    chart.DrawGrid(again);
    // The x-axis title sits halfway into the 80 pixels below the grid, then one text height plus
    // 10 lower.
    const int32_t yx = static_cast<int32_t>(420 + (500 - 420) / 2.0 + (h + 10));
    // An empty chart title is still drawn, as an empty string.
    EXPECT_EQ(textsAt(again, h), (std::vector<std::string>{"", "Weight in pounds"}));
    EXPECT_EQ(textsAt(first, yx), std::vector<std::string>{"March"});
    EXPECT_EQ(textsAt(again, yx), std::vector<std::string>{"March"});
}

// The title shares its line with the axis title: centred over the grid, it
// never runs into it (the three-month grid's centre lies near it) nor past
// the chart's edge, however many months it names; the one-month chart's
// stands where it did.
TEST(GridChartDrawing, TheTitleNeverRunsIntoTheAxisTitle)
{
    const struct {
        int32_t columns;
        const char* title;
    } cases[] = {
        {31, "The weights of January 2027 could not be read"},
        {92, "The weights of January 2027 could not be read"},
        {92, "The weights of December 2026, January 2027 could not be read"},
        {92, "The weights of November 2026, December 2026, January 2027 could not be read"},
        {92, "Weight in pounds VS Day of the Month"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns, " + c.title);
        GridChart chart = emptyChart(30, c.columns);
        chart.chartTitle = c.title;
        RecordingGraphics g(565, 500);
        chart.DrawGrid(g);
        const int32_t h = g.StringHeight("By", 20);
        std::vector<Op> line;
        for (const Op& op : g.OpsOf(Op::String))
            if (op.y == h)
                line.push_back(op);
        ASSERT_EQ(line.size(), 2u);
        const Op& title = line[0];
        const Op& axis = line[1];
        ASSERT_EQ(title.text, c.title);
        ASSERT_EQ(axis.text, "Weight in pounds");
        RecordingGraphics measure(565, 500);
        measure.SetTextSize(axis.state.size);
        const double axisEnd = axis.x + measure.StringWidth(axis.text);
        measure.SetTextSize(title.state.size);
        const double titleWidth = measure.StringWidth(title.text);
        // The title must begin more than 5 pixels past the end of the axis title and end within
        // the 565-pixel canvas, at a size of at least 8 (a size of 0 counts as 12).
        EXPECT_GT(title.x, axisEnd + 5);
        EXPECT_LE(title.x + titleWidth, 565);
        EXPECT_GE(title.state.size == 0 ? 12 : title.state.size, 8);
        if (c.columns == 31) {
            // For 31 columns this is 263.5 minus half the title's width, cut to an int.
            EXPECT_EQ(title.x, static_cast<int32_t>(17 * 31 / 2.0 - titleWidth / 2));
        }
    }
}

TEST(GridChartDrawing, ThreeMonthsLabelEachMonthFromOne)
{
    GridChart chart = emptyChart();
    chart.xShowLabelFactor = 4;
    threeMonths(chart, {3, 4, 5}, {2010, 2010, 2010});   // 31, 30 and 31 days
    RecordingGraphics g(565, 500);
    chart.DrawGrid(g);
    EXPECT_EQ(chart.cellWidth, 5);
    EXPECT_EQ(g.OpsOf(Op::Line)[0].state.color, QColor(200, 200, 200));
    const auto labels = textsAt(g, 465);
    // Every fourth column is labelled with its day within its own month: columns 4 to 28 give
    // March 4 to 28 (7 labels), columns 32 to 60 give April 1 to 29 (8), and columns 64 to 92 give
    // May 3 to 31 (8).
    ASSERT_EQ(labels.size(), 23u);
    const std::map<size_t, std::string> expected{{0, "4"}, {6, "28"}, {7, "1"}, {14, "29"}, {15, "3"}, {22, "31"}};
    for (auto [index, text] : expected)
        EXPECT_EQ(labels[index], text) << "label " << index;
}

TEST(GridChartDrawing, DefaultsDrawTheSamplesThatFit)
{
    GridChart chart;
    chart.setDefaults();
    RecordingGraphics g(565, 500);
    chart.DrawGrid(g);
    // 130 on day 7: lower half of row 15; 150 on day 25: lower half of row 5; 160 is off the grid.
    EXPECT_EQ(chart.markAt(15, 7), Mark::Low);
    EXPECT_EQ(chart.markAt(5, 25), Mark::Low);
    EXPECT_TRUE(marksOfColumn(chart, 5).empty());
    // One background fill plus the two cells.
    EXPECT_EQ(g.OpsOf(Op::Fill).size(), 3u);

    // Three pounds a row: grid and labels, no cell.
    chart.yDataGridRatio = 3;
    chart.DefineGrid(30, 31);
    RecordingGraphics none(565, 500);
    chart.DrawGrid(none);
    // At 3 pounds a row no cell is placed, so only the background is filled.
    EXPECT_EQ(none.OpsOf(Op::Fill).size(), 1u);
    EXPECT_EQ(none.OpsOf(Op::String).front().text, "Weight in pounds VS Day of the Month");
}

}
