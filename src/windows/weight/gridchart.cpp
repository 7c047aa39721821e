/*
 * Holds the weight chart's model and draws it. DrawGrid sizes the cells from the surface and draws
 * the titles, lines and labels. It then places marks from weightData through populateGridData and
 * fills them, so every setting must be in place before a drawing. The range checks may move
 * minYValue, and the next drawing then uses it.
 */
#include "windows/weight/gridchart.h"

#include <algorithm>
#include <cmath>
#include "platform/core/text.h"
#include "platform/gui/graphics.h"

namespace {
// The range checks fit the weights to 30 rows whatever the grid holds.
constexpr int32_t kCheckRows = 30;
// The grid's left and top edge; the cells share the width minus this and the height minus twice
// this.
constexpr int32_t kMargin = 30;
// The room between the axis title and the chart's title, and the sizes the
// chart's title is drawn in (the interface font's 12 at most).
constexpr int32_t kTitleGap = 10;
constexpr double kTitleSize = 12;
constexpr double kSmallestTitleSize = 8;

int32_t Int(double v) { return DoubleToInt32(v); }
}

// With 100 at the bottom and two pounds a row, the sample 130 falls on row 15 and 150 on row 5,
// while 160 lies past the top row and gets no mark.
void GridChart::setDefaults()
{
    ColorOn = RGB(93, 186, 202);
    ColorOff = RGB(255, 255, 255);
    DefineGrid(30, 31);
    chartTitle = "Weight in pounds VS Day of the Month";
    yAxisTitle = "Weight in pounds";
    xAxisTitle = "My Month Name Goes Here";
    minYValue = 100;
    yShowLabelFactor = 1;
    yDataGridRatio = 2;
    xDataGridRatio = 1;
    xShowLabelFactor = 2;
    limitData = true;
    dataMonth.fill(0);
    for (size_t k = 0; k <= 2; ++k)
        weightData[k].fill(0);
    weightData[0][5] = 160;
    weightData[0][7] = 130;
    weightData[0][25] = 150;
}

// One extra entry each way lets rows and columns be indexed from 1; a negative count becomes 0.
void GridChart::DefineGrid(int32_t rows, int32_t cols)
{
    RowCount = std::max(rows, 0);
    ColumnCount = std::max(cols, 0);
    GridData.assign(static_cast<size_t>(RowCount) + 1, std::vector<Mark>(static_cast<size_t>(ColumnCount) + 1));
}

GridChart::Mark GridChart::markAt(int32_t row, int32_t column) const
{
    if (row < 0 || column < 0 || row > RowCount || column > ColumnCount)
        return Mark::None;
    return GridData[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void GridChart::DrawGrid(Graphics& g)
{
    const int32_t W = g.Width(), H = g.Height(), C = ColumnCount, R = RowCount;
    const QColor black = RGB(0, 0, 0);
    const QColor grid = C > 31 ? RGB(200, 200, 200) : RGB(100, 100, 100);
    const double xw = g.StringWidth(xAxisTitle);
    const int32_t h = g.StringHeight("By", 20);
    g.ClearRect(0, 0, W, H);
    // A grid without rows or columns has no cells to size.
    cellWidth = C > 0 ? Int((W - kMargin) / double(C)) : 0;
    cellHeight = R > 0 ? Int((H - 2 * kMargin) / double(R)) : 0;
    // On a 565-wide surface with 31 columns the cells are Int(535 / 31.0) = Int(17.26) = 17 wide.
    const int32_t cw = cellWidth, ch = cellHeight;
    const int32_t yx = Int(R * ch + (H - R * ch) / 2.0 + (h + 10));

    g.SetForeColor(ColorOff);
    g.SetPenWidth(1);
    g.SetPenHeight(1);
    g.FillRect(0, 0, W, H);
    g.SetForeColor(black);
    drawTitle(g, cw * C / 2.0, h);
    g.DrawString(yAxisTitle, 0, h);
    g.SetForeColor(grid);
    g.DrawLine(kMargin, kMargin, kMargin + C * cw, kMargin);
    g.SetForeColor(black);
    g.DrawString(Str(R * yDataGridRatio + minYValue), 3, kMargin + ch / 2 - 5);
    g.SetPenWidth(3);
    g.DrawLine(kMargin, kMargin, kMargin, kMargin + R * ch);
    g.SetPenWidth(1);
    g.SetForeColor(grid);

    for (int32_t n = 1; n <= C; ++n) {
        const int32_t x = n * cw;
        // Set before findDay1Offset, which reads it to know which month this column falls in.
        gridCellHorizontal = n * xDataGridRatio;
        g.DrawLine(kMargin + x, kMargin, kMargin + x, kMargin + R * ch);
        // A zero factor turns the labels off and keeps the modulo from dividing by zero.
        if (xShowLabelFactor > 0 && n % xShowLabelFactor == 0) {
            g.SetForeColor(black);
            findDay1Offset();
            g.DrawString(Str(gridCellHorizontal - day1Offset), Int(kMargin + x - cw / 2.0 - 5), kMargin + R * ch + 15);
            g.SetForeColor(grid);
        }
    }
    for (int32_t n = 1; n <= R; ++n) {
        const int32_t y = n * ch;
        g.SetForeColor(n == R ? black : grid);
        g.SetPenWidth(n == R ? 3 : 1);
        g.DrawLine(kMargin, kMargin + y, kMargin + C * cw, kMargin + y);
        if (yShowLabelFactor > 0 && n % yShowLabelFactor == 0) {
            g.SetForeColor(black);
            g.DrawString(Str((R - n) * yDataGridRatio + minYValue), 3, kMargin + y + ch / 2 - 5);
        }
        g.SetPenWidth(1);
    }
    g.SetForeColor(black);
    g.DrawString(xAxisTitle, Int(cw * C / 2.0 - xw / 2), yx);

    populateGridData();
    g.SetForeColor(ColorOn);
    for (int32_t r = 1; r <= R; ++r) {
        for (int32_t c = 1; c <= C; ++c) {
            const int32_t x0 = kMargin + (c - 1) * cw + 1;
            const int32_t y0 = kMargin + (r - 1) * ch + 1;
            const Mark mark = markAt(r, c);
            // With one pound a row a mark fills its cell; with two, High fills the upper half and
            // Low the lower; other ratios fill nothing.
            if (yDataGridRatio == 1 && mark == Mark::Whole)
                g.FillRect(x0, y0, cw - 1, ch - 1);
            else if (yDataGridRatio == 2 && mark == Mark::High)
                g.FillRect(x0, y0, cw - 1, Int((ch - 1) / 2.0));
            else if (yDataGridRatio == 2 && mark == Mark::Low)
                g.FillRect(x0, Int(y0 + (ch - 1) / 2.0), cw - 1, Int((ch - 1) / 2.0 + 1));
        }
    }
}

void GridChart::drawTitle(Graphics& g, double centre, int32_t baseline) const
{
    // Centred over the grid, but never into the axis title that shares its
    // line (a narrow grid's centre lies near it), nor past the chart's edge.
    const int32_t clear = yAxisTitle.empty() ? 0 : Int(std::ceil(g.StringWidth(yAxisTitle))) + kTitleGap;
    const double room = g.Width() - clear;
    // A title longer than the room there is drawn smaller, whole.
    double size = kTitleSize;
    double tw = g.StringWidth(chartTitle);
    while (tw > room && size > kSmallestTitleSize) {
        size -= 0.5;
        g.SetTextSize(size);
        tw = g.StringWidth(chartTitle);
    }
    // If the y-axis title and gap take 110 pixels, a 300-wide title centred at 263 starts at 113,
    // but one centred at 140 is pushed right to 110.
    const double left = std::min(std::max(centre - tw / 2, double(clear)), std::max(g.Width() - tw, double(clear)));
    g.DrawString(chartTitle, Int(left), baseline);
    g.SetTextSize(0);
}

void GridChart::placeWeight(int32_t weight, int32_t column)
{
    // Only one or two pounds a row have marks; other ratios place nothing.
    if (weight <= 0 || (yDataGridRatio != 1 && yDataGridRatio != 2))
        return;
    if (column < 1 || column > ColumnCount)
        return;
    // Weight 130 over a bottom of 100 gives offset 30, row 30 - 15 = 15; 99 gives floor(-0.5) =
    // -1, row 31, which is dropped, as is 160 at row 0.
    const int64_t offset = int64_t(weight) - minYValue;
    const auto q = static_cast<int64_t>(std::floor(double(offset) / yDataGridRatio));
    const int64_t row = RowCount - q;
    if (row < 1 || row > RowCount)
        return;
    Mark mark = Mark::Whole;
    // The even offset is the lower pound: 130 marks Low, 131 High.
    if (yDataGridRatio == 2)
        mark = offset % 2 == 0 ? Mark::Low : Mark::High;
    GridData[static_cast<size_t>(row)][static_cast<size_t>(column)] = mark;
    // Emptying the rest of the column means a changed weight for a day leaves only its new mark.
    if (limitData)
        clearOldColumnData(static_cast<int32_t>(row), column);
}

void GridChart::populateGridData()
{
    if (weightData[0][0] == kThreeMonthMarker) {
        populateGridData2();
        return;
    }
    for (int32_t d = 1; d <= 31; ++d)
        placeWeight(weightData[0][static_cast<size_t>(d)], d);
}

void GridChart::populateGridData2()
{
    int32_t before = 0;   // the columns of the slots already placed
    // Months sit side by side: with 31, 28 and 31 days, slot 2 starts at column 32 and slot 3 at
    // 60.
    for (size_t k = 1; k <= 3; ++k) {
        const int32_t days = findMonthDays(dataMonth[k], dataYear[k]);
        for (int32_t d = 1; d <= days; ++d)
            placeWeight(weightData[k][static_cast<size_t>(d)], d + before);
        before += days;
    }
}

void GridChart::clearOldColumnData(int32_t row, int32_t column)
{
    if (column < 0 || column > ColumnCount)
        return;
    for (int32_t r = 1; r <= RowCount; ++r)
        if (r != row)
            GridData[static_cast<size_t>(r)][static_cast<size_t>(column)] = Mark::None;
}

void GridChart::clearTheChart()
{
    for (auto& row : GridData)
        std::fill(row.begin(), row.end(), Mark::None);
    for (auto& slot : weightData)
        std::fill(slot.begin() + 1, slot.end(), 0);
    drawNow();
}

GridChart::CheckResult GridChart::checkSlots(int32_t firstSlot, int32_t lastSlot)
{
    CheckResult result{};
    const int32_t bound = minYValue;
    const int32_t r = yDataGridRatio;
    int32_t max = 0, maxDay = 0, maxSlot = 0;
    for (int32_t k = firstSlot; k <= lastSlot; ++k)
        for (int32_t d = 1; d <= 31; ++d) {
            const int32_t w = weightData[static_cast<size_t>(k)][static_cast<size_t>(d)];
            if (w > 0 && w > max) {
                max = w;
                maxDay = d;
                maxSlot = k;
            }
        }
    // The lightest starts at the heaviest, so only a positive weight can lower it; ties keep the
    // earliest slot and day, and with no weights everything stays 0.
    int32_t min = max, minDay = maxDay, minSlot = maxSlot;
    for (int32_t k = firstSlot; k <= lastSlot; ++k)
        for (int32_t d = 1; d <= 31; ++d) {
            const int32_t w = weightData[static_cast<size_t>(k)][static_cast<size_t>(d)];
            if (w > 0 && w < min) {
                min = w;
                minDay = d;
                minSlot = k;
            }
        }
    const int32_t mid = (min + max) / 2;   // both positive or both 0: rounds down
    const bool belowGrid = min > 0 && min < bound;
    // On 30 rows of two pounds from 100 a weight fits from 100 to 159; the 64-bit sum cannot
    // overflow.
    const bool aboveGrid = max > 0 && int64_t(max) > int64_t(bound) + int64_t(kCheckRows) * r - 1;
    if (belowGrid || aboveGrid) {
        // Weights 95 and 140 from a bottom of 100 give mid 117 and a new bottom of 117 - 30 = 87,
        // never above the lightest weight.
        minYValue = mid - kCheckRows / 2 * r;
        if (min < minYValue)
            minYValue = min;
    }
    // For 140 over 87, floor(53 / 2) = 26 rows is below 30, so entry 0 is 87; 0 marks a range
    // still too wide.
    const double q = std::floor((double(max) - minYValue) / r);
    result[0] = q < kCheckRows ? minYValue : 0;
    result[1] = minDay;
    result[2] = maxDay;
    result[3] = minSlot;
    result[4] = maxSlot;
    return result;
}

GridChart::CheckResult GridChart::checkData1()
{
    CheckResult result = checkSlots(0, 0);
    // Slot 0 carries no month, so both month entries take the chart date's month.
    result[3] = result[4] = myWeightDate.Month();
    return result;
}

GridChart::CheckResult GridChart::checkData2() { return checkSlots(1, 3); }

void GridChart::setMonthString(const Date& d)
{
    myWeightDate = d;
    monthString = Date::MonthName(d.Month());
}

void GridChart::setInteger2Month(int32_t month)
{
    if (month >= 1 && month <= 12)
        monthString = Date::MonthName(month);
}

int32_t GridChart::findMonthDays(int32_t month, int32_t year)
{
    return month >= 1 && month <= 12 ? Date::DaysInMonth(year, month) : 0;
}

// After a 31-day and a 28-day month, column 40 gives offset 31 (day 9) and column 60 gives 59 (day
// 1).
void GridChart::findDay1Offset()
{
    day1Offset = 0;
    if (dataMonth[1] <= 0)
        return;
    const int32_t d1 = findMonthDays(dataMonth[1], dataYear[1]);
    if (gridCellHorizontal <= d1)
        return;
    const int32_t d2 = findMonthDays(dataMonth[2], dataYear[2]);
    day1Offset = gridCellHorizontal <= d1 + d2 ? d1 : d1 + d2;
}
